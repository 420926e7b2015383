#pragma once
// The writer of a configuration container over a buffer its caller owns:
// the version word, tags one after the other, and the end tag. It owns
// nothing; a copy writes into the same buffer from the same position.
//
// Every operation gives true when everything was written. A tag writer that
// fails (no room, or a record value its rules refuse) leaves the position
// where it was; bytes behind the position may have changed and are
// overwritten by whatever is written next.

#include <cstdint>

#include "common/foundation/bit_writer.h"
#include "common/share/vcd/config_tag_ids.h"
#include "common/share/vcd/config_tag_payloads.h"

class C_KIVConfigEncoder_Base {
public:
    virtual ~C_KIVConfigEncoder_Base() = default;

    virtual bool begin(std::uint32_t version) = 0;
    virtual bool putTag(std::uint16_t id, const BitWriter& payload) = 0;
    virtual bool putTagCopy(std::uint16_t id, const void* bytes, std::uint32_t length) = 0;
    virtual bool appendRaw(const void* bytes, std::uint32_t length) = 0;
    virtual bool finish() = 0;

    // Tag writers in slot order; the scene, detector, mask and zone
    // writers take their places between them.
    virtual bool writeEmbeddedConfiguration(const BitWriter& inner, std::uint8_t partIndex) = 0;
    virtual bool writeEmbeddedConfigurationBytes(const void* bytes, std::uint32_t n, std::uint8_t partIndex) = 0;
    virtual bool encodeScript(const Script& record) = 0;
    virtual bool writeTag13(const KIVConfigTag13& record) = 0;
    virtual bool writeTag32(const CalibrationElements& record) = 0;
    virtual BitWriter getWriter() const = 0;
    virtual bool writeTag70(std::uint8_t value) = 0;
    virtual bool writeTag72(std::uint8_t value) = 0;
    virtual bool writeTag63(std::uint8_t value) = 0;
    virtual bool writeTag79(const KIVConfigTag79& record) = 0;
    virtual bool writeTag80(const KIVConfigTag79& record) = 0;
};

class C_KIVConfigEncoder : public C_KIVConfigEncoder_Base {
public:
    explicit C_KIVConfigEncoder(const BitWriter& writer) : out_(writer) {}

    // Rewinds and writes the version word; false below 4 bytes of capacity.
    bool begin(std::uint32_t version) override;
    // The payload written through `payload` (its byte length counts a partly
    // written last byte) as one tag. The payload may already lie in the
    // buffer behind the position, as the tag writers place it.
    bool putTag(std::uint16_t id, const BitWriter& payload) override;
    // Header (2-byte length below 32768, 4-byte form from there on) and the
    // bytes, which may overlap the place they go to. When the whole tag does
    // not fit, nothing is written.
    bool putTagCopy(std::uint16_t id, const void* bytes, std::uint32_t length) override;
    // Complete tags copied as they are; length 0 writes nothing and succeeds.
    bool appendRaw(const void* bytes, std::uint32_t length) override;
    // The end tag; the container's size is then getWriter().byteLength().
    bool finish() override;

    bool writeEmbeddedConfiguration(const BitWriter& inner, std::uint8_t partIndex) override;
    bool writeEmbeddedConfigurationBytes(const void* bytes, std::uint32_t n, std::uint8_t partIndex) override;
    // Fails for a text length above 2000.
    bool encodeScript(const Script& record) override;
    bool writeTag13(const KIVConfigTag13& record) override;
    // Fails on a missing element or a kind outside 1..5.
    bool writeTag32(const CalibrationElements& record) override;
    BitWriter getWriter() const override { return out_; }
    bool writeTag70(std::uint8_t value) override;
    bool writeTag72(std::uint8_t value) override;
    bool writeTag63(std::uint8_t value) override;
    bool writeTag79(const KIVConfigTag79& record) override;
    bool writeTag80(const KIVConfigTag79& record) override;

    bool writeTag3(const KIVConfigTriple& record);
    bool writeTag4(const KIVConfigTriple& record);
    bool writeTag5(const KIVConfigTriple& record);
    bool writeTag6(const KIVConfigTriple& record);
    // byte3 and byte4 only with hasTail.
    bool writeTag9(const KIVConfigTag9& record);
    bool writeTag11(std::uint16_t value);
    bool writeTag12(std::uint16_t value);
    bool writeTag24(const KIVConfigTag24& record);
    bool writeTag27(const TrackingParameters& record);
    // Entries only for the flags 1..12 that differ from their defaults.
    bool writeTag31(const OptionFlags& record);
    bool writeTag35(std::uint8_t value);
    bool writeTag37(std::uint8_t value);
    bool writeTag39(std::uint8_t value);
    // Fails when n exceeds 32.
    bool writeTag43(const KIVConfigTag43& record);
    // n below 256.
    bool writeTag49(const void* bytes, std::uint32_t n);
    bool writeFrameResolution(const KIVConfig_FrameResolutionTag& record);
    bool writeTag90(const KIVConfigTag90& record);
    // Fails for more than 128 values.
    bool writeTag0101(const KIVConfigNamedValues& record);
    bool writeTag0110(const KIVConfigTag90& record);

    // A copy of the writer moved n bytes forward and rebased there, for a
    // payload that putTag then commits; false when n bytes do not fit.
    bool getPayloadWriter(BitWriter& payload, std::uint32_t n) const;
    // Writes one tag: `body(BitWriter&)` fills the payload through a copy of
    // the writer placed behind a header gap (4 bytes, or 6 where payloads
    // are expected to need the long length), then putTag commits it. When
    // body fails nothing is committed.
    template <typename Body>
    bool writeTagWith(std::uint16_t id, Body&& body, std::uint32_t headerGap = 4) {
        BitWriter payload;
        if (!getPayloadWriter(payload, headerGap) || !body(payload)) return false;
        return putTag(id, payload);
    }
    // Places the writer on the end tag of the container in the buffer, so
    // that the next tag overwrites it; false when that lies beyond the
    // capacity.
    bool seekToEnd();
    // Back to the buffer start without writing.
    void rewind() { out_.rewind(); }

    // A copy on the tracked heap, or null.
    C_KIVConfigEncoder* clone() const;

private:
    BitWriter out_;
};

// An encoder over buffer on the tracked heap, or null.
C_KIVConfigEncoder* createKIVConfigEncoder(void* buffer, std::uint32_t capacity);
void destroyKIVConfigEncoder(C_KIVConfigEncoder* encoder);

// Where seekToEnd places the writer in a container of n bytes: behind the
// version word when that is 0, else at the end tag, or at n when the walk
// finds none (a tag whose header or payload runs past n ends it).
std::uint32_t findKIVConfigEnd(const std::uint8_t* data, std::uint32_t n);
