/*
 * Checks the window layer from class registration through creation, messages, styles and geometry
 * to destruction. Windows made through createWindow use the logging class of test_windows.h, so a
 * test can clear the log, make a call and compare what describe returns with the exact order
 * expected. Handlers return std::nullopt to watch a message without answering it, or a value to
 * answer it. One window is created and destroyed before the tests run, which fixes the handle
 * value the first test compares. The log and handlers are shared state, emptied by the fixture
 * after each test.
 */
#include "platform/win32/ui/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/base/last_error.h"
#include "platform/win32/ui.h"
#include "platform/win32/ui/window_testing.h"
#include "test_windows.h"

namespace {

using uitest::createWindow;
using uitest::describe;
using uitest::eventLog;
using uitest::handleNextWindow;
using uitest::handleWindow;
using Strings = std::vector<std::string>;

// The first window of the process, made before any test runs.
HWND g_firstWindow = nullptr;

// GoogleTest runs SetUp of a registered environment before the tests, so this window gets the
// first handle whatever order the tests run in. It is destroyed at once; its handle value is kept
// for comparison.
class FirstWindow : public ::testing::Environment {
public:
    void SetUp() override {
        g_firstWindow = createWindow(WS_OVERLAPPED);
        DestroyWindow(g_firstWindow);
    }
};
// GoogleTest takes ownership of the environment, so nothing here deletes it. The constant makes
// the registration run while globals are initialised.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new FirstWindow);

class Windows : public ::testing::Test {
protected:
    void TearDown() override { uitest::resetWindows(); }
};

std::uintptr_t value(HWND hwnd) { return reinterpret_cast<std::uintptr_t>(hwnd); }

TEST_F(Windows, HandlesStartAt0x10002AndStepBy2WithoutReuse) {
    EXPECT_EQ(value(g_firstWindow), 0x00010002u);
    EXPECT_FALSE(IsWindow(g_firstWindow));
    // a, b and c take values 2 apart. Destroying a also destroys its child b, yet c still follows
    // b instead of taking a freed value.
    HWND a = createWindow(WS_OVERLAPPED);
    HWND b = createWindow(WS_CHILD, a);
    EXPECT_EQ(value(b), value(a) + 2);
    DestroyWindow(a);
    EXPECT_FALSE(IsWindow(a));
    EXPECT_FALSE(IsWindow(b));
    HWND c = createWindow(WS_OVERLAPPED);
    EXPECT_EQ(value(c), value(b) + 2);
    // A handle survives a round trip through decimal text.
    EXPECT_EQ(reinterpret_cast<HWND>(std::stoull(std::to_string(value(c)))), c);
}

TEST_F(Windows, ClassesAreNamedCaseInsensitivelyAndKeptWhileWindowsExist) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS | CS_PARENTDC;
    wc.lpfnWndProc = DefWindowProcW;
    // A system colour stands in for a brush as its index plus 1, so that colour index 0 is not
    // mistaken for no brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1));
    wc.lpszClassName = u"Gunwale Test Class";
    ATOM atom = RegisterClassExW(&wc);
    ASSERT_NE(atom, 0);

    WNDCLASSEXW twice = wc;
    twice.lpszClassName = u"GUNWALE test CLASS";
    EXPECT_EQ(RegisterClassExW(&twice), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);

    WNDCLASSEXW info{};
    info.cbSize = sizeof info;
    EXPECT_EQ(GetClassInfoExW(nullptr, u"gunwale test class", &info), atom);
    EXPECT_EQ(info.style, CS_DBLCLKS | CS_PARENTDC);
    EXPECT_EQ(info.hbrBackground, wc.hbrBackground);
    EXPECT_EQ(std::u16string(info.lpszClassName), u"Gunwale Test Class");

