#include "common/ui/slider/slider.h"

#include <algorithm>
#include <cmath>

#include "common/ui/style/style.h"
#include "platform/gdiplus/gdiplus.h"

namespace controls {

CMemDC::CMemDC(CDC* paintDc, const RECT& rect) : target_(paintDc), rect_(rect) {
    if (paintDc == nullptr || paintDc->IsPrinting()) {
        if (paintDc != nullptr) Attach(paintDc->GetSafeHdc());
        return;
    }
    HDC target = paintDc->GetSafeHdc();
    HDC dc = ::CreateCompatibleDC(target);
    bitmap_ = ::CreateCompatibleBitmap(target, std::max(1, static_cast<int>(rect.right - rect.left)),
                                       std::max(1, static_cast<int>(rect.bottom - rect.top)));
    if (dc == nullptr || bitmap_ == nullptr) {
        if (dc != nullptr) ::DeleteDC(dc);
        if (bitmap_ != nullptr) ::DeleteObject(bitmap_);
        bitmap_ = nullptr;
        Attach(target);
        return;
    }
    Attach(dc);
    previous_ = ::SelectObject(dc, bitmap_);
    ::SetWindowOrgEx(dc, rect.left, rect.top, nullptr);
}

CMemDC::~CMemDC() {
    if (bitmap_ == nullptr) {
        Detach();
        return;
    }
    HDC dc = Detach();
    ::SetWindowOrgEx(dc, 0, 0, nullptr);
    ::BitBlt(target_->GetSafeHdc(), rect_.left, rect_.top, rect_.right - rect_.left, rect_.bottom - rect_.top, dc, 0, 0,
             SRCCOPY);
    ::SelectObject(dc, previous_);
    ::DeleteObject(bitmap_);
    ::DeleteDC(dc);
}

}  // namespace controls

