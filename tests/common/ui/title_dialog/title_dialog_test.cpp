/*
 * Tests the header strip of a dialog, made of a title, a description and a manual button. The
 * fixture loads the style and the German catalogue, then creates a host dialog to carry the strip.
 * One test checks the layout and keeps a drawing; the other clicks the button and follows the help
 * message to the host. The tests create the header with new and do not delete it: destroying its
 * window makes it delete itself.
 */
#include "common/ui/title_dialog/title_dialog.h"

#include <gtest/gtest.h>

#include "common/ui/style/style.h"
#include "common/ui/style/style_testing.h"
#include "common/ui/translation/translation_catalogue.h"
#include "platform/mfc/mfc_testing.h"
#include "platform/win32/ui/input_testing.h"
#include "platform/win32/ui/screen/screen_testing.h"
#include "platform/win32/ui/window_testing.h"
#include "support/drawing.h"
#include "support/host_dialog.h"

namespace {

using plat::win32::testing::Input;
using plat::win32::testing::MessageSpy;
using plat::win32::testing::pumpUntilIdle;

constexpr UINT kTemplate = 4804;

class TitleDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::loadDataStyle());
        loadTranslations(GUNWALE_SOURCE_DIR "/data/translations", "gunwale_ui", "de");
        page = testsupport::makeHostDialog(kTemplate, 200, 200);
        ASSERT_TRUE(page);
        // Away from the screen's origin, client and screen coordinates differ, so the strip's
        // position test cannot pass without the conversion.
        page->SetWindowPos(nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    // The window goes before its object, and the queue is emptied while the style and the
    // translations are still loaded.
    void TearDown() override {
        page->DestroyWindow();
        page.reset();
        pumpUntilIdle();
        clearTranslations();
        styleTesting::resetStyle();
    }
    std::unique_ptr<mui::Dialog> page;
};

TEST_F(TitleDialogTest, TitleLeavesRoomForTheManualButtonAtTheTopRight) {
    auto* header = new CTitleDialog(page.get(), u"Ship area with a title long enough to wrap below the button",
                                    u"Where the ship is in the picture.");
    ASSERT_NE(header->m_hWnd, nullptr);
    RECT client = page->getClientRect();
    EXPECT_EQ(header->manual.margins.top, 12);
    EXPECT_EQ(header->manual.margins.right, 24);
    EXPECT_EQ(header->manual.rect.right, client.right - 24);
    EXPECT_EQ(header->manual.rect.top, 12);
    EXPECT_EQ(header->title.margins.right, 24 + 6 + 24 + 20);
    // The title must end at least 24 pixels before the button's left margin begins, so even its
    // widest line stays clear of the button.
    EXPECT_LE(header->title.rect.right, header->manual.rect.left - header->manual.margins.left - 24);
    EXPECT_EQ(header->description.margins.top, 0);
    EXPECT_EQ(header->description.margins.bottom, 12);
    EXPECT_GE(header->description.rect.top, header->title.rect.bottom);
    // The strip spans the parent's width and ends at the description.
    RECT r{};
    header->GetWindowRect(&r);
    // GetWindowRect answers in screen coordinates, while the layout rectangles compared below are
    // relative to the page.
    page->ScreenToClient(&r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, client.right);
    EXPECT_EQ(r.bottom, header->description.rect.bottom);
    // The text comes from the German catalogue, so the fixture has to load it before the header is
    // created.
    EXPECT_EQ(header->manual.toolTip, u"Handbuch \u00F6ffnen");
    plat::win32::testing::Screen::paintAll();
    testsupport::keepDrawing(plat::win32::testing::Screen::snapshotWindow(page->m_hWnd, false).get(), "ui_title",
                             "title_dialog");
    header->DestroyWindow();
}

TEST_F(TitleDialogTest, ManualButtonAsksTheParentForHelpAndTheDialogDeletesItself) {
    // Taken before the header exists, so the comparison at the end covers the header and the child
    // controls inside it.
    const int before = plat::mfc::testing::liveCWndCount();
    auto* header = new CTitleDialog(page.get(), u"Title", u"Description");
    // Has to watch the page before the click, or the help message would be missed.
    MessageSpy spy(page->m_hWnd);
    RECT r{};
    header->manual.GetWindowRect(&r);
    Input::click({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    pumpUntilIdle();
    ASSERT_EQ(spy.count(WM_HELP), 1u);
    for (const auto& e : spy.entries())
        if (e.message == WM_HELP) {
            EXPECT_EQ(e.wParam, 0u);
            EXPECT_EQ(e.lParam, 0);
        }
    header->setDescription(u"Another description");
    // The stored text and the window's text are checked separately, since setDescription has to
    // change both.
    EXPECT_EQ(header->description.text, u"Another description");
    char16_t shown[32] = {};
    header->description.GetWindowTextW(shown, 32);
    EXPECT_EQ(std::u16string(shown), u"Another description");
    header->DestroyWindow();
    // Pending messages are handled first, so that the count is taken after the header's deletion.
    pumpUntilIdle();
    EXPECT_EQ(plat::mfc::testing::liveCWndCount(), before);
}

}  // namespace
