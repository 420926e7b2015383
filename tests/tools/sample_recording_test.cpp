// The committed sample recording: RTP as capture tools read it, made
// exactly by its generator, and dumped as the committed golden text.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/capture/capture_file.h"
#include "common/foundation/big_endian.h"
#include "common/share/vcd/metadata/layer_decoder_rtp.h"
#include "common/share/vcd/metadata/object_decoder.h"
#include "common/share/vcd/metadata/dump/stream_dump.h"
#include "common/share/vcd/metadata/vcd_tags.h"
#include "support/run_program.h"
#include "support/temporary_folder.h"

namespace {

const std::string kRecording = std::string(GUNWALE_SOURCE_DIR) + "/data/samples/mob-scene.pcap";
const std::string kGolden = std::string(GUNWALE_TEST_DATA_DIR) + "/mob-scene-2s.dump.txt";
const std::string kGenerator = std::string(GUNWALE_BINARY_DIR) + "/tools/make_sample_recording";
const std::string kGunwale = std::string(GUNWALE_BINARY_DIR) + "/tools/gunwale";

// A failed read marks the test as failed but still returns what the vector holds, because
// ASSERT_TRUE cannot be used in a function that returns a value.
std::vector<capture::RtpPacket> recording() {
    std::vector<capture::RtpPacket> packets;
    std::string error;
    EXPECT_TRUE(capture::readAllRtpPackets(kRecording, {}, packets, error)) << error;
    return packets;
}

// The timestamp fills bytes 4 to 7 of the RTP header, so the packet must hold at least 8 bytes;
// nothing here checks that.
std::uint32_t rtpTimestamp(const capture::RtpPacket& p) { return bigEndian::load32(p.bytes.data() + 4); }

TEST(SampleRecording, ReadsAsRtpInCaptureTools) {
    const auto packets = recording();
    ASSERT_FALSE(packets.empty());
    std::uint16_t expectedSequence = 1;
    std::uint32_t frames = 0;
    for (std::size_t i = 0; i < packets.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& b = packets[i].bytes;
        ASSERT_GE(b.size(), 12u);
        // Together the next two checks pin the first byte to 0x80: shifted right by 6 it gives 2,
        // and its low six bits are 0.
        EXPECT_EQ(b[0] >> 6, 2);             // version
        EXPECT_EQ(b[0] & 0x3F, 0);           // no padding, extension or CSRC
        EXPECT_EQ(b[1] & 0x7F, 98);          // payload type
        EXPECT_EQ(bigEndian::load16(b.data() + 2), expectedSequence);
        // The cast keeps the count in 16 bits, so 65535 is followed by 0 as in RTP.
        expectedSequence = static_cast<std::uint16_t>(expectedSequence + 1);
        EXPECT_EQ(bigEndian::load32(b.data() + 8), 0xFFFFFFFFu);  // SSRC
        EXPECT_EQ(packets[i].sourcePort, 50000);
        EXPECT_EQ(packets[i].destinationPort, 50002);
        const bool marker = (b[1] & 0x80) != 0;
        // A frame ends where the next packet has another timestamp, or at the end of the capture.
        // Comparing for equality checks both ways: no frame without a marker, and no marker in
        // mid-frame.
        const bool lastOfFrame = i + 1 == packets.size() || rtpTimestamp(packets[i + 1]) != rtpTimestamp(packets[i]);
        EXPECT_EQ(marker, lastOfFrame);
        if (lastOfFrame) {
            ++frames;
            if (i + 1 < packets.size()) {
                // One frame at 25 per second on a 90000 Hz clock is 90000 / 25 = 3600 ticks. The
                // unsigned difference stays right when the timestamp wraps, as from 0xFFFFF1F0 to
                // 0.
                EXPECT_EQ(rtpTimestamp(packets[i + 1]) - rtpTimestamp(packets[i]), 3600u);
            }
        }
        if (i > 0) {
            const auto& p = packets[i - 1];
            // Seconds and microseconds are joined into one count, so 1.999999 s before 2.000000 s
            // compares as 1999999 <= 2000000. Equal times pass.
            EXPECT_LE(p.seconds * 1000000 + p.microseconds, packets[i].seconds * 1000000 + packets[i].microseconds);
        }
    }
    EXPECT_EQ(frames, 30u * 25u);
    EXPECT_GT(packets.size(), frames);  // some frames need two packets
}

// What the scene must show: every frame opened and closed, the victim's
// track ending, the man-overboard alarm raised and kept.
TEST(SampleRecording, DecodesCleanlyAndRaisesTheAlarm) {
    const auto packets = recording();
    std::vector<std::uint8_t> buffer(4000);
    // One decoder takes all packets in order, because a tag may go on in the next packet. It works
    // in the buffer declared above, which therefore has to outlive it.
    C_VCDLayerDecoder_RTP decoder(BitWriter(buffer.data(), 4000));
    auto object = std::make_unique<C_VCDObjectDecoder>();
    std::map<std::uint16_t, int> tags;
    int firstAlarmFrame = -1;
    // Starting at -1 makes the first frame info tag open frame 0.
    int frame = -1;
    bool alarmDropped = false;
    bool victimRemoved = false;
    for (const auto& p : packets) {
        decoder.decodePacket(p.bytes.data(), static_cast<std::uint32_t>(p.bytes.size()));
        for (; decoder.hasTag(); decoder.nextTag()) {
            ++tags[decoder.getTagId()];
            // Counting comes before the alarm check, so an alarm tag is credited to the frame
            // whose info tag came last.
            if (decoder.getTagId() == VCD_FrameInfoTag) ++frame;
            if (decoder.getTagId() == VCD_AlarmFlagsTag) {
                std::uint32_t flags = 0;
                ASSERT_TRUE(decoder.decodeAlarmFlags(flags));
                if ((flags & 1) != 0 && firstAlarmFrame < 0) firstAlarmFrame = frame;
                // A clear bit counts as a drop only after the alarm has been raised; before that
                // it is the normal state.
                if ((flags & 1) == 0 && firstAlarmFrame >= 0) alarmDropped = true;
            }
            if (decoder.getTagId() == VCD_ObjectPropTag) {
                BitReader payload;
                decoder.getTagReader(payload);
                EXPECT_TRUE(object->decode(payload));
                // The track counts as ended once a record of object 4 carries flag 0x10.
                if (object->getObjectId() == 4 && (object->getObjectFlags() & 0x10) != 0) victimRemoved = true;
            }
        }
        EXPECT_EQ(decoder.getErrorFlags(), 0u);
    }
    EXPECT_EQ(tags[VCD_FrameInfoTag], 750);
    EXPECT_EQ(tags[VCD_SyncInfoTag], 750);
    // Indexing the map yields 0 for a tag that never came, so a missing kind fails the check below
    // under its own id.
    for (std::uint16_t id : {VCD_ObjectPropTag, VCD_TrajectoryTag, VCD_CompressedMotionMapTag,
                             VCD_CompressedBlockTrackingMapPolarTag, VCD_MotionMapTag, VCD_BlockTrackingMapPolarTag,
                             VCD_BlockTrackingMapTag, VCD_EventStateTag, VCD_AlarmChangesTag, VCD_ObjectStateTag}) {
        EXPECT_GT(tags[id], 0) << id;
    }
    // Both bounds are exclusive: the alarm must first appear in frames 376 to 424, between 15 and
    // 17 seconds into the scene.
    EXPECT_GT(firstAlarmFrame, 25 * 15);
    EXPECT_LT(firstAlarmFrame, 25 * 17);
    EXPECT_FALSE(alarmDropped);
    EXPECT_TRUE(victimRemoved);
}

TEST(SampleRecording, IsExactlyWhatItsGeneratorMakes) {
    testsupport::TemporaryFolder folder;
    const std::string made = folder / "mob-scene.pcap";
    const auto run = testsupport::runProgram(kGenerator, {"--seconds", "30", "--seed", "20240601", made}, folder.path());
    ASSERT_EQ(run.exitCode, 0) << run.standardError;
    // A change of an encoder's choices changes the recording: remake it with
    // data/samples/make_mob_scene.sh and the golden dump with
    // tests/tools/data/make_mob_scene_golden.sh.
    EXPECT_TRUE(testsupport::readFile(made) == testsupport::readFile(kRecording))
        << "remake with data/samples/make_mob_scene.sh";
}

TEST(SampleRecording, FirstTwoSecondsDumpAsTheGoldenText) {
    const std::string golden = testsupport::readFile(kGolden);
    // An empty golden text would match an empty dump and prove nothing.
    ASSERT_FALSE(golden.empty());

    // Regenerated: a two-second recording through gunwale dump.
    testsupport::TemporaryFolder folder;
    const std::string made = folder / "two-seconds.pcap";
    const std::string text = folder / "two-seconds.txt";
    // No seed is passed, yet the committed recording must give the same text below, so the
    // generator's default has to produce the same first two seconds as the seed of the full
    // recording.
    auto run = testsupport::runProgram(kGenerator, {"--seconds", "2", made}, folder.path());
    ASSERT_EQ(run.exitCode, 0) << run.standardError;
    run = testsupport::runProgram(kGunwale, {"dump", made, text}, folder.path());
    ASSERT_EQ(run.exitCode, 0) << run.standardError;
    EXPECT_TRUE(testsupport::readFile(text) == golden) << "remake with tests/tools/data/make_mob_scene_golden.sh";

    // The committed recording's first 50 frames give the same text.
    std::ostringstream out;
    auto dump = std::make_unique<C_VCDStreamDump>();
    // The log has to be open before the first packet is dumped; the stream is declared before the
    // dump and so outlives it.
    dump->openLog(out);
    const auto packets = recording();
    const std::uint32_t first = rtpTimestamp(packets.front());
    for (const auto& p : packets) {
        // Two seconds are 180000 ticks: frame 49 lies at 49 * 3600 = 176400 and is dumped, frame
        // 50 lies at 180000 and ends the loop. Measuring from the first packet allows any starting
        // timestamp.
        if (rtpTimestamp(p) - first >= 2 * 90000) break;
        EXPECT_EQ(dump->dumpPacket(p.bytes.data(), static_cast<std::uint32_t>(p.bytes.size())), VCDDumpResult::Dumped);
    }
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both texts in full.
    EXPECT_TRUE(out.str() == golden);
}

}  // namespace
