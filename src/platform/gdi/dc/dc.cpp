/*
 * Keeps each device context as an object behind an HDC handle and answers the GDI calls that
 * change or query it. Calls turn the handle into its object first, then read or change the state,
 * target and clip held there. Creation registers the object and selects stock objects into it;
 * ending it undoes those selections before the handle is deleted. Drawing code gets a surface, an
 * offset and a clip from dcDevice, which works them out afresh on each call. Screen metrics, stock
 * objects and the window layer's hook are shared by the whole process.
 */
#include "platform/gdi/dc/dc.h"
#include "platform/gdi/dc/dc_testing.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

#include "platform/win32/base/last_error.h"
#include "platform/win32/base/text_conversion.h"

namespace plat::gdi {
namespace {

// Process-wide metrics behind GetDeviceCaps and the text metrics. Each value is atomic by itself;
// the three are not updated as one unit.
struct Screen {
    std::atomic<int> dpi{96};
    std::atomic<int> width{1920};
    std::atomic<int> height{1080};
};

Screen& screen() {
    static Screen s;
    return s;
}

// The object behind an HDC. It owns two cairo regions, the target's visible region and the clip,
// and frees both when destroyed, so a region stored in either field must not be freed by anyone
// else. The selected objects in state are only handles; destroyDc drops their selections, not this
// destructor.
class DcObject final : public GdiObject {
public:
    explicit DcObject(bool memory) : memory_(memory) {}
    ~DcObject() override {
        if (target.visible != nullptr) cairo_region_destroy(target.visible);
        if (clip != nullptr) cairo_region_destroy(clip);
    }
    DWORD type() const override { return memory_ ? OBJ_MEMDC : OBJ_DC; }
    // 0 bytes written: a DC has no description to give.
    int describe(int, void*) const override { return 0; }
    bool memory() const { return memory_; }
    DcState state;
    DcTarget target;
    cairo_region_t* clip = nullptr;  // device coordinates; null: none

private:
    bool memory_;
};

// Returns the static pointer by reference so that setWindowSurfaces can assign through it. The
// pointer is not owned: nothing here deletes it, so the object must outlive its time in place, and
// null has to be put back before it goes.
WindowSurfaces*& windowSurfaces() {
    static WindowSurfaces* surfaces = nullptr;
    return surfaces;
}

// The gate for nearly every call here: null unless the handle names a live object whose type is
// one of the two DC types. The type test must come before the static_cast, which checks nothing
// itself.
DcObject* dcOf(HDC dc) {
    GdiObject* object = objectOf(dc);
    if (object == nullptr || (object->type() != OBJ_DC && object->type() != OBJ_MEMDC)) return nullptr;
    return static_cast<DcObject*>(object);
}

// Builds one stock object and marks it as stock. An index without a case gives null.
// GetStockObject calls this with its mutex held, so nothing in here may call GetStockObject.
HGDIOBJ makeStock(int index) {
    HGDIOBJ handle = nullptr;
    switch (index) {
        case WHITE_BRUSH: handle = makeBrush({BS_SOLID, 0xFFFFFF, 0}); break;
        case BLACK_BRUSH: handle = makeBrush({BS_SOLID, 0x000000, 0}); break;
        case NULL_BRUSH: handle = makeBrush({BS_NULL, 0, 0}); break;
        case WHITE_PEN: handle = makePen({PS_SOLID, {1, 0}, 0xFFFFFF}); break;
        case BLACK_PEN: handle = makePen({PS_SOLID, {1, 0}, 0x000000}); break;
        case NULL_PEN: handle = makePen({PS_NULL, {0, 0}, 0}); break;
        case DEFAULT_GUI_FONT:
            // A negative height asks for the character height rather than the cell height, here 11
            // pixels.
            handle = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, u"Tahoma");
            break;
        default: return nullptr;
    }
    // Creation may have failed, so the handle is looked up before it is marked.
    if (GdiObject* object = objectOf(handle)) object->markStock();
    return handle;
}

// The memory DCs' default 1 x 1 bitmap.
// Made again after releaseAllObjects.
HBITMAP defaultBitmap() {
    static std::mutex mutex;
    static HBITMAP bitmap = nullptr;
    std::lock_guard<std::mutex> guard(mutex);
    // True on the first call, when the handle is still null, and again once the old handle has
    // died.
    if (objectOf(bitmap) == nullptr) {
        bitmap = createBitmapOver(createSurface(1, 1, true));
        // The stock mark is what lets this one bitmap sit in many memory DCs at once: SelectObject
        // exempts stock bitmaps from its one-DC rule.
        if (GdiObject* object = objectOf(bitmap)) object->markStock();
    }
    return bitmap;
}

// Moves a selection from the slot's old object to the new one, keeping the selection counts in
// step with what DCs hold. Dead or null handles on either side are skipped, so an empty slot can
// be filled for the first time.
void selectInto(HGDIOBJ& slot, HGDIOBJ object) {
    if (GdiObject* previous = objectOf(slot)) previous->deselect();
    slot = object;
    if (GdiObject* next = objectOf(object)) next->select();
}

// Makes and registers a DC with the default font, brush and pen, and for memory DCs the default
// bitmap. A target, when given, is taken over together with its visible region. Null with
// ERROR_NOT_ENOUGH_MEMORY when allocation or registration fails.
HDC makeDc(bool memory, DcTarget* target = nullptr) {
    std::unique_ptr<DcObject> object(new (std::nothrow) DcObject(memory));
    if (!object) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Kept because the unique_ptr gives up the object at registration; it may be used afterwards
    // only once the handle has proved non-null.
    DcObject* dc = object.get();
    if (target != nullptr) {
        dc->target = std::move(*target);
        // Moving a raw pointer leaves the source unchanged, so it is cleared here to leave the DC
        // as the region's only owner.
        target->visible = nullptr;
    }
    HDC handle = static_cast<HDC>(registerObject(std::move(object)));
    if (handle == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // The state's fields have distinct handle types while selectInto needs an HGDIOBJ reference,
    // hence the locals that are cast back below. Selecting after registration means a failed
    // registration leaves no stock object counted as selected.
    HGDIOBJ font = nullptr, brush = nullptr, pen = nullptr, bitmap = nullptr;
    selectInto(font, GetStockObject(DEFAULT_GUI_FONT));
    selectInto(brush, GetStockObject(WHITE_BRUSH));
    selectInto(pen, GetStockObject(BLACK_PEN));
    if (memory) selectInto(bitmap, defaultBitmap());
    dc->state.font = static_cast<HFONT>(font);
    dc->state.brush = static_cast<HBRUSH>(brush);
    dc->state.pen = static_cast<HPEN>(pen);
    dc->state.bitmap = static_cast<HBITMAP>(bitmap);
    return handle;
}

// The shared end of ReleaseDC and DeleteDC, which check the kind of DC first. Selections are
// dropped before the handle is deleted; otherwise a bitmap would still count as selected and
// SelectObject would refuse it for other DCs.
BOOL destroyDc(HDC handle) {
    DcObject* dc = dcOf(handle);
    if (dc == nullptr) return FALSE;
    for (HGDIOBJ slot : {static_cast<HGDIOBJ>(dc->state.font), static_cast<HGDIOBJ>(dc->state.brush),
                         static_cast<HGDIOBJ>(dc->state.pen), static_cast<HGDIOBJ>(dc->state.bitmap)})
        if (GdiObject* object = objectOf(slot)) object->deselect();
    dc->state = DcState{};
    return DeleteObject(handle);
}

// Points into the font object, so the result is good only while that font lives.
const FontKey* selectedFont(HDC dc) {
    const DcObject* object = dcOf(dc);
    if (object == nullptr) return nullptr;
    const FontObject* font = fontOf(object->state.font);
    return font != nullptr ? &font->key() : nullptr;
}

// Rounds to the nearest whole pixel with halves going up: 2.5 gives 3 and -2.5 gives -2.
LONG whole(float v) { return static_cast<LONG>(std::floor(v + 0.5f)); }

// The pixels a DC may touch in device coordinates: its target's visible
// region, a memory DC's bitmap, nothing for the screen.
cairo_region_t* ownArea(const DcObject& dc) {
    if (dc.memory()) {
        cairo_surface_t* s = surfaceOfBitmap(dc.state.bitmap);
        cairo_rectangle_int_t box{0, 0, surfaceWidth(s), surfaceHeight(s)};
        return cairo_region_create_rectangle(&box);
    }
    // A screen DC has no surface, so its area is empty and so is any clip derived from it.
    if (!dc.target.surface) return cairo_region_create();
    cairo_region_t* area;
    if (dc.target.visible != nullptr) {
        area = cairo_region_copy(dc.target.visible);
    } else {
        // Without a visible region the whole surface counts. For an 800 x 600 surface and origin
        // (100, 50) the translation below gives device x from -100 to 700 and y from -50 to 550.
        cairo_rectangle_int_t box{0, 0, surfaceWidth(dc.target.surface.get()), surfaceHeight(dc.target.surface.get())};
        area = cairo_region_create_rectangle(&box);
    }
    // Surface to device coordinates: the DC's origin on the surface becomes device (0, 0).
    // dcDevice applies the opposite shift.
    cairo_region_translate(area, -dc.target.origin.x, -dc.target.origin.y);
    return area;
}

// The clip in device coordinates (a new region).
cairo_region_t* effectiveClip(const DcObject& dc) {
    // The DC's own area is computed anew each time, so the result follows the bitmap selected at
    // the moment. The stored clip can only narrow it.
    cairo_region_t* area = ownArea(dc);
    if (dc.clip != nullptr) cairo_region_intersect(area, dc.clip);
    return area;
}

// What to add to a logical point to get a device point. Window origin (10, 20) and viewport origin
// (100, 0) give (90, -20), so logical (10, 20) maps to device (100, 0).
POINT deviceOffset(const DcState& s) {
    return {s.viewportOrigin.x - s.windowOrigin.x, s.viewportOrigin.y - s.windowOrigin.y};
}

// Takes ownership of next, where null removes the clip. The old region is destroyed first, so next
// must be a separate region and never dc.clip itself. The kind returned is that of the effective
// clip: a large region set on a DC with a 1 x 1 bitmap still reports a clip of one pixel.
int setClip(DcObject& dc, cairo_region_t* next) {
    if (dc.clip != nullptr) cairo_region_destroy(dc.clip);
    dc.clip = next;
    cairo_region_t* clip = effectiveClip(dc);
    const int kind = regionKind(clip);
    cairo_region_destroy(clip);
    return kind;
}

}  // namespace

void setWindowSurfaces(WindowSurfaces* surfaces) { windowSurfaces() = surfaces; }

// Hands target.visible over to the new DC; the caller must not destroy it after success.
HDC createTargetDc(DcTarget target) { return makeDc(false, &target); }

// Resolves where drawing lands. With device origin x 100 and window origin x 5, dx is 95, so
// logical x 5 falls on surface x 100. When the handle is no DC, out is left untouched and there is
// no clip to destroy.
bool dcDevice(HDC handle, DcDevice& out) {
    const DcObject* dc = dcOf(handle);
    if (dc == nullptr) return false;
    const POINT offset = deviceOffset(dc->state);
    // Null for a screen DC; a memory DC draws into its selected bitmap, whose pixels start at the
    // surface's own corner.
    out.surface = dc->memory() ? surfaceOfBitmap(dc->state.bitmap) : dc->target.surface.get();
    out.origin = dc->memory() ? POINT{0, 0} : dc->target.origin;
    out.dx = offset.x + out.origin.x;
    out.dy = offset.y + out.origin.y;
    out.clip = effectiveClip(*dc);
    // effectiveClip works in device coordinates, whereas out.clip is promised in surface pixels.
    cairo_region_translate(out.clip, out.origin.x, out.origin.y);
    return true;
}

int screenDpi() { return screen().dpi; }
SIZE screenPixels() { return {screen().width, screen().height}; }
void setScreenMetrics(int dpi, int width, int height) {
    screen().dpi = dpi;
    screen().width = width;
    screen().height = height;
}

// Points at the live state, not a copy: later changes show through it, and it dangles once the DC
// is ended.
const DcState* dcState(HDC dc) {
    const DcObject* object = dcOf(dc);
    return object != nullptr ? &object->state : nullptr;
}

namespace testing {

// Each exchange installs the new value and fetches the old one in a single step; the old values
// are kept for the destructor.
ScopedScreen::ScopedScreen(int dpi, int width, int height)
    : dpi_(screen().dpi.exchange(dpi)), width_(screen().width.exchange(width)),
      height_(screen().height.exchange(height)) {}

// Puts back the values saved at construction, which also undoes any setScreenMetrics call made in
// between. Nested scopes must therefore end in reverse order.
ScopedScreen::~ScopedScreen() {
    screen().dpi = dpi_;
    screen().width = width_;
    screen().height = height_;
}

}  // namespace testing
}  // namespace plat::gdi

