// The editing component through its messages, its direct function, typed
// keys and the mouse, as the parent sees it in notifications.
#include "platform/scintilla/scintilla.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/base/modules_testing.h"
#include "platform/win32/clipboard/clipboard.h"
#include "platform/win32/ui/input_testing.h"
#include "platform/win32/ui/screen/screen_testing.h"
#include "platform/win32/ui/window_testing.h"
#include "platform/win32/win32.h"
#include "support/drawing.h"

namespace {

using namespace sci;
using plat::win32::testing::Input;
using plat::win32::testing::pumpUntilIdle;

struct Notice {
    UINT code;
    int type;
    sptr_t position;
    sptr_t length;
    int ch;
    std::string text;
};

std::vector<Notice>& notices() {
    static std::vector<Notice> log;
    return log;
}

// A pane the parent destroys when it is told of a change.
HWND& destroyOnNotice() {
    static HWND pane = nullptr;
    return pane;
}

std::vector<HWND>& contextMenus() {
    static std::vector<HWND> log;
    return log;
}

LRESULT parentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY) {
        const auto* n = reinterpret_cast<const SCNotification*>(lParam);
        Notice notice{n->nmhdr.code, n->modificationType, n->position, n->length, n->ch, {}};
        if (n->nmhdr.code == SCN_MODIFIED && n->text != nullptr)
            notice.text.assign(n->text, static_cast<std::size_t>(n->length));
        notices().push_back(notice);
        if (destroyOnNotice() != nullptr && n->nmhdr.hwndFrom == destroyOnNotice()) {
            destroyOnNotice() = nullptr;
            DestroyWindow(n->nmhdr.hwndFrom);
        }
        return 0;
    }
    if (message == WM_CONTEXTMENU) {
        contextMenus().push_back(reinterpret_cast<HWND>(wParam));
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LPCWSTR parentClass() {
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = parentProc;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = u"EditorParent";
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
    return u"EditorParent";
}

// "name:type@position+length" per notice: B insert before, I insert, b
// delete before, D delete, C character added.
std::vector<std::string> describe(const std::vector<Notice>& log) {
    std::vector<std::string> out;
    for (const Notice& n : log) {
        if (n.code == SCN_CHARADDED) {
            out.push_back("C" + std::string(1, static_cast<char>(n.ch)));
            continue;
        }
        std::string kind = n.type == SC_MOD_BEFOREINSERT   ? "B"
                           : n.type == SC_MOD_INSERTTEXT   ? "I"
                           : n.type == SC_MOD_BEFOREDELETE ? "b"
                           : n.type == SC_MOD_DELETETEXT   ? "D"
                                                           : "?";
        out.push_back(kind + std::to_string(n.position) + "+" + std::to_string(n.length) + ":" + n.text);
    }
    return out;
}

class Editor : public ::testing::Test {
protected:
    void SetUp() override {
        plat::sci::registerModule();
        module_ = LoadLibraryW(u"C:\\Program Files\\Kiv\\SciLexer.dll");
        ASSERT_NE(module_, nullptr);
        parent_ = CreateWindowExW(0, parentClass(), u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                                  nullptr, nullptr);
        editor_ = CreateWindowExW(0, plat::sci::windowClassName, u"Editor",
                                  WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP, 10, 10, 300,
                                  200, parent_, reinterpret_cast<HMENU>(7), nullptr, nullptr);
        ASSERT_NE(editor_, nullptr);
        fn_ = reinterpret_cast<SciFnDirect>(SendMessageW(editor_, SCI_GETDIRECTFUNCTION, 0, 0));
        ptr_ = static_cast<sptr_t>(SendMessageW(editor_, SCI_GETDIRECTPOINTER, 0, 0));
        send(SCI_SETMODEVENTMASK, SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT | SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE);
        pumpUntilIdle();
        notices().clear();
        contextMenus().clear();
        plat::win32::clearClipboard();
    }
    void TearDown() override {
        DestroyWindow(parent_);
        pumpUntilIdle();
        FreeLibrary(module_);
    }
    sptr_t send(UINT message, uptr_t wParam = 0, sptr_t lParam = 0) { return fn_(ptr_, message, wParam, lParam); }
    sptr_t send(UINT message, uptr_t wParam, const char* text) {
        return send(message, wParam, reinterpret_cast<sptr_t>(text));
    }
    std::string text() {
        std::string buffer(static_cast<std::size_t>(send(SCI_GETTEXTLENGTH)) + 1, '\0');
        send(SCI_GETTEXT, buffer.size(), buffer.data());
        buffer.pop_back();
        return buffer;
    }
    void typeKeys(std::u16string_view keys) {
        SetFocus(editor_);
        Input::type(keys);
        pumpUntilIdle();
    }
    void ctrlKey(UINT vk, bool shift = false) {
        SetFocus(editor_);
        Input::keyDown(VK_CONTROL);
        if (shift) Input::keyDown(VK_SHIFT);
        Input::key(vk);
        if (shift) Input::keyUp(VK_SHIFT);
        Input::keyUp(VK_CONTROL);
        pumpUntilIdle();
    }

    HMODULE module_ = nullptr;
    HWND parent_ = nullptr;
    HWND editor_ = nullptr;
    SciFnDirect fn_ = nullptr;
    sptr_t ptr_ = 0;
};

TEST_F(Editor, TheDirectFunctionIsTheWindowsMessageInterface) {
    ASSERT_NE(fn_, nullptr);
    send(SCI_SETTEXT, 0, "abc");
    EXPECT_EQ(SendMessageW(editor_, SCI_GETTEXTLENGTH, 0, 0), 3);
    SendMessageW(editor_, SCI_SETSELECTIONSTART, 1, 0);
    SendMessageW(editor_, SCI_SETSELECTIONEND, 2, 0);
    EXPECT_EQ(send(SCI_GETSELECTIONSTART), 1);
    EXPECT_EQ(send(SCI_GETSELECTIONEND), 2);
    EXPECT_EQ(send(SCI_GETCHARAT, 1), 'b');
    EXPECT_EQ(send(SCI_GETCHARAT, 3), 0);
    EXPECT_EQ(send(SCI_GETSTYLEBITSNEEDED), 5);
    EXPECT_EQ(send(9999), 0);  // a number the component does not know
}

TEST_F(Editor, TypingAndReplacingNotifyInOrder) {
    typeKeys(u"ab");
    EXPECT_EQ(text(), "ab");
    EXPECT_EQ(describe(notices()), (std::vector<std::string>{"B0+1:a", "I0+1:a", "Ca", "B1+1:b", "I1+1:b", "Cb"}));
    // Typing over a selection: the deletion first, then the insertion.
    send(SCI_SELECTALL);
    notices().clear();
    typeKeys(u"X");
    EXPECT_EQ(text(), "X");
    EXPECT_EQ(describe(notices()), (std::vector<std::string>{"b0+2:ab", "D0+2:ab", "B0+1:X", "I0+1:X", "CX"}));
    // Enter and Tab type a line feed and a tab, and tell of them as characters.
    notices().clear();
    typeKeys(u"\r\t");  // the Enter key, then Tab
    EXPECT_EQ(text(), "X\n\t");
    EXPECT_EQ(notices().size(), 6u);
    EXPECT_EQ(notices()[2].ch, '\n');
    EXPECT_EQ(notices()[5].ch, '\t');
    // Programmatic text: no character notices; a mask of 0 tells nothing.
    notices().clear();
    send(SCI_SETTEXT, 0, "new");
    EXPECT_EQ(describe(notices()), (std::vector<std::string>{"b0+3:X\n\t", "D0+3:X\n\t", "B0+3:new", "I0+3:new"}));
    send(SCI_SETMODEVENTMASK, 0);
    notices().clear();
    typeKeys(u"z");
    EXPECT_EQ(describe(notices()), (std::vector<std::string>{"Cz"}));
}

TEST_F(Editor, ReadOnlyRefusesEveryChange) {
    send(SCI_SETTEXT, 0, "keep this");
    send(SCI_SETSELECTIONSTART, 0);
    send(SCI_SETSELECTIONEND, 4);
    plat::win32::setClipboardText(u"pasted");
    EXPECT_EQ(send(SCI_CANPASTE), 1);
    EXPECT_EQ(send(SCI_CANUNDO), 1);
    send(SCI_SETREADONLY, 1);
    EXPECT_EQ(send(SCI_CANPASTE), 0);
    EXPECT_EQ(send(SCI_CANUNDO), 0);
    notices().clear();
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"set text", [&] { send(SCI_SETTEXT, 0, "other"); }},
        {"append", [&] { send(SCI_APPENDTEXT, 3, "abc"); }},
        {"clear", [&] { send(SCI_CLEAR); }},
        {"cut", [&] { send(SCI_CUT); }},
        {"paste", [&] { send(SCI_PASTE); }},
        {"undo", [&] { send(SCI_UNDO); }},
        {"replace target", [&] {
             send(SCI_SETTARGETSTART, 0);
             send(SCI_SETTARGETEND, 2);
             send(SCI_REPLACETARGET, static_cast<uptr_t>(-1), "zz");
         }},
        {"typing", [&] { typeKeys(u"q"); }},
        {"backspace", [&] { typeKeys(u"\b"); }},
        {"ctrl+v", [&] { ctrlKey('V'); }},
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(text(), "keep this") << c.what;
    }
    EXPECT_TRUE(notices().empty());
    EXPECT_EQ(*plat::win32::clipboardText(), u"pasted");  // cut copied nothing either
    send(SCI_COPY);  // reading is allowed
    EXPECT_EQ(*plat::win32::clipboardText(), u"keep");
    // Lifted, the same calls change the text again.
    send(SCI_SETREADONLY, 0);
    send(SCI_APPENDTEXT, 3, "abc");
    EXPECT_EQ(text(), "keep thisabc");
}

