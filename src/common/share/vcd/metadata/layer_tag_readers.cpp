/*
 * Decodes the payloads of metadata tags: each decode function takes a BitReader, reads one payload
 * or entry layout from its position and fills the caller's variables, lists or maps. Several
 * layouts are told apart, or ended, only by how much the reader has left, so the reader must be
 * bounded to a single tag's payload. Bit masks, bit cells, boxes and digests go through shared
 * helpers, and map tags pass through a common header reader first. Nothing is kept between calls
 * except the reader's position and the outputs. Outputs may be partly written when a function
 * returns false, so they count only after true.
 */
#include "common/share/vcd/metadata/layer_tag_readers.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "common/foundation/big_endian.h"
#include "common/foundation/trace_log.h"

namespace {

// Mirrors the bit order by swapping neighbouring bits, then pairs, then nibbles, then bytes. The
// stream sends bit 0 of a mask first, which readBits delivers in the top bit: 0x80000000 becomes
// 1.
std::uint32_t reverse32(std::uint32_t v) {
    v = ((v >> 1) & 0x55555555u) | ((v & 0x55555555u) << 1);
    v = ((v >> 2) & 0x33333333u) | ((v & 0x33333333u) << 2);
    v = ((v >> 4) & 0x0F0F0F0Fu) | ((v & 0x0F0F0F0Fu) << 4);
    return __builtin_bswap32(v);
}

// Every remaining bit k that is set sets mask bit k % 32.
[[nodiscard]] bool readBitMask(BitReader& reader, std::uint32_t& mask) {
    // The result is collected locally, so mask keeps its old value when a read fails. With no bits
    // left it becomes 0.
    std::uint32_t result = 0;
    std::uint32_t left = reader.bitsLeft();
    std::uint32_t chunk = 0;
    while (left >= 32) {
        if (!reader.readBits(chunk, 32)) return false;
        result |= reverse32(chunk);
        left -= 32;
    }
    // A short tail is moved to the top before reversing, so its first bit lands on bit 0. With 40
    // bits left, the last 8 are shifted by 24 and are ORed onto mask bits 0 to 7. The test also
    // avoids a shift by 32, which is undefined.
    if (left > 0) {
        if (!reader.readBits(chunk, left)) return false;
        result |= reverse32(chunk << (32 - left));
    }
    mask = result;
    return true;
}

VCDCellMapHeader cellMapHeader(const VCDMapHeader& header) {
    // A 2-bit precision makes fields of at most 16 bits.
    return VCDCellMapHeader{static_cast<std::uint16_t>(header.width),   static_cast<std::uint16_t>(header.height),
                            static_cast<std::uint16_t>(header.extent1), static_cast<std::uint16_t>(header.extent2),
                            static_cast<std::uint16_t>(header.extent3), static_cast<std::uint16_t>(header.extent4)};
}

// One bit per cell, most significant first, into count bytes of 0 or 1.
[[nodiscard]] bool readBitCells(BitReader& reader, std::uint8_t* cells, std::uint32_t count) {
    // Cells are packed without padding between the chunks of 32, so one call may cover a row or a
    // whole map, and a following call continues at the very next bit.
    while (count > 0) {
        const std::uint32_t n = count < 32 ? count : 32;
        std::uint32_t bits;
        if (!reader.readBits(bits, n)) return false;
        // The first cell is the highest of the n bits read: for n = 3 and bits 110 the cells
        // become 1, 1, 0.
        for (std::uint32_t i = 0; i < n; ++i) cells[i] = static_cast<std::uint8_t>((bits >> (n - 1 - i)) & 1u);
        cells += n;
        count -= n;
    }
    return true;
}

// Reverses the direction of the pan angle: 9000 becomes 27000, and 27000 becomes 9000 again. 0 is
// kept apart because the subtraction would turn it into 36000.
std::uint16_t mirrorPan(std::uint16_t pan) { return pan == 0 ? 0 : static_cast<std::uint16_t>(36000 - pan); }

// Reads count boxes of 8 bytes each. Both the list limit and the bytes present are checked before
// resize, so a count that the payload cannot back leaves the list as it was.
[[nodiscard]] bool readBoxes(BitReader& reader, C_VCDBoxList& boxes, std::uint32_t count) {
    if (count > C_VCDBoxList::kMaxCount) return false;
    if (reader.bytesLeft() < count * 8) return false;
    if (!boxes.resize(count)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint16_t x = 0, y = 0, w = 0, h = 0;
        if (!reader.readU16(x) || !reader.readU16(y) || !reader.readU16(w) || !reader.readU16(h)) return false;
        // The stream holds a corner and a size, the list two corners: x = 10 with w = 5 is stored
        // as 10 and 15.
        boxes[i] = VCDBox{x, y, static_cast<std::uint16_t>(x + w), static_cast<std::uint16_t>(y + h)};
    }
    return true;
}

// Shared by the two config tags. The digest is cleared first, so a payload that ends after the id
// succeeds with 16 zero bytes; any other length than none or a full digest fails. With a null
// digest only the id is read and the rest stays unread.
[[nodiscard]] bool readConfigDigest(BitReader& reader, std::uint8_t& id, std::uint8_t* digest) {
    if (digest != nullptr) std::memset(digest, 0, VCD_DIGEST_SIZE);
    if (!reader.readU8(id)) return false;
    if (digest == nullptr) return true;
    const std::uint32_t left = reader.bytesLeft();
    if (left == 0) return true;
    if (left != VCD_DIGEST_SIZE) return false;
    return reader.readBytes(digest, VCD_DIGEST_SIZE);
}

}  // namespace

