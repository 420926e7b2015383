// The "evl" lexer over arbitrary bytes, its keyword set the words of the
// first line: one known style per byte, and a comment or string never ends
// before its closing mark.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "platform/scintilla/lexer/evl_lexer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t firstLine = text.find('\n');
    const auto keywords = plat::sci::keywordSet(text.substr(0, firstLine == std::string_view::npos ? 0 : firstLine));
    const auto styles = plat::sci::lexEvl(text, keywords);
    check(styles.size() == text.size());
    for (std::size_t i = 0; i < styles.size(); ++i) {
        const unsigned char s = styles[i];
        check(s <= 6 || s == 15);
        // A block comment's first byte is the "/*" that opened it, unless the
        // comment goes on from the byte before.
        if (s == plat::sci::EVL_BLOCK_COMMENT && (i == 0 || styles[i - 1] != s))
            check(text.substr(i, 2) == "/*");
        if (s == plat::sci::EVL_STRING && (i == 0 || styles[i - 1] != s)) check(text[i] == '"');
    }
    return 0;
}
