/*
 * Tests message dispatch, object lifetime and drawing in the window class library by sending real
 * messages to real windows. Small CWnd subclasses append a line to one shared log from each
 * handler, and the tests compare that log and the returned results with what the message maps
 * should give. The fixture empties the log before each test, and tests that run several steps
 * clear it in between, since leftovers from window creation would otherwise be counted. The later
 * tests cover the application's message filter, device contexts with their GDI objects, and
 * rectangle arithmetic.
 */
#include "platform/mfc/cwnd.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/mfc.h"
#include "platform/mfc/mfc_testing.h"
#include "platform/win32/ui.h"
#include "platform/win32/ui/window_testing.h"
#include "support/plain_window.h"

namespace {

LPCWSTR plainClass() { return testsupport::plainWindowClass(); }

// The log is a function-local static that all handlers share, so the order of its entries is the
// order in which the handlers ran, across objects too.
std::vector<std::string>& calls() {
    static std::vector<std::string> log;
    return log;
}

// Handlers here are not virtual: which one runs is decided by the message maps. Derived declares
// its own left-button entry but none for the right button, so the latter shows the search moving
// on to the base map.
class Base : public CWnd {
public:
    void OnLButtonDown(UINT, CPoint p) { calls().push_back("base down " + std::to_string(p.x)); }
    void OnRButtonDown(UINT flags, CPoint p) {
        calls().push_back("base right " + std::to_string(flags) + " " + std::to_string(p.y));
    }
    GUNWALE_DECLARE_MESSAGE_MAP()
};

// The second argument names the class whose map is searched when this one has no match, so it has
// to be the real base class.
GUNWALE_BEGIN_MESSAGE_MAP(Base, CWnd)
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONDOWN()
GUNWALE_END_MESSAGE_MAP()

class Derived : public Base {
public:
    void PreSubclassWindow() override {
        calls().push_back("presubclass");
        // True if the handle was already set and mapped to this object when the hook ran, which
        // proves that attaching comes before it.
        sawWindow = m_hWnd != nullptr && FromHandlePermanent(m_hWnd) == this;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Records the message and still passes it on. The override sees messages before the map
        // search, which happens in the base call.
        if (message == WM_NCCREATE) calls().push_back("nccreate");
        return Base::WindowProc(message, wParam, lParam);
    }
    void OnLButtonDown(UINT, CPoint) { calls().push_back("derived down"); }
    // The two parameters get different weights so that swapping them would change the result: 3
    // and 4 give 3 + 40 = 43, not 34.
    LRESULT OnPrivate(WPARAM w, LPARAM l) { return static_cast<LRESULT>(w + 10 * l); }
    void OnCommandRange(UINT id) { calls().push_back("range " + std::to_string(id)); }
    void OnCommandOne() { calls().push_back("command 7"); }
    BOOL OnWheel(UINT flags, short delta, CPoint p) {
        calls().push_back("wheel " + std::to_string(flags) + " " + std::to_string(delta) + " " + std::to_string(p.x));
        return TRUE;
    }
    BOOL OnMouseWheel(UINT flags, short delta, CPoint p) { return OnWheel(flags, delta, p); }
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT type) {
        // The suffix appears if both wrapper pointers were supplied. The table test compares just
        // the leading part of the line, so it accepts either form.
        calls().push_back("ctlcolor " + std::to_string(type) + (dc != nullptr && wnd != nullptr ? " ok" : ""));
        return brush;
    }
    void OnSize(UINT type, int cx, int cy) {
        calls().push_back("size " + std::to_string(type) + " " + std::to_string(cx) + "x" + std::to_string(cy));
    }
    BOOL OnHelpInfo(HELPINFO* info) {
        calls().push_back(info == nullptr ? "help null" : "help");
        return TRUE;
    }
    void OnChildCode() { calls().push_back("parent saw code 5"); }
    // Answers 9 where the control's own handler answers 4, so the result of SendMessageW alone
    // tells which side handled the notification.
    void OnChildNotifyCode(NMHDR*, LRESULT* result) {
        calls().push_back("parent saw notify");
        *result = 9;
    }
    bool sawWindow = false;
    // An arbitrary value that is merely handed back, so the test can recognise it as the message
    // result.
    HBRUSH brush = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(0x1234));
    GUNWALE_DECLARE_MESSAGE_MAP()
};