using namespace plat::gdi;

HGDIOBJ GetStockObject(int index) {
    static std::mutex mutex;
    // Indexed directly by the stock constants, the highest of which is DEFAULT_GUI_FONT, so 18
    // slots. Indices that name no stock object stay null.
    static HGDIOBJ stock[DEFAULT_GUI_FONT + 1] = {};
    if (index < 0 || index > DEFAULT_GUI_FONT) return nullptr;
    std::lock_guard<std::mutex> guard(mutex);
    // Made again once releaseAllObjects has ended the old one.
    if (objectOf(stock[index]) == nullptr) stock[index] = makeStock(index);
    return stock[index];
}

namespace {

// A DC for a window, built from the target that the installed WindowSurfaces fills in. Fails with
// ERROR_INVALID_WINDOW_HANDLE when none is installed or it rejects the window.
HDC windowDc(HWND window, bool windowArea) {
    DcTarget target;
    WindowSurfaces* surfaces = windowSurfaces();
    if (surfaces == nullptr || !surfaces->target(window, windowArea, target)) {
        // No DC has taken the target over on this path, so a region already filled in must be
        // freed here.
        if (target.visible != nullptr) cairo_region_destroy(target.visible);
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return makeDc(false, &target);
}

}  // namespace

HDC GetDC(HWND window) { return window == nullptr ? makeDc(false) : windowDc(window, false); }

HDC GetWindowDC(HWND window) { return window == nullptr ? makeDc(false) : windowDc(window, true); }

HDC GetDCEx(HWND window, HRGN region, DWORD flags) {
    HDC dc = (flags & DCX_WINDOW) ? GetWindowDC(window) : GetDC(window);
    DcObject* object = dcOf(dc);
    cairo_region_t* r = regionOf(region);
    if (object != nullptr && r != nullptr && (flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN))) {
        // A new DC has no clip of its own, so its full area is the starting point; exclusion needs
        // something to subtract from. The caller's region is only read, and setClip takes the new
        // one.
        cairo_region_t* clip = ownArea(*object);
        // When both flags are set, intersection wins.
        if (flags & DCX_INTERSECTRGN) {
            cairo_region_intersect(clip, r);
        } else {
            cairo_region_subtract(clip, r);
        }
        (void)setClip(*object, clip);
    }
    return dc;
}

