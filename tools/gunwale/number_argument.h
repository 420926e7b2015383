#pragma once
// Whole numbers on the gunwale command lines.

#include <cstdint>

// A whole number up to maximum, decimal or 0x-hexadecimal (leading zeros
// are decimal); false for anything else or a larger value.
[[nodiscard]] bool parseNumberArgument(const char* text, std::uint64_t maximum, std::uint64_t& out);
