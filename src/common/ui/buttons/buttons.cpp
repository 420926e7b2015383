/*
 * Implements self-painted buttons on top of the native button control: push buttons, image check
 * boxes, a colour swatch and glyph buttons. WindowProc leaves click handling to the base control
 * and sends painting to paint, which calls drawBackground and then draws the caption or glyph over
 * it; derived classes bring their own backgrounds. The look follows from stateWord, which packs
 * enabled, pushed, hovered and checked into one number that picks palette entries or bitmap cells.
 * The integer kind selects font, colours and text placement. Hover is refreshed during background
 * erase, so repaints here ask for erasing too.
 */
#include "common/ui/buttons/buttons.h"

#include <algorithm>

#include "common/ui/style/style.h"
#include "platform/gdiplus/gdiplus.h"

namespace mui {
namespace {

void fill(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH b = CreateSolidBrush(colour);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

void frame(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH b = CreateSolidBrush(colour);
    FrameRect(dc, &r, b);
    DeleteObject(b);
}

}  // namespace

// ---- Button -------------------------------------------------------------------------

Button::Button() {
    // The zero width marks the size as not yet set; fitToWindow then takes it from the window.
    rect = {0, 0, 0, units(1.75)};
    flags |= 3;
}

Button::Button(KindTag, int k) : kind(k) {
    const int h = units(0.5);
    insets = {h, h, h, h};
}

// Does nothing without a window, so a state requested before creation is not remembered. An
// unchanged state is skipped to avoid a needless repaint.
void Button::enable(bool enabled) {
    if (m_hWnd == nullptr || (IsWindowEnabled() != FALSE) == enabled) return;
    EnableWindow(enabled ? TRUE : FALSE);
    Invalidate(TRUE);
}

bool Button::isCreated() const { return m_hWnd != nullptr; }

// Stores the caption without changing the window's own text; paint draws the stored one.
// RDW_UPDATENOW makes the repaint happen before the call returns.
void Button::setText(const std::u16string& caption) {
    text = caption;
    if (m_hWnd != nullptr) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// The stored caption wins. When it is empty, the window's own text is used, so a control whose
// caption was set elsewhere still shows it.
std::u16string Button::getText() const {
    if (!text.empty() || m_hWnd == nullptr) return text;
    const int n = GetWindowTextLengthW();
    // One extra character holds the terminator that GetWindowTextW writes; the resize below cuts
    // it off again.
    std::u16string t(static_cast<std::size_t>(n) + 1, u'\0');
    GetWindowTextW(t.data(), n + 1);
    t.resize(static_cast<std::size_t>(n));
    return t;
}

// Returns 1 to 4 for normal, hovered, pushed and disabled, plus 4 when checked. Disabled outranks
// pushed, and pushed outranks hovered. A checked, hovered button gives 4 * 1 + 2 = 6; without a
// window the result is 1.
int Button::stateWord() const {
    if (m_hWnd == nullptr) return 1;
    const auto state = static_cast<UINT>(::SendMessageW(m_hWnd, BM_GETSTATE, 0, 0));
    // The indeterminate state reads as checked: the strips have two rows.
    const int check = std::min<int>(static_cast<int>(state & 3u), 1);
    int base = 1;
    if (!IsWindowEnabled()) base = 4;
    else if (state & BST_PUSHED) base = 3;
    else if (hovered) base = 2;
    return 4 * check + base;
}

// Folds the checked row onto the unchecked one and counts from 0, so states 2 and 6 both give 1. A
// default push button in its normal state gets the extra offset 4.
int Button::colourOffset() const {
    int s = stateWord();
    if (s > 4) s -= 4;
    int d = s - 1;
    if (m_hWnd != nullptr && LOWORD(GetStyle()) == BS_DEFPUSHBUTTON && s == 1) d = 4;
    return d;
}

// Widens the nominal size to the caption but leaves the height alone. Measuring on the screen DC
// lets this work before the window exists.
SIZE Button::getSize() {
    SIZE size{rect.right - rect.left, rect.bottom - rect.top};
    const std::u16string caption = getText();
    if (caption.empty()) return size;
    HDC screen = ::GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, Style::font(Style::kDefaultFont));
    SIZE extent{0, 0};
    GetTextExtentPoint32W(screen, caption.c_str(), static_cast<int>(caption.size()), &extent);
    SelectObject(screen, old);
    ::ReleaseDC(nullptr, screen);
    size.cx = std::max(size.cx, extent.cx);
    return size;
}

void Button::create(const RECT& r, LayoutHost* parent) {
    // With the auto check box style the native control toggles itself on a click, and stateWord
    // reads the result back.
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (checkStyle() ? BS_AUTOCHECKBOX : BS_PUSHBUTTON);
    // The window text is left empty because paint takes the caption from text. The tab order
    // doubles as the control id.
    Create(u"", style, r, parent != nullptr ? parent->hostWindow() : nullptr, static_cast<UINT>(tabOrder));
}

// Takes the size from the window when the width is still 0, adding the insets on both sides. Once
// a width is set, later calls such as the one on a theme change alter nothing.
void Button::fitToWindow() {
    if (m_hWnd == nullptr || rect.right - rect.left != 0) return;
    RECT client;
    GetClientRect(&client);
    rect.right = rect.left + client.right + insets.left + insets.right;
    rect.bottom = rect.top + client.bottom + insets.top + insets.bottom;
}

void Button::PreSubclassWindow() {
    CButton::PreSubclassWindow();
    fitToWindow();
}

BOOL Button::PreTranslateMessage(MSG* msg) { return handleTabKey(msg) ? TRUE : CButton::PreTranslateMessage(msg); }

void Button::updateHover() {
    POINT p{};
    ::GetCursorPos(&p);
    ScreenToClient(&p);
    RECT client;
    GetClientRect(&client);
    // Right and bottom edges are exclusive, as usual for a RECT.
    hovered = p.x >= client.left && p.x < client.right && p.y >= client.top && p.y < client.bottom;
}

LRESULT Button::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            updateHover();
            if (kind >= 3 && kind <= 5) CButton::WindowProc(message, wParam, lParam);
            return 0;
        case WM_PAINT: paint(); return 0;
        case WM_LBUTTONDOWN: {
            // The base handler runs first so that the repaint shows the pushed state. It can also
            // run code that destroys the window, hence the check afterwards.
            const LRESULT r = CButton::WindowProc(message, wParam, lParam);
            if (m_hWnd != nullptr) Invalidate(TRUE);
            return r;
        }
        case WM_LBUTTONUP:
            // Invalidated before the base call, because that call can send the click to the
            // parent, whose handler may destroy this button. Nothing here touches the object
            // afterwards.
            Invalidate(TRUE);
            return CButton::WindowProc(message, wParam, lParam);
        case WM_MOUSEMOVE: {
            // The message carries client coordinates, while relayMouseMove is given screen
            // coordinates.
            POINT screen{GET_X_LPARAM(static_cast<std::uint64_t>(lParam)),
                         GET_Y_LPARAM(static_cast<std::uint64_t>(lParam))};
            ClientToScreen(&screen);
            relayMouseMove(screen);
            return CButton::WindowProc(message, wParam, lParam);
        }
        case WM_ENABLE: Invalidate(TRUE); return 0;
        case WM_SETFOCUS: {
            const LRESULT r = CButton::WindowProc(message, wParam, lParam);
            if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) Invalidate(TRUE);
            return r;
        }
        case WM_KILLFOCUS:
            if (m_hWnd != nullptr) Invalidate(TRUE);
            return CButton::WindowProc(message, wParam, lParam);
        case WM_STYLECHANGED: return 0;
        case WM_THEMECHANGED: fitToWindow(); return 0;
        case WM_DESTROY: detach(); return CButton::WindowProc(message, wParam, lParam);
        default: return CButton::WindowProc(message, wParam, lParam);
    }
}

