#include "common/ui/labelled/labelled.h"

#include "common/ui/dialog/dialog.h"
#include "common/ui/style/style.h"

namespace mui {

ControlLayout::ControlLayout() { init(); }

void ControlLayout::init() {
    flags = 0;
    widthChars = 0;
    firstChild = nullptr;
}

void ControlLayout::measure() {
    if (widthChars == 0) flags |= kAlignFill;
    fontSet = false;
    const double u = Style::layoutUnit();
    // The digit widths are known once the fonts are made.
    (void)Style::font(0);
    (void)Style::font(1);
    insets.left = rnd(u);
    insets.right = rnd(u);
    insets.bottom = 2;
    insets.top = label.empty() ? rnd(2.25 * 0.5 * u) : rnd(2.75 * 0.5 * u);
    rect.right = rect.left + rnd(Style::fontDigitWidth(0) * widthChars);
    if (!label.empty()) {
        const int captionWidth = rnd(2 * u) + static_cast<int>(Style::fontDigitWidth(1) * static_cast<double>(label.size()));
        if (captionWidth > rect.right - rect.left) rect.right = rect.left + captionWidth;
    }
    validity = 0;
    background = Style::colorRef(31);
}

void ControlLayout::setLabel(const std::u16string& text) {
    label = text;
    CWnd* wnd = getWindow();
    if (wnd != nullptr && wnd->m_hWnd != nullptr) ::InvalidateRect(wnd->m_hWnd, nullptr, TRUE);
}

void ControlLayout::recomputeFrame() {
    CWnd* wnd = getWindow();
    if (wnd == nullptr || wnd->m_hWnd == nullptr) return;
    ::SetWindowPos(wnd->m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void ControlLayout::paintFrame(bool keepField) {
    CWnd* wnd = getWindow();
    if (wnd == nullptr || wnd->m_hWnd == nullptr) return;
    HWND window = wnd->m_hWnd;
    if (!fontSet) {
        Style::setWindowFont(window, Style::kDefaultFont);
        fontSet = true;
    }
    HWND parent = ::GetParent(window);
    if (parent == nullptr) return;
    HDC dc = ::GetWindowDC(parent);
    if (dc == nullptr) return;
    int scrolled = 0;
    if (auto* dialog = dynamic_cast<Dialog*>(CWnd::FromHandlePermanent(parent))) scrolled = dialog->scroll.nPos;
    RECT frame{rect.left, rect.top - scrolled, rect.right, rect.bottom - scrolled};
    const double u = Style::layoutUnit();
    if (flags & kFrameOnly) {
        frame.top -= rnd(u / 4);
        frame.bottom += rnd(u / 4);
        HBRUSH brush = ::CreateSolidBrush(background);
        ::FillRect(dc, &frame, brush);
        ::DeleteObject(brush);
        ::ReleaseDC(parent, dc);
        return;
    }
    if (!keepField) {
        HBRUSH brush = ::CreateSolidBrush(background);
        ::FillRect(dc, &frame, brush);
        ::DeleteObject(brush);
    }
    if ((flags & kNoLine) == 0) {
        RECT line{frame.left, frame.bottom - 1, frame.right, frame.bottom};
        HBRUSH brush = ::CreateSolidBrush(Style::colorRef(35 + validity));
        ::FillRect(dc, &line, brush);
        ::DeleteObject(brush);
    }
    if (!label.empty()) {
        RECT text = frame;
        text.left += rnd(u);
        text.top += rnd(u / 10);
        ::SetBkColor(dc, background);
        ::SetBkMode(dc, OPAQUE);
        ::SetTextColor(dc, Style::colorRef(::IsWindowEnabled(window) ? 28 : 29));
        HGDIOBJ old = ::SelectObject(dc, Style::font(1));
        ::DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &text,
                    DT_SINGLELINE | DT_END_ELLIPSIS | DT_LEFT | DT_TOP);
        ::SelectObject(dc, old);
    }
    ::ReleaseDC(parent, dc);
}

}  // namespace mui
