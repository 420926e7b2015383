/*
 * Reads and writes the payload pieces that several configuration tags share: points, interval
 * times, block masks and polygon lists. The multi-field routines work on a copy of the reader or
 * writer and assign it back as their last step, so a failure halfway leaves the caller's position
 * alone and larger records can nest these calls. Polygon lists build on polygon entries, which
 * build on points. List entries live on the tracked heap and belong to the list that points to
 * them.
 */
#include "common/share/vcd/config/config_payload_blocks.h"

#include <cstring>

#include "common/foundation/tracked_memory.h"

bool decodeKIVConfigPoint(BitReader& reader, KIVConfigPoint& point) {
    BitReader r = reader;
    KIVConfigPoint p;
    // The copy matters when x is there but y is not: the caller's reader then still stands before
    // x.
    if (!r.readU16(p.x) || !r.readU16(p.y)) return false;
    point = p;
    reader = r;
    return true;
}

bool encodeKIVConfigPoint(BitWriter& writer, const KIVConfigPoint& point) {
    BitWriter w = writer;
    if (!w.putU16(point.x) || !w.putU16(point.y)) return false;
    writer = w;
    return true;
}

// One wire unit is 5625/16 = 351.5625 ticks, and the 8 rounds to the nearest tick: wire 1 gives
// 5633 >> 4 = 352. The largest wire value, 65535, still fits the 32-bit product.
std::uint32_t intervalTimeToTicks(std::uint16_t wire) { return (std::uint32_t{wire} * 5625 + 8) >> 4; }

std::uint16_t intervalTimeFromTicks(std::uint32_t ticks) {
    // The inverse, rounded by adding half of 5625: 352 ticks give 8444 / 5625 = 1 again. The sum
    // is 64 bits wide because ticks * 16 can overflow 32 bits; results above 0xFFFF are held at
    // 0xFFFF.
    const std::uint64_t t = (std::uint64_t{ticks} * 16 + 2812) / 5625;
    return t > 0xFFFF ? std::uint16_t{0xFFFF} : static_cast<std::uint16_t>(t);
}

bool decodeKIVConfigIntervalTime(BitReader& reader, std::uint32_t& ticks) {
    std::uint16_t wire;
    if (!reader.readU16(wire)) return false;
    ticks = intervalTimeToTicks(wire);
    return true;
}

bool encodeKIVConfigIntervalTime(BitWriter& writer, std::uint32_t ticks) {
    return writer.putU16(intervalTimeFromTicks(ticks));
}

void KIVConfigBlockMask::setBit(std::uint32_t i, bool on) {
    if (i >= maxBits) return;
    // Bit 0 is the top bit of byte 0; i = 10 selects 0x20 in byte 1.
    const auto b = static_cast<std::uint8_t>(0x80u >> (i % 8));
    if (on) {
        bits[i / 8] |= b;
    } else {
        bits[i / 8] &= static_cast<std::uint8_t>(~b);
    }
}

bool decodeKIVConfigBlockMask(BitReader& reader, KIVConfigBlockMask& mask, bool withReference) {
    BitReader r = reader;
    r.alignToByte();
    std::uint8_t columns;
    std::uint8_t rows;
    if (!r.readU8(columns) || !r.readU8(rows)) return false;
    const std::uint32_t n = std::uint32_t{columns} * rows;
    if (n >= KIVConfigBlockMask::maxBits) return false;
    std::uint8_t grid[4];
    if (!r.readBytes(grid, 4)) return false;
    // Whole bytes are taken; the bits of the last one beyond the grid are
    // the padding and are kept clear in the record.
    const std::uint32_t byteCount = (n + 7) / 8;
    if (r.bytesLeft() < byteCount) return false;
    // Starts zeroed and is later copied whole, so bits of a larger earlier mask do not survive
    // behind the new grid.
    std::uint8_t bits[KIVConfigBlockMask::maxBits / 8] = {};
    if (!r.readBytes(bits, byteCount)) return false;
    // For n = 10, two bytes are read and 0xFF00 >> 2 leaves 0xC0 in the low byte, keeping the two
    // grid bits of the second one. With n a multiple of 8 there is no partial byte to clear.
    if (n % 8 != 0) bits[n / 8] &= static_cast<std::uint8_t>(0xFF00u >> (n % 8));
    std::uint16_t refWidth = 0;
    std::uint16_t refHeight = 0;
    // The pair is optional: with fewer than 4 bytes left both values become 0 and those bytes stay
    // unread.
    if (withReference && r.bytesLeft() >= 4) {
        (void)(r.readU16(refWidth) && r.readU16(refHeight));  // 4 bytes are left
    }
    mask.columns = columns;
    mask.rows = rows;
    std::memcpy(mask.gridParameters, grid, sizeof grid);
    std::memcpy(mask.bits, bits, sizeof bits);
    mask.refWidth = refWidth;
    mask.refHeight = refHeight;
    reader = r;
    return true;
}

