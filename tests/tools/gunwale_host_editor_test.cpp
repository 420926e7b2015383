// gunwale host with the editor: a driven instance configured from the
// sample's task script runs the editing session's steps and hands its
// configuration back through --dump-config, which gunwale config show reads.
// (The editor takes the mouse once the set-up model has put the instance
// into configuration mode; until then the steps leave the script as given.)
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_program.h"
#include "support/temporary_folder.h"

namespace {

const std::string tool = std::string(GUNWALE_BINARY_DIR) + "/tools/gunwale";
const std::string source = GUNWALE_SOURCE_DIR;

TEST(GunwaleHostEditor, TheSessionOverTheSampleDumpsTheInstancesConfiguration) {
    testsupport::TemporaryFolder scratch;
    const std::string pictures = std::string(GUNWALE_BINARY_DIR) + "/drawings/editor-session";
    std::filesystem::create_directories(pictures);
    const std::string dump = scratch / "current.bin";
    const testsupport::ProgramResult r = testsupport::runProgram(
        tool,
        {"host", "--input", source + "/data/input/editor-session.txt", "--script",
         source + "/data/scripts/man-overboard.evl", "--screenshot", pictures, "--dump-config", dump},
        scratch.path());
    ASSERT_EQ(r.exitCode, 0) << r.standardError;
    EXPECT_TRUE(std::filesystem::exists(pictures + "/field-view.png"));
    const testsupport::ProgramResult shown = testsupport::runProgram(tool, {"config", "show", dump}, scratch.path());
    ASSERT_EQ(shown.exitCode, 0) << shown.standardError;
    EXPECT_NE(shown.standardOutput.find("Field #1 := { Point(0, 480) Point(704, 480) Point(704, 576) Point(0, 576)"),
              std::string::npos)
        << shown.standardOutput;
}

TEST(GunwaleHostEditor, DumpConfigNeedsAValueAndNeverWritesOverAnInput) {
    testsupport::TemporaryFolder scratch;
    const std::string steps = scratch.write("steps.txt", "move 1 1\n");
    const std::string script = source + "/data/scripts/man-overboard.evl";
    EXPECT_EQ(testsupport::runProgram(tool, {"host", "--input", steps, "--dump-config"}, scratch.path()).exitCode, 2);
    EXPECT_EQ(testsupport::runProgram(tool, {"host", "--list", "--dump-config", scratch / "x"}, scratch.path()).exitCode,
              2);
    const testsupport::ProgramResult own =
        testsupport::runProgram(tool, {"host", "--input", steps, "--dump-config", steps}, scratch.path());
    EXPECT_EQ(own.exitCode, 1);
    EXPECT_NE(own.standardError.find("is the input itself"), std::string::npos) << own.standardError;
    EXPECT_EQ(testsupport::readFile(steps), "move 1 1\n");
}

}  // namespace
