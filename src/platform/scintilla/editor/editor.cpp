/*
 * Runs one editing pane per window: editorProc creates the Editor on demand, and window messages
 * as well as direct calls go through handle to dispatch. Typing, pasting, undo and the text
 * messages change the Document through insertText and deleteRange, which notify the parent before
 * and after, shift the stored positions and restyle. The parent may send messages back or destroy
 * the window while it is being notified, so handle counts nested calls and puts off deletion, and
 * the edit methods check the window and clamp positions again after the first notification.
 * Selection, target and styling positions are byte offsets into the UTF-8 text.
 */
#include "platform/scintilla/editor/editor.h"

#include <algorithm>
#include <cstring>

#include "platform/scintilla/editor/editor_impl.h"
#include "platform/scintilla/lexer/evl_lexer.h"
#include "platform/win32/clipboard/clipboard.h"
#include "platform/win32/dialog.h"
#include "platform/win32/win32.h"

namespace plat::sci {
namespace {

constexpr int editorSlot = 0;  // the window's extra bytes hold its Editor

Editor* editorOf(HWND hwnd) { return reinterpret_cast<Editor*>(GetWindowLongPtrW(hwnd, editorSlot)); }

LRESULT editorProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Editor* editor = editorOf(hwnd);
    // Handled before the creation below, so a window that dies without an Editor does not get one
    // now. The slot is emptied before release, because the Editor may be deleted there.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, editorSlot, 0);
        if (editor != nullptr) editor->release();
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    if (editor == nullptr) {
        // The pane's state exists from its first message on.
        editor = new Editor(hwnd);
        SetWindowLongPtrW(hwnd, editorSlot, reinterpret_cast<LONG_PTR>(editor));
    }
    return editor->handle(message, wParam, lParam);
}

::sci::sptr_t directFunction(::sci::sptr_t handle, unsigned int message, ::sci::uptr_t wParam, ::sci::sptr_t lParam) {
    // The handle is the value SCI_GETDIRECTPOINTER returned. Going through handle rather than
    // dispatch keeps the call count right for direct calls too.
    auto* editor = reinterpret_cast<Editor*>(handle);
    return editor != nullptr ? editor->handle(message, wParam, lParam) : 0;
}

// Loading succeeds at once when the class already exists, as registering the same name twice would
// fail.
bool registerClass() {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(nullptr, windowClassName, &existing)) return true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = editorProc;
    // Windows sets the extra bytes to zero, which editorProc reads as no Editor yet.
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
    wc.lpszClassName = windowClassName;
    return RegisterClassExW(&wc) != 0;
}

// Counts line feeds only, so "a\r\nb" gives 1 and a lone carriage return gives 0.
std::size_t countLines(std::string_view text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

}  // namespace

// Only describes the module; the window class itself is registered when the module's load function
// runs.
void registerModule() {
    plat::win32::BuiltinModule module;
    module.fileName = u"SciLexer.dll";
    module.load = registerClass;
    module.unload = [] { UnregisterClassW(windowClassName, nullptr); };
    plat::win32::registerBuiltinModule(std::move(module));
}

Editor::Editor(HWND hwnd) : hwnd_(hwnd), keys_(defaultKeyTable()) {}

Editor::~Editor() { dropFonts(); }

// Callers cast the unsigned message parameter to a signed one first, so -1 arrives here as a
// negative number and becomes 0 rather than the end of the text.
std::size_t Editor::clampPos(::sci::sptr_t pos) const {
    if (pos < 0) return 0;
    return std::min(static_cast<std::size_t>(pos), doc_.length());
}

// The anchor may lie after the caret; selectionStart and selectionEnd put them in order. The view
// is not scrolled here, so callers that want the caret visible call scrollCaretIntoView
// afterwards.
void Editor::setSelection(std::size_t anchor, std::size_t caret) {
    anchor_ = std::min(anchor, doc_.length());
    caret_ = std::min(caret, doc_.length());
    InvalidateRect(hwnd_, nullptr, FALSE);
}

// ---- Changes ---------------------------------------------------------------------