bool decodeLayerInfo(BitReader& reader, std::uint16_t& packetCounter, std::uint32_t& value1, std::uint32_t& value2) {
    return reader.readU16(packetCounter) && reader.readU32(value1) && reader.readU32(value2);
}

// The payload has two forms, told apart by the bytes left after the counter: 8 for an RTP end time
// and a duration, 16 for two full times. Any other length is refused, though packetCounter is
// already set by then.
bool decodeLayerInfoTimes(BitReader& reader, std::uint16_t& packetCounter, VCDTimeWords& startTime,
                          VCDTimeWords& endTime) {
    if (!reader.readU16(packetCounter)) return false;
    const std::uint32_t left = reader.bytesLeft();
    if (left == 8) {
        std::uint32_t t = 0, d = 0;
        if (!reader.readU32(t) || !reader.readU32(d)) return false;
        // RTP times: the difference wraps like the clock itself.
        startTime = {0xFFC00000u, t - d};
        // For example t = 100 and d = 300 give a start of 0xFFFFFF38, which lies 300 ticks before
        // 100 on the wrapping clock.
        endTime = {0xFFC00000u, t};
        return true;
    }
    if (left == 16) {
        return reader.readU32(startTime.high) && reader.readU32(startTime.low) && reader.readU32(endTime.high) &&
               reader.readU32(endTime.low);
    }
    return false;
}

bool decodeFrameInfo(BitReader& reader, std::uint16_t& skip, std::uint16_t& width, std::uint16_t& height) {
    return reader.readU16(skip) && reader.readU16(width) && reader.readU16(height);
}

bool decodeFrameInfoExt(BitReader& reader, std::uint16_t& skip, std::uint16_t& width, std::uint16_t& height,
                        std::uint16_t& fourth) {
    if (!decodeFrameInfo(reader, skip, width, height)) return false;
    // The encoder leaves the fourth value out when it is 0, so its absence is read back as 0 and
    // is no error.
    if (!reader.readU16(fourth)) fourth = 0;
    return true;
}

bool decodeAlarmFlags(BitReader& reader, std::uint32_t& flags) { return readBitMask(reader, flags); }

bool decodeEventState(BitReader& reader, std::uint32_t& state) { return readBitMask(reader, state); }