TEST_F(Editor, UndoAndRedoOfSetTextAndTyping) {
    send(SCI_SETTEXT, 0, "one");
    send(SCI_SETTEXT, 0, "two");
    send(SCI_GOTOPOS, 3);
    typeKeys(u"!");
    EXPECT_EQ(text(), "two!");
    struct Step {
        UINT message;
        std::string text;
        sptr_t canUndo;
        sptr_t canRedo;
    };
    const Step steps[] = {
        {SCI_UNDO, "two", 1, 1}, {SCI_UNDO, "one", 1, 1}, {SCI_UNDO, "", 0, 1},
        {SCI_UNDO, "", 0, 1},  // nothing left to undo
        {SCI_REDO, "one", 1, 1}, {SCI_REDO, "two", 1, 1}, {SCI_REDO, "two!", 1, 0},
    };
    for (const Step& s : steps) {
        send(s.message);
        EXPECT_EQ(text(), s.text);
        EXPECT_EQ(send(SCI_CANUNDO), s.canUndo) << s.text;
        EXPECT_EQ(send(SCI_CANREDO), s.canRedo) << s.text;
    }
    // A new change drops what could be redone; the keys do the same.
    send(SCI_UNDO);
    send(SCI_APPENDTEXT, 1, "?");
    EXPECT_EQ(send(SCI_CANREDO), 0);
    ctrlKey('Z');
    EXPECT_EQ(text(), "two");
    ctrlKey('Y');
    EXPECT_EQ(text(), "two?");
    ctrlKey('Z');
    ctrlKey('Z', true);
    EXPECT_EQ(text(), "two?");
}

