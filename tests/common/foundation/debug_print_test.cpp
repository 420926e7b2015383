#include "common/foundation/debug_print.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <regex>
#include <string>
#include <vector>

#include "platform/win32/base/debug_output_testing.h"

using plat::win32::testing::DebugCapture;

TEST(DebugPrint, FormatsAndCutsAt1023Characters) {
    DebugCapture capture;
    EXPECT_EQ(debugPrint("%s=%d\n", "value", 5), 8);
    std::string longText(2000, 'a');
    EXPECT_EQ(debugPrint("%s", longText.c_str()), 1023);
    std::vector<std::string> texts = capture.texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "value=5\n");
    EXPECT_EQ(texts[1], std::string(1023, 'a'));
}

TEST(DebugPrint, FormatErrorSendsNothing) {
    DebugCapture capture;
    EXPECT_EQ(debugPrint("%lc", static_cast<wint_t>(0x20AC)), -1);
    EXPECT_TRUE(capture.texts().empty());
}

TEST(DebugPrint, TimedSendsStampSeparatorAndText) {
    DebugCapture capture;
    EXPECT_EQ(debugPrintTimed("step %d\n", 3), 7);
    std::vector<std::string> texts = capture.texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_TRUE(std::regex_match(texts[0], std::regex(R"(\d{4}\.\d\d\.\d\dT\d\d:\d\d:\d\d\.\d{3})"))) << texts[0];
    EXPECT_EQ(texts[1], ": ");
    EXPECT_EQ(texts[2], "step 3\n");
}

TEST(DebugPrint, WideFormatsWithNarrowAndWideArguments) {
    DebugCapture capture;
    EXPECT_EQ(debugPrintW(u"%s=%d %S", u"Gr\u00f6\u00dfe", 5, "narrow"), 14);
    std::u16string longText(1500, u'\u00e9');
    EXPECT_EQ(debugPrintW(u"%s", longText.c_str()), 1023);
    std::vector<std::string> texts = capture.texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Gr\xC3\xB6\xC3\x9F" "e=5 narrow");
    std::string expected;
    for (int i = 0; i < 1023; ++i) expected += "\xC3\xA9";
    EXPECT_EQ(texts[1], expected);
}

TEST(DebugPrint, StampedWideLine) {
    DebugCapture capture;
    debugPrintStampedW("event");
    std::vector<std::string> texts = capture.texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(std::regex_match(texts[0], std::regex(R"(event:\d{4}-\d\d-\d\d-\d\d:\d\d:\d\d\.\d{3}\n)"))) << texts[0];
}

TEST(DebugPrint, SwitchedOffPrinterSendsNothing) {
    DebugCapture capture;
    EXPECT_EQ(noDebugOutput(), 0);
    EXPECT_EQ(noDebugOutput("x %d", 1), 0);
    EXPECT_TRUE(capture.texts().empty());
}
