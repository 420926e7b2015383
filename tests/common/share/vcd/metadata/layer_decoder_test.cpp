/*
 * Feeds hand-built RTP packets to C_VCDLayerDecoder_RTP and checks which tags come out, which
 * errors are flagged and what is logged. The fixture owns the byte buffer the decoder works in.
 * Its send wraps a payload in a packet with the next sequence number, and walk then reads the tags
 * in the order an owner uses: hasTag, the getters, nextTag, and finishPacket at the end. Sequence
 * numbers matter, since a gap drops a tag that is still being joined. Later tests cover format
 * ids, creation and release, allocation counts, allocation failures and the tag list reader.
 */
#include "common/share/vcd/metadata/layer_decoder_rtp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/foundation/trace_log_testing.h"
#include "common/foundation/tracked_memory_testing.h"
#include "common/share/vcd/metadata/trajectory_writer.h"
#include "support/out_of_memory.h"
#include "support/vcd_packet_builder.h"

namespace {

using vcdtest::Bytes;
using vcdtest::PacketBuilder;
using vcdtest::RtpHeader;

// Bytes step by 7 from the seed and wrap at 256, so a lost, repeated or shifted piece of a joined
// payload shows up in a comparison.
Bytes payloadOf(std::size_t n, std::uint8_t seed) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7);
    return b;
}

// A copy of one walked tag. The payload is copied out because the decoder's buffer is reused by
// later packets.
struct SeenTag {
    std::uint16_t id;
    std::uint8_t layer;
    Bytes payload;
    bool operator==(const SeenTag&) const = default;
};

class LayerDecoderTest : public ::testing::Test {
protected:
    // The body runs after both members exist, so makeDecoder can safely point decoder_ at
    // storage_.
    explicit LayerDecoderTest(std::uint32_t capacity = 4000) : storage_(capacity, 0xEE) { makeDecoder(capacity); }

    // Also called inside tests to change the capacity or to start over with a decoder that
    // remembers no earlier packet.
    void makeDecoder(std::uint32_t capacity) {
        // Must come before the writer is set up: assign may reallocate, and the writer keeps the
        // address that data() returns here.
        storage_.assign(capacity, 0xEE);
        BitWriter writer;
        writer.init(storage_.data(), capacity);
        decoder_.attachBuffer(writer);
    }

    void SetUp() override {
        traceLogTest::reset();
        traceLogTest::capture();
    }
    void TearDown() override { traceLogTest::reset(); }

    // An RTP packet with the next sequence number around the payload.
    Bytes rtp(const Bytes& payload, std::uint8_t payloadType = 98) {
        RtpHeader h;
        // Taken before the increment, so the first packet of a test has sequence 100. The 16-bit
        // counter wraps from 65535 to 0 as RTP sequence numbers do.
        h.sequence = sequence_++;
        h.timestamp = 90000u * h.sequence;
        h.payloadType = payloadType;
        return PacketBuilder(h).raw(payload).bytes();
    }

    bool send(const Bytes& payload) {
        // The packet is a local that dies on return, so the tags walked later must come from the
        // decoder's own buffer.
        Bytes p = rtp(payload);
        return decoder_.decodePacket(p.data(), static_cast<std::uint32_t>(p.size()));
    }

    // Walks the current packet as an owner does.
    std::vector<SeenTag> walk() {
        std::vector<SeenTag> seen;
        while (decoder_.hasTag()) {
            BitReader r;
            decoder_.getTagReader(r);
            // The reader and the plain getters are two views of the same tag and must agree on
            // address and length.
            EXPECT_EQ(r.data(), decoder_.getTagData());
            EXPECT_EQ(r.size(), decoder_.getTagLength());
            // Copied before nextTag, which moves the decoder on to another tag.
            seen.push_back({decoder_.getTagId(), decoder_.getLayer(), Bytes(r.data(), r.data() + r.size())});
            decoder_.nextTag();
        }
        // Called even when the packet held no complete tag. A partly joined tag survives it, which
        // the fragment tests depend on.
        decoder_.finishPacket();
        return seen;
    }

    std::vector<SeenTag> sendAndWalk(const Bytes& payload) {
        // The result is dropped on purpose: several tests walk after a packet that was refused or
        // carried no complete tag.
        send(payload);
        return walk();
    }

    std::vector<std::uint8_t> storage_;
    C_VCDLayerDecoder_RTP decoder_;
    std::uint16_t sequence_ = 100;
};

