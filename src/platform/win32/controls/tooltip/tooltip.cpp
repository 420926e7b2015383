/*
 * Keeps, for each tooltip window, a list of tools and shows the text of the one the cursor rests
 * on. Mouse messages reach relay through TTM_RELAYEVENT, sent by the program or by subclassProc on
 * behalf of a subclassed tool window. relay turns the message into a screen point, looks up the
 * tool there and either restarts the delay or lets showIfDue show the tip. A resting cursor sends
 * no messages, so showDueToolTips has to be called from outside for the tip to appear on time.
 * Tool removal goes through forgetTool, which keeps the current index and the subclass lists in
 * step with the tools.
 */
#include "platform/win32/controls/tooltip/tooltip.h"
#include "platform/win32/controls/tooltip/tooltip_testing.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/win32/ui.h"

namespace {

constexpr int kPadding = 4;
constexpr int kBelowCursor = 20;

// One registered area, known by the pair owner and id. With TTF_IDISHWND the id is itself a window
// handle and rect is not used; otherwise rect is in client coordinates of the owner.
struct Tool {
    UINT flags = 0;
    HWND owner = nullptr;
    UINT_PTR id = 0;
    RECT rect{};
    std::u16string text;
};

// The state of one tip window. current is an index into tools, or -1, so code that erases a tool
// must adjust it; since has meaning only while current is not -1.
struct TipState {
    std::vector<Tool> tools;
    bool active = true;
    int current = -1;    // the tool under the cursor
    DWORD since = 0;     // when it became current
    bool shown = false;
    bool popped = false;  // a press hid it: no show until the tool changes
};

std::map<HWND, std::unique_ptr<TipState>>& states() { return plat::win32::windowStates<TipState>(); }
TipState* stateOf(HWND hwnd) { return plat::win32::findWindowState<TipState>(hwnd); }

// Tool windows whose mouse messages go to tooltips first.
struct Subclass {
    // The procedure that was in place before subclassProc; messages are passed on to it.
    WNDPROC previous = nullptr;
    // One entry for each tool added, so a tip with two tools on this window is listed twice.
    std::vector<HWND> tips;
};

std::map<HWND, Subclass>& subclasses() {
    // Per thread, because a window's messages are handled on the thread that created it.
    thread_local std::map<HWND, Subclass> map;
    return map;
}

// FillRect accepts a system colour index plus one in place of a brush handle. The one added keeps
// colour 0 from looking like a null handle, and there is no brush to delete.
HBRUSH sysBrush(int index) { return reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(index + 1)); }

bool isMouseMessage(UINT message) {
    // WM_MOUSELEAVE lies outside the WM_MOUSEFIRST to WM_MOUSELAST range and has to be named
    // separately.
    return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_MOUSELEAVE;
}

bool isPress(UINT message) {
    return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == 0x0207 /* WM_MBUTTONDOWN */ ||
           message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK;
}

// The right and bottom edges are outside, so two tools that touch never both claim the same pixel.
bool contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The tool's area in screen coordinates.
RECT screenRect(const Tool& t) {
    RECT r{};
    if (t.flags & TTF_IDISHWND) {
        GetWindowRect(reinterpret_cast<HWND>(t.id), &r);
        return r;
    }
    POINT a{t.rect.left, t.rect.top}, b{t.rect.right, t.rect.bottom};
    ClientToScreen(t.owner, &a);
    ClientToScreen(t.owner, &b);
    return RECT{a.x, a.y, b.x, b.y};
}

// The window tested is the tool's own with TTF_IDISHWND, else the owner. A tool that is hidden or
// whose window is gone cannot be hit or shown, though it stays in the list.
bool toolLive(const Tool& t) {
    HWND window = (t.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.id) : t.owner;
    return window != nullptr && IsWindow(window) && IsWindowVisible(window);
}

// Where tools overlap, the one earliest in the list wins. Gives -1 when no live tool is under the
// point.
int toolAt(const TipState& s, POINT screen) {
    for (int i = 0; i < static_cast<int>(s.tools.size()); ++i) {
        const Tool& t = s.tools[static_cast<std::size_t>(i)];
        if (toolLive(t) && contains(screenRect(t), screen)) return i;
    }
    return -1;
}

