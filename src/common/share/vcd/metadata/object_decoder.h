#pragma once
// Readers of the object records of the metadata stream: tag 4 (object),
// tag 15 (object extension) and tag 62 (face). A record is a short header and
// a run of sub-tags of up to 63 bytes each; longer sub-tags come in fragments
// that the decoder joins. Decoders are short-lived, one per record; they never
// write to the bytes they read (fragments are joined in a buffer of their own)
// and never allocate while decoding.

#include "common/foundation/bit_reader.h"
#include "common/share/vcd/metadata/object_records.h"

#include <cstdint>

class C_VCDObjectDecoderIfc {
public:
    virtual ~C_VCDObjectDecoderIfc() = default;

    [[nodiscard]] virtual bool decode(const std::uint8_t* data, std::uint32_t length) = 0;
    // Header, then the first sub-tag.
    [[nodiscard]] virtual bool decode(const BitReader& reader) = 0;
    // A complete sub-tag is current.
    virtual bool hasSubTag() const = 0;
    // Reads the next sub-tag, joining its fragments.
    virtual bool nextSubTag() = 0;
    virtual bool isValid() const = 0;
    // A reader over the current sub-tag's payload; false (and an empty
    // reader) when no sub-tag is current.
    [[nodiscard]] virtual bool getSubTagReader(BitReader& out) const = 0;
    virtual std::uint32_t getObjectId() const = 0;
    virtual std::uint8_t getObjectFlags() const = 0;
    virtual bool hasExtraId() const = 0;
    virtual std::uint32_t getExtraId() const = 0;
    virtual std::uint8_t getSubTagId() const = 0;
    // VCDErrorFlags: CONTINUATION_ERROR, INCOMPLETE_INPUT, and
    // BUFFER_LIMIT_REACHED for a joined sub-tag larger than the decoder holds.
    virtual std::uint32_t getErrorFlags() const = 0;

    // One reader per sub-tag. Each checks the current sub-tag's id and is
    // true only when every field it needs was read; on false the outputs may
    // be partly filled.

    // Sub-tag 0: motion in 1/16 pixel; duration in 90 kHz ticks, 0 when absent.
    [[nodiscard]] virtual bool decodeObjectMotion(std::int16_t& dx, std::int16_t& dy, std::uint32_t& duration) = 0;
    [[nodiscard]] virtual bool decodeObjectMotionShort(std::int16_t& dx, std::int16_t& dy) = 0;
    // Sub-tag 1, in units of 1/4.
    [[nodiscard]] virtual bool decodeObjectStatistics(std::uint16_t& textureDeviation,
                                                      std::uint16_t& signalDeviation) = 0;
    // Sub-tag 2, the partner object; the pointer form also accepts null and
    // then only checks the sub-tag.
    [[nodiscard]] virtual bool decodeObjectSplitInfo(std::uint32_t& partner) = 0;
    [[nodiscard]] virtual bool decodeObjectSplitInfo(std::uint32_t* partner) = 0;
    // Sub-tags 4 (box form) and 18 (polygon form).
    [[nodiscard]] virtual bool decodeObjectCurrentShape(VCDObjectProperties& shape) = 0;
    [[nodiscard]] virtual bool decodeObjectCurrentShapeHeader(VCDObjectProperties& shape) = 0;
    // Sub-tags 5 (box form) and 19 (polygon form).
    [[nodiscard]] virtual bool decodeObjectFirstShape(VCDObjectProperties& shape, std::uint32_t& firstOccurrence) = 0;
    [[nodiscard]] virtual bool decodeObjectFirstShapeHeader(VCDObjectProperties& shape,
                                                            std::uint32_t& firstOccurrence) = 0;
    // Sub-tag 7: 128 colour and 16 grey values.
    [[nodiscard]] virtual bool decodeObjectColorHistogram(std::uint8_t (&colour)[128], std::uint8_t (&grey)[16]) = 0;
    // Sub-tag 8: 192 values.
    [[nodiscard]] virtual bool decodeObjectHSVHistogram(std::uint8_t (&values)[192]) = 0;
    // Sub-tag 6.
    [[nodiscard]] virtual bool decodeObjectClass(std::uint8_t& certainty, std::uint8_t& objectClass) = 0;
    // Sub-tag 26.
    [[nodiscard]] virtual bool decodeObjectDetectorInfo(std::uint32_t& detectorId, std::uint8_t& detectorType,
                                                        std::uint32_t& detectorCertainty) = 0;
    // Sub-tag 9.
    [[nodiscard]] virtual bool decodeObjectGlobalPosition(VCDGlobalPosition& position) = 0;
    // Sub-tag 20.
    [[nodiscard]] virtual bool decodeObjectSubTag20(VCDObjectSubTag20& record) = 0;
    // Sub-tag 21: 16 raw bytes.
    [[nodiscard]] virtual bool decodeObjectGreyHistogram(std::uint8_t (&values)[16]) = 0;
    // Sub-tag 22: speed in 1/64 m/s.
    [[nodiscard]] virtual bool decodeObjectVelocity(std::uint16_t& speed) = 0;
    // Sub-tag 23.
    [[nodiscard]] virtual bool decodeObjectViewedArea(VCDViewedArea& area) = 0;
    // Sub-tag 24: the source byte and two flag bits.
    [[nodiscard]] virtual bool decodeObjectVideoSource(std::uint8_t& videoSource, bool& flag1, bool& flag2) = 0;