void Editor::notifyModified(int type, std::size_t pos, std::string_view text) {
    // The parent chooses by SCI_SETMODEVENTMASK which kinds of change it hears of; the change
    // itself goes on regardless.
    if (!(modEventMask_ & type)) return;
    ::sci::SCNotification n{};
    n.nmhdr = {hwnd_, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd_)), ::sci::SCN_MODIFIED};
    n.position = static_cast<::sci::sptr_t>(pos);
    n.modificationType = type;
    // Points into a string owned by the calling edit method, so the parent may read it only while
    // it handles the notification. The length below tells where it ends.
    n.text = text.data();
    n.length = static_cast<::sci::sptr_t>(text.size());
    const auto lines = static_cast<::sci::sptr_t>(countLines(text));
    // Deleting "a\nb\n" reports -2, inserting it 2. The notice before a change carries the same
    // count as the one after it.
    n.linesAdded = (type & (::sci::SC_MOD_DELETETEXT | ::sci::SC_MOD_BEFOREDELETE)) ? -lines : lines;
    SendMessageW(GetParent(hwnd_), WM_NOTIFY, n.nmhdr.idFrom, reinterpret_cast<LPARAM>(&n));
}

// Sent after the caret has been placed behind the new character, and not subject to modEventMask_.
void Editor::notifyCharAdded(int codePoint) {
    ::sci::SCNotification n{};
    n.nmhdr = {hwnd_, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd_)), ::sci::SCN_CHARADDED};
    n.position = static_cast<::sci::sptr_t>(caret_);
    n.ch = codePoint;
    SendMessageW(GetParent(hwnd_), WM_NOTIFY, n.nmhdr.idFrom, reinterpret_cast<LPARAM>(&n));
}

// Returns false when the pane is read-only or the window is gone after the first notification.
// Empty text counts as success and sends no notification. Undo and redo use this method as well,
// so the parent hears of replayed changes too.
bool Editor::insertText(std::size_t pos, std::string_view text) {
    if (readOnly_) return false;
    if (text.empty()) return true;
    const std::string copy(text);  // the caller's text may live in the document
    notifyModified(::sci::SC_MOD_BEFOREINSERT, pos, copy);
    // The parent's handler may have destroyed the window. The Editor still exists then, because
    // handle puts off the deletion, but there is nothing left to edit.
    if (!IsWindow(hwnd_)) return false;
    // The handler may also have shortened the text, and Document expects a position within it.
    pos = std::min(pos, doc_.length());
    doc_.insert(pos, copy);
    const std::size_t n = copy.size();
    // A position equal to pos stays in front of the new text: inserting 3 bytes at 5 moves 6 to 9
    // but leaves 5. Callers that want the caret behind the text set it themselves.
    for (std::size_t* p : {&anchor_, &caret_, &targetStart_, &targetEnd_})
        if (*p > pos) *p += n;
    restyle();
    notifyModified(::sci::SC_MOD_INSERTTEXT, pos, copy);
    changed();
    return true;
}

// A range reaching past the end is cut off there, and an empty one succeeds without a
// notification, which replaceRange relies on for plain insertions.
bool Editor::deleteRange(std::size_t pos, std::size_t length) {
    if (readOnly_) return false;
    pos = std::min(pos, doc_.length());
    length = std::min(length, doc_.length() - pos);
    if (length == 0) return true;
    // Copied because the second notification shows the bytes after they have left the document.
    const std::string gone = doc_.text().substr(pos, length);
    notifyModified(::sci::SC_MOD_BEFOREDELETE, pos, gone);
    if (!IsWindow(hwnd_)) return false;
    // Clamped a second time, since the handler of the first notification may have changed the
    // text.
    pos = std::min(pos, doc_.length());
    length = std::min(length, doc_.length() - pos);
    doc_.erase(pos, length);
    // Deleting 3 bytes at 4 moves 9 to 6, pulls 5 back to 4 and leaves 2 alone.
    for (std::size_t* p : {&anchor_, &caret_, &targetStart_, &targetEnd_}) {
        if (*p >= pos + length) {
            *p -= length;
        } else if (*p > pos) {
            *p = pos;
        }
    }
    restyle();
    notifyModified(::sci::SC_MOD_DELETETEXT, pos, gone);
    changed();
    return true;
}

