#include "common/share/vcd/metadata/vcd_packet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/foundation/big_endian.h"
#include "common/share/vcd/metadata/layer_decoder_rtp.h"
#include "support/out_of_memory.h"

namespace {

// A version-2 packet of payload type 98 with `csrcs` CSRCs and, when
// extWords >= 0, an extension of that many words, then `payloadBytes` bytes
// (a tag when there are 4 or more).
// `declaredWords` overrides the extension's length word; `cut` shortens the
// result from the end.
std::vector<std::uint8_t> rtpBytes(std::uint32_t csrcs, int extWords, std::uint32_t payloadBytes,
                                   int declaredWords = -1, std::uint32_t cut = 0) {
    std::vector<std::uint8_t> out = {static_cast<std::uint8_t>(0x80 | (extWords >= 0 ? 0x10 : 0) | csrcs),
                                     98, 0x12, 0x34, 0, 0, 0x8C, 0xA0, 0xDE, 0xAD, 0xBE, 0xEF};
    for (std::uint32_t i = 0; i < 4 * csrcs; ++i) out.push_back(0xC0);
    if (extWords >= 0) {
        const int words = declaredWords >= 0 ? declaredWords : extWords;
        out.insert(out.end(), {0xBE, 0xDE, static_cast<std::uint8_t>(words >> 8), static_cast<std::uint8_t>(words)});
        for (int i = 0; i < 4 * extWords; ++i) out.push_back(0xE0);
    }
    // One whole Ignore tag as the payload.
    if (payloadBytes >= 4) out.insert(out.end(), {0, 9, 0, static_cast<std::uint8_t>(payloadBytes - 4)});
    for (std::uint32_t i = 4; i < payloadBytes; ++i) out.push_back(static_cast<std::uint8_t>(i));
    out.resize(out.size() - cut);
    return out;
}

struct OffsetCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool valid;
    std::uint32_t offset;
};

TEST(RtpPacket, PayloadOffsetWithCsrcsAndExtension) {
    const OffsetCase cases[] = {
        {"bare header", rtpBytes(0, -1, 8), true, 12},
        {"header only", rtpBytes(0, -1, 0), true, 12},
        {"two CSRCs", rtpBytes(2, -1, 4), true, 20},
        {"fifteen CSRCs", rtpBytes(15, -1, 4), true, 72},
        {"extension of 3 words, no CSRCs", rtpBytes(0, 3, 4), true, 16 + 12},
        {"empty extension", rtpBytes(0, 0, 4), true, 16},
        {"CSRC and extension", rtpBytes(1, 2, 4), true, 12 + 4 + 4 + 8},
        {"extension ends the packet", rtpBytes(1, 2, 0), true, 28},
        {"shorter than a header", rtpBytes(0, -1, 0, -1, 1), false, 0},
        {"CSRC list past the end", rtpBytes(3, -1, 0, -1, 1), false, 0},
        {"extension head past the end", rtpBytes(0, 0, 0, -1, 1), false, 0},
        {"extension words past the end", rtpBytes(0, 2, 0, -1, 1), false, 0},
        {"length word far beyond the packet", rtpBytes(0, 1, 40, 0xFFFF), false, 0},
        {"length word one word beyond", rtpBytes(0, 1, 0, 2), false, 0},
    };
    for (const OffsetCase& c : cases) {
        SCOPED_TRACE(c.name);
        C_RTPPacket packet;
        ASSERT_TRUE(packet.assign(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size())));
        std::uint32_t offset = 777;
        EXPECT_EQ(packet.payloadOffset(offset), c.valid);
        if (c.valid) {
            EXPECT_EQ(offset, c.offset);
            EXPECT_EQ(packet.payloadLength(), c.bytes.size() - c.offset);
            EXPECT_EQ(packet.payload(), packet.data() + c.offset);
        } else {
            EXPECT_EQ(offset, 777u);
            EXPECT_EQ(packet.payloadLength(), 0u);
        }
        // The stream decoder reads the same header the same way: it finds
        // the tag behind a sound header.
        std::uint8_t reassembly[2048];
        C_VCDLayerDecoder_RTP decoder(BitWriter(reassembly, sizeof reassembly));
        const bool tagReady = decoder.decodePacket(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()));
        EXPECT_EQ(tagReady, c.valid && packet.payloadLength() != 0);
        if (tagReady) {
            EXPECT_EQ(decoder.getTagId(), 9);
        }
    }
}