    // A copy of the record reader, positioned after the current sub-tag.
    virtual void getReader(BitReader& out) const = 0;
    // The kind byte of an extension record; 0 for the other records.
    virtual std::uint8_t getExtensionKind() const { return 0; }
};

class C_VCDObjectDecoder : public C_VCDObjectDecoderIfc {
public:
    // The most a fragmented sub-tag may join to.
    static constexpr std::uint32_t maxJoinedSubTag = 4096;

    C_VCDObjectDecoder();
    // A copy holds its own joined sub-tag, never a pointer into the
    // original's buffer.
    C_VCDObjectDecoder(const C_VCDObjectDecoder& other);
    C_VCDObjectDecoder& operator=(const C_VCDObjectDecoder& other);

    [[nodiscard]] bool decode(const std::uint8_t* data, std::uint32_t length) override;
    [[nodiscard]] bool decode(const BitReader& reader) override;
    bool hasSubTag() const override { return subTagAvailable; }
    bool nextSubTag() override;
    bool isValid() const override { return true; }
    [[nodiscard]] bool getSubTagReader(BitReader& out) const override;
    std::uint32_t getObjectId() const override { return objectId; }
    std::uint8_t getObjectFlags() const override { return objectFlags; }
    bool hasExtraId() const override { return extraId != 0; }
    std::uint32_t getExtraId() const override { return extraId; }
    std::uint8_t getSubTagId() const override { return subTagId; }
    std::uint32_t getErrorFlags() const override { return errorFlags; }

    [[nodiscard]] bool decodeObjectMotion(std::int16_t& dx, std::int16_t& dy, std::uint32_t& duration) override;
    [[nodiscard]] bool decodeObjectMotionShort(std::int16_t& dx, std::int16_t& dy) override;
    [[nodiscard]] bool decodeObjectStatistics(std::uint16_t& textureDeviation, std::uint16_t& signalDeviation) override;
    [[nodiscard]] bool decodeObjectSplitInfo(std::uint32_t& partner) override;
    [[nodiscard]] bool decodeObjectSplitInfo(std::uint32_t* partner) override;
    [[nodiscard]] bool decodeObjectCurrentShape(VCDObjectProperties& shape) override;
    [[nodiscard]] bool decodeObjectCurrentShapeHeader(VCDObjectProperties& shape) override;
    [[nodiscard]] bool decodeObjectFirstShape(VCDObjectProperties& shape, std::uint32_t& firstOccurrence) override;
    [[nodiscard]] bool decodeObjectFirstShapeHeader(VCDObjectProperties& shape,
                                                    std::uint32_t& firstOccurrence) override;
    [[nodiscard]] bool decodeObjectColorHistogram(std::uint8_t (&colour)[128], std::uint8_t (&grey)[16]) override;
    [[nodiscard]] bool decodeObjectHSVHistogram(std::uint8_t (&values)[192]) override;
    [[nodiscard]] bool decodeObjectClass(std::uint8_t& certainty, std::uint8_t& objectClass) override;
    [[nodiscard]] bool decodeObjectDetectorInfo(std::uint32_t& detectorId, std::uint8_t& detectorType,
                                                std::uint32_t& detectorCertainty) override;
    [[nodiscard]] bool decodeObjectGlobalPosition(VCDGlobalPosition& position) override;
    [[nodiscard]] bool decodeObjectSubTag20(VCDObjectSubTag20& record) override;
    [[nodiscard]] bool decodeObjectGreyHistogram(std::uint8_t (&values)[16]) override;
    [[nodiscard]] bool decodeObjectVelocity(std::uint16_t& speed) override;
    [[nodiscard]] bool decodeObjectViewedArea(VCDViewedArea& area) override;
    [[nodiscard]] bool decodeObjectVideoSource(std::uint8_t& videoSource, bool& flag1, bool& flag2) override;
    void getReader(BitReader& out) const override;

