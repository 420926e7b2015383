/*
 * Measures UTF-16 text and breaks it into lines, using the current font measurer for each
 * character. breakLines splits at line breaks and passes each paragraph to wrapParagraph when
 * wrapping is on; every width comes from advanceOf, so measuring and breaking agree. Lines are
 * reported as offset, length and width, not as copies of the text. The remaining functions prepare
 * text for drawing by removing prefixes or breaks, or by shortening it with an ellipsis.
 */
#include "platform/gdi/text/text_layout.h"

#include <cmath>

namespace plat::gdi {
namespace {

constexpr char16_t kSpace = u' ';
constexpr char16_t kZeroWidthSpace = 0x200B;
constexpr std::u16string_view kEllipsis = u"...";

bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The code point at i and the units it takes.
char32_t codePointAt(std::u16string_view text, std::size_t i, std::size_t& units) {
    const char16_t u = text[i];
    // A surrogate without its partner falls through and counts as a one-unit character, so broken
    // text still moves forward and is never read past its end.
    if (isHighSurrogate(u) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
        units = 2;
        return 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
    }
    units = 1;
    return u;
}

float advanceOf(const FontKey& font, char32_t c, WidthRule rule) {
    const float a = fontMeasurer().advance(font, c);
    // Rounds each character before summing, which differs from rounding the total: three advances
    // of 5.4 give 15, not 16.
    return rule == WidthRule::kGdi ? std::floor(a + 0.5f) : a;
}

bool isBreak(char16_t u) { return u == u'\n' || u == u'\r'; }

// Units of text from start that fit maxWidth, at least one character.
std::size_t unitsThatFit(const FontKey& font, std::u16string_view text, float maxWidth, WidthRule rule) {
    float width = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t units = 1;
        const char32_t c = codePointAt(text, i, units);
        width += advanceOf(font, c, rule);
        // The test on i lets the first character through however narrow the line is; otherwise
        // wrapping would never get past it.
        if (width > maxWidth && i > 0) break;
        i += units;
    }
    return i;
}

// Fills one paragraph (no break characters) into lines.
void wrapParagraph(const FontKey& font, std::u16string_view text, std::size_t offset, float maxWidth,
                   WidthRule rule, std::vector<TextLine>& lines) {
    std::size_t pos = 0;
    const std::size_t n = text.size();
    // The body runs at least once, so an empty paragraph still produces one empty line.
    do {
        const std::size_t lineStart = pos;
        std::size_t contentEnd = pos;
        std::size_t cursor = pos;
        bool first = true;
        while (cursor < n) {
            // A word: its characters up to a space (or through a U+200B),
            // then its trailing spaces.
            std::size_t wordEnd = cursor;
            while (wordEnd < n && text[wordEnd] != kSpace) {
                // The zero-width space stays with the word before it, and a line may break right
                // after it.
                if (text[wordEnd++] == kZeroWidthSpace) break;
            }
            std::size_t spacesEnd = wordEnd;
            while (spacesEnd < n && text[spacesEnd] == kSpace) ++spacesEnd;
            // Measured from the start of the line up to the word's end, so spaces between words
            // count but those after the word do not; trailing spaces never force a break.
            const float width = textWidth(font, text.substr(lineStart, wordEnd - lineStart), rule);
            if (width > maxWidth) {
                // cursor still points at this word, which then opens the next line. With 10-pixel
                // characters and a width of 50, "ab cdef" gives "ab" (20), then "cdef" from offset
                // 3 (40).
                if (!first) break;
                // The first word of the line is too wide on its own.
                const std::size_t fit = unitsThatFit(font, text.substr(lineStart, wordEnd - lineStart), maxWidth, rule);
                // Cuts inside the word; the rest is handled as the start of the next line.
                contentEnd = lineStart + fit;
                // A line that starts with spaces and has room for nothing
                // gives them up, so that the next line moves on.
                cursor = fit > 0 ? contentEnd : spacesEnd;
                break;
            }
            contentEnd = wordEnd;
            cursor = spacesEnd;
            first = false;
        }
        const std::u16string_view drawn = text.substr(lineStart, contentEnd - lineStart);
        // Adding offset turns a position in the paragraph into one in the whole text. The spaces
        // between contentEnd and cursor belong to no line.
        lines.push_back({offset + lineStart, drawn.size(), textWidth(font, drawn, rule)});
        pos = cursor;
    } while (pos < n);
}

std::size_t trimmedLength(std::u16string_view text) {
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == kSpace) --end;
    return end;
}

}  // namespace