namespace mui {
namespace {

POINT pointOf(LPARAM lParam) {
    return {GET_X_LPARAM(static_cast<std::uint64_t>(lParam)), GET_Y_LPARAM(static_cast<std::uint64_t>(lParam))};
}

}  // namespace

void CSlider::invalidate(bool erase) {
    if (m_hWnd != nullptr) Invalidate(erase ? TRUE : FALSE);
}

void CSlider::setValue(float x) {
    x = std::clamp(x, min, std::max(min, max));
    if (x == value) return;
    value = x;
    invalidate(false);
}

void CSlider::setStep(float s) {
    step = s;
    snapToStep();
}

void CSlider::clampValue() {
    if (value < min) value = min;
    if (value > max) value = max;
}

void CSlider::snapToStep() {
    // A step of zero or less does not snap.
    if (!(step > 0)) return;
    float s = min + step * std::floor((value - min) / step + 0.5f);
    if (s == value) return;
    s = std::clamp(s, min, std::max(min, max));
    if (s == value) return;
    value = s;
    invalidate(false);
}

void CSlider::computeTrack() {
    RECT client{};
    if (m_hWnd != nullptr) GetClientRect(&client);
    if (thumbRadius == 0) {
        int dpi = 96;
        if (m_hWnd != nullptr) {
            HDC dc = ::GetDC(m_hWnd);
            if (dc != nullptr) {
                dpi = ::GetDeviceCaps(dc, LOGPIXELSX);
                ::ReleaseDC(m_hWnd, dc);
            }
        }
        thumbRadius = static_cast<float>(dpi / 25.6 * 1.3333 * 1.5);
    }
    trackStart = thumbRadius;
    const float extent = static_cast<float>(vertical ? client.bottom - client.top : client.right - client.left);
    trackEnd = extent - thumbRadius - 1;
}

float CSlider::scale() const { return max > min ? (trackEnd - trackStart) / (max - min) : 0.0f; }

float CSlider::thumbCentre() const { return trackStart + (value - min) * scale(); }

void CSlider::requestLeave() {
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
    ::TrackMouseEvent(&track);
}

void CSlider::onMouseMove(UINT keys, POINT point) {
    if (thumbRadius == 0) computeTrack();
    const float p = static_cast<float>(vertical ? point.y : point.x);
    const int oldActive = thumbActive;
    const float oldValue = value;
    if ((keys & MK_LBUTTON) == 0) {
        const float c = thumbCentre();
        if (c - thumbRadius < p && p < c + thumbRadius) thumbActive = 1;
        else if ((wheelLatch & 1) == 0) thumbActive = 0;
    } else if (thumbActive == 1) {
        // Without a range there is nothing to drag: the value stays at min.
        if (max > min) {
            value = std::clamp(min + (p - trackStart) / scale(), min, max);
            snapToStep();
        } else {
            value = min;
        }
    }
    if (thumbActive != oldActive || value != oldValue) {
        invalidate(false);
        requestLeave();
    }
    if (value != oldValue) {
        if (CWnd* parent = GetParent())
            ::SendMessageW(parent->m_hWnd, vertical ? WM_VSCROLL : WM_HSCROLL, 0, reinterpret_cast<LPARAM>(m_hWnd));
    }
}

void CSlider::paint() {
    CPaintDC paintDc(this);
    RECT client;
    GetClientRect(&client);
    controls::CMemDC dc(&paintDc, client);
    // The bitmap starts black: a plain fill first, so the anti-aliased
    // edges of the page fill below blend with the page colour.
    HBRUSH pageFill = ::CreateSolidBrush(Style::colorRef(31));
    ::FillRect(dc.GetSafeHdc(), &client, pageFill);
    ::DeleteObject(pageFill);
    Gdiplus::Graphics g(dc.GetSafeHdc());
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    computeTrack();
    const bool enabled = IsWindowEnabled() != FALSE;
    const Gdiplus::Color field(Style::color(enabled ? 4 : 7));
    const Gdiplus::Color rest(Style::color(7));
    const Gdiplus::Color active(Style::color(5));
    const Gdiplus::Color page(Style::color(31));
    Gdiplus::Pen fieldPen(field, 2);
    Gdiplus::Pen restPen(rest, 2);
    Gdiplus::SolidBrush pageBrush(page), fieldBrush(field), activeBrush(active);
    Gdiplus::RectF clip;
    g.GetClipBounds(&clip);
    g.FillRectangle(&pageBrush, clip);
    const float c = thumbCentre();
    const float w = static_cast<float>(client.right - client.left);
    const float h = static_cast<float>(client.bottom - client.top);
    if (!vertical) {
        const float y = h / 2;
        if (value > min) g.DrawLine(&fieldPen, 0.0f, y, c, y);
        if (value < max) g.DrawLine(&restPen, c, y, w, y);
        g.FillEllipse(thumbActive == 1 ? &activeBrush : &fieldBrush, c - thumbRadius, y - thumbRadius,
                      2 * thumbRadius, 2 * thumbRadius);
    } else {
        const float x = w / 2;
        if (value > min) g.DrawLine(&fieldPen, x, 0.0f, x, c);
        if (value < max) g.DrawLine(&restPen, x, c, x, h);
        g.FillEllipse(thumbActive == 1 ? &activeBrush : &fieldBrush, x - thumbRadius, c - thumbRadius,
                      2 * thumbRadius, 2 * thumbRadius);
    }
}

LRESULT CSlider::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_MOUSEMOVE: {
            const LRESULT r = CButton::WindowProc(message, wParam, lParam);
            onMouseMove(static_cast<UINT>(wParam), pointOf(lParam));
            return r;
        }
        case WM_LBUTTONDOWN: {
            wheelLatch &= ~1u;
            const LRESULT r = CButton::WindowProc(message, wParam, lParam);
            invalidate(true);
            return r;
        }
        case WM_LBUTTONUP:
            wheelLatch &= ~1u;
            snapToStep();
            invalidate(true);
            return CButton::WindowProc(message, wParam, lParam);
        case WM_MOUSELEAVE:
            wheelLatch &= ~1u;
            thumbActive = 0;
            snapToStep();
            invalidate(false);
            return 0;
        case WM_MOUSEWHEEL:
            if (thumbActive != 0) {
                wheelLatch |= 1u;
                return 1;
            }
            return 0;
        case WM_SETFOCUS: {
            const LRESULT r = CButton::WindowProc(message, wParam, lParam);
            if (m_hWnd != nullptr) invalidate(true);
            return r;
        }
        case WM_KILLFOCUS:
            wheelLatch &= ~1u;
            thumbActive = 0;
            if (m_hWnd != nullptr) invalidate(false);
            return CButton::WindowProc(message, wParam, lParam);
        case WM_ENABLE:
            if (!handlesEnable()) return CButton::WindowProc(message, wParam, lParam);
            invalidate(true);
            return 0;
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: paint(); return 0;
        default: return CButton::WindowProc(message, wParam, lParam);
    }
}

void Slider::create(const RECT& r, LayoutHost* parent) {
    Create(u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, r, parent != nullptr ? parent->hostWindow() : nullptr,
           static_cast<UINT>(tabOrder));
}

void Slider::onMouseMove(UINT keys, POINT point) {
    CSlider::onMouseMove(keys, point);
    if (m_hWnd == nullptr) return;
    POINT screen = point;
    ClientToScreen(&screen);
    relayMouseMove(screen);
}

LRESULT Slider::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCPAINT) {
        paintFrame(true);
        return 0;
    }
    return CSlider::WindowProc(message, wParam, lParam);
}

}  // namespace mui
