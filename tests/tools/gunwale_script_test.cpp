// gunwale script from the outside: messages, the model, counts and exit codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temporary_folder.h"

namespace {

using testsupport::ProgramResult;
using testsupport::TemporaryFolder;
using testsupport::runProgram;

// Runs `gunwale script check` and `gunwale script compile` on small scripts and compares messages,
// counts and exit codes. The tables of cases hold the expected text, and the loops below them
// write the file where needed, run the program and compare. One test feeds the same script to both
// commands to keep their verdicts and reasons equal. The last two tests cover the size limits for
// scripts and for configurations, using files that are stretched instead of filled. Exit code 1
// stands for a refused file and 2 for a wrong command line.
const std::string tool = std::string(GUNWALE_BINARY_DIR) + "/tools/gunwale";
// The two literals are joined by the compiler, so GUNWALE_TEST_DATA_DIR has to be a string literal
// and not an expression.
const std::string data = GUNWALE_TEST_DATA_DIR "/script/";

TEST(GunwaleScript, ChecksAndCompiles) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        // Empty means that the output is not compared, which suits the usage errors and the help
        // cases; the same holds for err.
        std::string out;
        std::string err = {};
    };
    TemporaryFolder scratch;
    const std::string ok = data + "ok.evl";
    const std::string bad = data + "errors.evl";
    // Two geometries, two events, one object state and one counter. The result expected below is 3
    // rules, 1 state and 1 counter, so the printed numbers are not a plain tally of the
    // statements.
    const std::string states = scratch.write(
        "states.evl",
        "Field #1 := { Point(0, 0) Point(100, 0) Point(100, 100) };\n"
        "Line #1 := { Point(0, 0) Point(1, 1) };\n"
        "Event #1 := CrossedLine #1;\n"
        "Event #2 := { EnteredField #1 before (1, 5) LeftField #1 where first.oid == second.oid };\n"
        "ObjectState #1 := InsideField #1;\n"
        "Counter #2 := { ObjectsInField #1 };\n");
    const std::string empty = scratch.write("empty.evl", "");
    // Ends in the middle of a statement. The expected message therefore names no line, just that
    // the error lies before the end of the file.
    const std::string cut = scratch.write("cut.evl", "Event #1 := ");
    // Deeper than the parser's stack.
    const std::string deep =
        scratch.write("deep.evl", "external SimpleState #1 := " + std::string(300, '(') + "true" + std::string(300, ')') + ";\n");
    // For errors.evl both commands go on after the first error and report three. `check` gives
    // line and column and still lists the task and the geometry it found, while `compile` gives
    // the line alone and prints no counts. The deeply nested script is different: `check` has no
    // message about the script itself, so it reports on standard error that it stopped early.
    const Case cases[] = {
        {{"check", ok}, 0, "geometry field #1\n"},
        {{"compile", ok}, 0, "rules 1\nstates 0\ncounters 0\n"},
        {{"check", bad}, 1,
         bad + ":7:24: saturation value 200 not within 0-100\n" + bad +
             ":9:15: syntax error: identifier '9 (1-8)' is not within valid range in line 9\n" + bad +
             ":13:80: syntax error: identifier '7' is not defined in line 13\n"
             "task 2 \"Rail watch\" enabled\ngeometry field #1\ngeometry line #1\ngeometry route #1\n"},
        {{"compile", bad}, 1,
         bad + ":7: syntax error: value of HSV is out of range in line 7\n" + bad +
             ":9: syntax error: identifier '9 (1-8)' is not within valid range in line 9\n" + bad +
             ":13: syntax error: identifier '7' is not defined in line 13\n"},
        {{"compile", states}, 0, "rules 3\nstates 1\ncounters 1\n"},
        {{"compile", empty}, 0, "rules 0\nstates 0\ncounters 0\n"},
        {{"compile", cut}, 1, cut + ": syntax error: before EOF\n"},
        {{"check", deep}, 1, "", "gunwale script: " + deep + ": the check stopped before the end of the script\n"},
        {{"compile", data + "missing.evl"}, 1, ""},
        {{"check"}, 2, ""},
        {{"check", "--help"}, 0, ""},
        {{"compile", "--help"}, 0, ""},
        {{"compile", "-h"}, 0, ""},
        {{"frobnicate", ok}, 2, ""},
        {{"check", "--frobnicate"}, 2, ""},
        {{"compile", "-x"}, 2, ""},
    };
    for (const Case& c : cases) {
        // The command word comes first, so args[1] in the failure message is the subcommand.
        std::vector<std::string> args = {"script"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramResult r = runProgram(tool, args, scratch.path());
        EXPECT_EQ(r.exitCode, c.exitCode) << args[1];
        if (!c.out.empty()) {
            EXPECT_EQ(r.standardOutput, c.out);
        }
        if (!c.err.empty()) {
            EXPECT_EQ(r.standardError, c.err);
        }
        // Help is recognised by the last argument. `check` and `compile` share one usage text, so
        // the help of `compile` starts with the line for `check` too.
        const bool help = args.back() == "--help" || args.back() == "-h";
        if (help) {
            EXPECT_EQ(r.standardOutput.rfind("usage: gunwale script check FILE\n", 0), 0u) << r.standardOutput;
        }
    }
}