TEST_F(Editor, KeysWithoutABindingReachTheDefaultProcedure) {
    // F1 becomes WM_HELP, which a child hands to its parent.
    int helps = 0;
    plat::win32::testing::MessageSpy spy(parent_);
    SetFocus(editor_);
    Input::key(VK_F1);
    pumpUntilIdle();
    for (const auto& e : spy.entries()) helps += e.message == WM_HELP ? 1 : 0;
    EXPECT_EQ(helps, 1);
}

TEST_F(Editor, ClearedKeysDoNothing) {
    send(SCI_SETTEXT, 0, "abc");
    send(SCI_GOTOPOS, 3);
    // Ctrl+Q has no binding: its control character adds nothing.
    send(SCI_CLEARCMDKEY, 'Q' + (SCMOD_CTRL << 16));
    notices().clear();
    ctrlKey('Q');
    EXPECT_EQ(text(), "abc");
    EXPECT_TRUE(notices().empty());
    // A bound key loses its binding; Enter cleared types no line feed.
    ctrlKey('A');
    EXPECT_EQ(send(SCI_GETSELECTIONSTART), 0);
    send(SCI_GOTOPOS, 3);
    send(SCI_CLEARCMDKEY, 'A' + (SCMOD_CTRL << 16));
    send(SCI_CLEARCMDKEY, VK_RETURN);
    ctrlKey('A');
    typeKeys(u"\r");
    EXPECT_EQ(send(SCI_GETSELECTIONSTART), 3);
    EXPECT_EQ(text(), "abc");
    EXPECT_TRUE(notices().empty());
    // Ctrl+Shift keys as the editor dialog clears them.
    send(SCI_CLEARCMDKEY, 'Z' + ((SCMOD_CTRL | SCMOD_SHIFT) << 16));
    send(SCI_APPENDTEXT, 1, "d");
    send(SCI_UNDO);
    ctrlKey('Z', true);
    EXPECT_EQ(text(), "abc");
}

