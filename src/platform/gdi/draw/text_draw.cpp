// ExtTextOutW, TextOutW and DrawTextW over the text engine.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/gdi/draw/canvas.h"
#include "platform/gdi/draw/draw.h"
#include "platform/gdi/font/font.h"
#include "platform/gdi/text/text.h"
#include "platform/win32/base/last_error.h"

using namespace plat::gdi;

namespace {

int whole(float v) { return static_cast<int>(std::floor(v + 0.5f)); }

// The selected font reduced to what drawing needs. Cell height and ascent are in whole pixels, so
// lines and baselines fall on pixel rows.
struct FontInfo {
    FontKey key;
    int cell = 0;
    int ascent = 0;
    bool underline = false;
};

// False when the DC's font handle yields no font object; out is then left untouched.
bool fontInfo(const DcState& s, FontInfo& out) {
    const FontObject* font = fontOf(s.font);
    if (font == nullptr) return false;
    out.key = font->key();
    const FontMetrics m = fontMeasurer().metrics(out.key);
    out.cell = whole(m.cellHeight());
    out.ascent = whole(m.ascent);
    out.underline = font->description().lfUnderline != 0;
    return true;
}

// Reads one character at i, which must be inside the text, and reports how many UTF-16 units to
// step over. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600 with 2 units. A surrogate without
// its partner is returned as it stands with 1 unit, so the loops keep advancing.
char32_t codePointAt(std::u16string_view text, std::size_t i, std::size_t& units) {
    const char16_t u = text[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        units = 2;
        return 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
    }
    units = 1;
    return u;
}

int gdiAdvance(const FontKey& key, char32_t c) { return whole(fontMeasurer().advance(key, c)); }

// Draws the glyphs of a text with its top-left corner at (x, top), each
// character advanced by its whole-pixel advance (or dx); underlines the
// characters whose indexes are listed. The pen's right end.
int drawGlyphs(Canvas& c, const FontInfo& font, std::u16string_view text, int x, int top, const INT* dx,
               const std::vector<std::size_t>& underlined) {
    cairo_t* cr = c.cr();
    // The save confines the font, colour, options and fill rule set here to this call.
    cairo_save(cr);
    cairo_font_options_t* options = cairo_font_options_create();
    // Glyphs get grey antialiasing although the Canvas turns it off for shapes. Hinting is off
    // because the positions come from the advances computed here.
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    c.setColor(c.state().textColor);
    const int baseline = top + font.ascent;
    int pen = x;
    std::size_t index = 0;
    for (std::size_t i = 0; i < text.size(); ++index) {
        std::size_t units = 1;
        const char32_t ch = codePointAt(text, i, units);
        // dx is indexed by UTF-16 unit, at the character's first unit. widthOf reads the same
        // entries, so the measured width matches where the pen ends.
        const int advance = dx != nullptr ? dx[i] : gdiAdvance(font.key, ch);
        FacePtr face = font.key.face;
        // The fallback is chosen per character, so one text may mix faces. The glyph index must
        // come from the same face that is set on the context, as indexes mean nothing in another
        // face.
        if (face == nullptr || !face->hasGlyph(ch)) face = fallbackFace(ch, font.key.weight, font.key.italic);
        if (face != nullptr) {
            cairo_set_font_face(cr, face->cairoFace());
            cairo_set_font_size(cr, font.key.em);
            cairo_glyph_t glyph{face->glyphIndex(ch), static_cast<double>(pen), static_cast<double>(baseline)};
            cairo_show_glyphs(cr, &glyph, 1);
        } else if (ch != u' ') {
            // No face has the character: a hollow box half an em wide.
            const double w = std::max(2.0, font.key.em / 2.0), h = std::max(2.0, font.ascent * 0.7);
            cairo_new_path(cr);
            // Even-odd leaves a one-pixel outline: with an em of 16, w is 8, the outer box spans
            // pen + 1 to pen + 7 and the inner one pen + 2 to pen + 6.
            cairo_rectangle(cr, pen + 1, baseline - h, w - 2, h);
            cairo_rectangle(cr, pen + 2, baseline - h + 1, w - 4, h - 2);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_fill(cr);
        }
        if (font.underline || std::find(underlined.begin(), underlined.end(), i) != underlined.end()) {
            cairo_new_path(cr);
            // The line is as wide as the advance, so the underlines of neighbouring characters
            // join without gaps.
            cairo_rectangle(cr, pen, baseline + 1, advance, 1);
            cairo_fill(cr);
        }
        pen += advance;
        i += units;
    }
    cairo_restore(cr);
    return pen;
}

// Must step and pick advances exactly as drawGlyphs does; otherwise alignment and background boxes
// would drift from the glyphs.
int widthOf(const FontKey& key, std::u16string_view text, const INT* dx) {
    int width = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t units = 1;
        const char32_t ch = codePointAt(text, i, units);
        width += dx != nullptr ? dx[i] : gdiAdvance(key, ch);
        i += units;
    }
    return width;
}

