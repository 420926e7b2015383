/*
 * Keeps the set of live GDI objects and answers handle queries against it. A handle is the
 * object's own address: registerObject puts it into the set, objectOf finds it there, and
 * DeleteObject takes it out and frees it. Registration makes the table when there is none; lookups
 * do not. One lock guards the table pointer and another the set, and neither is held while an
 * object's destructor runs.
 */
#include "platform/gdi/object/object.h"

#include "platform/win32/base/last_error.h"

#include <mutex>
#include <new>
#include <unordered_set>
#include <utility>

namespace plat::gdi {
namespace {

struct Table {
    std::mutex mutex;
    std::unordered_set<GdiObject*> live;
};

// Outlives every static object that holds handles; only the end of a loaded
// library frees it (releaseAllObjects).
Table* instance = nullptr;
std::mutex instanceMutex;

Table& table() {
    std::lock_guard lock(instanceMutex);
    if (instance == nullptr) instance = new Table;
    return *instance;
}

// The table when it exists; null after releaseAllObjects, until the next
// object is made.
Table* existingTable() {
    std::lock_guard lock(instanceMutex);
    return instance;
}

}  // namespace

void releaseAllObjects() {
    Table* t = nullptr;
    {
        std::lock_guard lock(instanceMutex);
        // Detached under the lock but emptied outside it: a destructor that looks up a handle
        // takes instanceMutex again and would deadlock.
        t = std::exchange(instance, nullptr);
    }
    if (t == nullptr) return;
    // The objects see an empty table while they go: handles they hold are
    // no longer live.
    for (GdiObject* object : t->live) delete object;
    delete t;
}

HGDIOBJ registerObject(std::unique_ptr<GdiObject> object) {
    if (!object) return nullptr;
    Table& t = table();
    std::lock_guard lock(t.mutex);
    try {
        // If the insert throws, the unique_ptr still owns the object and frees it on return;
        // ownership is given up only once the set holds the address.
        t.live.insert(object.get());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return object.release();
}

GdiObject* objectOf(HGDIOBJ handle) {
    if (handle == nullptr) return nullptr;
    Table* existing = existingTable();
    if (existing == nullptr) return nullptr;
    Table& t = *existing;
    std::lock_guard lock(t.mutex);
    auto* object = static_cast<GdiObject*>(handle);
    // The address is only compared, so a handle that is not in the set gives null without being
    // dereferenced.
    return t.live.count(object) != 0 ? object : nullptr;
}

int liveObjectCount() {
    Table* existing = existingTable();
    if (existing == nullptr) return 0;
    Table& t = *existing;
    std::lock_guard lock(t.mutex);
    return static_cast<int>(t.live.size());
}

}  // namespace plat::gdi

using plat::gdi::GdiObject;

BOOL DeleteObject(HGDIOBJ handle) {
    plat::gdi::Table* existing = plat::gdi::existingTable();
    if (existing == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    auto& t = *existing;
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
        // Erased before it is freed, so no later lookup finds a half-destroyed object. The delete
        // waits until the mutex is released, because a destructor may use the table itself.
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
    // A kind without a description, such as a region, needs 0 bytes and so fails here whatever the
    // buffer size.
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
