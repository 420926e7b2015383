// gunwale config show and roundtrip from the outside: the record printed,
// blobs stored again byte for byte, bad input in one line, usage.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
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

// Checks gunwale config show and roundtrip against blobs built byte by byte. The small helpers
// make big-endian numbers, point lists and scripts, cat() strings them together, and joined()
// wraps finished parts into one blob. The constants kPart1 to kPart3 are the good parts that the
// tests combine, cut short or mix with broken ones. Sizes, offsets and values of these constants
// reappear in the expected texts, so a change to one of them has to be carried through to the
// tests.
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// High byte first. The casts drop whatever lies above 16 bits, so a larger value is cut without
// notice.
Bytes u16(std::uint32_t v) { return {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)}; }
// Negative numbers are given as their two's complement: u32(0xFFFF8000) yields FF FF 80 00, which
// show prints as -32768.
Bytes u32(std::uint32_t v) { return cat({u16(v >> 16), u16(v & 0xFFFF)}); }

// The coordinates count up from first, so each point in the printed record can be traced to its
// list: points(3, 10) gives (10, 11) (12, 13) (14, 15) in 12 bytes.
Bytes points(std::uint32_t n, std::uint16_t first) {
    Bytes b;
    for (std::uint32_t i = 0; i < n; ++i) b = cat({b, u16(first + 2 * i), u16(first + 2 * i + 1)});
    return b;
}

// Parts joined under the first one's version, one tag 16 each.
Bytes joined(const std::vector<Bytes>& parts) {
    // The outer version is read from the first four bytes of the first part, so parts must not be
    // empty and its first entry needs at least a version word.
    ContainerBuilder outer(bigEndian::load32(parts.front().data()));
    // Each part costs 5 bytes more than its size: 4 for the tag's number and length, and the zero
    // byte in front of the part. The offsets in the error messages follow from this.
    for (const Bytes& part : parts) outer.tag(16, cat({{0}, part}));
    return outer.end().bytes();
}

// A plain script as a camera writes it: the text and its terminating zero.
Bytes script(const std::string& text) {
    // The first byte is the format and the next two are the level, shown as format 1, level
    // 0x0110. With the fourth byte and the closing zero, a script takes 5 bytes more than its
    // text.
    return cat({{1, 0x01, 0x10, 0}, Bytes(text.begin(), text.end()), {0}});
}

Bytes cutShort(Bytes bytes, std::size_t n) {
    // n must not be larger than the size, or the subtraction wraps round to a huge length. The
    // parameter is a copy, so a constant passed in stays whole.
    bytes.resize(bytes.size() - n);
    return bytes;
}

// 60 characters without a line break at the end, the size that show reports. It has to be defined
// before kPart2, because constants of one file are initialized from top to bottom and kPart2
// copies the text.
const std::string kText = "Resolution := Size(704, 576);\nexternal Event #1 := Appeared;";

// 178 bytes: 134 of payload, 4 for the head of each of the nine tags, 4 for the version and 4 for
// the end. In tag 8, 3 and 2 give the size of the block mask and 0xB4 its bits: 1011 0100 fills
// two rows of three with 101 and 101, printed as #.# twice, and leaves two bits over.
const Bytes kPart1 = ContainerBuilder(0x000E0F02)
                         .tag(75, cat({u16(704), u16(576)}))
                         // Sensitive area: one polygon of 3 points.
                         .tag(77, cat({{0x80, 1, 0x80, 0x80}, points(3, 10)}))
                         .tag(37, {1})
                         // Ship area of 4 points with one No-ROFO zone.
                         .tag(89, cat({{0x80, 1}, points(4, 100), {1, 0x80, 0x80}, points(3, 200), u16(0)}))
                         .tag(0xFF11, cat({{1, 0, 0x50}, points(3, 300)}))
                         .tag(0xFF10, cat({{0x80}, u32(1234), {1}, points(2, 400)}))
                         .tag(8, cat({u16(352), u16(288), {0}, u16(0), u16(0), {3, 2, 16, 16, 0, 0, 0xB4}}))
                         .tag(2, cat({u16(7), u16(256), {1, 2, 3, 0}, u32(0), u32(0), u32(32767), u32(0), u32(0),
                                      u32(0xFFFF8000)}))
                         .tag(31, {0})
                         .end()
                         .bytes();