    HWND byAtom = CreateWindowExW(0, MAKEINTATOM(atom), u"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(byAtom, nullptr);
    char16_t name[8];
    // The buffer of 8 holds 7 characters and the terminator, so the name is cut after "Gunwale"
    // and the result counts 7.
    EXPECT_EQ(GetClassNameW(byAtom, name, 8), 7);
    EXPECT_EQ(std::u16string(name), u"Gunwale");
    EXPECT_EQ(GetClassLongPtrW(byAtom, GCL_STYLE), CS_DBLCLKS | CS_PARENTDC);
    EXPECT_EQ(SetClassLongPtrW(byAtom, GCLP_HCURSOR, 0x1234), 0u);
    EXPECT_EQ(GetClassLongPtrW(byAtom, GCLP_HCURSOR), 0x1234u);
    EXPECT_EQ(GetClassLongPtrW(byAtom, 99), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);

    EXPECT_FALSE(UnregisterClassW(u"gunwale test class", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
    // With its last window gone the class can be unregistered; a second attempt and a creation by
    // name then fail with different errors.
    DestroyWindow(byAtom);
    EXPECT_TRUE(UnregisterClassW(u"gunwale test class", nullptr));
    EXPECT_FALSE(UnregisterClassW(u"gunwale test class", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);
    EXPECT_EQ(CreateWindowExW(0, u"Gunwale Test Class", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);

    struct Bad {
        const char* what;
        WNDCLASSEXW wc;
    };
    // Each entry is the valid wc with a single field spoiled. The class was unregistered above, so
    // its name is free and a refusal cannot come from a duplicate.
    WNDCLASSEXW noProc = wc;
    noProc.lpfnWndProc = nullptr;
    WNDCLASSEXW noName = wc;
    noName.lpszClassName = nullptr;
    WNDCLASSEXW wrongSize = wc;
    wrongSize.cbSize = 4;
    WNDCLASSEXW negativeExtra = wc;
    negativeExtra.cbWndExtra = -1;
    for (const Bad& bad : {Bad{"no procedure", noProc}, Bad{"no name", noName}, Bad{"wrong size", wrongSize},
                           Bad{"negative extra bytes", negativeExtra}}) {
        SCOPED_TRACE(bad.what);
        EXPECT_EQ(RegisterClassExW(&bad.wc), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
}

TEST_F(Windows, CreationSendsItsMessagesInOrder) {
    // An empty filter makes describe keep every logged message, so an unexpected extra one fails
    // the comparison too.
    const std::vector<UINT> all;
    struct Case {
        const char* what;
        DWORD style;
        bool child;
        Strings expected;
    };
    // A top-level window starts with WM_GETMINMAXINFO, which a child does not get; a child ends
    // with WM_PARENTNOTIFY to its parent. WS_VISIBLE adds the block from WM_SHOWWINDOW to WM_MOVE
    // after WM_CREATE.
    const Case cases[] = {
        {"hidden top-level", WS_OVERLAPPED, false, {"w:GETMINMAXINFO", "w:NCCREATE", "w:NCCALCSIZE", "w:CREATE"}},
        {"visible top-level",
         WS_POPUP | WS_VISIBLE,
         false,
         {"w:GETMINMAXINFO", "w:NCCREATE", "w:NCCALCSIZE", "w:CREATE", "w:SHOWWINDOW", "w:WINDOWPOSCHANGING",
          "w:WINDOWPOSCHANGED", "w:SIZE", "w:MOVE"}},
        {"hidden child", WS_CHILD, true, {"w:NCCREATE", "w:NCCALCSIZE", "w:CREATE", "p:PARENTNOTIFY"}},
        {"visible child",
         WS_CHILD | WS_VISIBLE,
         true,
         {"w:NCCREATE", "w:NCCALCSIZE", "w:CREATE", "w:SHOWWINDOW", "w:WINDOWPOSCHANGING", "w:WINDOWPOSCHANGED",
          "w:SIZE", "w:MOVE", "p:PARENTNOTIFY"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The parent is made before the log is cleared and before handleNextWindow, or its own
        // creation messages would be counted and it would take the handler. It is visible because
        // IsWindowVisible also asks the ancestors.
        HWND parent = c.child ? createWindow(WS_OVERLAPPED | WS_VISIBLE) : nullptr;
        eventLog().clear();
        // Starts true so that the check below also fails if WM_CREATE never arrives.
        bool visibleDuringCreate = true;
        handleNextWindow([&](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message == WM_CREATE) visibleDuringCreate = (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
            return std::nullopt;
        });
        HWND w = createWindow(c.style, parent, 7);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(describe(eventLog(), {{w, "w"}, {parent, "p"}}, all), c.expected);
        // WS_VISIBLE is set only when the window is shown.
        EXPECT_FALSE(visibleDuringCreate);
        EXPECT_EQ(IsWindowVisible(w), (c.style & WS_VISIBLE) != 0);
        EXPECT_EQ(GetUpdateRect(w, nullptr, FALSE), (c.style & WS_VISIBLE) != 0);
    }
}

TEST_F(Windows, CreationPassesItsArguments) {
    int param = 5;
    CREATESTRUCTW seen{};
    std::u16string nameSeen;
    // SIZE_RESTORED is 0, so starting from 99 makes the check below prove that WM_SIZE came.
    WPARAM sizeKind = 99;
    LPARAM size = 0, move = 0;
    handleNextWindow([&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
        if (message == WM_CREATE) {
            // The structure is copied, but lpszName stays a pointer, so its text is copied too
            // while the message is being handled.
            seen = *reinterpret_cast<CREATESTRUCTW*>(lParam);
            nameSeen = seen.lpszName;
        }
        if (message == WM_SIZE) {
            sizeKind = wParam;
            size = lParam;
        }
        if (message == WM_MOVE) move = lParam;
        return std::nullopt;
    });
    HWND w = CreateWindowExW(WS_EX_TOOLWINDOW, uitest::testClass(), u"Caption", WS_POPUP | WS_CAPTION | WS_VISIBLE,
                             10, 20, 300, 200, nullptr, nullptr, nullptr, &param);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(seen.lpCreateParams, &param);
    EXPECT_EQ(seen.x, 10);
    EXPECT_EQ(seen.y, 20);
    EXPECT_EQ(seen.cx, 300);
    EXPECT_EQ(seen.cy, 200);
    EXPECT_EQ(seen.dwExStyle, WS_EX_TOOLWINDOW);
    EXPECT_EQ(nameSeen, u"Caption");
    // A caption (23) over a dialog frame (3 on each side).
    EXPECT_EQ(sizeKind, SIZE_RESTORED);
    // Width 300 - 2 * 3 = 294 and height 200 - 23 - 2 * 3 = 171. The client origin is 10 + 3 = 13
    // across and 20 + 3 + 23 = 46 down.
    EXPECT_EQ(size, MAKELPARAM(294, 171));
    EXPECT_EQ(move, MAKELPARAM(13, 46));
    char16_t text[16];
    EXPECT_EQ(GetWindowTextW(w, text, 16), 7);
    EXPECT_EQ(std::u16string(text), u"Caption");
    EXPECT_EQ(GetWindowLongPtrW(w, GWL_EXSTYLE), WS_EX_TOOLWINDOW);

    // CW_USEDEFAULT: a top-level window at (0, 0), 640 x 480.
    HWND d = CreateWindowExW(0, uitest::testClass(), u"", WS_OVERLAPPED, CW_USEDEFAULT, 77, CW_USEDEFAULT, 77,
                             nullptr, nullptr, nullptr, nullptr);
    RECT r;
    GetWindowRect(d, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 640);
    EXPECT_EQ(r.bottom, 480);
}

TEST_F(Windows, CreationCanBeRefused) {
    struct Case {
        const char* what;
        UINT message;
        LRESULT answer;
        Strings expected;
    };
    // A refusal at WM_NCCREATE is followed by WM_NCDESTROY alone, while one at WM_CREATE also
    // brings WM_DESTROY. Neither case reaches WM_SHOWWINDOW although WS_VISIBLE is asked for.
    const Case cases[] = {
        {"WM_NCCREATE FALSE", WM_NCCREATE, FALSE, {"w:GETMINMAXINFO", "w:NCCREATE", "w:NCDESTROY"}},
        {"WM_CREATE -1",
         WM_CREATE,
         -1,
         {"w:GETMINMAXINFO", "w:NCCREATE", "w:NCCALCSIZE", "w:CREATE", "w:DESTROY", "w:NCDESTROY"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eventLog().clear();
        // createWindow returns null here, so the handler has to supply the handle that names the
        // window in the log.
        HWND seen = nullptr;
        handleNextWindow([&](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            seen = hwnd;
            if (message == c.message) return c.answer;
            return std::nullopt;
        });
        EXPECT_EQ(createWindow(WS_OVERLAPPED | WS_VISIBLE), nullptr);
        EXPECT_EQ(describe(eventLog(), {{seen, "w"}}, {}), c.expected);
        EXPECT_FALSE(IsWindow(seen));
    }
    // A child needs a valid parent.
    EXPECT_EQ(createWindow(WS_CHILD, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_TLW_WITH_WSCHILD);
    EXPECT_EQ(createWindow(WS_CHILD, reinterpret_cast<HWND>(0x7FFF0000)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

// A top-level window T with children A (children A1, A2) and B, and an owned
// popup O with a child O1; A1 has the focus and B the capture.
TEST_F(Windows, DestructionFollowsItsOrder) {
    // Creation order matters: siblings are destroyed from the newest back, so B goes before A and
    // A2 before A1. O is a popup, so passing T makes T its owner, not its parent in the child
    // tree.
    HWND t = createWindow(WS_OVERLAPPED | WS_VISIBLE);
    HWND a = createWindow(WS_CHILD | WS_VISIBLE, t, 1);
    HWND a1 = createWindow(WS_CHILD | WS_VISIBLE, a, 11);
    HWND a2 = createWindow(WS_CHILD | WS_VISIBLE, a, 12);
    HWND b = createWindow(WS_CHILD | WS_VISIBLE, t, 2);
    HWND o = createWindow(WS_POPUP | WS_VISIBLE, t);
    HWND o1 = createWindow(WS_CHILD | WS_VISIBLE, o, 3);
    ASSERT_EQ(GetParent(o), t);
    ASSERT_EQ(GetWindow(o, GW_OWNER), t);
    ASSERT_EQ(SetFocus(a1), nullptr);
    ASSERT_EQ(GetFocus(), a1);
    SetCapture(b);
    SetPropW(a, u"LayoutInfo", reinterpret_cast<HANDLE>(0x55));

    bool hiddenAtDestroy = false, aliveAtNcDestroy = false, propertyAtNcDestroy = false;
    // The handlers are set after creation and return no value, so they only observe. At T's
    // WM_NCDESTROY its own handle must still be valid while A and O are already gone.
    handleWindow(t, [&](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_DESTROY) hiddenAtDestroy = !IsWindowVisible(hwnd);
        if (message == WM_NCDESTROY) aliveAtNcDestroy = IsWindow(hwnd) && !IsWindow(a) && !IsWindow(o);
        return std::nullopt;
    });
    handleWindow(a, [&](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // The property was stored as LayoutInfo; the lookup ignores case, and properties have to
        // last into WM_NCDESTROY.
        if (message == WM_NCDESTROY) propertyAtNcDestroy = GetPropW(hwnd, u"layoutinfo") != nullptr;
        return std::nullopt;
    });
    eventLog().clear();
    ASSERT_TRUE(DestroyWindow(t));
    const std::map<HWND, std::string> names{{t, "T"}, {a, "A"}, {a1, "A1"}, {a2, "A2"},
                                            {b, "B"}, {o, "O"}, {o1, "O1"}};
    // The owned window goes completely first, then focus and capture are released, then the tree
    // follows: WM_DESTROY runs from parent to child, WM_NCDESTROY from child back to parent. So A
    // gets its DESTROY, both its children finish, and only then comes A:NCDESTROY.
    EXPECT_EQ(describe(eventLog(), names, {WM_DESTROY, WM_NCDESTROY, WM_KILLFOCUS, WM_CAPTURECHANGED}),
              (Strings{"O:DESTROY", "O1:DESTROY", "O1:NCDESTROY", "O:NCDESTROY", "A1:KILLFOCUS", "B:CAPTURECHANGED",
                       "T:DESTROY", "B:DESTROY", "B:NCDESTROY", "A:DESTROY", "A2:DESTROY", "A2:NCDESTROY",
                       "A1:DESTROY", "A1:NCDESTROY", "A:NCDESTROY", "T:NCDESTROY"}));
    for (const auto& [hwnd, name] : names) EXPECT_FALSE(IsWindow(hwnd)) << name;
    EXPECT_TRUE(hiddenAtDestroy);
    EXPECT_TRUE(aliveAtNcDestroy);
    EXPECT_TRUE(propertyAtNcDestroy);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
    // The focus leaves with a null window to come.
    for (const uitest::Event& e : eventLog()) {
        if (e.message == WM_KILLFOCUS) {
            EXPECT_EQ(e.wParam, 0u);
        }
    }
}

TEST_F(Windows, DestroyingAChildLeavesTheRest) {
    HWND t = createWindow(WS_OVERLAPPED | WS_VISIBLE);
    HWND a = createWindow(WS_CHILD, t, 1);
    HWND a1 = createWindow(WS_CHILD, a, 11);
    HWND b = createWindow(WS_CHILD, t, 2);
    eventLog().clear();
    ASSERT_TRUE(DestroyWindow(a));
    EXPECT_EQ(describe(eventLog(), {{a, "A"}, {a1, "A1"}}, {WM_DESTROY, WM_NCDESTROY}),
              (Strings{"A:DESTROY", "A1:DESTROY", "A1:NCDESTROY", "A:NCDESTROY"}));
    EXPECT_TRUE(IsWindow(t));
    EXPECT_TRUE(IsWindow(b));
    // A was the first child; once it is unlinked, B is first and has no sibling after it.
    EXPECT_EQ(GetWindow(t, GW_CHILD), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), nullptr);
    // Invalid handles and windows already on their way out are refused.
    EXPECT_FALSE(DestroyWindow(a));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    // TRUE at first, so the check needs the nested call to have run and been refused. The log
    // holds a single WM_DESTROY, so the nested call did not start a second destruction.
    BOOL again = TRUE;
    handleWindow(b, [&](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_DESTROY) again = DestroyWindow(hwnd);
        return std::nullopt;
    });
    eventLog().clear();
    EXPECT_TRUE(DestroyWindow(b));
    EXPECT_FALSE(again);
    EXPECT_EQ(describe(eventLog(), {{b, "B"}}, {WM_DESTROY, WM_NCDESTROY}), (Strings{"B:DESTROY", "B:NCDESTROY"}));
}

TEST_F(Windows, PostedMessagesOfADestroyedWindowAreDropped) {
    HWND a = createWindow(WS_OVERLAPPED);
    HWND b = createWindow(WS_OVERLAPPED);
    PostMessageW(a, WM_USER, 1, 0);
    PostMessageW(b, WM_USER, 2, 0);
    DestroyWindow(a);
    std::vector<MSG> pending = plat::win32::testing::queueSnapshot();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].hwnd, b);
    EXPECT_FALSE(PostMessageW(a, WM_USER, 3, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    plat::win32::testing::pumpUntilIdle();
}

TEST_F(Windows, DefaultProcedureHandlesTextCloseHelpAndContextMenus) {
    HWND t = createWindow(WS_POPUP | WS_VISIBLE, nullptr, 0, {100, 50, 400, 250}, u"Top");
    HWND c = createWindow(WS_CHILD | WS_VISIBLE, t, 42, {10, 20, 110, 70});
    HWND cc = createWindow(WS_CHILD | WS_VISIBLE, c, 43, {5, 5, 50, 30});

    // Text: stored by the default procedure, read back bounded.
    EXPECT_TRUE(SetWindowTextW(c, u"Hello world"));
    EXPECT_EQ(GetWindowTextLengthW(c), 11);
    // Room for five characters and the terminator, so "Hello world" is cut to "Hello"; a size of 0
    // yields 0.
    char16_t small[6];
    EXPECT_EQ(GetWindowTextW(c, small, 6), 5);
    EXPECT_EQ(std::u16string(small), u"Hello");
    EXPECT_EQ(GetWindowTextW(c, small, 0), 0);

    // Fonts are stored; redraw TRUE invalidates.
    ValidateRect(c, nullptr);
    auto font = reinterpret_cast<HFONT>(0x77);
    SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    EXPECT_EQ(SendMessageW(c, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font));
    EXPECT_FALSE(GetUpdateRect(c, nullptr, FALSE));
    SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    EXPECT_TRUE(GetUpdateRect(c, nullptr, FALSE));

    // F1 on the grandchild: WM_HELP climbs to the top-level window, which
    // answers TRUE; the help info names the window that asked.
    eventLog().clear();
    HELPINFO seen{};
    handleWindow(t, [&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        // lParam is tested because the last WM_HELP below is sent with 0 and must not be
        // dereferenced. The structure is copied because it is examined after the send has
        // returned.
        if (message == WM_HELP && lParam != 0) seen = *reinterpret_cast<HELPINFO*>(lParam);
        return std::nullopt;
    });
    SendMessageW(cc, WM_KEYDOWN, VK_F1, 0);
    const std::map<HWND, std::string> names{{t, "T"}, {c, "C"}, {cc, "CC"}};
    EXPECT_EQ(describe(eventLog(), names, {WM_KEYDOWN, WM_HELP}),
              (Strings{"CC:KEYDOWN", "CC:HELP", "C:HELP", "T:HELP"}));
    EXPECT_EQ(seen.cbSize, sizeof(HELPINFO));
    EXPECT_EQ(seen.iContextType, HELPINFO_WINDOW);
    // 43 is the id of cc: the data keeps naming the window that got F1, though this copy was taken
    // when the message reached T.
    EXPECT_EQ(seen.iCtrlId, 43);
    EXPECT_EQ(seen.hItemHandle, cc);
    EXPECT_EQ(SendMessageW(t, WM_HELP, 0, 0), TRUE);

    // The right button's release: WM_CONTEXTMENU at the screen point, sent
    // on to the parents.
    eventLog().clear();
    SendMessageW(cc, WM_RBUTTONUP, 0, MAKELPARAM(3, 4));
    EXPECT_EQ(describe(eventLog(), names, {WM_RBUTTONUP, WM_CONTEXTMENU}),
              (Strings{"CC:RBUTTONUP", "CC:CONTEXTMENU", "C:CONTEXTMENU", "T:CONTEXTMENU"}));
    // This relies on T's WM_CONTEXTMENU being the last message logged, and the reference has to be
    // read before the next clear ends it.
    const uitest::Event& last = eventLog().back();
    EXPECT_EQ(last.wParam, reinterpret_cast<WPARAM>(cc));
    // Screen: window (100, 50), child (10, 20), grandchild (5, 5), point (3, 4).
    EXPECT_EQ(last.lParam, MAKELPARAM(118, 79));

    // The wheel climbs as well.
    eventLog().clear();
    SendMessageW(cc, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(describe(eventLog(), names, {WM_MOUSEWHEEL}), (Strings{"CC:MOUSEWHEEL", "C:MOUSEWHEEL", "T:MOUSEWHEEL"}));

    // SC_CLOSE -> WM_CLOSE -> DestroyWindow.
    eventLog().clear();
    SendMessageW(t, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(describe(eventLog(), names, {WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}),
              (Strings{"T:SYSCOMMAND", "T:CLOSE", "T:DESTROY", "C:DESTROY", "CC:DESTROY"}));
    EXPECT_FALSE(IsWindow(t));
    EXPECT_FALSE(IsWindow(cc));
}

LRESULT upperCaseText(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// A window procedure is a plain function and cannot capture, so the replaced procedure is kept in
// a global. It must be set before upperCaseText handles a message.
WNDPROC g_previous = nullptr;

// Changes the text of WM_SETTEXT on its way and hands each message to the replaced procedure. The
// caller's string is copied, not edited, and the copy lives until CallWindowProcW returns. Only a
// to z are raised, by 32, so u'a' (97) becomes 65.
LRESULT upperCaseText(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETTEXT) {
        std::u16string text(reinterpret_cast<LPCWSTR>(lParam));
        for (char16_t& ch : text)
            if (ch >= u'a' && ch <= u'z') ch = static_cast<char16_t>(ch - 32);
        return CallWindowProcW(g_previous, hwnd, message, wParam, reinterpret_cast<LPARAM>(text.c_str()));
    }
    return CallWindowProcW(g_previous, hwnd, message, wParam, lParam);
}

TEST_F(Windows, LongValuesSubclassingAndStyleChanges) {
    HWND w = createWindow(WS_CHILD, createWindow(WS_OVERLAPPED), 7);
    EXPECT_EQ(GetWindowLongPtrW(w, GWLP_ID), 7);
    EXPECT_EQ(GetDlgCtrlID(w), 7);
    EXPECT_EQ(SetWindowLongPtrW(w, GWLP_ID, 9), 7);
    EXPECT_EQ(GetDlgItem(GetParent(w), 9), w);
    EXPECT_EQ(SetWindowLongPtrW(w, GWLP_USERDATA, 1234), 0);
    EXPECT_EQ(GetWindowLongPtrW(w, GWLP_USERDATA), 1234);

    // The class's 16 extra bytes: offsets 0 and 8 hold a value each.
    EXPECT_EQ(SetWindowLongPtrW(w, 8, -5), 0);
    EXPECT_EQ(GetWindowLongPtrW(w, 8), -5);
    EXPECT_EQ(GetWindowLongPtrW(w, 0), 0);
    // 0 can also be a stored value, so the last error is cleared first and then tells a failure
    // apart.
    SetLastError(0);
    EXPECT_EQ(GetWindowLongPtrW(w, 9), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
    EXPECT_EQ(SetWindowLongPtrW(w, -100, 1), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);

    // Subclassing by procedure replacement.
    g_previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(upperCaseText)));
    EXPECT_EQ(GetWindowLongPtrW(w, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(upperCaseText));
    SetWindowTextW(w, u"abc");
    char16_t text[8];
    GetWindowTextW(w, text, 8);
    EXPECT_EQ(std::u16string(text), u"ABC");

    // A style change is announced before and after; the first may alter it.
    std::vector<STYLESTRUCT> seen;
    handleWindow(w, [&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
        auto* change = reinterpret_cast<STYLESTRUCT*>(lParam);
        // GWL_STYLE is negative, so it is widened with its sign before it is compared with the
        // unsigned wParam.
        if (message == WM_STYLECHANGING && wParam == static_cast<WPARAM>(static_cast<LONG_PTR>(GWL_STYLE))) {
            // Recorded before the change, so seen[0] shows the requested style and seen[1] the
            // style with WS_TABSTOP added.
            seen.push_back(*change);
            change->styleNew |= WS_TABSTOP;
        }
        if (message == WM_STYLECHANGED) seen.push_back(*change);
        return std::nullopt;
    });
    EXPECT_EQ(SetWindowLongPtrW(w, GWL_STYLE, WS_CHILD | WS_BORDER), WS_CHILD);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].styleOld, WS_CHILD);
    EXPECT_EQ(seen[0].styleNew, WS_CHILD | WS_BORDER);
    EXPECT_EQ(seen[1].styleNew, WS_CHILD | WS_BORDER | WS_TABSTOP);
    EXPECT_EQ(GetWindowLongPtrW(w, GWL_STYLE), WS_CHILD | WS_BORDER | WS_TABSTOP);
    EXPECT_FALSE(IsWindowEnabled(reinterpret_cast<HWND>(0x3)));
}

TEST_F(Windows, PropertiesAreNamedCaseInsensitively) {
    HWND w = createWindow(WS_OVERLAPPED);
    auto data = reinterpret_cast<HANDLE>(0x1000);
    EXPECT_TRUE(SetPropW(w, u"LayoutInfo", data));
    EXPECT_EQ(GetPropW(w, u"LAYOUTINFO"), data);
    // The same name in another spelling, so this replaces the value instead of adding a second
    // property.
    EXPECT_TRUE(SetPropW(w, u"layoutinfo", reinterpret_cast<HANDLE>(0x2000)));
    EXPECT_EQ(GetPropW(w, u"LayoutInfo"), reinterpret_cast<HANDLE>(0x2000));
    EXPECT_TRUE(SetPropW(w, MAKEINTATOM(5), data));
    EXPECT_EQ(GetPropW(w, MAKEINTATOM(5)), data);
    EXPECT_EQ(RemovePropW(w, u"LayoutInfo"), reinterpret_cast<HANDLE>(0x2000));
    EXPECT_EQ(GetPropW(w, u"LayoutInfo"), nullptr);
    EXPECT_EQ(RemovePropW(w, u"LayoutInfo"), nullptr);
    EXPECT_FALSE(SetPropW(reinterpret_cast<HWND>(0x3), u"x", data));
}

TEST_F(Windows, ClientAreasFollowTheStyle) {
    struct Case {
        const char* what;
        DWORD style;
        RECT client;  // within a 300 x 200 window at (10, 20)
    };
    // The insets are 1 px for a border, 3 for a dialog frame, 8 for a thick frame, 23 more on top
    // for a caption, and 17 at the right and bottom for scroll bars. Thick frame with caption:
    // left 10 + 8 = 18, top 20 + 8 + 23 = 51.
    const Case cases[] = {
        {"plain popup", WS_POPUP, {10, 20, 310, 220}},
        {"border", WS_POPUP | WS_BORDER, {11, 21, 309, 219}},
        {"caption", WS_POPUP | WS_CAPTION, {13, 46, 307, 217}},
        {"thick frame and caption", WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME, {18, 51, 302, 212}},
        {"scroll bars", WS_POPUP | WS_VSCROLL | WS_HSCROLL, {10, 20, 293, 203}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND w = createWindow(c.style, nullptr, 0, {10, 20, 310, 220});
        RECT client;
        GetClientRect(w, &client);
        EXPECT_EQ(client.left, 0);
        EXPECT_EQ(client.top, 0);
        EXPECT_EQ(client.right, c.client.right - c.client.left);
        EXPECT_EQ(client.bottom, c.client.bottom - c.client.top);
        POINT origin{0, 0};
        ClientToScreen(w, &origin);
        EXPECT_EQ(origin.x, c.client.left);
        EXPECT_EQ(origin.y, c.client.top);
        // AdjustWindowRectEx takes no account of scroll bars, so that case is left out. For the
        // others it must undo the insets and give the window rectangle back.
        if (!(c.style & (WS_VSCROLL | WS_HSCROLL))) {
            RECT grown = c.client;
            AdjustWindowRectEx(&grown, c.style, FALSE, 0);
            EXPECT_EQ(grown.left, 10);
            EXPECT_EQ(grown.top, 20);
            EXPECT_EQ(grown.right, 310);
            EXPECT_EQ(grown.bottom, 220);
        }
    }
    // A child's screen position sums its ancestors' client origins.
    HWND t = createWindow(WS_POPUP | WS_BORDER, nullptr, 0, {100, 100, 400, 400});
    HWND c = createWindow(WS_CHILD | WS_BORDER, t, 1, {10, 10, 110, 110});
    HWND cc = createWindow(WS_CHILD, c, 2, {5, 6, 25, 26});
    RECT r;
    GetWindowRect(cc, &r);
    // The client of t starts at 100 + 1 = 101, c at 101 + 10 = 111 with its client at 112, and cc
    // at 112 + 5 = 117; down, it is 112 + 6 = 118.
    EXPECT_EQ(r.left, 117);
    EXPECT_EQ(r.top, 118);
    EXPECT_EQ(r.right, 137);
    EXPECT_EQ(r.bottom, 138);
    POINT p{120, 120};
    ScreenToClient(cc, &p);
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, 2);
}

TEST_F(Windows, TreeQueries) {
    HWND t = createWindow(WS_OVERLAPPED | WS_VISIBLE);
    HWND a = createWindow(WS_CHILD | WS_VISIBLE, t, 1);
    HWND b = createWindow(WS_CHILD, t, 2);
    HWND c = createWindow(WS_CHILD | WS_VISIBLE, t, 3);
    HWND a1 = createWindow(WS_CHILD | WS_VISIBLE, a, 4);
    HWND owned = createWindow(WS_POPUP, a1);
    HWND owned2 = createWindow(WS_POPUP, owned);

    // New children go to the bottom, new top-level windows to the top.
    EXPECT_EQ(GetWindow(t, GW_CHILD), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(c, GW_HWNDPREV), b);
    EXPECT_EQ(GetWindow(a, GW_HWNDLAST), c);
    EXPECT_EQ(GetWindow(c, GW_HWNDFIRST), a);
    EXPECT_EQ(GetTopWindow(t), a);
    EXPECT_EQ(GetTopWindow(nullptr), owned2);
    EXPECT_EQ(GetWindow(owned2, GW_HWNDNEXT), owned);

    // An owned window's owner is its parent argument's top-level window.
    EXPECT_EQ(GetParent(owned), t);
    EXPECT_EQ(GetParent(owned2), owned);
    EXPECT_EQ(GetParent(a1), a);
    EXPECT_EQ(GetAncestor(a1, GA_PARENT), a);
    EXPECT_EQ(GetAncestor(a1, GA_ROOT), t);
    // GA_ROOT follows parents only, and owned2 has none; GA_ROOTOWNER also follows owners, from
    // owned2 to owned to t.
    EXPECT_EQ(GetAncestor(owned2, GA_ROOT), owned2);
    EXPECT_EQ(GetAncestor(owned2, GA_ROOTOWNER), t);
    EXPECT_TRUE(IsChild(t, a1));
    EXPECT_FALSE(IsChild(a, t));
    EXPECT_FALSE(IsChild(t, owned));

    // Visible only when every ancestor is.
    EXPECT_TRUE(IsWindowVisible(a1));
    EXPECT_FALSE(IsWindowVisible(b));
    // Writing the style without WS_VISIBLE hides a; a1 keeps its own WS_VISIBLE bit but no longer
    // counts as visible.
    SetWindowLongPtrW(a, GWL_STYLE, WS_CHILD);
    EXPECT_FALSE(IsWindowVisible(a1));
    EXPECT_EQ(GetDlgItem(t, 3), c);
    // a1 has id 4, but it is a child of a.
    EXPECT_EQ(GetDlgItem(t, 4), nullptr);  // direct children only
}

}  // namespace
