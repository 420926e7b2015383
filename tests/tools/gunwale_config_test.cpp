// gunwale config from the outside: the tag listing over a few blobs, split
// and join, exit codes and usage.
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
using configtest::countingBytes;

class GunwaleConfig : public GunwaleConfigTest {};

constexpr const char* kStopped = "the walk stopped before the end tag";
constexpr const char* kRefused = "a reader of this system refused a tag";

TEST_F(GunwaleConfig, ListsTags) {
    struct Case {
        const char* name;
        Bytes bytes;
        int exitCode;
        std::string output;
        const char* why = nullptr;  // standard error behind "gunwale config tags: FILE: "
    };
    const Bytes wellFormed = ContainerBuilder(0x000E0F02)
                                 .tag(75, {0x01, 0x60, 0x01, 0x20})
                                 .tag(9, {0xC0, 0x00, 0x14, 0x00})
                                 .tag(0x8001, {0xDE, 0xAD, 0xBE, 0xEF, 0x01})
                                 .tag(0x8001, {0xDE, 0xAD, 0xBE, 0xEF})
                                 .longTag(0x0042, countingBytes(40000))
                                 .tag(7, {1, 2})
                                 .end()
                                 .raw({0xFF})
                                 .bytes();
    const std::vector<Case> cases = {
        {"well-formed", wellFormed, 0,
         "version 0x000E0F02\n"
         "tag 0x004B length 4 header 4\n"
         "tag 0x0009 length 4 header 4\n"
         "tag 0x8001 length 5 header 4 extra 0xDEADBEEF\n"
         "tag 0x8001 length 4 header 4\n"
         "tag 0x0042 length 40000 header 6\n"
         "tag 0x0007 length 2 header 4\n"
         "stop at 40049: end tag\n"},
        {"refused tags", ContainerBuilder(0x000A0F05).tag(43, {8, 33}).tag(63, {0x81}).tag(35, {1}).end().bytes(), 1,
         "version 0x000A0F05\n"
         "tag 0x002B length 2 header 4 refused\n"
         "tag 0x003F length 1 header 4 refused\n"
         "tag 0x0023 length 1 header 4\n"
         "stop at 20: end tag\n",
         kRefused},
        {"tag longer than the data", ContainerBuilder(7).tag(35, {1}).raw({0x00, 0x25, 0x00, 0x09, 1, 2}).bytes(), 1,
         "version 0x00000007\n"
         "tag 0x0023 length 1 header 4\n"
         "stop at 9: tag longer than the data\n",
         kStopped},
        {"header cut short", ContainerBuilder(7).tag(35, {1}).raw({0x00, 0x25, 0x80}).bytes(), 1,
         "version 0x00000007\n"
         "tag 0x0023 length 1 header 4\n"
         "stop at 9: header cut short\n",
         kStopped},
        {"end of data", ContainerBuilder(7).tag(35, {1}).bytes(), 1,
         "version 0x00000007\n"
         "tag 0x0023 length 1 header 4\n"
         "stop at 9: end of data\n",
         kStopped},
        {"only a version word and end tag", ContainerBuilder(1).end().bytes(), 0,
         "version 0x00000001\n"
         "stop at 4: end tag\n"},
        {"no version word", {0x00, 0x0E, 0x0F}, 1, "stop at 0: no version word\n", kStopped},
        {"empty file", {}, 1, "stop at 0: no version word\n", kStopped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = blob(std::string(c.name) + ".bin", c.bytes);
        const auto run = config({"tags", path});
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.standardOutput, c.output);
        EXPECT_EQ(run.standardError, c.why == nullptr ? "" : "gunwale config tags: " + path + ": " + c.why + "\n");
    }
}

// An outer container with one tag 16 (part index 0) per part.
Bytes embedded(const std::vector<Bytes>& parts) {
    ContainerBuilder outer(0x000E0F02);
    for (const Bytes& part : parts) {
        Bytes payload(part.size() + 1, 0);
        std::copy(part.begin(), part.end(), payload.begin() + 1);
        outer.tag(16, payload);
    }
    return outer.end().bytes();
}

const Bytes kPart1 = ContainerBuilder(0x000E0F02).tag(35, {1}).tag(43, {8, 33}).end().bytes();
const Bytes kPart2 = ContainerBuilder(0x08000110).tag(24, {1, 2}).end().bytes();
const Bytes kPart3 = ContainerBuilder(0x04000001).tag(50, {'o', 'n', 0}).end().bytes();
const Bytes kVariable = ContainerBuilder(0x02000001).tag(7, {1, 2, 3}).end().bytes();

