#pragma once
// Builds metadata stream bytes for tests: RTP headers, tag headers,
// fragments and bit-packed payloads. Written independently of BitWriter so
// that it can check the readers.

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace vcdtest {

using Bytes = std::vector<std::uint8_t>;

// The 32-bit tag header word.
std::uint32_t tagHeader(std::uint16_t id, std::uint32_t length, std::uint8_t layer = 0, bool continuation = false,
                        bool more = false);

// Most-significant-bit-first bit packer.
class BitPacker {
public:
    BitPacker& bits(std::uint32_t value, std::uint32_t n);
    BitPacker& bit(bool value) { return bits(value ? 1 : 0, 1); }
    BitPacker& align();  // zero bits to the next byte boundary
    BitPacker& u8(std::uint8_t value) { return align().bits(value, 8); }
    BitPacker& u16(std::uint16_t value) { return align().bits(value, 16); }
    BitPacker& u32(std::uint32_t value) { return align().bits(value, 32); }
    BitPacker& bytes(const Bytes& data);
    BitPacker& bytes(std::initializer_list<std::uint8_t> data) { return bytes(Bytes(data)); }
    // The packed bytes, the last one zero-padded.
    Bytes take() const;
    std::uint64_t bitCount() const { return bitCount_; }

private:
    Bytes out_;
    std::uint64_t bitCount_ = 0;
};

struct RtpHeader {
    std::uint8_t version = 2;
    bool padding = false;
    bool marker = false;
    std::uint8_t payloadType = 98;
    std::uint16_t sequence = 0;
    std::uint32_t timestamp = 0;
    std::uint32_t ssrc = 0x11223344;
    std::vector<std::uint32_t> csrcs;
    bool extension = false;
    std::uint16_t extensionProfile = 0xBEDE;
    std::vector<std::uint32_t> extensionWords;
};

Bytes rtpHeaderBytes(const RtpHeader& header);

// A run of tags (the RTP payload), optionally behind an RTP header.
class PacketBuilder {
public:
    PacketBuilder() = default;
    explicit PacketBuilder(const RtpHeader& header) { rtp(header); }

    PacketBuilder& rtp(const RtpHeader& header);
    // A complete tag.
    PacketBuilder& tag(std::uint16_t id, const Bytes& payload, std::uint8_t layer = 0);
    // One fragment with explicit flags.
    PacketBuilder& fragment(std::uint16_t id, const Bytes& payload, std::uint8_t layer, bool continuation, bool more);
    // Raw bytes (for damaged input).
    PacketBuilder& raw(const Bytes& bytes);
    PacketBuilder& header(std::uint32_t word);

    const Bytes& bytes() const { return out_; }
    std::uint32_t size() const { return static_cast<std::uint32_t>(out_.size()); }

private:
    Bytes out_;
};

// Cuts payload into fragments of the given sizes (the last size repeats for
// the rest) and gives each fragment's bytes, header included.
std::vector<Bytes> fragmentTag(std::uint16_t id, const Bytes& payload, std::uint32_t fragmentSize,
                               std::uint8_t layer = 0);

// Big-endian helpers.
void appendU16(Bytes& out, std::uint16_t value);
void appendU32(Bytes& out, std::uint32_t value);
Bytes concat(std::initializer_list<Bytes> parts);

}  // namespace vcdtest
