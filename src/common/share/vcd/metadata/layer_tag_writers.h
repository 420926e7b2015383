#pragma once
// Writers of the layer tag payloads into a BitWriter, without the tag
// header: the mirror of layer_tag_readers.h. Each writes exactly what its
// reader reads back and returns false on the first field that does not fit
// or a value the reader could not give back; the caller then drops the
// payload.

#include <cstdint>

#include "common/foundation/bit_writer.h"
#include "common/share/vcd/metadata/layer_tag_records.h"

// Tag 0: u16 packet counter and two u32 values.
[[nodiscard]] bool writeLayerInfo(BitWriter& writer, std::uint16_t packetCounter, std::uint32_t value1,
                                  std::uint32_t value2);
// Tag 0 in its 16-byte time form.
[[nodiscard]] bool writeLayerInfoTimes(BitWriter& writer, std::uint16_t packetCounter, const VCDTimeWords& startTime,
                                       const VCDTimeWords& endTime);
// Tag 1: skip, width, height, and the fourth value only when it is not 0.
[[nodiscard]] bool writeFrameInfo(BitWriter& writer, std::uint16_t skip, std::uint16_t width, std::uint16_t height,
                                  std::uint16_t fourth);
// Tag 2: 16 single bits, bit 0 first; a mask above 0xFFFF is refused.
[[nodiscard]] bool writeAlarmFlags(BitWriter& writer, std::uint32_t flags);
// Tag 5: 8 single bits per significant byte of states, bit 0 first; 0
// writes nothing.
[[nodiscard]] bool writeEventState(BitWriter& writer, std::uint32_t states);
// Tag 32: the id, then 16 single bits of the task mask (at most 0xFFFF).
[[nodiscard]] bool writeObjectState(BitWriter& writer, std::uint32_t objectId, std::uint32_t mask);
// Tag 10: id and value of each entry. A count of 0 writes nothing; more
// than 128 entries are refused.
[[nodiscard]] bool writeAlarmChanges(BitWriter& writer, const VCDAlarmChanges& changes);
// Tag 79: id, pan (mirrored as in tag 58), tilt and zoom of each entry;
// counts as for tag 10.
[[nodiscard]] bool writeDomePositionList(BitWriter& writer, const VCDDomePositions& positions);
// Tag 8: two values and the opaque bytes.
[[nodiscard]] bool writeTransparentData(BitWriter& writer, std::uint32_t value1, std::uint16_t value2, const void* data,
                                        std::uint16_t length);
// Tags 16 and 17, and tag 18.
[[nodiscard]] bool writeThreeValues(BitWriter& writer, std::uint32_t value1, std::uint32_t value2,
                                    std::uint32_t value3);
[[nodiscard]] bool writeFourValues(BitWriter& writer, std::uint32_t value1, std::uint32_t value2, std::uint32_t value3,
                                   std::uint32_t value4);
// Tags 7 and 75: the RTP time and the UTC time taken at the same moment.
[[nodiscard]] bool writeSyncInfo(BitWriter& writer, std::uint32_t rtpTime, const VCDTimeWords& utc);
// Tags 11 and 12: a, first, then count further values.
[[nodiscard]] bool writeValueList(BitWriter& writer, std::uint32_t a, std::uint32_t first, const std::uint32_t* rest,
                                  std::uint32_t count);
// Tags 48 and 60: the id and, when given, the 16 digest bytes.
[[nodiscard]] bool writeConfigInfo(BitWriter& writer, std::uint8_t id, const std::uint8_t* digest);
// Tag 51: the 16-bit units up to the terminating 0 (null: none).
[[nodiscard]] bool writeConfigName(BitWriter& writer, const std::uint16_t* units);
// Tag 56: the count (at most 3), then one byte per entry: bit 7 the flag,
// bits 0-6 the level (at most 127).
[[nodiscard]] bool writeCrowdDensity(BitWriter& writer, const VCDCrowdDensity& crowd);
// Tag 58: flags, then pan (mirrored), tilt and zoom when flags bit 7, the
// value when flags bit 6, then the state byte.
[[nodiscard]] bool writeDomeInfo(BitWriter& writer, const VCDDomeInfo& info);
// Tag 3: long-term bit, 3-bit precision and the six header values, then the
// cells as bytes (long term) or bits. At most 128 x 128 cells.
[[nodiscard]] bool writeMotionMap(BitWriter& writer, const VCDMotionMap& map);
// Tag 49: header, then per cell active bit, 9-bit dx and dy (-256..255) and
// 13-bit value.
[[nodiscard]] bool writeBlockTrackingMap(BitWriter& writer, const VCDBlockTrackingMap& map);
// Tag 52 (uncompressed polar map): header, the widths (they must be 2 and
// 5, the only ones the reader takes), the 14-bit value, then per cell the
// active bit and, for an active cell, its alarm bit, magnitude and angle.
[[nodiscard]] bool encodeBlockTrackingMapPolar(BitWriter& writer, const VCDPolarMap& map);
// Makes a tag 52 payload the encoding of map where it already is but for
// the cells' alarm bits, by setting those in place. False, the payload
// untouched, when it differs from the encoding in anything else.
[[nodiscard]] bool patchBlockTrackingMapPolarAlarms(std::uint8_t* payload, std::uint32_t length,
                                                    const VCDPolarMap& map);

// Tag 15, an object extension: a class and a box. The class sub-tag carries
// the certainty before the class; the box goes out as the current polygon
// shape of its rectangle (corners inclusive).
struct VCDObjectExtension {
    std::uint32_t objectId;
    std::uint8_t extensionKind;
    std::uint8_t objectClass;
    std::uint8_t right;
    std::uint8_t left;
    std::uint8_t bottom;
    std::uint8_t top;
    std::uint8_t certainty;
};
// False when the box has no area (it cannot be written as a shape).
[[nodiscard]] bool writeObjectExtension(BitWriter& writer, const VCDObjectExtension& extension);

// A fixed object record: id 1, flags 0, class 2 with certainty 50, and the
// rectangle (40, 40) to (80, 60) as its current polygon shape.
[[nodiscard]] bool writeSampleObject(BitWriter& writer);

// A list carried inside some payloads (read by C_VCDTagListReader): u32 A,
// u32 B, a 4-bit entry count, then per entry u32, u32, byte, byte.
struct VCDCountedEntryList {
    BitWriter* writer;
    BitWriter countPosition;
    std::uint8_t count;
};
inline constexpr std::uint8_t VCD_COUNTED_LIST_MAX_ENTRIES = 15;
// Writes A and B and reserves the count byte.
[[nodiscard]] bool beginCountedEntryList(VCDCountedEntryList& list, BitWriter& writer, std::uint32_t a,
                                         std::uint32_t b);
// False beyond 15 entries.
[[nodiscard]] bool addCountedEntry(VCDCountedEntryList& list, std::uint32_t first, std::uint32_t second,
                                   std::uint8_t byte1,
                                   std::uint8_t byte2);
// Writes the count into the high 4 bits of the reserved byte.
[[nodiscard]] bool finishCountedEntryList(VCDCountedEntryList& list);