// Needs from <= to, because the length is an unsigned difference. After a false result the old
// text may already be gone, if the window was destroyed between deletion and insertion.
bool Editor::replaceRange(std::size_t from, std::size_t to, std::string_view text) {
    if (readOnly_) return false;
    doc_.beginStep();
    const bool ok = deleteRange(from, to - from) && insertText(from, text);
    doc_.endStep();
    return ok;
}

void Editor::typeCharacter(std::string_view utf8, int codePoint) {
    if (readOnly_) return;
    const std::size_t from = selectionStart();
    if (!replaceRange(from, selectionEnd(), utf8)) return;
    // Needed because the insertion leaves a caret at from where it was, in front of the new
    // character.
    setSelection(from + utf8.size(), from + utf8.size());
    scrollCaretIntoView();
    notifyCharAdded(codePoint);
}

void Editor::clearSelection() {
    if (readOnly_) return;
    std::size_t from = selectionStart(), to = selectionEnd();
    // Without a selection the character after the caret goes, which may be several bytes long.
    if (from == to) to = nextCharacter(from);
    if (deleteRange(from, to - from)) setSelection(from, from);
}

// Reverts the changes last first, since each position is valid only for the text as it was when
// that change was made. Replacing "ab" at 4 by "xyz" was recorded as a deletion and an insertion;
// undo removes "xyz", puts "ab" back and leaves the caret at 6.
void Editor::undo() {
    if (readOnly_ || !doc_.canUndo()) return;
    Document::Step step = doc_.takeUndo();
    // takeUndo has already put the step on the redo stack. Recording the changes below would add
    // new undo steps and clear that stack.
    doc_.setReplaying(true);
    std::size_t at = caret_;
    for (auto it = step.rbegin(); it != step.rend(); ++it) {
        if (it->insertion) {
            deleteRange(it->position, it->text.size());
            at = it->position;
        } else {
            insertText(it->position, it->text);
            // The text comes back with its styles; a lexer has restyled its own bits.
            const auto kept = static_cast<unsigned char>(lexer_ == Lexer::none ? 0xFF : ~lexerMask());
            // With 5 style bits kept is 0xE0: the low bits just set by restyle stay and the upper
            // three come from the recorded byte. Without a lexer kept is 0xFF and the whole byte
            // returns. Each byte has its own style, hence one call per byte.
            for (std::size_t i = 0; i < it->styles.size(); ++i)
                doc_.setStyles(it->position + i, 1, static_cast<unsigned char>(it->styles[i]), kept);
            at = it->position + it->text.size();
        }
    }
    doc_.setReplaying(false);
    setSelection(at, at);
}

// Repeats the changes in their recorded order. In the example at undo, "ab" is deleted and "xyz"
// inserted again, and the caret ends at 7.
void Editor::redo() {
    if (readOnly_ || !doc_.canRedo()) return;
    Document::Step step = doc_.takeRedo();
    doc_.setReplaying(true);
    std::size_t at = caret_;
    for (const Document::Change& c : step) {
        if (c.insertion) {
            insertText(c.position, c.text);
            at = c.position + c.text.size();
        } else {
            deleteRange(c.position, c.text.size());
            at = c.position;
        }
    }
    doc_.setReplaying(false);
    setSelection(at, at);
}

void Editor::copy() {
    // An empty selection leaves the clipboard's content alone.
    if (selectionStart() == selectionEnd()) return;
    plat::win32::setClipboardText(
        plat::utf8ToUtf16(std::string_view(doc_.text()).substr(selectionStart(), selectionEnd() - selectionStart())));
}

void Editor::cut() {
    if (readOnly_ || selectionStart() == selectionEnd()) return;
    // Must come before the deletion, which collapses the selection that copy reads.
    copy();
    clearSelection();
}

