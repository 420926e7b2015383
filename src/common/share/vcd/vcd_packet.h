#pragma once
// The reference-counted packets handed from a source to a sink: the base
// and the RTP packet. A packet is made with one reference; whoever takes
// it over drops that reference when done, and at zero the packet's own
// release runs (nothing for the base: its owner frees it).

#include <cstdint>

inline constexpr char C_VCDPacket_className[] = "C_VCDPacket";
inline constexpr char C_RTPPacket_className[] = "C_RTPPacket";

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

private:
    std::uint32_t references_ = 1;
};

// One RTP packet of at most 1500 bytes, header included.
class C_RTPPacket : public C_VCDPacket {
public:
    static constexpr std::uint32_t capacity = 1500;
    static constexpr std::uint32_t headerSize = 12;

    const char* className() const override { return C_RTPPacket_className; }
    std::uint32_t objectSize() const override { return sizeof(C_RTPPacket); }
    bool isA(const char* name) const override { return name == C_RTPPacket_className || C_VCDPacket::isA(name); }

    // False, the packet unchanged, for more than capacity bytes.
    bool assign(const std::uint8_t* bytes, std::uint32_t length);
    const std::uint8_t* data() const { return data_; }
    std::uint8_t* data() { return data_; }
    std::uint32_t length() const { return length_; }
    bool setLength(std::uint32_t length);

private:
    std::uint32_t length_ = headerSize;  // an empty RTP header
    alignas(128) std::uint8_t data_[capacity] = {};
};
