/*
 * Sends text through OutputDebugStringA and OutputDebugStringW and checks where it ends up: in a
 * DebugCapture, in a sink set with setDebugOutputSink, or on standard error. The calls name no
 * target, so the sink in place at that moment decides. Each test therefore puts back the sink or
 * the environment variable it changed before it ends.
 */
#include "platform/win32/base/debug_output.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win32/base/debug_output_testing.h"

using plat::win32::testing::DebugCapture;

TEST(DebugOutput, CaptureKeepsEachTextAsOneRecord) {
    DebugCapture capture;
    OutputDebugStringA("first\n");
    OutputDebugStringA("");
    OutputDebugStringA(nullptr);
    OutputDebugStringW(u"Gr\u00f6\u00dfe \u20ac \U0001F600");
    OutputDebugStringW(u"\xD800 lone");  // an unpaired surrogate
    OutputDebugStringW(nullptr);
    std::vector<std::string> texts = capture.texts();
    // Six calls give four records: the two null texts add none, the empty text counts.
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0], "first\n");
    EXPECT_EQ(texts[1], "");
    // The literal is split before "e" because a hex escape would take that letter as a further
    // digit.
    EXPECT_EQ(texts[2], "Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80");
    EXPECT_EQ(texts[3], "\xEF\xBF\xBD lone");
    EXPECT_EQ(capture.joined(), "first\n" + texts[2] + texts[3]);
}

TEST(DebugOutput, CapturesNestAndRestore) {
    DebugCapture outer;
    OutputDebugStringA("a");
    {
        DebugCapture inner;
        OutputDebugStringA("b");
        EXPECT_EQ(inner.joined(), "b");
    }
    OutputDebugStringA("c");
    EXPECT_EQ(outer.joined(), "ac");
}

TEST(DebugOutput, DefaultDiscardsUnlessAskedForStandardError) {
    struct Case {
        const char* setting;
        const char* seen;
    };
    // Only "1" turns the output on.
    const Case cases[] = {{nullptr, ""}, {"0", ""}, {"yes", ""}, {"1", "to stderr\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting != nullptr ? c.setting : "(unset)");
        if (c.setting != nullptr) {
            // The setting changes within one process, so an answer kept from the first call would
            // fail the last row.
            setenv("GUNWALE_DEBUG_OUTPUT", c.setting, 1);
        } else {
            unsetenv("GUNWALE_DEBUG_OUTPUT");
        }
        testing::internal::CaptureStderr();
        OutputDebugStringA("to stderr\n");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.seen);
    }
    unsetenv("GUNWALE_DEBUG_OUTPUT");
}

TEST(DebugOutput, SinkReplacedAndRestoredByEmpty) {
    std::string seen;
    plat::win32::setDebugOutputSink([&seen](std::string_view text) { seen += text; });
    OutputDebugStringA("x");
    // The sink refers to the local string, so it must be gone before the test returns.
    plat::win32::setDebugOutputSink(nullptr);
    OutputDebugStringA("y");
    EXPECT_EQ(seen, "x");
}
