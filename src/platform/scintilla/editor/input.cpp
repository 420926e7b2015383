// Keys and the mouse of an editing pane.
#include <algorithm>

#include "platform/scintilla/editor/editor_impl.h"
#include "platform/win32/win32.h"

namespace plat::sci {
namespace {

bool isWordByte(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           (static_cast<unsigned char>(c) & 0x80) != 0;
}

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::size_t Editor::nextCharacter(std::size_t pos) const {
    const std::string& t = doc_.text();
    if (pos >= t.size()) return t.size();
    ++pos;
    while (pos < t.size() && isContinuation(t[pos])) ++pos;
    return pos;
}

std::size_t Editor::previousCharacter(std::size_t pos) const {
    const std::string& t = doc_.text();
    if (pos == 0) return 0;
    --pos;
    while (pos > 0 && isContinuation(t[pos])) --pos;
    return pos;
}

std::size_t Editor::wordRight(std::size_t pos) const {
    const std::string& t = doc_.text();
    while (pos < t.size() && isWordByte(t[pos])) ++pos;
    while (pos < t.size() && !isWordByte(t[pos])) ++pos;
    return pos;
}

std::size_t Editor::wordLeft(std::size_t pos) const {
    const std::string& t = doc_.text();
    while (pos > 0 && !isWordByte(t[pos - 1])) --pos;
    while (pos > 0 && isWordByte(t[pos - 1])) --pos;
    return pos;
}

void Editor::moveCaret(std::size_t to, bool extend) {
    setSelection(extend ? anchor_ : to, to);
    scrollCaretIntoView();
}

bool Editor::keyDown(UINT vk) {
    int modifiers = 0;
    if (GetKeyState(static_cast<int>(VK_SHIFT)) & 0x8000) modifiers |= ::sci::SCMOD_SHIFT;
    if (GetKeyState(static_cast<int>(VK_CONTROL)) & 0x8000) modifiers |= ::sci::SCMOD_CTRL;
    if (GetKeyState(static_cast<int>(VK_MENU)) & 0x8000) modifiers |= ::sci::SCMOD_ALT;
    const auto it = keys_.find(static_cast<int>(vk) + (modifiers << 16));
    if (it == keys_.end()) return false;
    run(it->second);
    return true;
}

void Editor::character(WPARAM ch) {
    // Control characters add nothing: Tab and Enter type through their key
    // bindings, and a cleared key does nothing at all.
    const auto unit = static_cast<char16_t>(ch);
    if (unit < 0x20) return;
    if (unit >= 0xD800 && unit < 0xDC00) {
        pendingSurrogate_ = unit;
        return;
    }
    std::u16string units;
    char32_t code = unit;
    if (unit >= 0xDC00 && unit < 0xE000) {
        if (pendingSurrogate_ == 0) return;
        units = {pendingSurrogate_, unit};
        code = 0x10000 + ((static_cast<char32_t>(pendingSurrogate_) - 0xD800) << 10) + (unit - 0xDC00);
    } else {
        units = {unit};
    }
    pendingSurrogate_ = 0;
    typeCharacter(plat::utf16ToUtf8(units), static_cast<int>(code));
}

void Editor::run(const Binding& b) {
    const std::vector<Row> rows = layout();
    const int row = rowOf(rows, caret_);
    auto rowStep = [&](int delta) {
        if (rows.empty()) return caret_;
        const int target = std::clamp(row + delta, 0, static_cast<int>(rows.size()) - 1);
        const std::size_t column = caret_ - rows[static_cast<std::size_t>(row)].start;
        const Row& r = rows[static_cast<std::size_t>(target)];
        return std::min(r.start + column, r.end);
    };
    switch (b.command) {
        case Command::charLeft:
            moveCaret(!b.extend && anchor_ != caret_ ? selectionStart() : previousCharacter(caret_), b.extend);
            break;
        case Command::charRight:
            moveCaret(!b.extend && anchor_ != caret_ ? selectionEnd() : nextCharacter(caret_), b.extend);
            break;
        case Command::lineUp: moveCaret(rowStep(-1), b.extend); break;
        case Command::lineDown: moveCaret(rowStep(1), b.extend); break;
        case Command::pageUp: moveCaret(rowStep(-std::max(1, visibleRows())), b.extend); break;
        case Command::pageDown: moveCaret(rowStep(std::max(1, visibleRows())), b.extend); break;
        case Command::lineStart:
            moveCaret(rows.empty() ? 0 : rows[static_cast<std::size_t>(row)].start, b.extend);
            break;
        case Command::lineEnd:
            moveCaret(rows.empty() ? 0 : rows[static_cast<std::size_t>(row)].end, b.extend);
            break;
        case Command::wordLeft: moveCaret(wordLeft(caret_), b.extend); break;
        case Command::wordRight: moveCaret(wordRight(caret_), b.extend); break;
        case Command::documentStart: moveCaret(0, b.extend); break;
        case Command::documentEnd: moveCaret(doc_.length(), b.extend); break;
        case Command::deleteForward: clearSelection(); break;
        case Command::deleteBack:
            if (readOnly_) break;
            if (anchor_ != caret_) {
                clearSelection();
            } else if (caret_ > 0) {
                const std::size_t from = previousCharacter(caret_);
                if (deleteRange(from, caret_ - from)) setSelection(from, from);
            }
            break;
        case Command::newLine: typeCharacter("\n", '\n'); break;
        case Command::tab: typeCharacter("\t", '\t'); break;
        case Command::undo: undo(); break;
        case Command::redo: redo(); break;
        case Command::cut: cut(); break;
        case Command::copy: copy(); break;
        case Command::paste: paste(); break;
        case Command::selectAll: setSelection(0, doc_.length()); break;
    }
}

void Editor::mouseDown(POINT p, bool extend) {
    SetFocus(hwnd_);
    const std::size_t pos = positionFromPoint(p);
    setSelection(extend ? anchor_ : pos, pos);
    dragging_ = true;
    SetCapture(hwnd_);
}

void Editor::mouseMove(POINT p) {
    const std::size_t pos = positionFromPoint(p);
    if (pos != caret_) setSelection(anchor_, pos);
}

void Editor::selectWordAt(POINT p) {
    const std::string& t = doc_.text();
    std::size_t from = positionFromPoint(p), to = from;
    while (from > 0 && isWordByte(t[from - 1])) --from;
    while (to < t.size() && isWordByte(t[to])) ++to;
    setSelection(from, to);
}

}  // namespace plat::sci
