/*
 * Turns layer tag records into payload bits: a writer puts its fields in stream order and gives up
 * at the first put or range check that fails, leaving earlier fields in the BitWriter. Map writers
 * check the sides, write the common header and then send the cells row by row. Classes and shapes
 * come from an object encoder working on a rebased copy of the writer, after which the writer
 * itself skips the bytes produced. The polar alarm patch instead checks a finished payload against
 * a map before it changes any bit. A counted list needs begin, add and finish in that order,
 * because its count is filled in last at a remembered position.
 */
#include "common/share/vcd/metadata/layer_tag_writers.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "common/foundation/big_endian.h"
#include "common/share/vcd/metadata/object_encoder.h"
#include "common/share/vcd/metadata/object_records.h"

namespace {

// The single bits of value, bit 0 first.
[[nodiscard]] bool putBitsLsbFirst(BitWriter& writer, std::uint32_t value, std::uint32_t count) {
    // One check for all count bits makes the unchecked puts below valid, and a refusal leaves the
    // writer where it was.
    if (writer.bitsLeft() < count) return false;
    // Bit k of value lands at stream position k, so 0x0005 with count 16 goes out as 1, 0, 1 and
    // thirteen zeros. count may be at most 32, or the shift would be undefined.
    for (std::uint32_t k = 0; k < count; ++k) writer.putBitsUnchecked((value >> k) & 1u, 1);
    return true;
}

// The pan as tags 58 and 79 carry it: 36000 - pan, 0 kept as 0. A pan of
// 36000 would come back as 0, so it is refused.
bool mirroredPan(std::uint16_t pan, std::uint16_t& out) {
    if (pan == 36000) return false;
    // A pan of 9000 goes out as 27000, and the same subtraction gives 9000 back. Above 36000 the
    // result wraps modulo 65536, so 36001 becomes 65535.
    out = pan == 0 ? 0 : static_cast<std::uint16_t>(36000 - pan);
    return true;
}

// The list counts are signed in the records' users: 0 or less is empty.
[[nodiscard]] bool listCount(std::uint32_t count, std::uint32_t& out) {
    const auto signedCount = static_cast<std::int32_t>(count);
    // 129 is refused, while 0xFFFFFFFF reads as -1 and passes as an empty list. out therefore
    // stays within 0 to 128, which bounds the callers' loops over the 128-entry arrays.
    if (signedCount > static_cast<std::int32_t>(VCD_MAX_LIST_ENTRIES)) return false;
    out = signedCount > 0 ? static_cast<std::uint32_t>(signedCount) : 0;
    return true;
}

}  // namespace

bool writeLayerInfo(BitWriter& writer, std::uint16_t packetCounter, std::uint32_t value1, std::uint32_t value2) {
    return writer.putU16(packetCounter) && writer.putU32(value1) && writer.putU32(value2);
}

bool writeLayerInfoTimes(BitWriter& writer, std::uint16_t packetCounter, const VCDTimeWords& startTime,
                         const VCDTimeWords& endTime) {
    // Both pairs go out in full, since the 16 bytes after the counter are how the reader tells
    // this form from the 8-byte one.
    return writer.putU16(packetCounter) && writer.putU32(startTime.high) && writer.putU32(startTime.low) &&
           writer.putU32(endTime.high) && writer.putU32(endTime.low);
}

bool writeFrameInfo(BitWriter& writer, std::uint16_t skip, std::uint16_t width, std::uint16_t height,
                    std::uint16_t fourth) {
    if (!writer.putU16(skip) || !writer.putU16(width) || !writer.putU16(height)) return false;
    // Leaving out a 0 loses nothing, because the extended reader reports 0 for an absent value.
    // The payload is 6 or 8 bytes.
    return fourth == 0 || writer.putU16(fourth);
}

bool writeAlarmFlags(BitWriter& writer, std::uint32_t flags) {
    if (flags > 0xFFFF) return false;
    return putBitsLsbFirst(writer, flags, 16);
}