TEST(TagHeader, FieldsOfTheHeaderWord) {
    struct Case {
        Bytes bytes;
        std::uint16_t id;
        std::uint32_t length;
        std::uint8_t layer;
        bool continuation;
        bool more;
    };
    // The four header bytes are one big-endian word: continuation bit, more bit, 14 bits of id, 4
    // bits of layer, 12 bits of length. For example 80 06 10 20 is a continuation of id 6 on layer
    // 1 with 32 bytes. The last row fills every field except the two flags.
    const Case cases[] = {
        {{0x00, 0x01, 0x00, 0x06}, 1, 6, 0, false, false},
        {{0x40, 0x06, 0x00, 0xFF}, 6, 255, 0, false, true},
        {{0x80, 0x06, 0x10, 0x20}, 6, 32, 1, true, false},
        {{0xC0, 0x06, 0x00, 0x10}, 6, 16, 0, true, true},
        {{0x3F, 0xFF, 0xFF, 0xFF}, 0x3FFF, 4095, 15, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Bytes built;
        vcdtest::appendU32(built, vcdtest::tagHeader(c.id, c.length, c.layer, c.continuation, c.more));
        // Checks the test's own header builder against the literal bytes, as the other tests build
        // their packets with it.
        EXPECT_EQ(built, c.bytes);

        std::vector<std::uint8_t> buffer(64);
        BitWriter w;
        w.init(buffer.data(), 64);
        C_VCDLayerDecoder_RTP d(w);
        // Without this, appendData would step to the first tag itself. Here the header has to stay
        // unread so that it can be peeked.
        d.skipNextAdvance();
        ASSERT_TRUE(d.appendData(c.bytes.data(), 4, false));
        std::uint16_t id = 0;
        std::uint32_t length = 0;
        std::uint8_t layer = 0;
        ASSERT_TRUE(d.peekTagHeader(id, length, layer));
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(layer, c.layer);
        // The header is waiting for its payload, not consumed.
        EXPECT_FALSE(d.nextTag());
        EXPECT_TRUE(d.peekTagHeader(id, length, layer));
    }
}

TEST_F(LayerDecoderTest, PeekNeedsFourBytes) {
    std::uint16_t id;
    std::uint32_t length;
    std::uint8_t layer;
    EXPECT_FALSE(decoder_.peekTagHeader(id, length, layer));
    // One byte short of a header. The bytes are accepted and kept, but there is nothing to peek
    // yet.
    const Bytes three = {0x00, 0x01, 0x00};
    decoder_.skipNextAdvance();
    EXPECT_TRUE(decoder_.appendData(three.data(), 3, false));
    EXPECT_FALSE(decoder_.peekTagHeader(id, length, layer));
}

TEST_F(LayerDecoderTest, HeaderOnlyPacketHasNoTag) {
    // False because there is no tag data, yet the RTP header itself was taken over: the sequence
    // number is 100 and the timestamp 90000 * 100.
    EXPECT_FALSE(send({}));
    EXPECT_FALSE(decoder_.hasTag());
    EXPECT_FALSE(decoder_.nextTag());
    EXPECT_EQ(decoder_.getSequenceNumber(), 100);
    EXPECT_EQ(decoder_.getTimestamp(), 9000000u);
}

TEST_F(LayerDecoderTest, ShortPacketChangesNothing) {
    ASSERT_TRUE(send(PacketBuilder().tag(1, {0, 0, 0, 176, 0, 144}).bytes()));
    // One byte less than the fixed RTP header of 12 bytes. The packet is refused without a log
    // line, and the tag of the packet before it stays current.
    const Bytes shortPacket(11, 0x80);
    EXPECT_FALSE(decoder_.decodePacket(shortPacket.data(), 11));
    EXPECT_EQ(decoder_.getSequenceNumber(), 100);
    EXPECT_TRUE(decoder_.hasTag());
    EXPECT_EQ(traceLogTest::captured(), "");
}

TEST_F(LayerDecoderTest, PayloadTypesAndVersion) {
    struct Case {
        std::uint8_t version;
        std::uint8_t payloadType;
        bool accepted;
        std::string message;
    };
    // Payload types 97 and 103 lie just outside the accepted range and are logged. A version other
    // than 2 is refused silently, even with a valid payload type.
    const Case cases[] = {
        {2, 97, false, "Unknown payload type 97\n"},
        {2, 98, true, ""},
        {2, 100, true, ""},
        {2, 102, true, ""},
        {2, 103, false, "Unknown payload type 103\n"},
        {0, 98, false, ""},
        {1, 98, false, ""},
        {3, 98, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << int(c.version) << " type " << int(c.payloadType));
        // Reset for each case, so the captured text belongs to this case alone.
        traceLogTest::reset();
        traceLogTest::capture();
        C_VCDLayerDecoder_RTP d;
        std::vector<std::uint8_t> buffer(100);
        BitWriter w;
        w.init(buffer.data(), 100);
        d.attachBuffer(w);
        RtpHeader h;
        h.version = c.version;
        h.payloadType = c.payloadType;
        h.sequence = 77;
        const Bytes p = PacketBuilder(h).tag(1, {0, 1, 0, 2, 0, 3}).bytes();
        EXPECT_EQ(d.decodePacket(p.data(), static_cast<std::uint32_t>(p.size())), c.accepted);
        EXPECT_EQ(d.hasTag(), c.accepted);
        // A refused packet must not leave its sequence number behind. A new decoder reports 0.
        EXPECT_EQ(d.getSequenceNumber(), c.accepted ? 77 : 0);
        EXPECT_EQ(traceLogTest::captured(), c.message);
    }
}

TEST_F(LayerDecoderTest, CsrcListAndExtensionAreSkipped) {
    RtpHeader h;
    h.csrcs = {1, 2};
    h.extension = true;
    h.extensionWords = {0xDEADBEEF};
    h.marker = true;
    h.timestamp = 0xCAFEBABE;
    const Bytes p = PacketBuilder(h).tag(7, payloadOf(12, 1)).bytes();
    // Fixed header 12, two CSRCs 8, extension header 4, one extension word 4, tag header 4,
    // payload 12: 44 bytes. If one of the skipped parts were counted wrongly, the tag header would
    // be read from the wrong place.
    ASSERT_EQ(p.size(), 12u + 8 + 4 + 4 + 4 + 12);
    ASSERT_TRUE(decoder_.decodePacket(p.data(), static_cast<std::uint32_t>(p.size())));
    EXPECT_TRUE(decoder_.getMarker());
    EXPECT_EQ(decoder_.getTimestamp(), 0xCAFEBABEu);
    auto tags = walk();
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0], (SeenTag{7, 0, payloadOf(12, 1)}));
}

TEST_F(LayerDecoderTest, HeaderRunningPastThePacketIsRejected) {
    // Gives the decoder a current tag and sequence number 100. All the cut packets below must
    // leave both as they are.
    ASSERT_TRUE(send(PacketBuilder().tag(1, {0, 0, 0, 1, 0, 1}).bytes()));
    struct Case {
        const char* what;
        Bytes packet;
    };
    RtpHeader csrc;
    csrc.csrcs = {1, 2, 3};
    Bytes csrcCut = vcdtest::rtpHeaderBytes(csrc);
    // The header still announces three CSRCs, so its stated length runs 4 bytes past the end of
    // the packet.
    csrcCut.resize(12 + 8);  // room for two of the three CSRCs
    RtpHeader ext;
    ext.extension = true;
    ext.extensionWords = {1, 2};
    Bytes extCut = vcdtest::rtpHeaderBytes(ext);
    extCut.resize(12 + 4 + 4);  // one of two extension words
    Bytes extHeaderCut = vcdtest::rtpHeaderBytes(ext);
    // Ends in the middle of the 4-byte extension header, before the field that holds the word
    // count.
    extHeaderCut.resize(12 + 2);
    const Case cases[] = {{"csrc", csrcCut}, {"extension words", extCut}, {"extension header", extHeaderCut}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes p = c.packet;
        // This is the high byte of the sequence number. Any number it gives is at least 0x5500, so
        // taking it over by mistake could not look like 100.
        p[2] = 0x55;  // another sequence number
        EXPECT_FALSE(decoder_.decodePacket(p.data(), static_cast<std::uint32_t>(p.size())));
        EXPECT_EQ(decoder_.getSequenceNumber(), 100);
        EXPECT_TRUE(decoder_.hasTag());
    }
}

