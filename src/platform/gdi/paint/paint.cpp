#include "platform/gdi/paint/paint.h"

#include <cstring>
#include <memory>
#include <new>

#include "platform/win32/base/last_error.h"

namespace plat::gdi {
namespace {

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
    HGDIOBJ handle = object ? registerObject(std::move(object)) : nullptr;
    if (handle == nullptr) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return static_cast<Handle>(handle);
}

}  // namespace

int BrushObject::describe(int size, void* out) const { return describeAs(description_, size, out); }
int PenObject::describe(int size, void* out) const { return describeAs(description_, size, out); }

const BrushObject* brushOf(HBRUSH brush) { return objectAs<BrushObject>(brush, OBJ_BRUSH); }
const PenObject* penOf(HPEN pen) { return objectAs<PenObject>(pen, OBJ_PEN); }

HBRUSH makeBrush(const LOGBRUSH& description) { return make<BrushObject, HBRUSH>(description); }
HPEN makePen(const LOGPEN& description) { return make<PenObject, HPEN>(description); }

}  // namespace plat::gdi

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
    return plat::gdi::makePen({static_cast<UINT>(style), {width < 0 ? 0 : width, 0}, color & 0x00FFFFFF});
}
