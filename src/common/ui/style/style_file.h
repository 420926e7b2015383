#pragma once
// The values a style file sets, and its reader ("style.xml": colour
// sections of (kind, group) entries and font sections of slot ids).

#include <cstdint>
#include <string>
#include <string_view>

#include "common/ui/style/style_colors.h"

inline constexpr int kStyleFontCount = 11;

// A font slot's description; the style owns the font object made from it.
struct StyleFontSpec {
    float size = 19;
    float min = 0;
    float max = 1000;
    std::string family;  // empty: the system's default face
    int weight = 400;
};

struct StyleValues {
    std::uint32_t colors[kStyleColorCount] = {};
    StyleFontSpec fonts[kStyleFontCount];
    // Set for every font slot the file set, so the style drops its object.
    bool fontChanged[kStyleFontCount] = {};
};

// The slot a style file's font id names, or -1.
int styleFontSlot(std::string_view id);

// A colour text as the file gives it: hexadecimal after optional blanks and
// "0x", up to the first other character (none: 0), always opaque.
std::uint32_t parseStyleColor(const char* text);

// Applies a style file to values; false (values unchanged) when the file is
// missing or not well-formed.
[[nodiscard]] bool readStyleFile(const char* path, StyleValues& values);
// The same over the file's bytes.
[[nodiscard]] bool readStyleText(std::string_view text, StyleValues& values);