// Entries are tried in order. Ids 210 to 219 lie in both ranges, and a second match would add a
// second log line.
GUNWALE_BEGIN_MESSAGE_MAP(Derived, Base)
ON_WM_LBUTTONDOWN()
ON_MESSAGE(WM_APP + 0x70, OnPrivate)
ON_COMMAND(7, OnCommandOne)
ON_COMMAND_RANGE(210, 219, OnCommandRange)
ON_COMMAND_RANGE(200, 300, OnCommandRange)
ON_WM_MOUSEWHEEL()
ON_WM_CTLCOLOR()
ON_WM_SIZE()
ON_WM_HELPINFO()
ON_CONTROL(5, 42, OnChildCode)
ON_NOTIFY(-551, 42, OnChildNotifyCode)
GUNWALE_END_MESSAGE_MAP()

class Reflecting : public CWnd {
public:
    void OnReflected() { calls().push_back("child consumed 5"); }
    // Returning FALSE declares the notification unhandled, so it goes on to the parent even though
    // this handler has run.
    BOOL OnReflectedEx() {
        calls().push_back("child saw 6");
        return FALSE;
    }
    void OnReflectedNotify(NMHDR*, LRESULT* result) {
        calls().push_back("child consumed notify");
        *result = 4;
    }
    GUNWALE_DECLARE_MESSAGE_MAP()
};

// Reflect entries match on the notification code without a control id, since the control is
// answering for itself.
GUNWALE_BEGIN_MESSAGE_MAP(Reflecting, CWnd)
ON_CONTROL_REFLECT(5, OnReflected)
ON_CONTROL_REFLECT_EX(6, OnReflectedEx)
ON_NOTIFY_REFLECT(-551, OnReflectedNotify)
GUNWALE_END_MESSAGE_MAP()

class SelfDeleting : public CWnd {
public:
    // The flag belongs to the caller and must outlive the object, because the destructor writes
    // through it.
    explicit SelfDeleting(bool* gone) : gone_(gone) {}
    ~SelfDeleting() override { *gone_ = true; }
    // This hook runs after the last message, when nothing needs the object any more. Instances
    // must therefore come from new, and no member may be touched after the delete.
    void PostNcDestroy() override { delete this; }

private:
    bool* gone_;
};

class MfcCore : public ::testing::Test {
protected:
    void SetUp() override { calls().clear(); }
    void TearDown() override {
        plat::win32::testing::pumpUntilIdle();
        plat::mfc::testing::resetTemporaries();
    }
};

TEST_F(MfcCore, HandleMapGivesTheAttachedObjectThenOneTemporaryPerHandle) {
    HWND hwnd = CreateWindowExW(0, plainClass(), u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    const int before = plat::mfc::testing::liveCWndCount();
    CWnd* temporary = CWnd::FromHandle(hwnd);
    ASSERT_NE(temporary, nullptr);
    EXPECT_EQ(CWnd::FromHandle(hwnd), temporary);
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
    // Two lookups of the same handle raised the count by one, so the second reused the first
    // wrapper.
    EXPECT_EQ(plat::mfc::testing::liveCWndCount(), before + 1);
    CWnd attached;
    ASSERT_TRUE(attached.Attach(hwnd));
    // Attaching does not discard the temporary wrapper: it is just hidden behind the attached
    // object, and the same pointer comes back after Detach below.
    EXPECT_EQ(CWnd::FromHandle(hwnd), &attached);  // the attached object first
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), &attached);
    CWnd second;
    EXPECT_FALSE(second.Attach(hwnd));
    EXPECT_EQ(attached.Detach(), hwnd);
    EXPECT_EQ(CWnd::FromHandle(hwnd), temporary);
    DestroyWindow(hwnd);
    // Destroying the window clears the handle in the wrapper, but the wrapper itself stays valid
    // until the temporaries are reset.
    EXPECT_EQ(temporary->m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandle(hwnd), nullptr);
}

