#pragma once
// GDI objects behind handles: every pen, brush, font, bitmap and region is a
// GdiObject registered in one process-wide table, so a handle is checked
// before it is used and DeleteObject and GetObjectW serve every kind.

#include "platform/win32/base/types.h"

#include <memory>

// Object types as GetObjectType gives them.
inline constexpr DWORD OBJ_PEN = 1;
inline constexpr DWORD OBJ_BRUSH = 2;
inline constexpr DWORD OBJ_DC = 3;
inline constexpr DWORD OBJ_FONT = 6;
inline constexpr DWORD OBJ_BITMAP = 7;
inline constexpr DWORD OBJ_REGION = 8;
inline constexpr DWORD OBJ_MEMDC = 10;

// Deletes a GDI object: FALSE for a handle that is no live object or an
// object selected into a device context; stock objects stay and give TRUE.
BOOL DeleteObject(HGDIOBJ object);
// Copies the object's description (BITMAP, LOGPEN, LOGBRUSH, LOGFONTW, ...)
// into out. With out null: the bytes it needs. 0 for an unknown handle or a
// buffer that is too small (ERROR_INVALID_HANDLE / ERROR_INSUFFICIENT_BUFFER).
int GetObjectW(HGDIOBJ object, int size, LPVOID out);
// OBJ_* of a live object, 0 for any other handle.
DWORD GetObjectType(HGDIOBJ object);

namespace plat::gdi {

class GdiObject {
public:
    virtual ~GdiObject() = default;
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;

    virtual DWORD type() const = 0;
    // Bytes of the description; writes it when out is not null and size
    // is enough. 0 when the kind has no description.
    virtual int describe(int size, void* out) const = 0;

    bool stock() const { return stock_; }
    void markStock() { stock_ = true; }
    // Device contexts count the selections that keep an object alive.
    int selections() const { return selections_; }
    void select() { ++selections_; }
    void deselect() {
        if (selections_ > 0) --selections_;
    }

protected:
    GdiObject() = default;

private:
    bool stock_ = false;
    int selections_ = 0;
};

// Puts an object into the table and gives its handle (null when memory ran
// out; the object is then destroyed).
[[nodiscard]] HGDIOBJ registerObject(std::unique_ptr<GdiObject> object);
// The live object of a handle, or null.
GdiObject* objectOf(HGDIOBJ handle);
// The live object of a handle when it has the given type, or null.
template <typename T>
T* objectAs(HGDIOBJ handle, DWORD type) {
    GdiObject* object = objectOf(handle);
    return object != nullptr && object->type() == type ? static_cast<T*>(object) : nullptr;
}
// Live objects, for leak checks in tests.
int liveObjectCount();
// The end of a loaded library: every object left, stock objects included,
// is deleted with the table itself. Handles given out before are no longer
// live; stock objects are made again when next asked for.
void releaseAllObjects();

}  // namespace plat::gdi
