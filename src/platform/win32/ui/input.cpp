/*
 * Turns queued raw input into window messages, and gives tests the means to queue that input. The
 * Input methods update the key state and append a RawInput to the thread's queue; convertRawInput
 * later takes one from the front and either fills in a message for its caller or handles it on the
 * spot by sending messages. A left press on a caption, sizing edge, close box or scroll bar starts
 * a gesture kept in InputState, which takes the mouse moves until the release. Times are those of
 * the input clock, which advances with injected events and advanceTime.
 */
#include "platform/win32/ui/input.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/win32/base/last_error.h"
#include "platform/win32/ui/cursor.h"
#include "platform/win32/ui/cursor_position.h"
#include "platform/win32/ui/focus.h"
#include "platform/win32/ui/geometry.h"
#include "platform/win32/ui/input_testing.h"
#include "platform/win32/ui/messages.h"
#include "platform/win32/ui/scroll_bar.h"
#include "platform/win32/ui/window.h"
#include "platform/win32/ui/window_record.h"

namespace plat::win32::detail {
namespace {

// Sizes are in pixels and times in milliseconds of the input clock. scrollBarWidth also serves as
// the length of the arrow at each end of a bar.
constexpr int captionHeight = 23;
constexpr int scrollBarWidth = 17;
constexpr int closeBoxSize = 23;
constexpr int cornerSize = 16;
constexpr DWORD doubleClickTime = 500;
constexpr DWORD scrollRepeatDelay = 400;
constexpr DWORD scrollRepeatInterval = 100;
constexpr int doubleClickSlop = 2;
constexpr BYTE VK_LBUTTON = 0x01;
constexpr BYTE VK_RBUTTON = 0x02;

LRESULT send(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return callProcedure(hwnd, message, wParam, lParam, Delivery::sent);
}

bool contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

RECT offset(RECT r, POINT by) { return {r.left + by.x, r.top + by.y, r.right + by.x, r.bottom + by.y}; }

// A window's window and client rectangles on the screen.
RECT screenRect(const Window& w) {
    // A child's rect is relative to its parent's client area, so the parent's client origin is
    // added; a top-level rect is already on the screen and gets no offset.
    POINT origin{0, 0};
    if (w.parent != nullptr) {
        if (WindowPtr p = findWindow(w.parent)) origin = clientOrigin(*p);
    }
    return offset(w.rect, origin);
}

RECT screenClient(const Window& w) {
    const POINT o = clientOrigin(w);
    return {o.x, o.y, o.x + (w.client.right - w.client.left), o.y + (w.client.bottom - w.client.top)};
}

// The width of the frame on each side. The widest style wins, so a window with both WS_THICKFRAME
// and WS_BORDER has a frame of 8.
int frameOf(DWORD style) {
    if (style & WS_THICKFRAME) return 8;
    if (style & WS_DLGFRAME) return 3;
    if (style & WS_BORDER) return 1;
    return 0;
}

// The deepest visible, enabled window under a screen point; disabled
// children are passed through to what lies below them. `dropped` when the
// point is on a disabled top-level window.
HWND deepestEnabledAt(const WindowPtr& w, POINT p) {
    const RECT client = screenClient(*w);
    // On the window's own frame no child can be hit, so the window itself is the answer.
    if (!contains(client, p)) return w->handle;
    for (HWND c : w->children) {
        WindowPtr child = findWindow(c);
        // A hidden or disabled child is skipped, so the point can reach a sibling below it or,
        // failing that, the parent.
        if (child == nullptr || !(child->style & WS_VISIBLE) || (child->style & WS_DISABLED)) continue;
        if (!contains(screenRect(*child), p)) continue;
        return deepestEnabledAt(child, p);
    }
    return w->handle;
}

// skipAbove: the top-level windows before this one in the z-order are
// passed (they answered HTTRANSPARENT); null for none.
HWND windowAt(POINT p, HWND skipAbove = nullptr) {
    bool skipping = skipAbove != nullptr;
    for (HWND top : topLevelWindows()) {
        if (skipping) {
            // The window that equals skipAbove is passed over as well; the search starts with the
            // one after it.
            skipping = top != skipAbove;
            continue;
        }
        WindowPtr w = findWindow(top);
        if (w == nullptr || !(w->style & WS_VISIBLE) || !contains(w->rect, p)) continue;
        // The topmost window at the point decides. If it is disabled or belongs to another thread
        // the input is dropped, not handed to a window underneath.
        if (w->thread != GetCurrentThreadId() || (w->style & WS_DISABLED)) return nullptr;
        return deepestEnabledAt(w, p);
    }
    return nullptr;
}

// Where a mouse event goes and the WM_NCHITTEST answer there; a null hwnd means that no window
// takes the event.
struct Target {
    HWND hwnd = nullptr;
    LRESULT hit = HTNOWHERE;
};

Target hitAt(POINT p) {
    Target t{windowAt(p), HTNOWHERE};
    if (t.hwnd != nullptr) t.hit = send(t.hwnd, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
    // A transparent top-level window (a tooltip) lets the point through to
    // the windows below it.
    while (t.hwnd != nullptr && t.hit == HTTRANSPARENT && GetAncestor(t.hwnd, GA_ROOT) == t.hwnd) {
        // The search resumes below the window that let the point through. Only top-level windows
        // are treated this way; HTTRANSPARENT from a child is kept as the result.
        t = Target{windowAt(p, t.hwnd), HTNOWHERE};
        if (t.hwnd != nullptr) t.hit = send(t.hwnd, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
    }
    return t;
}

Target mouseTarget(Queue& q, POINT p) {
    // The capture window gets the mouse wherever it is, without being asked for a hit test.
    // Reporting HTCLIENT makes moves and clicks outside it arrive as client messages.
    if (q.capture != nullptr && IsWindow(q.capture)) return {q.capture, HTCLIENT};
    return hitAt(p);
}

LPARAM clientPoint(HWND hwnd, POINT screen) {
    ScreenToClient(hwnd, &screen);
    // Each coordinate is cut to a signed 16-bit word, so points left of or above the client area
    // survive: -3 is stored as 0xFFFD. Such points are normal while a window holds the capture.
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(screen.x)), static_cast<WORD>(static_cast<SHORT>(screen.y)));
}

MSG message(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, const RawInput& e) {
    return MSG{hwnd, msg, wParam, lParam, e.time, e.point};
}

void postFront(Queue& q, const MSG& m) {
    std::lock_guard lock(q.mutex);
    // Put at the front, so the message is retrieved ahead of the messages that were already
    // posted.
    q.posted.push_front(m);
    ++q.generation;
}

void endLeaveTracking(Queue& q, DWORD time) {
    // Tracking is cleared before the message is posted, so one request yields at most one
    // WM_MOUSELEAVE and the window has to ask again.
    HWND tracked = std::exchange(q.input.trackLeave, nullptr);
    if (tracked != nullptr && IsWindow(tracked)) {
        POINT pt;
        GetCursorPos(&pt);
        postFront(q, MSG{tracked, WM_MOUSELEAVE, 0, 0, time, pt});
    }
}

// The cursor left the tracked window's client area, unless it holds the capture.
void noteMouseAt(Queue& q, POINT p, DWORD time) {
    HWND tracked = q.input.trackLeave;
    if (tracked == nullptr || q.capture == tracked) return;
    Target under = hitAt(p);
    // Moving onto the window's own frame, or onto a child of it, also counts as leaving, because
    // the hit must be this window's client area.
    if (under.hwnd == tracked && under.hit == HTCLIENT) return;
    endLeaveTracking(q, time);
}

// The sizing edge of a hit-test code, 0 for other codes.
WPARAM sizingEdge(LRESULT hit) {
    switch (hit) {
        case HTLEFT: return WMSZ_LEFT;
        case HTRIGHT: return WMSZ_RIGHT;
        case HTTOP: return WMSZ_TOP;
        case HTTOPLEFT: return WMSZ_TOPLEFT;
        case HTTOPRIGHT: return WMSZ_TOPRIGHT;
        case HTBOTTOM: return WMSZ_BOTTOM;
        case HTBOTTOMLEFT: return WMSZ_BOTTOMLEFT;
        case HTBOTTOMRIGHT: return WMSZ_BOTTOMRIGHT;
        default: return 0;
    }
}

// Places a window at a screen rectangle.
void placeAt(HWND hwnd, RECT r, UINT flags) {
    POINT topLeft{r.left, r.top};
    // The rectangle is in screen coordinates, while a child is placed in its parent's client
    // coordinates.
    if (HWND parent = GetParent(hwnd)) ScreenToClient(parent, &topLeft);
    SetWindowPos(hwnd, nullptr, topLeft.x, topLeft.y, r.right - r.left, r.bottom - r.top,
                 flags | SWP_NOZORDER | SWP_NOACTIVATE);
}

void dragScrollThumb(Queue& q, POINT p);

void dragNonClient(Queue& q, POINT p) {
    InputState& in = q.input;
    // Distances are measured from the press, and they are applied to the rectangle saved at the
    // press. A step that was clamped or changed by a handler therefore does not add up to a drift
    // between cursor and edge.
    const int dx = p.x - in.ncStart.x;
    const int dy = p.y - in.ncStart.y;
    if (in.ncHit == HTVSCROLL || in.ncHit == HTHSCROLL) {
        dragScrollThumb(q, p);
        return;
    }
    if (in.ncHit == HTCAPTION) {
        placeAt(in.ncWindow, offset(in.ncRect, {dx, dy}), SWP_NOSIZE);
        return;
    }
    const WPARAM edge = sizingEdge(in.ncHit);
    // Reached for the close box, for example: moving with it pressed changes nothing until the
    // release.
    if (edge == 0) return;
    const bool left = edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT;
    const bool right = edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT;
    const bool top = edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT;
    const bool bottom = edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT;
    RECT r = in.ncRect;
    if (left) r.left += dx;
    if (right) r.right += dx;
    if (top) r.top += dy;
    if (bottom) r.bottom += dy;
    HWND hwnd = in.ncWindow;
    // The handler may change the rectangle in place. Its result still passes through the size
    // limits below.
    send(hwnd, WM_SIZING, edge, reinterpret_cast<LPARAM>(&r));
    if (!IsWindow(hwnd)) return;
    const SIZE screen = screenSize();
    WindowPtr w = findWindow(hwnd);
    const int frame = w != nullptr ? frameOf(w->style) : 0;
    // The defaults allow the frame to hang over the screen edges: on a 1920 x 1080 screen with a
    // frame of 8 the maximum is 1936 x 1096 at (-8, -8). The minimum is 0 unless the handler sets
    // one.
    MINMAXINFO info{{0, 0},
                    {screen.cx + 2 * frame, screen.cy + 2 * frame},
                    {-frame, -frame},
                    {0, 0},
                    {screen.cx + 2 * frame, screen.cy + 2 * frame}};
    send(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    auto clampSide = [](LONG& low, LONG& high, bool lowMoves, LONG minimum, LONG maximum) {
        // std::clamp needs its lower bound not above the upper one, so a minimum larger than the
        // maximum wins. The edge that is not dragged stays put: with 100 to 150 and a minimum of
        // 80, dragging the low side gives 70 to 150, and otherwise 100 to 180.
        const LONG size = std::clamp<LONG>(high - low, minimum, std::max(minimum, maximum));
        if (lowMoves)
            low = high - size;
        else
            high = low + size;
    };
    clampSide(r.left, r.right, left, info.ptMinTrackSize.x, info.ptMaxTrackSize.x);
    clampSide(r.top, r.bottom, top, info.ptMinTrackSize.y, info.ptMaxTrackSize.y);
    if (IsWindow(hwnd)) placeAt(hwnd, r, 0);
}

int barOf(LRESULT hit) { return hit == HTVSCROLL ? SB_VERT : SB_HORZ; }
UINT scrollMessage(LRESULT hit) { return hit == HTVSCROLL ? WM_VSCROLL : WM_HSCROLL; }

// The part of a bar under a screen point: SB_LINEUP / SB_LINEDOWN on the
// arrows, SB_PAGEUP / SB_PAGEDOWN on the trough, SB_THUMBTRACK on the thumb.
int scrollPartAt(const Window& w, int bar, POINT screen) {
    const ScrollGeometry g = scrollGeometry(w, bar);
    // The bar's geometry is compared with screen coordinates along its own axis: y for a vertical
    // bar, x for a horizontal one.
    const int at = bar == SB_VERT ? screen.y : screen.x;
    // The arrows are tested first, so they win over the trough and the thumb where a short bar
    // makes them overlap.
    if (at < g.start + scrollBarWidth) return SB_LINEUP;
    if (at >= g.end - scrollBarWidth) return SB_LINEDOWN;
    if (at < g.thumb) return SB_PAGEUP;
    if (at >= g.thumb + g.thumbLength) return SB_PAGEDOWN;
    return SB_THUMBTRACK;
}

// A held arrow repeats its notification: first scrollRepeatDelay ms after the
// press, then every scrollRepeatInterval ms of input time, while the cursor
// stays on the arrow inside the bar (cursor: where the event leaves it).
void repeatScrollArrow(Queue& q, DWORD now, POINT cursor) {
    InputState& in = q.input;
    if (in.ncWindow == nullptr || (in.ncHit != HTVSCROLL && in.ncHit != HTHSCROLL)) return;
    if (in.ncScrollPart != SB_LINEUP && in.ncScrollPart != SB_LINEDOWN) return;
    // Copied because the handlers called in the loop may end the gesture or start another one; the
    // loop stops as soon as ncWindow changes.
    const HWND hwnd = in.ncWindow;
    const LRESULT hit = in.ncHit;
    const int part = in.ncScrollPart;
    // The signed difference keeps working when the 32-bit clock wraps. For a press at 1000 the
    // first repeat is due at 1400, so an event at 1620 sends those due at 1400, 1500 and 1600 and
    // leaves 1700 pending.
    while (static_cast<std::int32_t>(now - in.ncRepeatAt) >= 0 && in.ncWindow == hwnd) {
        // Advanced before the notification, so a handler that retrieves input itself does not
        // repeat the same slot. Slots that fall due while the cursor is off the arrow are used up
        // silently and do not come in a burst later.
        in.ncRepeatAt += scrollRepeatInterval;
        WindowPtr w = findWindow(hwnd);
        if (w == nullptr) return;
        const bool onBar = send(hwnd, WM_NCHITTEST, 0, MAKELPARAM(cursor.x, cursor.y)) == hit;
        if (onBar && IsWindow(hwnd) && scrollPartAt(*w, barOf(hit), cursor) == part)
            send(hwnd, scrollMessage(hit), MAKEWPARAM(part, 0), 0);
        if (!IsWindow(hwnd)) return;
    }
}

// A press on a scroll bar: the part under it, and its notification.
bool pressScrollBar(Queue& q, Target t, const RawInput& e) {
    WindowPtr w = findWindow(t.hwnd);
    if (w == nullptr) return false;
    const int bar = barOf(t.hit);
    // A disabled bar starts no gesture, so the moves and the release that follow are handled as
    // ordinary mouse input.
    if (w->scroll[static_cast<std::size_t>(bar)].disabled) return false;
    const ScrollGeometry g = scrollGeometry(*w, bar);
    const int at = bar == SB_VERT ? e.point.y : e.point.x;
    const int part = scrollPartAt(*w, bar, e.point);
    InputState& in = q.input;
    // The gesture is recorded in full before the first notification, because the handler may look
    // at the bar or retrieve further input.
    in.ncRepeatAt = e.time + scrollRepeatDelay;
    in.ncWindow = t.hwnd;
    in.ncHit = t.hit;
    in.ncStart = e.point;
    in.ncScrollPart = part;
    // The distance from the thumb's start to the cursor. Pressing at 120 on a thumb that starts at
    // 100 keeps 20, so a drag to 150 asks for the position of a thumb starting at 130 and the
    // thumb does not jump.
    in.ncGrab = at - g.thumb;
    // Starting from the current position makes a release without a move report that position
    // unchanged.
    w->scroll[static_cast<std::size_t>(bar)].trackPos = w->scroll[static_cast<std::size_t>(bar)].pos;
    // Arrows and trough act on the press itself; the thumb reports only once it is dragged.
    if (part != SB_THUMBTRACK) send(t.hwnd, scrollMessage(t.hit), MAKEWPARAM(part, 0), 0);
    return true;
}

void dragScrollThumb(Queue& q, POINT p) {
    InputState& in = q.input;
    // While an arrow or the trough is held, moves do nothing here; a held arrow is served by
    // repeatScrollArrow.
    if (in.ncScrollPart != SB_THUMBTRACK) return;
    WindowPtr w = findWindow(in.ncWindow);
    if (w == nullptr) return;
    const int bar = barOf(in.ncHit);
    const int at = bar == SB_VERT ? p.y : p.x;
    const int pos = scrollPositionAt(*w, bar, at - in.ncGrab);
    // Stored before the message, which has room for just the low 16 bits of the position; the full
    // value stays in trackPos for the handler to read.
    w->scroll[static_cast<std::size_t>(bar)].trackPos = pos;
    send(in.ncWindow, scrollMessage(in.ncHit), MAKEWPARAM(SB_THUMBTRACK, static_cast<WORD>(pos)), 0);
}

bool pressNonClient(Queue& q, Target t, const RawInput& e) {
    if (t.hit == HTVSCROLL || t.hit == HTHSCROLL) return pressScrollBar(q, t, e);
    InputState& in = q.input;
    HWND hwnd = t.hwnd;
    // A caption drag moves the whole top-level window, even when the caption hit was reported by a
    // child.
    if (t.hit == HTCAPTION) hwnd = GetAncestor(t.hwnd, GA_ROOT);
    else if (t.hit != HTCLOSE && sizingEdge(t.hit) == 0) return false;
    WindowPtr w = findWindow(hwnd);
    if (w == nullptr) return false;
    in.ncWindow = hwnd;
    in.ncHit = t.hit;
    in.ncStart = e.point;
    // The starting rectangle for dragNonClient, in screen coordinates like the mouse points.
    in.ncRect = screenRect(*w);
    // Only sizing is bracketed by WM_ENTERSIZEMOVE and WM_EXITSIZEMOVE; dragging the caption sends
    // neither.
    if (sizingEdge(t.hit) != 0) send(hwnd, WM_ENTERSIZEMOVE);
    return true;
}

void releaseNonClient(Queue& q, const RawInput& e) {
    InputState& in = q.input;
    // The gesture ends before messages are sent, so input retrieved inside a handler is no longer
    // taken for a drag.
    HWND hwnd = std::exchange(in.ncWindow, nullptr);
    const LRESULT hit = std::exchange(in.ncHit, HTNOWHERE);
    if (hwnd == nullptr || !IsWindow(hwnd)) return;
    if (hit == HTCLOSE) {
        // The close box acts only if the button comes up over it; sliding off before the release
        // cancels the close.
        if (send(hwnd, WM_NCHITTEST, 0, MAKELPARAM(e.point.x, e.point.y)) == HTCLOSE)
            send(hwnd, WM_SYSCOMMAND, SC_CLOSE, MAKELPARAM(e.point.x, e.point.y));
    } else if (sizingEdge(hit) != 0) {
        send(hwnd, WM_EXITSIZEMOVE);
    } else if (hit == HTVSCROLL || hit == HTHSCROLL) {
        // A thumb drag ends with its final position and then SB_ENDSCROLL; arrows and trough send
        // SB_ENDSCROLL alone.
        if (in.ncScrollPart == SB_THUMBTRACK) {
            WindowPtr w = findWindow(hwnd);
            const int pos = w != nullptr ? w->scroll[static_cast<std::size_t>(barOf(hit))].trackPos : 0;
            send(hwnd, scrollMessage(hit), MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(pos)), 0);
        }
        if (IsWindow(hwnd)) send(hwnd, scrollMessage(hit), MAKEWPARAM(SB_ENDSCROLL, 0), 0);
    }
}

bool doubleClickOf(Queue& q, HWND hwnd, const RawInput& e) {
    InputState& in = q.input;
    WindowPtr w = findWindow(hwnd);
    const bool dblclks = w != nullptr && (w->windowClass->info.style & CS_DBLCLKS);
    // Both limits are inclusive: a press 500 ms after the first and 2 pixels away still pairs, 501
    // ms or 3 pixels does not. The unsigned time difference also holds across a wrap of the clock.
    const bool second = dblclks && in.clickWindow == hwnd && e.time - in.clickTime <= doubleClickTime &&
                        std::abs(e.point.x - in.clickPoint.x) <= doubleClickSlop &&
                        std::abs(e.point.y - in.clickPoint.y) <= doubleClickSlop;
    if (second) {
        // Forgetting the pair makes a third quick press count as a first click again, not as a
        // second double click.
        in.clickWindow = nullptr;
        return true;
    }
    in.clickWindow = hwnd;
    in.clickTime = e.time;
    in.clickPoint = e.point;
    return false;
}

// Returns true when out holds a message to deliver, false when the event has been dealt with or
// dropped here.
bool convertMouse(Queue& q, const RawInput& e, MSG* out) {
    InputState& in = q.input;
    if (e.kind == RawInput::Kind::move) {
        // The visible cursor moves when the event is retrieved, not when it is injected, so
        // GetCursorPos agrees with the messages handled so far.
        SetCursorPos(e.point.x, e.point.y);
        noteMouseAt(q, e.point, e.time);
        // A gesture swallows the moves, so no WM_SETCURSOR or WM_MOUSEMOVE results from them.
        if (in.ncWindow != nullptr) {
            if (IsWindow(in.ncWindow)) dragNonClient(q, e.point);
            return false;
        }
    }
    if (e.kind == RawInput::Kind::release && in.ncWindow != nullptr) {
        releaseNonClient(q, e);
        return false;
    }
    Target t = mouseTarget(q, e.point);
    if (t.hwnd == nullptr) return false;
    const bool left = e.button == 0;
    switch (e.kind) {
        case RawInput::Kind::move:
            // The cursor is settled before the move is delivered, and outside the client area this
            // message is the only result of a move.
            send(t.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(t.hwnd), MAKELPARAM(t.hit, WM_MOUSEMOVE));
            if (t.hit != HTCLIENT || !IsWindow(t.hwnd)) return false;
            *out = message(t.hwnd, WM_MOUSEMOVE, e.keys, clientPoint(t.hwnd, e.point), e);
            return true;
        case RawInput::Kind::press: {
            HWND top = GetAncestor(t.hwnd, GA_ROOT);
            // Activation precedes the press, so its handlers run first; they may destroy the
            // target, hence the test that follows.
            if (top != nullptr && top != in.active) SetActiveWindow(top);
            if (!IsWindow(t.hwnd)) return false;
            const UINT down = left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
            send(t.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(t.hwnd), MAKELPARAM(t.hit, down));
            if (!IsWindow(t.hwnd)) return false;
            if (t.hit != HTCLIENT) {
                if (left) pressNonClient(q, t, e);
                return false;
            }
            // The left test comes first, so right presses neither form double clicks nor disturb
            // the remembered click.
            const UINT msg = left && doubleClickOf(q, t.hwnd, e) ? WM_LBUTTONDBLCLK : down;
            *out = message(t.hwnd, msg, e.keys, clientPoint(t.hwnd, e.point), e);
            return true;
        }
        case RawInput::Kind::release:
            if (t.hit != HTCLIENT) return false;
            *out = message(t.hwnd, left ? WM_LBUTTONUP : WM_RBUTTONUP, e.keys, clientPoint(t.hwnd, e.point), e);
            return true;
        default: return false;
    }
}

}  // namespace

bool convertRawInput(Queue& q, MSG* out) {
    RawInput e;
    {
        std::lock_guard lock(q.mutex);
        if (q.raw.empty()) return false;
        e = q.raw.front();
        q.raw.pop_front();
    }
    const bool pointed = e.kind == RawInput::Kind::move || e.kind == RawInput::Kind::press ||
                         e.kind == RawInput::Kind::release || e.kind == RawInput::Kind::clock;
    // Overdue repeats go out before the event itself, so an arrow released at 1620 has sent its
    // repeats before the release ends the gesture. Keyboard, wheel and close box events do not
    // trigger repeats.
    if (pointed) repeatScrollArrow(q, e.time, e.point);
    switch (e.kind) {
        case RawInput::Kind::clock: return false;
        case RawInput::Kind::move:
        case RawInput::Kind::press:
        case RawInput::Kind::release: return convertMouse(q, e, out);
        case RawInput::Kind::wheel: {
            // The wheel follows the cursor, not the focus, unless a window holds the capture. Its
            // point stays in screen coordinates, unlike that of the other mouse messages.
            HWND target = q.capture != nullptr && IsWindow(q.capture) ? q.capture : windowAt(e.point);
            if (target == nullptr) return false;
            *out = message(target, WM_MOUSEWHEEL, MAKEWPARAM(e.keys, static_cast<WORD>(static_cast<SHORT>(e.delta))),
                           MAKELPARAM(static_cast<WORD>(e.point.x), static_cast<WORD>(e.point.y)), e);
            return true;
        }
        case RawInput::Kind::keyDown:
        case RawInput::Kind::keyUp:
        case RawInput::Kind::character: {
            // Without a focus window the keyboard goes to the active window; with neither, the
            // event is dropped.
            HWND target = q.focus != nullptr ? q.focus : q.input.active;
            if (target == nullptr || !IsWindow(target)) return false;
            if (e.kind == RawInput::Kind::character) {
                *out = message(target, WM_CHAR, e.code, 1, e);
                return true;
            }
            const bool up = e.kind == RawInput::Kind::keyUp;
            const bool wasDown = (q.keys[e.code & 0xFF] & 0x80) != 0;
            // Alt makes system keys, Alt itself included.
            const bool system = e.code == VK_MENU || (e.keys & 0x10000) != 0;
            UINT msg = up ? (system ? WM_SYSKEYUP : WM_KEYUP) : (system ? WM_SYSKEYDOWN : WM_KEYDOWN);
            // The low part is a repeat count of 1, bit 30 says that the key was already down and
            // bit 31 marks a release. A first press gives 1, a press of a key already held gives
            // 0x40000001.
            LPARAM lParam = 1 | (wasDown ? (1L << 30) : 0) | (up ? (1L << 31) : 0);
            *out = message(target, msg, e.code, lParam, e);
            return true;
        }
        case RawInput::Kind::closeBox:
            // Asks for the close directly, without a hit test or a press, so it works wherever the
            // cursor is.
            if (IsWindow(e.hwnd)) send(e.hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            return false;
    }
    return false;
}

void checkMouseLeave(Queue& q) {
    HWND tracked = q.input.trackLeave;
    if (tracked == nullptr) return;
    // A destroyed window is forgotten silently, while one that was merely hidden still gets its
    // WM_MOUSELEAVE.
    if (!IsWindow(tracked)) {
        q.input.trackLeave = nullptr;
    } else if (!IsWindowVisible(tracked)) {
        endLeaveTracking(q, inputTime());
    }
}

// Drops the handles that later input would otherwise act on. A tracked window is left to
// checkMouseLeave, which notices by itself that the handle is gone.
void forgetInputWindow(Queue& q, HWND hwnd) {
    InputState& in = q.input;
    if (in.active == hwnd) in.active = nullptr;
    if (in.clickWindow == hwnd) in.clickWindow = nullptr;
    if (in.ncWindow == hwnd) in.ncWindow = nullptr;
}

LRESULT defaultHitTest(HWND hwnd, POINT p) {
    WindowPtr w = findWindow(hwnd);
    if (w == nullptr) return HTNOWHERE;
    const RECT r = screenRect(*w);
    if (!contains(r, p)) return HTNOWHERE;
    const RECT client = screenClient(*w);
    // The client area is tested first, so the rest of the function only sorts out points on the
    // frame, the caption and the bars.
    if (contains(client, p)) return HTCLIENT;
    const int frame = frameOf(w->style);
    const RECT inner{r.left + frame, r.top + frame, r.right - frame, r.bottom - frame};
    if (!contains(inner, p)) {
        if (!(w->style & WS_THICKFRAME)) return HTBORDER;
        // Corners reach 16 pixels along each edge although the frame is 8 thick. For a window at
        // (100, 100), the point (105, 112) is on the left frame and above 116, so it answers
        // HTTOPLEFT.
        const bool left = p.x < r.left + cornerSize, right = p.x >= r.right - cornerSize;
        const bool top = p.y < r.top + cornerSize, bottom = p.y >= r.bottom - cornerSize;
        if (p.y < inner.top) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
        if (p.y >= inner.bottom) return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
        if (p.x < inner.left) return top ? HTTOPLEFT : bottom ? HTBOTTOMLEFT : HTLEFT;
        return top ? HTTOPRIGHT : bottom ? HTBOTTOMRIGHT : HTRIGHT;
    }
    // WS_CAPTION is two bits, one of which is WS_BORDER, so the whole mask has to be present; a
    // plain bordered window has no caption.
    if ((w->style & WS_CAPTION) == WS_CAPTION && p.y < inner.top + captionHeight) {
        if ((w->style & WS_SYSMENU) && p.x >= inner.right - closeBoxSize) return HTCLOSE;
        return HTCAPTION;
    }
    // The bars lie just outside the client rectangle, along its right and bottom edges. The square
    // where the two meet belongs to neither and falls through to HTNOWHERE.
    if ((w->style & WS_VSCROLL) && p.x >= client.right && p.x < client.right + scrollBarWidth && p.y >= client.top &&
        p.y < client.bottom)
        return HTVSCROLL;
    if ((w->style & WS_HSCROLL) && p.y >= client.bottom && p.y < client.bottom + scrollBarWidth &&
        p.x >= client.left && p.x < client.right)
        return HTHSCROLL;
    return HTNOWHERE;
}

LRESULT defaultSetCursor(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    WindowPtr w = findWindow(hwnd);
    if (w == nullptr) return FALSE;
    // The parent is asked first and can settle the cursor by answering TRUE. If it also ends up
    // here it may set its own cursor and answer FALSE, and the child's choice then replaces it.
    if (isChildWindow(*w) && SendMessageW(w->parent, WM_SETCURSOR, wParam, lParam) != FALSE) return TRUE;
    // Read as a signed word because some hit-test codes, such as HTTRANSPARENT, are negative.
    const auto hit = static_cast<SHORT>(LOWORD(static_cast<std::uint64_t>(lParam)));
    if (hit == HTCLIENT) {
        // A class without a cursor leaves the one shown in place, so the window can set its own.
        if (HCURSOR cursor = w->windowClass->info.hCursor) SetCursor(cursor);
    } else {
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    }
    return FALSE;
}

}  // namespace plat::win32::detail

using namespace plat::win32::detail;

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track) {
    if (track == nullptr || track->cbSize != sizeof(TRACKMOUSEEVENT) || (track->dwFlags & TME_HOVER)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Queue& q = currentQueue();
    if (track->dwFlags & TME_CANCEL) {
        // Cancelling affects only the window that is tracked now; a request for another window
        // changes nothing and still succeeds.
        if ((track->dwFlags & TME_LEAVE) && q.input.trackLeave == track->hwndTrack) q.input.trackLeave = nullptr;
        return TRUE;
    }
    if (!(track->dwFlags & TME_LEAVE)) return TRUE;
    if (findOwnWindow(track->hwndTrack) == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    q.input.trackLeave = track->hwndTrack;
    POINT p;
    GetCursorPos(&p);
    // Checked at once: if the cursor is already elsewhere, WM_MOUSELEAVE is posted without waiting
    // for the next move.
    noteMouseAt(q, p, inputTime());
    return TRUE;
}

HWND SetActiveWindow(HWND hwnd) {
    Queue& q = currentQueue();
    HWND top = nullptr;
    if (hwnd != nullptr) {
        if (findOwnWindow(hwnd) == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        top = GetAncestor(hwnd, GA_ROOT);
    }
    HWND old = q.input.active;
    if (old == top) return old;
    // Set before the messages, so handlers that ask see the new window, and a nested call for the
    // same window returns early.
    q.input.active = top;
    if (old != nullptr && IsWindow(old)) send(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(top));
    // The WM_ACTIVATE handler of the old window may have activated yet another one; this window is
    // then no longer active and is not told that it is.
    if (top != nullptr && IsWindow(top) && q.input.active == top)
        send(top, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
    return old;
}

HWND GetActiveWindow() { return currentQueue().input.active; }

BOOL SetForegroundWindow(HWND hwnd) {
    if (findOwnWindow(hwnd) == nullptr) return FALSE;
    SetActiveWindow(hwnd);
    return TRUE;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

SHORT GetAsyncKeyState(int virtualKey) {
    // asyncKeys changes at injection, so this sees a key or button whose message is still waiting
    // in the queue.
    return (currentQueue().input.asyncKeys[static_cast<std::size_t>(virtualKey) & 0xFF] & 0x80) ? SHORT(0x8000) : 0;
}

namespace plat::win32::testing {
namespace {

WPARAM keysNow(const InputState& in) {
    WPARAM keys = 0;
    if (in.asyncKeys[VK_LBUTTON] & 0x80) keys |= MK_LBUTTON;
    if (in.asyncKeys[VK_RBUTTON] & 0x80) keys |= MK_RBUTTON;
    if (in.asyncKeys[VK_SHIFT] & 0x80) keys |= MK_SHIFT;
    if (in.asyncKeys[VK_CONTROL] & 0x80) keys |= MK_CONTROL;
    return keys;
}

void inject(RawInput e) {
    Queue& q = currentQueue();
    // Each injected event takes 1 ms of its own, so their timestamps differ and follow the order
    // of injection.
    advanceInputTime(1);
    e.time = inputTime();
    if (!q.input.positionKnown) {
        GetCursorPos(&q.input.position);
        q.input.positionKnown = true;
    }
    // position is where the injected moves have brought the mouse, possibly ahead of the cursor
    // shown. Other events are stamped with it, so a press after moveTo lands on the new point even
    // if the move has not been retrieved.
    if (e.kind == RawInput::Kind::move) q.input.position = e.point;
    else e.point = q.input.position;
    {
        std::lock_guard lock(q.mutex);
        q.raw.push_back(e);
        ++q.generation;
    }
    q.arrived.notify_all();
}

void button(Input::Button b, bool down) {
    InputState& in = currentQueue().input;
    BYTE& state = in.asyncKeys[b == Input::Button::left ? VK_LBUTTON : VK_RBUTTON];
    // Changed before keysNow is called, so a press carries its own button flag and a release no
    // longer does.
    state = down ? BYTE(0x80) : BYTE(0);
    RawInput e{down ? RawInput::Kind::press : RawInput::Kind::release};
    e.button = b == Input::Button::left ? 0 : 1;
    e.keys = keysNow(in);
    inject(e);
}

void keyEvent(UINT vk, bool down) {
    InputState& in = currentQueue().input;
    in.asyncKeys[vk & 0xFF] = down ? BYTE(0x80) : BYTE(0);
    RawInput e{down ? RawInput::Kind::keyDown : RawInput::Kind::keyUp};
    e.code = vk;
    // Alt travels as 0x10000, above the 16 bits of the MK flags. When Alt itself is released the
    // bit is already clear, which is why convertRawInput also tests for VK_MENU.
    e.keys = keysNow(in) | ((in.asyncKeys[VK_MENU] & 0x80) ? 0x10000 : 0);
    inject(e);
}

}  // namespace

void Input::moveTo(POINT screen) {
    RawInput e{RawInput::Kind::move};
    e.point = screen;
    e.keys = keysNow(currentQueue().input);
    inject(e);
}

void Input::press(Button b) { button(b, true); }
void Input::release(Button b) { button(b, false); }

void Input::click(POINT screen, Button b) {
    moveTo(screen);
    press(b);
    release(b);
}

// The two presses are 3 ms apart by the input clock (release, move, press), well within the
// double-click time.
void Input::doubleClick(POINT screen) {
    click(screen);
    click(screen);
}

void Input::wheel(int delta) {
    RawInput e{RawInput::Kind::wheel};
    e.delta = delta;
    e.keys = keysNow(currentQueue().input);
    inject(e);
}

void Input::keyDown(UINT vk) { keyEvent(vk, true); }
void Input::keyUp(UINT vk) { keyEvent(vk, false); }

void Input::key(UINT vk) {
    keyDown(vk);
    keyUp(vk);
}

void Input::type(std::u16string_view text) {
    for (char16_t c : text) {
        UINT vk = 0;
        bool shift = false;
        // The first pass looks for the character without Shift, the second with it, so a key that
        // gives it unshifted is preferred. Key 0 is not tried because vk == 0 means not found.
        for (int pass = 0; pass < 2 && vk == 0; ++pass) {
            for (UINT k = 1; k < 256; ++k) {
                if (keyCharacter(k, pass == 1, false) == c) {
                    vk = k;
                    shift = pass == 1;
                    break;
                }
            }
        }
        if (vk == 0) {
            // A character that no key produces is queued directly and arrives as WM_CHAR without
            // key messages around it.
            RawInput e{RawInput::Kind::character};
            e.code = c;
            inject(e);
            continue;
        }
        const bool shiftHeld = (currentQueue().input.asyncKeys[VK_SHIFT] & 0x80) != 0;
        // Shift is pressed and released around the key only if it is not already held, so a Shift
        // held by the test stays down. A shifted character otherwise takes four events.
        if (shift && !shiftHeld) keyDown(VK_SHIFT);
        key(vk);
        if (shift && !shiftHeld) keyUp(VK_SHIFT);
    }
}

void Input::advanceTime(DWORD ms) {
    // The clock moves now; the marker lets a held scroll-bar arrow repeat
    // at retrieval, in order with the other input.
    advanceInputTime(ms);
    RawInput e{RawInput::Kind::clock};
    e.time = inputTime();
    // Stamped with the injected position, so the repeat check uses the place where the earlier
    // moves leave the cursor.
    e.point = Input::cursorPos();
    Queue& q = currentQueue();
    std::lock_guard lock(q.mutex);
    q.raw.push_back(e);
}

POINT Input::cursorPos() {
    InputState& in = currentQueue().input;
    // Until input has been injected or this was called, the position is taken from the real
    // cursor; afterwards the injected one is returned.
    if (!in.positionKnown) {
        GetCursorPos(&in.position);
        in.positionKnown = true;
    }
    return in.position;
}

void Input::closeBox(HWND hwnd) {
    RawInput e{RawInput::Kind::closeBox};
    e.hwnd = hwnd;
    inject(e);
}

}  // namespace plat::win32::testing