    // Sub-tag 24, the source byte only.
    [[nodiscard]] bool decodeObjectVideoSourceId(std::uint8_t& videoSource);
    // Sub-tag 25.
    [[nodiscard]] bool decodeObjectPath(VCDObjectPath& path);

protected:
    // The record reader over `reader`'s bytes, at its position.
    void startRecord(const BitReader& reader);
    // The sub-tags from the record reader's position on, after the header.
    void startWalk();
    // The header of the record kind; true when every field was read.
    [[nodiscard]] virtual bool decodeHeader();
    // The reader over the current sub-tag when its id is one of the two.
    [[nodiscard]] bool subTag(std::uint8_t id, BitReader& out) const;
    [[nodiscard]] bool subTag(std::uint8_t id1, std::uint8_t id2, BitReader& out) const;
    // A box (boxId) or polygon (polygonId) shape, after the u32 when
    // firstOccurrence is given.
    [[nodiscard]] bool decodeShape(std::uint8_t boxId, std::uint8_t polygonId, std::uint32_t* firstOccurrence,
                                   VCDObjectProperties& shape, bool headerOnly) const;

    std::uint32_t objectId = 0;
    std::uint8_t objectFlags = 0;
    std::uint32_t extraId = 0;
    std::uint8_t subTagId = 0;
    bool subTagAvailable = false;
    std::uint32_t errorFlags = 0;
    // Over the record; it stays after the header while the sub-tags are
    // walked through walkAt, the next one's header, up to walkEnd.
    BitReader recordReader;

private:
    // The sub-tag whose first header is at `start`, with its fragment's
    // length checked against `end` when `checked` (else it is known to lie
    // within): 1 when it is current (one fragment), 2 when its fragments are
    // to be joined (id and first fragment recorded, `length` that
    // fragment's), 0 when it is refused or cut.
    template <bool checked>
    int openSubTag(const std::uint8_t* start, const std::uint8_t* end, std::uint32_t& length);
    // nextSubTag from the record's byte `start` on, each field checked
    // against `end`.
    bool walkChecked(const std::uint8_t* start, const std::uint8_t* end);
    // The join of the current sub-tag (with `continuation` its fragments'
    // header bits), from the fragment at p on into `to`.
    bool joinChecked(const std::uint8_t* p, const std::uint8_t* end, std::uint8_t* to, std::uint32_t continuation);

    const std::uint8_t* walkAt = nullptr;
    const std::uint8_t* walkEnd = nullptr;
    const std::uint8_t* subTagData = nullptr;
    std::uint32_t subTagLength = 0;
    // The current sub-tag's first fragment in the record.
    const std::uint8_t* subTagFirst = nullptr;
    std::uint32_t subTagFirstLength = 0;
    std::uint8_t joined[maxJoinedSubTag];
};

class C_VCDObjectExtensionDecoder : public C_VCDObjectDecoder {
public:
    std::uint8_t getExtensionKind() const override { return extensionKind; }
    std::uint8_t getExtensionFlags() const { return extensionFlags; }

protected:
    [[nodiscard]] bool decodeHeader() override;

    std::uint8_t extensionKind = 0;
    std::uint8_t extensionFlags = 0;
};

class C_VCDFaceObjectDecoder : public C_VCDObjectDecoder {
public:
    // The header decides the result; the sub-tags need not be there.
    [[nodiscard]] bool decode(const BitReader& reader) override;
    using C_VCDObjectDecoder::decode;

    const std::uint16_t (&getFaceBox() const)[4] { return faceBox; }
    std::uint16_t getFaceValue1() const { return faceValue1; }
    std::uint16_t getFaceValue2() const { return faceValue2; }
    std::uint16_t getFaceValue3() const { return faceValue3; }
    std::uint32_t getFaceExtra() const { return faceExtra; }

protected:
    [[nodiscard]] bool decodeHeader() override;

    std::uint16_t faceBox[4] = {0, 0, 0, 0};
    std::uint16_t faceValue1 = 0;
    std::uint16_t faceValue2 = 0;
    std::uint16_t faceValue3 = 0;
    std::uint32_t faceExtra = 0;
};

// Tracked allocation; null when out of memory. Released with
// destroyVCDObjectDecoder.
C_VCDObjectDecoder* createVCDObjectDecoder();
C_VCDObjectExtensionDecoder* createVCDObjectExtensionDecoder();
void destroyVCDObjectDecoder(C_VCDObjectDecoder* decoder);

// The histogram layouts of sub-tags 7 and 8 without the sub-tag: byte 0, the
// code number (1..4) and the Huffman-coded values, the reader moved on by the
// whole bytes each coded run used.
[[nodiscard]] bool decodeColorHistogram(BitReader& reader, std::uint8_t (&colour)[128], std::uint8_t (&grey)[16]);
[[nodiscard]] bool decodeHSVHistogram(BitReader& reader, std::uint8_t (&values)[192]);

// The shape layouts of sub-tags 4/5 (box) and 18/19 (polygon) without the
// sub-tag. The header forms stop after the header.
[[nodiscard]] bool decodeBoxShape(BitReader& reader, VCDObjectProperties& shape, bool headerOnly);
[[nodiscard]] bool decodePolygonShape(BitReader& reader, VCDObjectProperties& shape, bool headerOnly);