TEST(RtpPacket, HeaderFields) {
    C_RTPPacket packet;
    EXPECT_EQ(packet.length(), 12u);
    packet.setHeader(98, 0xFFFFFFFFu);
    const std::uint8_t expected[12] = {0x80, 98, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(packet.data(), expected, 12), 0);
    packet.setSequenceNumber(0xABCD);
    packet.setTimestamp(0x01020304);
    packet.setMarker(true);
    EXPECT_EQ(packet.data()[1], 0x80 | 98);
    EXPECT_TRUE(packet.marker());
    EXPECT_EQ(packet.payloadType(), 98);
    EXPECT_EQ(packet.version(), 2);
    EXPECT_EQ(packet.sequenceNumber(), 0xABCD);
    EXPECT_EQ(packet.data()[2], 0xAB);
    EXPECT_EQ(packet.timestamp(), 0x01020304u);
    EXPECT_EQ(packet.data()[4], 0x01);
    EXPECT_EQ(packet.ssrc(), 0xFFFFFFFFu);
    packet.setMarker(false);
    EXPECT_EQ(packet.data()[1], 98);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(packet.data()) % 128, 0u);
    // Nothing longer than the data area is stored.
    std::vector<std::uint8_t> big(1501, 1);
    EXPECT_FALSE(packet.assign(big.data(), 1501));
    EXPECT_FALSE(packet.setLength(1501));
    EXPECT_TRUE(packet.assign(big.data(), 1500));
}

TEST(RtpPacket, SelfDestructingPacketGoesAtItsLastReference) {
    EXPECT_TRUE(oom::sweep([] {
        C_SelfDestructingRTPPacket* packet = C_SelfDestructingRTPPacket::create();
        if (packet == nullptr) return false;
        EXPECT_EQ(packet->length(), 12u);
        EXPECT_TRUE(packet->isA(C_RTPPacket_className));
        packet->addReference();
        packet->dropReference();  // one left: still there
        EXPECT_EQ(packet->references(), 1u);
        packet->dropReference();  // released: the sweep checks the block came back
        return true;
    }));
}

TEST(TagPacket, CapacitiesAndTag) {
    C_VCDTagPacket128 small;
    C_VCDTagPacket256 middle;
    C_VCDTagPacket2048 large;
    C_VCDTagPacket* packets[] = {&small, &middle, &large};
    const std::uint32_t capacities[] = {128, 256, 2048};
    for (int i = 0; i < 3; ++i) {
        C_VCDTagPacket& p = *packets[i];
        SCOPED_TRACE(capacities[i]);
        EXPECT_EQ(p.capacity(), capacities[i]);
        EXPECT_TRUE(p.isA(C_VCDTagPacket_className));
        EXPECT_TRUE(p.isA(C_VCDPacket_className));
        EXPECT_FALSE(p.isA(C_RTPPacket_className));
        EXPECT_EQ(p.length(), 0u);
        std::vector<std::uint8_t> payload(capacities[i] - 4, 0x5A);
        ASSERT_TRUE(p.setTag(254, payload.data(), static_cast<std::uint32_t>(payload.size())));
        EXPECT_EQ(p.length(), capacities[i]);
        EXPECT_EQ(p.tagId(), 254);
        const std::uint32_t word = bigEndian::load32(p.data());
        EXPECT_EQ(word, (254u << 16) | (capacities[i] - 4));
        payload.push_back(0);
        EXPECT_FALSE(p.setTag(17, payload.data(), static_cast<std::uint32_t>(payload.size())));
        EXPECT_EQ(p.tagId(), 254);  // unchanged
        EXPECT_EQ(p.length(), capacities[i]);
    }
    // The length field holds at most 4095 bytes.
    std::vector<std::uint8_t> payload(4096, 0);
    EXPECT_FALSE(large.setTag(5, payload.data(), 4096));
    const std::uint8_t two[2] = {0x20, 0x00};
    ASSERT_TRUE(small.setTag(5, two, 2));
    EXPECT_EQ(small.length(), 6u);
    EXPECT_EQ(small.data()[4], 0x20);
}

}  // namespace