// Two cell forms follow one header: a long-term map has a whole byte per cell, the other a single
// bit per cell. Both end up as one byte per cell in map.cells.
bool decodeMotionMap(BitReader& reader, VCDMotionMap& map) {
    bool longTerm;
    VCDMapHeader header;
    if (!reader.readBool(longTerm) || !readMapTagHeader(reader, VCD_MOTION_MAP_PRECISION_BITS, header)) return false;
    if (!checkMapSides(header, "motion map dimensions are incorrect X: %u, Y: %u\n")) return false;
    // The header goes into the map only after its sides were checked, because width and height
    // bound the writes into the map's fixed rows below.
    static_cast<VCDMapHeader&>(map) = header;
    const std::uint32_t width = header.width;
    const std::uint32_t height = header.height;
    map.longTerm = longTerm ? 1 : 0;
    if (longTerm) {
        // Byte cells start on a byte boundary, whereas bit cells follow the header directly and
        // run on from row to row without padding.
        reader.alignToByte();
        for (std::uint32_t row = 0; row < height; ++row)
            if (!reader.readBytes(map.cells[row], width)) return false;
    } else {
        for (std::uint32_t row = 0; row < height; ++row)
            if (!readBitCells(reader, map.cells[row], width)) return false;
    }
    reader.alignToByte();
    return true;
}

bool decodeSyncInfo(BitReader& reader, std::uint32_t& rtpTime, std::uint32_t& utcHigh, std::uint32_t& utcLow) {
    return reader.readU32(rtpTime) && reader.readU32(utcHigh) && reader.readU32(utcLow);
}

bool decodeTransparentData(BitReader& reader, std::uint32_t& value1, std::uint16_t& value2, BitReader& data) {
    if (!reader.readU32(value1) || !reader.readU16(value2)) return false;
    const std::uint32_t left = reader.bytesLeft();
    // The remaining bytes are passed on by start and length. Both must be taken before skipBytes,
    // which moves the reader to the end of the payload.
    data.init(reader.current(), left);
    return reader.skipBytes(left);
}

// The payload is a run of 5-byte records without a count, so it is read until no byte is left. A
// cut-off record or one beyond VCD_MAX_LIST_ENTRIES fails, with the entries before it already
// stored.
bool decodeAlarmChanges(BitReader& reader, VCDAlarmChanges& changes) {
    changes.count = 0;
    changes.toggleMask = 0;
    while (reader.bytesLeft() > 0) {
        if (changes.count >= VCD_MAX_LIST_ENTRIES) return false;
        std::uint32_t objectId;
        std::uint8_t value;
        if (!reader.readU32(objectId) || !reader.readU8(value)) return false;
        changes.objectIds[changes.count] = objectId;
        changes.values[changes.count] = value;
        // XOR keeps the parity of each value: one that occurs twice cancels out. The remainder
        // keeps the shift below 32, so value 33 toggles bit 1.
        changes.toggleMask ^= 1u << (value % 32);
        ++changes.count;
    }
    return true;
}

bool decodeSystemEvent(BitReader& reader, std::uint32_t& value1, std::uint32_t& value2, std::uint32_t& value3) {
    return reader.readU32(value1) && reader.readU32(value2) && reader.readU32(value3);
}

bool decodeStdEvent1(BitReader& reader, std::uint32_t& time, std::uint32_t& eventId, std::uint32_t& objectId) {
    return reader.readU32(time) && reader.readU32(eventId) && reader.readU32(objectId);
}

bool decodeStdEvent2(BitReader& reader, std::uint32_t& time, std::uint32_t& eventId, std::uint32_t& objectId,
                     std::uint32_t& value4) {
    return decodeStdEvent1(reader, time, eventId, objectId) && reader.readU32(value4);
}

// The state is a bit string of free length, of which the first 16 bits at most are kept.
bool decodeObjectState(BitReader& reader, std::uint32_t& objectId, std::uint16_t& mask) {
    if (!reader.readU32(objectId)) return false;
    const std::uint32_t left = reader.bitsLeft();
    const std::uint32_t n = left < 16 ? left : 16;
    std::uint32_t bits = 0;
    if (!reader.readBits(bits, n)) return false;
    // Shifted to the top and reversed, the first bit read becomes mask bit 0: the 8 bits 0xA0 give
    // 0x0005. An empty string is handled apart because it would need a shift by 32.
    mask = n == 0 ? 0 : static_cast<std::uint16_t>(reverse32(bits << (32 - n)));
    // The rest of the bit string names tasks beyond the mask.
    return reader.skipBits(reader.bitsLeft());
}

