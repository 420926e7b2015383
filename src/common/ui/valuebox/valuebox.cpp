/*
 * Keeps a number, the text shown for it and the out-of-range mark in step. Setters write the
 * number and then the text. Typing runs the other way: PreTranslateMessage filters the keys
 * through acceptCharacter, and the edit's EN_UPDATE leads to onUpdate, which reads the number back
 * from the text. Both ways finish in validate, which touches the frame only when the mark changes.
 * The numbers are unions, so mode must name the member in use whenever one is read.
 */
#include "common/ui/valuebox/valuebox.h"

#include <cmath>

#include "common/foundation/smart_string.h"
#include "common/foundation/smart_wstring.h"

namespace mui {
namespace {

NumberLocale& numberSource() {
    static NumberLocale source;
    return source;
}

std::u16string windowText(const CWnd& wnd) {
    if (wnd.m_hWnd == nullptr) return {};
    const int n = ::GetWindowTextLengthW(wnd.m_hWnd);
    // The extra unit holds the terminator that GetWindowTextW writes; the resize below removes it
    // again.
    std::u16string text(static_cast<std::size_t>(n) + 1, u'\0');
    ::GetWindowTextW(wnd.m_hWnd, text.data(), n + 1);
    text.resize(static_cast<std::size_t>(n));
    return text;
}

smart_string utf8(const std::u16string& text) {
    smart_string s;
    if (!text.empty() && !s.appendUtf16(text.c_str(), static_cast<std::uint32_t>(text.size()))) return {};
    return s;
}

}  // namespace

void setNumberLocale(NumberLocale source) { numberSource() = std::move(source); }

char numberDecimalPoint() {
    const NumberLocale& s = numberSource();
    return s.decimalPoint ? s.decimalPoint() : '.';
}

_locale_t numberNumericLocale() {
    const NumberLocale& s = numberSource();
    return s.numericLocale ? s.numericLocale() : nullptr;
}

Valuebox::Valuebox(const std::u16string& caption, unsigned layoutFlags, int width, int precisionDigits)
    : ControlBase<CEdit>(caption, layoutFlags, width) {
    decimalPoint = numberDecimalPoint();
    empty = true;
    precision = precisionDigits;
    mode = precisionDigits != 0 ? 1 : 0;
    if (mode == 0) {
        min.i = 0;
        value.i = 0;
        max.i = 100;
    } else {
        min.f = 0;
        value.f = 0;
        max.f = 100.0f;
    }
    insets.top += 2;
}

void Valuebox::create(const RECT& r, LayoutHost* parent) {
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    Create(style, r, parent != nullptr ? parent->hostWindow() : nullptr, static_cast<UINT>(tabOrder));
}

// Decimals are cut towards zero: 2.9 gives 2 and -2.9 gives -2.
std::int32_t Valuebox::getInt() const { return mode == 0 ? value.i : static_cast<std::int32_t>(std::trunc(value.f)); }
float Valuebox::getFloat() const { return mode == 1 ? value.f : static_cast<float>(value.i); }

std::u16string Valuebox::formatted(float x) const {
    const smart_wstring text = smart_wstring::fromFloat(x, precision, decimalPoint);
    return std::u16string(text.c_str(), text.length());
}

void Valuebox::showText(const std::u16string& text) {
    if (m_hWnd != nullptr) ::SetWindowTextW(m_hWnd, text.c_str());
}

// Writes the integer member without looking at mode, so the box must be an integer one. Before the
// window exists only the number is kept; no text is set and the range is not checked.
void Valuebox::setInt(std::int32_t v) {
    value.i = v;
    empty = false;
    if (m_hWnd == nullptr) return;
    const smart_wstring text = smart_wstring::fromInt(v);
    showText(std::u16string(text.c_str(), text.length()));
    validate();
}

void Valuebox::setFloat(float x) {
    value.f = x;
    empty = false;
    if (m_hWnd == nullptr) return;
    showText(formatted(x));
    validate();
}

// The locale matters for decimals only; with a null locale the text is read with '.' as its point.
void Valuebox::readText(const std::u16string& text, bool localeFormatted) {
    const smart_string s = utf8(text);
    if (mode == 0) value.i = s.toInt();
    else value.f = s.toFloat(localeFormatted ? numberNumericLocale() : nullptr);
}

void Valuebox::setValueText(const std::u16string& text, bool localeFormatted) {
    readText(text, localeFormatted);
    // Text in '.' notation is written again from the number when the locale uses another point.
    // Otherwise the field would show a point that acceptCharacter does not recognise as one.
    if (mode == 1 && !localeFormatted && decimalPoint != '.') showText(formatted(value.f));
    else showText(text);
    empty = false;
    validate();
}

void Valuebox::clear() {
    empty = true;
    if (mode == 0) value.i = 0;
    else value.f = 0;
    if (m_hWnd == nullptr) return;
    showText(u"");
    validate();
}

void Valuebox::setPrecision(int p) {
    const int newMode = p != 0 ? 1 : 0;
    if (newMode != mode) {
        // All three numbers are converted while mode still names their old member, and mode
        // switches only afterwards. Going to integer, -2.7 becomes -2.
        for (Number* n : {&value, &min, &max}) {
            if (newMode == 0) n->i = static_cast<std::int32_t>(std::trunc(n->f));
            else n->f = static_cast<float>(n->i);
        }
        mode = newMode;
    }
    precision = p;
}

void Valuebox::setMinInt(std::int32_t v) {
    if (mode == 0 ? v == min.i : static_cast<float>(v) == min.f) return;
    if (mode == 0) min.i = v;
    else min.f = static_cast<float>(v);
    validate();
}

void Valuebox::setMaxInt(std::int32_t v) {
    if (mode == 0 ? v == max.i : static_cast<float>(v) == max.f) return;
    if (mode == 0) max.i = v;
    else max.f = static_cast<float>(v);
    validate();
}

void Valuebox::setMaxFloat(float x) {
    if (mode == 1) {
        if (x == max.f) return;
        max.f = x;
    } else {
        if (x == static_cast<float>(max.i)) return;
        max.i = rnd(x);
    }
    validate();
}

void Valuebox::setMinFloat(float x) {
    if (mode != 1 || x == min.f) return;
    min.f = x;
    validate();
}

// Both bounds belong to the range, and a read-only box always counts as valid. The frame is
// recomputed only when the state flips, so typing within the range causes no extra work.
void Valuebox::validate() {
    bool valid = readOnly();
    if (!valid) valid = mode == 0 ? (value.i >= min.i && value.i <= max.i) : (value.f >= min.f && value.f <= max.f);
    const int next = valid ? 0 : 3;
    if (next == validity) return;
    validity = next;
    recomputeFrame();
}

void Valuebox::onUpdate() {
    const std::u16string text = windowText(*this);
    readText(text, true);
    empty = text.empty();
    validate();
}

bool Valuebox::acceptCharacter(char16_t c) {
    DWORD start = 0, end = 0;
    ::SendMessageW(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // The typed character would replace the selection, so it is judged against the text without
    // it. The selection goes even if the character is then refused; TRUE lets the user undo that.
    if (start != end) ReplaceSel(u"", TRUE);
    const std::u16string text = windowText(*this);
    // Going through unsigned char keeps a point above 127 from being sign-extended into a
    // different UTF-16 unit.
    const char16_t point = static_cast<char16_t>(static_cast<unsigned char>(decimalPoint));
    if (c >= u'0' && c <= u'9') {
        if (text.size() > 1 && text.find(u'-', 1) != std::u16string::npos) return false;
        if (mode == 1) {
            // Complete decimals refuse a digit only behind the point: the
            // integer part stays editable.
            const std::size_t i = text.find(point);
            DWORD caret = 0;
            ::SendMessageW(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&caret), 0);
            // With precision 2 and the text "1.25", i is 1 and 1 + 2 is below the size 4. A digit
            // is then refused at caret 2 or later but accepted at 0 or 1.
            if (i != std::u16string::npos && i + static_cast<std::size_t>(precision) < text.size() && caret > i)
                return false;
        }
        return true;
    }
    if (c == point) return mode == 1 && text.find(point) == std::u16string::npos;
    // A minus needs a range that reaches below zero and nothing but blanks before the caret.
    if (c == u'-') {
        if (mode == 0 ? min.i >= 0 : min.f >= 0) return false;
        DWORD caret = 0;
        ::SendMessageW(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&caret), 0);
        for (DWORD k = 0; k < caret && k < text.size(); ++k)
            if (text[k] != u' ') return false;
        return true;
    }
    return false;
}