TEST_F(Editor, GetTextCopiesAtMostOneLessThanItsLength) {
    send(SCI_SETTEXT, 0, "hello");
    struct Case {
        uptr_t length;
        sptr_t copied;
        std::string buffer;  // the buffer's first 8 bytes afterwards
    };
    const Case cases[] = {
        {0, 0, "########"},
        {1, 0, std::string("\0#######", 8)},
        {3, 2, std::string("he\0#####", 8)},
        {6, 5, std::string("hello\0##", 8)},
        {100, 5, std::string("hello\0##", 8)},
    };
    for (const Case& c : cases) {
        std::vector<char> buffer(128, '#');
        EXPECT_EQ(send(SCI_GETTEXT, c.length, buffer.data()), c.copied) << c.length;
        EXPECT_EQ(std::string(buffer.data(), 8), c.buffer) << c.length;
    }
    EXPECT_EQ(send(SCI_GETTEXT, 10, static_cast<sptr_t>(0)), 5);  // no buffer: the length
}

TEST_F(Editor, ClipboardCommands) {
    send(SCI_SETTEXT, 0, "cut me");
    EXPECT_EQ(send(SCI_CANPASTE), 0);  // nothing on the clipboard
    send(SCI_SETSELECTIONSTART, 0);
    send(SCI_SETSELECTIONEND, 4);
    send(SCI_CUT);
    EXPECT_EQ(text(), "me");
    EXPECT_EQ(*plat::win32::clipboardText(), u"cut ");
    EXPECT_EQ(send(SCI_CANPASTE), 1);
    send(SCI_GOTOPOS, 2);
    send(SCI_PASTE);
    EXPECT_EQ(text(), "mecut ");
    EXPECT_EQ(send(SCI_GETSELECTIONSTART), 6);
    // Clear: the selection, or the character after the caret.
    send(SCI_GOTOPOS, 0);
    send(SCI_CLEAR);
    EXPECT_EQ(text(), "ecut ");
    plat::win32::setClipboardText(u"\u00e9");
    ctrlKey('V');
    EXPECT_EQ(text(), "\xc3\xa9" "ecut ");
    EXPECT_EQ(send(SCI_GETSELECTIONSTART), 2);  // byte positions
}

