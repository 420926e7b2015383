/*
 * Resolves font names to faces, holds string format options and lays text out in lines. FontFamily
 * looks up the regular face, while Font builds a key of face, weight, slant and em size that the
 * measuring calls take. layoutString works in a fixed order: break the text, count the lines that
 * fit, trim the last of them, then place each line and compute the bounds. Trimming has to come
 * before placing, since alignment uses the trimmed widths.
 */
#include "platform/gdiplus/text/text.h"

#include <algorithm>
#include <cmath>

#include "platform/win32/win32.h"

namespace Gdiplus {
namespace {

constexpr float kScreenDpi = 96.0f;

int weightOf(INT style) { return (style & FontStyleBold) != 0 ? plat::gdi::kFontWeightBold : plat::gdi::kFontWeightNormal; }
bool italicOf(INT style) { return (style & FontStyleItalic) != 0; }

}  // namespace

FontFamily::FontFamily() = default;

// The name is stored before the lookup, so GetFamilyName can still return it when no face was
// found. The collection is ignored.
FontFamily::FontFamily(const WCHAR* name, const FontCollection* collection) {
    (void)collection;
    if (name == nullptr) {
        keep(InvalidParameter);
        return;
    }
    name_ = name;
    face_ = plat::gdi::resolveFace(std::u16string_view(name_), plat::gdi::kFontWeightNormal, false);
    if (face_ == nullptr) keep(FontFamilyNotFound);
}

Status FontFamily::GetFamilyName(WCHAR name[32], WORD language) const {
    (void)language;
    if (name == nullptr) return keep(InvalidParameter);
    const std::u16string family = face_ != nullptr ? plat::utf8ToUtf16(face_->familyName()) : name_;
    // The caller's buffer holds 32 units, so at most 31 are copied and one is left for the
    // terminator.
    const std::size_t n = std::min<std::size_t>(family.size(), 31);
    std::copy_n(family.data(), n, name);
    name[n] = 0;
    return Ok;
}

UINT16 FontFamily::GetEmHeight(INT) const { return face_ ? static_cast<UINT16>(face_->unitsPerEm()) : 0; }
UINT16 FontFamily::GetCellAscent(INT) const { return face_ ? static_cast<UINT16>(face_->winAscent()) : 0; }
UINT16 FontFamily::GetCellDescent(INT) const { return face_ ? static_cast<UINT16>(face_->winDescent()) : 0; }
UINT16 FontFamily::GetLineSpacing(INT) const {
    return face_ ? static_cast<UINT16>(face_->winAscent() + face_->winDescent()) : 0;
}

// The face is looked up again by name, because the family holds the regular one and the style may
// ask for bold or italic. Writing the test as !(size > 0) also refuses NaN.
Font::Font(const FontFamily* family, REAL size, INT style, Unit unit) : size_(size), style_(style), unit_(unit) {
    if (family == nullptr || !(size > 0)) {
        keep(InvalidParameter);
        return;
    }
    resolve(family->requestedName());
}

Font::Font(const WCHAR* familyName, REAL size, INT style, Unit unit, const FontCollection* collection)
    : size_(size), style_(style), unit_(unit) {
    (void)collection;
    if (familyName == nullptr || !(size > 0)) {
        keep(InvalidParameter);
        return;
    }
    resolve(familyName);
}

Font::Font(HDC dc, HFONT font) : unit_(UnitPixel) {
    (void)dc;
    const plat::gdi::FontObject* object = plat::gdi::fontOf(font);
    if (object == nullptr) {
        keep(InvalidParameter);
        return;
    }
    family_ = object->description().lfFaceName;
    // The GDI font's key is taken over whole, without a new lookup. style_ is coarser than the
    // key: a weight of 600 is below FW_BOLD and gives no bold flag, yet key_ keeps the 600.
    key_ = object->key();
    size_ = key_.em;
    style_ = (key_.weight >= FW_BOLD ? FontStyleBold : 0) | (key_.italic ? FontStyleItalic : 0);
    if (key_.face == nullptr) keep(FontFamilyNotFound);
}

void Font::resolve(const std::u16string& family) {
    family_ = family;
    key_.weight = weightOf(style_);
    key_.italic = italicOf(style_);
    key_.face = plat::gdi::resolveFace(std::u16string_view(family_), key_.weight, key_.italic);
    key_.em = plat::gdi::emFromSize(size_, unit_, kScreenDpi);
    if (key_.face == nullptr) keep(FontFamilyNotFound);
}

REAL Font::GetHeight(const Graphics*) const { return GetHeight(kScreenDpi); }

REAL Font::GetHeight(REAL dpi) const {
    const float em = plat::gdi::emFromSize(size_, unit_, dpi);
    // Works on a copy of the key, so the font itself keeps its em size for 96 dpi.
    plat::gdi::FontKey key = key_;
    key.em = em;
    return plat::gdi::fontMeasurer().metrics(key).cellHeight();
}

Status Font::GetFamily(FontFamily* family) const {
    if (family == nullptr) return keep(InvalidParameter);
    *family = FontFamily(family_.c_str());
    return Ok;
}

StringFormat::StringFormat(INT flags, LANGID language) : flags_(flags) { (void)language; }

const StringFormat* StringFormat::GenericDefault() {
    static const StringFormat format;
    return &format;
}

const StringFormat* StringFormat::GenericTypographic() {
    static const StringFormat format = [] {
        StringFormat f(StringFormatFlagsNoClip | StringFormatFlagsLineLimit);
        f.trimming_ = StringTrimmingNone;
        f.padded_ = false;
        return f;
    }();
    return &format;
}

Status StringFormat::SetAlignment(StringAlignment align) {
    if (align < StringAlignmentNear || align > StringAlignmentFar) return keep(InvalidParameter);
    alignment_ = align;
    return Ok;
}

Status StringFormat::SetLineAlignment(StringAlignment align) {
    if (align < StringAlignmentNear || align > StringAlignmentFar) return keep(InvalidParameter);
    lineAlignment_ = align;
    return Ok;
}

Status StringFormat::SetTrimming(StringTrimming trimming) {
    if (trimming < StringTrimmingNone || trimming > StringTrimmingEllipsisPath) return keep(InvalidParameter);
    trimming_ = trimming;
    return Ok;
}

Status StringFormat::SetFormatFlags(INT flags) {
    flags_ = flags;
    return Ok;
}

}  // namespace Gdiplus

