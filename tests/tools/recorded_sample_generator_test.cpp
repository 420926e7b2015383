// The committed sample in the stored form is exactly what its generator
// makes beside the live sample.
#include <gtest/gtest.h>

#include <string>

#include "support/run_program.h"
#include "support/temporary_folder.h"

namespace {

const std::string kGenerator = std::string(GUNWALE_BINARY_DIR) + "/tools/make_sample_recording";

TEST(RecordedSampleRecording, IsExactlyWhatItsGeneratorMakes) {
    testsupport::TemporaryFolder folder;
    const std::string live = folder / "mob-scene.pcap";
    const std::string recorded = folder / "mob-scene-recorded.pcap";
    const auto run = testsupport::runProgram(
        kGenerator, {"--seconds", "30", "--seed", "20240601", "--recorded", recorded, live}, folder.path());
    ASSERT_EQ(run.exitCode, 0) << run.standardError;
    // The second output leaves the live one as it was.
    EXPECT_TRUE(testsupport::readFile(live) ==
                testsupport::readFile(std::string(GUNWALE_SOURCE_DIR) + "/data/samples/mob-scene.pcap"));
    EXPECT_TRUE(testsupport::readFile(recorded) ==
                testsupport::readFile(std::string(GUNWALE_SOURCE_DIR) + "/data/samples/mob-scene-recorded.pcap"))
        << "remake with data/samples/make_mob_scene.sh";
}

TEST(RecordedSampleRecording, RefusesASecondStoredOutput) {
    testsupport::TemporaryFolder folder;
    const auto run = testsupport::runProgram(
        kGenerator, {"--seconds", "1", "--recorded", folder / "a.pcap", "--recorded", folder / "b.pcap", folder / "c.pcap"},
        folder.path());
    EXPECT_EQ(run.exitCode, 2);
}

}  // namespace