void Button::drawBackground(CDC* dc, RECT r) {
    const int d = colourOffset();
    // Offsets 0 to 4 select fill entries 9 to 13, and frame entries 4 to 8 below. The frame must
    // come second or the fill would cover it.
    fill(dc->m_hDC, r, Style::colorRef(9 + d));
    frame(dc->m_hDC, r, Style::colorRef(4 + d));
}

void Button::paint() {
    CPaintDC dc(this);
    RECT client;
    GetClientRect(&client);
    drawBackground(&dc, client);

    const bool buttonLook = kind == 0 || kind == 3 || kind == 4 || kind == 5;
    COLORREF background, foreground;
    UINT format = DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
    if (buttonLook) {
        int d = colourOffset();
        // Kind 5 works out its offset without the default button entry, so its text colour stays
        // in step with the fill in FramedIconButton::drawBackground.
        if (kind == 5) {
            int s = stateWord();
            if (s > 4) s -= 4;
            d = s - 1;
        }
        background = Style::colorRef(9 + d);
        foreground = Style::colorRef(14 + d);
        format |= DT_CENTER;
    } else {
        background = Style::colorRef(31);
        foreground = Style::colorRef(27);
        format |= DT_LEFT;
        if (validity == 3) {
            // A line one pixel high along the bottom edge, ending two pixels short of the right.
            RECT line{client.left, client.bottom - 1, client.right - 2, client.bottom};
            fill(dc.m_hDC, line, Style::colorRef(38));
        }
    }

    int slot = Style::kDefaultFont;
    if (kind == 3) slot = Style::kSmallIconFont;
    if (kind == 4 || kind == 5) slot = Style::kIconFont;
    RECT textRect = client;
    HGDIOBJ oldFont = SelectObject(dc.m_hDC, Style::font(slot));
    const std::u16string caption = getText();
    if (kind == 5) {
        SetBkMode(dc.m_hDC, TRANSPARENT);
        // Widening both sides equally keeps the glyph centred and gives it room, so that the
        // ellipsis format does not cut it off.
        textRect.left -= 10;
        textRect.right += 10;
    }
    if (kind == 1 || kind == 2) {
        // The label lies to the right of the box, in the strip whose width CheckBox::place stored
        // in insets.right.
        textRect = {client.right + units(0.5), client.top, client.right + insets.right, client.bottom};
        RECT measured = textRect;
        DrawTextW(dc.m_hDC, caption.c_str(), static_cast<int>(caption.size()), &measured, DT_WORDBREAK | DT_CALCRECT);
        // A label that wraps higher than the box switches to top-aligned, multi-line drawing. Just
        // the height is taken from the measurement; the strip keeps its width.
        if (measured.bottom - measured.top > client.bottom - client.top) {
            textRect.top = measured.top;
            textRect.bottom = measured.bottom;
            format = DT_LEFT | DT_WORDBREAK;
        }
    }
    if (kind != 6 && !caption.empty()) {
        SetTextColor(dc.m_hDC, foreground);
        if (kind != 5) {
            SetBkColor(dc.m_hDC, background);
            SetBkMode(dc.m_hDC, OPAQUE);
        }
        DrawTextW(dc.m_hDC, caption.c_str(), static_cast<int>(caption.size()), &textRect, format);
    }
    // The font belongs to the style, so it is selected out before the paint DC goes away.
    SelectObject(dc.m_hDC, oldFont);
}