// 77 bytes: 65 of script and 12 for the version, the tag's head and the end.
const Bytes kPart2 = ContainerBuilder(0x08000110).tag(17, script(kText)).end().bytes();
// 15 bytes. The BadInput test joins this part twice to get a repeated version family.
const Bytes kPart3 = ContainerBuilder(0x04000001).tag(50, {'o', 'n', 0}).end().bytes();

class GunwaleConfigShow : public GunwaleConfigTest {
protected:
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        // A folder that cannot be opened yields an empty list, which then fails the comparison in
        // the calling test.
        if (DIR* dir = opendir(folder.path().c_str())) {
            while (const dirent* e = readdir(dir)) {
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.emplace_back(e->d_name);
            }
            closedir(dir);
        }
        // readdir promises no order, so the names are sorted to let tests compare with a fixed
        // list. That list has to be in the same byte order, with cut-part.bin ahead of cut.bin.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(GunwaleConfigShow, PrintsTheRecord) {
    const auto run = config({"show", blob("c.bin", joined({kPart1, kPart2, kPart3}))});
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    EXPECT_EQ(run.standardError, "");
    // The complete record, compared as one string, so order and spacing count too. The tags
    // present come from more than one part: 17 is the script of part 2. Tag 43 is listed although
    // none of the three parts writes it, so the list is no plain copy of the tags in the blob.
    EXPECT_EQ(run.standardOutput,
              "version 0x000E0F02: family 0x000E, variant 0x0F, step 2, resolution independent\n"
              "part 1: version 0x000E0F02, 178 bytes\n"
              "part 2: version 0x08000110, 77 bytes\n"
              "part 3: version 0x04000001, 15 bytes\n"
              "variable part: absent\n"
              "part 2 version 0x08000110\n"
              "analysis format: 352 x 288, positions in 1/32768 of the frame, blocks 20 x 16 of 5 x 5 from (8, 8)\n"
              "frame resolution: 704 x 576\n"
              "tags present: 2 8 17 31 37 43 75 77 89\n"
              "option flags (tag 31) set: 1 2 3 6 7 11\n"
              "switches: tracking 1, motion map 1, motion map in part 2 1, tag 14 1, flag 6 1, motion 0\n"
              "sensitive area:\n"
              "  polygon 1, 3 points: (10, 11) (12, 13) (14, 15)\n"
              "motion detection (tag 8): 352 x 288, coverage 1\n"
              "  block mask 3 x 2 ('#' selected):\n"
              "    #.#\n"
              "    #.#\n"
              "ship area (tag 89), 4 points: (100, 101) (102, 103) (104, 105) (106, 107)\n"
              "  no-rofo zone 1, 3 points: (200, 201) (202, 203) (204, 205)\n"
              "rofo zones (tag 0xFF11): 1\n"
              "  zone 1, kind 5, 0 items, 3 points: (300, 301) (302, 303) (304, 305)\n"
              "calibration lines (tag 0xFF10): presence 0x80, lines 1\n"
              "  elevation 1234\n"
              "  line 1: (400, 401) (402, 403)\n"
              "tags kept as they are (part 1):\n"
              "  tag 0x0002, 32 bytes: area detector 7, 3 points: (0, 0) (32767, 0) (0, -32768)\n"
              "  tag 0x001F, 1 bytes\n"
              // MD5 of the script payload, from Python's hashlib.
              "script digest: 86b790cf1d8a85b8c0659ed92ce0506a\n"
              "task script: format 1, level 0x0110, 60 bytes\n"
              "  Resolution := Size(704, 576);\n"
              "  external Event #1 := Appeared;\n");
}

