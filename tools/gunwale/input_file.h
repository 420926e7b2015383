#pragma once
// Input files of the gunwale subcommands: the one reader every command uses,
// which checks a file's size before it reads and reads no more than its
// limit.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The longest file a configuration or another whole-file input may be.
inline constexpr std::size_t inputFileLimit = 16u << 20;

// Appends the file to `bytes` when it holds at most `limit` bytes; false with
// the reason (errno's text, or "larger than N bytes") in `error` otherwise.
// A regular file's size is checked first; a pipe is read up to one byte
// beyond the limit.
[[nodiscard]] bool readInputFile(const char* path, std::size_t limit, std::vector<std::uint8_t>& bytes,
                                 std::string& error);

// readInputFile with inputFileLimit.
[[nodiscard]] bool readWholeFile(const char* path, std::vector<std::uint8_t>& bytes, std::string& error);

// A task script: at most 16382 bytes (the script model's text and its
// terminator) and no zero byte; false with the reason otherwise.
[[nodiscard]] bool readScriptFile(const char* path, std::string& text, std::string& error);