bool writeEventState(BitWriter& writer, std::uint32_t states) {
    // Rounds the highest set bit up to whole bytes: 0x1FF has bit width 9, so (9 + 7) / 8 = 2
    // bytes, or 16 bits. A full 32-bit value gives 32 bits, the most putBitsLsbFirst can shift
    // through.
    const std::uint32_t bytes = (static_cast<std::uint32_t>(std::bit_width(states)) + 7) / 8;
    return putBitsLsbFirst(writer, states, 8 * bytes);
}

bool writeObjectState(BitWriter& writer, std::uint32_t objectId, std::uint32_t mask) {
    // Tested before the id is put, so a refused mask writes nothing.
    if (mask > 0xFFFF) return false;
    return writer.putU32(objectId) && putBitsLsbFirst(writer, mask, 16);
}

bool writeAlarmChanges(BitWriter& writer, const VCDAlarmChanges& changes) {
    std::uint32_t count;
    if (!listCount(changes.count, count)) return false;
    // No count is written; an entry is 5 bytes, so the payload length implies the number.
    // toggleMask is not sent either, as it follows from the values.
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!writer.putU32(changes.objectIds[i]) || !writer.putU8(changes.values[i])) return false;
    }
    return true;
}

bool writeDomePositionList(BitWriter& writer, const VCDDomePositions& positions) {
    std::uint32_t count;
    if (!listCount(positions.count, count)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const VCDDomePosition& p = positions.positions[i];
        std::uint16_t pan;
        // A pan that cannot be mirrored fails the whole list, with the entries before it already
        // in the writer.
        if (!mirroredPan(p.pan, pan)) return false;
        if (!writer.putU32(positions.objectIds[i]) || !writer.putU16(pan) || !writer.putU16(p.tilt) ||
            !writer.putU16(p.zoom)) {
            return false;
        }
    }
    return true;
}

bool writeTransparentData(BitWriter& writer, std::uint32_t value1, std::uint16_t value2, const void* data,
                          std::uint16_t length) {
    if (!writer.putU32(value1) || !writer.putU16(value2)) return false;
    // With length 0 data is not touched and may be null.
    return length == 0 || writer.putBytes(data, length);
}

bool writeThreeValues(BitWriter& writer, std::uint32_t value1, std::uint32_t value2, std::uint32_t value3) {
    return writer.putU32(value1) && writer.putU32(value2) && writer.putU32(value3);
}

bool writeFourValues(BitWriter& writer, std::uint32_t value1, std::uint32_t value2, std::uint32_t value3,
                     std::uint32_t value4) {
    return writeThreeValues(writer, value1, value2, value3) && writer.putU32(value4);
}

bool writeSyncInfo(BitWriter& writer, std::uint32_t rtpTime, const VCDTimeWords& utc) {
    return writeThreeValues(writer, rtpTime, utc.high, utc.low);
}

bool writeValueList(BitWriter& writer, std::uint32_t a, std::uint32_t first, const std::uint32_t* rest,
                    std::uint32_t count) {
    if (!writer.putU32(a) || !writer.putU32(first)) return false;
    // rest may be null only for an empty list; by this point the two leading values are already
    // written.
    if (count != 0 && rest == nullptr) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!writer.putU32(rest[i])) return false;
    }
    return true;
}

bool writeConfigInfo(BitWriter& writer, std::uint8_t id, const std::uint8_t* digest) {
    if (!writer.putU8(id)) return false;
    // The payload is thus 1 or 17 bytes, the two lengths the reader accepts. A digest that is
    // given must have 16 readable bytes.
    return digest == nullptr || writer.putBytes(digest, VCD_DIGEST_SIZE);
}

bool writeConfigName(BitWriter& writer, const std::uint16_t* units) {
    if (units == nullptr) return true;
    // The terminator is not written, so the end of the payload ends the name. The units must be
    // zero-terminated, as no length is passed to bound the walk.
    for (const std::uint16_t* p = units; *p != 0; ++p) {
        if (!writer.putU16(*p)) return false;
    }
    return true;
}