TEST_F(MfcCore, CreationAttachesBeforeTheFirstMessageAndTheMapsAreSearchedDerivedFirst) {
    Derived w;
    ASSERT_TRUE(w.CreateEx(0, plainClass(), u"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
    // Just a lower bound, because showing and sizing the new window may log further lines. What
    // matters is that the first two come in this order.
    ASSERT_GE(calls().size(), 2u);
    EXPECT_EQ(calls()[0], "presubclass");
    EXPECT_EQ(calls()[1], "nccreate");
    EXPECT_TRUE(w.sawWindow);
    calls().clear();

    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        std::string expected;
        LRESULT result;
    };
    // Each row must cause exactly one log line. Coordinates and wheel distance travel as 16-bit
    // halves and must be sign-extended on the way out: -6 is packed as 65530 and has to reach the
    // handler as -6 again. A handled WM_COMMAND answers 1, while the other rows return what their
    // handler gave, or 0 for void handlers.
    const Case cases[] = {
        {WM_LBUTTONDOWN, 0, MAKELPARAM(5, 6), "derived down", 0},
        {WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, static_cast<WORD>(-6)), "base right 2 -6", 0},
        {WM_COMMAND, 7, 0, "command 7", 1},
        {WM_COMMAND, 215, 0, "range 215", 1},  // the first matching entry
        {WM_COMMAND, 250, 0, "range 250", 1},
        {WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, static_cast<WORD>(-120)), MAKELPARAM(30, 40), "wheel 4 -120 30", TRUE},
        {WM_CTLCOLORBTN, 1, 0, "ctlcolor 3", 0x1234},
        {WM_SIZE, 0, MAKELPARAM(200, 100), "size 0 200x100", 0},
        {WM_HELP, 0, 0, "help null", TRUE},
    };
    for (const Case& c : cases) {
        calls().clear();
        LRESULT result = SendMessageW(w.m_hWnd, c.message, c.wParam, c.lParam);
        ASSERT_EQ(calls().size(), 1u) << c.expected;
        // Compares a prefix, since OnCtlColor may add its suffix to the expected text.
        EXPECT_EQ(calls()[0].substr(0, c.expected.size()), c.expected);
        EXPECT_EQ(result, c.result) << c.expected;
    }
    EXPECT_EQ(SendMessageW(w.m_hWnd, WM_APP + 0x70, 3, 4), 43);
    // A command with no entry falls to the default procedure.
    EXPECT_EQ(SendMessageW(w.m_hWnd, WM_COMMAND, 301, 0), 0);
    // Unhandled messages reach the window's own procedure.
    SendMessageW(w.m_hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"kept"));
    wchar_t text[8];
    // The result is the length without the terminator, 4 for "kept", which shows that the text was
    // stored by the procedure behind the map.
    EXPECT_EQ(w.GetWindowTextW(reinterpret_cast<LPWSTR>(text), 8), 4);
    w.DestroyWindow();
    EXPECT_EQ(w.m_hWnd, nullptr);
}