TEST_F(GunwaleConfig, ListsTheTagsOfEachPart) {
    struct Case {
        const char* name;
        Bytes bytes;
        int exitCode;
        std::string output;
        const char* why = nullptr;  // standard error behind "gunwale config tags: FILE: "
    };
    const std::vector<Case> cases = {
        {"four parts", embedded({kVariable, kPart3, kPart2, kPart1}), 1,
         "part 1 version 0x000E0F02\n"
         "tag 0x0023 length 1 header 4\n"
         "tag 0x002B length 2 header 4 refused\n"
         "stop at 15: end tag\n"
         "part 2 version 0x08000110\n"
         "tag 0x0018 length 2 header 4\n"
         "stop at 10: end tag\n"
         "part 3 version 0x04000001\n"
         "tag 0x0032 length 3 header 4\n"
         "stop at 11: end tag\n"
         "part variable version 0x02000001\n"
         "tag 0x0007 length 3 header 4\n"
         "stop at 11: end tag\n",
         kRefused},
        {"part 2 alone", embedded({kPart2}), 0,
         "part 2 version 0x08000110\n"
         "tag 0x0018 length 2 header 4\n"
         "stop at 10: end tag\n"},
        {"cut in part 2", [] {
             Bytes b = embedded({kPart1, kPart2});
             b.resize(b.size() - 6);
             return b;
         }(),
         1,
         "part 1 version 0x000E0F02\n"
         "tag 0x0023 length 1 header 4\n"
         "tag 0x002B length 2 header 4 refused\n"
         "stop at 15: end tag\n"
         "blob stop at 28: tag longer than the data\n",
         kStopped},
        {"no part routed", embedded({ContainerBuilder(0x10000001).end().bytes()}), 0,
         "version 0x000E0F02\n"
         "tag 0x0010 length 9 header 4\n"
         "stop at 17: end tag\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = blob(std::string(c.name) + ".bin", c.bytes);
        const auto run = config({"tags", path});
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.standardOutput, c.output);
        EXPECT_EQ(run.standardError, c.why == nullptr ? "" : "gunwale config tags: " + path + ": " + c.why + "\n");
    }
}

