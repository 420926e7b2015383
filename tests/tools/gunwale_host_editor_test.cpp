// gunwale host with the editor: the editing session drives an instance in
// configuration mode over the sample, configured from the sample's task
// script, and draws a second field on the deck through the editor's context
// menu. The field reaches the configuration --dump-config writes, as
// gunwale config show prints it and in the task script the configuration
// carries, which gunwale script check accepts; the session's pictures stay
// under the build folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/run_program.h"
#include "support/setup_host.h"
#include "support/temporary_folder.h"

namespace {

using testsupport::picture;
using testsupport::pixel;

const std::string& tool = testsupport::gunwaleProgram();
const std::string source = GUNWALE_SOURCE_DIR;

// The text of the task-script tag (17) of a part file that config split
// wrote: the version word, then tags of a 16-bit id and a 16-bit length; the
// payload is the script's format, level and encoding (0: plain), then the
// text and its zero byte. Empty when the part holds no plain script.
std::string scriptOfPart(const std::string& bytes) {
    auto u16 = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) << 8 |
               static_cast<unsigned char>(bytes[at + 1]);
    };
    for (std::size_t at = 4; at + 4 <= bytes.size();) {
        const unsigned id = u16(at);
        const unsigned length = u16(at + 2);
        if (id == 0 || (length & 0x8000) != 0 || at + 4 + length > bytes.size()) return "";
        if (id == 17) {
            if (length < 5 || bytes[at + 4 + 3] != 0) return "";
            const std::string text = bytes.substr(at + 8, length - 4);
            return text.substr(0, text.find('\0'));
        }
        at += 4 + length;
    }
    return "";
}

TEST(GunwaleHostEditor, TheFieldDrawnInTheSessionReachesTheConfigurationAndItsScript) {
    testsupport::TemporaryFolder scratch;
    const auto& [host, pictures, dump] =
        testsupport::runSetup(scratch, "data/input/editor-session.txt", "editor-session",
                              {"--option", "applyOnClose=1", "--script", source + "/data/scripts/man-overboard.evl"});
    ASSERT_EQ(host.exitCode, 0) << host.standardError;
    EXPECT_NE(host.standardOutput.find("menu: 33034\n"), std::string::npos) << host.standardOutput;

    // The record: the sample's field as it was, the new one with the four
    // clicked points (the view is the 704 x 576 frame the script measures).
    const std::string field1 = "Field #1 := { Point(0, 480) Point(704, 480) Point(704, 576) Point(0, 576)";
    const std::string field2 =
        "Field #2 := { Point(120, 215) Point(360, 215) Point(360, 270) Point(120, 270) DebounceTime(";
    const testsupport::ProgramResult shown = testsupport::showConfiguration(scratch, dump);
    ASSERT_EQ(shown.exitCode, 0) << shown.standardError;
    EXPECT_NE(shown.standardOutput.find("  " + field1), std::string::npos) << shown.standardOutput;
    EXPECT_NE(shown.standardOutput.find("  " + field2), std::string::npos) << shown.standardOutput;

    // The script the configuration carries, from its rule part.
    const std::string parts = scratch / "parts";
    const testsupport::ProgramResult split =
        testsupport::runProgram(tool, {"config", "split", dump, parts}, scratch.path());
    ASSERT_EQ(split.exitCode, 0) << split.standardError;
    const std::string carried = scriptOfPart(testsupport::readFile(parts + "/part2.bin"));
    EXPECT_NE(carried.find(field1), std::string::npos) << carried;
    EXPECT_NE(carried.find(field2), std::string::npos) << carried;
    const std::string script = scratch.write("carried.evl", carried);
    const testsupport::ProgramResult checked =
        testsupport::runProgram(tool, {"script", "check", script}, scratch.path());
    EXPECT_EQ(checked.exitCode, 0) << checked.standardOutput << checked.standardError;
    EXPECT_NE(checked.standardOutput.find("geometry field #2\n"), std::string::npos) << checked.standardOutput;

    // The view: the new field's outline on the deck, its inside tinted, the
    // deck around it as the sample's picture has it.
    auto background = testsupport::sampleBackground();
    auto before = picture(pictures + "/start-view.png");
    auto view = picture(pictures + "/field-view.png");
    ASSERT_TRUE(background && before && view);
    const std::vector<std::pair<int, int>> outline = {{240, 215}, {360, 240}, {240, 270}, {120, 240}};
    for (const auto& [x, y] : outline) {
        EXPECT_EQ(pixel(*before, x, y), pixel(*background, x, y)) << x << "," << y << " before";
        EXPECT_NE(pixel(*view, x, y), pixel(*background, x, y)) << x << "," << y << " outline";
    }
    EXPECT_NE(pixel(*view, 240, 242), pixel(*background, 240, 242)) << "inside";
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{240, 207}, {240, 278}, {110, 240}, {370, 240}}) {
        EXPECT_EQ(pixel(*view, x, y), pixel(*background, x, y)) << x << "," << y << " outside";
    }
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
