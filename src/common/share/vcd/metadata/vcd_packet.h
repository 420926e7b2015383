#pragma once
// The reference-counted packets handed from a source to a sink: the base,
// the RTP packet (with a self-destructing kind) and the tag packet that
// holds one tag being built or merged. A packet is made with one
// reference; whoever takes it over drops that reference when done, and at
// zero the packet's own release runs (nothing for the base: its owner
// frees it).

#include <cstdint>

#include "common/foundation/big_endian.h"
#include "common/share/vcd/metadata/rtp_header.h"
#include "common/share/vcd/metadata/vcd_tags.h"

inline constexpr char C_VCDPacket_className[] = "C_VCDPacket";
inline constexpr char C_RTPPacket_className[] = "C_RTPPacket";
inline constexpr char C_VCDTagPacket_className[] = "C_VCDTagPacket";

class C_VCDPacket {
public:
    C_VCDPacket() = default;
    C_VCDPacket(const C_VCDPacket&) = delete;
    C_VCDPacket& operator=(const C_VCDPacket&) = delete;
    virtual ~C_VCDPacket() = default;

    virtual const char* className() const { return C_VCDPacket_className; }
    virtual std::uint32_t objectSize() const { return sizeof(C_VCDPacket); }
    // By pointer identity with the class-name constant of this class or of
    // a base.
    virtual bool isA(const char* name) const { return name == C_VCDPacket_className; }
    // Runs once the count has dropped to zero.
    virtual void release() {}

    void addReference() { ++references_; }
    // Drops one reference; release at zero. A packet without references is
    // left alone.
    void dropReference() {
        if (references_ != 0 && --references_ == 0) release();
    }
    std::uint32_t references() const { return references_; }

protected:
    // For pooled packets handed out again after their release.
    void resetReferences() { references_ = 1; }

private:
    std::uint32_t references_ = 1;
};

// One RTP packet of at most 1500 bytes, header included.
class C_RTPPacket : public C_VCDPacket {
public:
    static constexpr std::uint32_t capacity = 1500;
    static constexpr std::uint32_t headerSize = kRtpHeaderSize;

    const char* className() const override { return C_RTPPacket_className; }
    std::uint32_t objectSize() const override { return sizeof(C_RTPPacket); }
    bool isA(const char* name) const override { return name == C_RTPPacket_className || C_VCDPacket::isA(name); }

    // False, the packet unchanged, for more than capacity bytes.
    [[nodiscard]] bool assign(const std::uint8_t* bytes, std::uint32_t length);
    const std::uint8_t* data() const { return data_; }
    std::uint8_t* data() { return data_; }
    std::uint32_t length() const { return length_; }
    [[nodiscard]] bool setLength(std::uint32_t length);

    // Where the tags start: after the header, its CSRCs and its extension.
    // False when the packet is shorter than these claim; such a packet has
    // no payload.
    [[nodiscard]] bool payloadOffset(std::uint32_t& offset) const { return rtpPayloadOffset(data_, length_, offset); }
    // Payload bytes, 0 for a damaged header.
    std::uint32_t payloadLength() const;
    const std::uint8_t* payload() const;

    // Header fields (RFC 3550 layout, big-endian); meaningful once the
    // packet holds at least a header.
    std::uint8_t version() const { return rtpVersion(data_); }
    bool marker() const { return rtpMarker(data_); }
    void setMarker(bool on) { data_[1] = static_cast<std::uint8_t>(on ? data_[1] | 0x80 : data_[1] & 0x7F); }
    std::uint8_t payloadType() const { return rtpPayloadType(data_); }
    std::uint16_t sequenceNumber() const { return rtpSequenceNumber(data_); }
    void setSequenceNumber(std::uint16_t n) { bigEndian::store16(data_ + 2, n); }
    std::uint32_t timestamp() const { return bigEndian::load32(data_ + 4); }
    void setTimestamp(std::uint32_t t) { bigEndian::store32(data_ + 4, t); }
    std::uint32_t ssrc() const { return bigEndian::load32(data_ + 8); }
    // A bare version-2 header: no padding, extension or CSRCs, marker
    // clear, sequence number and timestamp 0; the length becomes 12.
    void setHeader(std::uint8_t payloadType, std::uint32_t ssrc);

private:
    std::uint32_t length_ = headerSize;  // an empty RTP header
    alignas(128) std::uint8_t data_[capacity] = {};
};

// An RTP packet in tracked memory that deletes itself at its release.
class C_SelfDestructingRTPPacket final : public C_RTPPacket {
public:
    // Zeroed, length 12; null when it cannot be allocated.
    static C_SelfDestructingRTPPacket* create();
    std::uint32_t objectSize() const override { return sizeof(C_SelfDestructingRTPPacket); }
    void release() override;
};

// One tag: its 4-byte header followed by the payload, in the buffer of a
// concrete class.
class C_VCDTagPacket : public C_VCDPacket {
public:
    static constexpr std::uint32_t tagHeaderSize = VCD_TAG_HEADER_SIZE;

    const char* className() const override { return C_VCDTagPacket_className; }
    bool isA(const char* name) const override { return name == C_VCDTagPacket_className || C_VCDPacket::isA(name); }
    virtual const std::uint8_t* data() const = 0;
    virtual std::uint8_t* data() = 0;
    virtual std::uint32_t capacity() const = 0;

    // Writes a whole tag of layer 0 with no fragment bits: false, the packet
    // unchanged, when it does not fit or the payload exceeds the 12-bit
    // length field.
    [[nodiscard]] bool setTag(std::uint16_t id, const std::uint8_t* payload, std::uint32_t payloadLength);
    std::uint16_t tagId() const;
    std::uint32_t length() const { return length_; }
    [[nodiscard]] bool setLength(std::uint32_t length);

    std::uint32_t time = 0;  // 90 kHz ticks of the metadata clock

private:
    std::uint32_t length_ = 0;  // bytes used, tag header included
};

template <std::uint32_t Capacity>
class C_VCDTagPacketN final : public C_VCDTagPacket {
public:
    std::uint32_t objectSize() const override { return sizeof(C_VCDTagPacketN); }
    const std::uint8_t* data() const override { return buffer_; }
    std::uint8_t* data() override { return buffer_; }
    std::uint32_t capacity() const override { return Capacity; }

private:
    alignas(8) std::uint8_t buffer_[Capacity] = {};
};

using C_VCDTagPacket128 = C_VCDTagPacketN<128>;
using C_VCDTagPacket256 = C_VCDTagPacketN<256>;
using C_VCDTagPacket2048 = C_VCDTagPacketN<2048>;