TEST_F(MfcCore, ReflectedNotificationsAreConsumedByTheControl) {
    Derived parent;
    ASSERT_TRUE(parent.CreateEx(0, plainClass(), u"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
    Reflecting child;
    ASSERT_TRUE(child.Create(plainClass(), u"", WS_VISIBLE, CRect(0, 0, 20, 20), &parent, 42));
    calls().clear();
    // A WM_COMMAND with a window handle in lParam comes from a control, and this handle is what
    // leads the library to the child object. The low word of wParam is the control id, the high
    // word the notification code.
    LPARAM control = reinterpret_cast<LPARAM>(child.m_hWnd);
    // The parent has an entry for the same code and id, so its absence from the log shows that the
    // control was asked first and that its answer ended the search.
    EXPECT_EQ(SendMessageW(parent.m_hWnd, WM_COMMAND, MAKEWPARAM(42, 5), control), 1);
    EXPECT_EQ(calls(), (std::vector<std::string>{"child consumed 5"}));

    // An _EX entry answering FALSE leaves it to the parent (which has no entry here).
    calls().clear();
    SendMessageW(parent.m_hWnd, WM_COMMAND, MAKEWPARAM(42, 6), control);
    EXPECT_EQ(calls(), (std::vector<std::string>{"child saw 6"}));

    // WM_NOTIFY names its sender in the header, not in lParam itself, so the child is found
    // through hwndFrom.
    NMHDR header{child.m_hWnd, 42, static_cast<UINT>(-551)};
    calls().clear();
    EXPECT_EQ(SendMessageW(parent.m_hWnd, WM_NOTIFY, 42, reinterpret_cast<LPARAM>(&header)), 4);
    EXPECT_EQ(calls(), (std::vector<std::string>{"child consumed notify"}));

    // Without an attached object the parent's entries answer.
    child.UnsubclassWindow();
    calls().clear();
    // The window still exists with id 42, but no object is attached to it. The same two messages
    // as before now reach the parent's ON_CONTROL and ON_NOTIFY entries.
    SendMessageW(parent.m_hWnd, WM_COMMAND, MAKEWPARAM(42, 5), control);
    EXPECT_EQ(SendMessageW(parent.m_hWnd, WM_NOTIFY, 42, reinterpret_cast<LPARAM>(&header)), 9);
    EXPECT_EQ(calls(), (std::vector<std::string>{"parent saw code 5", "parent saw notify"}));
    ::DestroyWindow(child.m_hWnd == nullptr ? GetDlgItem(parent.m_hWnd, 42) : child.m_hWnd);
    parent.DestroyWindow();
}

TEST_F(MfcCore, TheSpyReportsWhatHandledEachMessage) {
    Derived parent;
    ASSERT_TRUE(parent.CreateEx(0, plainClass(), u"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
    Reflecting child;
    ASSERT_TRUE(child.Create(plainClass(), u"", WS_VISIBLE, CRect(0, 0, 20, 20), &parent, 42));
    HWND plain = CreateWindowExW(0, plainClass(), u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // One spy watches a window driven by a message map, the other a window with no CWnd, to tell
    // "default" apart from no report.
    plat::win32::testing::MessageSpy spy(parent.m_hWnd), plainSpy(plain);
    const LPARAM control = reinterpret_cast<LPARAM>(child.m_hWnd);
    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        std::string handledBy;
    };
    // The first two rows differ just in the notification code: 5 is consumed by the control, 6 is
    // declined by it and has no entry in the parent.
    const Case cases[] = {
        {WM_COMMAND, MAKEWPARAM(42, 5), control, "reflect"},
        {WM_COMMAND, MAKEWPARAM(42, 6), control, "default"},  // the _EX entry declined
        {WM_COMMAND, 7, 0, "map"},
        {WM_LBUTTONDOWN, 0, 0, "map"},
        {WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"x"), "default"},
    };
    for (const Case& c : cases) {
        // Drops the previous case's records, so that entry 0 belongs to the message about to be
        // sent.
        spy.clear();
        SendMessageW(parent.m_hWnd, c.message, c.wParam, c.lParam);
        const auto entries = spy.entries();
        ASSERT_FALSE(entries.empty());
        ASSERT_NE(entries[0].handledBy, nullptr) << c.message;
        EXPECT_EQ(entries[0].handledBy, c.handledBy) << c.message << " " << c.wParam;
    }
    // A window the class library does not handle reports nothing.
    SendMessageW(plain, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"x"));
    ASSERT_FALSE(plainSpy.entries().empty());
    EXPECT_EQ(plainSpy.entries()[0].handledBy, nullptr);
    DestroyWindow(plain);
    child.DestroyWindow();
    parent.DestroyWindow();
}

TEST_F(MfcCore, AWindowDeletesItselfAfterItsLastMessage) {
    const int before = plat::mfc::testing::liveCWndCount();
    bool gone = false;
    // There is no matching delete in the test, because the object frees itself once its window is
    // gone.
    auto* w = new SelfDeleting(&gone);
    ASSERT_TRUE(w->CreateEx(0, plainClass(), u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    // The handle is copied now since w dangles after DestroyWindow. From there on the test looks
    // at the flag, the count and the handle map.
    HWND hwnd = w->m_hWnd;
    EXPECT_EQ(plat::mfc::testing::liveCWndCount(), before + 1);
    DestroyWindow(hwnd);
    EXPECT_TRUE(gone);
    EXPECT_EQ(plat::mfc::testing::liveCWndCount(), before);
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
}

TEST_F(MfcCore, SubclassingPutsTheObjectBeforeTheWindowsProcedureAndDefaultCallsIt) {
    HWND hwnd = CreateWindowExW(0, plainClass(), u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    {
        Derived w;
        ASSERT_TRUE(w.SubclassWindow(hwnd));
        // There is no "nccreate" line: the window was created before the object took it over, and
        // that message had already passed.
        EXPECT_EQ(calls(), (std::vector<std::string>{"presubclass"}));
        // The window starts with DefWindowProcW as its procedure. A different value here means the
        // library's procedure has been put in front of it.
        EXPECT_NE(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC)), &DefWindowProcW);
        calls().clear();
        SendMessageW(hwnd, WM_LBUTTONDOWN, 0, 0);
        EXPECT_EQ(calls(), (std::vector<std::string>{"derived down"}));
    }
    // The object's end gives the window its own procedure back.
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC)), &DefWindowProcW);
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
    DestroyWindow(hwnd);
}

