/*
 * Keeps the tree of windows and implements their creation, destruction, default message handling
 * and queries. One map leads from handles to shared records; parents list their children, and the
 * tree lists the top-level windows, topmost first. Its mutex is held for lookups and relinking and
 * released before messages are sent, because handlers call back into these functions. A handler
 * may destroy the very window being worked on: the WindowPtr keeps the record readable, and
 * IsWindow tells whether the window still exists. A child's rectangles are relative to its
 * parent's client area, a top-level window's to the screen.
 */
#include "platform/win32/ui/window.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <mutex>
#include <utility>
#include <unordered_map>

#include "platform/win32/base/last_error.h"
#include "platform/win32/ui/cursor_position.h"
#include "platform/win32/ui/message_queue.h"
#include "platform/win32/ui/messages.h"
#include "platform/win32/ui/update_region.h"
#include "platform/win32/ui/window_record.h"

namespace plat::win32::detail {
namespace {

// The mutex guards the lists, the children of every record and the links between them. The map
// shares ownership of the records; the lists hold bare handles that have to be looked up.
struct Tree {
    std::mutex mutex;
    std::unordered_map<std::uintptr_t, WindowPtr> windows;
    std::vector<HWND> topLevel;  // topmost first
    // Goes up by 2 with each window and never back, so the handle of a destroyed window is not
    // found again.
    std::uintptr_t next = 0x00010002;
    std::function<void(HWND)> removed;
};

Tree& tree() {
    static Tree t;
    return t;
}

std::uintptr_t key(HWND hwnd) { return reinterpret_cast<std::uintptr_t>(hwnd); }

constexpr int captionHeight = 23;
constexpr int scrollBarWidth = 17;

// The widest border wins, so the order of the tests matters: WS_CAPTION contains WS_DLGFRAME and
// WS_BORDER, and a captioned window without WS_THICKFRAME gets 3.
int frameWidth(DWORD style) {
    if (style & WS_THICKFRAME) return 8;
    if (style & WS_DLGFRAME) return 3;
    if (style & WS_BORDER) return 1;
    return 0;
}

// WS_CAPTION is two bits and both must be set; testing for either would give a merely bordered
// window a caption.
int captionOf(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION ? captionHeight : 0; }

LRESULT send(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return callProcedure(hwnd, message, wParam, lParam, Delivery::sent);
}

// One hook per thread, so it sees windows created by the thread that set it.
std::function<void(HWND)>& creationHook() {
    thread_local std::function<void(HWND)> hook;
    return hook;
}

// The last step of a window's life: unlinks it from its parent or the top-level list, then from
// the map, after which IsWindow is FALSE. Property entries are dropped without releasing the
// handles stored in them.
void removeWindow(const WindowPtr& w) {
    w->properties.clear();
    std::function<void(HWND)> removed;
    {
        Tree& t = tree();
        std::lock_guard lock(t.mutex);
        if (w->parent != nullptr) {
            auto it = t.windows.find(key(w->parent));
            if (it != t.windows.end()) std::erase(it->second->children, w->handle);
        } else {
            std::erase(t.topLevel, w->handle);
        }
        t.windows.erase(key(w->handle));
        // Copied under the lock and called after it, so the observer may use functions that take
        // the mutex.
        removed = t.removed;
    }
    w->windowClass->windows.fetch_sub(1);
    // Done after the window has left the map, so what is still queued for it is not delivered to a
    // dead handle.
    dropPostedMessagesOf(w->handle);
    if (removed) removed(w->handle);
}

// WM_DESTROY, the children from the bottom of the z-order up, WM_NCDESTROY.
void destroyTree(const WindowPtr& w) {
    // The children still exist while this message is handled; they are gone by WM_NCDESTROY.
    send(w->handle, WM_DESTROY);
    // The search starts afresh for each child, because handlers may create or destroy siblings and
    // so change the list.
    for (;;) {
        WindowPtr child;
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
            WindowPtr c = findWindow(*it);
            if (c != nullptr && !c->destroying) {
                child = c;
                break;
            }
        }
        if (child == nullptr) break;
        // Marks the child before its messages go out: a DestroyWindow call from its handlers then
        // returns at once.
        child->destroying = true;
        destroyTree(child);
    }
    send(w->handle, WM_NCDESTROY);
    removeWindow(w);
}

bool isSelfOrDescendant(HWND ancestor, HWND hwnd) { return hwnd == ancestor || IsChild(ancestor, hwnd); }

// Climbs parents, not owners. Null when the window or a link in its chain is gone.
HWND rootOf(HWND hwnd) {
    WindowPtr w = findWindow(hwnd);
    while (w != nullptr && isChildWindow(*w)) w = findWindow(w->parent);
    return w != nullptr ? w->handle : nullptr;
}

// The sibling list a window lives in (a copy).
std::vector<HWND> siblingsOf(const Window& w) {
    if (w.parent == nullptr) return topLevelWindows();
    WindowPtr parent = findWindow(w.parent);
    return parent != nullptr ? parent->children : std::vector<HWND>{};
}

}  // namespace