// ---- Image buttons and check boxes --------------------------------------------------

ImageButton::~ImageButton() = default;

void ImageButton::drawBackground(CDC* dc, RECT r) {
    fill(dc->m_hDC, r, Style::colorRef(31));
    // Asked at every paint: the style deletes its images when it rebuilds
    // its resources, and its cache makes the look-up cheap.
    bitmap = Style::loadBitmap(kind, units(1.33));
    if (bitmap == nullptr || cellCount <= 0) return;
    BITMAP info{};
    if (GetObjectW(bitmap, sizeof info, &info) == 0) return;
    const int cellWidth = info.bmWidth / cellCount;
    // The bitmap is a horizontal strip of equal cells. With 8 cells in 160 pixels a cell is 20
    // wide; checked and pushed is state 7, so with cellBase 0 cell 6 is copied from x = 120.
    const int cell = cellBase + stateWord() - 1;
    HDC memory = CreateCompatibleDC(dc->m_hDC);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(dc->m_hDC, r.left, r.top, cellWidth, info.bmHeight, memory, cell * cellWidth, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
}

CheckBox::CheckBox(int k) : ImageButton(KindTag{}, k) {
    // Four states in two rows, unchecked first, matching the values 1 to 8 of stateWord.
    cellCount = 8;
    cellBase = 0;
    rect = {0, 0, 0, units(1.5)};
    insets = {};
    flags = kCheckBoxFlags;
}

// The indeterminate state counts as checked, as it does in stateWord. Without a window the answer
// is false.
bool CheckBox::isChecked() const {
    return m_hWnd != nullptr && ::SendMessageW(m_hWnd, BM_GETCHECK, 0, 0) != 0;
}

void CheckBox::setChecked(bool checked) {
    if (m_hWnd == nullptr || isChecked() == checked) return;
    ::SendMessageW(m_hWnd, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Returns the height of the wrapped label or of the box, whichever is larger. The wrap width comes
// from insets.right, which the constructor zeroes and place sets; while no width is left for text,
// the box height is returned.
int CheckBox::getHeight(LayoutHost* dialog, const RECT& r) {
    const int box = rect.bottom - rect.top;
    const std::u16string caption = getText();
    const int left = r.left + units(0.5) + insets.left;
    const int width = insets.right - units(0.5);
    if (caption.empty() || width <= 0) return box;
    CWnd* wnd = m_hWnd != nullptr ? static_cast<CWnd*>(this) : (dialog != nullptr ? dialog->hostWindow() : nullptr);
    HWND hwnd = wnd != nullptr ? wnd->m_hWnd : nullptr;
    HDC dc = ::GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, Style::font(Style::kDefaultFont));
    RECT measured{left, 0, left + width, 0};
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &measured, DT_WORDBREAK | DT_CALCRECT);
    SelectObject(dc, old);
    ::ReleaseDC(hwnd, dc);
    return std::max(static_cast<int>(measured.bottom - measured.top), box);
}

// The window covers just a square at the left, and the rest of the width is kept for the label. A
// 200 by 20 area gives a 20 by 20 window and insets.right = 180.
void CheckBox::place(const RECT& r, LayoutHost* parent) {
    const int height = r.bottom - r.top;
    insets.right = (r.right - r.left) - height;
    RECT square{r.left, r.top, r.left + height, r.bottom};
    Button::place(square, parent);
}

// ---- Colour button ------------------------------------------------------------------

ColorButton::ColorButton(const std::u16string& tip, unsigned f) : CheckBox(1) {
    // Replaces the kind passed to CheckBox, so paint draws no caption.
    kind = 6;
    text.clear();
    rect = {0, 0, units(2), units(2)};
    flags = kCheckBoxFlags | f;
    if (!tip.empty()) setToolTip(tip);
}

void ColorButton::setColor(COLORREF c) {
    if (c == color) return;
    color = c;
    if (m_hWnd != nullptr) Invalidate(TRUE);
}

// Fills the inner field with the colour, where 0 means none is set. With no colour, or when
// disabled, a hatch pattern is laid over it.
void ColorButton::drawBackground(CDC* dc, RECT r) {
    Button::drawBackground(dc, r);
    const int in = units(0.25);
    RECT inner{r.left + in, r.top + in, r.right - in, r.bottom - in};
    fill(dc->m_hDC, inner, color != 0 ? color : Style::colorRef(31));
    if (color != 0 && IsWindowEnabled()) return;
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return;
    HDC memory = CreateCompatibleDC(dc->m_hDC);
    HBITMAP canvas = CreateCompatibleBitmap(dc->m_hDC, w, h);
    HGDIOBJ oldBitmap = SelectObject(memory, canvas);
    RECT all{0, 0, w, h};
    // Black is the transparent key for the TransparentBlt below, so just the hatch lines reach the
    // screen and the colour shows between them.
    fill(memory, all, RGB(0, 0, 0));
    HBRUSH hatch = CreateHatchBrush(HS_BDIAGONAL, Style::colorRef(7));
    SetBkMode(memory, TRANSPARENT);
    // The canvas starts at 0,0, so the field is shifted by the origin of r.
    RECT field{inner.left - r.left, inner.top - r.top, inner.right - r.left, inner.bottom - r.top};
    FillRect(memory, &field, hatch);
    DeleteObject(hatch);
    TransparentBlt(dc->m_hDC, r.left, r.top, w, h, memory, 0, 0, w, h, RGB(0, 0, 0));
    // The canvas has to be selected out before it can be deleted.
    SelectObject(memory, oldBitmap);
    DeleteObject(canvas);
    DeleteDC(memory);
}

// ---- Icon buttons -------------------------------------------------------------------

IconButton::IconButton(char16_t glyph, const std::u16string& tip, unsigned f)
    : IconButton(KindTag{}, 3, glyph, tip, f) {}

IconButton::IconButton(KindTag tag, int k, char16_t glyph, const std::u16string& tip, unsigned f)
    : Button(tag, k) {
    // The glyph is stored as a caption of one character, which paint draws in the icon font for
    // this kind.
    text = std::u16string(1, glyph);
    rect = k == 4 ? RECT{0, 0, units(2.3), units(2.2)} : RECT{0, 0, units(2), units(2)};
    insets = {};
    flags = f;
    if (!tip.empty()) setToolTip(tip);
}

CheckedIconButton::CheckedIconButton(char16_t glyph, const std::u16string& tip, unsigned f)
    : IconButton(KindTag{}, 4, glyph, tip, f) {}

FramedIconButton::FramedIconButton(char16_t glyph, const std::u16string& tip) : Button(KindTag{}, 5) {
    text = std::u16string(1, glyph);
    rect = {0, 0, units(1.7), units(1.7) + 1};
    insets = {};
    flags = 0;
    if (!tip.empty()) setToolTip(tip);
}

// Returns the nominal size, since the base version would measure the glyph in the default text
// font.
SIZE FramedIconButton::getSize() { return {rect.right - rect.left, rect.bottom - rect.top}; }

void FramedIconButton::drawBackground(CDC* dc, RECT r) {
    // Fills the whole rectangle first, so the corners outside the ellipse get a plain background.
    fill(dc->m_hDC, r, Style::colorRef(31));
    int s = stateWord();
    if (s > 4) s -= 4;
    Gdiplus::Graphics g(dc->m_hDC);
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    // States 1 to 4 give entries 9 to 12, the same fill entries Button::drawBackground uses for
    // them.
    Gdiplus::SolidBrush brush(Gdiplus::Color(Style::color(8 + s)));
    g.FillEllipse(&brush, static_cast<INT>(r.left + 1), static_cast<INT>(r.top + 1),
                  static_cast<INT>(r.right - r.left - 2), static_cast<INT>(r.bottom - r.top - 2));
}

}  // namespace mui