TEST_F(GunwaleConfig, SplitThenJoinGivesTheBlobBack) {
    const Bytes threeParts = embedded({kPart1, kPart2, kPart3});
    const auto split = config({"split", blob("three.bin", threeParts), folder / "parts"});
    ASSERT_EQ(split.exitCode, 0) << split.standardError;
    EXPECT_EQ(testsupport::readFile(folder / "parts/part1.bin"), std::string(kPart1.begin(), kPart1.end()));
    EXPECT_EQ(testsupport::readFile(folder / "parts/part2.bin"), std::string(kPart2.begin(), kPart2.end()));
    EXPECT_EQ(testsupport::readFile(folder / "parts/part3.bin"), std::string(kPart3.begin(), kPart3.end()));
    const auto join = config({"join", folder / "parts", folder / "joined.bin"});
    ASSERT_EQ(join.exitCode, 0) << join.standardError;
    EXPECT_EQ(testsupport::readFile(folder / "joined.bin"), std::string(threeParts.begin(), threeParts.end()));

    // A part 1 that holds a tag 16 of its own keeps its level of nesting.
    Bytes nested(kPart3.size() + 1, 0);
    std::copy(kPart3.begin(), kPart3.end(), nested.begin() + 1);
    const Bytes holdsTag16 = embedded({ContainerBuilder(0x000E0F02).tag(35, {1}).tag(16, nested).end().bytes()});
    for (int round = 0; round < 2; ++round) {
        const std::string in = round == 0 ? blob("nested.bin", holdsTag16) : folder / "nested-joined.bin";
        ASSERT_EQ(config({"split", in, folder / "nested"}).exitCode, 0);
        ASSERT_EQ(config({"join", folder / "nested", folder / "nested-joined.bin"}).exitCode, 0);
        EXPECT_EQ(bytesOf(folder / "nested-joined.bin"), holdsTag16);
    }

    // A later split of a blob with other parts leaves no stale part file.
    const Bytes twoParts = embedded({kPart1, kVariable});
    ASSERT_EQ(config({"split", blob("two.bin", twoParts), folder / "parts"}).exitCode, 0);
    EXPECT_EQ(testsupport::readFile(folder / "parts/part-variable.bin"), std::string(kVariable.begin(), kVariable.end()));
    ASSERT_EQ(config({"join", folder / "parts", folder / "joined.bin"}).exitCode, 0);
    EXPECT_EQ(testsupport::readFile(folder / "joined.bin"), std::string(twoParts.begin(), twoParts.end()));
    struct stat gone;
    EXPECT_NE(stat((folder / "parts/part2.bin").c_str(), &gone), 0);

    // A part file that cannot be written leaves every part file of the
    // folder as it was, the ones before it included.
    folder.write("held/part1.bin", "old");
    folder.write("held/part-variable.bin", "old variable");
    folder.makeFolder("held/part2.bin");
    const auto held = config({"split", blob("three-again.bin", threeParts), folder / "held"});
    EXPECT_EQ(held.exitCode, 1);
    EXPECT_EQ(held.standardError.rfind("gunwale config split: " + (folder / "held/part2.bin") + ": cannot be written", 0),
              0u)
        << held.standardError;
    EXPECT_EQ(std::count(held.standardError.begin(), held.standardError.end(), '\n'), 1) << held.standardError;
    EXPECT_EQ(testsupport::readFile(folder / "held/part1.bin"), "old");
    EXPECT_EQ(testsupport::readFile(folder / "held/part-variable.bin"), "old variable");
    EXPECT_NE(stat((folder / "held/part3.bin").c_str(), &gone), 0);
    // So does a stale part file that cannot be removed.
    folder.makeFolder("kept/part3.bin");
    folder.write("kept/part1.bin", "old");
    const auto kept = config({"split", blob("two-again.bin", twoParts), folder / "kept"});
    EXPECT_EQ(kept.exitCode, 1);
    EXPECT_EQ(kept.standardError,
              "gunwale config split: " + (folder / "kept/part3.bin") + ": cannot be removed (Is a directory)\n");
    EXPECT_EQ(testsupport::readFile(folder / "kept/part1.bin"), "old");
}

TEST_F(GunwaleConfig, SplitAndJoinRefuseBadInputInOneLine) {
    const std::string out = folder.write("old.bin", "old");
    const std::string empty = folder.makeFolder("empty");
    const std::string tooBig = folder.makeFolder("big");
    folder.write("big/part1.bin", std::string(2029, 'a'));
    // Part files that are empty, damaged, or of a version split would not
    // read back into them.
    const auto partFolder = [&](const std::string& name, const std::vector<std::pair<std::string, Bytes>>& files) {
        const std::string dir = folder.makeFolder(name);
        for (const auto& [file, bytes] : files) folder.write(name + "/" + file, std::string(bytes.begin(), bytes.end()));
        return dir;
    };
    const std::string emptyPart1 = partFolder("empty1", {{"part1.bin", {}}});
    const std::string zeroPart1 = partFolder("zero1", {{"part1.bin", Bytes(8, 0)}});
    const std::string script = "Resolution := Size(704, 576);\n";
    const std::string foreign = partFolder("foreign", {{"part1.bin", Bytes(script.begin(), script.end())}});
    const std::string cutPart = partFolder("cut", {{"part1.bin", ContainerBuilder(0x000E0F02).tag(35, {1}).raw({0, 7, 0, 9, 1}).bytes()}});
    const std::string wrongSlot = partFolder("slot", {{"part1.bin", kPart1}, {"part2.bin", kPart3}});
    const std::string noSecondByte =
        partFolder("second", {{"part1.bin", ContainerBuilder(0x00000007).tag(35, {1}).end().bytes()}, {"part2.bin", kPart2}});
    Bytes cutBlob = embedded({kPart1, kPart2});
    cutBlob.resize(cutBlob.size() - 6);
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"split", blob("short.bin", {0, 1}), folder / "p"}, "gunwale config split: " + (folder / "short.bin") + ": "},
        {{"split", folder / "missing.bin", folder / "p"}, "gunwale config split: " + (folder / "missing.bin") + ": "},
        {{"join", empty, out}, "gunwale config join: " + empty + ": no part files"},
        {{"join", tooBig, out}, "gunwale config join: " + (folder / "big/part1.bin") + ": more than 2028 bytes"},
        {{"join", folder / "missing", out}, "gunwale config join: " + (folder / "missing") + ": not a folder"},
        {{"join", emptyPart1, out}, "gunwale config join: " + emptyPart1 + "/part1.bin: empty"},
        {{"join", zeroPart1, out}, "gunwale config join: " + zeroPart1 + "/part1.bin: version 0x00000000 is not one of part 1"},
        {{"join", foreign, out}, "gunwale config join: " + foreign + "/part1.bin: version 0x5265736F is not one of part 1"},
        {{"join", cutPart, out},
         "gunwale config join: " + cutPart + "/part1.bin: cut short: the tag at offset 9 is longer than the data behind it"},
        {{"join", wrongSlot, out}, "gunwale config join: " + wrongSlot + "/part2.bin: version 0x04000001 is not one of part 2"},
        {{"join", noSecondByte, out},
         "gunwale config join: " + noSecondByte +
             "/part1.bin: version 0x00000007, with a second byte of 0, is not one of part 1 in a joined blob"},
        {{"split", blob("cut.bin", cutBlob), folder / "p"},
         "gunwale config split: " + (folder / "cut.bin") + ": cut short: the tag at offset 28 is longer than the data behind it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[1]);
        const auto run = config(c.arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(lines(run.standardError), 1) << run.standardError;
        EXPECT_EQ(run.standardError.rfind(c.message, 0), 0u) << run.standardError;
        EXPECT_EQ(testsupport::readFile(out), "old");
    }
    // A part file that cannot be written leaves OUT as it was.
    folder.write("one/part1.bin", std::string(kPart1.begin(), kPart1.end()));
    const auto blocked = config({"join", folder / "one", folder / "nofolder/out.bin"});
    EXPECT_EQ(blocked.exitCode, 1);
    EXPECT_EQ(lines(blocked.standardError), 1) << blocked.standardError;
}