// Takes the tree's mutex, which is not recursive: code already holding it has to search the map
// directly, as restackWindow and reparent do. The record returned outlives the window's removal
// for as long as the caller holds it.
WindowPtr findWindow(HWND hwnd) {
    if (hwnd == nullptr) return nullptr;
    Tree& t = tree();
    std::lock_guard lock(t.mutex);
    auto it = t.windows.find(key(hwnd));
    return it != t.windows.end() ? it->second : nullptr;
}

// For operations that belong to the window's own thread. A foreign window trips the assertion, or
// gives null where assertions are compiled out.
WindowPtr findOwnWindow(HWND hwnd) {
    WindowPtr w = findWindow(hwnd);
    if (w != nullptr && w->thread != GetCurrentThreadId()) {
        assert(!"window of another thread");
        return nullptr;
    }
    return w;
}

// Goes by the parent link, not by WS_CHILD, so changing the style bits does not alter a window's
// place in the tree.
bool isChildWindow(const Window& w) { return w.parent != nullptr; }

std::vector<HWND> topLevelWindows() {
    Tree& t = tree();
    std::lock_guard lock(t.mutex);
    return t.topLevel;
}

// Screen position of the client area, summed over the ancestors: a child whose client area starts
// at (11, 21), in a top-level window whose client area starts at (108, 131), gives (119, 152).
POINT clientOrigin(const Window& w) {
    POINT origin{w.client.left, w.client.top};
    if (w.parent != nullptr) {
        WindowPtr parent = findWindow(w.parent);
        if (parent != nullptr) {
            POINT p = clientOrigin(*parent);
            origin.x += p.x;
            origin.y += p.y;
        }
    }
    return origin;
}

// Example: {100, 100, 500, 400} with WS_THICKFRAME, WS_CAPTION and WS_VSCROLL gives left 108, top
// 100 + 8 + 23 = 131, right 492 - 17 = 475 and bottom 392.
RECT clientOfStyle(const RECT& window, DWORD style) {
    int frame = frameWidth(style);
    RECT client{window.left + frame, window.top + frame + captionOf(style), window.right - frame,
                window.bottom - frame};
    if (style & WS_VSCROLL) client.right -= scrollBarWidth;
    if (style & WS_HSCROLL) client.bottom -= scrollBarWidth;
    // A window smaller than its frame gets an empty client area, not an inverted one.
    client.right = std::max(client.right, client.left);
    client.bottom = std::max(client.bottom, client.top);
    return client;
}

SIZE screenSize() { return plat::gdi::screenPixels(); }

