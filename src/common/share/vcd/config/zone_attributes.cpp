/*
 * Reads and edits tagged entries packed back to back in a 64-byte area, with the entry count held
 * apart. find walks the entries with its own bounds checks, while put, remove and append first run
 * scan and refuse a damaged block, so their own walks need none. set only builds an entry and
 * hands it to put, which overwrites in place or goes through remove and append.
 */
#include "common/share/vcd/config/zone_attributes.h"

#include <algorithm>
#include <cstring>

ZoneAttributes::Scan ZoneAttributes::scan(std::uint8_t count, const std::uint8_t* area) {
    Scan s;
    for (std::uint32_t e = 0; e < count; ++e) {
        const std::uint32_t length = area[s.end] & 0x0Fu;
        if (s.end + length > kReadLimit) {
            s.damaged = true;
            return s;
        }
        s.end += 1 + length;
        // An end of 64 is valid only behind the last entry: one at offset 60 with length 3 gives
        // end 64, and a further entry would have its header outside the area.
        if (s.end >= kAreaSize && e + 1 < count) {
            s.damaged = true;
            return s;
        }
    }
    return s;
}

ZoneAttributes::Lookup ZoneAttributes::find(std::uint8_t count, const std::uint8_t* area_, std::uint8_t tag) {
    Lookup result;
    std::uint32_t at = 0;
    for (std::uint32_t e = 0; e < count; ++e) {
        if (at >= kAreaSize) {
            result.found = Found::damaged;
            return result;
        }
        const std::uint32_t length = area_[at] & 0x0Fu;
        // This comes before the tag comparison, so a matching entry that runs past the area gives
        // damaged, not yes.
        if (at + length > kReadLimit) {
            result.found = Found::damaged;
            return result;
        }
        if ((area_[at] >> 4) == tag) {
            result.found = Found::yes;
            if (length == 0) {
                result.value = 1;
                result.lastByte = 1;
            } else {
                for (std::uint32_t i = 1; i <= length; ++i) result.value = (result.value << 8) | area_[at + i];
                result.lastByte = area_[at + length];
            }
            return result;
        }
        at += 1 + length;
    }
    return result;
}

bool ZoneAttributes::set(std::uint8_t tag, std::uint32_t value, std::uint32_t length) {
    if (length == 0) length = 4;
    if (tag > 15 || length > kMaxLength) return false;
    Entry entry;
    entry.tag = tag;
    entry.length = static_cast<std::uint8_t>(length);
    for (std::uint32_t i = 0; i < length; ++i) {
        const std::uint32_t shift = 8 * (length - 1 - i);
        // Shifting a 32-bit value by 32 or more is undefined, so the leading bytes of a long entry
        // are set to 0: with length 6, i = 0 has shift 40 and i = 2 has shift 24.
        entry.value[i] = shift < 32 ? static_cast<std::uint8_t>(value >> shift) : 0;
    }
    return put(entry);
}

bool ZoneAttributes::put(const Entry& entry) {
    if (entry.tag > 15 || entry.length > kMaxLength) return false;
    if (scan().damaged) return false;
    std::uint32_t at = 0;
    for (std::uint32_t e = 0; e < count_; ++e) {
        const std::uint32_t length = area_[at] & 0x0Fu;
        if ((area_[at] >> 4) == entry.tag) {
            if (length == entry.length) {
                std::memcpy(area_ + at + 1, entry.value, length);
                return true;
            }
            break;
        }
        at += 1 + length;
    }
    // Work on a copy so that a failed append leaves the removed entry.
    std::uint8_t count = count_;
    std::uint8_t area[kAreaSize];
    std::memcpy(area, area_, kAreaSize);
    // The view holds the local count by reference, so remove and append change only the locals
    // until both have succeeded.
    ZoneAttributes copy(count, area);
    if (!copy.remove(entry.tag) || !copy.append(entry)) return false;
    count_ = count;
    std::memcpy(area_, area, kAreaSize);
    return true;
}

bool ZoneAttributes::remove(std::uint8_t tag) {
    if (tag > 15) return false;
    if (scan().damaged) return false;
    std::uint32_t at = 0;
    std::uint32_t lastAt = kAreaSize;
    for (std::uint32_t e = 0; e < count_; ++e) {
        if ((area_[at] >> 4) == tag) lastAt = at;
        at += 1 + (area_[at] & 0x0Fu);
    }
    if (lastAt == kAreaSize) return true;
    const std::uint32_t size = 1 + (area_[lastAt] & 0x0Fu);
    // For a 3-byte entry at offset 10, 51 bytes move from 13 to 10, then bytes 61 to 63 are
    // cleared.
    std::memmove(area_ + lastAt, area_ + lastAt + size, kAreaSize - lastAt - size);
    std::memset(area_ + kAreaSize - size, 0, size);
    --count_;
    return true;
}

bool ZoneAttributes::append(const Entry& entry) {
    if (entry.tag > 15 || entry.length > kMaxLength) return false;
    const Scan s = scan();
    if (s.damaged || count_ >= kMaxEntries) return false;
    if (s.end + entry.length > kAppendLimit) return false;
    area_[s.end] = static_cast<std::uint8_t>((entry.tag << 4) | entry.length);
    std::memcpy(area_ + s.end + 1, entry.value, entry.length);
    ++count_;
    return true;
}