// A window whose filter logs its name and gives a fixed answer, so the log shows how far up the
// parent chain a message was offered.
class Filter : public CWnd {
public:
    Filter(std::string name, BOOL answer) : name_(std::move(name)), answer_(answer) {}
    BOOL PreTranslateMessage(MSG*) override {
        calls().push_back(name_);
        return answer_;
    }

private:
    std::string name_;
    BOOL answer_;
};

class App : public CWinApp {
public:
    BOOL InitInstance() override {
        ++inits;
        return TRUE;
    }
    int inits = 0;
};

TEST_F(MfcCore, TheApplicationWalksUpToTheFirstTrue) {
    App app;
    // Constructing a CWinApp is enough to make it the current application.
    ASSERT_EQ(AfxGetApp(), &app);
    // The second call succeeds without running InitInstance again, hence the single init counted
    // below.
    EXPECT_TRUE(plat::mfc::initApplication());
    EXPECT_TRUE(plat::mfc::initApplication());
    EXPECT_EQ(app.inits, 1);
    EXPECT_EQ(AfxGetInstanceHandle(), plat::win32::pluginInstance());

    // The answers are chosen to reveal where the walk stops: child declines, and each of the
    // others would end it with TRUE if asked.
    Filter top("top", TRUE), middle("middle", TRUE), child("child", FALSE), owner("owner", TRUE);
    ASSERT_TRUE(owner.CreateEx(0, plainClass(), u"", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr));
    ASSERT_TRUE(top.CreateEx(0, plainClass(), u"", WS_POPUP, 0, 0, 300, 300, owner.m_hWnd, nullptr));
    ASSERT_TRUE(middle.Create(plainClass(), u"", 0, CRect(0, 0, 100, 100), &top, 1));
    // A window without an attached object sits between child and middle. The walk has to pass
    // through it without stopping or logging.
    HWND plain = CreateWindowExW(0, plainClass(), u"", WS_CHILD, 0, 0, 50, 50, middle.m_hWnd, nullptr, nullptr,
                                 nullptr);
    ASSERT_TRUE(child.Create(plainClass(), u"", 0, CRect(0, 0, 10, 10), CWnd::FromHandle(plain), 2));
    MSG msg{child.m_hWnd, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    EXPECT_TRUE(app.PreTranslateMessage(&msg));
    // child answers FALSE, the plain window has nothing to say, and middle answers TRUE, so top is
    // not reached.
    EXPECT_EQ(calls(), (std::vector<std::string>{"child", "middle"}));
    calls().clear();
    // With these two objects released their windows remain in the chain, but no filter answers for
    // them.
    Filter* objects[] = {&middle, &top};
    for (Filter* f : objects) f->UnsubclassWindow();
    // top is a popup, and its relation to owner is ownership, not parenthood. The walk ends at
    // top, or else the TRUE from owner would show up here.
    EXPECT_FALSE(app.PreTranslateMessage(&msg));  // the owner is not asked
    EXPECT_EQ(calls(), (std::vector<std::string>{"child"}));
    owner.DestroyWindow();
    EXPECT_EQ(plat::mfc::exitApplication(), 0);
}

TEST_F(MfcCore, DeviceContextsAndGdiObjects) {
    // Stock objects are created on first use and then stay. Forcing that before the count is taken
    // keeps them out of the comparison at the end.
    DeleteDC(CreateCompatibleDC(nullptr));  // the stock objects exist from here on
    const int objects = plat::gdi::liveObjectCount();
    {
        CDC memory;
        ASSERT_TRUE(memory.CreateCompatibleDC(nullptr));
        CBitmap bitmap;
        ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&memory, 20, 10));
        BITMAP info{};
        EXPECT_GT(bitmap.GetBitmap(&info), 0);
        EXPECT_EQ(info.bmWidth, 20);
        // The returned pointer is the bitmap that was selected before. It is kept so it can be
        // selected back before bitmap and memory are destroyed.
        CBitmap* old = memory.SelectObject(&bitmap);
        ASSERT_NE(old, nullptr);
        const int depth = memory.SaveDC();
        EXPECT_EQ(depth, 1);
        memory.FillSolidRect(2, 2, 5, 5, RGB(255, 0, 0));
        // FillSolidRect changes the background colour of the device context and leaves it changed.
        // Restoring the saved state brings back white.
        EXPECT_EQ(GetBkColor(memory.m_hDC), RGB(255, 0, 0));
        EXPECT_TRUE(memory.RestoreDC(depth));
        EXPECT_EQ(GetBkColor(memory.m_hDC), RGB(255, 255, 255));
        // The one saved state has been used up, so a relative restore finds nothing to return to.
        EXPECT_FALSE(memory.RestoreDC(-1));
        memory.FillSolidRect(2, 2, 5, 5, RGB(255, 0, 0));
        memory.Draw3dRect(10, 0, 10, 10, RGB(0, 255, 0), RGB(0, 0, 255));
        CBrush brush;
        ASSERT_TRUE(brush.CreateSolidBrush(RGB(1, 2, 3)));
        CBrush* previous = memory.SelectObject(&brush);
        // Selecting the previous brush back returns the one being replaced. Handles are compared,
        // because the wrapper object returned need not be brush itself.
        EXPECT_EQ(HBRUSH(*memory.SelectObject(previous)), HBRUSH(brush));
        CFont font;
        // The size is in tenths of a point: 90 is 9 pt, and 9 * 96 / 72 = 12 pixels. The height is
        // negative because it measures the character height, not the cell height.
        ASSERT_TRUE(font.CreatePointFont(90, u"DejaVu Sans", &memory));
        LOGFONTW description{};
        ASSERT_GT(font.GetLogFont(&description), 0);
        EXPECT_EQ(description.lfHeight, -12);  // 9 pt at 96 dpi
        EXPECT_EQ(memory.SetWindowOrg(3, 4), CPoint(0, 0));
        EXPECT_EQ(memory.GetWindowOrg(), CPoint(3, 4));
        memory.SetWindowOrg(0, 0);
        EXPECT_FALSE(memory.IsPrinting());
        CRgn a, b, both;
        ASSERT_TRUE(a.CreateRectRgn(0, 0, 10, 10));
        ASSERT_TRUE(b.CreateRectRgn(5, 0, 15, 10));
        // CombineRgn writes into an existing region, so the target is first created empty. The two
        // squares overlap and have equal height, so their union is the single rectangle 0 to 15 by
        // 0 to 10, hence SIMPLEREGION.
        ASSERT_TRUE(both.CreateRectRgn(0, 0, 0, 0));
        EXPECT_EQ(both.CombineRgn(&a, &b, RGN_OR), SIMPLEREGION);
        memory.SelectObject(old);

        cairo_surface_t* surface = plat::gdi::surfaceOfBitmap(bitmap);
        ASSERT_NE(surface, nullptr);
        // Pending drawing must be written to the image before its bytes are read directly.
        cairo_surface_flush(surface);
        auto pixel = [&](int x, int y) {
            // The stride is in bytes, so the row is located on a byte pointer before being read as
            // 32-bit pixels. The mask drops the top byte, which is not part of the colour.
            const auto* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
            return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
        };
        // The fill covers x and y from 2 to 6, so (3, 3) is red and (8, 8) keeps the bitmap's
        // initial black.
        EXPECT_EQ(pixel(3, 3), 0xFF0000u);
        EXPECT_EQ(pixel(8, 8), 0x000000u);
        EXPECT_EQ(pixel(10, 0), 0x00FF00u);  // top-left edge
        EXPECT_EQ(pixel(19, 5), 0x0000FFu);  // right edge
        EXPECT_EQ(pixel(15, 9), 0x0000FFu);  // bottom edge
        // The 3D frame spans x 10 to 19 and y 0 to 9 and draws just its one-pixel edges, so the
        // inside stays black.
        EXPECT_EQ(pixel(15, 5), 0x000000u);
    }
    plat::mfc::testing::resetTemporaries();
    EXPECT_EQ(plat::gdi::liveObjectCount(), objects);  // every object deleted with its owner
}

