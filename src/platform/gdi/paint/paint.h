#pragma once
// GDI brushes and pens: solid and hatched brushes, solid and null pens.

#include "platform/gdi/object/object.h"
#include "platform/win32/base/types.h"

inline constexpr UINT BS_SOLID = 0;
inline constexpr UINT BS_NULL = 1;
inline constexpr UINT BS_HATCHED = 2;
inline constexpr int HS_HORIZONTAL = 0;
inline constexpr int HS_VERTICAL = 1;
inline constexpr int HS_FDIAGONAL = 2;
inline constexpr int HS_BDIAGONAL = 3;
inline constexpr int HS_CROSS = 4;
inline constexpr int HS_DIAGCROSS = 5;
inline constexpr int PS_SOLID = 0;
inline constexpr int PS_NULL = 5;

// System colour indexes; (HBRUSH)(COLOR_x + 1) in place of a brush means
// that system colour.
inline constexpr int COLOR_SCROLLBAR = 0;
inline constexpr int COLOR_BACKGROUND = 1;
inline constexpr int COLOR_ACTIVECAPTION = 2;
inline constexpr int COLOR_INACTIVECAPTION = 3;
inline constexpr int COLOR_MENU = 4;
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWFRAME = 6;
inline constexpr int COLOR_MENUTEXT = 7;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_CAPTIONTEXT = 9;
inline constexpr int COLOR_ACTIVEBORDER = 10;
inline constexpr int COLOR_INACTIVEBORDER = 11;
inline constexpr int COLOR_APPWORKSPACE = 12;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_GRAYTEXT = 17;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;
inline constexpr int COLOR_3DDKSHADOW = 21;
inline constexpr int COLOR_3DLIGHT = 22;
inline constexpr int COLOR_INFOTEXT = 23;
inline constexpr int COLOR_INFOBK = 24;
inline constexpr int COLOR_HOTLIGHT = 26;
inline constexpr int COLOR_GRADIENTACTIVECAPTION = 27;
inline constexpr int COLOR_GRADIENTINACTIVECAPTION = 28;
inline constexpr int COLOR_MENUHILIGHT = 29;
inline constexpr int COLOR_MENUBAR = 30;

// The fixed system colours (COLORREF); 0 for an unknown index.
DWORD GetSysColor(int index);

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
};

struct LOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;
    COLORREF lopnColor;
};

HBRUSH CreateSolidBrush(COLORREF color);
// Null with ERROR_INVALID_PARAMETER for a style outside HS_HORIZONTAL ..
// HS_DIAGCROSS.
HBRUSH CreateHatchBrush(int style, COLORREF color);
// Null with ERROR_INVALID_PARAMETER for a style other than PS_SOLID and
// PS_NULL.
HPEN CreatePen(int style, int width, COLORREF color);

namespace plat::gdi {

class BrushObject final : public GdiObject {
public:
    explicit BrushObject(const LOGBRUSH& description) : description_(description) {}
    DWORD type() const override { return OBJ_BRUSH; }
    int describe(int size, void* out) const override;
    const LOGBRUSH& description() const { return description_; }

private:
    LOGBRUSH description_;
};

class PenObject final : public GdiObject {
public:
    explicit PenObject(const LOGPEN& description) : description_(description) {}
    DWORD type() const override { return OBJ_PEN; }
    int describe(int size, void* out) const override;
    const LOGPEN& description() const { return description_; }

private:
    LOGPEN description_;
};

const BrushObject* brushOf(HBRUSH brush);
// A brush as drawing sees it: a live brush's description, or a system
// colour for (HBRUSH)(COLOR_x + 1); false for anything else.
bool brushDescription(HBRUSH brush, LOGBRUSH& out);
const PenObject* penOf(HPEN pen);

// Makes a brush or pen object and gives its handle (null when memory ran
// out, with ERROR_NOT_ENOUGH_MEMORY).
HBRUSH makeBrush(const LOGBRUSH& description);
HPEN makePen(const LOGPEN& description);

}  // namespace plat::gdi
