// A gunwale command whose standard output cannot be written fails: exit 1
// and one line on standard error, not success with its output lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temporary_folder.h"

namespace {

const std::string kGunwale = std::string(GUNWALE_BINARY_DIR) + "/tools/gunwale";
const std::string kSource = GUNWALE_SOURCE_DIR;

TEST(GunwaleStandardOutput, AFullDeviceFailsTheCommand) {
    // Every entry needs at least two words, because the trace in the loop reads command[0] and
    // command[1].
    const std::vector<std::vector<std::string>> commands = {
        {"analyse", kSource + "/data/samples/mob-scene.pcap"},
        {"script", "check", kSource + "/data/scripts/man-overboard.evl"},
        {"script", "compile", kSource + "/data/scripts/man-overboard.evl"},
        {"rules", "parse", kSource + "/data/scripts/man-overboard.evl"},
        {"rules", "template", "--list"},
        {"search", "--text", "rail", kSource + "/data/samples/mob-scene-recorded.pcap"},
        {"fit", "rosenbrock"},
        {"scene", "setup", "--params", kSource + "/data/samples/mob-scene.params"},
        {"style", "show"},
        {"tr", kSource + "/data/translations/gunwale_ui_de.ts", "MainMenu", "Man overboard"},
        {"config", "versions"},
        {"dump", kSource + "/data/samples/mob-scene.pcap"},
    };
    testsupport::TemporaryFolder scratch;
    for (const std::vector<std::string>& command : commands) {
        SCOPED_TRACE(command[0] + " " + command[1]);
        // The program's standard output is the full device.
        std::vector<std::string> args = {"-c", "exec \"$0\" \"$@\" > /dev/full", kGunwale};
        // With -c, sh takes the first word after the command string as $0, so the program's path
        // goes there and the words appended here become "$@", each kept whole, such as "Man
        // overboard". The exec replaces the shell, so the exit code read below is the program's
        // own.
        args.insert(args.end(), command.begin(), command.end());
        const testsupport::ProgramResult r = testsupport::runProgram("/bin/sh", args, scratch.path());
        EXPECT_EQ(r.exitCode, 1);
        // /dev/full opens normally and fails writes with ENOSPC, so the message has to come from
        // the program's own check and not from the shell's redirection.
        EXPECT_NE(r.standardError.find("output: write failed"), std::string::npos) << r.standardError;
        // Counting newlines fails for an unterminated message (0) as well as for a second line
        // (2).
        EXPECT_EQ(std::count(r.standardError.begin(), r.standardError.end(), '\n'), 1) << r.standardError;
    }
}

}  // namespace
