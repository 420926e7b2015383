#pragma once
// Small helpers of the task module: undoing the fragment gaps that
// insertFragmentGaps (fragment_gaps.h) leaves between the pieces of a
// payload, and 16-bit text as UTF-8.

#include <cstdint>

// Copies the data bytes of `length` fragmented bytes (chunks of `chunk`
// bytes, `gap` bytes after each) from source to destination, leaving the
// gaps out; the two may overlap. Gives 0 when everything was placed, else
// the bytes not placed (all of them for a chunk size of 0 or a null
// pointer).
std::int32_t removeFragmentGaps(const std::uint8_t* source, std::uint32_t length, std::uint8_t* destination,
                                std::uint32_t chunk, std::uint32_t gap);

// The data bytes among `length` fragmented bytes: the inverse of
// fragmentedSize, and on lengths that end inside a gap the bytes that
// removeFragmentGaps places. 0 for length 0 or a chunk size of 0.
std::uint32_t unfragmentedSize(std::uint32_t length, std::uint32_t chunk, std::uint32_t gap);

// The zero-terminated units as UTF-8, each unit on its own (1 byte below
// 0x80, 2 below 0x800, else 3; a surrogate is encoded like any other unit),
// first byte-swapped from network order when swapBytes is set. Stops before
// a unit when fewer than 4 bytes of room remain, terminates the text, and
// gives its length in bytes (0 for a null buffer, null units or capacity 0).
std::uint32_t utf16ToUtf8(char* buffer, std::uint32_t capacity, const char16_t* units, bool swapBytes);
