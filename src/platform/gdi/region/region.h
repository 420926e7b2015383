#pragma once
// GDI regions: unions of whole-pixel rectangles (cairo regions) behind HRGN
// handles.

#include "platform/gdi/object/object.h"
#include "platform/win32/base/types.h"

typedef struct _cairo_region cairo_region_t;

// CombineRgn modes.
inline constexpr int RGN_AND = 1;
inline constexpr int RGN_OR = 2;
inline constexpr int RGN_XOR = 3;
inline constexpr int RGN_DIFF = 4;
inline constexpr int RGN_COPY = 5;
// Region kinds as CombineRgn, GetRgnBox and the clip calls give them.
inline constexpr int RGN_ERROR = 0;
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;

// Right and bottom exclusive; an empty or inverted rectangle gives an empty
// region.
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
// destination = a (mode) b; b is not read for RGN_COPY. The kind of the
// result, RGN_ERROR for a bad handle or mode.
int CombineRgn(HRGN destination, HRGN a, HRGN b, int mode);
int OffsetRgn(HRGN region, int dx, int dy);
int GetRgnBox(HRGN region, LPRECT rect);
BOOL PtInRegion(HRGN region, int x, int y);
BOOL RectInRegion(HRGN region, const RECT* rect);
BOOL EqualRgn(HRGN a, HRGN b);

namespace plat::gdi {

class RegionObject final : public GdiObject {
public:
    RegionObject();
    explicit RegionObject(cairo_region_t* adopted);
    ~RegionObject() override;
    DWORD type() const override { return OBJ_REGION; }
    int describe(int, void*) const override { return 0; }
    cairo_region_t* region() const { return region_; }
    // Takes over the region given.
    void replace(cairo_region_t* adopted);

private:
    cairo_region_t* region_;
};

// The cairo region of a live HRGN, or null.
cairo_region_t* regionOf(HRGN region);
// A new HRGN holding a copy of the region (null when memory ran out).
HRGN createRegionFrom(const cairo_region_t* region);
// The kind of a region: NULLREGION, SIMPLEREGION or COMPLEXREGION.
int regionKind(const cairo_region_t* region);

}  // namespace plat::gdi