TEST_F(Editor, MaskedStylingKeepsTheLexerBitsAndIndicatorsSurviveLexing) {
    send(SCI_SETLEXERLANGUAGE, 0, "evl");
    send(SCI_SETKEYWORDS, 0, "Line and");
    send(SCI_SETSTYLEBITS, send(SCI_GETSTYLEBITSNEEDED));
    send(SCI_SETTEXT, 0, "Line 12 // c");
    EXPECT_EQ(send(SCI_GETSTYLEAT, 0), 5);
    EXPECT_EQ(send(SCI_GETSTYLEAT, 5), 4);
    EXPECT_EQ(send(SCI_GETSTYLEAT, 8), 2);
    EXPECT_EQ(send(SCI_GETENDSTYLED), 12);
    // Indicator 1 (bit 0x40) over "Line 1" with mask 0xE0.
    send(SCI_STARTSTYLING, 0, 0xE0);
    send(SCI_SETSTYLING, 6, 0x40 | 0x1F);  // the lexer bits of the value are masked off
    struct Probe {
        sptr_t pos;
        sptr_t style;
    };
    for (const Probe& p : {Probe{0, 0x45}, Probe{5, 0x44}, Probe{6, 0x04}, Probe{8, 0x02}})
        EXPECT_EQ(send(SCI_GETSTYLEAT, p.pos), p.style) << p.pos;
    // Relexing after an edit rewrites only the lexer bits; inserted text has none.
    send(SCI_GOTOPOS, 4);
    typeKeys(u"x");  // "Linex" is no keyword any more
    for (const Probe& p : {Probe{0, 0x40}, Probe{4, 0x00}, Probe{6, 0x44}, Probe{7, 0x04}})
        EXPECT_EQ(send(SCI_GETSTYLEAT, p.pos), p.style) << p.pos;
    // Removing the indicators with mask 0xE0 and value 0 leaves the lexer's styles.
    send(SCI_STARTSTYLING, 0, 0xE0);
    send(SCI_SETSTYLING, 13, sptr_t{0});
    EXPECT_EQ(send(SCI_GETSTYLEAT, 6), 4);
    // The other lexers: "xml" styles nothing, an unknown name picks none.
    send(SCI_SETLEXERLANGUAGE, 0, "xml");
    EXPECT_EQ(send(SCI_GETSTYLEAT, 6), 0);
    send(SCI_SETLEXERLANGUAGE, 0, "cobol");
    send(SCI_STARTSTYLING, 2, 0x1F);
    send(SCI_SETSTYLING, 3, 7);
    EXPECT_EQ(send(SCI_GETENDSTYLED), 5);
    EXPECT_EQ(send(SCI_GETSTYLEAT, 2), 7);
}

TEST_F(Editor, MouseAndContextMenu) {
    send(SCI_SETTEXT, 0, "alpha beta\ngamma");
    POINT origin{0, 0};
    ClientToScreen(editor_, &origin);
    // A press at the left edge of the second line puts the caret there.
    Input::click({origin.x + 1, origin.y + 25});
    pumpUntilIdle();
    EXPECT_EQ(GetFocus(), editor_);
    EXPECT_EQ(send(SCI_GETSELECTIONSTART), 11);
    EXPECT_EQ(send(SCI_GETSELECTIONEND), 11);
    // A double click selects the word under it.
    Input::advanceTime(1000);
    Input::doubleClick({origin.x + 2, origin.y + 3});
    pumpUntilIdle();
    EXPECT_EQ(send(SCI_GETSELECTIONSTART), 0);
    EXPECT_EQ(send(SCI_GETSELECTIONEND), 5);
    // Dragging from the start of the first line to the second selects across.
    Input::advanceTime(1000);
    Input::moveTo({origin.x + 1, origin.y + 3});
    Input::press();
    Input::moveTo({origin.x + 200, origin.y + 25});
    Input::release();
    pumpUntilIdle();
    EXPECT_EQ(send(SCI_GETSELECTIONSTART), 0);
    EXPECT_EQ(send(SCI_GETSELECTIONEND), 16);
    // The right button's release gives the parent WM_CONTEXTMENU for this pane.
    Input::click({origin.x + 20, origin.y + 20}, Input::Button::right);
    pumpUntilIdle();
    EXPECT_EQ(contextMenus(), (std::vector<HWND>{editor_}));
}

