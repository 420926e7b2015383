/*
 * Implements the region calls on cairo regions. Each RegionObject owns one cairo region, and
 * regionOf lends it out without a copy. New handles come from createRegionFrom, which copies its
 * input, while SetRectRgn and CombineRgn build a fresh region and swap it in with replace.
 * Rectangles enter through boxOf as position and size, and GetRgnBox turns them back into edges.
 */
#include "platform/gdi/region/region.h"

#include <cairo.h>

#include <memory>
#include <new>

#include "platform/win32/base/last_error.h"

namespace plat::gdi {

RegionObject::RegionObject() : region_(cairo_region_create()) {}
// Takes over the caller's reference without adding one; the destructor releases it.
RegionObject::RegionObject(cairo_region_t* adopted) : region_(adopted) {}
RegionObject::~RegionObject() { cairo_region_destroy(region_); }

// Releases the old region, so a pointer fetched earlier with regionOf for this object must not be
// used afterwards.
void RegionObject::replace(cairo_region_t* adopted) {
    cairo_region_destroy(region_);
    region_ = adopted;
}

cairo_region_t* regionOf(HRGN region) {
    auto* object = objectAs<RegionObject>(region, OBJ_REGION);
    return object != nullptr ? object->region() : nullptr;
}

HRGN createRegionFrom(const cairo_region_t* region) {
    cairo_region_t* copy = cairo_region_copy(region);
    // cairo reports a failed copy through the region's status, not with a null pointer.
    if (cairo_region_status(copy) != CAIRO_STATUS_SUCCESS) {
        cairo_region_destroy(copy);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::unique_ptr<RegionObject> object(new (std::nothrow) RegionObject(copy));
    if (!object) {
        // No object exists to own the copy, so it is released by hand. Once there is one, its
        // destructor does this, also when registration fails.
        cairo_region_destroy(copy);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    HGDIOBJ handle = registerObject(std::move(object));
    if (handle == nullptr) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return static_cast<HRGN>(handle);
}

// Counts the rectangles cairo holds. Two equal squares side by side join into one, so their union
// is still SIMPLEREGION; an L shape needs at least two and is COMPLEXREGION.
int regionKind(const cairo_region_t* region) {
    const int n = cairo_region_num_rectangles(region);
    return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace plat::gdi

using namespace plat::gdi;

namespace {

// Edges 10, 5, 30, 25 give x 10, y 5, width 20, height 20. If either side is empty or inverted all
// four are 0, so callers need to test only the width.
cairo_rectangle_int_t boxOf(int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top) return {0, 0, 0, 0};
    return {left, top, right - left, bottom - top};
}

}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    const cairo_rectangle_int_t box = boxOf(left, top, right, bottom);
    cairo_region_t* region = box.width > 0 ? cairo_region_create_rectangle(&box) : cairo_region_create();
    HRGN handle = createRegionFrom(region);
    // createRegionFrom made its own copy, so this one is released whether or not a handle came
    // back.
    cairo_region_destroy(region);
    return handle;
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
    if (rect == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

BOOL SetRectRgn(HRGN handle, int left, int top, int right, int bottom) {
    auto* object = objectAs<RegionObject>(handle, OBJ_REGION);
    if (object == nullptr) return FALSE;
    const cairo_rectangle_int_t box = boxOf(left, top, right, bottom);
    object->replace(box.width > 0 ? cairo_region_create_rectangle(&box) : cairo_region_create());
    return TRUE;
}

int CombineRgn(HRGN destination, HRGN a, HRGN b, int mode) {
    auto* out = objectAs<RegionObject>(destination, OBJ_REGION);
    cairo_region_t* ra = regionOf(a);
    // b is ignored for RGN_COPY, even when it is no valid handle; a takes its place so that the
    // null test below passes.
    cairo_region_t* rb = mode == RGN_COPY ? ra : regionOf(b);
    if (out == nullptr || ra == nullptr || rb == nullptr || mode < RGN_AND || mode > RGN_COPY) return RGN_ERROR;
    // Working on a copy lets the destination be the same region as a or b, and leaves it unchanged
    // when an operation fails.
    cairo_region_t* result = cairo_region_copy(ra);
    cairo_status_t status = cairo_region_status(result);
    if (status == CAIRO_STATUS_SUCCESS) {
        switch (mode) {
            case RGN_AND: status = cairo_region_intersect(result, rb); break;
            case RGN_OR: status = cairo_region_union(result, rb); break;
            case RGN_XOR: status = cairo_region_xor(result, rb); break;
            case RGN_DIFF: status = cairo_region_subtract(result, rb); break;
            default: break;
        }
    }
    if (status != CAIRO_STATUS_SUCCESS) {
        cairo_region_destroy(result);
        return RGN_ERROR;
    }
    out->replace(result);
    return regionKind(result);
}

int OffsetRgn(HRGN handle, int dx, int dy) {
    cairo_region_t* region = regionOf(handle);
    if (region == nullptr) return RGN_ERROR;
    // Moves the object's own region in place, so the handle stays the same.
    cairo_region_translate(region, dx, dy);
    return regionKind(region);
}

int GetRgnBox(HRGN handle, LPRECT rect) {
    cairo_region_t* region = regionOf(handle);
    if (region == nullptr || rect == nullptr) return RGN_ERROR;
    cairo_rectangle_int_t box;
    // Position and size become exclusive edges again: x 10 and width 20 give left 10 and right 30.
    cairo_region_get_extents(region, &box);
    *rect = cairo_region_is_empty(region) ? RECT{0, 0, 0, 0} : RECT{box.x, box.y, box.x + box.width, box.y + box.height};
    return regionKind(region);
}

BOOL PtInRegion(HRGN handle, int x, int y) {
    cairo_region_t* region = regionOf(handle);
    // The right and bottom edges are outside: a region from 0 to 10 contains x 9 but not x 10.
    return region != nullptr && cairo_region_contains_point(region, x, y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN handle, const RECT* rect) {
    cairo_region_t* region = regionOf(handle);
    if (region == nullptr || rect == nullptr) return FALSE;
    const cairo_rectangle_int_t box = boxOf(rect->left, rect->top, rect->right, rect->bottom);
    if (box.width == 0) return FALSE;
    // A partial overlap is enough; only a rectangle wholly outside gives FALSE.
    return cairo_region_contains_rectangle(region, &box) != CAIRO_REGION_OVERLAP_OUT ? TRUE : FALSE;
}

BOOL EqualRgn(HRGN a, HRGN b) {
    cairo_region_t* ra = regionOf(a);
    cairo_region_t* rb = regionOf(b);
    // Compares the area covered, so two separate handles can be equal. An invalid handle equals
    // nothing, not even itself.
    return ra != nullptr && rb != nullptr && cairo_region_equal(ra, rb) ? TRUE : FALSE;
}