TEST_F(LayerDecoderTest, SequenceWrapIsContiguousAndGapsStartOver) {
    sequence_ = 65535;
    // 30 bytes in pieces of at most 20 give fragments of 20 and 10 bytes.
    const auto parts = vcdtest::fragmentTag(6, payloadOf(30, 3), 20);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_TRUE(send(parts[0]));
    EXPECT_TRUE(walk().empty());
    // The walk returned no tag, but the length of the part collected so far can be read.
    EXPECT_EQ(decoder_.getTagLength(), 20u);
    auto tags = sendAndWalk(parts[1]);  // sequence 0
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0].payload, payloadOf(30, 3));
    EXPECT_EQ(traceLogTest::captured(), "");

    // A first fragment, then a gap: the partial tag is dropped.
    EXPECT_TRUE(send(parts[0]));  // sequence 1
    // The last packet had sequence 1, so 2 to 4 are missing.
    sequence_ = 5;
    tags = sendAndWalk(parts[1]);
    EXPECT_TRUE(tags.empty());
    // The log names the new number first and the previous one second.
    EXPECT_EQ(traceLogTest::captured(), "Sequence Number jum 5 -> 1\n");
    // With the first fragment gone, the second is a continuation of nothing, which sets the flag.
    EXPECT_EQ(decoder_.getErrorFlags(), static_cast<std::uint32_t>(CONTINUATION_ERROR));
    EXPECT_EQ(decoder_.getSequenceNumber(), 5);
}

TEST_F(LayerDecoderTest, FirstPacketCountsAsDiscontinuity) {
    send(PacketBuilder().tag(1, {1, 2}).bytes());
    // There is no earlier packet to follow on from. Unlike a real gap, this case logs nothing.
    EXPECT_TRUE(decoder_.lastDiscontinuity());
    send(PacketBuilder().tag(1, {1, 2}).bytes());
    EXPECT_FALSE(decoder_.lastDiscontinuity());
    EXPECT_EQ(traceLogTest::captured(), "");
}

// Owners may hold the decoder as the layer decoder: attaching a buffer
// through it must also forget the previous packet.
TEST_F(LayerDecoderTest, AttachingThroughTheBaseStartsAfresh) {
    send(PacketBuilder().tag(1, {1, 2}).bytes());
    std::vector<std::uint8_t> other(500, 0);
    // The call goes through a base reference, so it tests that the RTP part of the state is
    // cleared too, not just the buffer replaced.
    C_VCDLayerDecoder& base = decoder_;
    base.attachBuffer(BitWriter(other.data(), static_cast<std::uint32_t>(other.size())));
    EXPECT_EQ(decoder_.bufferCapacity(), 500u);
    // Sequence 101 follows 100, so the discontinuity expected next can come only from attaching
    // the buffer.
    const auto tags = sendAndWalk(PacketBuilder().tag(1, {3, 4}).bytes());  // the next sequence number
    EXPECT_TRUE(decoder_.lastDiscontinuity());
    EXPECT_EQ(tags, (std::vector<SeenTag>{{1, 0, {3, 4}}}));
}

TEST_F(LayerDecoderTest, WalksEveryTagOfAPacket) {
    PacketBuilder b;
    std::vector<SeenTag> expected;
    // Payloads grow from 0 to 27 bytes. The first tag is empty and must still be reported, so an
    // empty payload cannot serve as the end of the walk.
    for (std::uint16_t i = 0; i < 10; ++i) {
        SeenTag t{static_cast<std::uint16_t>(i * 7 + 1), static_cast<std::uint8_t>(i % 16), payloadOf(i * 3, i)};
        b.tag(t.id, t.payload, t.layer);
        expected.push_back(t);
    }
    EXPECT_TRUE(send(b.bytes()));
    EXPECT_EQ(walk(), expected);
    EXPECT_EQ(decoder_.getErrorFlags(), 0u);
    // The next packet starts clean.
    EXPECT_EQ(sendAndWalk(PacketBuilder().tag(2, {9}).bytes()), (std::vector<SeenTag>{{2, 0, {9}}}));
}

