#include "common/ui/labels/labels.h"

#include <cstdio>

#include "common/ui/dialog/dialog.h"
#include "common/ui/style/style.h"

namespace mui {
namespace {

std::string narrow(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

Text::Text(int f)
    : background(Style::colorRef(31)), color(Style::colorRef(27)), font(static_cast<std::uint32_t>(f)) {
    flags = 3;
    rect = {0, 0, units(1.5), units(1.5)};
}

bool Text::makeWindow(CWnd* parent) {
    return CStatic::Create(text.c_str(), WS_CHILD | WS_VISIBLE, rect, parent, IDC_STATIC_LABEL) != FALSE;
}

void Text::create(CWnd* parent, const std::u16string& t) {
    const std::u16string old = text;
    text = t;
    if (m_hWnd != nullptr && parent != nullptr && ::GetParent(m_hWnd) == parent->m_hWnd) {
        std::printf("Trying to initialize %s but already initialized with %s\n", narrow(t).c_str(), narrow(old).c_str());
        std::fflush(stdout);
        return;
    }
    makeWindow(parent);
}

void Text::place(const RECT& r, LayoutHost* parent) {
    RECT given = r;
    if (m_hWnd == nullptr && parent != nullptr) makeWindow(parent->hostWindow());
    if (m_hWnd != nullptr) {
        CClientDC dc(this);
        HGDIOBJ old = SelectObject(dc.m_hDC, Style::font(static_cast<int>(font)));
        RECT measured{0, 0, given.right - given.left, 0};
        DrawTextW(dc.m_hDC, text.c_str(), static_cast<int>(text.size()), &measured, DT_WORDBREAK | DT_CALCRECT);
        SelectObject(dc.m_hDC, old);
        const int height = measured.bottom - measured.top;
        if (given.top + height > given.bottom) {
            given.bottom = given.top + height;
            rect.bottom = given.bottom;
        }
    }
    LayoutInfo::place(given, parent);
}

LRESULT Text::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        paint();
        return 0;
    }
    return CStatic::WindowProc(message, wParam, lParam);
}

void Text::paint() {
    CPaintDC dc(this);
    // The layout rectangle in the label's own coordinates; a scrolled
    // dialog has moved the window up by its scroll position.
    POINT origin{0, 0};
    HWND parent = ::GetParent(m_hWnd);
    ::MapWindowPoints(m_hWnd, parent, &origin, 1);
    if (auto* dialog = dynamic_cast<Dialog*>(CWnd::FromHandlePermanent(parent))) origin.y += dialog->scroll.nPos;
    RECT r{rect.left - origin.x, rect.top - origin.y, rect.right - origin.x, rect.bottom - origin.y};
    HBRUSH brush = CreateSolidBrush(background);
    FillRect(dc.m_hDC, &r, brush);
    DeleteObject(brush);
    SetBkColor(dc.m_hDC, background);
    HGDIOBJ old = SelectObject(dc.m_hDC, Style::font(static_cast<int>(font)));
    SetTextColor(dc.m_hDC, color);
    UINT format = DT_WORDBREAK;
    if (flags & kTextCentred) {
        r = {r.left - 2, r.top - 2, r.right + 2, r.bottom + 2};
        format |= DT_CENTER;
    }
    if (flags & kTextSingleLine) format |= DT_SINGLELINE | DT_VCENTER;
    DrawTextW(dc.m_hDC, text.c_str(), static_cast<int>(text.size()), &r, format);
    SelectObject(dc.m_hDC, old);
}

Title::Title(const std::u16string& t) : Text(Style::kTitleFont) { text = t; }

}  // namespace mui
