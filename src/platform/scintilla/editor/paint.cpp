// Layout and painting of an editing pane: rows of text (wrapped at words to
// the pane's width when asked), the margins, styled runs, indicators, the
// selection, the caret and the vertical scroll bar.
#include <algorithm>

#include "platform/scintilla/editor/editor_impl.h"
#include "platform/win32/win32.h"

namespace plat::sci {
namespace {

// The UTF-8 character at pos as UTF-16, and its length in bytes.
std::u16string characterAt(const std::string& t, std::size_t pos, std::size_t* bytes) {
    std::size_t n = 1;
    while (pos + n < t.size() && (static_cast<unsigned char>(t[pos + n]) & 0xC0) == 0x80) ++n;
    *bytes = n;
    if (t[pos] == '\t') return u"    ";
    return plat::utf8ToUtf16(std::string_view(t).substr(pos, n));
}

class Brush {
public:
    explicit Brush(COLORREF c) : brush_(CreateSolidBrush(c)) {}
    ~Brush() { DeleteObject(brush_); }
    Brush(const Brush&) = delete;
    Brush& operator=(const Brush&) = delete;
    operator HBRUSH() const { return brush_; }

private:
    HBRUSH brush_;
};

void fill(HDC dc, RECT r, COLORREF c) {
    Brush b(c);
    FillRect(dc, &r, b);
}

}  // namespace

HFONT Editor::fontOf(int style) {
    if (style < 0 || style > ::sci::STYLE_MAX) style = ::sci::STYLE_DEFAULT;
    HFONT& f = fonts_[static_cast<std::size_t>(style)];
    if (f == nullptr) {
        const StyleSettings& s = styles_[static_cast<std::size_t>(style)];
        HDC screen = GetDC(nullptr);
        const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
        const int height = -(s.points * dpi + 36) / 72;
        f = CreateFontW(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                        DEFAULT_QUALITY, 0, plat::utf8ToUtf16(s.face).c_str());
    }
    return f;
}

void Editor::dropFonts() {
    for (HFONT& f : fonts_) {
        if (f != nullptr) DeleteObject(f);
        f = nullptr;
    }
    advances_.clear();
    lineHeight_ = 0;
}

unsigned char Editor::drawStyle(std::size_t pos) const {
    const unsigned char s = doc_.styleAt(pos) & lexerMask();
    return s <= ::sci::STYLE_MAX ? s : 0;
}

int Editor::advance(unsigned char style, std::size_t pos) {
    const std::string& t = doc_.text();
    std::size_t bytes = 0;
    const std::u16string ch = characterAt(t, pos, &bytes);
    // The style and the character's (at most four) bytes.
    std::uint64_t key = static_cast<std::uint64_t>(style) << 32;
    for (std::size_t i = 0; i < bytes && i < 4; ++i)
        key |= static_cast<std::uint64_t>(static_cast<unsigned char>(t[pos + i])) << (8 * i);
    if (auto it = advances_.find(key); it != advances_.end()) return it->second;
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, fontOf(style));
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc, ch.c_str(), static_cast<int>(ch.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    advances_[key] = size.cx;
    return size.cx;
}

int Editor::lineHeight() {
    if (lineHeight_ > 0) return lineHeight_;
    // The tallest font of all styles, and a pixel between rows.
    int height = 1;
    HDC dc = GetDC(nullptr);
    for (int style = 0; style <= ::sci::STYLE_MAX; ++style) {
        HGDIOBJ old = SelectObject(dc, fontOf(style));
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        SelectObject(dc, old);
        height = std::max(height, static_cast<int>(tm.tmHeight));
    }
    ReleaseDC(nullptr, dc);
    lineHeight_ = height + 1;
    return lineHeight_;
}

int Editor::marginWidth() const {
    int w = 0;
    for (int m : margins_) w += m;
    return w;
}

int Editor::textWidth() {
    RECT client;
    GetClientRect(hwnd_, &client);
    return std::max(1, static_cast<int>(client.right) - marginWidth());
}

int Editor::visibleRows() {
    RECT client;
    GetClientRect(hwnd_, &client);
    return std::max(0, static_cast<int>(client.bottom) / lineHeight());
}

std::vector<Row> Editor::layout() {
    std::vector<Row> rows;
    const std::string& t = doc_.text();
    const int width = textWidth();
    std::size_t lineStart = 0;
    int line = 0;
    while (true) {
        std::size_t lineEnd = t.find('\n', lineStart);
        if (lineEnd == std::string::npos) lineEnd = t.size();
        std::size_t rowStart = lineStart;
        bool first = true;
        if (wrap_) {
            int x = 0;
            std::size_t breakAfter = std::string::npos;  // after the last space of the row
            for (std::size_t p = lineStart; p < lineEnd;) {
                std::size_t bytes = 1;
                characterAt(t, p, &bytes);
                const int w = advance(drawStyle(p), p);
                if (x + w > width && p > rowStart) {
                    const std::size_t cut = breakAfter != std::string::npos && breakAfter > rowStart ? breakAfter : p;
                    rows.push_back({rowStart, cut, line, first, false});
                    first = false;
                    rowStart = cut;
                    breakAfter = std::string::npos;
                    x = 0;
                    for (std::size_t q = rowStart; q < p;) {
                        std::size_t n = 1;
                        characterAt(t, q, &n);
                        x += advance(drawStyle(q), q);
                        q += n;
                    }
                }
                x += w;
                if (t[p] == ' ' || t[p] == '\t') breakAfter = p + bytes;
                p += bytes;
            }
        }
        rows.push_back({rowStart, lineEnd, line, first, true});
        if (lineEnd >= t.size()) break;
        lineStart = lineEnd + 1;
        ++line;
    }
    return rows;
}

int Editor::rowOf(const std::vector<Row>& rows, std::size_t pos) const {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        if (pos >= r.start && (pos < r.end || (pos == r.end && r.lastOfLine))) return static_cast<int>(i);
    }
    return rows.empty() ? 0 : static_cast<int>(rows.size()) - 1;
}

