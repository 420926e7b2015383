/*
 * Builds a calibration blob in the caller's buffer: header first, then tags, then the end tag. The
 * typed tag writers go through one template, which lays the payload down behind a gap and fills in
 * the tag header once the length is known; raw bytes go through putTag. What they share is
 * writer_, whose position marks the end of the finished part and moves on success.
 */
#include "common/share/calib/camera_calib_encoder.h"

#include <cstring>

#include "common/share/calib/camera_calib_decoder.h"

namespace {
// Bytes of a tag header: u16 id plus u16 length.
constexpr std::uint32_t kTagHeader = 4;
}

bool C_CameraCalibEncoder::putTag(std::uint16_t id, const void* bytes, std::uint16_t length) {
    if (length != 0 && bytes == nullptr) return false;
    // The sum is formed in 32 bits, so the largest length, 65535, gives 65539 and does not wrap.
    if (!writer_.isByteAligned() || writer_.bytesLeft() < kTagHeader + std::uint32_t{length}) return false;
    // The room was checked above.
    (void)(writer_.putU16(id) && writer_.putU16(length));
    // Bytes written through payloadWriter() already lie here and need no copy. Others may overlap
    // the target in the same buffer, hence memmove and not memcpy.
    if (length != 0 && bytes != writer_.current()) std::memmove(writer_.current(), bytes, length);
    return writer_.skipBytes(length);
}

BitWriter C_CameraCalibEncoder::payloadWriter() const {
    BitWriter payload = writer_;
    if (!payload.isByteAligned() || !payload.skipBytes(kTagHeader)) return BitWriter();
    // After the rebase the payload's length counts from behind the gap, so the four header bytes
    // are not part of it.
    payload.rebase();
    return payload;
}

bool C_CameraCalibEncoder::writeHeader(std::uint8_t headerA, std::uint8_t headerB, bool flagA, bool flagD,
                                       bool flagB, bool flagC) {
    // Works on a rewound copy, so a buffer too small for four bytes leaves writer_ where it was.
    // On success the position is 4, and tags written next overwrite what stood there before.
    BitWriter w = writer_;
    w.rewind();
    // flagA and flagC alone give 0x80 | 0x20 = 0xA0. Bit 3, which the decoder reports as flagE, is
    // written as 0.
    const auto flags =
        static_cast<std::uint8_t>((flagA ? 0x80 : 0) | (flagB ? 0x40 : 0) | (flagC ? 0x20 : 0) | (flagD ? 0x10 : 0));
    if (!w.putU8(CameraCalibDecoder::version) || !w.putU8(headerA) || !w.putU8(flags) || !w.putU8(headerB)) {
        return false;
    }
    writer_ = w;
    return true;
}

bool C_CameraCalibEncoder::putTagFromWriter(std::uint16_t id, const BitWriter& payload) {
    const std::uint32_t length = payload.byteLength();
    // The length field has 16 bits; without this check 65536 would be cast to 0.
    if (length > 0xFFFF) return false;
    return putTag(id, payload.data(), static_cast<std::uint16_t>(length));
}

bool C_CameraCalibEncoder::writeEndTag() { return putTag(0, nullptr, 0); }

// Payload first, header second, because the length is known only after the record is written. A
// failing record writer may leave bytes behind the position, but writer_ itself has not moved, so
// the next tag overwrites them.
template <typename Record>
bool C_CameraCalibEncoder::writeTag(std::uint16_t id, const Record& record, bool (*write)(BitWriter&, const Record&)) {
    BitWriter payload = payloadWriter();
    if (!write(payload, record)) return false;
    const std::uint32_t length = payload.byteLength();
    if (length > 0xFFFF) return false;
    return writeCalibTagHeader(writer_, id, static_cast<std::uint16_t>(length));
}

bool C_CameraCalibEncoder::writeTag1000(const CalibKeyedTriple& r) {
    return writeTag(calibTag::keyedTriple, r, writeCalibKeyedTriple);
}
bool C_CameraCalibEncoder::writeTag1001(const CalibCoordinateSystem& r) {
    return writeTag(calibTag::coordinateSystem, r, writeCalibCoordinateSystem);
}
bool C_CameraCalibEncoder::writeTag1002(const CalibSurroundingModel& r) {
    return writeTag(calibTag::surroundingModel, r, writeCalibSurroundingModel);
}
bool C_CameraCalibEncoder::writeTag1020(const CalibDataPoints& r) {
    return writeTag(calibTag::dataPoints, r, writeCalibDataPoints);
}
// Same payload as writeTag1020 under the second id; decodeTag1020 reads both.
bool C_CameraCalibEncoder::writeTag1060(const CalibDataPoints& r) {
    return writeTag(calibTag::dataPointsB, r, writeCalibDataPoints);
}
bool C_CameraCalibEncoder::writeTag1021(const CalibKeyedU32Pair& r) {
    return writeTag(calibTag::keyedU32Pair, r, writeCalibKeyedU32Pair);
}
bool C_CameraCalibEncoder::writeTag1061(const CalibKeyedU32Pair& r) {
    return writeTag(calibTag::keyedU32PairB, r, writeCalibKeyedU32Pair);
}
bool C_CameraCalibEncoder::writeTag1022(const CalibKeyedValue& r) {
    return writeTag(calibTag::keyedValue, r, writeCalibKeyedValue);
}
bool C_CameraCalibEncoder::writeTag1062(const CalibKeyedValue& r) {
    return writeTag(calibTag::keyedValueB, r, writeCalibKeyedValue);
}
bool C_CameraCalibEncoder::writeTag1023(const CalibKeyedI32Pair& r) {
    return writeTag(calibTag::keyedI32Pair, r, writeCalibKeyedI32Pair);
}
// Shares its layout with writeTag1023, but the decoder keeps the two ids apart: this one is read
// by decodeTag1063.
bool C_CameraCalibEncoder::writeTag1063(const CalibKeyedI32Pair& r) {
    return writeTag(calibTag::keyedI32PairB, r, writeCalibKeyedI32Pair);
}
bool C_CameraCalibEncoder::writeTag1040(const CalibElementList& r) {
    return writeTag(calibTag::elements, r, writeCalibElementList);
}
bool C_CameraCalibEncoder::writeTag1041(const CalibElementList& r) {
    return writeTag(calibTag::elementsB, r, writeCalibElementList);
}
bool C_CameraCalibEncoder::writeTag1044(const CalibSixBytes& r) {
    return writeTag(calibTag::sixBytes, r, writeCalibSixBytes);
}
bool C_CameraCalibEncoder::writeTag1045(const CalibGuardedValues& r) {
    return writeTag(calibTag::guardedValues, r, writeCalibGuardedValues);
}
bool C_CameraCalibEncoder::writeTag1064(const CalibValuePair& r) {
    return writeTag(calibTag::valuePair, r, writeCalibValuePair);
}
bool C_CameraCalibEncoder::writeTag1065(const CalibValuePair& r) {
    return writeTag(calibTag::valuePairB, r, writeCalibValuePair);
}
bool C_CameraCalibEncoder::writeTag1100(const CalibKeyedBlocks& r) {
    return writeTag(calibTag::keyedBlocks, r, writeCalibKeyedBlocks);
}
