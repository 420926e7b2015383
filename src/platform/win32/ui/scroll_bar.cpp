/*
 * Keeps the range, page and position of a window's two standard scroll bars consistent, and
 * converts between positions and pixels. Setters find the state with stateOf, store into it and
 * clamp it; a change of range or page may then show or hide the bar, which changes the window's
 * style and its client area. scrollGeometry and scrollPositionAt are inverses built on the same
 * layout (an arrow, the trough, an arrow), so they have to change together.
 */
#include "platform/win32/ui/scroll_bar.h"

#include <algorithm>

#include "platform/win32/base/last_error.h"
#include "platform/win32/ui/geometry.h"
#include "platform/win32/ui/paint.h"
#include "platform/win32/ui/window.h"
#include "platform/win32/ui/window_record.h"

namespace plat::win32::detail {
namespace {

// Also the length taken by the arrow at each end. window.cpp subtracts its own constant of the
// same value from the client area, so the two must agree.
constexpr int barWidth = 17;
constexpr int minimumThumb = 8;

// The position at which the last page ends exactly at max: range 0..99 with page 10 gives 99 - 9 =
// 90. Pages 0 and 1 both give max. The result is never below min, which std::clamp needs from its
// bounds.
int lastPosition(const ScrollBarState& s) {
    return std::max(s.min, s.max - std::max(static_cast<int>(s.page) - 1, 0));
}

// The page is settled before the position, because lastPosition reads it. Range 0..99 with page
// 200 becomes page 100, and the position can then only be 0.
void clamp(ScrollBarState& s) {
    const long long size = static_cast<long long>(s.max) - s.min + 1;
    // An inverted range such as 10..5 (size -4) gets no page, and its position becomes min.
    if (size <= 0) s.page = 0;
    else if (s.page > size) s.page = static_cast<UINT>(size);
    s.pos = std::clamp(s.pos, s.min, lastPosition(s));
}

DWORD styleOf(int bar) { return bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL; }

// Shows or hides the bar through the style and a new frame.
void showBar(HWND hwnd, Window& w, int bar, bool show) {
    const DWORD flag = styleOf(bar);
    // Returns early when nothing changes, so repeated calls cause no new frame.
    if (((w.style & flag) != 0) == show) return;
    if (show) w.style |= flag;
    else w.style &= ~flag;
    // The style bit alone leaves the client rectangle as it was; SWP_FRAMECHANGED has it
    // calculated again.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void redrawBar(HWND hwnd) { RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE); }

}  // namespace

// Example: a vertical bar of length 200 starting at 0, range 0..99, page 10, position 45. The
// trough is 200 - 34 = 166, the thumb 166 * 10 / 100 = 16 long, and it starts at 17 + 150 * 45 /
// 90 = 92.
ScrollGeometry scrollGeometry(const Window& w, int bar) {
    const POINT origin = clientOrigin(w);
    const int length = bar == SB_VERT ? w.client.bottom - w.client.top : w.client.right - w.client.left;
    ScrollGeometry g;
    g.start = bar == SB_VERT ? origin.y : origin.x;
    g.end = g.start + length;
    const ScrollBarState& s = w.scroll[static_cast<std::size_t>(bar)];
    const int trough = std::max(0, length - 2 * barWidth);
    const long long size = static_cast<long long>(s.max) - s.min + 1;
    // The trough is the outer limit: in a very short bar the thumb shrinks below the minimum, down
    // to 0.
    g.thumbLength = std::min(trough, std::max(minimumThumb, size > 0 ? static_cast<int>(trough * static_cast<long long>(s.page) / size) : 0));
    const int span = lastPosition(s) - s.min;
    g.thumb = g.start + barWidth +
              (span > 0 ? static_cast<int>(static_cast<long long>(trough - g.thumbLength) * (s.pos - s.min) / span) : 0);
    return g;
}

// With the numbers of scrollGeometry's example, a thumb at 92 is at offset 75 of 150, and (75 * 90
// + 75) / 150 gives 45 again. Adding room / 2 rounds to the nearest position.
int scrollPositionAt(const Window& w, int bar, int thumbStart) {
    const ScrollGeometry g = scrollGeometry(w, bar);
    const ScrollBarState& s = w.scroll[static_cast<std::size_t>(bar)];
    const int room = (g.end - g.start) - 2 * barWidth - g.thumbLength;
    const int span = lastPosition(s) - s.min;
    // Without room or span there is nothing to choose from, and the division below would be by
    // zero.
    if (room <= 0 || span <= 0) return s.min;
    const int offset = std::clamp(thumbStart - (g.start + barWidth), 0, room);
    return s.min + static_cast<int>((static_cast<long long>(offset) * span + room / 2) / room);
}

}  // namespace plat::win32::detail

using namespace plat::win32::detail;

namespace {

// The result points into the record that w holds, so the caller must keep w for as long as it uses
// the pointer. The bar is checked because it serves as array index.
ScrollBarState* stateOf(HWND hwnd, int bar, WindowPtr& w) {
    w = findOwnWindow(hwnd);
    if (w == nullptr || (bar != SB_HORZ && bar != SB_VERT)) {
        SetLastError(w == nullptr ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return &w->scroll[static_cast<std::size_t>(bar)];
}

}  // namespace

int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw) {
    WindowPtr w;
    ScrollBarState* s = stateOf(hwnd, bar, w);
    if (s == nullptr || info == nullptr || info->cbSize != sizeof(SCROLLINFO)) return 0;
    if (info->fMask & SIF_RANGE) {
        s->min = info->nMin;
        s->max = info->nMax;
    }
    if (info->fMask & SIF_PAGE) s->page = info->nPage;
    if (info->fMask & SIF_POS) s->pos = info->nPos;
    clamp(*s);
    // After clamping, a page equal to the range's size means everything fits: 0..99 needs a bar
    // with page 99, none with page 100.
    const bool needed = s->max > s->min && static_cast<long long>(s->max) - s->min + 1 > s->page;
    const bool keep = (info->fMask & SIF_DISABLENOSCROLL) != 0;
    // Setting just the position neither shows nor hides the bar, and leaves its disabled state
    // alone.
    if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
        // Replaces whatever EnableScrollBar stored before.
        s->disabled = !needed && keep;
        showBar(hwnd, *w, bar, needed || keep);
    }
    // Showing the bar sends messages whose handlers may destroy the window. w keeps the state
    // readable for the return below.
    if (redraw && IsWindow(hwnd)) redrawBar(hwnd);
    return s->pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
    WindowPtr w;
    ScrollBarState* s = stateOf(hwnd, bar, w);
    if (s == nullptr || info == nullptr || info->cbSize != sizeof(SCROLLINFO)) return FALSE;
    if (info->fMask & SIF_RANGE) {
        info->nMin = s->min;
        info->nMax = s->max;
    }
    if (info->fMask & SIF_PAGE) info->nPage = s->page;
    if (info->fMask & SIF_POS) info->nPos = s->pos;
    if (info->fMask & SIF_TRACKPOS) info->nTrackPos = s->trackPos;
    return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
    WindowPtr w;
    ScrollBarState* s = stateOf(hwnd, bar, w);
    if (s == nullptr) return 0;
    const int previous = s->pos;
    s->pos = pos;
    clamp(*s);
    if (redraw) redrawBar(hwnd);
    return previous;
}

int GetScrollPos(HWND hwnd, int bar) {
    WindowPtr w;
    ScrollBarState* s = stateOf(hwnd, bar, w);
    return s != nullptr ? s->pos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw) {
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE, min, max, 0, 0, 0};
    WindowPtr w;
    // Checked here because SetScrollInfo's result of 0 can be a position as well as a failure.
    if (stateOf(hwnd, bar, w) == nullptr) return FALSE;
    SetScrollInfo(hwnd, bar, &info, redraw);
    return TRUE;
}

// Holds until the next SetScrollInfo with a range or page, which decides again by need.
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    WindowPtr w;
    if (stateOf(hwnd, bar, w) == nullptr) return FALSE;
    showBar(hwnd, *w, bar, show != FALSE);
    return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
    WindowPtr w;
    ScrollBarState* s = stateOf(hwnd, static_cast<int>(bar), w);
    if (s == nullptr) return FALSE;
    s->disabled = arrows == ESB_DISABLE_BOTH;
    redrawBar(hwnd);
    return TRUE;
}
