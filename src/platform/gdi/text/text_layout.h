#pragma once
// Text layout shared by GDI and GDI+ text: widths, the line breaker, prefix
// characters and the end ellipsis. Everything measures through the current
// font measurer.

#include "platform/gdi/text/font_measurer.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace plat::gdi {

enum class WidthRule {
    kGdi,      // each advance rounded to whole pixels, then summed
    kGdiplus,  // the unrounded sum
};

// The width of a text in a font; no kerning, no line breaks.
float textWidth(const FontKey& font, std::u16string_view text, WidthRule rule);

struct TextLine {
    std::size_t start = 0;   // index of the first unit drawn
    std::size_t length = 0;  // units drawn (trailing spaces left out)
    float width = 0;
};

// Splits at explicit breaks ("\r\n", "\n", "\r") and, with wrap, fills lines
// word by word up to maxWidth: a line may break after a run of spaces or
// after U+200B; a word wider than the line breaks after its last character
// that fits (at least one per line). Trailing spaces are neither measured nor
// drawn. Without explicitBreaks the text is one line and break characters
// are left out of it.
std::vector<TextLine> breakLines(const FontKey& font, std::u16string_view text, float maxWidth, bool wrap,
                                 bool explicitBreaks, WidthRule rule);

// Prefix characters: "&x" draws x underlined, "&&" draws '&', a final '&'
// draws nothing.
struct PrefixedText {
    std::u16string text;
    std::vector<std::size_t> underlined;  // indexes into text
};
PrefixedText stripPrefixes(std::u16string_view text);

// The text cut at its end until it and "..." fit maxWidth; the whole text
// when it fits; "..." alone when not even that fits.
std::u16string endEllipsis(const FontKey& font, std::u16string_view text, float maxWidth, WidthRule rule);

// Break characters dropped, for single-line drawing.
std::u16string withoutBreaks(std::u16string_view text);

}  // namespace plat::gdi