TEST_F(GunwaleConfig, BadArgumentsPrintUsage) {
    struct Case {
        std::vector<std::string> arguments;
        const char* usage;
    };
    const std::string file = blob("a.bin", ContainerBuilder(1).end().bytes());
    const std::vector<Case> cases = {
        {{}, "usage: gunwale config <verb>"},
        {{"list"}, "usage: gunwale config <verb>"},
        {{"--colour"}, "usage: gunwale config <verb>"},
        {{"tags"}, "usage: gunwale config tags FILE"},
        {{"tags", file, file}, "usage: gunwale config tags FILE"},
        {{"tags", "--all", file}, "usage: gunwale config tags FILE"},
        {{"split", file}, "usage: gunwale config split FILE DIR"},
        {{"split", file, "a", "b"}, "usage: gunwale config split FILE DIR"},
        {{"join"}, "usage: gunwale config join DIR OUT"},
        {{"join", "-x", "a", "b"}, "usage: gunwale config join DIR OUT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? std::string("(none)") : c.arguments.back());
        const auto run = config(c.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.standardError.find(c.usage), std::string::npos) << run.standardError;
        EXPECT_TRUE(run.standardOutput.empty());
    }
    for (const auto& arguments : std::vector<std::vector<std::string>>{{"--help"}, {"-h"}}) {
        const auto run = config(arguments);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_NE(run.standardOutput.find("usage: gunwale config <verb>"), std::string::npos);
        EXPECT_NE(run.standardOutput.find("  tags "), std::string::npos);
    }
    for (const char* verb : {"tags", "split", "join"}) {
        const auto help = config({verb, "--help"});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_NE(help.standardOutput.find(std::string("usage: gunwale config ") + verb), std::string::npos);
    }
    const auto top = testsupport::runProgram(std::string(GUNWALE_BINARY_DIR) + "/tools/gunwale", {"--help"}, scratch.path());
    EXPECT_NE(top.standardOutput.find("  config "), std::string::npos);
}

TEST_F(GunwaleConfig, UnreadableFileGivesOneLine) {
    const std::string dir = folder.makeFolder("dir");
    for (const std::string& path : {folder / "missing.bin", dir}) {
        SCOPED_TRACE(path);
        const auto run = config({"tags", path});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(lines(run.standardError), 1) << run.standardError;
        EXPECT_EQ(run.standardError.rfind("gunwale config tags: " + path + ": ", 0), 0u) << run.standardError;
        EXPECT_TRUE(run.standardOutput.empty());
    }
}

}  // namespace