// A count above VCD_MAX_COUNTERS is refused before any entry is stored, since it bounds the writes
// into the fixed arrays.
bool decodeCounter(BitReader& reader, VCDCounters& counters) {
    std::uint8_t count;
    counters.count = 0;
    if (!reader.readU8(count) || count > VCD_MAX_COUNTERS) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!reader.readU8(counters.counterIds[i]) || !reader.readU32(counters.values[i])) return false;
        // Raised after each complete entry, so after a failed read count still covers only entries
        // that were fully read.
        counters.count = static_cast<std::uint8_t>(i + 1);
    }
    return true;
}

bool decodeConfigInfo(BitReader& reader, std::uint8_t& id, std::uint8_t* digest) {
    return readConfigDigest(reader, id, digest);
}

bool decodeConfigHash(BitReader& reader, std::uint8_t& id, std::uint8_t* digest) {
    // Unlike decodeConfigInfo, this tag has no use without a place for the digest, so null is
    // refused before anything is read.
    if (digest == nullptr) return false;
    return readConfigDigest(reader, id, digest);
}

bool decodeBlockTrackingMap(BitReader& reader, VCDBlockTrackingMap& map) {
    VCDMapHeader header;
    if (!readMapTagHeader(reader, VCD_MAP_PRECISION_BITS, header)) return false;
    if (!checkMapSides(header, "block tracking map dimensions are incorrect X: %u, Y: %u\n")) return false;
    static_cast<VCDMapHeader&>(map) = header;
    const std::uint32_t width = header.width;
    const std::uint32_t height = header.height;
    reader.alignToByte();
    // Each cell is 32 bits: active, dx (9, signed), dy (9, signed), value (13).
    for (std::uint32_t row = 0; row < height; ++row) {
        for (std::uint32_t column = 0; column < width; ++column) {
            std::uint32_t cell;
            if (!reader.readBits(cell, 32)) return false;
            map.active[row][column] = static_cast<std::uint8_t>(cell >> 31);
            // The left shift drops the bits above the field and puts its sign bit on top; the
            // signed right shift by 23 then extends the sign. A field of 0x1FF gives -1 and 0x100
            // gives -256, so dx and dy range from -256 to 255.
            map.dx[row][column] = static_cast<std::int16_t>(static_cast<std::int32_t>(cell << 1) >> 23);
            map.dy[row][column] = static_cast<std::int16_t>(static_cast<std::int32_t>(cell << 10) >> 23);
            map.value[row][column] = static_cast<std::uint16_t>(cell & 0x1FFFu);
        }
    }
    reader.alignToByte();
    return true;
}

// Fixed fields come first, then a name that fills whatever is left of the payload. The 16-bit word
// is shared: its low 13 bits are the alarm id, its top 3 bits belong to subId.
bool decodeAlarmEvent(BitReader& reader, VCDAlarmEvent& event) {
    std::uint16_t word;
    std::uint8_t bits;
    if (!reader.readU32(event.timestamp) || !reader.readU16(word) || !reader.readBits(bits, 8) ||
        !reader.readU8(event.auxByte))
        return false;
    event.alarmId = static_cast<std::uint16_t>(word & 0x1FFF);
    event.isState = (bits >> 7) & 1;
    event.deleted = (bits >> 6) & 1;
    event.stateValue = (bits >> 5) & 1;
    event.moreInfo = (bits >> 4) & 1;
    // Three bits of the word go above four bits of the flag byte, for a range of 0 to 127: word
    // 0xA005 with flag byte 0x83 gives alarmId 5 and subId 5 * 16 + 3 = 83.
    event.subId = static_cast<std::uint8_t>(((word >> 13) << 4) + (bits & 0x0F));
    // Clearing the whole name ends a short one with 0, as only the units present are written over
    // it.
    std::memset(event.name, 0, sizeof(event.name));
    std::uint32_t units = reader.bytesLeft() / 2;
    if (units > VCD_ALARM_NAME_UNITS) units = VCD_ALARM_NAME_UNITS;
    for (std::uint32_t i = 0; i < units; ++i) {
        if (!reader.readU16(event.name[i])) return false;
    }
    // A name that fills the array, or was cut to it, gives up its last unit for the terminating 0.
    if (units == VCD_ALARM_NAME_UNITS) event.name[VCD_ALARM_NAME_UNITS - 1] = 0;
    return true;
}

