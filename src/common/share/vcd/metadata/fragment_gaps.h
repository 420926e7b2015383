#pragma once
// Spreads a payload into fixed-size pieces with room for a header between
// them, so that tag and sub-tag writers can put the headers in place without
// copying the payload again.

#include <cstdint>

// Places n bytes from source at destination in chunks of `chunk` bytes, with
// `gap` bytes left free after every chunk but the last. Source and
// destination may overlap. Gives the number of bytes not placed (0 on
// success; all of them for a chunk size of 0).
std::uint32_t insertFragmentGaps(const std::uint8_t* source, std::uint32_t n, std::uint8_t* destination,
                                 std::uint32_t chunk, std::uint32_t gap);

// n + gap x (number of chunks - 1); 0 for n = 0.
std::uint32_t fragmentedSize(std::uint32_t n, std::uint32_t chunk, std::uint32_t gap);
