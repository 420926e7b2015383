#pragma once
// The style's colour table: the built-in defaults of the dark and light
// variants and the (kind, group) names a style file addresses them by.

#include <cstdint>
#include <optional>
#include <string_view>

inline constexpr int kStyleColorCount = 122;

// Indices the code names.
namespace styleColor {
inline constexpr int kBody = 31;          // the background colour
inline constexpr int kText = 27;          // "foreground" "Text"
inline constexpr int kTextDisabled = 29;  // "foreground" "TextDisabled"
inline constexpr int kGraphicAlarm = 79;  // "pen" "GraphicAlarm"
inline constexpr int kBeforeAlarm = 80;
}  // namespace styleColor

// A default: a colour, the background colour, or nothing (the entry keeps
// what it holds).
struct StyleColorDefault {
    enum Kind : std::uint8_t { kValue, kBackground, kNotSet };
    Kind kind = kNotSet;
    std::uint32_t argb = 0;
};

StyleColorDefault styleColorDefault(int index, bool dark);

// The index a style file's (kind, group) pair sets; none for an unknown pair.
std::optional<int> styleColorIndex(std::string_view kind, std::string_view group);
