#pragma once
// The zone records of the man-overboard set-up and the attribute block of a
// ROFO zone.
//
// A ROFO zone (list 0xFF11) is an attributed polygon of zone type 5; a
// No-ROFO zone (the ship area's polygon list) and a Kiv mask (tag 77's
// polygon list) are polygon entries with area code 1 (flagB) and the zone
// object's alternate-style flag (flagA).
//
// The attribute block is a count byte and a 64-byte area of entries laid
// back to back: a header byte (tag in the high four bits, value length 0..15
// in the low four) and that many value bytes, most significant first. A
// scan reads an entry only while its header offset plus its length is at
// most 63; an entry running past that stops the scan and makes the block
// damaged. An append must end one byte earlier (offset plus length at most
// 62). A zero-length entry reads as 1.

#include <cstdint>

#include "common/share/vcd/config/config_mask_tags.h"
#include "common/share/vcd/config/config_payload_blocks.h"

using RofoZoneRecord = KIVConfigAttributedPolygon;
using NoRofoZoneRecord = KIVConfigPolygonEntry;

namespace zoneRecord {
inline constexpr std::uint8_t kRofoZoneType = 5;
inline constexpr std::uint32_t kMaxZones = 16;
inline constexpr std::uint32_t kMaxPoints = 16;
}  // namespace zoneRecord

namespace zoneAttribute {
// 0 horizontal, 1 vertical; one byte.
inline constexpr std::uint8_t kOrientation = 1;
// Distance to the reference plane, signed 16.16 metres; four bytes.
inline constexpr std::uint8_t kDistance = 2;
}  // namespace zoneAttribute

class ZoneAttributes {
public:
    static constexpr std::uint32_t kAreaSize = 64;
    static constexpr std::uint32_t kMaxLength = 15;
    // The count is a 4-bit field where the configuration carries it.
    static constexpr std::uint32_t kMaxEntries = 15;
    // Highest offset + length a read accepts, and an append.
    static constexpr std::uint32_t kReadLimit = 63;
    static constexpr std::uint32_t kAppendLimit = 62;

    struct Entry {
        std::uint8_t tag = 0;
        std::uint8_t length = 0;
        std::uint8_t value[kMaxLength] = {};
    };

    enum class Found { yes, no, damaged };
    struct Lookup {
        Found found = Found::no;
        // Big-endian over the value bytes (their low 32 bits); 1 for a
        // zero-length entry; 0 when not found.
        std::uint32_t value = 0;
        // The last value byte (1 for a zero-length entry).
        std::uint8_t lastByte = 0;
    };

    // A view of a block held elsewhere (a record's or a zone object's).
    ZoneAttributes(std::uint8_t& count, std::uint8_t* area) : count_(count), area_(area) {}

    std::uint8_t count() const { return count_; }
    const std::uint8_t* area() const { return area_; }
    // The scan stops before the count's last entry.
    bool damaged() const { return scan(count_, area_).damaged; }
    // Offset behind the last entry read (where a damaged scan stopped).
    std::uint32_t usedBytes() const { return scan(count_, area_).end; }
    static std::uint32_t usedBytes(std::uint8_t count, const std::uint8_t* area) { return scan(count, area).end; }

    // The first entry with the tag. A damaged block gives `damaged` unless
    // the tag was met before the scan stopped.
    Lookup find(std::uint8_t tag) const { return find(count_, area_, tag); }
    // The same over a block that is only read.
    static Lookup find(std::uint8_t count, const std::uint8_t* area, std::uint8_t tag);
    // The value of the first entry with the tag, 0 when there is none.
    std::uint32_t value(std::uint8_t tag) const { return find(tag).value; }

    // Puts an entry of the tag with the low `length` bytes of value (0 means
    // 4). False for a tag above 15 or a length above 15, and as put.
    [[nodiscard]] bool set(std::uint8_t tag, std::uint32_t value, std::uint32_t length);
    // Overwrites the first entry of the tag in place when it has the same
    // length; otherwise removes the tag's last entry and appends. False, the
    // block unchanged, on a damaged block or when there is no room.
    [[nodiscard]] bool put(const Entry& entry);
    // Removes the last entry of the tag; the bytes behind it move down and
    // the area's tail is cleared. True without such an entry; false for a
    // tag above 15 or a damaged block (unchanged).
    [[nodiscard]] bool remove(std::uint8_t tag);
    // False, the block unchanged, on a damaged block, with 15 entries
    // already, or when the entry would end past area[62].
    [[nodiscard]] bool append(const Entry& entry);

private:
    struct Scan {
        std::uint32_t end = 0;  // offset behind the last entry read
        bool damaged = false;
    };
    Scan scan() const { return scan(count_, area_); }
    static Scan scan(std::uint8_t count, const std::uint8_t* area);

    std::uint8_t& count_;
    std::uint8_t* area_;
};