TEST_F(Editor, ASquiggleIndicatorShowsOnTheScreen) {
    send(SCI_SETSTYLEBITS, 5);
    for (int style = 0; style <= STYLE_MAX; ++style) {
        send(SCI_STYLESETFORE, static_cast<uptr_t>(style), RGB(0, 0, 0));
        send(SCI_STYLESETBACK, static_cast<uptr_t>(style), RGB(255, 255, 255));
    }
    send(SCI_INDICSETSTYLE, 0, INDIC_PLAIN);
    send(SCI_INDICSETFORE, 0, 0x0000FF);
    send(SCI_INDICSETSTYLE, 1, INDIC_SQUIGGLE);
    send(SCI_INDICSETFORE, 1, 0x0096FF);
    send(SCI_SETTEXT, 0, "faulty statement;\nplain");
    send(SCI_STARTSTYLING, 0, 0xE0);
    send(SCI_SETSTYLING, 6, 0x40);  // indicator 1 under "faulty"
    send(SCI_SETSTYLING, 1, sptr_t{0});
    send(SCI_SETSTYLING, 9, 0x20);  // indicator 0 under "statement"
    plat::win32::testing::Screen::paintAll();
    plat::gdi::SurfaceRef shot = plat::win32::testing::Screen::snapshotWindow(editor_, false);
    testsupport::keepDrawing(shot.get(), "scintilla", "squiggle");
    // Find the squiggle's rows under the first characters: its colour on two
    // neighbouring rows, alternating every two pixels.
    constexpr std::uint32_t orange = 0xFFFF9600, red = 0xFFFF0000, white = 0xFFFFFFFF;
    int bottom = -1;
    for (int y = 0; y < 40 && bottom < 0; ++y)
        if (plat::win32::testing::Screen::pixelAt(shot.get(), 0, y) == orange) bottom = y;
    ASSERT_GE(bottom, 0) << "no squiggle in the first line";
    const int low = plat::win32::testing::Screen::pixelAt(shot.get(), 0, bottom + 1) == orange ? bottom + 1 : bottom;
    const int high = low - 1;
    EXPECT_EQ(plat::win32::testing::Screen::pixelAt(shot.get(), 0, low), orange);
    EXPECT_EQ(plat::win32::testing::Screen::pixelAt(shot.get(), 2, high), orange);
    EXPECT_EQ(plat::win32::testing::Screen::pixelAt(shot.get(), 2, low), white);
    EXPECT_EQ(plat::win32::testing::Screen::pixelAt(shot.get(), 4, low), orange);
    // The plain underline of indicator 0 lies on the bottom row, further right;
    // the second line has none.
    bool underline = false;
    for (int x = 40; x < 200; ++x) underline = underline || plat::win32::testing::Screen::pixelAt(shot.get(), x, low) == red;
    EXPECT_TRUE(underline);
    const int lineHeight = low + 1;
    for (int x = 0; x < 60; ++x) {
        const std::uint32_t p = plat::win32::testing::Screen::pixelAt(shot.get(), x, lineHeight + low);
        EXPECT_NE(p, orange);
        EXPECT_NE(p, red);
    }
}

TEST_F(Editor, StylesMarginsAndTheSelectionArePainted) {
    send(SCI_STYLESETBACK, STYLE_DEFAULT, RGB(0, 0, 255));
    send(SCI_STYLESETBACK, STYLE_LINENUMBER, RGB(0, 255, 0));
    send(SCI_STYLESETFORE, 0, RGB(0, 0, 0));
    send(SCI_STYLESETBACK, 0, RGB(255, 255, 255));
    send(SCI_SETMARGINWIDTHN, 0, 25);
    send(SCI_SETTEXT, 0, "wwwwwwww\nwwwwwwww");
    send(SCI_SETSELECTIONSTART, 9);
    send(SCI_SETSELECTIONEND, 17);
    plat::win32::testing::Screen::paintAll();
    plat::gdi::SurfaceRef shot = plat::win32::testing::Screen::snapshotWindow(editor_, false);
    testsupport::keepDrawing(shot.get(), "scintilla", "styles");
    using testsupport::exact;
    // The margin in style 33, text on style 0's background, the rest of the
    // pane in style 32's; the selected second line inverted (black behind).
    const std::vector<std::string> failed = testsupport::failedProbes(
        shot.get(), {exact(3, 3, 0xFF00FF00), exact(3, 190, 0xFF00FF00), exact(26, 1, 0xFFFFFFFF),
                     exact(280, 5, 0xFF0000FF), exact(100, 150, 0xFF0000FF), exact(26, 18, 0xFF000000)});
    EXPECT_TRUE(failed.empty()) << ::testing::PrintToString(failed);
}

