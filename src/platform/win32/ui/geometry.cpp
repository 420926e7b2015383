/*
 * Moves, sizes, stacks, shows, enables and re-parents windows, and finds the window under a point.
 * SetWindowPos does the placing: MoveWindow calls it with fixed flags, and ShowWindow calls it to
 * change WS_VISIBLE once focus and activation are settled. Both send messages midway, and a
 * handler may destroy the window, so the handle is tested again before work goes on. A window's
 * rect and client are kept in its parent's client coordinates, which for a top-level window are
 * screen coordinates.
 */
#include "platform/win32/ui/geometry.h"
#include "platform/win32/ui/geometry_testing.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/win32/base/last_error.h"
#include "platform/win32/ui/focus.h"
#include "platform/win32/ui/input.h"
#include "platform/win32/ui/messages.h"
#include "platform/win32/ui/update_region.h"
#include "platform/win32/ui/window.h"
#include "platform/win32/ui/window_record.h"

using namespace plat::win32::detail;

namespace {

LRESULT send(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return callProcedure(hwnd, message, wParam, lParam, Delivery::sent);
}

// While set is false the work area is the whole screen and follows its size; rect counts only when
// set is true.
struct WorkArea {
    std::mutex mutex;
    bool set = false;
    RECT rect{};
};

WorkArea& workArea() {
    static WorkArea area;
    return area;
}

RECT currentWorkArea() {
    WorkArea& a = workArea();
    std::lock_guard lock(a.mutex);
    if (a.set) return a.rect;
    const SIZE s = screenSize();
    return {0, 0, s.cx, s.cy};
}

void restack(const WindowPtr& w, HWND after) {
    // Only a window without a parent can be topmost. HWND_TOP, HWND_BOTTOM and a sibling handle
    // leave the topmost bit as it is.
    if (w->parent == nullptr) {
        if (after == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
        if (after == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
    }
    restackWindow(w->handle, after);
}

void shiftRect(RECT& r, int dx, int dy) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
}

}  // namespace

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    WindowPtr w = findOwnWindow(hwnd);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const RECT oldRect = w->rect;
    const RECT oldClient = w->client;
    WINDOWPOS pos{hwnd, insertAfter, x, y, cx, cy, flags};
    // The ignored arguments are replaced with the current values, so the WM_WINDOWPOSCHANGING
    // handler sees the real geometry. From here on the numbers in pos decide, so a handler can
    // still move a window despite SWP_NOMOVE.
    if (flags & SWP_NOMOVE) {
        pos.x = oldRect.left;
        pos.y = oldRect.top;
    }
    if (flags & SWP_NOSIZE) {
        pos.cx = oldRect.right - oldRect.left;
        pos.cy = oldRect.bottom - oldRect.top;
    }
    if (!(flags & SWP_NOSENDCHANGING)) {
        send(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
        if (!IsWindow(hwnd)) return FALSE;
    }
    // Clamped after the handler ran, so a negative size from either the caller or the handler ends
    // up as 0.
    pos.cx = std::max(pos.cx, 0);
    pos.cy = std::max(pos.cy, 0);
    const bool wasVisible = IsWindowVisible(hwnd) != FALSE;
    if (!(pos.flags & SWP_NOZORDER)) {
        restack(w, pos.hwndInsertAfter);
        // Owned windows stay above their owner.
        if (!isChildWindow(*w) && !(pos.flags & SWP_NOOWNERZORDER)) {
            // The list runs from the top down and is walked backwards, raising each owned window
            // in turn, which keeps their order: with A above B, B is raised first and then A, so A
            // is above B again. The copy also keeps the walk unaffected by the restacking.
            const std::vector<HWND> top = topLevelWindows();
            for (auto it = top.rbegin(); it != top.rend(); ++it) {
                WindowPtr o = findWindow(*it);
                if (o != nullptr && o->owner == hwnd) restackWindow(*it, HWND_TOP);
            }
        }
    }
    if (pos.flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
    if (pos.flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
    const RECT newRect{pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy};
    const bool moved = newRect.left != oldRect.left || newRect.top != oldRect.top;
    const bool sized = newRect.right - newRect.left != oldRect.right - oldRect.left ||
                       newRect.bottom - newRect.top != oldRect.bottom - oldRect.top;
    w->rect = newRect;
    if (sized || (pos.flags & SWP_FRAMECHANGED)) {
        // The handler gets the window rectangle and shrinks it in place to the client rectangle.
        RECT calc = newRect;
        send(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&calc));
        if (!IsWindow(hwnd)) return FALSE;
        w->client = calc;
    } else {
        // A pure move leaves the frame widths alone, so the client rectangle shifts by the same
        // distance and WM_NCCALCSIZE is not needed.
        w->client = oldClient;
        shiftRect(w->client, newRect.left - oldRect.left, newRect.top - oldRect.top);
    }
    ensureSurface(*w);
    const bool visible = IsWindowVisible(hwnd) != FALSE;
    // Visibility is compared before and after, so showing or hiding a window repaints like a move
    // even when its rectangle stays the same.
    const bool geometryChanged = moved || sized || visible != wasVisible;
    if (!(pos.flags & SWP_NOREDRAW)) {
        // Uses the old rectangle, because that is the area of the parent the window may have
        // uncovered.
        if (geometryChanged && (wasVisible || visible)) invalidateParentArea(*w, oldRect);
        if (visible && (geometryChanged || (pos.flags & SWP_FRAMECHANGED))) invalidate(hwnd, nullptr, true, true);
    }
    if ((pos.flags & SWP_FRAMECHANGED) && mayPaint(*w)) {
        w->update.frame = true;
        paintFrameNow(hwnd);
        if (!IsWindow(hwnd)) return FALSE;
    }
    send(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    if (!IsWindow(hwnd)) return FALSE;
    // Compares client rectangles, not window rectangles: a changed frame can bring WM_SIZE while
    // the outer size stays the same.
    const bool clientMoved = w->client.left != oldClient.left || w->client.top != oldClient.top;
    const bool clientSized = w->client.right - w->client.left != oldClient.right - oldClient.left ||
                             w->client.bottom - w->client.top != oldClient.bottom - oldClient.top;
    if (clientMoved) send(hwnd, WM_MOVE, 0, MAKELPARAM(w->client.left, w->client.top));
    if (clientSized && IsWindow(hwnd))
        send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
    return IsWindow(hwnd);
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : SWP_NOREDRAW));
}

namespace {

bool isSelfOrDescendant(HWND ancestor, HWND hwnd) { return hwnd == ancestor || IsChild(ancestor, hwnd); }

}  // namespace

namespace {

// Shows or hides a window whose owner shows or hides; WM_SHOWWINDOW carries
// the owner's change in lParam.
void followOwner(HWND hwnd, bool show) {
    // byOwner is set around ShowWindow so that it neither sends a second WM_SHOWWINDOW nor clears
    // hiddenWithOwner. That mark is set after a hide and lets the owner bring the window back
    // later.
    WindowPtr w = findOwnWindow(hwnd);
    if (w == nullptr) return;
    send(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, show ? SW_PARENTOPENING : SW_PARENTCLOSING);
    if (!IsWindow(hwnd)) return;
    w->byOwner = true;
    ShowWindow(hwnd, show ? SW_SHOWNA : SW_HIDE);
    w->byOwner = false;
    w->hiddenWithOwner = !show;
}

}  // namespace

BOOL ShowWindow(HWND hwnd, int command) {
    WindowPtr w = findOwnWindow(hwnd);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Looks at the window's own style bit, so a shown child of a hidden parent counts as visible
    // here.
    const bool was = (w->style & WS_VISIBLE) != 0;
    const bool show = command != SW_HIDE;
    const bool activates = show && !isChildWindow(*w) && command != SW_SHOWNOACTIVATE && command != SW_SHOWNA;
    // With nothing to change, no WM_SHOWWINDOW is sent, but a show command can still activate a
    // window that is already visible.
    if (was == show) {
        if (activates && GetActiveWindow() != hwnd) SetActiveWindow(hwnd);
        return was ? TRUE : FALSE;
    }
    // A window shown or hidden by its own command no longer follows its
    // owner (the owner's changes come through followOwner).
    if (!w->byOwner) {
        w->hiddenWithOwner = false;
        send(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    }
    if (!IsWindow(hwnd)) return was ? TRUE : FALSE;
    if (!show) {
        HWND focus = GetFocus();
        // The focus leaves while the window is still visible. A child just drops it; a top-level
        // window offers it to its owner.
        if (focus != nullptr && isSelfOrDescendant(hwnd, focus)) SetFocus(isChildWindow(*w) ? nullptr : w->owner);
        // SetFocus refuses a hidden or disabled owner and leaves the focus where it was, so the
        // focus is dropped here in that case.
        if (GetFocus() != nullptr && isSelfOrDescendant(hwnd, GetFocus())) SetFocus(nullptr);
        if (!isChildWindow(*w) && GetActiveWindow() == hwnd)
            SetActiveWindow(w->owner != nullptr && IsWindowVisible(w->owner) ? w->owner : nullptr);
    }
    const UINT flags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, flags);
    if (!IsWindow(hwnd)) return was ? TRUE : FALSE;
    // Owned top-level windows hide with their owner and come back with it.
    if (!isChildWindow(*w)) {
        // Only windows that were hidden along with the owner come back; one hidden by its own
        // command has hiddenWithOwner false and stays hidden. followOwner calls ShowWindow, so
        // windows owned by owned windows follow as well.
        for (HWND other : topLevelWindows()) {
            WindowPtr o = findWindow(other);
            if (o == nullptr || o->owner != hwnd) continue;
            const bool visible = (o->style & WS_VISIBLE) != 0;
            if (!show && visible) followOwner(other, false);
            if (show && !visible && o->hiddenWithOwner) followOwner(other, true);
        }
    }
    // Activation comes last because SetFocus refuses a hidden window, so an activation handler
    // could not focus this one earlier.
    if (activates && IsWindow(hwnd)) SetActiveWindow(hwnd);
    return was ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    WindowPtr w = findOwnWindow(hwnd);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const bool wasDisabled = (w->style & WS_DISABLED) != 0;
    // Equal means the state already fits: enabling (nonzero) a window that is not disabled
    // compares false with false and returns without WM_ENABLE.
    if (wasDisabled == !enable) return wasDisabled ? TRUE : FALSE;
    if (enable) {
        w->style &= ~WS_DISABLED;
    } else {
        w->style |= WS_DISABLED;
        HWND focus = GetFocus();
        if (focus != nullptr && isSelfOrDescendant(hwnd, focus)) SetFocus(nullptr);
    }
    send(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

HWND SetParent(HWND hwnd, HWND newParent) {
    WindowPtr w = findOwnWindow(hwnd);
    // A window cannot become a child of itself or of its own descendant, as that would close a
    // loop in the tree.
    if (w == nullptr || (newParent != nullptr && (findOwnWindow(newParent) == nullptr ||
                                                  isSelfOrDescendant(hwnd, newParent)))) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // A top-level window has no parent, so a successful call also returns null for it; only the
    // error path sets the last error.
    HWND old = w->parent;
    if (old == newParent) return old;
    const bool visible = IsWindowVisible(hwnd) != FALSE;
    // Must run before the tree changes, since the rectangle refers to the old parent's client
    // area.
    if (visible) invalidateParentArea(*w, w->rect);
    plat::win32::detail::reparent(w, newParent);
    if (newParent != nullptr) {
        w->style |= WS_CHILD;
        w->style &= ~WS_POPUP;
    } else {
        w->style &= ~WS_CHILD;
    }
    ensureSurface(*w);
    if (IsWindowVisible(hwnd)) invalidate(hwnd, nullptr, true, true);
    return old;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    POINT a{0, 0}, b{0, 0};
    if (from != nullptr && !ClientToScreen(from, &a)) return 0;
    if (to != nullptr && !ClientToScreen(to, &b)) return 0;
    // The whole mapping is one offset: client origins (100, 50) and (30, 20) on the screen add
    // (70, 30) to each point. A return of 0 means either a failure or windows with the same
    // origin.
    const int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points != nullptr && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

namespace {

// Right and bottom edges are outside, so of two adjoining rectangles only one claims a point on
// their shared edge.
bool contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The deepest visible descendant of w (itself included) under a point in
// w's parent's client coordinates (screen for a top-level window).
HWND deepestAt(const WindowPtr& w, POINT p) {
    if (!(w->style & WS_VISIBLE) || !contains(w->rect, p)) return nullptr;
    // Inside the window but outside its client area lies the frame, which children do not cover.
    if (!contains(w->client, p)) return w->handle;
    const POINT inner{p.x - w->client.left, p.y - w->client.top};
    // Children are stored topmost first, so the first hit is the one seen on the screen. Points
    // are converted to this window's client area because the children's rectangles are relative to
    // it.
    for (HWND c : w->children) {
        WindowPtr child = findWindow(c);
        if (child == nullptr) continue;
        if (HWND found = deepestAt(child, inner)) return found;
    }
    return w->handle;
}

bool enumerate(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
    WindowPtr p = findWindow(parent);
    if (p == nullptr) return true;
    // A copy, because the procedure may create, destroy or restack children during the walk; those
    // destroyed meanwhile are skipped by the IsWindow test.
    const std::vector<HWND> children = p->children;
    for (HWND c : children) {
        if (!IsWindow(c)) continue;
        if (!proc(c, lParam)) return false;
        // A false result travels up through the recursion and ends the whole walk. If the
        // procedure destroyed c, the nested call finds no record and the walk continues.
        if (!enumerate(c, proc, lParam)) return false;
    }
    return true;
}

}  // namespace

HWND WindowFromPoint(POINT point) {
    for (HWND top : topLevelWindows()) {
        WindowPtr w = findWindow(top);
        if (w == nullptr) continue;
        if (HWND found = deepestAt(w, point)) return found;
    }
    return nullptr;
}

HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags) {
    WindowPtr p = findWindow(parent);
    if (p == nullptr) return nullptr;
    const RECT client{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top};
    if (!contains(client, point)) return nullptr;
    for (HWND c : p->children) {
        WindowPtr child = findWindow(c);
        // Only direct children are considered, and the child's whole rectangle counts, frame
        // included.
        if (child == nullptr || !contains(child->rect, point)) continue;
        if ((flags & CWP_SKIPINVISIBLE) && !(child->style & WS_VISIBLE)) continue;
        if ((flags & CWP_SKIPDISABLED) && (child->style & WS_DISABLED)) continue;
        return c;
    }
    return parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT point) { return ChildWindowFromPointEx(parent, point, CWP_ALL); }

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
    if (proc == nullptr) return FALSE;
    // A null parent lists just the top-level windows, without their descendants. A walk the
    // procedure stops still returns TRUE.
    if (parent == nullptr) {
        for (HWND top : topLevelWindows()) {
            if (!proc(top, lParam)) return TRUE;
        }
        return TRUE;
    }
    enumerate(parent, proc, lParam);
    return TRUE;
}

int GetSystemMetrics(int index) {
    const SIZE screen = screenSize();
    const int dpi = plat::gdi::screenDpi();
    // Rounds to the nearest pixel: 17 at 120 dpi is 21.25 and gives 21, at 144 dpi it is 25.5 and
    // gives 26.
    auto scaled = [dpi](int v) { return static_cast<int>(std::lround(v * dpi / 96.0)); };
    switch (index) {
        case SM_CXSCREEN: return screen.cx;
        case SM_CYSCREEN: return screen.cy;
        case SM_CXVSCROLL:
        case SM_CYHSCROLL: return scaled(17);
        case SM_CYCAPTION: return scaled(23);
        case SM_CXBORDER:
        case SM_CYBORDER: return scaled(1);
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME: return scaled(3);
        case SM_CXFRAME:
        case SM_CYFRAME: return scaled(8);
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK: return scaled(4);
        default: return 0;
    }
}

BOOL SystemParametersInfoW(UINT action, UINT, PVOID pvParam, UINT) {
    if (action != SPI_GETWORKAREA || pvParam == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *static_cast<RECT*>(pvParam) = currentWorkArea();
    return TRUE;
}

namespace plat::win32::testing {

// The old resolution and size are read before anything changes, and the work area in force is
// saved for the destructor. Nested objects therefore restore correctly when destroyed in reverse
// order.
ScopedScreen::ScopedScreen(SIZE size, RECT area, int dpi)
    : dpi_(plat::gdi::screenDpi()), size_(plat::gdi::screenPixels()) {
    WorkArea& a = workArea();
    {
        std::lock_guard lock(a.mutex);
        workArea_ = a.set ? a.rect : RECT{0, 0, size_.cx, size_.cy};
        a.set = true;
        a.rect = area;
    }
    plat::gdi::setScreenMetrics(dpi, size.cx, size.cy);
}

ScopedScreen::~ScopedScreen() {
    plat::gdi::setScreenMetrics(dpi_, size_.cx, size_.cy);
    WorkArea& a = workArea();
    std::lock_guard lock(a.mutex);
    a.rect = workArea_;
    // A saved area equal to the whole saved screen is restored as unset, so the work area follows
    // the screen size again.
    a.set = workArea_.right != size_.cx || workArea_.bottom != size_.cy || workArea_.left != 0 || workArea_.top != 0;
}

}  // namespace plat::win32::testing