TEST_F(GunwaleConfigShow, ShowsAScriptWithoutTextAndControlBytes) {
    struct Case {
        const char* name;
        Bytes part2;
        // Only the end of the output is compared, as the record of kPart1 printed above it is the
        // subject of the test before.
        std::string tail;
    };
    // In the second row the byte 01 must appear as the four characters \x01, while the tab is
    // passed on unchanged. The size, 4 bytes, counts the text as stored and not as printed.
    const std::vector<Case> cases = {
        {"no script", ContainerBuilder(0x08000110).tag(91, {1}).end().bytes(),
         "tags kept as they are (part 2):\n  tag 0x005B, 1 bytes\ntask script: none\n"},
        {"control bytes", ContainerBuilder(0x08000110).tag(17, script("a\x01\tb")).end().bytes(),
         "task script: format 1, level 0x0110, 4 bytes\n  a\\x01\tb\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = config({"show", blob("c.bin", joined({kPart1, c.part2}))});
        EXPECT_EQ(run.exitCode, 0) << run.standardError;
        // If the output were shorter than the tail, the subtraction below would wrap round and
        // substr would throw, so the test stops here.
        ASSERT_GE(run.standardOutput.size(), c.tail.size());
        EXPECT_EQ(run.standardOutput.substr(run.standardOutput.size() - c.tail.size()), c.tail);
    }
}

TEST_F(GunwaleConfigShow, RoundtripGivesTheBlobBack) {
    const std::vector<Bytes> blobs = {
        joined({kPart1, kPart2, kPart3}),
        kPart1,
        // Alone, part 2 is of no resolution-independent version: level 0.
        ContainerBuilder(0x08000110).tag(17, {1, 0, 0, 0, 'x', 0}).end().bytes(),
    };
    for (const Bytes& in : blobs) {
        const std::string out = folder / "out.bin";
        const auto run = config({"roundtrip", blob("in.bin", in), out});
        EXPECT_EQ(run.exitCode, 0) << run.standardError;
        EXPECT_EQ(run.standardError, "");
        EXPECT_EQ(testsupport::readFile(out), std::string(in.begin(), in.end()));
        // Exactly two files: a temporary file left behind by the store would show up here.
        EXPECT_EQ(entries(), (std::vector<std::string>{"in.bin", "out.bin"}));
    }
    // OUT may not be IN itself: IN stays as it was.
    const std::string in = blob("same.bin", joined({kPart1, kPart2}));
    const auto same = config({"roundtrip", in, in});
    EXPECT_EQ(same.exitCode, 1);
    EXPECT_NE(same.standardError.find("is the input itself"), std::string::npos) << same.standardError;
    const Bytes expected = joined({kPart1, kPart2});
    EXPECT_EQ(testsupport::readFile(in), std::string(expected.begin(), expected.end()));
}

TEST_F(GunwaleConfigShow, BadInputGivesOneLineAndLeavesOutAlone) {
    const std::string dir = folder.makeFolder("dir");
    // The fourth byte is 1 here, where script() writes 0. The containers around the script are
    // sound, so the error concerns the script alone and the rest of the record can still be shown.
    const std::string damaged =
        blob("damaged.bin", joined({kPart1, ContainerBuilder(0x08000110)
                                                .tag(17, {1, 0x01, 0x10, 1, 0x00, 0x06, 0x1F, 0x8B, 0x08, 0, 0, 0})
                                                .end()
                                                .bytes()}));
    struct Case {
        std::string path;
        // Only the start of the message behind the verb. Some rows stop at an open bracket because
        // a reason follows that the test leaves open.
        std::string message;
    };
    // The files are written while this list is being built, so all of them exist before the first
    // run and count in the folder listing at the end. The offset 187 is 4 for the outer version
    // plus 5 + 178 for kPart1 in its tag 16. A kPart3 behind it takes 5 + 15, so its repetition
    // starts at 207.
    const std::vector<Case> cases = {
        {folder / "missing.bin", folder / "missing.bin" + ": cannot be read ("},
        {dir, dir + ": cannot be read ("},
        {blob("short.bin", {0, 1, 2}), folder / "short.bin" + ": not a configuration"},
        {blob("zero.bin", Bytes(12, 0)), folder / "zero.bin" + ": holds no configuration"},
        {damaged, damaged + ": the task script does not read"},
        // Cut inside part 2: refused, not shown or stored without it.
        {blob("cut.bin", cutShort(joined({kPart1, kPart2}), 10)),
         folder / "cut.bin" + ": cut short: the tag at offset 187 is longer than the data behind it"},
        // A part cut inside, a part of no known kind, a part given twice.
        {blob("cut-part.bin", joined({kPart1, ContainerBuilder(0x08000110).tag(91, {1}).raw({0, 7, 0, 9, 1}).bytes()})),
         folder / "cut-part.bin" +
             ": the part in the tag 16 at offset 187 is cut short: the tag at offset 201 is longer than the data "
             "behind it"},
        {blob("unknown.bin", joined({kPart1, ContainerBuilder(0x10000001).end().bytes()})),
         folder / "unknown.bin" + ": the part in the tag 16 at offset 187 has version 0x10000001, which is no part's"},
        {blob("twice.bin", joined({kPart1, kPart3, kPart3})),
         folder / "twice.bin" + ": the part in the tag 16 at offset 207 repeats a part of version family 0x04000000"},
        // A task script given as a configuration.
        {blob("script.bin", Bytes(kText.begin(), kText.end())),
         folder / "script.bin" + ": version 0x5265736F is no configuration version"},
    };
    const std::string out = folder.write("old.bin", "old");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        for (const char* verb : {"show", "roundtrip"}) {
            SCOPED_TRACE(verb);
            // show takes no OUT, so old.bin is passed to roundtrip alone. It is read back after
            // both.
            const auto run = verb == std::string("show") ? config({verb, c.path}) : config({verb, c.path, out});
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(lines(run.standardError), 1) << run.standardError;
            EXPECT_EQ(run.standardError.rfind(std::string("gunwale config ") + verb + ": " + c.message, 0), 0u)
                << run.standardError;
            EXPECT_EQ(testsupport::readFile(out), "old");
        }
    }
    // What does load is still shown.
    const auto shown = config({"show", damaged});
    EXPECT_NE(shown.standardOutput.find("task script: does not read\n"), std::string::npos) << shown.standardOutput;
    // An OUT that cannot be written leaves no file behind.
    const auto blocked = config({"roundtrip", blob("in.bin", kPart1), folder / "nofolder/out.bin"});
    EXPECT_EQ(blocked.exitCode, 1);
    EXPECT_EQ(lines(blocked.standardError), 1) << blocked.standardError;
    // The inputs made above, the dir folder and old.bin, but neither nofolder nor a temporary
    // file. A new input in the table has to be added here as well.
    EXPECT_EQ(entries(), (std::vector<std::string>{"cut-part.bin", "cut.bin", "damaged.bin", "dir", "in.bin", "old.bin",
                                                   "script.bin", "short.bin", "twice.bin", "unknown.bin", "zero.bin"}));
}

