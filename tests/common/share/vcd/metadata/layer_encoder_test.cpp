#include "common/share/vcd/metadata/layer_encoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <utility>
#include <vector>

#include "common/foundation/big_endian.h"
#include "common/foundation/tracked_memory_testing.h"
#include "common/share/vcd/metadata/layer_decoder_rtp.h"
#include "common/share/vcd/metadata/vcd_tags.h"
#include "support/out_of_memory.h"
#include "support/vcd_encoder_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using vcdtest::PacketCollector;
using vcdtest::PlainLayerEncoder;

std::uint32_t headerAt(const Bytes& b, std::size_t at) {
    return bigEndian::load32(b.data() + at);
}

struct Header {
    bool continuation;
    bool more;
    std::uint16_t id;
    std::uint8_t layer;
    std::uint32_t length;
    bool operator==(const Header&) const = default;
};
Header parse(std::uint32_t word) {
    return {(word & VCD_TAG_CONTINUATION) != 0, (word & VCD_TAG_MORE) != 0,
            static_cast<std::uint16_t>((word >> 16) & VCD_TAG_MAX_ID),
            static_cast<std::uint8_t>((word >> 12) & VCD_TAG_MAX_LAYER), word & VCD_TAG_MAX_LENGTH};
}

Bytes pattern(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return b;
}

// ---- plain encoder ----

