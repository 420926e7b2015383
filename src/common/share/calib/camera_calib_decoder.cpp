/*
 * Walks a calibration blob one tag at a time: reading the header also loads the first tag, and
 * nextTag loads the one behind it. Both leave the current tag in shared state (id, length, payload
 * reader, hasTag_), which the decodeTag methods test before they parse. A caller reads the header
 * once, then alternates between decoding and nextTag until hasTag() turns false.
 */
#include "common/share/calib/camera_calib_decoder.h"

#include "common/foundation/trace_log.h"

bool CameraCalibDecoder::calibDecoderReadHeader(const BitReader& blob) {
    // All reading happens on this copy and in locals; members change only once the whole header is
    // in, so a refused blob leaves the decoder on its earlier blob and tag.
    BitReader r = blob;
    std::uint8_t found;
    if (!r.readU8(found)) return false;
    if (found != version) {
        if (traceLogEnabled()) traceLogPrintf("Wrong version %02x != %02x\n", found, version);
        return false;
    }
    std::uint8_t headerA;
    std::uint8_t flags = 0;
    std::uint8_t headerB;
    if (!r.readU8(headerA)) return false;
    // The first bit read lands in bit 7, the fifth in bit 3: bits 1,0,1,0,0 give 0xA0. The three
    // low bits are skipped by the alignment below.
    for (int bit = 7; bit >= 3; --bit) {
        bool set;
        if (!r.readBool(set)) return false;
        if (set) flags = static_cast<std::uint8_t>(flags | (1u << bit));
    }
    r.alignToByte();
    if (!r.readU8(headerB)) return false;

    *this = CameraCalibDecoder();
    headerA_ = headerA;
    flags_ = flags;
    headerB_ = headerB;
    blob_ = r;
    nextTag();
    return true;
}

bool CameraCalibDecoder::nextTag() {
    hasTag_ = false;
    payload_.clear();
    std::uint16_t id;
    std::uint16_t length;
    if (!blob_.readU16(id) || !blob_.readU16(length)) {
        // Using up the rest makes later calls fail here too, instead of reading stray bytes as an
        // id.
        tagId_ = 0;
        tagLength_ = 0;
        (void)blob_.skipBytes(blob_.bytesLeft());
        return false;
    }
    // The id is stored before the length check, so after a tag cut short tagId() still names it
    // although hasTag() is false.
    tagId_ = id;
    if (blob_.bytesLeft() < length) {
        // A tag cut short ends the walk: what follows is no tag header.
        tagLength_ = 0;
        (void)blob_.skipBytes(blob_.bytesLeft());
        return false;
    }
    tagLength_ = length;
    payload_.init(blob_.current(), length);
    (void)blob_.skipBytes(length);  // checked above
    // Only the pair 0/0 ends the list; id 0 with a payload, or another id with length 0, counts as
    // a tag.
    if (id == 0 && length == 0) return false;
    hasTag_ = true;
    return true;
}

bool CameraCalibDecoder::decodeTag1000(CalibKeyedTriple& record) {
    return isTag(calibTag::keyedTriple) && readCalibKeyedTriple(payload_, record);
}

bool CameraCalibDecoder::decodeTag1001(CalibCoordinateSystem& record) {
    return isTag(calibTag::coordinateSystem) && readCalibCoordinateSystem(payload_, record);
}

bool CameraCalibDecoder::decodeTag1002(CalibSurroundingModel& record) {
    return isTag(calibTag::surroundingModel) && readCalibSurroundingModel(payload_, record);
}

bool CameraCalibDecoder::decodeTag1020(CalibDataPoints& record) {
    // Both ids carry the same payload layout; tagId() tells the caller which one it was.
    return (isTag(calibTag::dataPoints) || isTag(calibTag::dataPointsB)) && readCalibDataPoints(payload_, record);
}

bool CameraCalibDecoder::decodeTag1021(CalibKeyedU32Pair& record) {
    return (isTag(calibTag::keyedU32Pair) || isTag(calibTag::keyedU32PairB)) &&
           readCalibKeyedU32Pair(payload_, record);
}

bool CameraCalibDecoder::decodeTag1022(CalibKeyedValue& record) {
    return (isTag(calibTag::keyedValue) || isTag(calibTag::keyedValueB)) && readCalibKeyedValue(payload_, record);
}

bool CameraCalibDecoder::decodeTag1023(CalibKeyedI32Pair& record) {
    return isTag(calibTag::keyedI32Pair) && readCalibKeyedI32Pair(payload_, record);
}

bool CameraCalibDecoder::decodeTag1063(CalibKeyedI32Pair& record) {
    return isTag(calibTag::keyedI32PairB) && readCalibKeyedI32Pair(payload_, record);
}

bool CameraCalibDecoder::decodeTag1040(CalibElementList& record) {
    return isTag(calibTag::elements) && readCalibElementList(payload_, record);
}

bool CameraCalibDecoder::decodeTag1044(CalibSixBytes& record) {
    return isTag(calibTag::sixBytes) && readCalibSixBytes(payload_, record);
}

bool CameraCalibDecoder::decodeTag1045(CalibGuardedValues& record) {
    return isTag(calibTag::guardedValues) && readCalibGuardedValues(payload_, record);
}

bool CameraCalibDecoder::decodeTag1064(CalibValuePair& record) {
    return isTag(calibTag::valuePair) && readCalibValuePair(payload_, record);
}

bool CameraCalibDecoder::decodeTag1065(CalibValuePair& record) {
    return isTag(calibTag::valuePairB) && readCalibValuePair(payload_, record);
}

bool CameraCalibDecoder::decodeTag1100(CalibKeyedBlocks& record) {
    return isTag(calibTag::keyedBlocks) && readCalibKeyedBlocks(payload_, record);
}
