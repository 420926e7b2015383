// gunwale host from the outside: the library loaded with dlopen, its names,
// an instance made and ended with its log, and the exit codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temporary_folder.h"

namespace {

const std::string tool = std::string(GUNWALE_BINARY_DIR) + "/tools/gunwale";
const std::string library = std::string(GUNWALE_BINARY_DIR) + "/plugin/libgunwale_ui.so";

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST(GunwaleHost, ListsTheAlgorithmsAndTheirNames) {
    testsupport::TemporaryFolder scratch;
    const std::string names = "0x000E0F02 Man overboard\n0x000E0F01 Man overboard\n";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"host", "--list"}, {"host", "--list", library}, {"host", library, "--list"}}) {
        const testsupport::ProgramResult r = testsupport::runProgram(tool, args, scratch.path());
        EXPECT_EQ(r.exitCode, 0) << r.standardError;
        EXPECT_EQ(r.standardOutput, names);
        EXPECT_EQ(r.standardError, "");
    }
}

TEST(GunwaleHost, CreatesAnInstanceThatWritesItsLog) {
    testsupport::TemporaryFolder scratch;
    const std::string logs = scratch.makeFolder("logs");
    const testsupport::ProgramResult r =
        testsupport::runProgram(tool, {"host", "--create", "--log", logs, library}, scratch.path());
    ASSERT_EQ(r.exitCode, 0) << r.standardError;
    std::smatch match;
    ASSERT_TRUE(std::regex_match(r.standardOutput, match,
                                 std::regex("created an instance\ndestroyed the instance\nlog: (.*/gunwale_ui-"
                                            R"(\d{4}-\d\d-\d\d-\d\d-\d\d-\d\d\.log)"
                                            ")\n")))
        << r.standardOutput;
    const std::string log = testsupport::readFile(match[1]);
    const std::string version = firstLine(testsupport::readFile(GUNWALE_BINARY_DIR "/plugin/gunwale_ui.dll.version"));
    EXPECT_EQ(firstLine(log), "plugin path: " GUNWALE_BINARY_DIR "/plugin/gunwale_ui.dll, version: " + version);
    EXPECT_TRUE(std::regex_search(log, std::regex(R"(\nmob_plugin\.cpp:\d+ Plugin end\n)"))) << log;
    EXPECT_TRUE(std::regex_search(log, std::regex(R"(\nmob_plugin\.cpp:\d+ ~Plugin start\n)"))) << log;
    EXPECT_TRUE(std::regex_search(log, std::regex(R"(\nmob_plugin\.cpp:\d+ ~Plugin end\n$)"))) << log;

    // Without --log the instance writes nothing there.
    const testsupport::ProgramResult plain = testsupport::runProgram(tool, {"host", "--create"}, scratch.path());
    EXPECT_EQ(plain.exitCode, 0) << plain.standardError;
    EXPECT_EQ(plain.standardOutput, "created an instance\ndestroyed the instance\n");
}

TEST(GunwaleHost, RefusesBadArgumentsAndReportsFailuresInOneLine) {
    testsupport::TemporaryFolder scratch;
    const std::string missing = scratch / "missing.so";
    const std::string notLibrary = scratch.write("plain.so", "not a library");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string errorStart;
    };
    const Case cases[] = {
        {{"host"}, 2, "usage: gunwale host"},
        {{"host", "--list", "--create"}, 2, "usage: gunwale host"},
        {{"host", "--list", "--log", scratch.path()}, 2, "usage: gunwale host"},
        {{"host", "--create", "--log"}, 2, "usage: gunwale host"},
        {{"host", "--list", library, library}, 2, "usage: gunwale host"},
        {{"host", "--frames", "x", "--list"}, 2, "usage: gunwale host"},
        {{"host", "--list", missing}, 1, "gunwale host: cannot load " + missing + ": "},
        {{"host", "--create", notLibrary}, 1, "gunwale host: cannot load " + notLibrary + ": "},
        {{"host", "--create", "--log", scratch / "absent", library}, 1,
         "gunwale host: " + (scratch / "absent") + " is not a folder\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.size() > 1 ? c.args[1] + " " + c.args.back() : c.args[0]);
        const testsupport::ProgramResult r = testsupport::runProgram(tool, c.args, scratch.path());
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.standardError.rfind(c.errorStart, 0), 0u) << r.standardError;
        if (c.exitCode == 1) {
            EXPECT_EQ(r.standardError.find('\n'), r.standardError.size() - 1) << r.standardError;
            EXPECT_EQ(r.standardOutput, "");
        }
    }
    const testsupport::ProgramResult help = testsupport::runProgram(tool, {"host", "--help"}, scratch.path());
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.standardOutput.rfind("usage: gunwale host", 0), 0u);
}

}  // namespace
