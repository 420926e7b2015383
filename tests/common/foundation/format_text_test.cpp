/*
 * Runs formatText with a size argument of 16 through a variadic helper that keeps the delivered
 * text in a string. The first test walks text lengths below and above that size; the second lets
 * memory run out and accepts either the whole text or an untouched output.
 */
#include "common/foundation/format_text.h"

#include <gtest/gtest.h>

#include <string>

#include "support/out_of_memory.h"

namespace {

bool formatInto(std::string& out, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const bool ok = formatText<16>([&](const char* text, std::size_t length) { out.assign(text, length); },
                                   format, args);
    va_end(args);
    return ok;
}

TEST(FormatText, ShortAndLongTextsComeWhole) {
    struct Case {
        int repeat;
    } cases[] = {{0}, {1}, {15}, {16}, {17}, {1000}};
    for (const Case& c : cases) {
        const std::string expected = "<" + std::string(static_cast<std::size_t>(c.repeat), 'x') + ">";
        std::string out;
        ASSERT_TRUE(formatInto(out, "<%s>", std::string(static_cast<std::size_t>(c.repeat), 'x').c_str()));
        EXPECT_EQ(out, expected);
    }
}

TEST(FormatText, LongTextWithoutMemoryIsRefusedWhole) {
    const std::string longText(100, 'y');
    std::string out = "unchanged";
    EXPECT_TRUE(oom::sweep([&] {
        // Reset per run, so text from an earlier successful run cannot pass as this one's.
        out = "unchanged";
        const bool ok = formatInto(out, "%s", longText.c_str());
        if (!ok) {
            EXPECT_EQ(out, "unchanged");
        }
        return ok;
    }));
    EXPECT_EQ(out, longText);
}

}  // namespace