bool writeCrowdDensity(BitWriter& writer, const VCDCrowdDensity& crowd) {
    // Also keeps the loop inside the three-entry arrays.
    if (crowd.count > VCD_MAX_CROWD_LEVELS) return false;
    if (!writer.putU8(crowd.count)) return false;
    for (std::uint32_t i = 0; i < crowd.count; ++i) {
        // A larger level would spill into the flag's bit. Level 5 with its flag set goes out as
        // 0x85.
        if (crowd.levels[i] > 0x7F) return false;
        const auto entry = static_cast<std::uint8_t>((crowd.flags[i] != 0 ? 0x80 : 0x00) | crowd.levels[i]);
        if (!writer.putU8(entry)) return false;
    }
    return true;
}

bool writeDomeInfo(BitWriter& writer, const VCDDomeInfo& info) {
    if (!writer.putU8(info.domeFlags)) return false;
    // The flags byte goes first because it decides which fields follow: 0xC0 gives 1 + 6 + 2 + 1 =
    // 10 bytes, 0x00 just 2. The pan is checked only when it is sent.
    if ((info.domeFlags & 0x80) != 0) {
        std::uint16_t pan;
        if (!mirroredPan(info.pan, pan)) return false;
        if (!writer.putU16(pan) || !writer.putU16(info.tilt) || !writer.putU16(info.zoom)) return false;
    }
    if ((info.domeFlags & 0x40) != 0 && !writer.putU16(info.domeValue)) return false;
    return writer.putU8(info.domeState);
}

bool writeMotionMap(BitWriter& writer, const VCDMotionMap& map) {
    // Must come first, since width and height drive the loops over the fixed-size cell arrays.
    if (!mapSidesFit(map)) return false;
    if (!writer.putBool(map.longTerm != 0) || !writeMapTagHeader(writer, VCD_MOTION_MAP_PRECISION_BITS, map))
        return false;
    if (map.longTerm != 0) {
        // Aligned so that each row can go out as width whole bytes.
        if (!writer.padToByte(false)) return false;
        for (std::uint32_t r = 0; r < map.height; ++r) {
            if (!writer.putBytes(map.cells[r], map.width)) return false;
        }
    } else {
        // One check covers a bit for every cell. In this form any non-zero cell becomes 1, so
        // other cell values survive only in the long-term form.
        if (writer.bitsLeft() < map.width * map.height) return false;
        for (std::uint32_t r = 0; r < map.height; ++r) {
            for (std::uint32_t c = 0; c < map.width; ++c) writer.putBitsUnchecked(map.cells[r][c] != 0 ? 1 : 0, 1);
        }
    }
    return writer.padToByte(false);
}

bool writeBlockTrackingMap(BitWriter& writer, const VCDBlockTrackingMap& map) {
    if (!mapSidesFit(map)) return false;
    if (!writeMapTagHeader(writer, VCD_MAP_PRECISION_BITS, map) || !writer.padToByte(false)) return false;
    for (std::uint32_t r = 0; r < map.height; ++r) {
        for (std::uint32_t c = 0; c < map.width; ++c) {
            const std::int16_t dx = map.dx[r][c];
            const std::int16_t dy = map.dy[r][c];
            // Values outside the 9-bit signed and 13-bit unsigned ranges are refused, as the masks
            // below would silently change them.
            if (dx < -256 || dx > 255 || dy < -256 || dy > 255 || map.value[r][c] > 0x1FFF) return false;
            // 1 + 9 + 9 + 13 = 32 bits, which covers the four unchecked puts.
            if (writer.bitsLeft() < 32) return false;
            writer.putBitsUnchecked(map.active[r][c] != 0 ? 1 : 0, 1);
            // Keeps the low nine bits of the two's complement value: -1 becomes 0x1FF and -256
            // becomes 0x100.
            writer.putBitsUnchecked(static_cast<std::uint32_t>(dx) & 0x1FF, 9);
            writer.putBitsUnchecked(static_cast<std::uint32_t>(dy) & 0x1FF, 9);
            writer.putBitsUnchecked(map.value[r][c], 13);
        }
    }
    return writer.padToByte(false);
}

