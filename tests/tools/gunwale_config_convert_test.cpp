// gunwale config convert from the outside: the steps it prints, the blob it
// writes, and what it does with bad arguments and bad input.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "gunwale_config_testing.h"
#include "common/foundation/big_endian.h"
#include "support/config_blob_builder.h"
#include "support/run_program.h"
#include "support/temporary_folder.h"

namespace {

using configtest::Bytes;
using configtest::ContainerBuilder;

// Drives gunwale config convert and checks the exit code, the printed steps, the error text and
// the output file. Inputs are put together in memory with ContainerBuilder, stored through blob()
// and passed to convert(), which adds the verb and hands over to config(). What was written is
// read back either as the version word at the start of the result or through the tags command. The
// failure tests compare OUT with its earlier state, so a refused conversion must neither change
// nor create it.
class GunwaleConfigConvert : public GunwaleConfigTest {
protected:
    testsupport::ProgramResult convert(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "convert");
        return config(arguments);
    }
    static std::uint32_t versionOf(const std::string& bytes) {
        // Output shorter than a version word counts as version 0, which no case expects, so the
        // comparison fails instead of load32 reading past the end of the string.
        if (bytes.size() < 4) return 0;
        return bigEndian::load32(reinterpret_cast<const std::uint8_t*>(bytes.data()));
    }
};

// A kavrel 1.1 configuration with one field and one size rule.
Bytes oldestKavrel() {
    // 32 bytes: a head of eight bytes, then six big-endian 32-bit numbers, 1 to 6. A byte added or
    // dropped here shifts the numbers behind it.
    const Bytes area = {0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, 6};
    return ContainerBuilder(0x00010001).tag(2, area).tag(3, {0, 0, 0, 50, 0, 200}).end().bytes();
}

