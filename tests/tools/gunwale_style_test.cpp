// gunwale style show from the outside: the table, the variants, a style file
// on top, and exit codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temporary_folder.h"

namespace {

const std::string tool = std::string(GUNWALE_BINARY_DIR) + "/tools/gunwale";

// The appended newline ties the match to the end of a line, so a value with more characters after
// it fails. The start is not tied: the text may also be the tail of a longer line.
bool has(const std::string& text, const std::string& line) { return text.find(line + "\n") != std::string::npos; }

TEST(GunwaleStyle, ShowsTheTableOfEachVariant) {
    testsupport::TemporaryFolder scratch;
    // The file names one colour and one font by id; the dark run below expects them at colour 79
    // and font 6. The colour has no alpha digits, and 0x00FF00 is expected back as the opaque
    // FF00FF00.
    const std::string file = scratch.write("s.xml", "<s><color><pen id=\"GraphicAlarm\">0x00FF00</pen></color>"
                                                    "<fonts><font id=\"Title\" size=\"24\">Face</font></fonts></s>");
    // No style file is passed here, so these are the tool's values before any file is laid over
    // them.
    const auto light = testsupport::runProgram(tool, {"style", "show"}, scratch.path());
    EXPECT_EQ(light.exitCode, 0);
    EXPECT_TRUE(has(light.standardOutput, "variant light"));
    EXPECT_TRUE(has(light.standardOutput, "color  31 FFFFFFFF"));
    EXPECT_TRUE(has(light.standardOutput, "color  79 FFEA0016"));
    EXPECT_TRUE(has(light.standardOutput, "color  80 FFBD8311"));
    // In the fonts checked here the height is three quarters of the size, rounded up: 19 gives
    // 14.25 and so 15, 32 gives 24, and 24 gives 18.
    EXPECT_TRUE(has(light.standardOutput, "font  0 size 19 height 15 weight 400 min 0 max 1000 family \"Arial\""));
    EXPECT_TRUE(has(light.standardOutput, "font  4 size 32 height 24 weight 400 min 0 max 1000 family "
                                          "\"Ostrel Icon KivPlugin\""));
    const auto dark = testsupport::runProgram(tool, {"style", "show", "--dark", file}, scratch.path());
    EXPECT_EQ(dark.exitCode, 0);
    EXPECT_TRUE(has(dark.standardOutput, "variant dark"));
    EXPECT_TRUE(has(dark.standardOutput, "color  31 FF000000"));
    EXPECT_TRUE(has(dark.standardOutput, "color  79 FF00FF00"));
    EXPECT_TRUE(has(dark.standardOutput, "font  6 size 24 height 18 weight 400 min 0 max 1000 family \"Face\""));

    const auto missing = testsupport::runProgram(tool, {"style", "show", scratch / "none.xml"}, scratch.path());
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.standardError,
              "gunwale style: " + (scratch / "none.xml") + " is missing or not a well-formed style file\n");
    // The first list spells out its type because the loop cannot deduce one from bare braces. The
    // cases are no verb, an unknown verb, one file too many and an unknown option.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"style"}, {"style", "list"},
                                                {"style", "show", "a", "b"}, {"style", "show", "--x"}}) {
        const auto r = testsupport::runProgram(tool, bad, scratch.path());
        EXPECT_EQ(r.exitCode, 2);
        // rfind with position 0 can match only at the very start, so this is a starts-with test.
        EXPECT_EQ(r.standardError.rfind("usage: gunwale style show", 0), 0u);
    }
    EXPECT_EQ(testsupport::runProgram(tool, {"style", "--help"}, scratch.path()).exitCode, 0);
}

}  // namespace