bool encodeBlockTrackingMapPolar(BitWriter& writer, const VCDPolarMap& map) {
    if (!mapSidesFit(map)) return false;
    if (map.magnitudeBits != 2 || map.angleBits != 5 || map.polarValue > 0x3FFF) return false;
    if (!writeMapTagHeader(writer, VCD_MAP_PRECISION_BITS, map) || !writer.putBits(map.magnitudeBits, 4) ||
        !writer.putBits(map.angleBits, 4) || !writer.putBits(map.polarValue, 14) || !writer.padToByte(false)) {
        return false;
    }
    for (std::uint32_t r = 0; r < map.height; ++r) {
        for (std::uint32_t c = 0; c < map.width; ++c) {
            const std::uint8_t cell = map.cells[r][c];
            // An inactive cell is a single 0 bit; its magnitude, angle and alarm flag are not
            // sent.
            if ((cell & 0x80) == 0) {
                if (!writer.putBits(0, 1)) return false;
                continue;
            }
            const bool alarm = ((map.alarmBits[r][c / 8] >> (c % 8)) & 1) != 0;
            // The active bit moves up to bit 8 and the alarm flag takes its old place in bit 7.
            // Cell 0xA3 (magnitude 1, angle 3) with its alarm set gives 0x100 + 0x80 + 0x23 =
            // 0x1A3.
            const std::uint32_t bits = (1u << 8) | (alarm ? 1u << 7 : 0u) | (cell & 0x7Fu);
            if (!writer.putBits(bits, 9)) return false;
        }
    }
    return writer.padToByte(false);
}

namespace {

// The cells from c on that are inactive (their top bit clear), at least 1
// (cells[c] is inactive) and at most limit; a row's cells are read eight at
// a time.
std::uint32_t inactiveRun(const std::uint8_t* cells, std::uint32_t c, std::uint32_t limit) {
    constexpr std::uint64_t tops = 0x8080808080808080u;
    std::uint32_t n = 1;
    while (n < limit) {
        // Fewer than eight cells are left in the row, so they are tested singly; an eight-byte
        // load here would read past the row's end.
        if (c + n + 8 > VCD_MAP_MAX_SIDE) {
            if ((cells[c + n] & 0x80) != 0) break;
            ++n;
            continue;
        }
        std::uint64_t word;
        std::memcpy(&word, cells + c + n, sizeof word);
        word &= tops;
        if (word != 0) {
            // The first cell in memory is the low byte on little-endian machines and the high byte
            // otherwise. With the third cell active, the zeros counted are 23 or 16, and both
            // divide to 2 cells skipped.
            const int skip = std::endian::native == std::endian::little ? std::countr_zero(word) : std::countl_zero(word);
            n += static_cast<std::uint32_t>(skip) / 8;
            break;
        }
        n += 8;
    }
    // The eight-cell steps can overshoot limit, so the result is trimmed.
    return std::min(n, limit);
}

}  // namespace