int findTool(const TipState& s, HWND owner, UINT_PTR id) {
    for (int i = 0; i < static_cast<int>(s.tools.size()); ++i)
        if (s.tools[static_cast<std::size_t>(i)].owner == owner && s.tools[static_cast<std::size_t>(i)].id == id) return i;
    return -1;
}

void hide(HWND tip, TipState& s) {
    if (!s.shown) return;
    s.shown = false;
    ShowWindow(tip, SW_HIDE);
}

// Sizes the tip to the current tool's text, places it and shows it without taking the focus. Does
// nothing while the tip is already shown, so a caller that wants new text or a new size must call
// hide first.
void show(HWND tip, TipState& s) {
    if (s.current < 0 || s.shown) return;
    const Tool& t = s.tools[static_cast<std::size_t>(s.current)];
    if (t.text.empty()) return;
    SIZE size{0, 0};
    if (HDC dc = GetDC(tip)) {
        HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        RECT measure{0, 0, 0, 0};
        DrawTextW(dc, t.text.c_str(), static_cast<int>(t.text.size()), &measure, DT_CALCRECT | DT_NOPREFIX);
        size = {measure.right - measure.left, measure.bottom - measure.top};
        SelectObject(dc, old);
        ReleaseDC(tip, dc);
    }
    // Padding goes on both sides: text measuring 60 by 13 gives a window of 68 by 21. paint insets
    // by the same amount and uses the same font, so the text fits exactly.
    const int width = size.cx + 2 * kPadding;
    const int height = size.cy + 2 * kPadding;
    POINT at{};
    if (t.flags & TTF_CENTERTIP) {
        const RECT r = screenRect(t);
        // Centred under the tool: for a tool from x = 100 to 200 and a width of 68, the left edge
        // is (300 - 68) / 2 = 116.
        at = {(r.left + r.right - width) / 2, r.bottom};
    } else {
        GetCursorPos(&at);
        at.y += kBelowCursor;
    }
    s.shown = true;
    SetWindowPos(tip, HWND_TOPMOST, at.x, at.y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(tip, nullptr, TRUE);
}

// Reached both from relay and from showDueToolTips. The tool is checked again because its window
// may have been hidden or destroyed since the cursor came to rest on it.
void showIfDue(HWND tip, TipState& s) {
    if (!s.active || s.shown || s.popped || s.current < 0) return;
    if (!toolLive(s.tools[static_cast<std::size_t>(s.current)])) return;
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 is
    // 0x200, or 512 ms, which is past the delay.
    if (GetTickCount() - s.since >= kToolTipDelay) show(tip, s);
}

void relay(HWND tip, TipState& s, const MSG& msg) {
    if (!s.active || !isMouseMessage(msg.message)) return;
    // A press ends here without a hit test, so current stays as it is and popped holds the tip
    // back until the cursor reaches another tool or leaves this one.
    if (isPress(msg.message)) {
        hide(tip, s);
        s.popped = true;
        return;
    }
    POINT screen{};
    if (msg.message == WM_MOUSELEAVE || msg.hwnd == nullptr || !IsWindow(msg.hwnd)) {
        // A leave message carries no position, and without a valid window client coordinates
        // cannot be converted, so the real cursor position is used.
        GetCursorPos(&screen);
    } else {
        screen = {GET_X_LPARAM(static_cast<std::uint64_t>(msg.lParam)), GET_Y_LPARAM(static_cast<std::uint64_t>(msg.lParam))};
        // WM_MOUSEWHEEL already carries screen coordinates; converting them would shift the point
        // by the window's origin.
        if (msg.message != WM_MOUSEWHEEL) ClientToScreen(msg.hwnd, &screen);
    }
    const int tool = toolAt(s, screen);
    // Moving off all tools counts as a change too, with tool -1. The first message over a new tool
    // only starts the clock; a later message or the timer shows the tip.
    if (tool != s.current) {
        hide(tip, s);
        s.current = tool;
        s.since = GetTickCount();
        s.popped = false;
        return;
    }
    showIfDue(tip, s);
}

void forgetTool(HWND tip, TipState& s, int index);

// Stands in for the procedure of a tool window. Tips see a mouse message before the window does,
// and every message for a subclassed window still goes on to the previous procedure.
LRESULT subclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto it = subclasses().find(hwnd);
    if (it == subclasses().end()) return DefWindowProcW(hwnd, message, wParam, lParam);
    // Copied out, because WM_NCDESTROY erases the entry before the last line needs it.
    const WNDPROC previous = it->second.previous;
    if (isMouseMessage(message)) {
        MSG msg{hwnd, message, wParam, lParam, GetTickCount(), {0, 0}};
        GetCursorPos(&msg.pt);
        // A copy, since handling a relayed message may add or remove tools and so change the list
        // during the loop.
        const std::vector<HWND> tips = it->second.tips;
        for (HWND tip : tips)
            if (IsWindow(tip)) SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
    }
    if (message == WM_NCDESTROY) {
        // The window goes: its tools go with it.
        const std::vector<HWND> tips = it->second.tips;
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        // Erased before the tools are forgotten, so removeSubclass finds no entry for this window
        // and leaves it alone.
        subclasses().erase(hwnd);
        for (HWND tip : tips) {
            TipState* s = stateOf(tip);
            if (s == nullptr) continue;
            // Backwards, because forgetTool erases the element and moves the later ones down.
            for (int i = static_cast<int>(s->tools.size()) - 1; i >= 0; --i) {
                const Tool& t = s->tools[static_cast<std::size_t>(i)];
                if (t.owner == hwnd || ((t.flags & TTF_IDISHWND) && reinterpret_cast<HWND>(t.id) == hwnd))
                    forgetTool(tip, *s, i);
            }
        }
    }
    return CallWindowProcW(previous, hwnd, message, wParam, lParam);
}