// Copies at most count - 1 units and keeps the last one 0; with count = 4, three units are stored.
// Longer names are cut without an error.
bool decodeConfigName(BitReader& reader, std::uint16_t* units, std::uint32_t count) {
    if (units == nullptr || count == 0) {
        // With no room for a name the units are still consumed; the mask rounds down to whole
        // 16-bit units, so an odd last byte is not skipped.
        return reader.skipBytes(reader.bytesLeft() & ~1u);
    }
    std::memset(units, 0, static_cast<std::size_t>(count) * sizeof(std::uint16_t));
    std::uint32_t stored = 0;
    std::uint16_t unit;
    // Reading goes on after the output is full, so that the reader ends behind the name however
    // small the caller's array is.
    while (reader.readU16(unit))
        if (stored < count - 1) units[stored++] = unit;
    return true;
}

bool decodeBlockTrackingMapPolar(BitReader& reader, VCDPolarMap& map) {
    VCDMapHeader header;
    std::uint32_t magnitudeBits, angleBits, polarValue;
    if (!readMapTagHeader(reader, VCD_MAP_PRECISION_BITS, header) || !reader.readBits(magnitudeBits, 4) ||
        !reader.readBits(angleBits, 4) || !reader.readBits(polarValue, 14))
        return false;
    // The cell loop below is written for exactly these widths (1 + 2 + 5 = 8 bits), so any other
    // split has to be refused here.
    if (magnitudeBits != 2 || angleBits != 5) return false;
    if (!checkMapSides(header, "block tracking map polar dimensions are incorrect X: %u, Y: %u\n")) return false;
    static_cast<VCDMapHeader&>(map) = header;
    const std::uint32_t width = header.width;
    const std::uint32_t height = header.height;
    map.magnitudeBits = static_cast<std::uint8_t>(magnitudeBits);
    map.angleBits = static_cast<std::uint8_t>(angleBits);
    map.polarValue = static_cast<std::uint16_t>(polarValue);
    reader.alignToByte();
    // A cell is a set-bit and, when set, 8 bits: alarm (1), magnitude (2),
    // angle (5). They are taken from a window of the next bits, loaded at
    // most 8 bytes at a time and never past the buffer's end.
    const std::uint8_t* const data = reader.data();
    const std::uint32_t size = reader.size();
    const std::uint64_t start = reader.bitPosition();
    const std::uint64_t end = std::uint64_t{size} * 8;
    std::uint64_t pos = start;
    std::uint64_t window = 0;  // the bits from pos on, the first in the top bit
    std::uint32_t have = 0;    // bits of window that lie before end
    // Reloads the window from the byte that holds pos. It depends on pos <= end, which keeps size
    // - byte from wrapping; at the very end bytes is 0 and neither a load nor a shift by 64 takes
    // place.
    const auto refill = [&] {
        const auto byte = static_cast<std::uint32_t>(pos >> 3);
        const std::uint32_t bytes = size - byte < 8 ? size - byte : 8;
        window = bytes == 8 ? bigEndian::load64(data + byte)
                            : bytes == 0 ? 0 : bigEndian::loadN(data + byte, bytes) << (64 - 8 * bytes);
        // Drops the bits of the first byte that were already consumed, so the bit at pos is on
        // top.
        window <<= pos & 7;
        // Up to 7 bits are lost to that shift, which leaves at least 57 of a full load; counting
        // 56 is therefore always covered by real data.
        have = static_cast<std::uint32_t>(end - pos < 56 ? end - pos : 56);
    };
    bool complete = true;
    for (std::uint32_t row = 0; row < height && complete; ++row) {
        std::uint8_t* const cells = map.cells[row];
        std::uint8_t alarms[VCD_MAP_MAX_SIDE / 8] = {};
        std::uint32_t column = 0;
        while (column < width) {
            // A set cell needs 9 bits. The window is not reset between rows, because cells
            // continue across row ends without padding.
            if (have < 9) {
                refill();
                if (have == 0) break;
            }
            if ((window >> 63) == 0) {
                // A run of cells that are not set.
                std::uint32_t n = window == 0 ? 64 : static_cast<std::uint32_t>(std::countl_zero(window));
                // The run is cut at have, so that zeros shifted in behind the valid bits are not
                // taken for cells, and at the row's end. n is at least 1, so the loop advances,
                // and at most 56, so the shift is defined.
                n = std::min({n, have, width - column});
                std::memset(cells + column, 0, n);
                window <<= n;
                have -= n;
                pos += n;
                column += n;
                continue;
            }
            // The window was refilled above if it was short, so fewer than 9 bits here means that
            // the payload itself ends inside this cell.
            if (have < 9) {
                ++pos;  // the set-bit was read; its value is cut off
                break;
            }
            const auto bits = static_cast<std::uint32_t>(window >> 55) & 0xFFu;
            window <<= 9;
            have -= 9;
            pos += 9;
            // Bit 7 marks a set cell, which keeps one with magnitude 0 and angle 0 apart from an
            // empty one. The alarm bit goes to its own bitmap: value bits 0xC3 and 0x43 both store
            // 0xC3, but only the first sets an alarm.
            cells[column] = static_cast<std::uint8_t>(0x80u | (bits & 0x7Fu));
            if ((bits & 0x80u) != 0) alarms[column / 8] = static_cast<std::uint8_t>(alarms[column / 8] | (1u << (column % 8)));
            ++column;
        }
        // The alarm bits of the columns read; those after them stay.
        std::uint8_t* const alarmRow = map.alarmBits[row];
        std::memcpy(alarmRow, alarms, column / 8);
        // A row that does not end on a multiple of 8 shares its last byte: after 11 columns one
        // byte is copied and mask 0x07 replaces only the low 3 bits of the second.
        if (const std::uint32_t rest = column % 8; rest != 0) {
            const auto mask = static_cast<std::uint8_t>((1u << rest) - 1);
            alarmRow[column / 8] = static_cast<std::uint8_t>((alarmRow[column / 8] & ~mask) | (alarms[column / 8] & mask));
        }
        if (column < width) complete = false;
    }
    (void)reader.skipBits(static_cast<std::uint32_t>(pos - start));  // within the buffer: pos <= end
    // Tested after the skip, so even on failure the reader stands where decoding stopped. The
    // cells read up to there remain in the map.
    if (!complete) return false;
    reader.alignToByte();
    return true;
}