std::size_t Editor::positionFromPoint(POINT p) {
    const std::vector<Row> rows = layout();
    if (rows.empty()) return 0;
    const int index = std::clamp(firstRow_ + (p.y < 0 ? -1 : p.y / lineHeight()), 0, static_cast<int>(rows.size()) - 1);
    const Row& r = rows[static_cast<std::size_t>(index)];
    int x = marginWidth();
    const std::string& t = doc_.text();
    for (std::size_t pos = r.start; pos < r.end;) {
        std::size_t bytes = 1;
        characterAt(t, pos, &bytes);
        const int w = advance(drawStyle(pos), pos);
        if (p.x < x + w / 2) return pos;
        x += w;
        pos += bytes;
    }
    return r.end;
}

void Editor::scrollTo(int firstRow) {
    const int rows = static_cast<int>(layout().size());
    const int visible = visibleRows();
    const int last = endAtLastLine_ ? std::max(0, rows - visible) : std::max(0, rows - 1);
    const int next = std::clamp(firstRow, 0, last);
    if (next == firstRow_) return;
    firstRow_ = next;
    updateScrollBar();
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void Editor::scrollCaretIntoView() {
    const std::vector<Row> rows = layout();
    const int row = rowOf(rows, caret_);
    const int visible = std::max(1, visibleRows());
    if (row < firstRow_) scrollTo(row);
    else if (row >= firstRow_ + visible) scrollTo(row - visible + 1);
}

void Editor::updateScrollBar() {
    if (updatingScrollBar_ || !IsWindow(hwnd_)) return;
    updatingScrollBar_ = true;
    // Showing or hiding the bar changes the width, so the rows; twice settles it.
    for (int pass = 0; pass < 2; ++pass) {
        const int rows = static_cast<int>(layout().size());
        const int visible = visibleRows();
        SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 1, 0, 0};
        if (rows > visible) {
            si.nMax = endAtLastLine_ ? rows - 1 : rows + visible - 2;
            si.nPage = static_cast<UINT>(visible);
            si.nPos = firstRow_;
        }
        SetScrollInfo(hwnd_, SB_VERT, &si, TRUE);
    }
    updatingScrollBar_ = false;
}

