#pragma once
// The text of a task script (or of a Rules XML document) with its format and
// language level.

#include <cstdint>

struct ScriptText {
    static constexpr std::uint32_t capacity = 16384;  // bytes with the zero byte

    std::uint8_t format = 1;  // 1 task script, 2 Rules XML
    std::uint16_t languageLevel = 0;
    std::uint16_t length = 0;
    char text[capacity] = {};
};