bool decodeFacePropEntry(BitReader& reader, std::uint32_t& time, std::uint8_t (&data)[16]) {
    // The whole entry is checked for first, so a short rest leaves both the reader and the outputs
    // untouched.
    if (reader.bytesLeft() < 20) return false;
    return reader.readU32(time) && reader.readBytes(data, 16);
}

// Each level takes one byte, with the flag in the top bit: 0x85 is flag 1 and level 5. count
// follows the entries read, as in decodeCounter.
bool decodeCrowdDensity(BitReader& reader, VCDCrowdDensity& crowd) {
    std::uint8_t count;
    if (!reader.readU8(count) || count > VCD_MAX_CROWD_LEVELS) return false;
    crowd.count = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t entry;
        if (!reader.readU8(entry)) return false;
        crowd.flags[i] = static_cast<std::uint8_t>(entry >> 7);
        crowd.levels[i] = static_cast<std::uint8_t>(entry & 0x7F);
        crowd.count = static_cast<std::uint8_t>(i + 1);
    }
    return true;
}

bool decodeCompressedCrowdDensityEntry(BitReader& reader, std::uint32_t& time, VCDCrowdDensity& crowd) {
    std::uint8_t count;
    if (!reader.readU32(time) || !reader.readU8(count)) return false;
    const std::uint32_t n = count < VCD_MAX_CROWD_LEVELS ? count : VCD_MAX_CROWD_LEVELS;
    crowd.count = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        bool flag;
        std::uint8_t level = 0;
        if (!reader.readBool(flag)) return false;
        // Unlike tag 56, a cleared flag carries no level.
        if (flag && !reader.readBits(level, 7)) return false;
        crowd.flags[i] = flag ? 1 : 0;
        crowd.levels[i] = level;
        crowd.count = static_cast<std::uint8_t>(i + 1);
    }
    reader.alignToByte();
    return true;
}