TEST_F(Editor, TheScrollBarShowsWhileTheTextIsTallerThanThePane) {
    const auto style = [&] { return GetWindowLongPtrW(editor_, GWL_STYLE) & WS_VSCROLL; };
    send(SCI_SETTEXT, 0, "short");
    EXPECT_EQ(style(), 0);
    std::string lines;
    for (int i = 0; i < 60; ++i) lines += "line " + std::to_string(i) + "\n";
    send(SCI_SETTEXT, 0, lines.c_str());  // 61 rows
    EXPECT_NE(style(), 0);
    send(SCI_LINESCROLL, 0, 5);
    EXPECT_EQ(GetScrollPos(editor_, SB_VERT), 5);
    send(SCI_LINESCROLL, 0, -10);
    EXPECT_EQ(GetScrollPos(editor_, SB_VERT), 0);
    // Ending at the last line, the last row stays at the bottom; without, it
    // may scroll up to the top.
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    send(SCI_LINESCROLL, 0, 1000);
    GetScrollInfo(editor_, SB_VERT, &si);
    const int visible = static_cast<int>(si.nPage);
    ASSERT_GT(visible, 0);
    EXPECT_EQ(si.nPos, 61 - visible);
    send(SCI_SETENDATLASTLINE, 0);
    send(SCI_LINESCROLL, 0, 1000);
    EXPECT_EQ(GetScrollPos(editor_, SB_VERT), 60);
    // The bar's own presses scroll by rows; moving the caret brings it back into view.
    SendMessageW(editor_, WM_VSCROLL, MAKEWPARAM(SB_LINEUP, 0), 0);
    EXPECT_EQ(GetScrollPos(editor_, SB_VERT), 59);
    send(SCI_GOTOPOS, 0);
    EXPECT_EQ(GetScrollPos(editor_, SB_VERT), 0);
    send(SCI_SETTEXT, 0, "");
    EXPECT_EQ(style(), 0);
}

TEST_F(Editor, APaneItsParentDestroysFromANotificationStopsThere) {
    send(SCI_SETTEXT, 0, "abc");
    notices().clear();
    destroyOnNotice() = editor_;
    SendMessageW(editor_, SCI_SETTEXT, 0, reinterpret_cast<LPARAM>("gone"));
    EXPECT_FALSE(IsWindow(editor_));
    // The first notice destroyed it: nothing was changed or told after it.
    EXPECT_EQ(describe(notices()), (std::vector<std::string>{"b0+3:abc"}));
    // Typed into, too.
    HWND other = CreateWindowExW(0, plat::sci::windowClassName, u"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 50, parent_,
                                 reinterpret_cast<HMENU>(8), nullptr, nullptr);
    notices().clear();
    destroyOnNotice() = other;
    SetFocus(other);
    Input::type(u"xy");
    pumpUntilIdle();
    EXPECT_FALSE(IsWindow(other));
    EXPECT_EQ(describe(notices()), (std::vector<std::string>{"B0+1:x"}));
}