HWND subclassWindow(const Tool& t) { return (t.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.id) : t.owner; }

// The first tool on a window installs subclassProc; later ones, from this tip or another, only add
// to the list.
void addSubclass(HWND tip, HWND window) {
    if (window == nullptr || !IsWindow(window)) return;
    auto it = subclasses().find(window);
    if (it == subclasses().end()) {
        Subclass sub;
        sub.previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
        it = subclasses().emplace(window, sub).first;
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&subclassProc));
    }
    it->second.tips.push_back(tip);
}

void removeSubclass(HWND tip, HWND window) {
    auto it = subclasses().find(window);
    if (it == subclasses().end()) return;
    auto& tips = it->second.tips;
    // Takes out a single entry, so other tools of the same tip on this window keep getting
    // messages.
    if (auto pos = std::find(tips.begin(), tips.end(), tip); pos != tips.end()) tips.erase(pos);
    if (!tips.empty()) return;
    // Only undone while no one subclassed the window after us.
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)) == &subclassProc) {
        // Otherwise the entry stays with an empty list, because the later subclass may still call
        // subclassProc, which needs the previous procedure.
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.previous));
        subclasses().erase(it);
    }
}

void forgetTool(HWND tip, TipState& s, int index) {
    // A copy, because the erase below would leave a reference pointing at another tool.
    const Tool t = s.tools[static_cast<std::size_t>(index)];
    if (t.flags & TTF_SUBCLASS) removeSubclass(tip, subclassWindow(t));
    s.tools.erase(s.tools.begin() + index);
    if (s.current == index) {
        hide(tip, s);
        s.current = -1;
    } else if (s.current > index) {
        // The same tool stays current: with current 3, removing index 1 makes it 2.
        --s.current;
    }
}

void paint(HWND tip, const TipState& s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(tip, &ps);
    if (dc == nullptr) return;
    RECT client;
    GetClientRect(tip, &client);
    FillRect(dc, &client, sysBrush(COLOR_INFOBK));
    FrameRect(dc, &client, sysBrush(COLOR_WINDOWFRAME));
    if (s.current >= 0) {
        const std::u16string& text = s.tools[static_cast<std::size_t>(s.current)].text;
        HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
        RECT r{client.left + kPadding, client.top + kPadding, client.right - kPadding, client.bottom - kPadding};
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_LEFT | DT_TOP | DT_NOPREFIX);
        SelectObject(dc, old);
    }
    EndPaint(tip, &ps);
}

