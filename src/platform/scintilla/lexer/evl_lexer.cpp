#include "platform/scintilla/lexer/evl_lexer.h"

#include <algorithm>

namespace plat::sci {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isWordChar(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

std::size_t digitsFrom(std::string_view t, std::size_t i) {
    std::size_t n = 0;
    while (i + n < t.size() && isDigit(t[i + n])) ++n;
    return n;
}

// Length of a number at i ([+-]digits, [+-]digits.digits), 0 for none.
std::size_t numberAt(std::string_view t, std::size_t i) {
    std::size_t j = i;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    const std::size_t whole = digitsFrom(t, j);
    if (whole == 0) return 0;
    j += whole;
    if (j + 1 < t.size() && t[j] == '.' && isDigit(t[j + 1])) j += 1 + digitsFrom(t, j + 1);
    return j - i;
}

// Length of "0x" and exactly four hexadecimal digits at i, 0 for none.
std::size_t hexAt(std::string_view t, std::size_t i) {
    if (i + 6 > t.size() || t[i] != '0' || (t[i + 1] != 'x' && t[i + 1] != 'X')) return 0;
    for (std::size_t k = i + 2; k < i + 6; ++k)
        if (!isHex(t[k])) return 0;
    return 6;
}

}  // namespace

std::unordered_set<std::string> keywordSet(std::string_view words) {
    std::unordered_set<std::string> out;
    std::size_t i = 0;
    while (i < words.size()) {
        while (i < words.size() && (words[i] == ' ' || words[i] == '\t' || words[i] == '\n' || words[i] == '\r')) ++i;
        std::size_t j = i;
        while (j < words.size() && words[j] != ' ' && words[j] != '\t' && words[j] != '\n' && words[j] != '\r') ++j;
        if (j > i) out.emplace(words.substr(i, j - i));
        i = j;
    }
    return out;
}

std::vector<unsigned char> lexEvl(std::string_view t, const std::unordered_set<std::string>& keywords) {
    std::vector<unsigned char> styles(t.size(), EVL_DEFAULT);
    auto paint = [&](std::size_t from, std::size_t to, unsigned char style) {
        std::fill(styles.begin() + static_cast<std::ptrdiff_t>(from), styles.begin() + static_cast<std::ptrdiff_t>(to),
                  style);
    };
    std::size_t i = 0;
    while (i < t.size()) {
        const char c = t[i];
        if (c == '/' && i + 1 < t.size() && t[i + 1] == '/') {
            std::size_t end = i + 2;
            while (end < t.size() && t[end] != '\n' && t[end] != '\r') ++end;
            const std::string_view comment = t.substr(i, end - i);
            unsigned char style = EVL_LINE_COMMENT;
            if (comment.find("@Task") != std::string_view::npos || comment.find("@}") != std::string_view::npos)
                style = EVL_TASK_MARKER;
            else if (comment.size() >= 3 && comment[2] == '[')
                style = EVL_METADATA;
            paint(i, end, style);
            i = end;
            continue;
        }
        if (c == '/' && i + 1 < t.size() && t[i + 1] == '*') {
            const std::size_t close = t.find("*/", i + 2);
            const std::size_t end = close == std::string_view::npos ? t.size() : close + 2;
            paint(i, end, EVL_BLOCK_COMMENT);
            i = end;
            continue;
        }
        if (c == '"') {
            const std::size_t close = t.find('"', i + 1);
            const std::size_t end = close == std::string_view::npos ? t.size() : close + 1;
            paint(i, end, EVL_STRING);
            i = end;
            continue;
        }
        if (c == '#') {
            const std::size_t n = digitsFrom(t, i + 1);
            if (n > 0) {
                paint(i, i + 1 + n, EVL_NUMBER);
                i += 1 + n;
            } else {
                ++i;
            }
            continue;
        }
        std::size_t word = 0;
        while (i + word < t.size() && isWordChar(t[i + word])) ++word;
        const std::size_t number = numberAt(t, i);
        const std::size_t hex = hexAt(t, i);
        if (word == 0 && number == 0) {
            ++i;  // an operator or any other byte
            continue;
        }
        // The longest match; between equal lengths the earlier rule.
        const std::size_t longest = std::max({word, number, hex});
        unsigned char style = EVL_DEFAULT;
        if (word == longest && keywords.contains(std::string(t.substr(i, word))))
            style = EVL_KEYWORD;
        else if (number == longest || hex == longest)
            style = EVL_NUMBER;
        paint(i, i + longest, style);
        i += longest;
    }
    return styles;
}

}  // namespace plat::sci
