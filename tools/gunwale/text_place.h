#pragma once
// Where an offset into a text lies, for messages that name a line.

#include <cstdint>
#include <string>

// Line and column of an offset, both from 1.
void place(const std::string& text, std::int32_t offset, int& line, int& column);
