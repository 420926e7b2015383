#include "platform/scintilla/lexer/evl_lexer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using plat::sci::keywordSet;
using plat::sci::lexEvl;

// One letter per byte: '.' default, 'b' block comment, 'l' line comment,
// 'm' task marker, 'd' metadata line, 'n' number, 'k' keyword, 's' string.
std::string picture(const std::string& text, const std::unordered_set<std::string>& words) {
    std::string out;
    for (unsigned char s : lexEvl(text, words)) {
        switch (s) {
            case 0: out += '.'; break;
            case 1: out += 'b'; break;
            case 2: out += 'l'; break;
            case 3: out += 'm'; break;
            case 4: out += 'n'; break;
            case 5: out += 'k'; break;
            case 6: out += 's'; break;
            case 15: out += 'd'; break;
            default: out += '?'; break;
        }
    }
    return out;
}

TEST(EvlLexer, StylesEveryTokenClassOfTheLanguage) {
    const auto words = keywordSet("Person Line  and\ttrue\nwithin");
    struct Case {
        std::string text;
        std::string styles;
    };
    const Case cases[] = {
        // Keywords are whole words, case-sensitive; a longer word is no keyword.
        {"Person Person2 person", "kkkkkk..............."},
        {"a and b within", "..kkk...kkkkkk"},
        {"Line(true)", "kkkk.kkkk."},
        // Numbers: signed and unsigned integers, reals, four-digit hexadecimal, "#" ids.
        {"12 +3 -4 5.25 -0.5", "nn.nn.nn.nnnn.nnnn"},
        {"0x1A2b 0X0000", "nnnnnn.nnnnnn"},
        {"#42 # 7", "nnn...n"},
        // What the scanner reads as words: digits run into letters, other hexadecimal lengths.
        {"1e3 12ab 0x123 0x12345", "......................"},
        // A sign or a point belongs to a number only with digits after it.
        {"a-1 2+3 + x .5 5.", ".nn.nnn......n.n."},
        // Operators and other bytes.
        {":= == != ( ) ; { } [ ] @", "........................"},
        // Comments.
        {"x /* a\n b */ y", "..bbbbbbbbbb.."},
        {"/* open", "bbbbbbb"},
        {"a // note\nb", "..lllllll.."},
        {"//@Task T:1 {\n//@}\n", "mmmmmmmmmmmmm.mmmm."},
        {"// mid @Task", "mmmmmmmmmmmm"},
        {"//[meta]\n", "dddddddd."},
        {"//x\r\n1", "lll..n"},
        // Strings: to the next quote, line breaks included, no escapes.
        {"\"a\\\" b\"", "ssss..s"},
        {"\"two\nlines\" 3", "sssssssssss.n"},
        {"\"open", "sssss"},
        // Keywords and numbers inside comments and strings keep the comment's or string's style.
        {"\"Person 1\" /* and 2 */", "ssssssssss.bbbbbbbbbbb"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.styles.size(), c.text.size()) << c.text;
        EXPECT_EQ(picture(c.text, words), c.styles) << c.text;
    }
}

TEST(EvlLexer, KeywordListsSplitAtBlanks) {
    EXPECT_EQ(keywordSet("  a bb\tccc\r\n d "), (std::unordered_set<std::string>{"a", "bb", "ccc", "d"}));
    EXPECT_TRUE(keywordSet("").empty());
    // Without keywords nothing is styled as one.
    EXPECT_EQ(picture("Person 1", {}), ".......n");
}

}  // namespace
