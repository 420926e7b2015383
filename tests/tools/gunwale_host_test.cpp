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

TEST(GunwaleHost, SetsAndReadsOptionsOfTheInstance) {
    testsupport::TemporaryFolder scratch;
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string output;
        std::string error;
    };
    const Case cases[] = {
        {{"--option", "searchlayer=7", "--get-option", "searchlayer", "--get-option", "info"},
         0,
         "created an instance\nsearchlayer=7\ninfo=<info><search layer='7' pre='20' post='20'/></info>\n"
         "destroyed the instance\n",
         ""},
        {{"--option", "mergenames=Tasks|Metadata Generation", "--get-option", "mergemask", "--get-option", "none"},
         0,
         "created an instance\nmergemask=0x00000006\nnone=\ndestroyed the instance\n",
         ""},
        {{"--pair", "--get-option", "propertyPanel"},
         0,
         "created an instance\npaired a second instance through the exchange object\n"
         "propertyPanel=<panel><width>315</width><height>680</height></panel>\ndestroyed the instance\n",
         ""},
        {{"--option", "popupPosition=7"}, 1, "created an instance\n",
         "gunwale host: the instance refused the option popupPosition=7\n"},
        {{"--option", "noSuchKey="}, 1, "created an instance\n",
         "gunwale host: the instance refused the option noSuchKey=\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"host", "--create"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(library);
        const testsupport::ProgramResult r = testsupport::runProgram(tool, args, scratch.path());
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[1];
        EXPECT_EQ(r.standardOutput, c.output) << c.args[1];
        EXPECT_EQ(r.standardError, c.error) << c.args[1];
    }
    // The options are traced in the instance's log.
    const std::string logs = scratch.makeFolder("logs");
    const testsupport::ProgramResult traced = testsupport::runProgram(
        tool, {"host", "--create", "--log", logs, "--option", "searchlayer=5", "--get-option", "searchlayer", library},
        scratch.path());
    ASSERT_EQ(traced.exitCode, 0) << traced.standardError;
    std::smatch match;
    ASSERT_TRUE(std::regex_search(traced.standardOutput, match, std::regex("log: (.*)\n"))) << traced.standardOutput;
    const std::string log = testsupport::readFile(match[1]);
    EXPECT_TRUE(std::regex_search(log, std::regex(R"(\nmob_options\.cpp:\d+ setOption searchlayer 5 start\n)"))) << log;
    EXPECT_TRUE(std::regex_search(log, std::regex(R"(\nmob_options\.cpp:\d+ searchlayer 5 end\n)"))) << log;

    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"host", "--list", "--option", "a=b"}, {"host", "--create", "--option", "novalue"},
          {"host", "--create", "--option", "=x"}, {"host", "--create", "--get-option"},
          {"host", "--create", "--get-option", ""}, {"host", "--list", "--pair"}}) {
        const testsupport::ProgramResult r = testsupport::runProgram(tool, bad, scratch.path());
        EXPECT_EQ(r.exitCode, 2) << bad.back();
        EXPECT_EQ(r.standardError.rfind("usage: gunwale host", 0), 0u) << bad.back();
    }
}

}  // namespace