LRESULT tipProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    TipState* s = stateOf(hwnd);
    // Messages that arrive before WM_CREATE or after WM_NCDESTROY have no state and get default
    // handling.
    if (s == nullptr && message != WM_CREATE) return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
        case WM_CREATE: states()[hwnd] = std::make_unique<TipState>(); return 0;
        case WM_DESTROY:
            // Takes this tip out of the tool windows' lists while its state still exists; the
            // state goes later, at WM_NCDESTROY.
            for (int i = static_cast<int>(s->tools.size()) - 1; i >= 0; --i) forgetTool(hwnd, *s, i);
            return 0;
        case WM_NCDESTROY: states().erase(hwnd); return DefWindowProcW(hwnd, message, wParam, lParam);
        case TTM_ADDTOOLW: {
            const auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
            if (info == nullptr) return FALSE;
            Tool t;
            t.flags = info->uFlags;
            t.owner = info->hwnd;
            t.id = info->uId;
            t.rect = info->rect;
            if (info->lpszText != nullptr) t.text = info->lpszText;
            // Adding a known owner and id replaces the old tool. The new one goes to the end of
            // the list, and if the old one was current the delay starts over.
            if (const int existing = findTool(*s, t.owner, t.id); existing >= 0) forgetTool(hwnd, *s, existing);
            s->tools.push_back(t);
            if (t.flags & TTF_SUBCLASS) addSubclass(hwnd, subclassWindow(t));
            return TRUE;
        }
        case TTM_DELTOOLW: {
            const auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
            if (info == nullptr) return 0;
            if (const int i = findTool(*s, info->hwnd, info->uId); i >= 0) forgetTool(hwnd, *s, i);
            return 0;
        }
        case TTM_UPDATETIPTEXTW: {
            const auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
            if (info == nullptr) return 0;
            const int i = findTool(*s, info->hwnd, info->uId);
            if (i < 0) return 0;
            s->tools[static_cast<std::size_t>(i)].text = info->lpszText != nullptr ? info->lpszText : u"";
            if (i == s->current && s->shown) {
                // Hidden first because show ignores a tip already on screen; showing it again
                // measures the new text.
                hide(hwnd, *s);
                show(hwnd, *s);
            }
            return 0;
        }
        case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(s->tools.size());
        case TTM_RELAYEVENT:
            if (const auto* msg = reinterpret_cast<const MSG*>(lParam)) relay(hwnd, *s, *msg);
            return 0;
        case TTM_POP:
            hide(hwnd, *s);
            s->popped = true;
            return 0;
        case TTM_ACTIVATE:
            s->active = wParam != FALSE;
            if (!s->active) hide(hwnd, *s);
            return 0;
        case WM_MOUSEACTIVATE: return 3;  // MA_NOACTIVATE
        // Lets the mouse through to the window of the same thread below, so the tip does not take
        // messages from the tool it covers.
        case WM_NCHITTEST: return HTTRANSPARENT;
        // paint fills the whole client area, so erasing first would only add flicker.
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: paint(hwnd, *s); return 0;
        default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

namespace plat::win32 {

LPCWSTR toolTipClassName() {
    // A static local, so the class is registered once, on the first call.
    static const LPCWSTR registered = registerControlClass(u"tooltips_class32", tipProc);
    (void)registered;
    return u"tooltips_class32";
}

void showDueToolTips() {
    std::vector<HWND> tips;
    // Handles are gathered first and each state is looked up again, because showing a tip sends
    // messages that may create or destroy tips.
    for (const auto& [hwnd, state] : states()) tips.push_back(hwnd);
    for (HWND tip : tips)
        if (TipState* s = stateOf(tip)) showIfDue(tip, *s);
}

}  // namespace plat::win32

namespace plat::win32::testing {

std::optional<VisibleTooltip> visibleTooltip() {
    showDueToolTips();
    for (const auto& [hwnd, s] : states()) {
        // With several tips shown, the first in the map's handle order is returned.
        if (!s->shown || s->current < 0 || !IsWindowVisible(hwnd)) continue;
        const Tool& t = s->tools[static_cast<std::size_t>(s->current)];
        VisibleTooltip v;
        v.owner = t.owner;
        v.id = t.id;
        v.text = t.text;
        GetWindowRect(hwnd, &v.rect);
        return v;
    }
    return std::nullopt;
}

}  // namespace plat::win32::testing
