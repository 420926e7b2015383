#pragma once
// Readers of the layer tag payloads over a BitReader. Each stops at the
// first field that does not fit and returns false; on false the record may
// be partly filled. The layer decoder's readers call these after checking
// the tag id.

#include <cstdint>

#include "common/foundation/bit_reader.h"
#include "common/share/vcd/metadata/layer_tag_records.h"
#include "common/share/vcd/metadata/small_id_list.h"

// Tag 0: u16 packet counter and the raw 32-bit values T and D.
[[nodiscard]] bool decodeLayerInfo(BitReader& reader, std::uint16_t& packetCounter, std::uint32_t& value1,
                                   std::uint32_t& value2);
// Tag 0 as times: 8 bytes after the counter give start {0xFFC00000, T - D}
// and end {0xFFC00000, T}; 16 bytes give both pairs; any other count fails.
[[nodiscard]] bool decodeLayerInfoTimes(BitReader& reader, std::uint16_t& packetCounter, VCDTimeWords& startTime,
                                        VCDTimeWords& endTime);
// Tag 1.
[[nodiscard]] bool decodeFrameInfo(BitReader& reader, std::uint16_t& skip, std::uint16_t& width, std::uint16_t& height);
// Tag 1 with the optional fourth value (0 when absent).
[[nodiscard]] bool decodeFrameInfoExt(BitReader& reader, std::uint16_t& skip, std::uint16_t& width,
                                      std::uint16_t& height,
                                      std::uint16_t& fourth);
// Tags 2 and 5: every remaining bit k that is set sets mask bit k % 32.
[[nodiscard]] bool decodeAlarmFlags(BitReader& reader, std::uint32_t& flags);
[[nodiscard]] bool decodeEventState(BitReader& reader, std::uint32_t& state);
// Tag 3; at most 128 x 128 cells.
[[nodiscard]] bool decodeMotionMap(BitReader& reader, VCDMotionMap& map);
// Tags 7 and 75.
[[nodiscard]] bool decodeSyncInfo(BitReader& reader, std::uint32_t& rtpTime, std::uint32_t& utcHigh,
                                  std::uint32_t& utcLow);
// Tag 8: data covers the opaque bytes behind the two values.
[[nodiscard]] bool decodeTransparentData(BitReader& reader, std::uint32_t& value1, std::uint16_t& value2,
                                         BitReader& data);
// Tag 10; at most 128 entries.
[[nodiscard]] bool decodeAlarmChanges(BitReader& reader, VCDAlarmChanges& changes);
// Tags 16, 17 and 18.
[[nodiscard]] bool decodeSystemEvent(BitReader& reader, std::uint32_t& value1, std::uint32_t& value2,
                                     std::uint32_t& value3);
[[nodiscard]] bool decodeStdEvent1(BitReader& reader, std::uint32_t& time, std::uint32_t& eventId,
                                   std::uint32_t& objectId);
[[nodiscard]] bool decodeStdEvent2(BitReader& reader, std::uint32_t& time, std::uint32_t& eventId,
                                   std::uint32_t& objectId,
                                   std::uint32_t& value4);
// Tag 32: the object id and the first 16 bits of the task bit string.
[[nodiscard]] bool decodeObjectState(BitReader& reader, std::uint32_t& objectId, std::uint16_t& mask);
// Tag 38; at most 32 counters.
[[nodiscard]] bool decodeCounter(BitReader& reader, VCDCounters& counters);
// Tag 48: the id, then nothing or exactly 16 digest bytes. The digest (16
// bytes) is cleared first; without one only the id is read.
[[nodiscard]] bool decodeConfigInfo(BitReader& reader, std::uint8_t& id, std::uint8_t* digest);
// Tag 60: as tag 48, but a digest buffer is required.
[[nodiscard]] bool decodeConfigHash(BitReader& reader, std::uint8_t& id, std::uint8_t* digest);
// Tag 49; at most 128 x 128 cells.
[[nodiscard]] bool decodeBlockTrackingMap(BitReader& reader, VCDBlockTrackingMap& map);
// Tag 50.
[[nodiscard]] bool decodeAlarmEvent(BitReader& reader, VCDAlarmEvent& event);
// Tag 51: at most count - 1 units are kept, zero-terminated; the rest is
// read and dropped.
[[nodiscard]] bool decodeConfigName(BitReader& reader, std::uint16_t* units, std::uint32_t count);
// Tag 52; magnitude and angle widths 2 and 5, at most 128 x 128 cells.
[[nodiscard]] bool decodeBlockTrackingMapPolar(BitReader& reader, VCDPolarMap& map);
// Tag 54, one entry: u32 time and 16 bytes.
[[nodiscard]] bool decodeFacePropEntry(BitReader& reader, std::uint32_t& time, std::uint8_t (&data)[16]);
// Tag 56; at most 3 levels.
[[nodiscard]] bool decodeCrowdDensity(BitReader& reader, VCDCrowdDensity& crowd);
// Tag 57, one entry: u32 time and up to 3 bit-coded levels.
[[nodiscard]] bool decodeCompressedCrowdDensityEntry(BitReader& reader, std::uint32_t& time, VCDCrowdDensity& crowd);
// Tag 58; a non-zero pan is mirrored to 36000 - pan.
[[nodiscard]] bool decodeDomeInfo(BitReader& reader, VCDDomeInfo& info);
// Tag 63, one object id.
[[nodiscard]] bool decodeDeletedObjectId(BitReader& reader, std::uint32_t& objectId);
// Tag 67; at most 4000 data bytes.
[[nodiscard]] bool decodeAlarmEventExt(BitReader& reader, VCDAlarmEventExt& event);
// Box lists: tag 69 (20 bytes skipped, u16 count up to 255), tag 70 (a
// 1-bit count behind a skipped block), tags 73 and 74 (byte count). A box is
// x, y, w, h in the stream and x0, y0, x1 = x + w, y1 = y + h in the list.
// A list whose boxes are not all present is left as it was.
[[nodiscard]] bool decodeFlameDetectionInfo(BitReader& reader, C_VCDBoxList& boxes);
[[nodiscard]] bool decodeSmokeDetectionInfo(BitReader& reader, C_VCDBoxList& boxes);
[[nodiscard]] bool decodeDetectionInfo2(BitReader& reader, C_VCDBoxList& boxes);
// Tag 71: three bytes per cell (flag, value A, value B) into cells, which
// holds capacity bytes; at most 9020 cells.
[[nodiscard]] bool decodeCellValueMap(BitReader& reader, VCDCellMapHeader& header, std::uint16_t& mapValue,
                                      std::uint8_t* cells,
                                      std::uint32_t capacity);
// Tag 72: one byte per cell; at most 4320 cells.
[[nodiscard]] bool decodeCellBitMap(BitReader& reader, VCDCellMapHeader& header, std::uint8_t* cells,
                                    std::uint32_t capacity);
// Tag 76.
[[nodiscard]] bool decodeStatusFlags(BitReader& reader, VCDStatusFlags& flags);
// Tag 77: one byte per cell; at most 9020 cells.
[[nodiscard]] bool decodeIlluminationMap(BitReader& reader, VCDMapHeader& header, std::uint8_t* cells,
                                         std::uint32_t capacity);
// Tag 78.
[[nodiscard]] bool decodeValue32(BitReader& reader, std::uint32_t& value);
// Tag 79; at most 128 entries, pans mirrored as in tag 58.
[[nodiscard]] bool decodeDomePositionList(BitReader& reader, VCDDomePositions& positions);
// Tag 4097.
[[nodiscard]] bool decodeGOCStreamId(BitReader& reader, std::uint32_t& streamId);