// The first byte tells which optional groups follow: 0x80 for pan, tilt and zoom, 0x40 for
// domeValue. A group that is absent leaves its fields in info unchanged, so the caller has to look
// at domeFlags. The state byte comes last in either case.
bool decodeDomeInfo(BitReader& reader, VCDDomeInfo& info) {
    std::uint8_t flags;
    if (!reader.readU8(flags)) return false;
    info.domeFlags = flags;
    if ((flags & 0x80) != 0) {
        std::uint16_t pan;
        if (!reader.readU16(pan) || !reader.readU16(info.tilt) || !reader.readU16(info.zoom)) return false;
        info.pan = mirrorPan(pan);
    }
    if ((flags & 0x40) != 0 && !reader.readU16(info.domeValue)) return false;
    return reader.readU8(info.domeState);
}

bool decodeDeletedObjectId(BitReader& reader, std::uint32_t& objectId) { return reader.readU32(objectId); }

bool decodeAlarmEventExt(BitReader& reader, VCDAlarmEventExt& event) {
    std::uint16_t word, length;
    bool flag;
    // The flag and 7 skipped bits make up one byte, so the length starts on a byte boundary again.
    if (!reader.readU16(word) || !reader.readBool(flag) || !reader.skipBits(7) || !reader.readU16(length)) return false;
    // event.data is a fixed array, so the length must be bounded before the copy. The event is
    // still unchanged at this point.
    if (length > VCD_ALARM_EXT_MAX_DATA) return false;
    event.alarmId = static_cast<std::uint16_t>(word & 0x0FFF);
    event.flag = flag ? 1 : 0;
    event.length = length;
    return reader.readBytes(event.data, length);
}

bool decodeFlameDetectionInfo(BitReader& reader, C_VCDBoxList& boxes) {
    std::uint16_t count;
    if (!reader.skipBytes(20) || !reader.readU16(count)) return false;
    return readBoxes(reader, boxes, count);
}

// The first byte holds a 1-bit box count, so there is at most one box, then the number of 5-byte
// records to pass over before it; 4 bits allow up to 15 of them, or 75 bytes.
bool decodeSmokeDetectionInfo(BitReader& reader, C_VCDBoxList& boxes) {
    std::uint32_t count, skipped;
    if (!reader.readBits(count, 1) || !reader.readBits(skipped, 4) || !reader.skipBits(3) ||
        !reader.skipBytes(skipped * 5))
        return false;
    return readBoxes(reader, boxes, count);
}

bool decodeDetectionInfo2(BitReader& reader, C_VCDBoxList& boxes) {
    std::uint8_t count;
    if (!reader.readU8(count)) return false;
    return readBoxes(reader, boxes, count);
}