TEST_F(GunwaleConfigShow, BadArgumentsPrintUsage) {
    const std::string file = blob("a.bin", kPart1);
    struct Case {
        std::vector<std::string> arguments;
        const char* usage;
    };
    // Too few arguments, too many and an unknown option, for each verb. The file itself is good,
    // so the refusal can only come from the arguments.
    const std::vector<Case> cases = {
        {{"show"}, "usage: gunwale config show FILE"},
        {{"show", file, file}, "usage: gunwale config show FILE"},
        {{"show", "--all", file}, "usage: gunwale config show FILE"},
        {{"roundtrip", file}, "usage: gunwale config roundtrip IN OUT"},
        {{"roundtrip", file, file, file}, "usage: gunwale config roundtrip IN OUT"},
        {{"roundtrip", "-f", file, file}, "usage: gunwale config roundtrip IN OUT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.size());
        const auto run = config(c.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.standardError.find(c.usage), std::string::npos) << run.standardError;
        EXPECT_TRUE(run.standardOutput.empty());
    }
    for (const char* verb : {"show", "roundtrip"}) {
        const auto help = config({verb, "--help"});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_EQ(help.standardOutput.rfind(std::string("usage: gunwale config ") + verb, 0), 0u);
        const auto list = config({"--help"});
        // The two spaces in front and the one behind tie the match to the verb's own entry in the
        // list of commands, not to a mention within some other text.
        EXPECT_NE(list.standardOutput.find(std::string("  ") + verb + " "), std::string::npos);
    }
}

}  // namespace
