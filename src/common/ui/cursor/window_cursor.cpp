/*
 * Picks a cursor, shows it and makes it the window's class cursor. set() and setNamed() load a
 * handle and work out its name, then pass both to apply(), which changes the screen and the
 * recorded name together.
 */
#include "common/ui/cursor/window_cursor.h"

#include <cstdint>
#include <string>
#include <utility>

namespace {

bool isSystemCursorId(LPCWSTR name) {
    // Tested first, because a real string pointer must not be compared as a number. An id between
    // the ranges, such as 0x7F05, is loaded from the module instead.
    if (!IS_INTRESOURCE(name)) return false;
    const auto id = reinterpret_cast<std::uintptr_t>(name);
    return (id >= 0x7F00 && id <= 0x7F04) || (id >= 0x7F82 && id <= 0x7F86);
}

std::u16string idName(std::uintptr_t id) {
    std::u16string out = u"#";
    for (char c : std::to_string(id)) out += static_cast<char16_t>(c);
    return out;
}

}  // namespace

void WindowCursor::bind(HWND window) {
    window_ = window;
    // Forgetting the name makes the next setNamed() load again instead of returning early.
    current_.clear();
}

void WindowCursor::set(int id) {
    std::u16string applied = current_;
    if (id < 0) {
        cursor_ = LoadCursorW(nullptr, IDC_ARROW);
        applied = idName(0x7F00);
    } else if (id > 0) {
        cursor_ = LoadCursorW(plat::win32::pluginInstance(), MAKEINTRESOURCEW(static_cast<unsigned>(id)));
        applied = idName(static_cast<std::uintptr_t>(id));
    }
    apply(std::move(applied));
}

void WindowCursor::setNamed(LPCWSTR name) {
    if (name == nullptr) return;
    std::u16string applied;
    if (isSystemCursorId(name)) {
        cursor_ = LoadCursorW(nullptr, name);
        applied = idName(reinterpret_cast<std::uintptr_t>(name));
    } else {
        applied = IS_INTRESOURCE(name) ? idName(reinterpret_cast<std::uintptr_t>(name)) : std::u16string(name);
        if (window_ == nullptr) {
            applied = current_;
        } else {
            if (applied == current_) return;
            cursor_ = LoadCursorW(plat::win32::pluginInstance(), name);
        }
    }
    apply(std::move(applied));
}

void WindowCursor::apply(std::u16string applied) {
    // Leaves early without recording the name, so current_ keeps its earlier value.
    if (cursor_ == nullptr || GetCursor() == cursor_) return;
    current_ = std::move(applied);
    SetCursor(cursor_);
    // The class cursor is what default handling restores on mouse moves; SetCursor alone would
    // soon be undone.
    if (window_ != nullptr && IsWindow(window_))
        SetClassLongPtrW(window_, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cursor_));
}

WindowCursor& windowCursor() {
    static WindowCursor instance;
    return instance;
}
