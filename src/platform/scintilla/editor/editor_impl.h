#pragma once
// The state of one editing pane. Only the editor's own sources include it.

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/scintilla/document/document.h"
#include "platform/scintilla/editor/key_table.h"
#include "platform/scintilla/editor/messages.h"

namespace plat::sci {

struct StyleSettings {
    COLORREF fore = 0x000000;
    COLORREF back = 0xFFFFFF;
    int points = 10;
    std::string face = "Liberation Mono";
};

struct IndicatorSettings {
    int style = ::sci::INDIC_PLAIN;
    COLORREF fore = 0x000000;
};

enum class Lexer { none, evl, xml };

// A row of the pane: bytes [start, end) of the text, from one line.
struct Row {
    std::size_t start;
    std::size_t end;
    int line;        // 0-based line of the text
    bool firstOfLine;
    bool lastOfLine;
};

class Editor {
public:
    explicit Editor(HWND hwnd);
    ~Editor();
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    // A pane destroyed while one of its calls runs (a notification's
    // handler may destroy it) is deleted when the outermost call returns.
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    // From WM_NCDESTROY: deletes the pane now or when its calls are done.
    void release();

private:
    LRESULT dispatch(UINT message, WPARAM wParam, LPARAM lParam);

    // ---- changes (editor.cpp) ----
    bool insertText(std::size_t pos, std::string_view text);
    bool deleteRange(std::size_t pos, std::size_t length);
    // Replaces [from, to) by text as one undo step; false when read-only.
    bool replaceRange(std::size_t from, std::size_t to, std::string_view text);
    void typeCharacter(std::string_view utf8, int codePoint);
    void undo();
    void redo();
    void cut();
    void copy();
    void paste();
    void clearSelection();
    void restyle();
    void notifyModified(int type, std::size_t pos, std::string_view text);
    void notifyCharAdded(int codePoint);
    void changed();  // repaint and scroll-bar state after a change
    unsigned char lexerMask() const { return static_cast<unsigned char>((1u << styleBits_) - 1u); }
    std::size_t selectionStart() const { return std::min(anchor_, caret_); }
    std::size_t selectionEnd() const { return std::max(anchor_, caret_); }
    void setSelection(std::size_t anchor, std::size_t caret);
    std::size_t clampPos(::sci::sptr_t pos) const;

    // ---- keys and mouse (input.cpp) ----
    // False for a key without a binding (the default procedure gets it).
    bool keyDown(UINT vk);
    void character(WPARAM ch);
    void run(const Binding& binding);
    void moveCaret(std::size_t to, bool extend);
    std::size_t nextCharacter(std::size_t pos) const;
    std::size_t previousCharacter(std::size_t pos) const;
    std::size_t wordRight(std::size_t pos) const;
    std::size_t wordLeft(std::size_t pos) const;
    void mouseDown(POINT p, bool extend);
    void mouseMove(POINT p);
    void selectWordAt(POINT p);

    // ---- layout and painting (paint.cpp) ----
    std::vector<Row> layout();
    int advance(unsigned char style, std::size_t pos);
    int lineHeight();
    int marginWidth() const;
    int textWidth();
    int visibleRows();
    HFONT fontOf(int style);
    void dropFonts();
    std::size_t positionFromPoint(POINT p);
    int rowOf(const std::vector<Row>& rows, std::size_t pos) const;
    void scrollTo(int firstRow);
    void scrollCaretIntoView();
    void updateScrollBar();
    void paint();
    unsigned char drawStyle(std::size_t pos) const;

    HWND hwnd_;
    Document doc_;
    std::size_t anchor_ = 0;
    std::size_t caret_ = 0;
    std::size_t targetStart_ = 0;
    std::size_t targetEnd_ = 0;
    bool readOnly_ = false;
    int modEventMask_ = ::sci::SC_MOD_INSERTTEXT | ::sci::SC_MOD_DELETETEXT | ::sci::SC_MOD_BEFOREINSERT |
                        ::sci::SC_MOD_BEFOREDELETE;
    int styleBits_ = 5;
    std::size_t stylingPos_ = 0;
    unsigned char stylingMask_ = 0x1F;
    std::array<StyleSettings, ::sci::STYLE_MAX + 1> styles_{};
    std::array<IndicatorSettings, 8> indicators_{};
    Lexer lexer_ = Lexer::none;
    std::array<std::unordered_set<std::string>, 9> keywords_{};
    std::map<std::string, std::string> properties_;
    std::map<int, Binding> keys_;
    std::array<int, 5> margins_{};
    bool wrap_ = false;
    bool endAtLastLine_ = true;
    bool usePopup_ = true;
    int firstRow_ = 0;
    bool focused_ = false;
    bool dragging_ = false;
    char16_t pendingSurrogate_ = 0;
    bool updatingScrollBar_ = false;
    int calls_ = 0;
    bool released_ = false;
    std::array<HFONT, ::sci::STYLE_MAX + 1> fonts_{};
    std::unordered_map<std::uint64_t, int> advances_;
    int lineHeight_ = 0;  // 0: to be measured
};

}  // namespace plat::sci
