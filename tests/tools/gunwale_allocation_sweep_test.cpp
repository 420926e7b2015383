// Whole gunwale commands over the samples with their tracked allocations
// failing, once and from the Nth on: each run either gives the clean run's
// output or fails with "out of memory", leaving an older OUT as it was.
#include <gtest/gtest.h>

#include <string>

#include "support/command_sweep.h"
#include "support/temporary_folder.h"

namespace {

const std::string kProgram = std::string(GUNWALE_BINARY_DIR) + "/tests/gunwale_allocation_sweep";
const std::string kCapture = std::string(GUNWALE_SOURCE_DIR) + "/data/samples/mob-scene.pcap";
const std::string kRecording = std::string(GUNWALE_SOURCE_DIR) + "/data/samples/mob-scene-recorded.pcap";
const std::string kScript = std::string(GUNWALE_SOURCE_DIR) + "/data/scripts/man-overboard.evl";

struct Folders {
    testsupport::TemporaryFolder out;      // OUT alone
    testsupport::TemporaryFolder inputs;
    testsupport::TemporaryFolder scratch;  // the runs' outputs
};

// The analyse of the sample makes its set-up (world state, chain, the
// script compiled, then compiled again at the first frame's size) in its
// first 60 or so allocations, then the few packets the chain keeps for its
// input as the first frames need them: the first 60 are swept whole, the
// rest at ten points.
TEST(GunwaleAllocationSweep, AnalyseWithAScriptAndAnOutput) {
    Folders f;
    commandsweep::Command command;
    command.out = f.out / "out.pcap";
    command.arguments = {"analyse", "--script", kScript, "--out", command.out, kCapture};
    commandsweep::Options options;
    options.dense = 60;
    options.sampled = 10;
    commandsweep::Report report;
    EXPECT_TRUE(commandsweep::sweep(kProgram, command, f.scratch.path(), options, &report));
    EXPECT_GT(report.allocations, options.dense);
    EXPECT_GT(report.failedRuns, 0u);
}

// Into a file, which the dump writes on a thread of its own where another
// processor is free: without its blocks it writes the file itself.
TEST(GunwaleAllocationSweep, DumpIntoAFile) {
    Folders f;
    commandsweep::Command command;
    command.out = f.out / "dump.txt";
    command.arguments = {"dump", kCapture, command.out};
    commandsweep::Report report;
    EXPECT_TRUE(commandsweep::sweep(kProgram, command, f.scratch.path(), {}, &report));
    EXPECT_GT(report.failedRuns, 0u);
}

TEST(GunwaleAllocationSweep, SearchWithAFieldRule) {
    Folders f;
    commandsweep::Command command;
    command.arguments = {"search", "--field", "0,54612,65535,65535", kRecording};
    // The search's statistics tell how long it took.
    commandsweep::Options options;
    options.timedLine = "Duration [ms]";
    commandsweep::Report report;
    EXPECT_TRUE(commandsweep::sweep(kProgram, command, f.scratch.path(), options, &report));
    EXPECT_GT(report.failedRuns, 0u);
}

// There is no configuration among the samples: the oldest version with its
// rule tags, converted along seven steps into a task script.
TEST(GunwaleAllocationSweep, ConfigConvertOfTheOldestVersion) {
    Folders f;
    const std::string area("\x00\x00\x02\x00\x00\x00\x03\x00\x00\x00\x00\x01\x00\x00\x00\x02"
                           "\x00\x00\x00\x03\x00\x00\x00\x04\x00\x00\x00\x05\x00\x00\x00\x06",
                           32);
    const std::string blob = std::string("\x00\x01\x00\x01\x00\x02\x00\x20", 8) + area +
                             std::string("\x00\x03\x00\x06\x00\x00\x00\x32\x00\xC8\x00\x00\x00\x00", 14);
    const std::string in = f.inputs.write("kavrel.bin", blob);
    commandsweep::Command command;
    command.out = f.out / "converted.bin";
    command.arguments = {"config", "convert", "--to", "0x000A0002", in, command.out};
    commandsweep::Report report;
    EXPECT_TRUE(commandsweep::sweep(kProgram, command, f.scratch.path(), {}, &report));
    EXPECT_GT(report.failedRuns, 0u);
}

}  // namespace