TEST_F(GunwaleConfigConvert, OldestVersionsToTheLastOfTheirFamily) {
    struct Case {
        const char* name;
        Bytes in;
        const char* target;
        std::uint32_t version;
        // The whole standard output, compared exactly: one line for each step, in the order the
        // steps run. A renamed step or a new one on the path has to be entered here.
        std::string steps;
    };
    // The motion row gives its target in decimal: 2965507851 is 0xB0C20F0B, so both ways of
    // writing V are covered. The two mob rows go between the same two versions in opposite
    // directions and expect differently named steps, since the way back is a step of its own.
    const std::vector<Case> cases = {
        {"kavrel", oldestKavrel(), "0x000A0002", 0x000A0002,
         "step 0x00010001 -> 0x00010002 kavrel1_1_to_kavrel1_2\n"
         "step 0x00010002 -> 0x00010003 kavrel1_2_to_kavrel1_3\n"
         "step 0x00010003 -> 0x00070001 kavrel1_3_to_kavrel4\n"
         "step 0x00070001 -> 0x00070002 kavrel4_to_kavrel4_2\n"
         "step 0x00070002 -> 0x00070003 kavrel4_2_to_kavrel45_Pal\n"
         "step 0x00070003 -> 0x000A0001 kavrel45_to_kavrel55_Pal\n"
         "step 0x000A0001 -> 0x000A0002 kavrel55_to_kavrel56_Pal\n"},
        {"motion", ContainerBuilder(0xB0C20004).end().bytes(), "2965507851", 0xB0C20F0B,
         "step 0xB0C20004 -> 0xB0C20005 motion4_to_motion5\n"
         "step 0xB0C20005 -> 0xB0C20006 motion5_to_motion6\n"
         "step 0xB0C20006 -> 0xB0C20007 motion6_to_motion7\n"
         "step 0xB0C20007 -> 0xB0C20009 motion7_to_motion9PAL\n"
         "step 0xB0C20009 -> 0xB0C20F0B motion560PAL_to_motion610\n"},
        {"flow", ContainerBuilder(0x00080001).end().bytes(), "0x00080005", 0x00080005,
         "step 0x00080001 -> 0x00080002 flow4_to_flow4_2\n"
         "step 0x00080002 -> 0x00080003 flow4_2_to_flow45_Pal\n"
         "step 0x00080003 -> 0x00080004 flow45_to_flow55_Pal\n"
         "step 0x00080004 -> 0x00080005 flow55_to_flow56_Pal\n"},
        {"mob, between resolution-independent versions", ContainerBuilder(0x000E0F01).tag(37, {1}).end().bytes(),
         "0x000E0F02", 0x000E0F02, "step 0x000E0F01 -> 0x000E0F02 kavrel_mob1_to_mob2\n"},
        {"mob, backwards between resolution-independent versions", ContainerBuilder(0x000E0F02).tag(37, {1}).end().bytes(),
         "0x000E0F01", 0x000E0F01, "step 0x000E0F02 -> 0x000E0F01 C_KIVResolutionIndependentManager\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = blob(std::string(c.name) + ".bin", c.in);
        const std::string out = folder / (std::string(c.name) + ".out");
        const testsupport::ProgramResult r = convert({"--to", c.target, in, out});
        EXPECT_EQ(r.exitCode, 0) << r.standardError;
        EXPECT_EQ(r.standardOutput, c.steps);
        EXPECT_EQ(r.standardError, "");
        EXPECT_EQ(versionOf(testsupport::readFile(out)), c.version);
        // The result is at its version: converting it again takes no step.
        const testsupport::ProgramResult again = convert({"--to", c.target, out, out + ".again"});
        EXPECT_EQ(again.exitCode, 0) << again.standardError;
        EXPECT_EQ(again.standardOutput, "");
    }
}

// 6.1 keeps polygon masks and zones in tags of another form: the step from
// 6.0 re-encodes them, where a rewritten version word would let the 6.1
// check drop them.
TEST_F(GunwaleConfigConvert, MasksAndZonesOfMotion60ReachMotion61) {
    // 15 bytes: a count of one, two zero bytes, and six 16-bit numbers, 1 to 6. The same list is
    // used alone as tag 68 and again at the end of the zone in tag 73.
    const Bytes list = {1, 0x00, 0x00, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6};
    // Six bytes of the zone's own come first, so with the 15 of the list tag 73 holds 21.
    Bytes zone = {1, 'z', 7, 0, 8, 9};
    zone.insert(zone.end(), list.begin(), list.end());
    const std::string in = blob("motion60.bin", ContainerBuilder(0xB0C20F0A).tag(68, list).tag(73, zone).tag(15, {1}).end().bytes());
    const std::string out = folder / "motion61.bin";
    const testsupport::ProgramResult r = convert({"--to", "0xB0C20F0B", in, out});
    // Without a result there is nothing for the tags command to list, so the test stops here with
    // the converter's own message.
    ASSERT_EQ(r.exitCode, 0) << r.standardError;
    EXPECT_EQ(r.standardOutput, "step 0xB0C20F0A -> 0xB0C20F0B motion600_to_motion610\n");
    const testsupport::ProgramResult tags = config({"tags", out});
    EXPECT_EQ(tags.exitCode, 0) << tags.standardError;
    // Both payloads grow by one byte on the way: 15 become 16 in tag 0x004D, which is 77, and 21
    // become 22 in tag 0x004E, which is 78. The lengths tell a re-encoded tag from one that was
    // merely renumbered.
    EXPECT_NE(tags.standardOutput.find("tag 0x004D length 16"), std::string::npos) << tags.standardOutput;
    EXPECT_NE(tags.standardOutput.find("tag 0x004E length 22"), std::string::npos) << tags.standardOutput;
}

// Without a part 2 (the checkers give part 2 a version word, which alone
// does not make it present) kavrel 4.5 converts to 5.5 and later, and no
// conversion leaves an empty part 2 behind: the results are single
// containers.
TEST_F(GunwaleConfigConvert, ConfigurationsWithoutAPart2ConvertAndStaySingle) {
    struct Case {
        const char* name;
        Bytes in;
        const char* target;
    };
    const std::vector<Case> cases = {
        {"kavrel 4.5 to 5.5", ContainerBuilder(0x00070003).end().bytes(), "0x000A0001"},
        {"kavrel 4.5 to 5.6", ContainerBuilder(0x00070003).end().bytes(), "0x000A0002"},
        {"motion 4 to 5.60, whose steps clear part 2", ContainerBuilder(0xB0C20004).end().bytes(), "0xB0C20009"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = blob("in.bin", c.in);
        // All rows share in.bin and out.bin, so each round works over the files of the one before.
        const std::string out = folder / "out.bin";
        const testsupport::ProgramResult r = convert({"--to", c.target, in, out});
        EXPECT_EQ(r.exitCode, 0) << r.standardError;
        const testsupport::ProgramResult tags = config({"tags", out});
        // The target text doubles as the expected output, so targets in this table need the form
        // that tags prints: 0x and eight upper-case hex digits. A decimal target would convert but
        // not match.
        EXPECT_EQ(tags.standardOutput.rfind(std::string("version ") + c.target + "\n", 0), 0u) << tags.standardOutput;
    }
}

// A blob of part 1 and part 2 in tags 16, cut short inside part 2.
Bytes cutInPart2() {
    // 13 bytes: the version word takes 4, tag 37 takes 4 for number and length and 1 for its
    // payload, and the end takes 4.
    const Bytes part1 = ContainerBuilder(0x000E0F01).tag(37, {1}).end().bytes();
    const Bytes part2 = ContainerBuilder(0x08000110).tag(17, {1, 1, 0x10, 0, 'x', 0}).end().bytes();
    // In a tag 16 one zero byte stands before the part, so the first payload is 14 bytes long.
    // With the outer version word and the tag's own head, the second tag 16 starts at 4 + 4 + 14 =
    // 22, the offset in the expected message.
    Bytes inner1{0};
    inner1.insert(inner1.end(), part1.begin(), part1.end());
    Bytes inner2{0};
    inner2.insert(inner2.end(), part2.begin(), part2.end());
    Bytes blob = ContainerBuilder(0x000E0F01).tag(16, inner1).tag(16, inner2).end().bytes();
    // The whole blob has 49 bytes. Taking 8 removes the outer end and the last 4 bytes of the
    // second payload, which then has 15 of its declared 19. Taking only 4 would leave part 2 whole
    // and miss the case.
    blob.resize(blob.size() - 8);
    return blob;
}

// A kavrel 5.6 HD configuration whose tag 36 does not read: its own check
// passes, the step to resolution independence refuses it.
Bytes unreadableScene() {
    // The expected message blames the step and not the check of the version. Tags 18, 9 and 24
    // therefore have to go on satisfying that check, or the run would stop earlier with a
    // different error.
    Bytes grid = {0x02, 0x7A, 0x00, 0x32, 0x02, 0x58, 0x32, 0x26, 0x15};
    grid.insert(grid.end(), 99, 0xFF);
    grid.insert(grid.end(), {0xFC, 8, 8, 8, 6});
    return ContainerBuilder(0x000A0302)
        .tag(36, {1})
        .tag(18, grid)
        .tag(9, {0xD0, 0, 0x14, 0, 0xF0, 0x80})
        .tag(24, {0x0C, 0x11})
        .end()
        .bytes();
}

TEST_F(GunwaleConfigConvert, FailuresLeaveTheOutputAlone) {
    struct Case {
        const char* name;
        Bytes in;
        const char* target;
        // Only the end of the message: the loop puts the program name, the verb and the input path
        // in front.
        std::string error;
    };
    const std::vector<Case> cases = {
        {"no path", ContainerBuilder(0x00080001).end().bytes(), "0x00080F07",
         "no conversion path from 0x00080001 to 0x00080F07\n"},
        {"a version the graph does not know", ContainerBuilder(0x00990001).end().bytes(), "0x000A0002",
         "no conversion path from 0x00990001 to 0x000A0002\n"},
        // Motion 6 VGA requires a tag 8 and has no default for it.
        {"a step that refuses", unreadableScene(), "0x000A0F04",
         "the conversion from 0x000A0302 to 0x000A0F04 failed: step 0x000A0302 -> 0x000A0F04 kavrel590_to_kavrel610 "
         "refused it (to resolution independence: a tag of part 1 does not read or convert, or part 1 or 2 is full)\n"},
        {"cut short in part 2", cutInPart2(), "0x000E0F02",
         "cut short: the tag at offset 22 is longer than the data behind it\n"},
        {"a task script", [] {
             // The first four characters, Reso, are the bytes 52 65 73 6F, which is why the
             // message speaks of version 0x5265736F. Another opening word in the script changes
             // the expected number.
             const std::string text = "Resolution := Size(704, 576);\nexternal Event #1 := Appeared;\n";
             return Bytes(text.begin(), text.end());
         }(),
         "0x000E0F02", "version 0x5265736F is no configuration version\n"},
        {"a check that fails", ContainerBuilder(0xB0C20206).end().bytes(), "0xB0C20F0B",
         "the conversion from 0xB0C20206 to 0xB0C20F0B failed: the check of version 0xB0C20206 refused it (required "
         "tag 08 is missing and has no default)\n"},
        {"not a configuration", Bytes{1, 2}, "0x000A0002", "not a configuration that splits\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = blob("in.bin", c.in);
        // OUT is planted anew in each round, so a case that overwrote it cannot affect the next
        // one.
        const std::string out = folder.write("out.bin", "older");
        const testsupport::ProgramResult r = convert({"--to", c.target, in, out});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.standardError, "gunwale config convert: " + in + ": " + c.error);
        EXPECT_EQ(testsupport::readFile(out), "older");
    }
    const testsupport::ProgramResult missing = convert({"--to", "1", folder / "missing.bin", folder / "x.bin"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.standardError.find("missing.bin"), std::string::npos);
    struct stat st;
    // stat fails when the path does not exist: with no input to read, OUT must not even be
    // created.
    EXPECT_NE(stat((folder / "x.bin").c_str(), &st), 0);
}

TEST_F(GunwaleConfigConvert, Arguments) {
    const std::string in = blob("in.bin", oldestKavrel());
    const std::string out = folder / "out.bin";
    // In the third row the input path stands where the version belongs. 0x1FFFFFFFF needs 33 bits
    // and is refused, not cut down to 32, and -1 must not wrap round to 0xFFFFFFFF.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {in, out},
        {"--to", in, out},
        {"--to", "0x1FFFFFFFF", in, out},
        {"--to", "-1", in, out},
        {"--to", "0x000A0002", in},
        {"--to", "0x000A0002", in, out, out},
        {"--to", "0x000A0002", "--force", in, out},
        {"--to"},
    };
    for (const std::vector<std::string>& arguments : bad) {
        const testsupport::ProgramResult r = convert(arguments);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.standardError.find("usage: gunwale config convert --to V IN OUT"), std::string::npos);
        EXPECT_EQ(r.standardOutput, "");
    }
    struct stat st;
    // This has to come before the conversions below, the first of which creates out.
    EXPECT_NE(stat(out.c_str(), &st), 0);
    // Numbers with leading zeros are decimal: 0921346 is 0x000E0F02, 03407401
    // is 0x0033FE29 (not the octal 0x000E0F01).
    const std::string mob1 = blob("mob1.bin", ContainerBuilder(0x000E0F01).tag(37, {1}).end().bytes());
    const testsupport::ProgramResult leadingZero = convert({"--to", "0921346", mob1, out});
    EXPECT_EQ(leadingZero.exitCode, 0) << leadingZero.standardError;
    EXPECT_EQ(versionOf(testsupport::readFile(out)), 0x000E0F02u);
    // Read as octal, the target would be the version that mob1 already has, and the run would
    // succeed without a step. Failing with 0x0033FE29 in the message proves the decimal reading.
    const testsupport::ProgramResult notOctal = convert({"--to", "03407401", mob1, out});
    EXPECT_EQ(notOctal.exitCode, 1);
    EXPECT_EQ(notOctal.standardError,
              "gunwale config convert: " + mob1 + ": no conversion path from 0x000E0F01 to 0x0033FE29\n");
    // Help that was asked for goes to standard output with exit code 0, while the bad calls above
    // get the usage on standard error with exit code 2.
    const testsupport::ProgramResult help = convert({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.standardOutput.rfind("usage: gunwale config convert --to V IN OUT\n", 0), 0u);
}

}  // namespace
