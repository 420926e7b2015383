#pragma once
// Writer of the camera-calibration blob, the mirror of CameraCalibDecoder.
// It works on its own copy of the caller's BitWriter; writer() gives it
// back with the position behind what was written.
//
// A tag writer writes its payload through payloadWriter() (4 bytes behind
// the current position, room for the tag header) and then the header in
// front of it. Every operation either writes all of its bytes and moves on,
// or fails and leaves the position as it was.

#include <cstdint>

#include "common/foundation/bit_writer.h"
#include "common/share/calib/calib_payloads.h"

class C_CameraCalibEncoder {
public:
    explicit C_CameraCalibEncoder(const BitWriter& writer) : writer_(writer) {}
    virtual ~C_CameraCalibEncoder() = default;

    // u16 id, u16 length, then the bytes (which may already lie in place,
    // behind the header's room).
    [[nodiscard]] virtual bool putTag(std::uint16_t id, const void* bytes, std::uint16_t length);
    // A copy of the writer moved 4 bytes on and rebased; a writer without
    // room when fewer than 4 bytes are left.
    virtual BitWriter payloadWriter() const;

    // From the start of the buffer: version 0x80, headerA, the flags byte
    // (flagA bit 7, flagB bit 6, flagC bit 5, flagD bit 4), headerB. Mind the
    // argument order.
    [[nodiscard]] bool writeHeader(std::uint8_t headerA, std::uint8_t headerB, bool flagA, bool flagD, bool flagB,
                                   bool flagC);
    // putTag with what a payload writer holds.
    [[nodiscard]] bool putTagFromWriter(std::uint16_t id, const BitWriter& payload);
    [[nodiscard]] bool writeEndTag();

    [[nodiscard]] bool writeTag1000(const CalibKeyedTriple& record);
    [[nodiscard]] bool writeTag1001(const CalibCoordinateSystem& record);
    [[nodiscard]] bool writeTag1002(const CalibSurroundingModel& record);
    [[nodiscard]] bool writeTag1020(const CalibDataPoints& record);
    [[nodiscard]] bool writeTag1060(const CalibDataPoints& record);
    [[nodiscard]] bool writeTag1021(const CalibKeyedU32Pair& record);
    [[nodiscard]] bool writeTag1061(const CalibKeyedU32Pair& record);
    [[nodiscard]] bool writeTag1022(const CalibKeyedValue& record);
    [[nodiscard]] bool writeTag1062(const CalibKeyedValue& record);
    [[nodiscard]] bool writeTag1023(const CalibKeyedI32Pair& record);
    [[nodiscard]] bool writeTag1063(const CalibKeyedI32Pair& record);
    [[nodiscard]] bool writeTag1040(const CalibElementList& record);
    [[nodiscard]] bool writeTag1041(const CalibElementList& record);
    [[nodiscard]] bool writeTag1044(const CalibSixBytes& record);
    [[nodiscard]] bool writeTag1045(const CalibGuardedValues& record);
    [[nodiscard]] bool writeTag1064(const CalibValuePair& record);
    [[nodiscard]] bool writeTag1065(const CalibValuePair& record);
    [[nodiscard]] bool writeTag1100(const CalibKeyedBlocks& record);

    const BitWriter& writer() const { return writer_; }

private:
    template <typename Record>
    [[nodiscard]] bool writeTag(std::uint16_t id, const Record& record, bool (*write)(BitWriter&, const Record&));

    BitWriter writer_;
};