// Whether the decoder still holds anything of the packets walked: only
// when it holds nothing may a reader skip it for a packet of whole tags.
TEST_F(LayerDecoderTest, HoldsNothingOnlyBetweenWholeTags) {
    // 15 bytes: a 4-byte header with 6 bytes of payload, then a 4-byte header with 1 byte. The
    // cuts in the cases below count from its start.
    const Bytes whole = PacketBuilder().tag(1, {0, 1, 0, 2, 0, 3}).tag(5, {0xF0}).bytes();
    const auto parts = vcdtest::fragmentTag(6, payloadOf(100, 9), 40, 1);
    // 4095 is the largest length the 12-bit field can hold. With its header the fragment takes
    // 4099 bytes, more than the buffer of 4000.
    Bytes bigPayload(4095, 0);
    struct Case {
        const char* what;
        std::vector<Bytes> packets;
        bool holdsNothing;
    };
    // The oversized fragment leaves no payload behind, but the decoder still has to skip the rest
    // of that tag, so it counts as holding something. A stray continuation is dropped at once and
    // leaves nothing to wait for.
    const std::vector<Case> cases = {
        {"whole tags", {whole}, true},
        {"empty payload", {Bytes{}}, true},
        {"cut inside a header", {Bytes(whole.begin(), whole.begin() + 2)}, false},
        {"cut inside a payload", {Bytes(whole.begin(), whole.begin() + 7)}, false},
        {"completed by the next packet",
         {Bytes(whole.begin(), whole.begin() + 7), Bytes(whole.begin() + 7, whole.end())}, true},
        {"first fragment", {parts[0]}, false},
        {"fragments joined", {parts[0], parts[1], parts[2]}, true},
        {"fragment too large for the buffer", {PacketBuilder().fragment(6, bigPayload, 0, false, true).bytes()}, false},
        {"stray continuation", {PacketBuilder().fragment(6, {1}, 0, true, false).bytes()}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeDecoder(4000);
        EXPECT_TRUE(decoder_.holdsNothing());
        // Holding nothing is checked after the whole walk, since a packet with unread tags is
        // still in use.
        for (const Bytes& p : c.packets) sendAndWalk(p);
        EXPECT_EQ(decoder_.holdsNothing(), c.holdsNothing);
    }
}

TEST_F(LayerDecoderTest, TagCompletedByTheNextPacket) {
    const Bytes whole = PacketBuilder().tag(1, {0, 1, 0, 2, 0, 3}).tag(5, {0xF0}).bytes();
    // The cuts fall inside the first header (2), between header and payload (4), inside the
    // payload (7), exactly between the tags (10) and one byte into the second header (11).
    for (std::size_t cut : {std::size_t{2}, std::size_t{4}, std::size_t{7}, std::size_t{10}, std::size_t{11}}) {
        SCOPED_TRACE(cut);
        makeDecoder(4000);
        std::vector<SeenTag> seen = sendAndWalk(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
        // Tags from both packets are put together, because the cut decides in which of the two
        // walks the first tag appears.
        const auto rest = sendAndWalk(Bytes(whole.begin() + static_cast<std::ptrdiff_t>(cut), whole.end()));
        seen.insert(seen.end(), rest.begin(), rest.end());
        EXPECT_EQ(seen, (std::vector<SeenTag>{{1, 0, {0, 1, 0, 2, 0, 3}}, {5, 0, {0xF0}}}));
        EXPECT_EQ(decoder_.getErrorFlags(), 0u);
    }
}

TEST_F(LayerDecoderTest, FragmentsOverThreePacketsJoin) {
    const Bytes payload = payloadOf(100, 9);
    // Fragments of 40, 40 and 20 bytes on layer 1.
    const auto parts = vcdtest::fragmentTag(6, payload, 40, 1);
    ASSERT_EQ(parts.size(), 3u);
    // Tags before the first fragment are walked as usual.
    EXPECT_EQ(sendAndWalk(vcdtest::concat({PacketBuilder().tag(1, {1}).bytes(), parts[0]})),
              (std::vector<SeenTag>{{1, 0, {1}}}));
    EXPECT_EQ(decoder_.getTagLength(), 40u);
    EXPECT_TRUE(sendAndWalk(parts[1]).empty());
    EXPECT_EQ(decoder_.getTagLength(), 80u);
    // Although 80 bytes are collected, the tag is not offered before its last fragment has
    // arrived.
    EXPECT_FALSE(decoder_.hasTag());
    const auto tags = sendAndWalk(vcdtest::concat({parts[2], PacketBuilder().tag(2, {4, 5}).bytes()}));
    // The joined tag comes out with the id and layer of its fragments, ahead of the whole tag that
    // shares the last packet.
    EXPECT_EQ(tags, (std::vector<SeenTag>{{6, 1, payload}, {2, 0, {4, 5}}}));
    EXPECT_EQ(decoder_.getTagLength(), 0u);
    EXPECT_EQ(decoder_.getErrorFlags(), 0u);
}

TEST_F(LayerDecoderTest, EmptyFirstFragmentStillJoins) {
    // A join is open after 0 collected bytes. Deciding by the collected length alone would take
    // the next fragment for an orphan.
    send(PacketBuilder().fragment(6, {}, 0, false, true).bytes());
    const auto tags = sendAndWalk(PacketBuilder().fragment(6, {1, 2, 3}, 0, true, false).bytes());
    EXPECT_EQ(tags, (std::vector<SeenTag>{{6, 0, {1, 2, 3}}}));
    EXPECT_EQ(decoder_.getErrorFlags(), 0u);
}

TEST_F(LayerDecoderTest, FragmentErrors) {
    struct Case {
        const char* what;
        std::vector<Bytes> packets;
        std::vector<SeenTag> expected;
    };
    // A whole tag placed behind each error. It must be read exactly once, which shows that the
    // decoder lost the broken tag but not its position in the stream.
    const Bytes after = PacketBuilder().tag(2, {7}).bytes();
    // A continuation has to match the open tag in both id and layer. The last case breaks the join
    // from the other side: a whole tag arrives while fragments of tag 6 are still expected.
    const Case cases[] = {
        {"continuation of another id",
         {PacketBuilder().fragment(6, {1, 2}, 0, false, true).bytes(),
          vcdtest::concat({PacketBuilder().fragment(66, {3, 4}, 0, true, false).bytes(), after})},
         {{2, 0, {7}}}},
        {"continuation on another layer",
         {PacketBuilder().fragment(6, {1, 2}, 0, false, true).bytes(),
          vcdtest::concat({PacketBuilder().fragment(6, {3, 4}, 3, true, false).bytes(), after})},
         {{2, 0, {7}}}},
        {"orphan continuation",
         {vcdtest::concat({PacketBuilder().fragment(6, {3, 4}, 0, true, false).bytes(), after})},
         {{2, 0, {7}}}},
        {"new tag while joining",
         {PacketBuilder().fragment(6, {1, 2}, 0, false, true).bytes(), after},
         {{2, 0, {7}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeDecoder(4000);
        std::vector<SeenTag> seen;
        for (const Bytes& p : c.packets) {
            auto t = sendAndWalk(p);
            seen.insert(seen.end(), t.begin(), t.end());
        }
        EXPECT_EQ(seen, c.expected);
        // Compared for equality, so no other error bit may be set along with it.
        EXPECT_EQ(decoder_.getErrorFlags(), static_cast<std::uint32_t>(CONTINUATION_ERROR));
        decoder_.reset();
        EXPECT_EQ(decoder_.getErrorFlags(), 0u);
    }
}

TEST_F(LayerDecoderTest, ReadersRefuseATagStillBeingJoined) {
    // The six bytes would be a full frame info payload, but the more flag says that the tag goes
    // on.
    send(PacketBuilder().fragment(1, {0, 1, 0, 2, 0, 3}, 0, false, true).bytes());
    std::uint16_t a, b, c;
    // The id is already known while the tag is incomplete, so the id alone does not tell that a
    // tag can be read.
    EXPECT_EQ(decoder_.getTagId(), 1);
    EXPECT_FALSE(decoder_.decodeFrameInfo(a, b, c));
}

TEST_F(LayerDecoderTest, SkipNextAdvanceKeepsTheCurrentTag) {
    send(PacketBuilder().tag(1, {0, 1, 0, 2, 0, 3}).tag(2, {5}).bytes());
    ASSERT_TRUE(decoder_.hasTag());
    // appendData would otherwise move past the current tag, and tag 1 would be missing from the
    // walk below.
    decoder_.skipNextAdvance();
    const Bytes more = PacketBuilder().tag(5, {6}).bytes();
    EXPECT_TRUE(decoder_.appendData(more.data(), static_cast<std::uint32_t>(more.size()), false));
    EXPECT_EQ(walk(), (std::vector<SeenTag>{{1, 0, {0, 1, 0, 2, 0, 3}}, {2, 0, {5}}, {5, 0, {6}}}));
}

TEST_F(LayerDecoderTest, PayloadLargerThanTheBufferIsRefused) {
    makeDecoder(64);
    // Leaves 20 bytes of tag 6 open, so the refusal below also has to discard a partial join.
    send(PacketBuilder().fragment(6, payloadOf(20, 0), 0, false, true).bytes());
    // 70 bytes and a header make 74, more than the 64 the buffer holds.
    const Bytes big = PacketBuilder().tag(1, payloadOf(70, 1)).bytes();
    EXPECT_FALSE(send(big));
    EXPECT_NE(decoder_.getErrorFlags() & BUFFER_LIMIT_REACHED, 0u);
    EXPECT_EQ(traceLogTest::captured(), "Buffer limit reached\nBuffer limit reached\n");
    EXPECT_FALSE(decoder_.hasTag());
    // The open part of tag 6 is gone too.
    EXPECT_EQ(decoder_.getTagLength(), 0u);
}

// A fragment too long for the buffer arrives in slices; the rest of it and
// the later fragments of its tag must not be read as tag headers.
TEST_F(LayerDecoderTest, OversizedFragmentIsSkippedToTheNextTag) {
    makeDecoder(4000);
    // Payload bytes that look like plausible headers if misread.
    Bytes bigPayload(4095);
    // The payload repeats 00 01 00 00, which reads as a header of tag 1 with length 0. Misread
    // bytes would therefore appear as extra tags instead of passing unnoticed.
    for (std::size_t i = 0; i < bigPayload.size(); ++i) bigPayload[i] = i % 4 == 1 ? 0x01 : 0x00;
    // 5 + 4099 + 54 + 10 = 4168 bytes, with whole tags before and after the oversized one as
    // markers.
    const Bytes stream = vcdtest::concat({PacketBuilder().tag(2, {1}).bytes(),
                                          PacketBuilder().fragment(6, bigPayload, 0, false, true).bytes(),
                                          PacketBuilder().fragment(6, payloadOf(50, 1), 0, true, false).bytes(),
                                          PacketBuilder().tag(1, {0, 0, 0, 176, 0, 144}).bytes()});
    // The slice sizes move the packet ends to different places in the stream. 4000 is exactly the
    // capacity, and 997 spreads the oversized fragment over five packets.
    for (std::uint32_t slice : {1400u, 997u, 3000u, 4000u}) {
        SCOPED_TRACE(slice);
        makeDecoder(4000);
        traceLogTest::reset();
        traceLogTest::capture();
        std::vector<SeenTag> seen;
        for (std::size_t pos = 0; pos < stream.size(); pos += slice) {
            const std::size_t end = std::min(stream.size(), pos + slice);
            auto t = sendAndWalk(Bytes(stream.begin() + static_cast<std::ptrdiff_t>(pos),
                                       stream.begin() + static_cast<std::ptrdiff_t>(end)));
            seen.insert(seen.end(), t.begin(), t.end());
        }
        EXPECT_EQ(seen, (std::vector<SeenTag>{{2, 0, {1}}, {1, 0, {0, 0, 0, 176, 0, 144}}}));
        // The continuation of the skipped tag is expected, so it must not be reported as a
        // continuation error.
        EXPECT_EQ(decoder_.getErrorFlags(), static_cast<std::uint32_t>(BUFFER_LIMIT_REACHED));
        EXPECT_NE(traceLogTest::captured().find("Buffer limit reached\n"), std::string::npos);
    }
}

TEST_F(LayerDecoderTest, TagJoinedPastTheBufferIsDropped) {
    makeDecoder(80);
    const auto parts = vcdtest::fragmentTag(6, payloadOf(90, 2), 30);
    ASSERT_EQ(parts.size(), 3u);
    std::vector<SeenTag> seen;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // The whole tag shares a packet with the fragment that overflows, so that fragment has to
        // be skipped by its exact length.
        const Bytes p = i + 1 == parts.size() ? vcdtest::concat({parts[i], PacketBuilder().tag(2, {3}).bytes()})
                                              : parts[i];
        auto t = sendAndWalk(p);
        seen.insert(seen.end(), t.begin(), t.end());
    }
    // Two fragments fit (60 bytes); the third does not: the tag is lost, the
    // tag behind it is read.
    EXPECT_EQ(seen, (std::vector<SeenTag>{{2, 0, {3}}}));
    // 60 bytes held and 30 more make 90, over the capacity of 80. Only the limit is flagged, not a
    // broken continuation.
    EXPECT_EQ(decoder_.getErrorFlags(), static_cast<std::uint32_t>(BUFFER_LIMIT_REACHED));
}

TEST_F(LayerDecoderTest, AppendLargerThanTheBufferKeepsTheStreamInStep) {
    makeDecoder(100);
    const Bytes stream = vcdtest::concat({PacketBuilder().tag(2, {1}).bytes(),
                                          PacketBuilder().tag(8, payloadOf(150, 3)).bytes(),
                                          PacketBuilder().tag(5, {0x80}).bytes()});
    // The first chunk is larger than the buffer and ends 2 bytes into the
    // header of tag 5.
    const std::size_t cut = stream.size() - 3;
    EXPECT_FALSE(decoder_.appendData(stream.data(), static_cast<std::uint32_t>(cut), true));
    // Tag 2 would have fitted by itself, but nothing from a refused chunk is offered.
    EXPECT_FALSE(decoder_.hasTag());
    EXPECT_TRUE(decoder_.appendData(stream.data() + cut, 3, false));
    // Tag 5 is readable only if the decoder followed the tag lengths through the refused bytes and
    // kept the 2 header bytes at their end.
    EXPECT_EQ(walk(), (std::vector<SeenTag>{{5, 0, {0x80}}}));
    EXPECT_EQ(decoder_.getErrorFlags(), static_cast<std::uint32_t>(BUFFER_LIMIT_REACHED));
}

TEST_F(LayerDecoderTest, FindTagCollectsWithoutConsuming) {
    const Bytes sync = {0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3};
    // 12 bytes as fragments of 5, 5 and 2, all in one packet. findTag joins them through the
    // caller's writer, while the walk does not go past them.
    const auto parts = vcdtest::fragmentTag(7, sync, 5);
    const Bytes packet = vcdtest::concat(
        {PacketBuilder().tag(1, {0, 0, 0, 1, 0, 1}).bytes(), parts[0], parts[1], parts[2],
         PacketBuilder().tag(2, {0xFF}).bytes()});
    decoder_.skipNextAdvance();
    ASSERT_TRUE(decoder_.appendData(packet.data(), static_cast<std::uint32_t>(packet.size()), true));
    std::uint8_t scratch[64];
    BitWriter writer;
    writer.init(scratch, sizeof scratch);
    BitReader found;
    ASSERT_TRUE(decoder_.findTag(7, writer, found));
    EXPECT_EQ(Bytes(found.data(), found.data() + found.size()), sync);
    EXPECT_FALSE(decoder_.findTag(9, writer, found));
    // Searching for an id that is not there is a normal result and sets no flag.
    EXPECT_EQ(decoder_.getErrorFlags(), 0u);

    // Nothing was consumed: the walk sees every tag.
    ASSERT_TRUE(decoder_.nextTag());
    const auto tags = walk();
    ASSERT_EQ(tags.size(), 1u);  // the fragmented tag ends the walk
    EXPECT_EQ(tags[0].id, 1);
    // The current tag is found as it stands.
    send(PacketBuilder().tag(7, sync).bytes());
    // After decodePacket the tag is already current, so the search has to include it and not just
    // the bytes behind it.
    ASSERT_TRUE(decoder_.findTag(7, writer, found));
    EXPECT_EQ(found.size(), 12u);
}

TEST_F(LayerDecoderTest, FindTagRestartsABrokenJoin) {
    // Tag 2 interrupts the first attempt at tag 7. The second start must discard 1 and 2, which
    // leaves 3, 4 and 5.
    const Bytes packet = vcdtest::concat({PacketBuilder().fragment(7, {1, 2}, 0, false, true).bytes(),
                                          PacketBuilder().tag(2, {0}).bytes(),
                                          PacketBuilder().fragment(7, {3, 4}, 0, false, true).bytes(),
                                          PacketBuilder().fragment(7, {5}, 0, true, false).bytes()});
    decoder_.skipNextAdvance();
    EXPECT_TRUE(decoder_.appendData(packet.data(), static_cast<std::uint32_t>(packet.size()), true));
    std::uint8_t scratch[8];
    BitWriter writer;
    writer.init(scratch, sizeof scratch);
    BitReader found;
    ASSERT_TRUE(decoder_.findTag(7, writer, found));
    EXPECT_EQ(Bytes(found.data(), found.data() + found.size()), (Bytes{3, 4, 5}));
    // The search succeeds, but the abandoned first fragment is still flagged.
    EXPECT_EQ(decoder_.getErrorFlags(), static_cast<std::uint32_t>(CONTINUATION_ERROR));
    // A writer too small for the tag fails.
    BitWriter tiny;
    // Two bytes of room for a tag of three.
    tiny.init(scratch, 2);
    EXPECT_FALSE(decoder_.findTag(7, tiny, found));
}

// Before a buffer is attached every payload is refused as too large.
TEST(LayerDecoderFactory, DecoderWithoutBufferHoldsNothing) {
    C_VCDLayerDecoder_RTP d;
    EXPECT_EQ(d.bufferCapacity(), 0u);
    // One decoder takes all three payloads and its error flags last until a reset, so the empty
    // payload, which expects no flag, has to come first.
    for (const Bytes& payload : {Bytes{}, PacketBuilder().tag(1, {0, 1, 0, 2, 0, 3}).bytes(), Bytes{0, 1}}) {
        const Bytes p = PacketBuilder(RtpHeader{}).raw(payload).bytes();
        EXPECT_FALSE(d.decodePacket(p.data(), static_cast<std::uint32_t>(p.size())));
        EXPECT_FALSE(d.hasTag());
        EXPECT_EQ(d.getTagLength(), 0u);
        EXPECT_EQ(d.getErrorFlags(), payload.empty() ? 0u : static_cast<std::uint32_t>(BUFFER_LIMIT_REACHED));
    }
    std::uint16_t id;
    std::uint32_t length;
    std::uint8_t layer;
    EXPECT_FALSE(d.peekTagHeader(id, length, layer));
    BitReader r;
    // Without a tag the reader comes back empty, so a caller that skips hasTag reads no bytes.
    d.getTagReader(r);
    EXPECT_EQ(r.size(), 0u);
}

TEST(LayerDecoderFormat, LegacyFlagFollowsTheFormatId) {
    C_VCDLayerDecoder_RTP d;
    EXPECT_TRUE(d.isLegacyFormat());
    struct Case {
        std::uint32_t id;
        bool legacy;
    };
    // 0x70003 and 0x7FFFF differ only in their low 16 bits and give the same answer. The order
    // switches the flag off, on and off again, so a value left from the call before would be
    // noticed.
    for (const Case& c : {Case{0x70003, false}, Case{0x80003, true}, Case{0xB0C20007, true}, Case{0x7FFFF, false}}) {
        SCOPED_TRACE(c.id);
        d.setFormatId(c.id);
        EXPECT_EQ(d.isLegacyFormat(), c.legacy);
        EXPECT_EQ(static_cast<std::uint32_t>(d.getFormatId()), c.id);
    }
}

TEST(LayerDecoderFactory, TrackedCreationAndRelease) {
    trackedAllocHook::reset();
    std::uint8_t buffer[256];
    C_VCDLayerDecoder_RTP* d = createVCDLayerDecoder_RTP(buffer, sizeof buffer);
    ASSERT_NE(d, nullptr);
    // The one block is the decoder itself; the buffer belongs to the caller and is never freed by
    // the release.
    EXPECT_EQ(trackedAllocHook::counts().allocations, 1u);
    EXPECT_EQ(d->bufferCapacity(), 256u);
    const Bytes p = PacketBuilder(RtpHeader{}).tag(1, {0, 1, 0, 2, 0, 3}).bytes();
    EXPECT_TRUE(d->decodePacket(p.data(), static_cast<std::uint32_t>(p.size())));
    destroyVCDLayerDecoder_RTP(d);
    EXPECT_EQ(trackedAllocHook::counts().frees, 1u);
    {
        TrackedAllocFailure failing;
        EXPECT_EQ(createVCDLayerDecoder_RTP(buffer, sizeof buffer), nullptr);
    }
    EXPECT_TRUE(oom::sweep([&] {
        C_VCDLayerDecoder_RTP* made = createVCDLayerDecoder_RTP(buffer, sizeof buffer);
        // Runs even when creation failed, so the release function has to accept a null pointer.
        destroyVCDLayerDecoder_RTP(made);
        return made != nullptr;
    }));
    trackedAllocHook::reset();
}

// A tracked decoder walks packets whose box list and trajectory tags are
// joined from fragments; the box list grows past its inline entries and the
// trajectory takes its points from an item allocator. Each allocation fails
// in turn: a reader that fails says so and leaves its documented state, and
// every block is given back.
TEST(LayerDecoderOutOfMemory, JoinedBoxesAndTrajectories) {
    constexpr std::uint8_t kBoxes = 30;
    Bytes boxes{kBoxes};
    // Each box is four big-endian 16-bit values, and its number is the first of them. With the
    // count byte the payload has 1 + 30 * 8 = 241 bytes, which makes three fragments of at most
    // 100.
    for (std::uint8_t b = 0; b < kBoxes; ++b) boxes.insert(boxes.end(), {0, b, 0, 1, 0, 2, 0, 3});

    // Declared before the trajectory that takes its points from it, so it is destroyed after it.
    C_VCDDynamicListAllocator<C_VCDTrajectoryControlPoint> sourceItems;
    C_VCDTrajectory source(&sourceItems);
    source.objectId = 7;
    for (std::uint32_t i = 0; i < 200; ++i) {
        C_VCDTrajectoryControlPoint p;
        p.time = i;
        p.left = static_cast<std::int16_t>(i);
        p.top = static_cast<std::int16_t>(2 * i);
        p.right = static_cast<std::int16_t>(i + 20);
        p.bottom = static_cast<std::int16_t>(2 * i + 30);
        // The centre is the middle of the box: left i and right i + 20 give i + 10.
        p.centerX = static_cast<std::int16_t>(i + 10);
        p.centerY = static_cast<std::int16_t>(2 * i + 15);
        ASSERT_TRUE(source.points.push_back(p));
    }
    Bytes trajectory(4000);
    BitWriter w(trajectory.data(), static_cast<std::uint32_t>(trajectory.size()));
    ASSERT_TRUE(writeTrajectory(w, source));
    // Cut to the bytes written, so the fragments carry no unused tail.
    trajectory.resize(w.byteLength());
    // More than 300 bytes guarantees at least four fragments of 100.
    ASSERT_GT(trajectory.size(), 300u);

    // One fragment a packet; a whole tag goes in front of each first one.
    std::vector<Bytes> packets;
    RtpHeader h;
    const std::pair<std::uint16_t, Bytes> tags[] = {{VCD_FlameDetectionInfo2Tag, boxes},
                                                    {VCD_TrajectoryTag, trajectory}};
    for (const auto& [id, payload] : tags) {
        bool first = true;
        for (const Bytes& f : vcdtest::fragmentTag(id, payload, 100)) {
            // Counts on across both tags. A gap would count as a discontinuity and drop the join.
            h.sequence = static_cast<std::uint16_t>(h.sequence + 1);
            PacketBuilder b(h);
            if (first) b.tag(VCD_FrameInfoTag, {0, 1, 0, 2, 0, 3});
            packets.push_back(b.raw(f).bytes());
            first = false;
        }
    }

    std::uint8_t buffer[4000];
    // The lambda returns false for a run in which an allocation failed. Each run builds and
    // releases its own objects, so a failed one leaves nothing behind for the next.
    EXPECT_TRUE(oom::sweep([&] {
        C_VCDLayerDecoder_RTP* d = createVCDLayerDecoder_RTP(buffer, sizeof buffer);
        if (d == nullptr) return false;
        C_VCDDynamicListAllocator<C_VCDTrajectoryControlPoint> items;
        C_VCDTrajectory read(&items);
        C_VCDBoxList list;
        bool ok = true;
        int joined = 0;
        for (const Bytes& p : packets) {
            d->decodePacket(p.data(), static_cast<std::uint32_t>(p.size()));
            for (; d->hasTag(); d->nextTag()) {
                if (d->getTagId() == VCD_FlameDetectionInfo2Tag) {
                    ++joined;
                    if (!d->decodeFlameDetectionInfo(list)) {
                        // A failed read must leave the list empty, not with the part that fitted
                        // inline.
                        EXPECT_EQ(list.count(), 0u);
                        ok = false;
                    } else {
                        EXPECT_EQ(list.count(), kBoxes);
                        EXPECT_EQ(list[kBoxes - 1u].x0, kBoxes - 1u);
                    }
                } else if (d->getTagId() == VCD_TrajectoryTag) {
                    ++joined;
                    if (!d->decodeTrajectory(read)) {
                        ok = false;
                    } else {
                        EXPECT_EQ(read.points.count, 200u);
                        // The last point has i = 199, so its bottom is 428.
                        EXPECT_EQ(read.points.tail->value.bottom, 2 * 199 + 30);
                    }
                }
            }
            d->finishPacket();
        }
        // Expected in failing runs as well: joining uses the fixed buffer, so a failed allocation
        // in a reader cannot cost the decoder a tag.
        EXPECT_EQ(joined, 2);
        EXPECT_EQ(d->getErrorFlags(), 0u);
        // Gives back the points, including those a failed read may have taken before it stopped.
        read.reset();
        destroyVCDLayerDecoder_RTP(d);
        return ok;
    }));
    source.reset();
}

TEST(LayerDecoderPacketCost, NoAllocationPerPacket) {
    std::uint8_t buffer[4000];
    BitWriter w;
    w.init(buffer, sizeof buffer);
    C_VCDLayerDecoder_RTP d(w);
    // Reset after the decoder is set up, so that only the work per packet is counted. The vectors
    // built in the loop are not tracked allocations.
    trackedAllocHook::reset();
    RtpHeader h;
    for (int i = 0; i < 50; ++i) {
        h.sequence = static_cast<std::uint16_t>(i);
        // Even packets open tag 6 and odd ones carry its continuation. Tag 1 in front of the
        // continuation interrupts the open tag, so the count covers broken joins as well.
        const Bytes p = PacketBuilder(h).tag(1, {0, 1, 0, 2, 0, 3}).fragment(6, payloadOf(300, 1), 0, i % 2 == 1,
                                                                             i % 2 == 0).bytes();
        d.decodePacket(p.data(), static_cast<std::uint32_t>(p.size()));
        while (d.hasTag()) d.nextTag();
    }
    EXPECT_EQ(trackedAllocHook::counts().allocations, 0u);
}

// Detection boxes beyond the 16 held inline take a block once; later tags
// refill it.
TEST(LayerDecoderPacketCost, BoxTagsReuseTheirBlock) {
    std::uint8_t buffer[4000];
    BitWriter w;
    w.init(buffer, sizeof buffer);
    C_VCDLayerDecoder_RTP d(w);
    C_VCDBoxList boxes;
    trackedAllocHook::reset();
    RtpHeader h;
    for (int i = 0; i < 20; ++i) {
        h.sequence = static_cast<std::uint16_t>(i);
        // Runs from 30 down to 21 and starts again at 30. All counts exceed the inline 16, and the
        // first is the largest, so the block taken for it fits every later tag.
        const std::uint8_t count = static_cast<std::uint8_t>(30 - i % 10);
        Bytes payload{count};
        for (std::uint8_t b = 0; b < count; ++b) payload.insert(payload.end(), {0, b, 0, 1, 0, 2, 0, 3});
        const Bytes p = PacketBuilder(h).tag(VCD_FlameDetectionInfo2Tag, payload).bytes();
        d.decodePacket(p.data(), static_cast<std::uint32_t>(p.size()));
        ASSERT_TRUE(d.decodeFlameDetectionInfo(boxes));
        ASSERT_EQ(boxes.count(), count);
        EXPECT_EQ(boxes[count - 1u].x0, count - 1u);
    }
    // One allocation for 20 tags. The list keeps its block when it is refilled.
    EXPECT_EQ(trackedAllocHook::counts().allocations, 1u);
    trackedAllocHook::reset();
}

TEST(TagListReader, HeaderAndEntries) {
    // Both 32-bit values are there, but the header has 9 bytes, so even the first value is
    // refused.
    const Bytes small = {0, 0, 0, 1, 0, 0, 0, 2};
    C_VCDTagListReader empty(BitReader(small.data(), 8));
    std::uint32_t a = 0, b = 0;
    std::uint8_t c = 0, d = 0;
    EXPECT_FALSE(empty.getValueA(a));
    EXPECT_FALSE(empty.getValueB(b));
    EXPECT_FALSE(empty.next(a, b, c, d));

    vcdtest::BitPacker p;
    // The third header field is 4 bits of count, here 2. The other 4 bits are all set to show that
    // they are not read as part of it.
    p.u32(10).u32(20).bits(2, 4).bits(0xF, 4);
    p.u32(100).u32(200).u8(1).u8(2);
    p.u32(300).u32(400).u8(3).u8(4);
    p.u32(500).u32(600).u8(5).u8(6);  // beyond the count
    const Bytes bytes = p.take();
    C_VCDTagListReader list(BitReader(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    ASSERT_TRUE(list.getValueA(a));
    ASSERT_TRUE(list.getValueB(b));
    EXPECT_EQ(a, 10u);
    EXPECT_EQ(b, 20u);
    ASSERT_TRUE(list.next(a, b, c, d));
    // next returns the two words in the opposite order to the stream: 100 comes first in the bytes
    // but lands in the second argument.
    EXPECT_EQ(a, 200u);
    EXPECT_EQ(b, 100u);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(d, 2);
    ASSERT_TRUE(list.next(a, b, c, d));
    EXPECT_EQ(a, 400u);
    // The bytes of a third entry are present, so it is the count that ends the list and not the
    // end of the data.
    EXPECT_FALSE(list.next(a, b, c, d));

    // A header value of -1 reads as unset.
    vcdtest::BitPacker q;
    q.u32(0xFFFFFFFF).u32(5).u8(0);
    const Bytes qb = q.take();
    C_VCDTagListReader unset(BitReader(qb.data(), static_cast<std::uint32_t>(qb.size())));
    // The unset first value does not affect the second, which still reads as 5.
    EXPECT_FALSE(unset.getValueA(a));
    EXPECT_TRUE(unset.getValueB(b));
}

}  // namespace
