#pragma once
// The mouse cursor of a window class, from the module's cursor resources or
// the system cursors, kept set while the mouse moves over any window of the
// class.

#include <string>

#include "platform/win32/ui.h"

class WindowCursor {
public:
    explicit WindowCursor(HWND window = nullptr) : window_(window) {}

    // Binds to a window with no current cursor; the loaded one stays.
    void bind(HWND window);

    // A negative id is the system arrow, a positive one the module's cursor
    // resource of that id, 0 the cursor loaded already. The loaded cursor is
    // then shown and made the class cursor, unless it is shown already or
    // none is loaded.
    void set(int id);
    // A system cursor id (MAKEINTRESOURCEW of the arrow, text beam, wait,
    // cross, up arrow, the four sizing arrows or the four-way arrow) loads
    // that system cursor. A name loads the module's cursor of that name,
    // nothing when it is the current one; without a window a name keeps
    // the loaded cursor. Then as set.
    void setNamed(LPCWSTR nameOrSystemId);

    HWND window() const { return window_; }
    HCURSOR cursor() const { return cursor_; }
    // The id or name last applied: "#<id>" for an id, empty for none.
    const std::u16string& current() const { return current_; }

private:
    void apply(std::u16string applied);

    HWND window_ = nullptr;
    HCURSOR cursor_ = nullptr;
    std::u16string current_;
};

// The process-wide instance the editors share, bound to the canvas window.
WindowCursor& windowCursor();
