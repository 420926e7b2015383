#pragma once
// Writer of one object record of the metadata stream: the object (or face)
// header followed by sub-tags, each with its 16-bit header and cut into
// pieces of at most 63 bytes. The layer encoder puts the result as a tag.

#include "common/foundation/bit_writer.h"
#include "common/share/vcd/metadata/object_records.h"

#include <cstdint>

class C_VCDObjectEncoderIfc {
public:
    virtual ~C_VCDObjectEncoderIfc() = default;
    [[nodiscard]] virtual bool beginObject(std::uint32_t id, std::uint8_t flags, std::uint32_t extra) = 0;
    [[nodiscard]] virtual bool putSubTagFrom(std::uint8_t id, const BitWriter& w) = 0;
    [[nodiscard]] virtual bool putSubTag(std::uint8_t id, const std::uint8_t* data, std::uint32_t length) = 0;
    virtual bool isValid() const = 0;
    [[nodiscard]] virtual bool putObjectMotion(std::uint16_t dx, std::uint16_t dy) = 0;
    [[nodiscard]] virtual bool putObjectStatistics(std::uint16_t textureDeviation, std::uint16_t signalDeviation) = 0;
    [[nodiscard]] virtual bool putObjectSplitInfo(std::uint32_t partner) = 0;
    [[nodiscard]] virtual bool putObjectMergeInfo(std::uint32_t partner) = 0;
    [[nodiscard]] virtual bool putCurrentShape(const VCDObjectProperties& shape) = 0;
    [[nodiscard]] virtual bool putFirstShape(const VCDObjectProperties& shape, std::uint32_t firstOccurrence) = 0;
    [[nodiscard]] virtual bool putColorHistogram() = 0;
    virtual BitWriter beginSubTagPayload() const = 0;
    virtual BitWriter getWriter() const = 0;
};

class C_VCDObjectEncoder : public C_VCDObjectEncoderIfc {
public:
    explicit C_VCDObjectEncoder(const BitWriter& writer) : out(writer) {}

    // u32 id, the flags byte and, when flags has 0x20, the u32 extra id.
    [[nodiscard]] bool beginObject(std::uint32_t id, std::uint8_t flags, std::uint32_t extra) override;
    // The face header: id, flags, the four 16-bit quarters of box (lowest
    // first), the three values and, when flags has 0x40, the u32 extra.
    [[nodiscard]] bool beginFaceObject(std::uint32_t id, std::uint32_t extra, std::uint8_t flags, std::uint16_t value1,
                                       std::uint16_t value2, std::uint16_t value3, std::uint64_t box);
    [[nodiscard]] bool putSubTagFrom(std::uint8_t id, const BitWriter& w) override;
    // The payload may already lie where the sub-tag goes (at the current
    // position + 2); it is spread into its pieces in place. Nothing is
    // written for length 0.
    [[nodiscard]] bool putSubTag(std::uint8_t id, const std::uint8_t* data, std::uint32_t length) override;
    bool isValid() const override { return true; }
    [[nodiscard]] bool putObjectMotion(std::uint16_t dx, std::uint16_t dy) override;
    [[nodiscard]] bool putObjectStatistics(std::uint16_t textureDeviation, std::uint16_t signalDeviation) override;
    [[nodiscard]] bool putObjectSplitInfo(std::uint32_t partner) override;
    [[nodiscard]] bool putObjectMergeInfo(std::uint32_t partner) override;
    // Sub-tag 18, the polygon form.
    [[nodiscard]] bool putCurrentShape(const VCDObjectProperties& shape) override;
    // Sub-tag 19: the u32, then the polygon form.
    [[nodiscard]] bool putFirstShape(const VCDObjectProperties& shape, std::uint32_t firstOccurrence) override;
    // Obsolete: colour histograms go out through encodeColorHistogram inside
    // a sub-tag the caller builds. Always false.
    [[nodiscard]] bool putColorHistogram() override;
    // A writer behind the room of a sub-tag header, in which a payload is
    // built before putSubTagFrom.
    BitWriter beginSubTagPayload() const override;
    BitWriter getWriter() const override { return out; }

private:
    [[nodiscard]] bool putFourBytes(std::uint8_t id, std::uint32_t value);

    BitWriter out;
};

// Tracked allocation over a copy of the writer; null when out of memory.
C_VCDObjectEncoder* createVCDObjectEncoder(const BitWriter& writer);
void destroyVCDObjectEncoder(C_VCDObjectEncoder* encoder);

// The polygon-shape payload of sub-tags 18 and 19. Refuses a shape that
// isValid refuses, and a writer without room for the whole payload.
[[nodiscard]] bool encodeVCDShapePolygon(BitWriter& w, const VCDObjectProperties& shape);
// Byte 0, byte 1, the 128 values in code 1, byte 2, the 16 values in code 2.
[[nodiscard]] bool encodeColorHistogram(BitWriter& w, const std::uint8_t (&colour)[128],
                                        const std::uint8_t (&grey)[16]);
// Byte 0, byte 1, the 192 values in code 1.
[[nodiscard]] bool encodeHSVHistogram(BitWriter& w, const std::uint8_t (&values)[192]);
// Id, continuation and more bits, the length in 6 bits; refused unless
// length (at most 63) + 2 bytes are left.
[[nodiscard]] bool writeSubTagHeader(BitWriter& w, std::uint8_t id, std::uint32_t length, bool continuation, bool more);
// The payload of sub-tag 9. Refused when a value does not fit its field.
[[nodiscard]] bool writeGlobalPosition(BitWriter& w, const VCDGlobalPosition& position);
