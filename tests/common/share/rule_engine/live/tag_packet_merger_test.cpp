/*
 * Checks how generated tags are removed from camera packets and how new ones are packed behind the
 * camera's own. Packets are built byte by byte, run through stripGeneratedTags or the merger, and
 * turned back into short text by tagList for comparison. The merger queues packets on append and
 * merge, and passes them to the Recorder on flush or when the queue overflows. References are part
 * of the contract: the output drops one for each packet it gets, which is how pooled packets
 * return and camera packets stay with their owner.
 */
#include "common/share/rule_engine/live/tag_packet_merger.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/foundation/big_endian.h"
#include "common/foundation/trace_log_testing.h"
#include "common/foundation/tracked_memory.h"
#include "common/share/vcd/metadata/vcd_tags.h"
#include "support/vcd_packet_builder.h"

namespace {

using vcdtest::Bytes;
using vcdtest::PacketBuilder;
using vcdtest::RtpHeader;

// The tags of a packet as "id/length" with "c" for a continuation and "m"
// when more fragments follow, and "!" for bytes that form no tag.
std::string tagList(const std::uint8_t* data, std::uint32_t length, std::uint32_t offset = 12) {
    std::string out;
    while (offset < length) {
        // The loop condition keeps offset below length, so the unsigned difference cannot wrap.
        // Fewer than four bytes cannot hold a header.
        if (length - offset < 4) return out + " !";
        const std::uint32_t h = bigEndian::load32(data + offset);
        const std::uint32_t n = h & VCD_TAG_MAX_LENGTH;
        out += (out.empty() ? "" : " ") + std::to_string((h >> 16) & VCD_TAG_MAX_ID) + "/" + std::to_string(n) +
               ((h & VCD_TAG_CONTINUATION) != 0 ? "c" : "") + ((h & VCD_TAG_MORE) != 0 ? "m" : "") +
               (((h >> 12) & VCD_TAG_MAX_LAYER) != 0 ? "L" + std::to_string((h >> 12) & VCD_TAG_MAX_LAYER) : "");
        // The header is already in the text, so a tag that claims too much shows as "38/40 !" and
        // the walk ends before reading past the packet.
        if (n > length - offset - 4) return out + " !";
        offset += 4 + n;
    }
    return out;
}

void fill(C_RTPPacket& p, const Bytes& bytes) {
    EXPECT_TRUE(p.assign(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
}

// One CSRC entry and one extension word move the first tag from byte 12 to 12 + 4 + 4 + 4 = 24.
RtpHeader withCsrcAndExtension() {
    RtpHeader h;
    h.csrcs = {7};
    h.extension = true;
    h.extensionWords = {1};
    return h;
}

RtpHeader markedAt(std::uint32_t timestamp) {
    RtpHeader h;
    h.marker = true;
    h.timestamp = timestamp;
    return h;
}

TEST(StripGeneratedTags, GeneratedTagsBecomeIgnoreAndATrailingRunIsCut) {
    struct Case {
        const char* name;
        PacketBuilder packet;
        const char* expected;
    };
    const Bytes two{1, 2};
    // A generated tag in front of a camera tag can only be renamed to id 9, since cutting it would
    // move the rest. In the damaged packet 38 claims 40 bytes that are not there: 17 was renamed
    // before the walk stopped, while 38 keeps its id.
    const Case cases[] = {
        {"camera tags only", PacketBuilder(RtpHeader{}).tag(1, {0, 0, 1, 0, 1}).tag(4, two), "1/5 4/2"},
        {"generated in the middle", PacketBuilder(RtpHeader{}).tag(17, two).tag(4, two).tag(38, two),
         "9/2 4/2"},
        {"every generated id at the end",
         PacketBuilder(RtpHeader{}).tag(4, two).tag(16, two).tag(17, two).tag(32, two).tag(38, two).tag(60, two).tag(
             254, two),
         "4/2"},
        {"only generated tags", PacketBuilder(RtpHeader{}).tag(60, two).tag(254, {}), ""},
        {"fragment bits and layer kept",
         PacketBuilder(RtpHeader{}).fragment(17, two, 3, true, true).tag(5, two), "9/2cmL3 5/2"},
        {"a damaged tag stops the walk, nothing is cut",
         PacketBuilder(RtpHeader{}).tag(4, two).tag(17, two).header(vcdtest::tagHeader(38, 40)), "4/2 9/2 38/40 !"},
        {"behind CSRCs and an extension",
         PacketBuilder(withCsrcAndExtension()).tag(4, two).tag(32, two),
         "4/2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        C_RTPPacket p;
        fill(p, c.packet.bytes());
        stripGeneratedTags(p);
        std::uint32_t offset = 0;
        // The header length varies between the cases, so the offset is asked from the packet and
        // not taken as 12.
        ASSERT_TRUE(p.payloadOffset(offset));
        EXPECT_EQ(tagList(p.data(), p.length(), offset), c.expected);
    }
}

// Copies of what reached the output: tags, marker, timestamp, sequence.
struct Recorder : C_MergedPacketOutput {
    struct Out {
        std::string tags;
        bool marker;
        std::uint32_t timestamp;
        std::uint32_t ssrc;
    };
    std::vector<Out> out;
    void emitPacket(C_RTPPacket* p) override {
        // Everything is copied before the reference is dropped, as the packet may go back to the
        // pool and be reused after that.
        out.push_back({tagList(p->data(), p->length()), p->marker(), p->timestamp(), p->ssrc()});
        p->dropReference();
    }
};

class MergerTest : public testing::Test {
protected:
    void SetUp() override {
        traceLogTest::reset();
        traceLogTest::capture();
        // Created after the trace capture is on, and handed the recorder by address; TearDown
        // destroys it while that member is still alive.
        merger = createTracked<C_SimpleVCDTagpacketMerger>("merger_test", __LINE__, &recorder);
        ASSERT_NE(merger, nullptr);
    }
    void TearDown() override {
        destroyTracked("merger_test", __LINE__, merger);
        traceLogTest::reset();
    }
    static void fillTag(C_VCDTagPacket& t, std::uint16_t id, std::uint32_t payloadLength) {
        const Bytes payload(payloadLength, 0x5A);
        EXPECT_TRUE(t.setTag(id, payload.data(), payloadLength));
    }

    Recorder recorder;
    C_SimpleVCDTagpacketMerger* merger = nullptr;
};

TEST_F(MergerTest, TagsFillTheLastPacketThenFreshOnesAndOnlyTheLastCarriesTheMarker) {
    struct Case {
        const char* name;
        std::uint32_t cameraPayload;  // bytes of one camera tag (id 4) already queued; 0: no camera packet
        std::vector<std::uint32_t> tags;  // payload lengths of generated tags (id 17)
        std::vector<std::string> expected;
    };
    // A packet ends at 1436 bytes, 12 of them header. In the last case 1436 - 12 - 4 - 1000 = 420
    // bytes are left, so 416 of payload go there, a fresh packet takes 1420, and 2000 - 416 - 1420
    // = 164 remain.
    const Case cases[] = {
        {"into the camera packet", 100, {12}, {"4/100 17/12"}},
        {"no camera packet", 0, {12}, {"17/12"}},
        {"an empty payload", 100, {0}, {"4/100 17/0"}},
        // 1436 - 12 - 4 - 1380 = 40 bytes left: a 12-byte tag fits, the next
        // needs min(32, 16 + 4) = 20 of 24.
        {"exactly full", 1380, {12, 16}, {"4/1380 17/12 17/16"}},
        // 40 left: room - 4 bytes of the payload here, the rest behind.
        {"fragmented when the room is at least 32", 1380, {60}, {"4/1380 17/36m", "17/24c"}},
        // 24 left: below min(32, 44), so the whole tag goes to a fresh packet.
        {"fresh packet when the room is small", 1396, {40}, {"4/1396", "17/40"}},
        // A fresh packet holds 1424 bytes of tags: a header and 1420 bytes.
        {"larger than a whole packet", 0, {2000}, {"17/1420m", "17/580c"}},
        {"over three packets", 1000, {2000}, {"4/1000 17/416m", "17/1420cm", "17/164c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.out.clear();
        C_RTPPacket camera;
        if (c.cameraPayload != 0) {
            // The camera packet comes with the marker set, so the cases that add packets behind it
            // also show that the marker is taken off again.
            fill(camera, PacketBuilder(markedAt(5)).tag(4, Bytes(c.cameraPayload, 1)).bytes());
            merger->append(&camera);
        }
        for (std::uint32_t n : c.tags) {
            C_VCDTagPacket2048 t;
            fillTag(t, 17, n);
            ASSERT_TRUE(merger->merge(t, 777));
        }
        // The queue holds a pointer to the local camera packet, so it has to be emptied before
        // this round ends.
        merger->flush();
        std::vector<std::string> tags;
        for (std::size_t i = 0; i < recorder.out.size(); ++i) {
            tags.push_back(recorder.out[i].tags);
            EXPECT_EQ(recorder.out[i].marker, i + 1 == recorder.out.size()) << i;
            if (i > 0 || c.cameraPayload == 0) {
                // Fresh packets take the time passed to merge and an SSRC of all ones; a camera
                // packet's own values are not compared.
                EXPECT_EQ(recorder.out[i].timestamp, 777u);
                EXPECT_EQ(recorder.out[i].ssrc, 0xFFFFFFFFu);
            }
        }
        EXPECT_EQ(tags, c.expected);
        EXPECT_EQ(merger->queued(), 0u);
        EXPECT_EQ(merger->freeCount(), C_SimpleVCDTagpacketMerger::poolSize) << "pooled packets came back";
        if (c.cameraPayload != 0) {
            // The recorder has dropped one reference by now. A count of 1 means that append had
            // taken its own and the test's is untouched.
            EXPECT_EQ(camera.references(), 1u) << "the queue's reference was handed on";
        }
    }
}

TEST_F(MergerTest, RefusalsAndARunDryPoolAreTraced) {
    C_VCDTagPacket2048 empty;  // length 0: no header
    EXPECT_FALSE(merger->merge(empty, 0));
    EXPECT_NE(traceLogTest::captured().find("ERROR in coding of tagPacket!\n"), std::string::npos);

    // Each tag fills a packet of its own.
    C_VCDTagPacket2048 big;
    // 1420 bytes and the 4-byte header fill the 1424 bytes of a fresh packet, so no two tags share
    // one and each merge uses up one pool entry.
    fillTag(big, 17, 1420);
    for (std::uint32_t i = 0; i < C_SimpleVCDTagpacketMerger::poolSize; ++i) ASSERT_TRUE(merger->merge(big, 0));
    EXPECT_EQ(merger->freeCount(), 0u);
    EXPECT_FALSE(merger->merge(big, 0));
    EXPECT_NE(traceLogTest::captured().find("C_SimpleVCDTagpacketMerger ERROR: not enough packets available!"),
              std::string::npos);
    merger->clear();
    EXPECT_EQ(merger->queued(), 0u);
    EXPECT_EQ(merger->freeCount(), C_SimpleVCDTagpacketMerger::poolSize);
    // This also shows that the pool ran dry before the queue was full, as an overflow would have
    // sent packets.
    EXPECT_TRUE(recorder.out.empty()) << "clear sends nothing";
}

TEST_F(MergerTest, AFullQueueIsFlushedEarlyAndTheFrameGoesOn) {
    // Sized once and never grown: the queue keeps pointers to the elements, which a reallocation
    // would leave dangling.
    std::vector<C_RTPPacket> camera(C_SimpleVCDTagpacketMerger::queueCapacity + 1);
    for (C_RTPPacket& p : camera) merger->append(&p);
    EXPECT_NE(traceLogTest::captured().find("QUEUE OVERFLOW!!!! MUST NEVER HAPPEN!!!\n"), std::string::npos);
    // The append that finds the queue full sends all the queued packets first, with the marker on
    // the last of them, and then queues its own packet. That leaves one for the flush below.
    ASSERT_EQ(recorder.out.size(), C_SimpleVCDTagpacketMerger::queueCapacity);
    EXPECT_TRUE(recorder.out.back().marker);
    EXPECT_EQ(merger->queued(), 1u);
    merger->flush();
    EXPECT_EQ(recorder.out.size(), C_SimpleVCDTagpacketMerger::queueCapacity + 1);
}

}  // namespace
