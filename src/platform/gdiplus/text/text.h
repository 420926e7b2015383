#pragma once
// GDI+ text objects: font families, fonts and string formats, and the
// layout of a string in a rectangle or from a point that DrawString and
// MeasureString share.

#include "platform/gdi/gdi.h"
#include "platform/gdiplus/types/types.h"

#include <string>
#include <vector>

namespace Gdiplus {

enum StringAlignment : int { StringAlignmentNear = 0, StringAlignmentCenter = 1, StringAlignmentFar = 2 };

enum StringTrimming : int {
    StringTrimmingNone = 0,
    StringTrimmingCharacter = 1,
    StringTrimmingWord = 2,
    StringTrimmingEllipsisCharacter = 3,
    StringTrimmingEllipsisWord = 4,
    StringTrimmingEllipsisPath = 5,
};

enum StringFormatFlags : int {
    StringFormatFlagsNoWrap = 0x1000,
    StringFormatFlagsLineLimit = 0x2000,
    StringFormatFlagsNoClip = 0x4000,
};

class FontCollection;
class Graphics;

// A family resolved to a face of the system or a private font; without one
// its status is FontFamilyNotFound.
class FontFamily : public plat::gdi::LastStatus {
public:
    FontFamily();
    explicit FontFamily(const WCHAR* name, const FontCollection* collection = nullptr);
    FontFamily(const FontFamily&) = default;
    FontFamily& operator=(const FontFamily&) = default;

    BOOL IsAvailable() const { return face_ != nullptr; }
    // The face's family name, at most 31 characters and the terminator.
    Status GetFamilyName(WCHAR name[32], WORD language = 0) const;
    // Design units of the regular face.
    UINT16 GetEmHeight(INT style) const;
    UINT16 GetCellAscent(INT style) const;
    UINT16 GetCellDescent(INT style) const;
    UINT16 GetLineSpacing(INT style) const;

    const std::u16string& requestedName() const { return name_; }
    const plat::gdi::FacePtr& face() const { return face_; }

private:
    std::u16string name_;
    plat::gdi::FacePtr face_;
};

// A font of a family at a size; it holds its own reference to the face, so
// it stays valid after its family object is gone.
class Font : public plat::gdi::LastStatus {
public:
    Font(const FontFamily* family, REAL size, INT style = FontStyleRegular, Unit unit = UnitPoint);
    Font(const WCHAR* familyName, REAL size, INT style = FontStyleRegular, Unit unit = UnitPoint,
         const FontCollection* collection = nullptr);
    Font(HDC dc, HFONT font);
    Font(const Font&) = default;
    Font& operator=(const Font&) = default;

    BOOL IsAvailable() const { return key_.face != nullptr; }
    REAL GetSize() const { return size_; }
    Unit GetUnit() const { return unit_; }
    INT GetStyle() const { return style_; }
    // Line spacing in pixels at the graphics' (or the given) resolution.
    REAL GetHeight(const Graphics* graphics) const;
    REAL GetHeight(REAL dpi) const;
    Status GetFamily(FontFamily* family) const;

    // The face at the font's em size in pixels (96 dpi).
    const plat::gdi::FontKey& key() const { return key_; }

private:
    void resolve(const std::u16string& family);

    std::u16string family_;
    REAL size_ = 0;
    INT style_ = FontStyleRegular;
    Unit unit_ = UnitPoint;
    plat::gdi::FontKey key_;
};

class StringFormat : public plat::gdi::LastStatus {
public:
    explicit StringFormat(INT flags = 0, LANGID language = 0);
    StringFormat(const StringFormat&) = default;
    StringFormat& operator=(const StringFormat&) = default;
    // Shared formats: the default pads lines by em / 6; the typographic one
    // has no padding and the flags NoClip | LineLimit.
    static const StringFormat* GenericDefault();
    static const StringFormat* GenericTypographic();

    Status SetAlignment(StringAlignment align);
    StringAlignment GetAlignment() const { return alignment_; }
    Status SetLineAlignment(StringAlignment align);
    StringAlignment GetLineAlignment() const { return lineAlignment_; }
    Status SetTrimming(StringTrimming trimming);
    StringTrimming GetTrimming() const { return trimming_; }
    Status SetFormatFlags(INT flags);
    INT GetFormatFlags() const { return flags_; }
    bool padded() const { return padded_; }

private:
    StringAlignment alignment_ = StringAlignmentNear;
    StringAlignment lineAlignment_ = StringAlignmentNear;
    StringTrimming trimming_ = StringTrimmingCharacter;
    INT flags_ = 0;
    bool padded_ = true;
};

}  // namespace Gdiplus

namespace plat::gdi {

struct StringLine {
    std::u16string text;  // as drawn (ellipsis included)
    double x = 0;         // left of the glyphs
    double top = 0;       // top of the line; the baseline is top + ascent
    double width = 0;
};

struct StringLayout {
    std::vector<StringLine> lines;
    Gdiplus::RectF bounds;  // the laid-out lines with their padding
    INT fitted = 0;         // characters of the text on the visible lines
    double ascent = 0;
    double lineSpacing = 0;
    bool clip = false;      // draw clipped to the layout rectangle
};

// Lays a string out in a rectangle: broken at its width (unless NoWrap),
// lines while their top lies inside (whole lines with LineLimit), aligned
// by the format, trimmed. An empty rectangle (width and height 0) lays it
// out from its corner without wrapping or clipping.
StringLayout layoutString(std::u16string_view text, const Gdiplus::Font& font, const Gdiplus::RectF& layout,
                          const Gdiplus::StringFormat* format);

}  // namespace plat::gdi