// A negative count means the text runs to its terminator. The result is a view, valid only as long
// as the caller's buffer.
std::u16string_view textOf(LPCWSTR text, int count) {
    if (text == nullptr) return {};
    if (count < 0) return std::u16string_view(text);
    return std::u16string_view(text, static_cast<std::size_t>(count));
}

// Tabs to spaces up to the next multiple of eight characters.
std::u16string expandTabs(std::u16string_view text) {
    std::u16string out;
    std::size_t column = 0;
    for (char16_t u : text) {
        if (u == u'\t') {
            // A tab gives at least one space: after "ab" it adds six to reach column 8, and at
            // column 8 it adds eight. Line breaks restart the count.
            do {
                out += u' ';
                ++column;
            } while (column % 8 != 0);
        } else {
            out += u;
            column = (u == u'\n' || u == u'\r') ? 0 : column + 1;
        }
    }
    return out;
}

}  // namespace

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx) {
    Canvas c(dc);
    FontInfo font;
    if (!c.valid() || !fontInfo(c.state(), font) || (text == nullptr && count > 0)) return FALSE;
    if (!c.drawable()) return TRUE;
    cairo_t* cr = c.cr();
    // This fill precedes the empty-text return, so a call without text can still paint the
    // rectangle.
    if (rect != nullptr && (options & ETO_OPAQUE)) {
        c.setColor(c.state().backgroundColor);
        c.fillBox(rect->left, rect->top, rect->right, rect->bottom);
    }
    const std::u16string_view view = textOf(text, static_cast<int>(count));
    if (view.empty()) return TRUE;
    // Opened for the optional clip, which must be gone again when the call ends.
    cairo_save(cr);
    if (rect != nullptr && (options & ETO_CLIPPED)) {
        cairo_new_path(cr);
        cairo_rectangle(cr, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
        cairo_clip(cr);
    }
    const int width = widthOf(font.key, view, dx);
    const UINT align = c.state().textAlign;
    int left = x;
    // TA_CENTER (6) contains the bit of TA_RIGHT (2), so it is compared whole and tested first.
    // For x = 100 and a width of 31, centring starts at 85.
    if ((align & TA_CENTER) == TA_CENTER) {
        left = x - width / 2;
    } else if (align & TA_RIGHT) {
        left = x - width;
    }
    int top = y;
    // TA_BASELINE (24) likewise contains TA_BOTTOM (8). drawGlyphs adds the ascent back, which
    // puts the baseline on y.
    if ((align & TA_BASELINE) == TA_BASELINE) {
        top = y - font.ascent;
    } else if (align & TA_BOTTOM) {
        top = y - font.cell;
    }
    if (c.state().backgroundMode == OPAQUE) {
        c.setColor(c.state().backgroundColor);
        c.fillBox(left, top, left + width, top + font.cell);
    }
    drawGlyphs(c, font, view, left, top, dx, {});
    cairo_restore(cr);
    return TRUE;
}

BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count) {
    // Rejected here because textOf would take a negative count as "up to the terminator".
    if (count < 0) return FALSE;
    return ExtTextOutW(dc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format) {
    Canvas c(dc);
    FontInfo font;
    if (!c.valid() || rect == nullptr || !fontInfo(c.state(), font) || (text == nullptr && count != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string source(textOf(text, count));
    // Tabs are expanded before the prefixes are stripped, since inserting spaces later would shift
    // the underlined indexes.
    if (format & DT_EXPANDTABS) source = expandTabs(source);
    PrefixedText prefixed;
    if (format & DT_NOPREFIX) {
        prefixed.text = source;
    } else {
        prefixed = stripPrefixes(source);
    }
    const bool single = (format & DT_SINGLELINE) != 0;
    if (single) {
        // Break characters draw as nothing; the underlined indexes follow.
        std::u16string joined;
        std::vector<std::size_t> underlined;
        // Each underlined index is remapped to its place in the joined text: in "a\nbc", index 2
        // becomes 1. The length of joined before the append is that place.
        for (std::size_t i = 0; i < prefixed.text.size(); ++i) {
            const char16_t u = prefixed.text[i];
            if (u == u'\n' || u == u'\r') continue;
            if (std::find(prefixed.underlined.begin(), prefixed.underlined.end(), i) != prefixed.underlined.end())
                underlined.push_back(joined.size());
            joined += u;
        }
        prefixed.text = std::move(joined);
        prefixed.underlined = std::move(underlined);
    }
    const int boxWidth = rect->right - rect->left;
    const bool wrap = (format & DT_WORDBREAK) != 0 && !single;
    std::vector<TextLine> lines =
        breakLines(font.key, prefixed.text, static_cast<float>(boxWidth), wrap, !single, WidthRule::kGdi);
    const int height = static_cast<int>(lines.size()) * font.cell;
    // Measuring returns before the drawable test, so it also works on a DC without a surface. Left
    // and top stay as given.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const TextLine& line : lines) widest = std::max(widest, whole(line.width));
        rect->right = rect->left + widest;
        rect->bottom = rect->top + height;
        return height;
    }
    if (!c.drawable()) return height;
    cairo_t* cr = c.cr();
    cairo_save(cr);
    if (!(format & DT_NOCLIP)) {
        cairo_new_path(cr);
        cairo_rectangle(cr, rect->left, rect->top, boxWidth, rect->bottom - rect->top);
        cairo_clip(cr);
    }
    int top = rect->top;
    // With a box 30 high and a cell of 16 the text starts 7 below the top; a text taller than the
    // box overhangs it at both ends.
    if (single && (format & DT_VCENTER)) {
        top = rect->top + (rect->bottom - rect->top - font.cell) / 2;
    } else if (single && (format & DT_BOTTOM)) {
        top = rect->bottom - font.cell;
    }
    for (const TextLine& line : lines) {
        std::u16string drawn = prefixed.text.substr(line.start, line.length);
        std::vector<std::size_t> underlined;
        // Indexes refer to the whole text, drawGlyphs expects them relative to the line.
        for (std::size_t u : prefixed.underlined)
            if (u >= line.start && u < line.start + line.length) underlined.push_back(u - line.start);
        int width = whole(line.width);
        if ((format & DT_END_ELLIPSIS) && !wrap && width > boxWidth) {
            drawn = endEllipsis(font.key, drawn, static_cast<float>(boxWidth), WidthRule::kGdi);
            // The shortened text is measured again so that centring, right alignment and the
            // background use its real width.
            width = widthOf(font.key, drawn, nullptr);
            // Drops underlines in the last three units of the shortened text, and those cut off:
            // with 8 units left, 4 stays and 5 goes.
            std::erase_if(underlined, [&](std::size_t u) { return u + 3 >= drawn.size(); });
        }
        int left = rect->left;
        if (format & DT_CENTER) {
            left = rect->left + (boxWidth - width) / 2;
        } else if (format & DT_RIGHT) {
            left = rect->right - width;
        }
        // Filled line by line before the glyphs, only as wide as the text and not the whole box.
        if (c.state().backgroundMode == OPAQUE) {
            c.setColor(c.state().backgroundColor);
            c.fillBox(left, top, left + width, top + font.cell);
        }
        drawGlyphs(c, font, drawn, left, top, nullptr, underlined);
        top += font.cell;
    }
    cairo_restore(cr);
    return height;
}