namespace plat::gdi {
namespace {

constexpr std::u16string_view kEllipsis = u"...";

// Tells whether text may be cut just before index end: at its end, before a space or line break,
// or after a zero-width space. end counts from the start of the whole text, since the character
// after a line decides.
bool isWordBoundary(std::u16string_view text, std::size_t end) {
    return end >= text.size() || text[end] == u' ' || text[end] == u'\n' || text[end] == u'\r' ||
           (end > 0 && text[end - 1] == 0x200B);
}

}  // namespace

StringLayout layoutString(std::u16string_view text, const Gdiplus::Font& font, const Gdiplus::RectF& layout,
                          const Gdiplus::StringFormat* format) {
    using namespace Gdiplus;
    const StringFormat& f = format != nullptr ? *format : *StringFormat::GenericDefault();
    const FontKey& key = font.key();
    const FontMetrics metrics = fontMeasurer().metrics(key);
    StringLayout out;
    out.ascent = metrics.ascent;
    out.lineSpacing = metrics.cellHeight();
    // Padding is a sixth of the em on each side: with an em of 12 and a width of 100, 96 remain
    // for text.
    const double pad = f.padded() ? key.em / 6.0 : 0.0;
    // An empty rectangle stands for a point: nothing is wrapped, clipped, hidden or trimmed, and
    // alignment is relative to X and Y.
    const bool fromPoint = layout.Width == 0 && layout.Height == 0;
    const bool wrap = !fromPoint && (f.GetFormatFlags() & StringFormatFlagsNoWrap) == 0 && layout.Width > 0;
    const bool lineLimit = (f.GetFormatFlags() & StringFormatFlagsLineLimit) != 0;
    out.clip = !fromPoint && (f.GetFormatFlags() & StringFormatFlagsNoClip) == 0;
    const double available = std::max(0.0, static_cast<double>(layout.Width) - 2 * pad);

    const std::vector<TextLine> broken =
        breakLines(key, text, static_cast<float>(available), wrap, true, WidthRule::kGdiplus);
    // Lines while their top lies inside the rectangle (whole lines with
    // LineLimit); all of them from a point or in an unbounded height.
    std::size_t visible = broken.size();
    if (!fromPoint && layout.Height > 0) {
        visible = 0;
        // With a height of 30 and a spacing of 12 the tops are 0, 12 and 24, so three lines show;
        // under LineLimit the third would end at 36 and is dropped.
        while (visible < broken.size()) {
            const double top = visible * out.lineSpacing;
            if (top >= layout.Height) break;
            // The small tolerance keeps a line that fits exactly from being lost to rounding.
            if (lineLimit && top + out.lineSpacing > layout.Height + 1e-4) break;
            ++visible;
        }
    }
    const bool hidden = visible < broken.size();
    const StringTrimming trimming = f.GetTrimming();
    for (std::size_t i = 0; i < visible; ++i) {
        const TextLine& l = broken[i];
        std::u16string line(text.substr(l.start, l.length));
        const bool last = i + 1 == visible;
        const bool overflows = !wrap && !fromPoint && l.width > available;
        if (last && (hidden || overflows)) {
            if (trimming == StringTrimmingWord || trimming == StringTrimmingEllipsisWord) {
                // Backs up to a word boundary: "one two thr", cut from "one two three", becomes
                // "one two". Without a boundary end reaches 0 and the line stays whole.
                std::size_t end = line.size();
                while (end > 0 && !isWordBoundary(text, l.start + end)) --end;
                if (end > 0) line.resize(end);
            }
            if (trimming == StringTrimmingEllipsisCharacter || trimming == StringTrimmingEllipsisWord ||
                trimming == StringTrimmingEllipsisPath) {
                // Characters are dropped until the line and the dots fit together. If the dots
                // alone are too wide, room is negative and only they remain.
                const float room = static_cast<float>(available) - textWidth(key, kEllipsis, WidthRule::kGdiplus);
                while (!line.empty() && textWidth(key, line, WidthRule::kGdiplus) > room) line.pop_back();
                line += kEllipsis;
            }
        }
        while (!line.empty() && line.back() == u' ') line.pop_back();
        StringLine s;
        // Measured again because trimming and the removal of trailing spaces changed the line, and
        // before the move below empties it.
        s.width = textWidth(key, line, WidthRule::kGdiplus);
        s.text = std::move(line);
        out.lines.push_back(std::move(s));
    }
    // The characters up to the first hidden line, the spaces it wrapped at
    // included.
    out.fitted = static_cast<INT>(hidden ? broken[visible].start : text.size());

    // Alignment: per line across, the block down.
    const double block = out.lines.size() * out.lineSpacing;
    double top = layout.Y;
    if (fromPoint) {
        if (f.GetLineAlignment() == StringAlignmentCenter) top -= block / 2;
        else if (f.GetLineAlignment() == StringAlignmentFar) top -= block;
    } else if (f.GetLineAlignment() == StringAlignmentCenter) {
        // A block taller than the rectangle makes this negative, so it sticks out equally above
        // and below.
        top += (layout.Height - block) / 2;
    } else if (f.GetLineAlignment() == StringAlignmentFar) {
        top += layout.Height - block;
    }
    double widest = 0;
    for (std::size_t i = 0; i < out.lines.size(); ++i) {
        StringLine& s = out.lines[i];
        s.top = top + i * out.lineSpacing;
        switch (f.GetAlignment()) {
            case StringAlignmentCenter:
                // Centring needs no padding, as both sides cancel out. For a width of 100 at X 0,
                // padding 2 and a line of 40, x is 2 near, 30 centred and 58 far.
                s.x = fromPoint ? layout.X - s.width / 2 : layout.X + (layout.Width - s.width) / 2;
                break;
            case StringAlignmentFar: s.x = (fromPoint ? layout.X : layout.X + layout.Width) - pad - s.width; break;
            default: s.x = layout.X + pad; break;
        }
        widest = std::max(widest, s.width);
    }
    // The bounds enclose the widest line plus padding on both sides, not the layout rectangle. In
    // the example above the far-aligned box is 44 wide and starts at 56, 2 before its line.
    const double boxWidth = widest + 2 * pad;
    double boxLeft = layout.X;
    if (f.GetAlignment() == StringAlignmentCenter)
        boxLeft = fromPoint ? layout.X - boxWidth / 2 : layout.X + (layout.Width - boxWidth) / 2;
    else if (f.GetAlignment() == StringAlignmentFar)
        boxLeft = (fromPoint ? layout.X : layout.X + layout.Width) - boxWidth;
    out.bounds = RectF(static_cast<REAL>(boxLeft), static_cast<REAL>(top), static_cast<REAL>(boxWidth),
                       static_cast<REAL>(block));
    return out;
}

}  // namespace plat::gdi
