#pragma once
// Input files of the gunwale subcommands, read whole.

#include <cstdint>
#include <string>
#include <vector>

// Appends the whole file to `bytes`; false with the reason (errno's text, or
// "larger than 4 GiB") in `error` when it cannot be read.
[[nodiscard]] bool readWholeFile(const char* path, std::vector<std::uint8_t>& bytes, std::string& error);
