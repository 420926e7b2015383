/*
 * Makes brush and pen objects from plain descriptions, reads them back, and holds the fixed
 * palette of system colours. The Create functions check and normalise their arguments, then pass a
 * LOGBRUSH or LOGPEN through makeBrush or makePen to the shared make template, which allocates and
 * registers the object. In the other direction, brushDescription turns a brush handle into a
 * LOGBRUSH, whether it stands for an object or a system colour.
 */
#include "platform/gdi/paint/paint.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "platform/win32/base/last_error.h"

namespace plat::gdi {
namespace {

// Shared by both describe methods: a null out asks for the size, a short buffer gives 0 with
// nothing written, and a larger one gets just sizeof(T) bytes.
template <typename T>
int describeAs(const T& description, int size, void* out) {
    if (out == nullptr) return static_cast<int>(sizeof(T));
    if (size < static_cast<int>(sizeof(T))) return 0;
    std::memcpy(out, &description, sizeof(T));
    return static_cast<int>(sizeof(T));
}

template <typename Object, typename Handle, typename Description>
Handle make(const Description& description) {
    std::unique_ptr<Object> object(new (std::nothrow) Object(description));
    // Registration takes the object over and destroys it on failure, so nothing is left to free
    // here and one error code covers both steps.
    HGDIOBJ handle = object ? registerObject(std::move(object)) : nullptr;
    if (handle == nullptr) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return static_cast<Handle>(handle);
}

}  // namespace

int BrushObject::describe(int size, void* out) const { return describeAs(description_, size, out); }
int PenObject::describe(int size, void* out) const { return describeAs(description_, size, out); }

const BrushObject* brushOf(HBRUSH brush) { return objectAs<BrushObject>(brush, OBJ_BRUSH); }
const PenObject* penOf(HPEN pen) { return objectAs<PenObject>(pen, OBJ_PEN); }

bool brushDescription(HBRUSH brush, LOGBRUSH& out) {
    // Small values are tested before the object table because they are colour indexes plus one,
    // not addresses. Value 6 is COLOR_WINDOW + 1, so index 5 and colour 0xFFFFFF. Value 0 is a
    // null handle and falls through to the failing lookup.
    const auto value = reinterpret_cast<std::uintptr_t>(brush);
    if (value >= 1 && value <= COLOR_MENUBAR + 1) {
        out = {BS_SOLID, GetSysColor(static_cast<int>(value) - 1), 0};
        return true;
    }
    const BrushObject* object = brushOf(brush);
    if (object == nullptr) return false;
    out = object->description();
    return true;
}

HBRUSH makeBrush(const LOGBRUSH& description) { return make<BrushObject, HBRUSH>(description); }
HPEN makePen(const LOGPEN& description) { return make<PenObject, HPEN>(description); }

}  // namespace plat::gdi

// Only the low 24 bits, the blue, green and red of a COLORREF, are kept: 0x02112233 is stored as
// 0x00112233.
HBRUSH CreateSolidBrush(COLORREF color) { return plat::gdi::makeBrush({BS_SOLID, color & 0x00FFFFFF, 0}); }

HBRUSH CreateHatchBrush(int style, COLORREF color) {
    if (style < HS_HORIZONTAL || style > HS_DIAGCROSS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return plat::gdi::makeBrush({BS_HATCHED, color & 0x00FFFFFF, static_cast<ULONG_PTR>(style)});
}

HPEN CreatePen(int style, int width, COLORREF color) {
    if (style != PS_SOLID && style != PS_NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A negative width is stored as 0. The width goes into the x of lopnWidth, and y stays 0.
    return plat::gdi::makePen({static_cast<UINT>(style), {width < 0 ? 0 : width, 0}, color & 0x00FFFFFF});
}

DWORD GetSysColor(int index) {
    // The position is the COLOR_ index, so the unused entry at 25 has to stay to keep 26 to 30 in
    // place. Values are 0x00BBGGRR: 0xD77800 is red 0, green 0x78, blue 0xD7.
    static constexpr COLORREF colours[] = {
        0xC8C8C8,  // scroll bar
        0x000000,  // background
        0xD1B499,  // active caption
        0xDBCDBF,  // inactive caption
        0xF0F0F0,  // menu
        0xFFFFFF,  // window
        0x646464,  // window frame
        0x000000,  // menu text
        0x000000,  // window text
        0x000000,  // caption text
        0xB4B4B4,  // active border
        0xFCF7F4,  // inactive border
        0xABABAB,  // application workspace
        0xD77800,  // highlight
        0xFFFFFF,  // highlight text
        0xF0F0F0,  // button face
        0xA0A0A0,  // button shadow
        0x6D6D6D,  // grey text
        0x000000,  // button text
        0x000000,  // inactive caption text
        0xFFFFFF,  // button highlight
        0x696969,  // 3D dark shadow
        0xE3E3E3,  // 3D light
        0x000000,  // tooltip text
        0xE1FFFF,  // tooltip background
        0xB5B5B5,  // (unused)
        0xCC6600,  // hot light
        0xEAD1B9,  // gradient active caption
        0xF2E4D7,  // gradient inactive caption
        0xFF9933,  // menu highlight
        0xF0F0F0,  // menu bar
    };
    if (index < 0 || index >= static_cast<int>(sizeof colours / sizeof colours[0])) return 0;
    return colours[index];
}
