#pragma once
// Reader of the camera-calibration blob: a 4-byte header (version 0x80,
// headerA, a flags byte, headerB), then tags of u16 id, u16 length and the
// payload, optionally closed by an end tag (id 0, length 0).
//
// The decoder never owns the blob. A tag whose length runs past the blob
// ends the walk. Each tag reader checks the current tag's id first; it then
// reads the payload into the caller's record and consumes it, or fails and
// leaves record and payload reader as they were.

#include <cstdint>

#include "common/foundation/bit_reader.h"
#include "common/share/calib/calib_payloads.h"

class CameraCalibDecoder {
public:
    static constexpr std::uint8_t version = 0x80;

    CameraCalibDecoder() = default;

    // Reads the header and the first tag from a copy of the reader. False
    // for a wrong version or a header cut short; a missing, cut short or
    // end tag still gives true, with no current tag.
    [[nodiscard]] bool calibDecoderReadHeader(const BitReader& blob);
    // Moves to the next tag: false at the end tag, when no header can be
    // read or when the payload runs past the blob (length 0).
    bool nextTag();

    bool hasTag() const { return hasTag_; }
    std::uint16_t tagId() const { return tagId_; }
    std::uint16_t tagLength() const { return tagLength_; }
    BitReader tagReader() const { return payload_; }

    std::uint8_t headerA() const { return headerA_; }
    std::uint8_t headerB() const { return headerB_; }
    bool flagA() const { return (flags_ & 0x80) != 0; }
    bool flagB() const { return (flags_ & 0x40) != 0; }
    bool flagC() const { return (flags_ & 0x20) != 0; }
    bool flagD() const { return (flags_ & 0x10) != 0; }
    bool flagE() const { return (flags_ & 0x08) != 0; }

    [[nodiscard]] bool decodeTag1000(CalibKeyedTriple& record);
    [[nodiscard]] bool decodeTag1001(CalibCoordinateSystem& record);
    [[nodiscard]] bool decodeTag1002(CalibSurroundingModel& record);
    // Tags 0x1020 and 0x1060.
    [[nodiscard]] bool decodeTag1020(CalibDataPoints& record);
    // Tags 0x1021 and 0x1061.
    [[nodiscard]] bool decodeTag1021(CalibKeyedU32Pair& record);
    // Tags 0x1022 and 0x1062.
    [[nodiscard]] bool decodeTag1022(CalibKeyedValue& record);
    [[nodiscard]] bool decodeTag1023(CalibKeyedI32Pair& record);
    [[nodiscard]] bool decodeTag1063(CalibKeyedI32Pair& record);
    [[nodiscard]] bool decodeTag1040(CalibElementList& record);
    [[nodiscard]] bool decodeTag1044(CalibSixBytes& record);
    [[nodiscard]] bool decodeTag1045(CalibGuardedValues& record);
    [[nodiscard]] bool decodeTag1064(CalibValuePair& record);
    [[nodiscard]] bool decodeTag1065(CalibValuePair& record);
    [[nodiscard]] bool decodeTag1100(CalibKeyedBlocks& record);

private:
    bool isTag(std::uint16_t id) const { return hasTag_ && tagId_ == id; }

    BitReader blob_;
    BitReader payload_;
    std::uint8_t headerA_ = 0;
    std::uint8_t flags_ = 0;  // flagA..flagE in bits 7..3
    std::uint8_t headerB_ = 0;
    std::uint16_t tagId_ = 0;
    std::uint16_t tagLength_ = 0;
    bool hasTag_ = false;
};
