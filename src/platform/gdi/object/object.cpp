#include "platform/gdi/object/object.h"

#include "platform/win32/base/last_error.h"

#include <mutex>
#include <new>
#include <unordered_set>

namespace plat::gdi {
namespace {

struct Table {
    std::mutex mutex;
    std::unordered_set<GdiObject*> live;
};

Table& table() {
    static Table* instance = new Table;  // outlives every static object that holds handles
    return *instance;
}

}  // namespace

HGDIOBJ registerObject(std::unique_ptr<GdiObject> object) {
    if (!object) return nullptr;
    Table& t = table();
    std::lock_guard lock(t.mutex);
    try {
        t.live.insert(object.get());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return object.release();
}

GdiObject* objectOf(HGDIOBJ handle) {
    if (handle == nullptr) return nullptr;
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto* object = static_cast<GdiObject*>(handle);
    return t.live.count(object) != 0 ? object : nullptr;
}

int liveObjectCount() {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    return static_cast<int>(t.live.size());
}

}  // namespace plat::gdi

using plat::gdi::GdiObject;

BOOL DeleteObject(HGDIOBJ handle) {
    auto& t = plat::gdi::table();
    GdiObject* object = nullptr;
    {
        std::lock_guard lock(t.mutex);
        auto it = t.live.find(static_cast<GdiObject*>(handle));
        if (it == t.live.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        if ((*it)->stock()) return TRUE;
        if ((*it)->selections() > 0) return FALSE;
        object = *it;
        t.live.erase(it);
    }
    delete object;
    return TRUE;
}

int GetObjectW(HGDIOBJ handle, int size, LPVOID out) {
    GdiObject* object = plat::gdi::objectOf(handle);
    if (object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    int needed = object->describe(0, nullptr);
    if (out == nullptr) return needed;
    if (size < needed || needed == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    return object->describe(size, out);
}

DWORD GetObjectType(HGDIOBJ handle) {
    GdiObject* object = plat::gdi::objectOf(handle);
    if (object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return object->type();
}