// What the world state refuses when the script is built is refused by the
// check too, and both name the statement's line and the reason.
TEST(GunwaleScript, CheckAndCompileAgree) {
    struct Case {
        const char* script;
        const char* reason;  // empty: both accept the script
    };
    // The refused numbers lie one beyond the limit: 17, 9, 4 and 121. The last script uses 16, 8,
    // 3 and 120 and has to pass, which pins the limits from both sides. The corridor is refused
    // for Distance(100) on segments of length 10 and 1, yet the last script has Distance(500) on a
    // route with a single segment of length 90. The GroupDetector script starts with an empty
    // line, so the reported line has to be 2 and cannot be a constant.
    const Case cases[] = {
        {"BestFaceDetector #17 := { };\n", "identifier '17 (1-16)' is not within valid range in line 1"},
        {"CrowdDensityEstimator #17 := { CrowdDensityField #1 };\n",
         "identifier '17 (1-16)' is not within valid range in line 1"},
        {"\nGroupDetector #9 := { Radius(1) Time(1) Size(2) };\n",
         "identifier '9 (1-8)' is not within valid range in line 2"},
        {"CrowdDensityEstimator #1 := { CrowdDensityField #4 };\n",
         "identifier '4 (1-3)' is not within valid range in line 1"},
        {"CrowdDensityEstimator #1 := { };\n", "identifier 'CrowdDensityField' is not defined in line 1"},
        {"CrowdDensityEstimator #1 := { CrowdDensityField #1 DebounceTime(121) };\n",
         "value of DebounceTime is out of range in line 1"},
        {"Route #1 := { Point(0,0) Distance(100) Point(10,0) Distance(100) Point(10,1) Distance(100) };\n",
         "value of Distance (the corridor is too wide for its segments) is out of range in line 1"},
        {"Route #1 := { Point(0,0) Distance(5) Point(0,0) Distance(5) };\n",
         "invalid value 'Point (a route segment of length 0)' in line 1"},
        {"ObjectState #1 := oid == 3;\n", "incompatible types in line 1!"},
        {"Route #1 := { Point(10,10) Distance(500) Point(100,10) Distance(500) };\n"
         "BestFaceDetector #16 := { };\nGroupDetector #8 := { Radius(1) Time(1) Size(2) };\n"
         "CrowdDensityEstimator #16 := { CrowdDensityField #3 SmoothingTime(120) };\n"
         "ObjectState #1 := ObjectWidth + 1 == 3;\n",
         ""},
    };
    TemporaryFolder scratch;
    for (const Case& c : cases) {
        // The file is overwritten for each case, so both commands have to run before the next
        // script is written.
        const std::string file = scratch.write("agree.evl", c.script);
        const ProgramResult check = runProgram(tool, {"script", "check", file}, scratch.path());
        const ProgramResult compile = runProgram(tool, {"script", "compile", file}, scratch.path());
        const std::string reason = c.reason;
        EXPECT_EQ(check.exitCode, reason.empty() ? 0 : 1) << c.script << check.standardOutput;
        EXPECT_EQ(compile.exitCode, reason.empty() ? 0 : 1) << c.script << compile.standardOutput;
        if (reason.empty()) continue;
        const std::string line = reason.substr(reason.rfind(' ') + 1, 1);
        // `check` prints a column between the line and the text, so the two parts are looked for
        // separately. `compile` prints no column, which allows the whole output to be compared
        // below.
        EXPECT_NE(check.standardOutput.find(file + ":" + line + ":"), std::string::npos) << check.standardOutput;
        EXPECT_NE(check.standardOutput.find("syntax error: " + reason), std::string::npos) << check.standardOutput;
        EXPECT_EQ(compile.standardOutput, file + ":" + line + ": syntax error: " + reason + "\n");
    }
}

