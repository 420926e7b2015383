#include "platform/win32/ui/window_class.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/win32/base/last_error.h"
#include "platform/win32/ui/window_record.h"

namespace plat::win32::detail {
namespace {

struct ClassTable {
    std::mutex mutex;
    std::vector<std::shared_ptr<WindowClass>> classes;
    ATOM nextAtom = 0xC000;
};

ClassTable& classTable() {
    static ClassTable table;
    return table;
}

std::shared_ptr<WindowClass> findLocked(ClassTable& table, LPCWSTR nameOrAtom) {
    if (nameOrAtom == nullptr) return nullptr;
    if (IS_INTRESOURCE(nameOrAtom)) {
        auto atom = static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(nameOrAtom));
        for (const auto& c : table.classes)
            if (c->atom == atom) return c;
        return nullptr;
    }
    std::u16string folded = foldName(nameOrAtom);
    for (const auto& c : table.classes)
        if (c->folded == folded) return c;
    return nullptr;
}

}  // namespace

std::u16string foldName(std::u16string_view name) {
    std::u16string out(name);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return out;
}

std::shared_ptr<WindowClass> findClass(LPCWSTR nameOrAtom) {
    ClassTable& table = classTable();
    std::lock_guard lock(table.mutex);
    return findLocked(table, nameOrAtom);
}

}  // namespace plat::win32::detail

using namespace plat::win32::detail;

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
    if (wc == nullptr || wc->cbSize != sizeof(WNDCLASSEXW) || wc->lpfnWndProc == nullptr ||
        wc->lpszClassName == nullptr || IS_INTRESOURCE(wc->lpszClassName) || wc->lpszClassName[0] == 0 ||
        wc->cbClsExtra < 0 || wc->cbWndExtra < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    ClassTable& table = classTable();
    std::lock_guard lock(table.mutex);
    if (findLocked(table, wc->lpszClassName) != nullptr) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto c = std::make_shared<WindowClass>();
    c->name = wc->lpszClassName;
    c->folded = foldName(c->name);
    c->atom = table.nextAtom++;
    c->info = *wc;
    c->info.lpszClassName = c->name.c_str();
    c->info.lpszMenuName = nullptr;
    table.classes.push_back(c);
    return c->atom;
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
    ClassTable& table = classTable();
    std::lock_guard lock(table.mutex);
    std::shared_ptr<WindowClass> c = findLocked(table, className);
    if (c == nullptr) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (c->windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    std::erase(table.classes, c);
    return TRUE;
}

BOOL GetClassInfoExW(HINSTANCE, LPCWSTR className, WNDCLASSEXW* wc) {
    std::shared_ptr<WindowClass> c = findClass(className);
    if (c == nullptr || wc == nullptr) {
        SetLastError(c == nullptr ? ERROR_CLASS_DOES_NOT_EXIST : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    UINT size = wc->cbSize;
    *wc = c->info;
    wc->cbSize = size;
    return c->atom;
}

ULONG_PTR GetClassLongPtrW(HWND hwnd, int index) {
    WindowPtr w = findWindow(hwnd);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const WNDCLASSEXW& info = w->windowClass->info;
    switch (index) {
        case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(info.hbrBackground);
        case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(info.hCursor);
        case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(info.lpfnWndProc);
        case GCL_STYLE: return info.style;
        default: SetLastError(ERROR_INVALID_INDEX); return 0;
    }
}

ULONG_PTR SetClassLongPtrW(HWND hwnd, int index, LONG_PTR value) {
    WindowPtr w = findOwnWindow(hwnd);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    ClassTable& table = classTable();
    std::lock_guard lock(table.mutex);
    WNDCLASSEXW& info = w->windowClass->info;
    ULONG_PTR previous = 0;
    switch (index) {
        case GCLP_HBRBACKGROUND:
            previous = reinterpret_cast<ULONG_PTR>(info.hbrBackground);
            info.hbrBackground = reinterpret_cast<HBRUSH>(value);
            break;
        case GCLP_HCURSOR:
            previous = reinterpret_cast<ULONG_PTR>(info.hCursor);
            info.hCursor = reinterpret_cast<HCURSOR>(value);
            break;
        case GCLP_WNDPROC:
            if (value == 0) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return 0;
            }
            previous = reinterpret_cast<ULONG_PTR>(info.lpfnWndProc);
            info.lpfnWndProc = reinterpret_cast<WNDPROC>(value);
            break;
        case GCL_STYLE:
            previous = info.style;
            info.style = static_cast<UINT>(value);
            break;
        default: SetLastError(ERROR_INVALID_INDEX); return 0;
    }
    return previous;
}

int GetClassNameW(HWND hwnd, LPWSTR buffer, int maxCount) {
    WindowPtr w = findWindow(hwnd);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (buffer == nullptr || maxCount <= 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const std::u16string& name = w->windowClass->name;
    int n = std::min<int>(static_cast<int>(name.size()), maxCount - 1);
    std::copy_n(name.begin(), n, buffer);
    buffer[n] = 0;
    return n;
}

namespace plat::win32 {

LPCWSTR registerControlClass(LPCWSTR name, WNDPROC procedure, UINT style, int windowExtra) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = procedure;
    wc.cbWndExtra = windowExtra;
    wc.lpszClassName = name;
    (void)RegisterClassExW(&wc);
    return name;
}

}  // namespace plat::win32
