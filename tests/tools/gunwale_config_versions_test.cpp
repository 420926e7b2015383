// gunwale config versions and check from the outside: the version list,
// findings and repairs, the repaired blob, exit codes and usage.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gunwale_config_testing.h"
#include "support/config_blob_builder.h"
#include "support/run_program.h"
#include "support/temporary_folder.h"

namespace {

using configtest::Bytes;
using configtest::ContainerBuilder;

class GunwaleConfigVersions : public GunwaleConfigTest {
protected:
    bool exists(const std::string& path) const {
        struct stat s;
        return ::stat(path.c_str(), &s) == 0;
    }
};

TEST_F(GunwaleConfigVersions, ListsEveryVersionInNodeOrder) {
    const testsupport::ProgramResult result = config({"versions"});
    ASSERT_EQ(result.exitCode, 0) << result.standardError;
    const std::string& out = result.standardOutput;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 67);
    EXPECT_EQ(out.substr(0, 33), "0xB0C20F0A\n0xB0C20F0B\n0x000A0F03\n");
    EXPECT_EQ(out.substr(out.size() - 22), "0x000A0F0A\n0x000A0F06\n");
    EXPECT_EQ(result.standardError, "");
}

TEST_F(GunwaleConfigVersions, ChecksAndRepairs) {
    const Bytes script{1, 0, 1, 0, 'a'};
    const Bytes t9{0xD0, 0x00, 0x14, 0x00, 0xF0, 0x80};
    struct Case {
        const char* name;
        std::vector<std::string> options;
        Bytes in;
        int exitCode;
        std::string output;
        Bytes repaired;  // empty: OUT is not written
        std::string why;  // standard error behind "gunwale config check: IN: "
    };
    const Bytes clean = ContainerBuilder(0x000E0F02).tag(37, {1}).tag(31, {0}).end().bytes();
    const std::vector<Case> cases = {
        {"clean", {}, clean, 0,
         "rules of version 0x000E0F02 (mob 2, table T57)\n"
         "passed unchanged\n",
         clean, ""},
        {"unexpected and too long", {},
         ContainerBuilder(0x000E0F02).tag(17, script).tag(37, {1, 2}).tag(99, {5}).end().bytes(), 1,
         "rules of version 0x000E0F02 (mob 2, table T57)\n"
         "finding: found unexpected tag 11\n"
         "finding: size of tag 25 must be 1 instead of 2\n"
         "finding: found unexpected tag 63\n"
         "part 1: removed tag 0x0011 length 5\n"
         "part 1: cut tag 0x0025 from length 2 to 1\n"
         "part 1: removed tag 0x0063 length 1\n"
         "repaired\n",
         ContainerBuilder(0x000E0F02).tag(37, {1}).end().bytes(), "did not pass unchanged (repaired)\n"},
        {"rules of another version", {"--version", "0x000E0F01"}, clean, 1,
         "rules of version 0x000E0F01 (mob 1, table T56)\n"
         "finding: found unexpected tag 1f\n"
         "part 1: removed tag 0x001F length 1\n"
         "repaired\n",
         ContainerBuilder(0x000E0F02).tag(37, {1}).end().bytes(), "did not pass unchanged (repaired)\n"},
        {"filled in", {"--version=655361"}, ContainerBuilder(0x000A0001).tag(36, {1, 2}).tag(9, t9).end().bytes(), 1,
         "rules of version 0x000A0001 (kavrel 5.5 PAL, table T31)\n"
         "finding: filled in missing tag 12\n"
         "finding: filled in missing tag 18\n"
         "part 1: added tag 0x0012 length 49\n"
         "part 1: added tag 0x0018 length 2\n"
         "repaired\n",
         {}, "did not pass unchanged (repaired)\n"},
        {"part 2 made equal", {},
         [&] {
             // The blob of two parts: part 1 and part 2 in tags 16.
             const Bytes part1 = ContainerBuilder(0x00060001)
                                     .tag(0, Bytes(142, 7))
                                     .tag(18, Bytes(116, 1))
                                     .tag(9, {0xD0, 0, 0x14, 0})
                                     .tag(23, {1, 2, 3, 4})
                                     .end()
                                     .bytes();
             Bytes inner1{0};
             inner1.insert(inner1.end(), part1.begin(), part1.end());
             const Bytes part2 = ContainerBuilder(0x08000110).tag(17, script).tag(0, Bytes(142, 8)).end().bytes();
             Bytes inner2{0};
             inner2.insert(inner2.end(), part2.begin(), part2.end());
             return ContainerBuilder(0x00060001).tag(16, inner1).tag(16, inner2).end().bytes();
         }(),
         1,
         "rules of version 0x00060001 (kavrel 3.5, table T23)\n"
         "finding: overwrote differing shared tag 00\n"
         "finding: copied missing shared tag 17\n"
         "part 2: removed tag 0x0000 length 142\n"
         "part 2: added tag 0x0000 length 142\n"
         "part 2: added tag 0x0017 length 4\n"
         "repaired\n",
         {}, "did not pass unchanged (repaired)\n"},
        // The entry list is cut after its first entry, which clears flag 2:
        // the flags differ from the device's and the tag is replaced.
        {"tag 31 cut short", {}, Bytes{0x00, 0x0E, 0x0F, 0x02, 0x00, 0x1F, 0x00, 0x02, 0x02, 0x04, 0, 0, 0, 0}, 1,
         "rules of version 0x000E0F02 (mob 2, table T57)\n"
         "part 1: removed tag 0x001F length 2\n"
         "part 1: added tag 0x001F length 1\n"
         "repaired\n",
         ContainerBuilder(0x000E0F02).tag(31, {0}).end().bytes(), "did not pass unchanged (repaired)\n"},
        {"repair impossible", {}, ContainerBuilder(0xB0C20206).tag(18, {1}).end().bytes(), 1,
         "rules of version 0xB0C20206 (motion 6 VGA, table T5)\n"
         "finding: filled in missing tag 08\n"
         "finding: filled in missing tag 08\n"
         "finding: filled in missing tag 08\n"
         "finding: error patching of tag failed 08\n"
         "check failed\n",
         {}, "the check failed: required tag 08 is missing and has no default\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = blob("in.bin", c.in);
        const std::string out = folder / "out.bin";
        blob("out.bin", {9, 9, 9});
        std::vector<std::string> arguments{"check"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back(in);
        arguments.push_back(out);
        const testsupport::ProgramResult result = config(arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.standardError;
        EXPECT_EQ(result.standardOutput, c.output);
        EXPECT_EQ(result.standardError, c.why.empty() ? "" : "gunwale config check: " + in + ": " + c.why);
        const bool failed = c.output.find("check failed") != std::string::npos;
        if (failed) {
            EXPECT_EQ(bytesOf(out), (Bytes{9, 9, 9}));
        } else if (!c.repaired.empty()) {
            EXPECT_EQ(bytesOf(out), c.repaired);
        }
        if (!failed) {
            // What was written passes as it is.
            std::vector<std::string> again{"check"};
            again.insert(again.end(), c.options.begin(), c.options.end());
            again.push_back(out);
            const testsupport::ProgramResult second = config(again);
            EXPECT_EQ(second.exitCode, 0) << second.standardOutput;
        }
    }
}

TEST_F(GunwaleConfigVersions, RefusesBadArgumentsAndBadInput) {
    const std::string good = blob("good.bin", ContainerBuilder(0x000E0F02).tag(37, {1}).end().bytes());
    const std::string unknown = blob("unknown.bin", ContainerBuilder(0x00040001).end().bytes());
    const std::string shortBlob = blob("short.bin", {0, 1});
    Bytes cut = ContainerBuilder(0x000E0F02).tag(16, {0, 0x08, 0, 0x01, 0x10, 0, 0, 0, 0}).end().bytes();
    cut.resize(cut.size() - 6);
    const std::string cutBlob = blob("cut.bin", cut);
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int exitCode;
        std::string error;  // the first line of standard error
    };
    const std::vector<Case> cases = {
        {"versions with an argument", {"versions", good}, 2, "gunwale config versions: takes no arguments"},
        {"check without IN", {"check"}, 2, "gunwale config check: expected IN [OUT]"},
        {"check with three paths", {"check", good, good, good}, 2, "gunwale config check: expected IN [OUT]"},
        {"version without value", {"check", good, "--version"}, 2, "gunwale config check: --version needs a value"},
        {"bad version", {"check", "--version", "0x1G", good}, 2,
         "gunwale config check: --version takes 0x... or a decimal number"},
        {"version too large", {"check", "--version", "0x100000000", good}, 2,
         "gunwale config check: --version takes 0x... or a decimal number"},
        {"unknown option", {"check", "--frobnicate", good}, 2, "gunwale config check: unknown option"},
        {"missing file", {"check", folder / "none.bin"}, 1,
         "gunwale config check: " + (folder / "none.bin") + ": No such file or directory"},
        {"no version word", {"check", shortBlob}, 1,
         "gunwale config check: " + shortBlob + ": not a configuration that splits"},
        {"version without rules", {"check", unknown}, 1,
         "gunwale config check: " + unknown + ": no rules for version 0x00040001"},
        // Leading zeros are decimal.
        {"decimal version with a leading zero", {"check", "--version", "08", good}, 1,
         "gunwale config check: " + good + ": no rules for version 0x00000008"},
        {"cut short", {"check", cutBlob}, 1,
         "gunwale config check: " + cutBlob + ": cut short: the tag at offset 4 is longer than the data behind it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testsupport::ProgramResult result = config(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.standardError.substr(0, result.standardError.find('\n')), c.error);
        const auto errorLines = std::count(result.standardError.begin(), result.standardError.end(), '\n');
        if (c.exitCode == 2) {
            EXPECT_NE(result.standardError.find("usage: gunwale config "), std::string::npos);
        } else {
            EXPECT_EQ(errorLines, 1);
        }
    }
    for (const char* verb : {"versions", "check"}) {
        const testsupport::ProgramResult help = config({verb, "--help"});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_EQ(help.standardOutput.rfind(std::string("usage: gunwale config ") + verb, 0), 0u);
    }
}

}  // namespace