// Moves the window within its sibling list to just below the given one. An unknown handle puts it
// on top.
void restackWindow(HWND hwnd, HWND after) {
    Tree& t = tree();
    std::lock_guard lock(t.mutex);
    auto it = t.windows.find(key(hwnd));
    if (it == t.windows.end()) return;
    std::vector<HWND>* list = &t.topLevel;
    if (it->second->parent != nullptr) {
        auto parent = t.windows.find(key(it->second->parent));
        if (parent == t.windows.end()) return;
        list = &parent->second->children;
    }
    // Removed before the search below, so the position found is that in the remaining list. A
    // window placed after itself is no longer found and goes on top.
    std::erase(*list, hwnd);
    const auto value = reinterpret_cast<std::intptr_t>(after);
    // HWND_TOP, HWND_TOPMOST and HWND_NOTOPMOST all mean the front here: the list has no separate
    // topmost layer.
    if (value == 0 || value == -1 || value == -2) {
        list->insert(list->begin(), hwnd);
    } else if (value == 1) {
        list->push_back(hwnd);
    } else {
        auto at = std::find(list->begin(), list->end(), after);
        list->insert(at == list->end() ? list->begin() : at + 1, hwnd);
    }
}

// A non-null parent must be in the map, since at() throws otherwise. The window becomes the bottom
// child of its new parent, or the topmost top-level window when parent is null. A child has no
// owner, so that link is cleared; style and rectangles are left to the caller.
void reparent(const WindowPtr& w, HWND parent) {
    Tree& t = tree();
    std::lock_guard lock(t.mutex);
    if (w->parent != nullptr) {
        auto old = t.windows.find(key(w->parent));
        if (old != t.windows.end()) std::erase(old->second->children, w->handle);
    } else {
        std::erase(t.topLevel, w->handle);
    }
    w->parent = parent;
    if (parent != nullptr) {
        w->owner = nullptr;
        t.windows.at(key(parent))->children.push_back(w->handle);
    } else {
        t.topLevel.insert(t.topLevel.begin(), w->handle);
    }
}

}  // namespace plat::win32::detail

using namespace plat::win32::detail;

// Applies to the next window the calling thread creates, and to that one only.
void plat::win32::setCreationHook(std::function<void(HWND)> hook) { creationHook() = std::move(hook); }

void plat::win32::setWindowRemovedObserver(std::function<void(HWND)> observer) {
    Tree& t = tree();
    std::lock_guard lock(t.mutex);
    t.removed = std::move(observer);
}

