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
const PenObject* penOf(HPEN pen);

// Makes a brush or pen object and gives its handle (null when memory ran
// out, with ERROR_NOT_ENOUGH_MEMORY).
HBRUSH makeBrush(const LOGBRUSH& description);
HPEN makePen(const LOGPEN& description);

}  // namespace plat::gdi