void Editor::paste() {
    const auto text = plat::win32::clipboardText();
    if (readOnly_ || !text || text->empty()) return;
    const std::string utf8 = plat::utf16ToUtf8(*text);
    const std::size_t from = selectionStart();
    if (replaceRange(from, selectionEnd(), utf8)) setSelection(from + utf8.size(), from + utf8.size());
    scrollCaretIntoView();
}

// Runs over the whole text after each insertion or deletion. Without a lexer it returns early, so
// styles set by SCI_SETSTYLING survive.
void Editor::restyle() {
    if (lexer_ == Lexer::none) return;
    // For Lexer::xml the zeros remain, so its pass clears the lexer's bits. Bits above lexerMask()
    // are kept in either case.
    std::vector<unsigned char> styles(doc_.length(), 0);
    if (lexer_ == Lexer::evl) styles = lexEvl(doc_.text(), keywords_[0]);
    doc_.applyLexerStyles(styles, lexerMask());
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void Editor::changed() {
    updateScrollBar();
    InvalidateRect(hwnd_, nullptr, FALSE);
}

// ---- Messages ----------------------------------------------------------------------

LRESULT Editor::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    // Reached while an outer call is still running after release; such late messages are dropped.
    if (released_) return 0;
    // Calls nest: SCI_SETTEXT notifies the parent, whose handler may send SCI_GETTEXT, giving a
    // count of 2.
    ++calls_;
    const LRESULT result = dispatch(message, wParam, lParam);
    // No member may be touched after this line; the result is a local for that reason.
    if (--calls_ == 0 && released_) delete this;
    return result;
}

// With calls still running the object is only marked, and the outermost handle deletes it on its
// way out.
void Editor::release() {
    released_ = true;
    if (calls_ == 0) delete this;
}