// Every command reads a script through one reader with one limit: the
// size is checked before anything is read, so 1 GiB of zeros or a script
// followed by a hole is refused at once, as is a zero byte in a script.
TEST(GunwaleScript, EveryCommandRefusesTheSameScriptFiles) {
    TemporaryFolder scratch;
    const std::string script = "Event #1 := Appeared;\n";
    struct File {
        std::string path;
        // Empty marks the file that has to be accepted.
        const char* reason;
    };
    const std::string zeros = scratch.write("zeros.evl", "");
    std::filesystem::resize_file(zeros, std::uintmax_t{1} << 30);
    const std::string hole = scratch.write("hole.evl", script);
    // Growing the file fills it with zero bytes. At 20000 bytes it breaks both rules, and the
    // expected reason is the length, since the size is checked before the content.
    std::filesystem::resize_file(hole, 20000);
    const std::string nul = scratch.write("nul.evl", script);
    // The script takes 22 bytes and 78 zero bytes follow. That is well within the length limit, so
    // the zero byte itself has to be noticed.
    std::filesystem::resize_file(nul, 100);
    // Padded with spaces to exactly 16382 bytes, the greatest length that is still accepted.
    const std::string longest = scratch.write("longest.evl", script + std::string(16382 - script.size(), ' '));
    const File files[] = {
        {zeros, "script longer than 16382 bytes"},
        {hole, "script longer than 16382 bytes"},
        {nul, "script holds a zero byte"},
        {longest, ""},
    };
    const std::string samples = std::string(GUNWALE_SOURCE_DIR) + "/data/samples/";
    for (const File& f : files) {
        // `analyse` and `search` get different recordings because `search` works on the stored
        // form; on mob-scene.pcap it would end with an error status.
        const std::vector<std::vector<std::string>> commands = {
            {"script", "check", f.path},
            {"script", "compile", f.path},
            {"analyse", "--script", f.path, samples + "mob-scene.pcap"},
            {"search", "--script", f.path, samples + "mob-scene-recorded.pcap"},
        };
        for (const std::vector<std::string>& args : commands) {
            const ProgramResult r = runProgram(tool, args, scratch.path());
            const std::string reason = f.reason;
            if (reason.empty()) {
                // The forensic search holds shorter scripts than the model.
                if (args[0] != "search") {
                    EXPECT_EQ(r.exitCode, 0) << args[0] << " " << f.path << r.standardError;
                }
                continue;
            }
            EXPECT_EQ(r.exitCode, 1) << args[0] << " " << f.path;
            // Each command may put its own words before the path, so just the path and the reason
            // are looked for.
            EXPECT_NE(r.standardError.find(f.path + ": " + reason + "\n"), std::string::npos)
                << args[0] << " " << r.standardError;
            // The script is refused before any result is printed.
            EXPECT_EQ(r.standardOutput, "") << args[0];
        }
    }
}

// Configurations and the other whole-file inputs have a limit of their own,
// checked before reading too.
TEST(GunwaleScript, AConfigurationBeyondTheInputLimitIsRefusedUnread) {
    TemporaryFolder scratch;
    const std::string big = scratch.write("big.bin", "");
    // 17 MiB is 17825792 bytes, above the limit of 16777216 (16 MiB) but far from the 1 GiB used
    // for the scripts.
    std::filesystem::resize_file(big, std::uintmax_t{17} << 20);
    const ProgramResult r = runProgram(tool, {"config", "show", big}, scratch.path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.standardError.find("larger than 16777216 bytes"), std::string::npos) << r.standardError;
}

}  // namespace