// Patching in place works because an alarm flag does not change the encoded length: an active cell
// takes 9 bits whichever way it is set. A change of an active bit would shift all later cells, so
// it is refused.
bool patchBlockTrackingMapPolarAlarms(std::uint8_t* payload, std::uint32_t length, const VCDPolarMap& map) {
    // The header as the encoder writes it.
    std::uint8_t head[64] = {};
    BitWriter writer(head, sizeof head);
    if (!mapSidesFit(map) || map.magnitudeBits != 2 || map.angleBits != 5 || map.polarValue > 0x3FFF ||
        !writeMapTagHeader(writer, VCD_MAP_PRECISION_BITS, map) || !writer.putBits(map.magnitudeBits, 4) ||
        !writer.putBits(map.angleBits, 4) || !writer.putBits(map.polarValue, 14) || !writer.padToByte(false)) {
        return false;
    }
    const std::uint32_t headBytes = writer.byteLength();
    // Comparing the rebuilt header bytes checks all header fields and their padding at once.
    if (payload == nullptr || headBytes > length || std::memcmp(head, payload, headBytes) != 0) return false;

    // The cells are compared first; the alarm bits to flip are noted and
    // flipped once all of them matched. An active cell takes 9 bits, so
    // they cannot be more than the payload's bits / 9.
    // A whole tag's payload: its bit offsets fit 16 bits.
    constexpr std::uint32_t maxBits = VCD_TAG_MAX_LENGTH * 8;
    if (length > VCD_TAG_MAX_LENGTH) return false;
    const std::uint32_t end = length * 8;
    // The 57 bits from at on, in the top bits, zeros beyond the payload.
    auto bitsAt = [payload, length](std::uint32_t at) {
        const std::uint32_t byte = at >> 3;
        std::uint64_t word = 0;
        // A whole word is loaded only when all eight bytes lie in the payload; otherwise they are
        // gathered singly with zeros for the missing ones.
        if (byte + 8 <= length) {
            word = bigEndian::load64(payload + byte);
        } else {
            for (std::uint32_t k = 0; k < 8; ++k) {
                word = (word << 8) | (byte + k < length ? payload[byte + k] : 0u);
            }
        }
        // The shift drops up to 7 bits before at, which leaves at least 57 valid. For at = 13 the
        // load starts at byte 1 and shifts by 5.
        return word << (at & 7);
    };
    std::uint16_t flips[maxBits / 9 + 1];
    std::uint32_t flipCount = 0;
    std::uint32_t at = headBytes * 8;
    for (std::uint32_t r = 0; r < map.height; ++r) {
        const std::uint8_t* cells = map.cells[r];
        for (std::uint32_t c = 0; c < map.width;) {
            if ((cells[c] & 0x80) == 0) {
                // A run of inactive cells: as many zero bits.
                const std::uint32_t n = inactiveRun(cells, c, std::min<std::uint32_t>(57, map.width - c));
                // The end test is needed because the zeros filled in beyond the payload would pass
                // for inactive cells. n is 1 to 57, so the shift stays below 64.
                if (at + n > end || (bitsAt(at) >> (64 - n)) != 0) return false;
                at += n;
                c += n;
                continue;
            }
            // Active bit, alarm bit, then the 7 value bits.
            const auto bits = static_cast<std::uint32_t>(bitsAt(at) >> (64 - 9));
            if (at + 9 > end || (bits & 0x100u) == 0 || (bits & 0x7Fu) != (cells[c] & 0x7Fu)) return false;
            const std::uint32_t alarm = (map.alarmBits[r][c / 8] >> (c % 8)) & 1u;
            // The alarm bit sits one behind the active bit, hence at + 1.
            if (((bits >> 7) & 1u) != alarm) flips[flipCount++] = static_cast<std::uint16_t>(at + 1);
            at += 9;
            ++c;
        }
    }
    // Zero bits to the end of the byte, which ends the payload.
    if ((at + 7) / 8 != length || (at < end && (bitsAt(at) >> (64 - (end - at))) != 0)) return false;
    for (std::uint32_t i = 0; i < flipCount; ++i) {
        // Offsets count from each byte's top bit: 13 means byte 1, mask 0x80 >> 5 = 0x04. Toggling
        // suffices, as only differing flags were noted.
        payload[flips[i] >> 3] = static_cast<std::uint8_t>(payload[flips[i] >> 3] ^ (0x80u >> (flips[i] & 7)));
    }
    return true;
}