BOOL Valuebox::PreTranslateMessage(MSG* msg) {
    if (msg == nullptr || m_hWnd == nullptr || msg->hwnd != m_hWnd) return ControlBase<CEdit>::PreTranslateMessage(msg);
    if (msg->message == WM_KEYDOWN) {
        // Delete produces no WM_CHAR, so a read-only box has to stop it at the key press.
        if (readOnly() && msg->wParam == VK_DELETE) return TRUE;
        if (msg->wParam == VK_TAB) {
            focusNext();
            return TRUE;
        }
        return CEdit::PreTranslateMessage(msg);
    }
    if (msg->message != WM_CHAR) return CEdit::PreTranslateMessage(msg);
    const auto c = static_cast<char16_t>(msg->wParam);
    if (c == 1) {
        SetSel(0, -1);  // select all, caret scrolled into view
    }
    // Ctrl+C arrives as character 3 and is let through before the read-only test, so text can be
    // copied from a read-only box.
    if (c == 3) return CEdit::PreTranslateMessage(msg);
    if (readOnly()) return TRUE;
    // Control characters such as Backspace (8) and Ctrl+V (22) are the edit's own business; the
    // text they leave is read back by onUpdate.
    if (c <= 31) return CEdit::PreTranslateMessage(msg);
    return acceptCharacter(c) ? CEdit::PreTranslateMessage(msg) : TRUE;
}

// EN_UPDATE is consumed here, while EN_CHANGE goes on to the base class. Windows sends EN_UPDATE
// first, so a page's EN_CHANGE handler already finds the new number in value.
BOOL Valuebox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_COMMAND && HIWORD(wParam) == EN_UPDATE) {
        onUpdate();
        return TRUE;
    }
    return ControlBase<CEdit>::OnChildNotify(message, wParam, lParam, result);
}

LRESULT Valuebox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCPAINT: paintFrame(false); return 0;
        case WM_MOUSEMOVE: {
            const LRESULT r = ControlBase<CEdit>::WindowProc(message, wParam, lParam);
            // The handle is tested again because handling the message may have destroyed the
            // window.
            if (m_hWnd != nullptr) {
                POINT screen{GET_X_LPARAM(static_cast<std::uint64_t>(lParam)), GET_Y_LPARAM(static_cast<std::uint64_t>(lParam))};
                ClientToScreen(&screen);
                relayMouseMove(screen);
            }
            return r;
        }
        default: return ControlBase<CEdit>::WindowProc(message, wParam, lParam);
    }
}

}  // namespace mui