bool encodeKIVConfigBlockMask(BitWriter& writer, const KIVConfigBlockMask& mask) {
    const std::uint32_t n = mask.bitCount();
    if (n >= KIVConfigBlockMask::maxBits) return false;
    BitWriter w = writer;
    if (!w.padToByte(false) || !w.putU8(mask.columns) || !w.putU8(mask.rows) || !w.putBytes(mask.gridParameters, 4)) {
        return false;
    }
    const std::uint32_t byteCount = (n + 7) / 8;
    std::uint8_t bits[KIVConfigBlockMask::maxBits / 8];
    std::memcpy(bits, mask.bits, byteCount);
    if (n % 8 != 0) bits[n / 8] &= static_cast<std::uint8_t>(0xFF00u >> (n % 8));
    if (!w.putBytes(bits, byteCount)) return false;
    // Zero in either value stands for no pair, so a pair with one zero is left out as a whole.
    if (mask.refWidth != 0 && mask.refHeight != 0) {
        if (!w.putU16(mask.refWidth) || !w.putU16(mask.refHeight)) return false;
    }
    writer = w;
    return true;
}

bool decodeKIVConfigPolygonEntry(BitReader& reader, KIVConfigPolygonEntry& entry) {
    BitReader r = reader;
    KIVConfigPolygonEntry e{};
    std::uint8_t pcm3;
    std::uint8_t spare;
    if (!r.readBool(e.flagA) || !r.readBool(e.flagB) || !r.readBits(pcm3, 6) || !r.readBool(e.flagC) ||
        !r.readBits(spare, 7)) {
        return false;
    }
    const std::uint32_t points = std::uint32_t{pcm3} + 3;
    for (std::uint32_t i = 0; i < points; ++i) {
        KIVConfigPoint p;
        if (!decodeKIVConfigPoint(r, p)) return false;
        // Points past the kept ones are still read, so that the reader ends behind the entry: a
        // wire count of 20 means 23 points read and 16 stored.
        if (i < KIVConfigPolygonEntry::maxPoints) e.points[i] = p;
    }
    e.pointCountMinus3 = pcm3 > 13 ? 13 : pcm3;
    // The spare bits are skipped on reading; the record's byte stays 0.
    entry = e;
    reader = r;
    return true;
}

bool encodeKIVConfigPolygonEntry(BitWriter& writer, KIVConfigPolygonEntry& entry) {
    // This changes the caller's entry before anything is written, so the lowered count stays even
    // when the write fails.
    if (entry.pointCountMinus3 > 13) entry.pointCountMinus3 = 13;
    BitWriter w = writer;
    if (!w.putBool(entry.flagA) || !w.putBool(entry.flagB) || !w.putBits(entry.pointCountMinus3, 6) ||
        !w.putBool(entry.flagC) || !w.putBitsMasked(entry.spare, 7)) {
        return false;
    }
    for (std::uint32_t i = 0; i < entry.pointCount(); ++i) {
        if (!encodeKIVConfigPoint(w, entry.points[i])) return false;
    }
    writer = w;
    return true;
}

namespace {

void releaseEntries(KIVConfigPolygonEntry* const* entries, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count && i < KIVConfigPolygonList::maxEntries; ++i) {
        destroyTracked(KIVConfigRecordSource, __LINE__, entries[i]);
    }
}

}  // namespace

bool decodeKIVConfigPolygonList(BitReader& reader, KIVConfigPolygonList& list) {
    BitReader r = reader;
    std::uint8_t count;
    if (!r.readU8(count) || count > KIVConfigPolygonList::maxEntries) return false;
    // Entries gather in a list of its own whose count grows with each one, so a failure releases
    // exactly those already taken.
    KIVConfigPolygonList read{};
    for (std::uint32_t i = 0; i < count; ++i) {
        KIVConfigPolygonEntry* entry = createTracked<KIVConfigPolygonEntry>(KIVConfigRecordSource, __LINE__);
        if (entry == nullptr || !decodeKIVConfigPolygonEntry(r, *entry)) {
            // The current entry is not in the list yet and has to be released separately.
            destroyTracked(KIVConfigRecordSource, __LINE__, entry);
            releaseEntries(read.entries, read.count);
            return false;
        }
        read.entries[read.count++] = entry;
    }
    // The old entries go only after the whole read has succeeded. The list must already be
    // initialised, since its count and pointers are used here.
    releaseKIVConfigPolygonList(list);
    list = read;
    reader = r;
    return true;
}

bool encodeKIVConfigPolygonList(BitWriter& writer, KIVConfigPolygonList& list) {
    if (list.count > KIVConfigPolygonList::maxEntries) return false;
    BitWriter w = writer;
    if (!w.putU8(list.count)) return false;
    for (std::uint32_t i = 0; i < list.count; ++i) {
        if (list.entries[i] == nullptr || !encodeKIVConfigPolygonEntry(w, *list.entries[i])) return false;
    }
    writer = w;
    return true;
}

void releaseKIVConfigPolygonList(KIVConfigPolygonList& list) {
    releaseEntries(list.entries, list.count);
    // Clearing the pointers and the count makes a second release do nothing and lets the list be
    // read into again.
    for (auto*& entry : list.entries) entry = nullptr;
    list.count = 0;
}