void Editor::paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    if (dc == nullptr) return;
    RECT client;
    GetClientRect(hwnd_, &client);
    const StyleSettings& base = styles_[::sci::STYLE_DEFAULT];
    const StyleSettings& numbers = styles_[::sci::STYLE_LINENUMBER];
    fill(dc, client, base.back);
    const int margin = marginWidth();
    if (margin > 0) fill(dc, {0, 0, margin, client.bottom}, numbers.back);
    const std::vector<Row> rows = layout();
    const int height = lineHeight();
    const std::string& t = doc_.text();
    SetBkMode(dc, TRANSPARENT);
    const std::size_t selFrom = selectionStart(), selTo = selectionEnd();
    for (int i = firstRow_; i < static_cast<int>(rows.size()); ++i) {
        const int y = (i - firstRow_) * height;
        if (y >= client.bottom) break;
        const Row& r = rows[static_cast<std::size_t>(i)];
        if (r.firstOfLine && margins_[0] > 0) {
            const std::u16string number = plat::utf8ToUtf16(std::to_string(r.line + 1));
            RECT box{0, y, margins_[0] - 2, y + height};
            HGDIOBJ old = SelectObject(dc, fontOf(::sci::STYLE_LINENUMBER));
            SetTextColor(dc, numbers.fore);
            DrawTextW(dc, number.c_str(), static_cast<int>(number.size()), &box, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
            SelectObject(dc, old);
        }
        int x = margin;
        int caretX = -1;
        for (std::size_t pos = r.start; pos < r.end;) {
            std::size_t bytes = 1;
            const std::u16string ch = characterAt(t, pos, &bytes);
            const unsigned char style = drawStyle(pos);
            const StyleSettings& s = styles_[style];
            const int w = advance(style, pos);
            const bool selected = pos >= selFrom && pos < selTo;
            if (pos == caret_) caretX = x;
            fill(dc, {x, y, x + w, y + height}, selected ? s.fore : s.back);
            if (t[pos] != '\t') {
                HGDIOBJ old = SelectObject(dc, fontOf(style));
                SetTextColor(dc, selected ? s.back : s.fore);
                TextOutW(dc, x, y, ch.c_str(), static_cast<int>(ch.size()));
                SelectObject(dc, old);
            }
            // Indicators: the bits above the lexer's, indicator k at bit styleBits + k.
            const unsigned char full = doc_.styleAt(pos);
            for (int k = 0; styleBits_ + k < 8; ++k) {
                if (!(full & (1u << (styleBits_ + k)))) continue;
                const IndicatorSettings& ind = indicators_[static_cast<std::size_t>(k)];
                const int bottom = y + height - 1;
                if (ind.style == ::sci::INDIC_SQUIGGLE) {
                    // Two pixels high, up and down every two pixels.
                    for (int px = x; px < x + w; ++px) {
                        const int row = ((px / 2) % 2) != 0 ? bottom - 1 : bottom;
                        fill(dc, {px, row, px + 1, row + 1}, ind.fore);
                    }
                } else {
                    fill(dc, {x, bottom, x + w, bottom + 1}, ind.fore);
                }
            }
            x += w;
            pos += bytes;
        }
        if (caret_ == r.end && rowOf(rows, caret_) == i) caretX = x;
        if (focused_ && caretX >= 0) fill(dc, {caretX, y, caretX + 1, y + height}, base.fore);
    }
    EndPaint(hwnd_, &ps);
}

}  // namespace plat::sci