float textWidth(const FontKey& font, std::u16string_view text, WidthRule rule) {
    float width = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t units = 1;
        const char32_t c = codePointAt(text, i, units);
        width += advanceOf(font, c, rule);
        i += units;
    }
    return width;
}

std::vector<TextLine> breakLines(const FontKey& font, std::u16string_view text, float maxWidth, bool wrap,
                                 bool explicitBreaks, WidthRule rule) {
    std::vector<TextLine> lines;
    if (!explicitBreaks) {
        // One line; the caller draws withoutBreaks(text).
        const std::u16string joined = withoutBreaks(text);
        // Points into joined, which lives until the return. Offset and length therefore refer to
        // the text without breaks, not to the argument.
        const std::u16string_view drawn(joined.data(), trimmedLength(joined));
        lines.push_back({0, drawn.size(), textWidth(font, drawn, rule)});
        return lines;
    }
    std::size_t start = 0;
    while (true) {
        std::size_t end = start;
        while (end < text.size() && !isBreak(text[end])) ++end;
        const std::u16string_view paragraph = text.substr(start, end - start);
        if (wrap) {
            wrapParagraph(font, paragraph, start, maxWidth, rule, lines);
        } else {
            const std::size_t length = trimmedLength(paragraph);
            lines.push_back({start, length, textWidth(font, paragraph.substr(0, length), rule)});
        }
        if (end >= text.size()) break;
        // CR LF counts as one break, so "a\r\nb" continues at index 3. Two LFs in a row leave an
        // empty paragraph between them, and so an empty line.
        start = end + (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1);
        if (start >= text.size()) break;  // a final break ends the last line
    }
    return lines;
}

// "&File && more" becomes "File & more" with underlined holding 0: positions index the output, not
// the input. A doubled '&' yields a literal one without an underline.
PrefixedText stripPrefixes(std::u16string_view text) {
    PrefixedText out;
    out.text.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'&') {
            out.text += text[i];
            continue;
        }
        if (i + 1 >= text.size()) break;  // a final '&' draws nothing
        ++i;
        if (text[i] != u'&') out.underlined.push_back(out.text.size());
        out.text += text[i];
    }
    return out;
}

std::u16string endEllipsis(const FontKey& font, std::u16string_view text, float maxWidth, WidthRule rule) {
    if (textWidth(font, text, rule) <= maxWidth) return std::u16string(text);
    const float dots = textWidth(font, kEllipsis, rule);
    std::size_t end = text.size();
    // Drops characters from the end until the rest and the dots fit: with 10-pixel characters and
    // a width of 60, "abcdefgh" becomes "abc...". If even the dots are too wide, end reaches 0 and
    // the dots are returned alone.
    while (end > 0) {
        --end;
        // Removes both halves of a surrogate pair together, so the cut never leaves half a
        // character.
        if (end > 0 && isLowSurrogate(text[end]) && isHighSurrogate(text[end - 1])) --end;
        if (textWidth(font, text.substr(0, end), rule) + dots <= maxWidth) break;
    }
    return std::u16string(text.substr(0, end)) + std::u16string(kEllipsis);
}

// Breaks vanish without a space in their place: "a\r\nb" becomes "ab".
std::u16string withoutBreaks(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char16_t u : text)
        if (!isBreak(u)) out += u;
    return out;
}

}  // namespace plat::gdi
