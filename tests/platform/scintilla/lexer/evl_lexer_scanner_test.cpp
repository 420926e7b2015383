// The lexer against the language's own scanner: every token the scanner
// reads from the compiler's script fixtures and a text of the edge forms
// must carry the style of its class, with the keyword set taken from the
// words the scanner reads as keywords.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "common/share/rule_engine/compiler/parser_action_ifc.h"
#include "common/share/rule_engine/compiler/parser_alloc_evl.h"
#include "common/share/rule_engine/compiler/script_scanner.h"
#include "platform/scintilla/lexer/evl_lexer.h"

namespace {

// Lower-case words are identifiers unless they start with 'w' (then words).
class Actions : public C_ParserActionREIfc {
public:
    const char* LookupIdentifier(const char* word) override { return word[0] == 'w' ? nullptr : word; }
    C_KivTypes* GetTypes() override { return nullptr; }
};

struct Token {
    int code;
    std::size_t start;
    std::size_t end;
};

std::vector<Token> scan(const std::string& text) {
    Actions actions;
    ScriptScanner scanner;
    std::vector<Token> tokens;
    if (!scanner.open(actions, text.data(), text.size())) return tokens;
    std::size_t previousEnd = 0;
    for (;;) {
        EVL_STYPE value{};
        ScriptSpan at{};
        const int code = scanner.next(value, at);
        if (code == 0) break;
        // A token right behind another shares its start: its own bytes
        // begin where the other ends.
        const auto start = std::max(static_cast<std::size_t>(at.startOffset), previousEnd);
        previousEnd = static_cast<std::size_t>(at.endOffset);
        tokens.push_back({code, start, previousEnd});
    }
    return tokens;
}

bool wordText(const std::string& s) {
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_')) return false;
    return !s.empty();
}

std::vector<std::string> texts() {
    std::vector<std::string> out;
    const std::filesystem::path fixtures = std::filesystem::path(GUNWALE_SOURCE_DIR) / "tests/common/share/rule_engine/compiler/data";
    for (const auto& entry : std::filesystem::directory_iterator(fixtures)) {
        if (entry.path().extension() != ".evl") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        out.push_back(s.str());
    }
    out.push_back(
        "Person Person2 person within first 12 +3 -4 5.25 -0.5 0x1A2b 0X0000 #42 # 7 1e3 12ab 0x123 0x12345\n"
        "a-1 2+3 + x .5 5. := == != || && ! ( ) ; { } [ ] @ \"Person 1\" \"two\nlines\" /* Line\n 3 */ x\n"
        "//@Task T:1 V:2 I:3 \"name\" {\n//[meta]\n// plain 5\nEvent #1 := CrossedLine #1 and not HasClass(Car);\n//@}\n");
    return out;
}

TEST(EvlLexerAgainstTheScanner, EveryTokenCarriesTheStyleOfItsClass) {
    ASSERT_TRUE(C_ParserAllocEvl::s_CreatedOwnMalloc());
    const std::vector<std::string> all = texts();
    ASSERT_GE(all.size(), 6u);
    for (const std::string& text : all) {
        const std::vector<Token> tokens = scan(text);
        ASSERT_FALSE(tokens.empty());
        // The words the scanner reads as keywords are the keyword set.
        std::unordered_set<std::string> keywords;
        auto isKeyword = [](int code) {
            return code >= 258 && code != TOK_WORD && code != TOK_IDENTIFIER && code != TOK_NUMBER &&
                   code != TOK_ID_REF && code != TOK_STRING && code != TOK_TASK_BEGIN && code != TOK_TASK_END;
        };
        for (const Token& t : tokens) {
            const std::string lexeme = text.substr(t.start, t.end - t.start);
            if (isKeyword(t.code) && wordText(lexeme)) keywords.insert(lexeme);
        }
        const std::vector<unsigned char> styles = plat::sci::lexEvl(text, keywords);
        std::vector<bool> covered(text.size(), false);
        for (const Token& t : tokens) {
            const std::string lexeme = text.substr(t.start, t.end - t.start);
            unsigned char expected;
            if (t.code == '"' || t.code == TOK_STRING) expected = plat::sci::EVL_STRING;
            else if (t.code == TOK_NUMBER || t.code == TOK_ID_REF) expected = plat::sci::EVL_NUMBER;
            else if (t.code == TOK_TASK_BEGIN || t.code == TOK_TASK_END) expected = plat::sci::EVL_TASK_MARKER;
            else if (isKeyword(t.code) && wordText(lexeme)) expected = plat::sci::EVL_KEYWORD;
            else expected = plat::sci::EVL_DEFAULT;
            for (std::size_t i = t.start; i < t.end; ++i) {
                covered[i] = true;
                EXPECT_EQ(styles[i], expected) << "token " << t.code << " \"" << lexeme << "\" at " << t.start;
            }
        }
        // What no token covers is blank space, a comment, or a string's quote
        // (the scanner steps over quotes).
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (covered[i]) continue;
            const char c = text[i];
            const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
            const unsigned char s = styles[i];
            const bool comment = s == plat::sci::EVL_BLOCK_COMMENT || s == plat::sci::EVL_LINE_COMMENT ||
                                 s == plat::sci::EVL_TASK_MARKER || s == plat::sci::EVL_METADATA;
            const bool quote = c == '"' && s == plat::sci::EVL_STRING;
            EXPECT_TRUE(blank || comment || quote) << "byte " << i << " '" << c << "' style " << int(s);
        }
    }
    C_ParserAllocEvl::s_DeleteOwnMalloc();
}

}  // namespace