TEST(MfcValueTypes, RectHelpers) {
    CRect r(10, 20, 50, 60);
    EXPECT_EQ(r.Width(), 40);
    EXPECT_EQ(r.CenterPoint(), CPoint(30, 40));
    EXPECT_TRUE(r.PtInRect({10, 20}));
    // Left and top edges belong to the rectangle, right and bottom ones do not.
    EXPECT_FALSE(r.PtInRect({50, 20}));
    CRect i;
    // Without an overlap the call fails and also empties the target, which the next check relies
    // on.
    EXPECT_FALSE(i.IntersectRect(r, CRect(60, 0, 70, 10)));
    EXPECT_TRUE(i.IsRectEmpty());
    // An empty rectangle adds nothing to a union, so the default one at the origin does not
    // stretch the result to (0, 0).
    EXPECT_TRUE(i.UnionRect(CRect(), r));
    EXPECT_EQ(i, r);
    CRect n(5, 5, 1, 1);
    n.NormalizeRect();
    EXPECT_EQ(n, CRect(1, 1, 5, 5));
    // Each side moves outwards: x by 1 gives 0 and 6, y by 2 gives -1 and 7.
    n.InflateRect(1, 2);
    EXPECT_EQ(n, CRect(0, -1, 6, 7));
}

}  // namespace