// Ends screen and window DCs only; memory DCs are refused with 0 and go through DeleteDC instead.
int ReleaseDC(HWND window, HDC dc) {
    (void)window;
    const DcObject* object = dcOf(dc);
    if (object == nullptr || object->memory()) return 0;
    return destroyDc(dc) ? 1 : 0;
}

// The given DC is only checked for being live; nothing is copied from it. Null is accepted as
// well.
HDC CreateCompatibleDC(HDC dc) {
    if (dc != nullptr && dcOf(dc) == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return makeDc(true);
}

BOOL DeleteDC(HDC dc) {
    const DcObject* object = dcOf(dc);
    if (object == nullptr || !object->memory()) return FALSE;
    return destroyDc(dc);
}

// The object's own type decides which slot it replaces. The caller gets the old handle back and
// usually selects it again later, since it is not deleted here.
HGDIOBJ SelectObject(HDC handle, HGDIOBJ object) {
    DcObject* dc = dcOf(handle);
    GdiObject* selected = objectOf(object);
    if (dc == nullptr || selected == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HGDIOBJ* slot = nullptr;
    // Copies with the common handle type, so that one slot pointer can address any of the four.
    // All are written back below, and only the chosen one can differ.
    HGDIOBJ font = dc->state.font, brush = dc->state.brush, pen = dc->state.pen, bitmap = dc->state.bitmap;
    switch (selected->type()) {
        case OBJ_FONT: slot = &font; break;
        case OBJ_BRUSH: slot = &brush; break;
        case OBJ_PEN: slot = &pen; break;
        case OBJ_BITMAP:
            // A bitmap is selected into one memory DC at a time.
            if (!dc->memory() || (selected->selections() > 0 && object != dc->state.bitmap && !selected->stock()))
                return nullptr;
            slot = &bitmap;
            break;
        default: return nullptr;
    }
    HGDIOBJ previous = *slot;
    // Selecting the object already held changes no counts and returns that same handle.
    if (previous != object) selectInto(*slot, object);
    dc->state.font = static_cast<HFONT>(font);
    dc->state.brush = static_cast<HBRUSH>(brush);
    dc->state.pen = static_cast<HPEN>(pen);
    dc->state.bitmap = static_cast<HBITMAP>(bitmap);
    return previous;
}

HGDIOBJ GetCurrentObject(HDC handle, UINT type) {
    const DcObject* dc = dcOf(handle);
    if (dc == nullptr) return nullptr;
    switch (type) {
        case OBJ_FONT: return dc->state.font;
        case OBJ_BRUSH: return dc->state.brush;
        case OBJ_PEN: return dc->state.pen;
        case OBJ_BITMAP: return dc->state.bitmap;
        default: return nullptr;
    }
}

// Only the low 24 bits are stored, so 0x02FF0000 becomes 0x00FF0000. A stored colour can thus
// never be mistaken for CLR_INVALID.
COLORREF SetTextColor(HDC handle, COLORREF color) {
    DcObject* dc = dcOf(handle);
    if (dc == nullptr) return CLR_INVALID;
    return std::exchange(dc->state.textColor, color & 0x00FFFFFF);
}

COLORREF GetTextColor(HDC handle) {
    const DcObject* dc = dcOf(handle);
    return dc != nullptr ? dc->state.textColor : CLR_INVALID;
}

COLORREF SetBkColor(HDC handle, COLORREF color) {
    DcObject* dc = dcOf(handle);
    if (dc == nullptr) return CLR_INVALID;
    return std::exchange(dc->state.backgroundColor, color & 0x00FFFFFF);
}

COLORREF GetBkColor(HDC handle) {
    const DcObject* dc = dcOf(handle);
    return dc != nullptr ? dc->state.backgroundColor : CLR_INVALID;
}

// Both valid modes are non-zero, so 0 as a result can only mean a bad DC or mode, and the mode
// then stays as it was.
int SetBkMode(HDC handle, int mode) {
    DcObject* dc = dcOf(handle);
    if (dc == nullptr || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    return std::exchange(dc->state.backgroundMode, mode);
}

int GetBkMode(HDC handle) {
    const DcObject* dc = dcOf(handle);
    return dc != nullptr ? dc->state.backgroundMode : 0;
}

// The flags are stored as given, without a check.
UINT SetTextAlign(HDC handle, UINT align) {
    DcObject* dc = dcOf(handle);
    if (dc == nullptr) return 0xFFFFFFFF;  // GDI_ERROR
    return std::exchange(dc->state.textAlign, align);
}

BOOL SetWindowOrgEx(HDC handle, int x, int y, LPPOINT old) {
    DcObject* dc = dcOf(handle);
    if (dc == nullptr) return FALSE;
    if (old != nullptr) *old = dc->state.windowOrigin;
    dc->state.windowOrigin = {x, y};
    return TRUE;
}

BOOL GetWindowOrgEx(HDC handle, LPPOINT origin) {
    const DcObject* dc = dcOf(handle);
    if (dc == nullptr || origin == nullptr) return FALSE;
    *origin = dc->state.windowOrigin;
    return TRUE;
}

// Goes through SetWindowOrgEx, so old receives the origin from before the shift.
// OffsetViewportOrgEx works in the same way.
BOOL OffsetWindowOrgEx(HDC handle, int dx, int dy, LPPOINT old) {
    const DcObject* dc = dcOf(handle);
    if (dc == nullptr) return FALSE;
    return SetWindowOrgEx(handle, dc->state.windowOrigin.x + dx, dc->state.windowOrigin.y + dy, old);
}

BOOL SetViewportOrgEx(HDC handle, int x, int y, LPPOINT old) {
    DcObject* dc = dcOf(handle);
    if (dc == nullptr) return FALSE;
    if (old != nullptr) *old = dc->state.viewportOrigin;
    dc->state.viewportOrigin = {x, y};
    return TRUE;
}

BOOL GetViewportOrgEx(HDC handle, LPPOINT origin) {
    const DcObject* dc = dcOf(handle);
    if (dc == nullptr || origin == nullptr) return FALSE;
    *origin = dc->state.viewportOrigin;
    return TRUE;
}

BOOL OffsetViewportOrgEx(HDC handle, int dx, int dy, LPPOINT old) {
    const DcObject* dc = dcOf(handle);
    if (dc == nullptr) return FALSE;
    return SetViewportOrgEx(handle, dc->state.viewportOrigin.x + dx, dc->state.viewportOrigin.y + dy, old);
}

BOOL SetBrushOrgEx(HDC handle, int x, int y, LPPOINT old) {
    DcObject* dc = dcOf(handle);
    if (dc == nullptr) return FALSE;
    if (old != nullptr) *old = dc->state.brushOrigin;
    dc->state.brushOrigin = {x, y};
    return TRUE;
}

// Converts in place to device coordinates, which are relative to the DC's origin and not to the
// surface. A count of 0 or less succeeds and changes nothing, even with null points.
BOOL LPtoDP(HDC handle, LPPOINT points, int count) {
    const DcObject* dc = dcOf(handle);
    if (dc == nullptr || (points == nullptr && count > 0)) return FALSE;
    const POINT d = deviceOffset(dc->state);
    for (int i = 0; i < count; ++i) {
        points[i].x += d.x;
        points[i].y += d.y;
    }
    return TRUE;
}

// The exact inverse of LPtoDP while the origins stay the same.
BOOL DPtoLP(HDC handle, LPPOINT points, int count) {
    const DcObject* dc = dcOf(handle);
    if (dc == nullptr || (points == nullptr && count > 0)) return FALSE;
    const POINT d = deviceOffset(dc->state);
    for (int i = 0; i < count; ++i) {
        points[i].x -= d.x;
        points[i].y -= d.y;
    }
    return TRUE;
}

BOOL MoveToEx(HDC handle, int x, int y, LPPOINT old) {
    DcObject* dc = dcOf(handle);
    if (dc == nullptr) return FALSE;
    if (old != nullptr) *old = dc->state.position;
    dc->state.position = {x, y};
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC handle, LPPOINT position) {
    const DcObject* dc = dcOf(handle);
    if (dc == nullptr || position == nullptr) return FALSE;
    *position = dc->state.position;
    return TRUE;
}

// Accepts the four modes from BLACKONWHITE (1) to HALFTONE (4); 0 is thus free to signal failure.
int SetStretchBltMode(HDC handle, int mode) {
    DcObject* dc = dcOf(handle);
    if (dc == nullptr || mode < BLACKONWHITE || mode > HALFTONE) return 0;
    return std::exchange(dc->state.stretchMode, mode);
}

int GetStretchBltMode(HDC handle) {
    const DcObject* dc = dcOf(handle);
    return dc != nullptr ? dc->state.stretchMode : 0;
}

int SelectClipRgn(HDC handle, HRGN region) {
    DcObject* dc = dcOf(handle);
    if (dc == nullptr) return RGN_ERROR;
    // A null region means removing the clip, while a non-null handle that is no region is an error
    // and leaves the clip alone.
    if (region == nullptr) return setClip(*dc, nullptr);
    cairo_region_t* r = regionOf(region);
    if (r == nullptr) return RGN_ERROR;
    // The DC keeps a copy, so the caller may change or delete its region afterwards.
    return setClip(*dc, cairo_region_copy(r));
}

namespace {

// The shared body of IntersectClipRect and ExcludeClipRect. Maps the rectangle to device
// coordinates, applies it to a copy of the current clip and installs the result. With window
// origin x 10, logical left 30 becomes device 20.
int clipWithRect(HDC handle, int left, int top, int right, int bottom, bool intersect) {
    DcObject* dc = dcOf(handle);
    if (dc == nullptr) return RGN_ERROR;
    const POINT d = deviceOffset(dc->state);
    cairo_rectangle_int_t box{left + d.x, top + d.y, right - left, bottom - top};
    // A reversed rectangle, such as left 50 and right 20, counts as empty: intersecting then clips
    // everything away and excluding removes nothing.
    if (box.width < 0 || box.height < 0) box.width = box.height = 0;
    // A copy is needed because setClip destroys the old region. Without a clip the DC's whole area
    // stands in for it.
    cairo_region_t* clip = dc->clip != nullptr ? cairo_region_copy(dc->clip) : ownArea(*dc);
    if (intersect) {
        cairo_region_intersect_rectangle(clip, &box);
    } else {
        cairo_region_subtract_rectangle(clip, &box);
    }
    return setClip(*dc, clip);
}

}  // namespace

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    return clipWithRect(dc, left, top, right, bottom, true);
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
    return clipWithRect(dc, left, top, right, bottom, false);
}

int GetClipBox(HDC handle, LPRECT rect) {
    const DcObject* dc = dcOf(handle);
    if (dc == nullptr || rect == nullptr) return RGN_ERROR;
    cairo_region_t* clip = effectiveClip(*dc);
    const int kind = regionKind(clip);
    cairo_rectangle_int_t box;
    cairo_region_get_extents(clip, &box);
    cairo_region_destroy(clip);
    // The box is in device coordinates, so the offset is subtracted to make it logical. An empty
    // clip is reported as all zeros, since the subtraction would otherwise shift an empty box away
    // from 0.
    const POINT d = deviceOffset(dc->state);
    *rect = kind == NULLREGION ? RECT{0, 0, 0, 0}
                               : RECT{box.x - d.x, box.y - d.y, box.x + box.width - d.x, box.y + box.height - d.y};
    return kind;
}

// Gives the stored clip itself, not cut down to the DC's area as GetClipBox does. The caller's
// region is replaced only when the result is 1.
int GetClipRgn(HDC handle, HRGN region) {
    const DcObject* dc = dcOf(handle);
    auto* out = objectAs<RegionObject>(region, OBJ_REGION);
    if (dc == nullptr || out == nullptr) return -1;
    if (dc->clip == nullptr) return 0;
    out->replace(cairo_region_copy(dc->clip));
    return 1;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    if (dc != nullptr && dcOf(dc) == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // One zero is enough to give 1 x 1: a request for 0 x 50 does not become 1 x 50.
    if (width == 0 || height == 0) width = height = 1;
    return CreateBitmap(width, height, 1, 32, nullptr);
}

// Both axes report the same dpi. An index without a case gives 0, as a bad handle does.
int GetDeviceCaps(HDC handle, int index) {
    if (dcOf(handle) == nullptr) return 0;
    switch (index) {
        case LOGPIXELSX:
        case LOGPIXELSY: return screen().dpi;
        case HORZRES: return screen().width;
        case VERTRES: return screen().height;
        case BITSPIXEL: return 32;
        case TECHNOLOGY: return DT_RASDISPLAY;
        default: return 0;
    }
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size) {
    const FontKey* font = selectedFont(dc);
    if (font == nullptr || size == nullptr || count < 0 || (text == nullptr && count > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Null text is allowed only with count 0 and is swapped for an empty literal. The count is in
    // UTF-16 units and no terminator is looked for.
    const std::u16string_view view(text != nullptr ? text : u"", static_cast<std::size_t>(count));
    size->cx = whole(textWidth(*font, view, WidthRule::kGdi));
    // The height depends on the font alone, so empty text still gets a full cell height.
    size->cy = whole(fontMeasurer().metrics(*font).cellHeight());
    return TRUE;
}

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* out) {
    const FontKey* font = selectedFont(dc);
    if (font == nullptr || out == nullptr) return FALSE;
    const FontMetrics m = fontMeasurer().metrics(*font);
    // Zeroed first, so the fields not set below, such as external leading, overhang, underline and
    // strike-out, report 0.
    TEXTMETRICW tm{};
    tm.tmHeight = whole(m.cellHeight());
    tm.tmAscent = whole(m.ascent);
    // Taken as a difference so that ascent plus descent equals the height after rounding. A cell
    // height of 13.0 with ascent 10.5 gives 13, 11 and 2, while rounding a descent of 2.5
    // separately would give 3 and a sum of 14.
    tm.tmDescent = tm.tmHeight - tm.tmAscent;
    tm.tmInternalLeading = whole(m.internalLeading);
    tm.tmAveCharWidth = whole(m.averageWidth);
    // The advance of a capital W stands in for the widest character.
    tm.tmMaxCharWidth = whole(fontMeasurer().advance(*font, U'W'));
    tm.tmWeight = font->weight;
    tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = screen().dpi;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFFFC;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = font->italic ? 1 : 0;
    tm.tmPitchAndFamily = FF_SWISS;
    tm.tmCharSet = DEFAULT_CHARSET;
    *out = tm;
    return TRUE;
}

// Prefers the family name of the face actually in use and falls back to the name in the font's
// description when there is no face.
int GetTextFaceW(HDC handle, int count, LPWSTR buffer) {
    const DcObject* dc = dcOf(handle);
    const FontObject* font = dc != nullptr ? fontOf(dc->state.font) : nullptr;
    if (font == nullptr) return 0;
    const std::u16string face = font->key().face != nullptr ? plat::utf8ToUtf16(font->key().face->familyName())
                                                            : std::u16string(font->description().lfFaceName);
    const int needed = static_cast<int>(face.size()) + 1;
    if (buffer == nullptr) return needed;
    if (count <= 0) return 0;
    // One place is kept for the terminator. With count 5 and the name Tahoma, 4 characters are
    // copied, buffer[4] is set to 0 and the result is 5.
    const int n = std::min(count - 1, static_cast<int>(face.size()));
    std::copy_n(face.data(), n, buffer);
    buffer[n] = 0;
    return n + 1;
}