LRESULT Editor::dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    const auto text = [lParam] { return reinterpret_cast<const char*>(lParam); };
    // A negative length means that the text ends at its zero byte; otherwise exactly that many
    // bytes are taken, zero bytes included. A null pointer gives empty text.
    const auto lengthOr = [lParam](WPARAM length) {
        const auto* p = reinterpret_cast<const char*>(lParam);
        if (p == nullptr) return std::string_view();
        return static_cast<::sci::sptr_t>(length) < 0 ? std::string_view(p) : std::string_view(p, length);
    };
    switch (message) {
        case ::sci::SCI_GETCHARAT: {
            const auto pos = static_cast<::sci::sptr_t>(wParam);
            if (pos < 0 || static_cast<std::size_t>(pos) >= doc_.length()) return 0;
            return static_cast<unsigned char>(doc_.text()[static_cast<std::size_t>(pos)]);
        }
        case ::sci::SCI_GETSTYLEAT: {
            const auto pos = static_cast<::sci::sptr_t>(wParam);
            return pos < 0 ? 0 : doc_.styleAt(static_cast<std::size_t>(pos));
        }
        case ::sci::SCI_REDO: redo(); return 0;
        case ::sci::SCI_SELECTALL: setSelection(0, doc_.length()); return 0;
        case ::sci::SCI_CANREDO: return !readOnly_ && doc_.canRedo() ? 1 : 0;
        case ::sci::SCI_GOTOPOS: {
            const std::size_t pos = clampPos(static_cast<::sci::sptr_t>(wParam));
            setSelection(pos, pos);
            scrollCaretIntoView();
            return 0;
        }
        case ::sci::SCI_GETENDSTYLED:
            // A lexer styles everything at each change, so nothing is ever pending. Without one,
            // the answer is how far the parent's own styling has come.
            return static_cast<LRESULT>(lexer_ != Lexer::none ? doc_.length() : stylingPos_);
        case ::sci::SCI_STARTSTYLING:
            stylingPos_ = clampPos(static_cast<::sci::sptr_t>(wParam));
            stylingMask_ = static_cast<unsigned char>(lParam);
            return 0;
        case ::sci::SCI_SETSTYLING: {
            const auto length = static_cast<::sci::sptr_t>(wParam);
            if (length <= 0) return 0;
            // Consecutive messages continue where the last one stopped: after a start at 10, two
            // runs of 5 style 10 to 15 and 15 to 20. At the end of the text the position stops, as
            // setStyles returns the bytes it really styled.
            stylingPos_ += doc_.setStyles(stylingPos_, static_cast<std::size_t>(length),
                                          static_cast<unsigned char>(lParam), stylingMask_);
            InvalidateRect(hwnd_, nullptr, FALSE);
            return 0;
        }
        case ::sci::SCI_SETCODEPAGE: return 0;  // UTF-8 is the only one
        case ::sci::SCI_STYLESETFORE:
        case ::sci::SCI_STYLESETBACK:
        case ::sci::SCI_STYLESETSIZE:
        case ::sci::SCI_STYLESETFONT: {
            // Also keeps the index within styles_, which has STYLE_MAX + 1 entries.
            if (wParam > static_cast<WPARAM>(::sci::STYLE_MAX)) return 0;
            StyleSettings& s = styles_[wParam];
            if (message == ::sci::SCI_STYLESETFORE) s.fore = static_cast<COLORREF>(lParam) & 0xFFFFFF;
            if (message == ::sci::SCI_STYLESETBACK) s.back = static_cast<COLORREF>(lParam) & 0xFFFFFF;
            if (message == ::sci::SCI_STYLESETSIZE && lParam > 0) s.points = static_cast<int>(lParam);
            if (message == ::sci::SCI_STYLESETFONT && text() != nullptr) s.face = text();
            // Fonts already made have the old size or face; colours do not affect them.
            if (message == ::sci::SCI_STYLESETSIZE || message == ::sci::SCI_STYLESETFONT) dropFonts();
            changed();
            return 0;
        }
        // The key then has no binding, so WM_KEYDOWN passes it to the default procedure.
        case ::sci::SCI_CLEARCMDKEY: keys_.erase(static_cast<int>(wParam)); return 0;
        case ::sci::SCI_INDICSETSTYLE:
        case ::sci::SCI_INDICSETFORE:
            if (wParam >= indicators_.size()) return 0;
            if (message == ::sci::SCI_INDICSETSTYLE) indicators_[wParam].style = static_cast<int>(lParam);
            else indicators_[wParam].fore = static_cast<COLORREF>(lParam) & 0xFFFFFF;
            InvalidateRect(hwnd_, nullptr, FALSE);
            return 0;
        case ::sci::SCI_SETSTYLEBITS:
            // Keeps lexerMask() between 0x01 and 0x7F, so at least the top bit of a style byte is
            // never the lexer's.
            styleBits_ = std::clamp(static_cast<int>(wParam), 1, 7);
            InvalidateRect(hwnd_, nullptr, FALSE);
            return 0;
        case ::sci::SCI_SETHSCROLLBAR: return 0;  // there is never one
        case ::sci::SCI_SETSELECTIONSTART: {
            const std::size_t start = clampPos(static_cast<::sci::sptr_t>(wParam));
            // A start beyond the end pulls the end along: with 3 to 8 selected, a start of 10
            // gives an empty selection at 10.
            setSelection(start, std::max(start, selectionEnd()));
            return 0;
        }
        case ::sci::SCI_GETSELECTIONSTART: return static_cast<LRESULT>(selectionStart());
        case ::sci::SCI_SETSELECTIONEND: {
            const std::size_t end = clampPos(static_cast<::sci::sptr_t>(wParam));
            // The mirror case: with 3 to 8 selected, an end of 1 gives an empty selection at 1.
            setSelection(std::min(selectionStart(), end), end);
            return 0;
        }
        case ::sci::SCI_GETSELECTIONEND: return static_cast<LRESULT>(selectionEnd());
        case ::sci::SCI_LINESCROLL: scrollTo(firstRow_ + static_cast<int>(lParam)); return 0;
        case ::sci::SCI_SETREADONLY: readOnly_ = wParam != 0; return 0;
        case ::sci::SCI_CANPASTE: {
            const auto clip = plat::win32::clipboardText();
            return !readOnly_ && clip && !clip->empty() ? 1 : 0;
        }
        // A read-only pane answers 0 even with steps stored, because undo would refuse.
        case ::sci::SCI_CANUNDO: return !readOnly_ && doc_.canUndo() ? 1 : 0;
        case ::sci::SCI_UNDO: undo(); return 0;
        case ::sci::SCI_CUT: cut(); return 0;
        case ::sci::SCI_COPY: copy(); return 0;
        case ::sci::SCI_PASTE: paste(); return 0;
        case ::sci::SCI_CLEAR: clearSelection(); return 0;
        case ::sci::SCI_SETTEXT: {
            if (readOnly_) return 0;
            const std::string_view next = text() != nullptr ? std::string_view(text()) : std::string_view();
            // Goes through replaceRange, so the old text can be brought back by a single undo.
            if (!replaceRange(0, doc_.length(), next)) return 0;
            setSelection(0, 0);
            firstRow_ = 0;
            updateScrollBar();
            return 1;
        }
        case ::sci::SCI_GETTEXT: {
            auto* buffer = reinterpret_cast<char*>(lParam);
            // The length excludes the terminating zero, so a caller sizing its buffer by it needs
            // one byte more.
            if (buffer == nullptr) return static_cast<LRESULT>(doc_.length());
            if (wParam == 0) return 0;
            // wParam counts the terminating zero: with 10 bytes of text and a wParam of 5, 4 bytes
            // and a zero are written and 4 is returned. The zero case above keeps the subtraction
            // from wrapping around.
            const std::size_t n = std::min(static_cast<std::size_t>(wParam) - 1, doc_.length());
            std::memcpy(buffer, doc_.text().data(), n);
            buffer[n] = '\0';
            return static_cast<LRESULT>(n);
        }
        case ::sci::SCI_GETTEXTLENGTH: return static_cast<LRESULT>(doc_.length());
        case ::sci::SCI_GETDIRECTFUNCTION: return reinterpret_cast<LRESULT>(&directFunction);
        // Valid until the window is destroyed, as the Editor is deleted with it.
        case ::sci::SCI_GETDIRECTPOINTER: return reinterpret_cast<LRESULT>(this);
        case ::sci::SCI_SETTARGETSTART: targetStart_ = clampPos(static_cast<::sci::sptr_t>(wParam)); return 0;
        case ::sci::SCI_SETTARGETEND: targetEnd_ = clampPos(static_cast<::sci::sptr_t>(wParam)); return 0;
        case ::sci::SCI_REPLACETARGET: {
            // Copied first, because the deletion and the parent's handlers run before the
            // insertion reads these bytes.
            const std::string replacement(lengthOr(wParam));
            // Start and end are set by separate messages and may be in reverse order.
            const std::size_t from = std::min(targetStart_, targetEnd_), to = std::max(targetStart_, targetEnd_);
            if (!replaceRange(from, to, replacement)) return 0;
            // The target then covers the replacement: 4 to 6 replaced by "xyz" becomes 4 to 7.
            // insertText alone would leave the end at 4.
            targetStart_ = from;
            targetEnd_ = from + replacement.size();
            return static_cast<LRESULT>(replacement.size());
        }
        case ::sci::SCI_SETMARGINWIDTHN:
            if (wParam < margins_.size()) margins_[wParam] = std::max(0, static_cast<int>(lParam));
            changed();
            return 0;
        case ::sci::SCI_SETWRAPMODE: wrap_ = wParam != 0; changed(); return 0;
        case ::sci::SCI_SETENDATLASTLINE: endAtLastLine_ = wParam != 0; updateScrollBar(); return 0;
        case ::sci::SCI_APPENDTEXT: {
            const std::string appended(lengthOr(wParam));
            doc_.beginStep();
            // A caret at the end of the text stays in front of what is appended. A refused or
            // empty append leaves the step empty, and endStep then stores nothing.
            insertText(doc_.length(), appended);
            doc_.endStep();
            return 0;
        }
        case ::sci::SCI_SETMODEVENTMASK: modEventMask_ = static_cast<int>(wParam); return 0;
        case ::sci::SCI_USEPOPUP: usePopup_ = wParam != 0; return 0;
        case ::sci::SCI_SETPROPERTY: {
            const auto* key = reinterpret_cast<const char*>(wParam);
            if (key != nullptr) properties_[key] = text() != nullptr ? text() : "";
            return 0;
        }
        case ::sci::SCI_SETKEYWORDS:
            if (wParam >= keywords_.size()) return 0;
            // Replaces the whole list at this index; restyle reads list 0 only.
            keywords_[wParam] = keywordSet(text() != nullptr ? text() : "");
            restyle();
            return 0;
        case ::sci::SCI_SETLEXERLANGUAGE: {
            const std::string name = text() != nullptr ? text() : "";
            // Any other name switches the lexer off. The style bytes then stay as they are, since
            // restyle returns early.
            lexer_ = name == "evl" ? Lexer::evl : name == "xml" ? Lexer::xml : Lexer::none;
            restyle();
            return 0;
        }
        case ::sci::SCI_GETSTYLEBITSNEEDED: return 5;

        case WM_PAINT: paint(); return 0;
        case WM_ERASEBKGND: return 1;  // the paint covers everything
        case WM_SIZE: changed(); return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            focused_ = message == WM_SETFOCUS;
            InvalidateRect(hwnd_, nullptr, FALSE);
            return 0;
        // Within a dialog, Tab, Enter and the arrow keys would otherwise serve to move between the
        // controls.
        case WM_GETDLGCODE: return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTTAB;
        case WM_KEYDOWN:
            if (keyDown(static_cast<UINT>(wParam))) return 0;
            return DefWindowProcW(hwnd_, message, wParam, lParam);  // F1 becomes help there
        case WM_CHAR: character(wParam); return 0;
        case WM_LBUTTONDOWN:
            mouseDown({GET_X_LPARAM(static_cast<std::uint64_t>(lParam)), GET_Y_LPARAM(static_cast<std::uint64_t>(lParam))},
                      (wParam & MK_SHIFT) != 0);
            return 0;
        case WM_LBUTTONDBLCLK:
            selectWordAt({GET_X_LPARAM(static_cast<std::uint64_t>(lParam)), GET_Y_LPARAM(static_cast<std::uint64_t>(lParam))});
            return 0;
        case WM_MOUSEMOVE:
            if (dragging_)
                mouseMove({GET_X_LPARAM(static_cast<std::uint64_t>(lParam)), GET_Y_LPARAM(static_cast<std::uint64_t>(lParam))});
            return DefWindowProcW(hwnd_, message, wParam, lParam);
        case WM_LBUTTONUP:
            // Losing the capture sends WM_CAPTURECHANGED, which arrives as a nested call and
            // clears dragging_ as well.
            if (dragging_) ReleaseCapture();
            dragging_ = false;
            return 0;
        // Another window may take the capture in mid-drag, and the button's release would then not
        // be reported here.
        case WM_CAPTURECHANGED: dragging_ = false; return 0;
        case WM_VSCROLL: {
            const int rows = visibleRows();
            switch (LOWORD(wParam)) {
                case SB_LINEUP: scrollTo(firstRow_ - 1); break;
                case SB_LINEDOWN: scrollTo(firstRow_ + 1); break;
                // A page is at least one row, so that paging still moves a pane too low to show a
                // full row.
                case SB_PAGEUP: scrollTo(firstRow_ - std::max(1, rows)); break;
                case SB_PAGEDOWN: scrollTo(firstRow_ + std::max(1, rows)); break;
                case SB_THUMBTRACK:
                case SB_THUMBPOSITION: scrollTo(HIWORD(wParam)); break;
                default: break;
            }
            return 0;
        }
        case WM_MOUSEWHEEL: {
            const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
            // One notch away from the user, a delta of 120, scrolls 3 rows up. Multiplying before
            // dividing keeps finer steps: a delta of 40 gives 1 row instead of 0.
            scrollTo(firstRow_ - 3 * delta / WHEEL_DELTA);
            return 0;
        }
        default: break;
    }
    if (message >= 2000 && message < 5000) return 0;  // other messages of the component do nothing
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

}  // namespace plat::sci
