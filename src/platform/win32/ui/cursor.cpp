/*
 * Serves cursor handles from a constant table and records which cursor is shown. LoadCursorW turns
 * an instance and an id or "#id" name into a handle, and SetCursor stores that handle and appends
 * it to a history. The testing functions translate handles back into table entries. The shown
 * cursor and the history share one mutex; the table is constant and needs none.
 */
#include "platform/win32/ui/cursor.h"

#include <array>
#include <mutex>
#include <vector>

#include "platform/win32/ui/cursor_testing.h"

namespace plat::win32 {
namespace {

struct CursorRecord {
    int systemId;
    int resourceId;
    const char16_t* name;
};

// System cursors, then the module's cursor resources.
constexpr std::array<CursorRecord, 15> cursorTable{{
    {32512, 0, u"arrow"},
    {32513, 0, u"text beam"},
    {32514, 0, u"wait"},
    {32515, 0, u"cross"},
    {32516, 0, u"up arrow"},
    {32642, 0, u"size north-west south-east"},
    {32643, 0, u"size north-east south-west"},
    {32644, 0, u"size west-east"},
    {32645, 0, u"size north-south"},
    {32646, 0, u"size all"},
    {32648, 0, u"no"},
    {32649, 0, u"hand"},
    {0, 8000, u"handle / point"},
    {0, 8009, u"whole element"},
    {0, 8012, u"whole element moved"},
}};

// A handle is the address of its table entry, so nothing is allocated and loading the same cursor
// twice gives equal handles.
HCURSOR handleOf(const CursorRecord& r) { return reinterpret_cast<HCURSOR>(const_cast<CursorRecord*>(&r)); }

// Compares addresses instead of dereferencing the handle, so a null or foreign value simply finds
// nothing.
const CursorRecord* recordOf(HCURSOR cursor) {
    for (const CursorRecord& r : cursorTable)
        if (handleOf(r) == cursor) return &r;
    return nullptr;
}

struct Shown {
    std::mutex mutex;
    HCURSOR current = nullptr;
    std::vector<HCURSOR> history;
};

Shown& shown() {
    static Shown s;
    return s;
}

// Only the address of this byte matters: it is a unique non-null value to act as the instance
// handle.
char pluginImage;

// "#123" names id 123; 0 for other names.
int idOfName(LPCWSTR name) {
    if (IS_INTRESOURCE(name)) return static_cast<int>(reinterpret_cast<std::uintptr_t>(name));
    if (name[0] != u'#' || name[1] == 0) return 0;
    int id = 0;
    for (LPCWSTR p = name + 1; *p != 0; ++p) {
        // Testing id before multiplying bounds it at 65535 * 10 + 9 = 655359, so a long digit
        // string cannot overflow int.
        if (*p < u'0' || *p > u'9' || id > 0xFFFF) return 0;
        id = id * 10 + (*p - u'0');
    }
    return id <= 0xFFFF ? id : 0;
}

}  // namespace

HINSTANCE pluginInstance() { return reinterpret_cast<HINSTANCE>(&pluginImage); }

namespace testing {

CursorInfo describeCursor(HCURSOR cursor) {
    const CursorRecord* r = recordOf(cursor);
    if (r == nullptr) return {};
    return {cursor, r->systemId, r->resourceId, r->name};
}

CursorInfo currentCursor() { return describeCursor(GetCursor()); }

std::vector<CursorInfo> cursorHistory() {
    std::vector<HCURSOR> handles;
    {
        std::lock_guard lock(shown().mutex);
        handles = shown().history;
    }
    std::vector<CursorInfo> out;
    for (HCURSOR h : handles) out.push_back(describeCursor(h));
    return out;
}

void clearCursorHistory() {
    std::lock_guard lock(shown().mutex);
    shown().history.clear();
}

}  // namespace testing
}  // namespace plat::win32

using namespace plat::win32;

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
    if (name == nullptr) return nullptr;
    const int id = idOfName(name);
    if (id == 0) return nullptr;
    const bool system = instance == nullptr;
    if (!system && instance != pluginInstance()) return nullptr;
    // Entries hold 0 in the column that does not apply to them; since id 0 was refused above, such
    // a column cannot match.
    for (const CursorRecord& r : cursorTable) {
        if ((system ? r.systemId : r.resourceId) == id) return handleOf(r);
    }
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    std::lock_guard lock(shown().mutex);
    HCURSOR old = shown().current;
    shown().current = cursor;
    // Null and repeated cursors are recorded too, so the history counts calls, not changes.
    shown().history.push_back(cursor);
    return old;
}

HCURSOR GetCursor() {
    std::lock_guard lock(shown().mutex);
    return shown().current;
}
