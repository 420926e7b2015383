// gunwale rules template from the outside: texts, the list, errors and exit codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temporary_folder.h"

namespace {

using testsupport::ProgramResult;
using testsupport::TemporaryFolder;
using testsupport::runProgram;

const std::string tool = std::string(GUNWALE_BINARY_DIR) + "/tools/gunwale";

TEST(GunwaleRules, Template) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string out;
        std::string err;
    };
    TemporaryFolder scratch;
    const std::string changed = scratch.write("Tampering.tpl", "'SimpleState #' 1.b ' := ' 1.a ';'\n");
    const std::string broken = scratch.write("Loitering.tpl", "'a'\n  (1.a ? 'x')\n");
    const std::string unknown = scratch.write("Nothing.tpl", "'a'");
    const Case cases[] = {
        {{"template", "ObjectInField"}, 0, "//[1.b=1;]\nexternal ObjectState #1 := true;\nexternal Event #1 := OnSet ObjectState #1;\n", ""},
        {{"template", "7", "--index", "3", "--set", "1.a.v=5"}, 0,
         "//[1.a=v:5;1.b=3;]\nexternal SimpleState #3 := GlobalChange or SignalTooBright;\n", ""},
        {{"template", "LineCounting", "--set", "1.a.s1=2", "--set", "name=Gate"}, 0,
         "//[1.a=s1:2;1.b=1;1.c=32;1.g=TopLeft(0,0);7.a=m:1000000000;]\n"
         "Event#32:={CrossedLine#2};\n"
         "external Counter#1 := { Event#32 Text(\"Gate:\") TopLeft(0,0) Mode(Wraparound) within(0,1000000000) };\n\n",
         ""},
        {{"template", changed, "--set", "1.a.v=1"}, 0, "//[1.a=v:1;1.b=1;]\nSimpleState #1 := GlobalChange;\n", ""},
        {{"template", broken}, 1, "", "gunwale rules: " + broken + ":2:13: syntax error\n"},
        {{"template", unknown}, 1, "", ""},
        {{"template", "Nonesuch"}, 1, "", ""},
        {{"template", "Tampering", "--set", "9.z=1"}, 1, "", "gunwale rules: Tampering has no element 9.z\n"},
        {{"template", "Loitering", "--set", "2.a.r=15) Time (1"}, 1, "", ""},
        {{"template", "Loitering", "--set", "name=say \"x\""}, 1, "", ""},
        {{"template", "Loitering", "--set", "2a=1"}, 1, "", ""},
        {{"template"}, 2, "", ""},
        {{"template", "Loitering", "--set"}, 2, "", ""},
        {{"template", "Loitering", "--set", "=1"}, 2, "", ""},
        {{"template", "Loitering", "--index", "33"}, 2, "", ""},
        {{"template", "Loitering", "--bogus"}, 2, "", ""},
        {{"template", "--list", "x"}, 2, "", ""},
        {{"frobnicate"}, 2, "", ""},
        {{}, 2, "", ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"rules"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramResult r = runProgram(tool, args, scratch.path());
        const std::string what = args.size() > 2 ? args[2] : "";
        EXPECT_EQ(r.exitCode, c.exitCode) << what;
        if (!c.out.empty()) {
            EXPECT_EQ(r.standardOutput, c.out) << what;
        }
        if (!c.err.empty()) {
            EXPECT_EQ(r.standardError, c.err) << what;
        }
        if (c.exitCode == 1) {
            EXPECT_EQ(r.standardOutput, "") << what;
            // One line on stderr.
            EXPECT_EQ(r.standardError.find('\n'), r.standardError.size() - 1) << what;
        }
    }
}

TEST(GunwaleRules, ListAndHelp) {
    const ProgramResult list = runProgram(tool, {"rules", "template", "--list"}, ".");
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_EQ(list.standardOutput.substr(0, 30), "ObjectInField          type 1\n");
    EXPECT_NE(list.standardOutput.find("MotionRegionDetector   type 43\n"), std::string::npos);
    int lines = 0;
    for (char ch : list.standardOutput) lines += ch == '\n';
    EXPECT_EQ(lines, 20);
    for (const std::vector<std::string>& help : {std::vector<std::string>{"rules", "--help"}, {"rules", "template", "--help"}}) {
        const ProgramResult r = runProgram(tool, help, ".");
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.standardOutput.rfind("usage: gunwale rules template", 0), 0u);
    }
}

}  // namespace