namespace {

// The current polygon shape of a rectangle, written by an object encoder
// over the rest of writer.
[[nodiscard]] bool writeRectangleShape(BitWriter& writer, std::int32_t left, std::int32_t top, std::int32_t right,
                                       std::int32_t bottom) {
    VCDObjectProperties shape;
    initVCDObjectProperties(shape);
    // The corners must follow the outline, from left top through right top and right bottom to
    // left bottom, or the edges would cross.
    if (!shape.begin(left, top) || !shape.addPoint(right, top) || !shape.addPoint(right, bottom) ||
        !shape.addPoint(left, bottom) || !shape.close()) {
        return false;
    }
    BitWriter rest = writer;
    // Rebasing makes the encoder's byteLength count just the shape's bytes, the amount to skip
    // below. If encoding fails, the caller's writer has not moved.
    rest.rebase();
    C_VCDObjectEncoder encoder(rest);
    if (!encoder.putCurrentShape(shape)) return false;
    return writer.skipBytes(encoder.getWriter().byteLength());
}

[[nodiscard]] bool writeClass(BitWriter& writer, std::uint8_t certainty, std::uint8_t objectClass) {
    BitWriter rest = writer;
    rest.rebase();
    C_VCDObjectEncoder encoder(rest);
    const std::uint8_t bytes[2] = {certainty, objectClass};
    return encoder.putSubTag(VCD_ObjectClassTag, bytes, 2) && writer.skipBytes(encoder.getWriter().byteLength());
}

}  // namespace

bool writeObjectExtension(BitWriter& writer, const VCDObjectExtension& extension) {
    if (!writer.putU32(extension.objectId) || !writer.putU8(extension.extensionKind) || !writer.putU8(0)) {
        return false;
    }
    // The class must be skipped over before the shape starts, since each begins where writer then
    // stands. The record stores right before left and bottom before top, while the shape takes
    // left, top, right, bottom.
    return writeClass(writer, extension.certainty, extension.objectClass) &&
           writeRectangleShape(writer, extension.left, extension.top, extension.right, extension.bottom);
}

bool writeSampleObject(BitWriter& writer) {
    BitWriter rest = writer;
    rest.rebase();
    C_VCDObjectEncoder encoder(rest);
    if (!encoder.beginObject(1, 0, 0)) return false;
    // Moves past the object's start, so that the class and shape, made by encoders of their own,
    // land behind it.
    if (!writer.skipBytes(encoder.getWriter().byteLength())) return false;
    return writeClass(writer, 50, 2) && writeRectangleShape(writer, 40, 40, 80, 60);
}

bool beginCountedEntryList(VCDCountedEntryList& list, BitWriter& writer, std::uint32_t a, std::uint32_t b) {
    // The list keeps a pointer, so the writer must outlive it until the list is finished.
    list.writer = &writer;
    list.count = 0;
    if (!writer.putU32(a) || !writer.putU32(b)) return false;
    // Saved before the skip, so it marks the count byte, whose value is not known until the last
    // entry is in.
    list.countPosition = writer;
    return writer.skipBytes(1);
}

bool addCountedEntry(VCDCountedEntryList& list, std::uint32_t first, std::uint32_t second, std::uint8_t byte1,
                     std::uint8_t byte2) {
    if (list.writer == nullptr || list.count >= VCD_COUNTED_LIST_MAX_ENTRIES) return false;
    BitWriter& w = *list.writer;
    // Checking the whole entry, 4 + 4 + 1 + 1 bytes, keeps a partial one out; after a refusal the
    // list can still be finished with the entries it has.
    if (w.bytesLeft() < 10) return false;
    (void)(w.putU32(first) && w.putU32(second) && w.putU8(byte1) && w.putU8(byte2));  // 10 bytes fit
    ++list.count;
    return true;
}

bool finishCountedEntryList(VCDCountedEntryList& list) {
    if (list.writer == nullptr) return false;
    // Writing through a copy leaves the main writer behind the last entry. Three entries put 0011
    // in the high half of the byte.
    BitWriter at = list.countPosition;
    return at.putBits(list.count, 4);
}