TEST(PlainLayerEncoder, RefusesTagsLongerThanTheReaderCanHold) {
    // A longer tag would be cut into fragments, and a reader joining them
    // cannot hold the packets behind the first one.
    struct Case {
        std::uint32_t length;
        bool put;
    };
    const Case cases[] = {{VCD_MAX_WRITER_FRAGMENT, true}, {VCD_MAX_WRITER_FRAGMENT + 1, false}, {5000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        Bytes buffer(6000, 0x5A);
        PlainLayerEncoder encoder(BitWriter(buffer.data(), 6000));
        ASSERT_TRUE(encoder.beginLayer(2));
        const Bytes payload = pattern(c.length);
        EXPECT_EQ(encoder.putTag(VCD_TrajectoryTag, payload.data(), c.length), c.put);
        if (!c.put) {
            EXPECT_EQ(encoder.byteLength(), 0u);
            EXPECT_EQ(buffer, Bytes(6000, 0x5A));
            continue;
        }
        const Bytes out = encoder.bytes();
        ASSERT_EQ(out.size(), 4 + c.length);
        EXPECT_EQ(parse(headerAt(out, 0)), (Header{false, false, VCD_TrajectoryTag, 2, c.length}));
        EXPECT_EQ(Bytes(out.begin() + 4, out.end()), payload);
    }
}

TEST(PlainLayerEncoder, WritesNothingWhenTheWholeTagDoesNotFit) {
    const std::uint32_t room = VCD_MAX_WRITER_FRAGMENT + 3;
    Bytes buffer(room, 0x5A);
    PlainLayerEncoder encoder(BitWriter(buffer.data(), room));
    const Bytes payload = pattern(VCD_MAX_WRITER_FRAGMENT);
    EXPECT_FALSE(encoder.putTag(VCD_TrajectoryTag, payload.data(), VCD_MAX_WRITER_FRAGMENT));
    EXPECT_EQ(encoder.byteLength(), 0u);
    EXPECT_EQ(buffer, Bytes(room, 0x5A));
}

TEST(PlainLayerEncoder, PutsAPayloadBuiltInPlace) {
    Bytes buffer(8000);
    PlainLayerEncoder encoder(BitWriter(buffer.data(), 8000));
    ASSERT_TRUE(encoder.putFrameInfo(0, 704, 576, 0));
    BitWriter payload = encoder.beginTagPayload();
    const Bytes data = pattern(VCD_MAX_WRITER_FRAGMENT);
    ASSERT_TRUE(payload.putBytes(data.data(), VCD_MAX_WRITER_FRAGMENT));
    ASSERT_TRUE(encoder.putTagFrom(VCD_TransparentDataTag, payload));
    const Bytes out = encoder.bytes();
    ASSERT_EQ(out.size(), 10 + 4 + VCD_MAX_WRITER_FRAGMENT);
    EXPECT_EQ(parse(headerAt(out, 10)), (Header{false, false, VCD_TransparentDataTag, 0, VCD_MAX_WRITER_FRAGMENT}));
    EXPECT_EQ(Bytes(out.begin() + 14, out.end()), data);
}

TEST(PlainLayerEncoder, RefusesIdsAndLayersThatDoNotFitTheHeader) {
    Bytes buffer(64);
    PlainLayerEncoder encoder(BitWriter(buffer.data(), 64));
    const std::uint8_t byte = 1;
    EXPECT_FALSE(encoder.putTag(0x4000, &byte, 1));
    EXPECT_FALSE(encoder.beginLayer(16));
    EXPECT_EQ(encoder.layer(), 0);
    EXPECT_TRUE(encoder.putTag(0x3FFF, &byte, 1));
    EXPECT_EQ(encoder.byteLength(), 5u);
}

TEST(PlainLayerEncoder, TagPayloadsAsTheirReadersExpectThem) {
    struct Case {
        const char* what;
        bool (*put)(C_VCDLayerEncoder&);
        Bytes expected;  // the tags written; empty: no tag
        bool result = true;
    };
    const Case cases[] = {
        {"event state 0", [](C_VCDLayerEncoder& e) { return e.putEventState(0); }, {}},
        {"event state 0x1FF", [](C_VCDLayerEncoder& e) { return e.putEventState(0x1FF); },
         {0x00, 0x05, 0x00, 0x02, 0xFF, 0x80}},
        {"alarm flags 1", [](C_VCDLayerEncoder& e) { return e.putAlarmFlags(1); },
         {0x00, 0x02, 0x00, 0x02, 0x80, 0x00}},
        {"alarm flags above 16 bits", [](C_VCDLayerEncoder& e) { return e.putAlarmFlags(0x10000); }, {}, false},
        {"frame info without fourth value", [](C_VCDLayerEncoder& e) { return e.putFrameInfo(1, 2, 3, 0); },
         {0x00, 0x01, 0x00, 0x06, 0, 1, 0, 2, 0, 3}},
        {"frame info with fourth value", [](C_VCDLayerEncoder& e) { return e.putFrameInfo(1, 2, 3, 5); },
         {0x00, 0x01, 0x00, 0x08, 0, 1, 0, 2, 0, 3, 0, 5}},
        {"object state", [](C_VCDLayerEncoder& e) { return e.putObjectState(7, 0x8001); },
         {0x00, 0x20, 0x00, 0x06, 0, 0, 0, 7, 0x80, 0x01}},
        {"dome info pan 9000",
         [](C_VCDLayerEncoder& e) { return e.putDomeInfo(VCDDomeInfo{9000, 2, 3, 0x80, 0, 9}); },
         {0x00, 0x3A, 0x00, 0x08, 0x80, 0x69, 0x78, 0, 2, 0, 3, 9}},
        {"dome info pan 0", [](C_VCDLayerEncoder& e) { return e.putDomeInfo(VCDDomeInfo{0, 2, 3, 0xC0, 4, 9}); },
         {0x00, 0x3A, 0x00, 0x0A, 0xC0, 0, 0, 0, 2, 0, 3, 0, 4, 9}},
        {"dome info pan 36000",
         [](C_VCDLayerEncoder& e) { return e.putDomeInfo(VCDDomeInfo{36000, 2, 3, 0x80, 0, 9}); }, {}, false},
        {"crowd density, flagged first",
         [](C_VCDLayerEncoder& e) { return e.putCrowdDensity(VCDCrowdDensity{2, {1, 0, 0}, {5, 0, 0}}); },
         {0x00, 0x38, 0x00, 0x03, 0x02, 0x85, 0x00}},
        {"crowd density, flagged second",
         [](C_VCDLayerEncoder& e) { return e.putCrowdDensity(VCDCrowdDensity{2, {0, 1, 0}, {0, 5, 0}}); },
         {0x00, 0x38, 0x00, 0x03, 0x02, 0x00, 0x85}},
        {"crowd density, 4 levels",
         [](C_VCDLayerEncoder& e) { return e.putCrowdDensity(VCDCrowdDensity{4, {1, 1, 1}, {1, 1, 1}}); }, {}, false},
        {"crowd density, level 128",
         [](C_VCDLayerEncoder& e) { return e.putCrowdDensity(VCDCrowdDensity{1, {1, 0, 0}, {128, 0, 0}}); }, {},
         false},
        {"config hash", [](C_VCDLayerEncoder& e) { return e.putConfigHash(0, nullptr); }, {0x00, 0x3C, 0x00, 0x01, 0}},
        {"config name",
         [](C_VCDLayerEncoder& e) {
             const std::uint16_t name[] = {'M', 'O', 'B', 0};
             return e.putConfigName(name);
         },
         {0x00, 0x33, 0x00, 0x06, 0, 'M', 0, 'O', 0, 'B'}},
        {"split list",
         [](C_VCDLayerEncoder& e) {
             const std::uint32_t rest[] = {9};
             return e.putSplitList(1, 2, rest, 1);
         },
         {0x00, 0x0C, 0x00, 0x0C, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 9}},
        {"sync info",
         [](C_VCDLayerEncoder& e) { return e.putSyncInfo(0x01020304, VCDTimeWords{5, 6}); },
         {0x00, 0x07, 0x00, 0x0C, 1, 2, 3, 4, 0, 0, 0, 5, 0, 0, 0, 6}},
        {"sync info as tag 75",
         [](C_VCDLayerEncoder& e) { return e.putSyncInfoTag75(0x01020304, VCDTimeWords{5, 6}); },
         {0x00, 0x4B, 0x00, 0x0C, 1, 2, 3, 4, 0, 0, 0, 5, 0, 0, 0, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes buffer(256);
        PlainLayerEncoder encoder(BitWriter(buffer.data(), 256));
        EXPECT_EQ(c.put(encoder), c.result);
        EXPECT_EQ(encoder.bytes(), c.expected);
    }
}

TEST(PlainLayerEncoder, ListsOfMoreThan128EntriesAreRefused) {
    Bytes buffer(4096);
    PlainLayerEncoder encoder(BitWriter(buffer.data(), 4096));
    VCDAlarmChanges changes{};
    changes.count = 129;
    EXPECT_FALSE(encoder.putAlarmChanges(changes));
    changes.count = 0xFFFFFFFF;  // negative: nothing
    EXPECT_TRUE(encoder.putAlarmChanges(changes));
    VCDDomePositions positions{};
    positions.count = 129;
    EXPECT_FALSE(encoder.putDomePositionList(positions));
    positions.count = 1;
    positions.positions[0] = {9000, 1, 2};
    EXPECT_TRUE(encoder.putDomePositionList(positions));
    EXPECT_EQ(encoder.bytes(), (Bytes{0x00, 0x4F, 0x00, 0x0A, 0, 0, 0, 0, 0x69, 0x78, 0, 1, 0, 2}));
}

TEST(PlainLayerEncoder, AWriterTooShortForTheHeaderPutsNothing) {
    Bytes buffer(3);
    PlainLayerEncoder encoder(BitWriter(buffer.data(), 3));
    EXPECT_FALSE(encoder.putAlarmFlags(1));
    EXPECT_EQ(encoder.byteLength(), 0u);
}

// ---- RTP encoder ----

struct RtpFields {
    int version;
    bool marker;
    int payloadType;
    std::uint16_t sequence;
    std::uint32_t timestamp;
    std::uint32_t ssrc;
};
RtpFields rtpFields(const Bytes& p) {
    return {p[0] >> 6, (p[1] & 0x80) != 0, p[1] & 0x7F, bigEndian::load16(p.data() + 2),
            headerAt(p, 4), headerAt(p, 8)};
}

class RtpEncoderTest : public testing::Test {
protected:
    RtpEncoderTest() : encoder(BitWriter(scratch.data(), static_cast<std::uint32_t>(scratch.size()))) {
        encoder.setPacketSink(&sink);
    }
    Bytes scratch = Bytes(8192);
    C_VCDLayerEncoder_RTP encoder;
    PacketCollector sink;
};

TEST_F(RtpEncoderTest, FragmentsNeverCrossAPacket) {
    ASSERT_TRUE(encoder.beginFrame(1234, 3));
    // Behind a filler that leaves 104 bytes of the first packet.
    const Bytes filler = pattern(VCD_RTP_MAX_PAYLOAD - 104 - 4);
    ASSERT_TRUE(encoder.putTag(VCD_IgnoreTag, filler.data(), static_cast<std::uint32_t>(filler.size())));
    const Bytes payload = pattern(VCD_MAX_WRITER_FRAGMENT);
    ASSERT_TRUE(encoder.putTag(VCD_TransparentDataTag, payload.data(), VCD_MAX_WRITER_FRAGMENT));
    ASSERT_EQ(sink.packets.size(), 2u);
    ASSERT_TRUE(encoder.endFrame());
    ASSERT_EQ(sink.packets.size(), 3u);
    const std::uint32_t lengths[] = {100, 1420, VCD_MAX_WRITER_FRAGMENT - 1520};
    const std::size_t at[] = {12 + 4 + filler.size(), 12, 12};
    Bytes joined;
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const Bytes& p = sink.packets[k];
        ASSERT_EQ(p.size(), at[k] + 4 + lengths[k]);
        EXPECT_EQ(rtpFields(p).marker, k == 2);
        EXPECT_EQ(rtpFields(p).timestamp, 1234u);
        EXPECT_EQ(parse(headerAt(p, at[k])), (Header{k > 0, k < 2, VCD_TransparentDataTag, 3, lengths[k]}));
        joined.insert(joined.end(), p.begin() + at[k] + 4, p.end());
    }
    EXPECT_EQ(joined, payload);
}

TEST_F(RtpEncoderTest, FirstPacketHeaderAndSequenceWrap) {
    ASSERT_TRUE(encoder.beginFrame(90000, 0));
    ASSERT_TRUE(encoder.putAlarmFlags(1));
    ASSERT_TRUE(encoder.endFrame());
    encoder.setSequenceNumber(0xFFFF);
    ASSERT_TRUE(encoder.beginFrame(93600, 0));
    ASSERT_TRUE(encoder.putAlarmFlags(2));
    ASSERT_TRUE(encoder.endFrame());
    ASSERT_EQ(sink.packets.size(), 2u);
    const RtpFields first = rtpFields(sink.packets[0]);
    EXPECT_EQ(first.version, 2);
    EXPECT_EQ(first.payloadType, 98);
    EXPECT_EQ(first.sequence, 1);
    EXPECT_TRUE(first.marker);
    EXPECT_EQ(first.timestamp, 90000u);
    EXPECT_EQ(first.ssrc, 0xFFFFFFFFu);
    EXPECT_EQ(sink.packets[0][0], 0x80);  // no padding, extension or CSRC
    EXPECT_EQ(rtpFields(sink.packets[1]).sequence, 0);
    EXPECT_EQ(encoder.getSequenceNumber(), 0);
}

TEST_F(RtpEncoderTest, SyncInfoNeverStraddlesTwoPackets) {
    for (const std::uint16_t id : {VCD_SyncInfoTag, VCD_SyncInfo2Tag}) {
        SCOPED_TRACE(id);
        sink.packets.clear();
        ASSERT_TRUE(encoder.beginFrame(1, 0));
        // Leaves exactly 12 bytes of the packet.
        const Bytes filler = pattern(VCD_RTP_MAX_PAYLOAD - 12 - 4);
        ASSERT_TRUE(encoder.putTag(VCD_TransparentDataTag, filler.data(), static_cast<std::uint32_t>(filler.size())));
        EXPECT_EQ(encoder.packetEncoder().remainingPayload().bytesLeft(), 12u);
        ASSERT_TRUE(id == VCD_SyncInfoTag ? encoder.putSyncInfo(5, VCDTimeWords{6, 7})
                                          : encoder.putSyncInfoTag75(5, VCDTimeWords{6, 7}));
        ASSERT_EQ(sink.packets.size(), 1u);
        EXPECT_FALSE(rtpFields(sink.packets[0]).marker);
        ASSERT_TRUE(encoder.endFrame());
        ASSERT_EQ(sink.packets.size(), 2u);
        const Bytes& second = sink.packets[1];
        ASSERT_EQ(second.size(), 12 + 16u);
        EXPECT_EQ(parse(headerAt(second, 12)), (Header{false, false, id, 0, 12}));
        EXPECT_TRUE(rtpFields(second).marker);
    }
}

TEST_F(RtpEncoderTest, OtherTagsFillThePacketToTheEnd) {
    ASSERT_TRUE(encoder.beginFrame(1, 0));
    const Bytes filler = pattern(VCD_RTP_MAX_PAYLOAD - 12 - 4);
    ASSERT_TRUE(encoder.putTag(VCD_TransparentDataTag, filler.data(), static_cast<std::uint32_t>(filler.size())));
    ASSERT_TRUE(encoder.putStdEvent1(1, 2, 3));
    ASSERT_EQ(sink.packets.size(), 1u);
    // 8 payload bytes in the first packet, 4 in the second.
    EXPECT_EQ(parse(headerAt(sink.packets[0], 12 + 4 + filler.size())),
              (Header{false, true, VCD_StdEvent1Tag, 0, 8}));
}

TEST_F(RtpEncoderTest, AnEmptyFrameSendsNothing) {
    ASSERT_TRUE(encoder.beginFrame(1, 0));
    EXPECT_TRUE(encoder.endFrame());
    EXPECT_TRUE(encoder.packetEncoder().flushPacket(false));
    EXPECT_TRUE(sink.packets.empty());
    EXPECT_EQ(encoder.getSequenceNumber(), 0);
}

TEST_F(RtpEncoderTest, DiscardPacketDropsThePendingPayload) {
    ASSERT_TRUE(encoder.beginFrame(1, 0));
    ASSERT_TRUE(encoder.putAlarmFlags(3));
    EXPECT_TRUE(encoder.discardPacket());
    ASSERT_TRUE(encoder.putAlarmFlags(4));
    ASSERT_TRUE(encoder.endFrame());
    ASSERT_EQ(sink.packets.size(), 1u);
    EXPECT_EQ(sink.packets[0].size(), 12 + 6u);
    EXPECT_EQ(sink.packets[0][16], 0x20);  // flags 4: bit 2 first byte
}

TEST_F(RtpEncoderTest, PacketsWithoutSinkStillCountTheirSequence) {
    encoder.setPacketSink(nullptr);
    ASSERT_TRUE(encoder.beginFrame(1, 0));
    ASSERT_TRUE(encoder.putAlarmFlags(3));
    ASSERT_TRUE(encoder.endFrame());
    EXPECT_EQ(encoder.getSequenceNumber(), 1);
}

TEST_F(RtpEncoderTest, TagsReadBackThroughTheRtpDecoder) {
    std::uint8_t buffer[VCD_READER_BUFFER_SIZE];
    C_VCDLayerDecoder_RTP decoder(BitWriter(buffer, sizeof buffer));
    ASSERT_TRUE(encoder.beginFrame(777, 1));
    const Bytes big = pattern(VCD_MAX_WRITER_FRAGMENT);
    ASSERT_TRUE(encoder.putFrameInfo(0, 704, 576, 0));
    ASSERT_TRUE(encoder.putTag(VCD_TransparentDataTag, big.data(), VCD_MAX_WRITER_FRAGMENT));
    ASSERT_TRUE(encoder.putSyncInfo(777, VCDTimeWords{1, 2}));
    ASSERT_TRUE(encoder.endFrame());
    ASSERT_EQ(sink.packets.size(), 2u);
    std::vector<std::pair<std::uint16_t, Bytes>> tags;
    for (const Bytes& p : sink.packets) {
        decoder.decodePacket(p.data(), static_cast<std::uint32_t>(p.size()));
        while (decoder.hasTag()) {
            tags.emplace_back(decoder.getTagId(),
                              Bytes(decoder.getTagData(), decoder.getTagData() + decoder.getTagLength()));
            EXPECT_EQ(decoder.getLayer(), 1);
            decoder.nextTag();
        }
    }
    EXPECT_EQ(decoder.getErrorFlags(), 0u);
    ASSERT_EQ(tags.size(), 3u);
    EXPECT_EQ(tags[0].first, VCD_FrameInfoTag);
    EXPECT_EQ(tags[1].first, VCD_TransparentDataTag);
    EXPECT_EQ(tags[1].second, big);
    EXPECT_EQ(tags[2].first, VCD_SyncInfoTag);
    EXPECT_TRUE(decoder.getMarker());
}

// The tags a reader with the usual buffer gives for the packets, and its
// error flags.
struct ReadBack {
    std::vector<std::pair<std::uint16_t, Bytes>> tags;
    std::uint32_t errors;
};
ReadBack readBack(const std::vector<Bytes>& packets) {
    std::uint8_t buffer[VCD_READER_BUFFER_SIZE];
    C_VCDLayerDecoder_RTP decoder(BitWriter(buffer, sizeof buffer));
    ReadBack r;
    for (const Bytes& p : packets) {
        decoder.decodePacket(p.data(), static_cast<std::uint32_t>(p.size()));
        for (; decoder.hasTag(); decoder.nextTag()) {
            r.tags.emplace_back(decoder.getTagId(),
                                Bytes(decoder.getTagData(), decoder.getTagData() + decoder.getTagLength()));
        }
    }
    r.errors = decoder.getErrorFlags();
    return r;
}

// A filler of every length that leaves room in the first packet, the tag
// under test, then full packets of small tags: what either encoder accepts
// a reader gives back whole; a longer tag is refused and nothing of it sent.
TEST(LayerEncoders, EveryTagTheyPutReadsBackAtEveryOffset) {
    struct Case {
        std::uint32_t length;
        bool put;
    };
    const Case cases[] = {{VCD_MAX_WRITER_FRAGMENT, true}, {VCD_MAX_WRITER_FRAGMENT + 1, false}, {2700, false},
                          {3990, false}};
    const Bytes small = pattern(100);
    for (const Case& c : cases) {
        const Bytes payload = pattern(c.length);
        for (std::uint32_t filler = 1; filler <= VCD_RTP_MAX_PAYLOAD - 4; ++filler) {
            SCOPED_TRACE(testing::Message() << c.length << " behind " << filler);
            const Bytes fill(filler, 0x77);
            std::vector<std::uint16_t> expected = {VCD_IgnoreTag};
            if (c.put) expected.push_back(VCD_TransparentDataTag);
            expected.insert(expected.end(), 40, VCD_StdEvent1Tag);

            Bytes scratch(8192);
            PacketCollector rtpSink;
            C_VCDLayerEncoder_RTP rtp(BitWriter(scratch.data(), static_cast<std::uint32_t>(scratch.size())));
            rtp.setPacketSink(&rtpSink);
            Bytes buffer(16384);
            PlainLayerEncoder plain(BitWriter(buffer.data(), static_cast<std::uint32_t>(buffer.size())));
            for (C_VCDLayerEncoder* encoder : {static_cast<C_VCDLayerEncoder*>(&rtp),
                                               static_cast<C_VCDLayerEncoder*>(&plain)}) {
                ASSERT_TRUE(encoder->beginFrame(5, 1));
                ASSERT_TRUE(encoder->putTag(VCD_IgnoreTag, fill.data(), filler));
                EXPECT_EQ(encoder->putTag(VCD_TransparentDataTag, payload.data(), c.length), c.put);
                for (int k = 0; k < 40; ++k) ASSERT_TRUE(encoder->putTag(VCD_StdEvent1Tag, small.data(), 100));
                ASSERT_TRUE(encoder->endFrame());
            }
            PacketCollector plainSink;
            C_VCDPacketEncoder packets;
            packets.setSink(&plainSink);
            ASSERT_TRUE(packets.sendBuffer(plain));

            for (const std::vector<Bytes>* sent : {&rtpSink.packets, &plainSink.packets}) {
                const ReadBack r = readBack(*sent);
                EXPECT_EQ(r.errors, 0u);
                std::vector<std::uint16_t> ids;
                for (const auto& [id, bytes] : r.tags) {
                    ids.push_back(id);
                    if (id == VCD_TransparentDataTag) {
                        EXPECT_TRUE(bytes == payload);
                    }
                }
                ASSERT_EQ(ids, expected);
            }
        }
    }
}

// ---- packet encoder ----

TEST(PacketEncoder, SendBufferSlicesAnotherEncodersTags) {
    Bytes buffer(8000);
    PlainLayerEncoder plain(BitWriter(buffer.data(), 8000));
    const Bytes payload = pattern(VCD_MAX_WRITER_FRAGMENT);
    ASSERT_TRUE(plain.putFrameInfo(0, 704, 576, 0));
    ASSERT_TRUE(plain.putTag(VCD_TransparentDataTag, payload.data(), VCD_MAX_WRITER_FRAGMENT));
    ASSERT_TRUE(plain.putAlarmFlags(5));
    ASSERT_TRUE(plain.putTag(VCD_TransparentDataTag, payload.data(), VCD_MAX_WRITER_FRAGMENT));
    const Bytes written = plain.bytes();

    PacketCollector sink;
    C_VCDPacketEncoder packets;
    EXPECT_FALSE(packets.sendBuffer(plain));  // no sink
    packets.setSink(&sink);
    packets.setTimestamp(42);
    ASSERT_TRUE(packets.sendBuffer(plain));
    ASSERT_EQ(sink.packets.size(), (written.size() + 1423) / 1424);
    Bytes joined;
    for (std::size_t k = 0; k < sink.packets.size(); ++k) {
        const RtpFields f = rtpFields(sink.packets[k]);
        EXPECT_EQ(f.sequence, k + 1);
        EXPECT_EQ(f.marker, k + 1 == sink.packets.size());
        EXPECT_EQ(f.timestamp, 42u);
        joined.insert(joined.end(), sink.packets[k].begin() + 12, sink.packets[k].end());
    }
    EXPECT_EQ(joined, written);

    // The largest fragment arrives whole at a reader with the usual buffer.
    std::uint8_t readerBuffer[VCD_READER_BUFFER_SIZE];
    C_VCDLayerDecoder_RTP decoder(BitWriter(readerBuffer, sizeof readerBuffer));
    std::vector<std::uint16_t> ids;
    for (const Bytes& p : sink.packets) {
        decoder.decodePacket(p.data(), static_cast<std::uint32_t>(p.size()));
        for (; decoder.hasTag(); decoder.nextTag()) {
            ids.push_back(decoder.getTagId());
            if (decoder.getTagId() == VCD_TransparentDataTag) {
                EXPECT_EQ(Bytes(decoder.getTagData(), decoder.getTagData() + decoder.getTagLength()), payload);
            }
        }
    }
    EXPECT_EQ(decoder.getErrorFlags(), 0u);
    EXPECT_EQ(ids, (std::vector<std::uint16_t>{VCD_FrameInfoTag, VCD_TransparentDataTag, VCD_AlarmFlagsTag,
                                               VCD_TransparentDataTag}));
}

TEST(PacketEncoder, SendBufferFlushesWhatIsPendingFirst) {
    Bytes buffer(64);
    PlainLayerEncoder plain(BitWriter(buffer.data(), 64));
    PacketCollector sink;
    C_VCDPacketEncoder packets;
    packets.setSink(&sink);
    EXPECT_TRUE(packets.sendBuffer(plain));  // nothing written
    EXPECT_TRUE(sink.packets.empty());
    ASSERT_TRUE(packets.appendBytes("abc", 3));
    ASSERT_TRUE(plain.putAlarmFlags(1));
    ASSERT_TRUE(packets.sendBuffer(plain));
    ASSERT_EQ(sink.packets.size(), 2u);
    EXPECT_FALSE(rtpFields(sink.packets[0]).marker);
    EXPECT_EQ(sink.packets[0].size(), 15u);
    EXPECT_TRUE(rtpFields(sink.packets[1]).marker);
}

TEST(PacketEncoder, AppendBytesSendsFullPackets) {
    PacketCollector sink;
    C_VCDPacketEncoder packets;
    packets.setSink(&sink);
    const Bytes data = pattern(3000);
    ASSERT_TRUE(packets.appendBytes(data.data(), 3000));
    // A full packet waits until more bytes come, so the frame's last packet
    // can still take the marker.
    ASSERT_EQ(sink.packets.size(), 2u);
    EXPECT_EQ(packets.pendingLength(), 3000 - 2 * 1424u);
    ASSERT_TRUE(packets.appendBytes(data.data(), 1424 - (3000 - 2 * 1424)));
    EXPECT_EQ(sink.packets.size(), 2u);
    EXPECT_EQ(packets.remainingPayload().bytesLeft(), 0u);
    ASSERT_TRUE(packets.flushPacket(true));
    EXPECT_EQ(sink.packets.size(), 3u);
}

TEST(PacketEncoder, WriteRtpHeaderNeedsTwelveBytes) {
    std::uint8_t out[12];
    BitWriter shortWriter(out, 11);
    EXPECT_FALSE(writeRTPHeader(shortWriter, 1, 2, true));
    EXPECT_EQ(shortWriter.bytePosition(), 0u);
    BitWriter w(out, 12);
    ASSERT_TRUE(writeRTPHeader(w, 0x1234, 0x01020304, true));
    EXPECT_EQ(Bytes(out, out + 12),
              (Bytes{0x80, 0xE2, 0x12, 0x34, 0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(PacketEncoder, PacketAreaIsAligned) {
    C_VCDPacketEncoder packets;
    PacketCollector sink;
    packets.setSink(&sink);
    struct Probe final : VCDPacketSink {
        void receivePacket(const std::uint8_t* bytes, std::uint32_t) override {
            address = reinterpret_cast<std::uintptr_t>(bytes);
        }
        std::uintptr_t address = 1;
    } probe;
    packets.setSink(&probe);
    EXPECT_TRUE(packets.appendBytes("x", 1));
    EXPECT_TRUE(packets.flushPacket(false));
    EXPECT_EQ(probe.address % 128, 0u);
}

TEST(CreateVCDLayerEncoderRtp, AllocatesTrackedAndFailsCleanly) {
    std::uint8_t scratch[64];
    trackedAllocHook::reset();
    C_VCDLayerEncoder_RTP* encoder = createVCDLayerEncoder_RTP(BitWriter(scratch, 64));
    ASSERT_NE(encoder, nullptr);
    EXPECT_STREQ(trackedAllocHook::lastAlloc().source, "src/common/share/vcd/VCDEncoder");
    EXPECT_EQ(trackedAllocHook::lastAlloc().line, 458);
    destroyVCDLayerEncoder_RTP(encoder);
    EXPECT_STREQ(trackedAllocHook::lastFree().source, "src/common/share/vcd/VCDEncoder");
    EXPECT_EQ(trackedAllocHook::lastFree().line, 458);
    {
        TrackedAllocFailure failure;
        EXPECT_EQ(createVCDLayerEncoder_RTP(BitWriter(scratch, 64)), nullptr);
    }
    EXPECT_TRUE(oom::sweep([&] {
        C_VCDLayerEncoder_RTP* made = createVCDLayerEncoder_RTP(BitWriter(scratch, 64));
        destroyVCDLayerEncoder_RTP(made);
        return made != nullptr;
    }));
    trackedAllocHook::reset();
}

}  // namespace
