#pragma once
// The "evl" lexer: styles of the task-script language, byte by byte.
//   0 default (operators, identifiers, words not in the keyword set)
//   1 block comment, 2 line comment, 3 line comment holding a task marker
//   ("@Task" or "@}"), 15 metadata line comment beginning "//["
//   4 numbers: [+]digits, -digits, [+-]digits.digits, "0x"/"0X" and exactly
//     four hexadecimal digits, "#" and digits
//   5 whole words of the keyword set (case-sensitive)
//   6 strings from '"' to the next '"' (line breaks included, no escapes)
// Between candidate tokens at one place the longest wins, and between equal
// lengths keywords before numbers before hexadecimal forms before words, as
// the language's scanner decides; so "Person2", "1e3" and "0x12345" are
// plain words.

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace plat::sci {

inline constexpr unsigned char EVL_DEFAULT = 0;
inline constexpr unsigned char EVL_BLOCK_COMMENT = 1;
inline constexpr unsigned char EVL_LINE_COMMENT = 2;
inline constexpr unsigned char EVL_TASK_MARKER = 3;
inline constexpr unsigned char EVL_NUMBER = 4;
inline constexpr unsigned char EVL_KEYWORD = 5;
inline constexpr unsigned char EVL_STRING = 6;
inline constexpr unsigned char EVL_METADATA = 15;

// A space-separated word list as a set.
std::unordered_set<std::string> keywordSet(std::string_view words);

// One style per byte of the text.
std::vector<unsigned char> lexEvl(std::string_view text, const std::unordered_set<std::string>& keywords);

}  // namespace plat::sci
