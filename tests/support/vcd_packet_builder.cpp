/*
 * Assembles metadata packets byte by byte in network order, independently of the stream writer's
 * own classes. BitPacker makes payloads that are not byte-sized, rtpHeaderBytes the RTP header,
 * and PacketBuilder appends headers and tags in call order. Tags all go through tagHeader, while
 * fragmentTag cuts one payload into several tags, each returned as separate bytes without an RTP
 * header.
 */
#include "support/vcd_packet_builder.h"

#include <algorithm>
#include <cstddef>

#include "common/share/vcd/metadata/vcd_tags.h"

namespace vcdtest {

// Id 50 on layer 12 with 5 payload bytes and no flags gives 0x0032C005. Values are masked to their
// fields, so a payload longer than VCD_TAG_MAX_LENGTH has to be split first.
std::uint32_t tagHeader(std::uint16_t id, std::uint32_t length, std::uint8_t layer, bool continuation, bool more) {
    return (continuation ? VCD_TAG_CONTINUATION : 0u) | (more ? VCD_TAG_MORE : 0u) | ((id & VCD_TAG_MAX_ID) << 16) |
           ((layer & VCD_TAG_MAX_LAYER) << 12) | (length & VCD_TAG_MAX_LENGTH);
}

// Writes the low n bits of value, highest first, with n at most 32. On an empty packer bits(5, 3)
// leaves the byte 0xA0; the unused low bits stay zero until later calls fill them.
BitPacker& BitPacker::bits(std::uint32_t value, std::uint32_t n) {
    for (std::uint32_t i = n; i-- > 0;) {
        if (bitCount_ % 8 == 0) out_.push_back(0);
        if ((value >> i) & 1u) out_.back() = static_cast<std::uint8_t>(out_.back() | (0x80u >> (bitCount_ % 8)));
        ++bitCount_;
    }
    return *this;
}

BitPacker& BitPacker::align() {
    // Only the count moves, from 3 to 8 for example: the last byte is already zero-padded, and the
    // next bit opens a new one.
    bitCount_ = (bitCount_ + 7) / 8 * 8;
    return *this;
}

BitPacker& BitPacker::bytes(const Bytes& data) {
    align();
    for (std::uint8_t b : data) bits(b, 8);
    return *this;
}

Bytes BitPacker::take() const { return out_; }

void appendU16(Bytes& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

void appendU32(Bytes& out, std::uint32_t value) {
    appendU16(out, static_cast<std::uint16_t>(value >> 16));
    appendU16(out, static_cast<std::uint16_t>(value));
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes rtpHeaderBytes(const RtpHeader& h) {
    Bytes out;
    // The CSRC count has four bits but every entry of csrcs is written below, so at most 15 keep
    // the header consistent. The padding flag sets its bit only; the caller appends the padding
    // bytes.
    out.push_back(static_cast<std::uint8_t>((h.version & 3u) << 6 | (h.padding ? 0x20u : 0u) |
                                            (h.extension ? 0x10u : 0u) | (h.csrcs.size() & 0xFu)));
    out.push_back(static_cast<std::uint8_t>((h.marker ? 0x80u : 0u) | (h.payloadType & 0x7Fu)));
    appendU16(out, h.sequence);
    appendU32(out, h.timestamp);
    appendU32(out, h.ssrc);
    for (std::uint32_t c : h.csrcs) appendU32(out, c);
    if (h.extension) {
        appendU16(out, h.extensionProfile);
        // The extension's length counts 32-bit words, not bytes, and leaves out its own four-byte
        // header.
        appendU16(out, static_cast<std::uint16_t>(h.extensionWords.size()));
        for (std::uint32_t w : h.extensionWords) appendU32(out, w);
    }
    return out;
}

PacketBuilder& PacketBuilder::rtp(const RtpHeader& header) {
    Bytes h = rtpHeaderBytes(header);
    out_.insert(out_.end(), h.begin(), h.end());
    return *this;
}

PacketBuilder& PacketBuilder::tag(std::uint16_t id, const Bytes& payload, std::uint8_t layer) {
    return fragment(id, payload, layer, false, false);
}

PacketBuilder& PacketBuilder::fragment(std::uint16_t id, const Bytes& payload, std::uint8_t layer, bool continuation,
                                       bool more) {
    header(tagHeader(id, static_cast<std::uint32_t>(payload.size()), layer, continuation, more));
    return raw(payload);
}

PacketBuilder& PacketBuilder::raw(const Bytes& bytes) {
    out_.insert(out_.end(), bytes.begin(), bytes.end());
    return *this;
}

PacketBuilder& PacketBuilder::header(std::uint32_t word) {
    appendU32(out_, word);
    return *this;
}

// Ten bytes with fragmentSize 4 give pieces of 4, 4 and 2: the first is marked more, the second
// continuation and more, the last continuation only. An empty payload still gives one tag, with
// neither flag, because the loop body runs before its test.
std::vector<Bytes> fragmentTag(std::uint16_t id, const Bytes& payload, std::uint32_t fragmentSize, std::uint8_t layer) {
    std::vector<Bytes> out;
    // A size of zero would never advance pos and the loop would not end.
    if (fragmentSize == 0) fragmentSize = 1;
    std::size_t pos = 0;
    do {
        const std::size_t n = std::min<std::size_t>(fragmentSize, payload.size() - pos);
        const bool first = pos == 0;
        const bool last = pos + n == payload.size();
        PacketBuilder b;
        b.fragment(id, Bytes(payload.begin() + static_cast<std::ptrdiff_t>(pos),
                             payload.begin() + static_cast<std::ptrdiff_t>(pos + n)),
                   layer, !first, !last);
        out.push_back(b.bytes());
        pos += n;
    } while (pos < payload.size());
    return out;
}

}  // namespace vcdtest