// Fills cells without gaps between rows, 3 bytes per cell, so capacity must be at least 3 * width
// * height. header and mapValue are set before that check and hold the map's size even when it
// fails.
bool decodeCellValueMap(BitReader& reader, VCDCellMapHeader& header, std::uint16_t& mapValue, std::uint8_t* cells,
                        std::uint32_t capacity) {
    VCDMapHeader fields;
    std::uint32_t value;
    if (!readAlignedMapTagHeader(reader, fields) || !reader.readBits(value, 16)) return false;
    header = cellMapHeader(fields);
    mapValue = static_cast<std::uint16_t>(value);
    // Computed in 64 bits: two 16-bit sides multiplied by 3 can exceed 32 bits and would then slip
    // under the limits.
    const std::uint64_t count = std::uint64_t{header.width} * header.height;
    if (count > VCD_CELL_VALUE_MAP_MAX_CELLS || count * 3 > capacity || (count > 0 && cells == nullptr)) return false;
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint32_t cell;
        if (!reader.readBits(cell, 17)) return false;
        // The 17-bit cell is stored in 3 bytes, highest first: 0x1ABCD becomes 01 AB CD.
        bigEndian::storeN(cells + 3 * i, 3, cell);
    }
    reader.alignToByte();
    return true;
}

// Each bit of the map becomes a byte of 0 or 1, so capacity counts cells. A map without cells
// succeeds even with null cells.
bool decodeCellBitMap(BitReader& reader, VCDCellMapHeader& header, std::uint8_t* cells, std::uint32_t capacity) {
    VCDMapHeader fields;
    if (!readAlignedMapTagHeader(reader, fields)) return false;
    header = cellMapHeader(fields);
    const std::uint64_t count = std::uint64_t{header.width} * header.height;
    if (count > VCD_CELL_BIT_MAP_MAX_CELLS || count > capacity || (count > 0 && cells == nullptr)) return false;
    if (!readBitCells(reader, cells, static_cast<std::uint32_t>(count))) return false;
    reader.alignToByte();
    return true;
}

bool decodeStatusFlags(BitReader& reader, VCDStatusFlags& flags) {
    // The size of the flags array sets how many bits are read. The reader is not aligned
    // afterwards.
    for (std::uint8_t& flag : flags.flags) {
        bool bit;
        if (!reader.readBool(bit)) return false;
        flag = bit ? 1 : 0;
    }
    return true;
}

// Cells are whole bytes and are copied in one piece. The header is handed out before the size
// checks, and an empty map needs no buffer.
bool decodeIlluminationMap(BitReader& reader, VCDMapHeader& header, std::uint8_t* cells, std::uint32_t capacity) {
    VCDMapHeader fields;
    if (!readAlignedMapTagHeader(reader, fields)) return false;
    header = fields;
    const std::uint64_t count = std::uint64_t{header.width} * header.height;
    if (count > VCD_ILLUMINATION_MAP_MAX_CELLS) {
        if (traceLogEnabled())
            traceLogPrintf("illumination map dimensions are incorrect X: %u, Y: %u\n", header.width, header.height);
        return false;
    }
    if (count > capacity || (count > 0 && cells == nullptr)) return false;
    return count == 0 || reader.readBytes(cells, static_cast<std::uint32_t>(count));
}

bool decodeValue32(BitReader& reader, std::uint32_t& value) { return reader.readU32(value); }

// Reads 10-byte records until the payload is used up; a partial record or too many entries fail,
// while count covers those already stored. Pan is mirrored as in decodeDomeInfo, so both tags give
// the same direction.
bool decodeDomePositionList(BitReader& reader, VCDDomePositions& positions) {
    positions.count = 0;
    while (reader.bytesLeft() > 0) {
        if (positions.count >= VCD_MAX_LIST_ENTRIES) return false;
        std::uint32_t objectId;
        std::uint16_t pan, tilt, zoom;
        if (!reader.readU32(objectId) || !reader.readU16(pan) || !reader.readU16(tilt) || !reader.readU16(zoom))
            return false;
        positions.objectIds[positions.count] = objectId;
        positions.positions[positions.count] = VCDDomePosition{mirrorPan(pan), tilt, zoom};
        ++positions.count;
    }
    return true;
}

bool decodeGOCStreamId(BitReader& reader, std::uint32_t& streamId) { return reader.readU32(streamId); }