// The order is fixed: the window enters the tree, then gets WM_GETMINMAXINFO (top-level only),
// WM_NCCREATE, WM_NCCALCSIZE and WM_CREATE, then the messages of being shown. It is in the tree
// first so that handlers can already use its handle. Any of them may destroy it, hence the
// repeated IsWindow checks. The result is null when a step refuses or the window is gone.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param) {
    installWindowSurfaces();
    std::shared_ptr<WindowClass> windowClass = findClass(className);
    if (windowClass == nullptr) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    const bool child = (style & WS_CHILD) != 0;
    if (child && parent == nullptr) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }
    HWND owner = nullptr;
    if (parent != nullptr) {
        if (findOwnWindow(parent) == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        // The owner is a top-level window: with a control given as parent, the window around that
        // control is taken.
        if (!child) owner = rootOf(parent);
    }
    if (child) {
        // For a child the defaults are position (0, 0) and size 0 x 0; a top-level window gets 640
        // x 480.
        if (x == CW_USEDEFAULT) x = y = 0;
        if (width == CW_USEDEFAULT) width = height = 0;
    } else {
        if (x == CW_USEDEFAULT) x = y = 0;
        if (width == CW_USEDEFAULT) {
            width = 640;
            height = 480;
        }
    }

    auto w = std::make_shared<Window>();
    w->thread = GetCurrentThreadId();
    w->windowClass = windowClass;
    w->proc = windowClass->info.lpfnWndProc;
    w->parent = child ? parent : nullptr;
    w->owner = owner;
    // Visibility is held back until WM_CREATE has succeeded, so painting skips a window still
    // being built.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    // The same argument is a control id for a child; for other windows the id stays 0.
    w->id = child ? static_cast<LONG_PTR>(reinterpret_cast<std::uintptr_t>(menuOrId)) : 0;
    w->instance = instance;
    w->extra.assign(static_cast<std::size_t>(windowClass->info.cbWndExtra), 0);
    w->rect = {x, y, x + width, y + height};
    // Stands in until WM_NCCALCSIZE has worked out the real client area.
    w->client = w->rect;
    (void)currentQueue();
    {
        Tree& t = tree();
        std::lock_guard lock(t.mutex);
        w->handle = reinterpret_cast<HWND>(t.next);
        t.next += 2;
        t.windows.emplace(key(w->handle), w);
        // A new child goes below its siblings, a new top-level window above the others.
        if (child) {
            t.windows.at(key(parent))->children.push_back(w->handle);
        } else {
            t.topLevel.insert(t.topLevel.begin(), w->handle);
        }
    }
    windowClass->windows.fetch_add(1);
    HWND hwnd = w->handle;
    // The hook is taken out before it is called, so a window created inside it does not trigger it
    // again.
    if (std::function<void(HWND)> hook = std::exchange(creationHook(), nullptr)) {
        hook(hwnd);
        if (!IsWindow(hwnd)) return nullptr;
    }

    // The structure has height before width and y before x.
    CREATESTRUCTW cs{param, instance, menuOrId, parent, height, width, y, x, static_cast<LONG>(style),
                     windowName, className, exStyle};
    if (!child) {
        SIZE screen = screenSize();
        int frame = frameWidth(style);
        // The defaults let the frame hang over the screen's edges: with a frame of 8, a screen
        // 1920 wide gives 1936, starting at -8.
        MINMAXINFO info{{0, 0},
                        {screen.cx + 2 * frame, screen.cy + 2 * frame},
                        {-frame, -frame},
                        {0, 0},
                        {screen.cx + 2 * frame, screen.cy + 2 * frame}};
        send(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    }
    if (!IsWindow(hwnd)) return nullptr;
    // A refusal here ends with WM_NCDESTROY alone. There is no WM_DESTROY, because WM_CREATE was
    // never sent.
    if (send(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) == FALSE) {
        if (IsWindow(hwnd) && !w->destroying) {
            // Set before the message, so that a DestroyWindow call from the handler does nothing.
            w->destroying = true;
            send(hwnd, WM_NCDESTROY);
            removeWindow(w);
        }
        return nullptr;
    }
    if (!IsWindow(hwnd)) return nullptr;
    RECT calc = w->rect;
    send(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&calc));
    // From here on handlers see the real client area, WM_CREATE being the first that can rely on
    // it.
    w->client = calc;
    // The window counts as created by now, so a refusal goes through the full DestroyWindow.
    if (send(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (!IsWindow(hwnd)) return nullptr;
    if (style & WS_VISIBLE) {
        send(hwnd, WM_SHOWWINDOW, TRUE, 0);
        WINDOWPOS pos{hwnd, nullptr, x, y, width, height, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW};
        send(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
        // Set between the two position messages: handlers of WM_WINDOWPOSCHANGING still find the
        // window hidden, those of WM_WINDOWPOSCHANGED find it visible.
        w->style |= WS_VISIBLE;
        send(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
        send(hwnd, WM_SIZE, SIZE_RESTORED,
             MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
        send(hwnd, WM_MOVE, 0, MAKELPARAM(w->client.left, w->client.top));
        // One check after the whole series is enough, because w keeps the record usable in
        // between.
        if (!IsWindow(hwnd)) return nullptr;
        ensureSurface(*w);
        invalidate(hwnd, nullptr, true, true);
    }
    // The parent is tested as well, since the child's handlers may have destroyed it.
    if (child && !(exStyle & WS_EX_NOPARENTNOTIFY) && IsWindow(parent))
        send(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, w->id), reinterpret_cast<LPARAM>(hwnd));
    return IsWindow(hwnd) ? hwnd : nullptr;
}

// Owned windows go first, then focus and capture are given up, the area is handed back to the
// parent, and the tree is taken down. For use on the window's own thread only.
BOOL DestroyWindow(HWND hwnd) {
    WindowPtr w = findWindow(hwnd);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (w->thread != GetCurrentThreadId()) {
        assert(!"DestroyWindow of a window of another thread");
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // A second call while destruction is under way, for instance from a WM_DESTROY handler, stops
    // here.
    if (w->destroying) return FALSE;
    w->destroying = true;
    if (!isChildWindow(*w)) {
        // Walks a copy of the list, as each nested call removes entries from it. Windows owned by
        // those windows go the same way.
        for (HWND other : topLevelWindows()) {
            WindowPtr o = findWindow(other);
            if (o != nullptr && o->owner == hwnd && !o->destroying) DestroyWindow(other);
        }
    }
    Queue& q = currentQueue();
    if (q.focus != nullptr && isSelfOrDescendant(hwnd, q.focus)) {
        // Cleared before the message is sent, so the handler no longer finds the focus on the
        // dying window. Capture below works alike.
        HWND old = std::exchange(q.focus, nullptr);
        send(old, WM_KILLFOCUS, 0, 0);
    }
    if (q.capture != nullptr && isSelfOrDescendant(hwnd, q.capture)) {
        HWND old = std::exchange(q.capture, nullptr);
        send(old, WM_CAPTURECHANGED, 0, 0);
    }
    forgetInputWindow(q, hwnd);
    // The parent repaints where a visible child was.
    if (isChildWindow(*w) && IsWindowVisible(hwnd)) invalidateParentArea(*w, w->rect);
    // Only after the parent's area was invalidated, because IsWindowVisible above depends on this
    // bit.
    w->style &= ~WS_VISIBLE;
    destroyTree(w);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return findWindow(hwnd) != nullptr ? TRUE : FALSE; }

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowPtr w = findOwnWindow(hwnd);
    if (w == nullptr) return 0;
    switch (message) {
        case WM_NCCREATE: {
            const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            // The name may be a small integer instead of a pointer; that must not be read as text.
            if (cs != nullptr && cs->lpszName != nullptr && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
            return TRUE;
        }
        case WM_NCCALCSIZE:
            // With wParam FALSE, lParam is one rectangle: the window's on entry, the client area's
            // on return. CreateWindowExW relies on this.
            if (wParam == FALSE && lParam != 0) {
                auto* r = reinterpret_cast<RECT*>(lParam);
                *r = clientOfStyle(*r, w->style);
            }
            return 0;
        case WM_CLOSE: DestroyWindow(hwnd); return 0;
        case WM_SETTEXT: {
            auto text = reinterpret_cast<LPCWSTR>(lParam);
            w->text = text != nullptr ? std::u16string(text) : std::u16string();
            // The caption shows the text, so the frame alone becomes due; the client area is not
            // repainted.
            if (!isChildWindow(*w) && (w->style & WS_CAPTION) == WS_CAPTION) w->update.frame = true;
            return TRUE;
        }
        case WM_GETTEXT: {
            auto* buffer = reinterpret_cast<LPWSTR>(lParam);
            if (buffer == nullptr || wParam == 0) return 0;
            // One unit is kept for the terminator: a buffer of 5 receives "Wind" from "Window",
            // and the result is 4.
            std::size_t n = std::min<std::size_t>(w->text.size(), wParam - 1);
            std::copy_n(w->text.begin(), n, buffer);
            buffer[n] = 0;
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
        case WM_SETFONT:
            w->font = reinterpret_cast<HFONT>(wParam);
            if (LOWORD(lParam) != 0) InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font);
        case WM_PAINT: defaultPaint(hwnd); return 0;
        case WM_NCPAINT: return defaultNcPaint(hwnd);
        case WM_ERASEBKGND: return defaultEraseBackground(hwnd, reinterpret_cast<HDC>(wParam));
        // Update regions keep growing while redraw is off; the search for windows to paint merely
        // passes over this window and its descendants.
        case WM_SETREDRAW: w->noRedraw = wParam == FALSE; return 0;
        case WM_KEYDOWN:
            // F1 becomes WM_HELP, with the control's id and the mouse position, sent to the window
            // that had the key.
            if (wParam == VK_F1) {
                HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, GetDlgCtrlID(hwnd), hwnd, 0, {0, 0}};
                GetCursorPos(&info.MousePos);
                SendMessageW(hwnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
            }
            return 0;
        case WM_HELP:
            // Passed up one parent at a time, so each ancestor's procedure can answer before the
            // top-level window's default does.
            if (isChildWindow(*w)) return SendMessageW(w->parent, message, wParam, lParam);
            return TRUE;
        case WM_MOUSEWHEEL:
        case WM_CONTEXTMENU:
            if (isChildWindow(*w)) return SendMessageW(w->parent, message, wParam, lParam);
            return 0;
        case WM_RBUTTONUP: {
            // The button message carries client coordinates, WM_CONTEXTMENU screen coordinates.
            POINT p{GET_X_LPARAM(static_cast<std::uint64_t>(lParam)), GET_Y_LPARAM(static_cast<std::uint64_t>(lParam))};
            ClientToScreen(hwnd, &p);
            SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(p.x, p.y));
            return 0;
        }
        case WM_SYSCOMMAND:
            // The low four bits of the command are not part of it and are masked off: 0xF063 is
            // still SC_CLOSE (0xF060).
            if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageW(hwnd, WM_CLOSE, 0, 0);
            return 0;
        case WM_NCHITTEST:
            return defaultHitTest(hwnd, {GET_X_LPARAM(static_cast<std::uint64_t>(lParam)),
                                         GET_Y_LPARAM(static_cast<std::uint64_t>(lParam))});
        case WM_SETCURSOR: return defaultSetCursor(hwnd, wParam, lParam);
        // The list box that asked does the key's default action.
        case WM_VKEYTOITEM: return -1;
        default: return 0;
    }
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc != nullptr ? proc(hwnd, message, wParam, lParam) : 0;
}

// Negative indices name fixed fields; the others are byte offsets into the class's extra bytes.
// With 16 extra bytes and 8-byte values, offset 8 is the last valid one, as 9 + 8 exceeds 16.
LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
    WindowPtr w = findWindow(hwnd);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
        case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
        case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
        case GWLP_ID: return w->id;
        case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
        case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
        case GWLP_USERDATA: return w->userData;
        default: break;
    }
    if (index < 0 || static_cast<std::size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    LONG_PTR value;
    // Copied bytewise, because the offset need not be aligned.
    std::memcpy(&value, w->extra.data() + index, sizeof value);
    return value;
}

// Returns the previous value, which may itself be 0. The last error is therefore reset first, so
// that a caller can tell such a 0 from a failure.
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
    WindowPtr w = findOwnWindow(hwnd);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    SetLastError(ERROR_SUCCESS);
    switch (index) {
        case GWLP_WNDPROC: {
            if (value == 0) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return 0;
            }
            LONG_PTR previous = reinterpret_cast<LONG_PTR>(w->proc);
            w->proc = reinterpret_cast<WNDPROC>(value);
            return previous;
        }
        case GWLP_HINSTANCE:
            return reinterpret_cast<LONG_PTR>(std::exchange(w->instance, reinterpret_cast<HINSTANCE>(value)));
        case GWLP_ID: return std::exchange(w->id, value);
        case GWLP_USERDATA: return std::exchange(w->userData, value);
        case GWL_STYLE:
        case GWL_EXSTYLE: {
            DWORD& field = index == GWL_STYLE ? w->style : w->exStyle;
            STYLESTRUCT change{field, static_cast<DWORD>(value)};
            auto which = static_cast<WPARAM>(static_cast<LONG_PTR>(index));
            // The handler receives a pointer to change and may edit styleNew; what it leaves there
            // is what gets stored.
            SendMessageW(hwnd, WM_STYLECHANGING, which, reinterpret_cast<LPARAM>(&change));
            if (!IsWindow(hwnd)) return 0;
            // Read again after the message, as the handler may have changed the style itself.
            DWORD previous = field;
            // Changes the bits alone. A style that alters the frame takes effect on the client
            // area once that is calculated again, as scroll_bar.cpp does with SWP_FRAMECHANGED.
            field = change.styleNew;
            STYLESTRUCT changed{previous, change.styleNew};
            SendMessageW(hwnd, WM_STYLECHANGED, which, reinterpret_cast<LPARAM>(&changed));
            return static_cast<LONG_PTR>(previous);
        }
        default: break;
    }
    if (index < 0 || static_cast<std::size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    LONG_PTR previous;
    std::memcpy(&previous, w->extra.data() + index, sizeof previous);
    std::memcpy(w->extra.data() + index, &value, sizeof value);
    return previous;
}

namespace {

// The key under which a property is stored. Setting, getting and removing all use it, so the same
// name leads to the same entry.
std::u16string propertyName(LPCWSTR name) {
    if (IS_INTRESOURCE(name)) {
        // Atoms are kept apart from texts by a leading 0 unit.
        return std::u16string(1, u'\0') + static_cast<char16_t>(reinterpret_cast<std::uintptr_t>(name));
    }
    return foldName(name);
}

}  // namespace

BOOL SetPropW(HWND hwnd, LPCWSTR name, HANDLE data) {
    WindowPtr w = findOwnWindow(hwnd);
    if (w == nullptr || name == nullptr) {
        SetLastError(w == nullptr ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string folded = propertyName(name);
    // Setting an existing name replaces its value, so there is one entry per name.
    for (auto& [n, value] : w->properties) {
        if (n == folded) {
            value = data;
            return TRUE;
        }
    }
    w->properties.emplace_back(std::move(folded), data);
    return TRUE;
}

HANDLE GetPropW(HWND hwnd, LPCWSTR name) {
    WindowPtr w = findOwnWindow(hwnd);
    if (w == nullptr || name == nullptr) return nullptr;
    std::u16string folded = propertyName(name);
    for (const auto& [n, value] : w->properties)
        if (n == folded) return value;
    return nullptr;
}

// Hands the stored value back, so the caller can release what it refers to. Null when there was no
// such entry.
HANDLE RemovePropW(HWND hwnd, LPCWSTR name) {
    WindowPtr w = findOwnWindow(hwnd);
    if (w == nullptr || name == nullptr) return nullptr;
    std::u16string folded = propertyName(name);
    for (auto it = w->properties.begin(); it != w->properties.end(); ++it) {
        if (it->first == folded) {
            HANDLE value = it->second;
            w->properties.erase(it);
            return value;
        }
    }
    return nullptr;
}

// Gives the owner for a top-level window, unlike GetAncestor with GA_PARENT, which gives null
// there.
HWND GetParent(HWND hwnd) {
    WindowPtr w = findWindow(hwnd);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return isChildWindow(*w) ? w->parent : w->owner;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
    WindowPtr w = findWindow(hwnd);
    if (w == nullptr) return nullptr;
    switch (flags) {
        case GA_PARENT: return w->parent;
        case GA_ROOT: return rootOf(hwnd);
        case GA_ROOTOWNER: {
            HWND root = rootOf(hwnd);
            // Follows owners from the root upwards: a dialog owned by a dialog owned by the main
            // window ends at the main window.
            for (WindowPtr r = findWindow(root); r != nullptr && r->owner != nullptr; r = findWindow(r->owner))
                root = r->owner;
            return root;
        }
        default: return nullptr;
    }
}

// Siblings are ordered topmost first, so GW_HWNDNEXT gives the window below and GW_HWNDPREV the
// one above; null at either end.
HWND GetWindow(HWND hwnd, UINT command) {
    WindowPtr w = findWindow(hwnd);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (command == GW_OWNER) return w->owner;
    if (command == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
    std::vector<HWND> siblings = siblingsOf(*w);
    if (siblings.empty()) return nullptr;
    auto at = std::find(siblings.begin(), siblings.end(), hwnd);
    switch (command) {
        case GW_HWNDFIRST: return siblings.front();
        case GW_HWNDLAST: return siblings.back();
        case GW_HWNDNEXT: return at != siblings.end() && at + 1 != siblings.end() ? *(at + 1) : nullptr;
        case GW_HWNDPREV: return at != siblings.end() && at != siblings.begin() ? *(at - 1) : nullptr;
        default: return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd) {
    if (hwnd == nullptr) {
        std::vector<HWND> top = topLevelWindows();
        return top.empty() ? nullptr : top.front();
    }
    return GetWindow(hwnd, GW_CHILD);
}

// A window is not its own child, and owned windows do not count, as the walk follows parent links.
BOOL IsChild(HWND parent, HWND hwnd) {
    WindowPtr w = findWindow(hwnd);
    while (w != nullptr && isChildWindow(*w)) {
        if (w->parent == parent) return TRUE;
        w = findWindow(w->parent);
    }
    return FALSE;
}

// Every ancestor has to be visible too: a child with WS_VISIBLE in a hidden parent gives FALSE.
BOOL IsWindowVisible(HWND hwnd) {
    WindowPtr w = findWindow(hwnd);
    if (w == nullptr) return FALSE;
    for (; w != nullptr; w = isChildWindow(*w) ? findWindow(w->parent) : nullptr)
        if (!(w->style & WS_VISIBLE)) return FALSE;
    return TRUE;
}

// Looks at the window's own style; a disabled parent does not count.
BOOL IsWindowEnabled(HWND hwnd) {
    WindowPtr w = findWindow(hwnd);
    return w != nullptr && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

int GetDlgCtrlID(HWND hwnd) {
    WindowPtr w = findWindow(hwnd);
    return w != nullptr ? static_cast<int>(w->id) : 0;
}

HWND GetDlgItem(HWND parent, int id) {
    WindowPtr p = findWindow(parent);
    if (p == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // Direct children only. If several share an id, the topmost wins.
    for (HWND c : p->children) {
        WindowPtr w = findWindow(c);
        if (w != nullptr && static_cast<int>(w->id) == id) return c;
    }
    return nullptr;
}

// Goes through WM_SETTEXT, so a window procedure can react to the text or keep it in its own way.
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0 ? TRUE : FALSE;
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int maxCount) {
    // Terminated beforehand, so the buffer holds an empty string even if the handler writes
    // nothing.
    if (buffer != nullptr && maxCount > 0) buffer[0] = 0;
    if (maxCount <= 0) return 0;
    return static_cast<int>(SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount),
                                         reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND hwnd) { return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    WindowPtr w = findWindow(hwnd);
    if (w == nullptr || rect == nullptr) {
        SetLastError(w == nullptr ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *rect = w->rect;
    // A child's rectangle is stored relative to its parent's client area and is moved to screen
    // coordinates here.
    if (isChildWindow(*w)) {
        WindowPtr parent = findWindow(w->parent);
        POINT origin = parent != nullptr ? clientOrigin(*parent) : POINT{0, 0};
        rect->left += origin.x;
        rect->right += origin.x;
        rect->top += origin.y;
        rect->bottom += origin.y;
    }
    return TRUE;
}

// In client coordinates, so left and top are 0 and right and bottom are the size.
BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    WindowPtr w = findWindow(hwnd);
    if (w == nullptr || rect == nullptr) {
        SetLastError(w == nullptr ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *rect = {0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
    WindowPtr w = findWindow(hwnd);
    if (w == nullptr || point == nullptr) return FALSE;
    POINT origin = clientOrigin(*w);
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
    WindowPtr w = findWindow(hwnd);
    if (w == nullptr || point == nullptr) return FALSE;
    POINT origin = clientOrigin(*w);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

// The reverse of clientOfStyle, apart from scroll bars, which are not added: {0, 0, 200, 100} with
// WS_THICKFRAME and WS_CAPTION becomes {-8, -31, 208, 108}. The menu and extended style arguments
// have no effect.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL, DWORD) {
    if (rect == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int frame = frameWidth(style);
    rect->left -= frame;
    rect->right += frame;
    rect->top -= frame + captionOf(style);
    rect->bottom += frame;
    return TRUE;
}
