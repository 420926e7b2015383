#include "common/ui/cursor/window_cursor.h"

#include <gtest/gtest.h>

#include "platform/win32/ui/cursor_testing.h"

namespace {

using plat::win32::testing::currentCursor;
using plat::win32::testing::cursorHistory;

class WindowCursorTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"CursorTestCanvas";
        ASSERT_NE(RegisterClassExW(&wc), 0);
        canvas = CreateWindowExW(0, u"CursorTestCanvas", u"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                                 nullptr);
        other = CreateWindowExW(0, u"CursorTestCanvas", u"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                                nullptr);
        SetCursor(nullptr);
        plat::win32::testing::clearCursorHistory();
    }
    void TearDown() override {
        DestroyWindow(canvas);
        DestroyWindow(other);
        UnregisterClassW(u"CursorTestCanvas", nullptr);
    }
    HCURSOR classCursor() const { return reinterpret_cast<HCURSOR>(GetClassLongPtrW(other, GCLP_HCURSOR)); }

    HWND canvas = nullptr;
    HWND other = nullptr;
};

TEST_F(WindowCursorTest, ResourceIdsAreShownAndBecomeTheClassCursor) {
    WindowCursor c(canvas);
    c.set(8009);
    EXPECT_EQ(currentCursor().resourceId, 8009);
    EXPECT_EQ(classCursor(), c.cursor());  // every window of the class
    EXPECT_EQ(c.current(), u"#8009");
    // Shown already: nothing more.
    c.set(8009);
    EXPECT_EQ(cursorHistory().size(), 1u);
    // 0 keeps the loaded cursor and shows it again once something else showed.
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    c.set(0);
    EXPECT_EQ(currentCursor().resourceId, 8009);
    c.set(-1);
    EXPECT_EQ(currentCursor().systemId, 32512);
    EXPECT_EQ(classCursor(), LoadCursorW(nullptr, IDC_ARROW));
    // An unknown resource loads nothing and changes nothing.
    const std::size_t shown = cursorHistory().size();
    c.set(8001);
    EXPECT_EQ(cursorHistory().size(), shown);
    EXPECT_EQ(classCursor(), LoadCursorW(nullptr, IDC_ARROW));
}

TEST_F(WindowCursorTest, NamesAndSystemIds) {
    WindowCursor c(canvas);
    const LPCWSTR systemIds[] = {IDC_ARROW, IDC_IBEAM, IDC_WAIT, IDC_CROSS, IDC_UPARROW,
                                 IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZEWE, IDC_SIZENS, IDC_SIZEALL};
    for (LPCWSTR id : systemIds) {
        c.setNamed(id);
        EXPECT_EQ(currentCursor().systemId, static_cast<int>(reinterpret_cast<std::uintptr_t>(id)));
        EXPECT_EQ(classCursor(), GetCursor());
    }
    c.setNamed(u"#8012");
    EXPECT_EQ(currentCursor().resourceId, 8012);
    EXPECT_EQ(c.current(), u"#8012");
    // The same name again loads nothing, even when another cursor shows now.
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    c.setNamed(u"#8012");
    EXPECT_EQ(currentCursor().systemId, 32514);
    // An id again does load and show.
    c.set(8012);
    EXPECT_EQ(currentCursor().resourceId, 8012);
    // IDC_NO and IDC_HAND are not among the system cursors: module lookups.
    c.setNamed(IDC_HAND);
    EXPECT_EQ(currentCursor().resourceId, 8012);
}

TEST_F(WindowCursorTest, WithoutAWindowANameKeepsTheLoadedCursor) {
    WindowCursor c;
    c.setNamed(u"#8000");
    EXPECT_EQ(c.cursor(), nullptr);
    EXPECT_EQ(GetCursor(), nullptr);  // nothing loaded: nothing shown
    c.setNamed(IDC_CROSS);
    EXPECT_EQ(currentCursor().systemId, 32515);
    SetCursor(nullptr);
    c.setNamed(u"#8000");
    EXPECT_EQ(currentCursor().systemId, 32515);
    EXPECT_EQ(classCursor(), nullptr);  // no window: no class cursor
    c.bind(canvas);
    EXPECT_EQ(c.current(), u"");
    c.setNamed(u"#8000");
    EXPECT_EQ(currentCursor().resourceId, 8000);
    EXPECT_EQ(&windowCursor(), &windowCursor());
}

}  // namespace