TEST_F(Editor, TheKeyTableMovesSelectsAndDeletes) {
    struct Key {
        UINT vk;
        bool ctrl;
        bool shift;
    };
    struct Case {
        sptr_t caret;  // before the key, no selection
        Key key;
        sptr_t start, end;  // the selection after it
        std::string text;
    };
    const std::string start = "one two\nthree";
    const Case cases[] = {
        {1, {VK_RIGHT, false, false}, 2, 2, start},
        {1, {VK_LEFT, false, false}, 0, 0, start},
        {0, {VK_LEFT, false, false}, 0, 0, start},
        {5, {VK_END, false, false}, 7, 7, start},
        {5, {VK_HOME, false, false}, 0, 0, start},
        {2, {VK_DOWN, false, false}, 10, 10, start},
        {12, {VK_UP, false, false}, 4, 4, start},  // the same column a row up
        {10, {VK_HOME, true, false}, 0, 0, start},
        {0, {VK_END, true, false}, 13, 13, start},
        {0, {VK_RIGHT, true, false}, 4, 4, start},
        {7, {VK_LEFT, true, false}, 4, 4, start},
        {1, {VK_RIGHT, false, true}, 1, 2, start},
        {4, {VK_END, false, true}, 4, 7, start},
        {0, {VK_RIGHT, true, true}, 0, 4, start},
        {3, {VK_DELETE, false, false}, 3, 3, "onetwo\nthree"},
        {3, {VK_BACK, false, false}, 2, 2, "on two\nthree"},
        {0, {VK_BACK, false, false}, 0, 0, start},
        {13, {VK_DELETE, false, false}, 13, 13, start},
        {7, {VK_DELETE, false, false}, 7, 7, "one twothree"},
    };
    for (const Case& c : cases) {
        send(SCI_SETTEXT, 0, start.c_str());
        send(SCI_GOTOPOS, static_cast<uptr_t>(c.caret));
        SetFocus(editor_);
        if (c.key.ctrl) Input::keyDown(VK_CONTROL);
        if (c.key.shift) Input::keyDown(VK_SHIFT);
        Input::key(c.key.vk);
        if (c.key.shift) Input::keyUp(VK_SHIFT);
        if (c.key.ctrl) Input::keyUp(VK_CONTROL);
        pumpUntilIdle();
        EXPECT_EQ(send(SCI_GETSELECTIONSTART), c.start) << c.caret << " key " << c.key.vk;
        EXPECT_EQ(send(SCI_GETSELECTIONEND), c.end) << c.caret << " key " << c.key.vk;
        EXPECT_EQ(text(), c.text) << c.caret << " key " << c.key.vk;
    }
    // A multi-byte character moves and deletes as one.
    send(SCI_SETTEXT, 0, "a\xc3\xa9" "b");
    send(SCI_GOTOPOS, 1);
    SetFocus(editor_);
    Input::key(VK_RIGHT);
    pumpUntilIdle();
    EXPECT_EQ(send(SCI_GETSELECTIONSTART), 3);
    Input::key(VK_BACK);
    pumpUntilIdle();
    EXPECT_EQ(text(), "ab");
}

TEST_F(Editor, WrappedLinesBecomeRows) {
    std::string line;
    for (int i = 0; i < 120; ++i) line += "word ";
    send(SCI_SETTEXT, 0, line.c_str());
    EXPECT_EQ(GetWindowLongPtrW(editor_, GWL_STYLE) & WS_VSCROLL, 0);  // one row, however long
    send(SCI_SETWRAPMODE, 1);
    EXPECT_NE(GetWindowLongPtrW(editor_, GWL_STYLE) & WS_VSCROLL, 0);
    // Down moves along the rows of the one line; rows break after a blank.
    send(SCI_GOTOPOS, 0);
    SetFocus(editor_);
    Input::key(VK_DOWN);
    pumpUntilIdle();
    const sptr_t second = send(SCI_GETSELECTIONSTART);
    EXPECT_GT(second, 0);
    EXPECT_EQ(second % 5, 0);
    EXPECT_EQ(send(SCI_GETCHARAT, static_cast<uptr_t>(second - 1)), ' ');
    send(SCI_SETWRAPMODE, 0);
    EXPECT_EQ(GetWindowLongPtrW(editor_, GWL_STYLE) & WS_VSCROLL, 0);
}

}  // namespace

TEST(EditorModule, AMissingModuleRegistersNothingAndTheLastReleaseUnregisters) {
    plat::sci::registerModule();
    plat::win32::testing::setModuleAvailable(u"SciLexer.dll", false);
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(u"SciLexer.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    WNDCLASSEXW info{};
    info.cbSize = sizeof info;
    EXPECT_FALSE(GetClassInfoExW(nullptr, plat::sci::windowClassName, &info));
    plat::win32::testing::setModuleAvailable(u"SciLexer.dll", true);
    HMODULE module = LoadLibraryW(u"D:\\anywhere\\scilexer.DLL");
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(GetClassInfoExW(nullptr, plat::sci::windowClassName, &info));
    // A window of the class keeps it registered past the last release.
    HWND pane = CreateWindowExW(0, plat::sci::windowClassName, u"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                                nullptr);
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_TRUE(GetClassInfoExW(nullptr, plat::sci::windowClassName, &info));
    DestroyWindow(pane);
    module = LoadLibraryW(u"SciLexer.dll");
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_FALSE(GetClassInfoExW(nullptr, plat::sci::windowClassName, &info));
}
