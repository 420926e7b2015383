/*
 * Drives CConfigDialog through a subclass that logs what reaches it, inside a host dialog built
 * anew for each test. Messages go to the page's window, and the tests then compare the log, the
 * recorded message-box texts or the model's fields with the expected ones. The page finds its help
 * topic and its graphic editor through the model, so tests change the model and ask the page
 * again. A page is created with new and goes with its window, so tests destroy the window rather
 * than the object, while the log it writes to still exists.
 */
#include "common/wizard/dialog/page/config_dialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/editor/graphic/editor/graphic_editor.h"
#include "common/foundation/smart_wstring.h"
#include "common/ui/style/style.h"
#include "common/ui/style/style_testing.h"
#include "common/wizard/dialog/mob/main_menu_mob.h"
#include "platform/mfc/mfc_testing.h"
#include "platform/win32/ui/window_testing.h"
#include "support/host_dialog.h"
#include "support/setup_windows.h"

namespace {

using plat::win32::testing::pumpUntilIdle;
using Log = std::vector<std::string>;

constexpr UINT kHostTemplate = 4811;
// Sent as the whole wParam of WM_COMMAND: the low word is the command id and the high word, the
// notification code, is 0, as the page's map entry asks.
constexpr UINT kPressMe = 0x8123;

// A page that records what reaches it and binds one command of its own,
// the sub-page message among them (its own entries come first).
class RecordingPage : public CConfigDialog {
public:
    RecordingPage(ChildOf tag, CWnd* parent, MainMenu* owner, Log* log, bool ownSubPage = false)
        : CConfigDialog(tag, parent, owner, mui::kPageTemplate), log_(log), ownSubPage_(ownSubPage) {}
    RecordingPage(mui::TabControl* tabs, MainMenu* owner, Log* log) : CConfigDialog(tabs, owner), log_(log) {}
    ~RecordingPage() override { log_->push_back("deleted"); }

    // Logs first and then passes the call on, so the sender still gets the base class's result,
    // which the sub-page case expects to be 0.
    int selectSubPage(int subPage, int flags) override {
        log_->push_back("subpage " + std::to_string(subPage) + " " + std::to_string(flags));
        return CConfigDialog::selectSubPage(subPage, flags);
    }
    BOOL OnInitDialog() override {
        const BOOL result = CConfigDialog::OnInitDialog();
        using ThisClass = RecordingPage;
        // The entry's second field is the notification code; giving the same id twice makes a
        // range of one command.
        std::vector<AFX_MSGMAP_ENTRY> own{
            {WM_COMMAND, 0, kPressMe, kPressMe, AfxSig_vv, GUNWALE_PMSG(void (CWnd::*)(), onPress)}};
        // With this entry the page claims the sub-page message itself: the sender gets 7 and
        // selectSubPage is not reached.
        if (ownSubPage_) {
            own.push_back({setupmsg::kSelectSubPage, 0, 0, 0, AfxSig_lwl,
                           GUNWALE_PMSG(LRESULT (CWnd::*)(WPARAM, LPARAM), onOwnSubPage)});
        }
        installEntries(own);
        return result;
    }
    using CConfigDialog::makeTitle;
    using CConfigDialog::setHelpPage;
    using CConfigDialog::setTitleText;

private:
    void onPress() { log_->push_back("pressed"); }
    LRESULT onOwnSubPage(WPARAM, LPARAM) {
        log_->push_back("own subpage");
        return 7;
    }
    // Not owned. The destructor writes here too, so the log must outlive the page.
    Log* log_;
    bool ownSubPage_ = false;
};

class ConfigDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::loadDataStyle());
        host = testsupport::makeHostDialog(kHostTemplate, 200, 260);
        ASSERT_TRUE(host);
        model.parentWindow = host.get();
        model.helpTarget.file = smart_wstring::fromUtf8("/nonexistent/help.chm");
        // Records the text and answers at once, so a message box raised by a page does not wait
        // for a user.
        plat::win32::setMessageBoxResponder([this](const plat::win32::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return IDOK;
        });
    }
    // The responder captures this fixture, so it is dropped first. A test may have destroyed the
    // host's window already, hence the handle check. Pumping lets pending deletions finish while
    // the log is still there, and the style is reset after the windows are gone.
    void TearDown() override {
        plat::win32::setMessageBoxResponder({});
        model.parentWindow = nullptr;
        if (host->m_hWnd != nullptr) host->DestroyWindow();
        host.reset();
        pumpUntilIdle();
        styleTesting::resetStyle();
    }
    // The caller ends the page with DestroyWindow, not delete. The check is EXPECT because gtest's
    // ASSERT macros need a function that returns void.
    RecordingPage* makePage(bool ownSubPage = false) {
        auto* page = new RecordingPage(mui::Dialog::ChildOf{}, host.get(), &model, &log, ownSubPage);
        EXPECT_TRUE(page->create());
        return page;
    }

    Log log;
    // Declared before owner, which holds its address, as owner is before model. Members are
    // destroyed in reverse, so no holder outlives what it points to.
    Log ownerLog;
    testsupport::LoggingOwner owner{&ownerLog};
    MainMenuMOB model{&owner, nullptr, nullptr};
    std::unique_ptr<mui::Dialog> host;
    std::vector<std::u16string> boxes;
};

TEST_F(ConfigDialogTest, BindingsReachTheirHandlersAfterThePagesOwn) {
    struct Case {
        const char* what;
        bool ownSubPage;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        Log expected;
        LRESULT result;  // -1: not asked
    };
    const Case cases[] = {
        {"own command", false, WM_COMMAND, kPressMe, 0, {"pressed"}, -1},
        {"sub-page with its parameters", false, setupmsg::kSelectSubPage, 3, 1, {"subpage 3 1"}, 0},
        {"sub-page bound by the page first", true, setupmsg::kSelectSubPage, 3, 1, {"own subpage"}, 7},
    };
    for (const Case& c : cases) {
        // The previous case's page logs "deleted" when it goes, and that entry must not count for
        // this case.
        log.clear();
        RecordingPage* page = makePage(c.ownSubPage);
        const LRESULT result = page->SendMessage(c.message, c.wParam, c.lParam);
        EXPECT_EQ(log, c.expected) << c.what;
        if (c.result >= 0) {
            EXPECT_EQ(result, c.result) << c.what;
        }
        page->DestroyWindow();
    }
}

TEST_F(ConfigDialogTest, HelpAsksTheOwnerOnlyWhileThereIsOne) {
    RecordingPage* page = makePage();
    EXPECT_EQ(page->SendMessage(WM_HELP, 0, 0), 0);
    EXPECT_EQ(boxes, std::vector<std::u16string>{u"No helpfile found for this page."});
    boxes.clear();
    // Without an owner, both the message and the direct call return 0 with no message box, and
    // editor() gives null instead of following a missing model.
    page->releaseOwner();
    EXPECT_EQ(page->owner(), nullptr);
    EXPECT_EQ(page->SendMessage(WM_HELP, 0, 0), 0);
    EXPECT_EQ(page->onHelp(), 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(page->editor(), nullptr);
    page->DestroyWindow();
}

TEST_F(ConfigDialogTest, HelpPageBecomesTheModelsTopic) {
    RecordingPage* page = makePage();
    model.setAlgorithm(MainMenuMOB::kMobAlgorithm);
    struct Case {
        int id;
        const char16_t* topic;
    };
    for (const Case& c : {Case{13, u"Step1_ship_area_tab.html"}, Case{9, u"Step6_KIV_masks_tab.html"}, Case{1, u""},
                          Case{99, u""}}) {
        // A leftover value shows that ids without a topic, such as 1 and 99, empty the field
        // rather than leave it as it was.
        model.helpTarget.topic = smart_wstring::fromUtf8("before");
        page->setHelpPage(c.id);
        // An empty smart_wstring may give a null pointer here, which must not reach the
        // std::u16string constructor.
        const char16_t* topic = model.helpTarget.topic.c_str();
        EXPECT_EQ(std::u16string(topic != nullptr ? topic : u""), c.topic) << c.id;
    }
    page->DestroyWindow();
}

TEST_F(ConfigDialogTest, TheObjectGoesWithItsWindow) {
    const int before = plat::mfc::testing::liveCWndCount();
    RecordingPage* page = makePage();
    // The header is a window object of its own, so the live count returns to its start only if the
    // page takes the header with it.
    page->makeTitle(u"Title", u"Text");
    page->DestroyWindow();
    pumpUntilIdle();
    EXPECT_EQ(log, Log{"deleted"});
    EXPECT_EQ(plat::mfc::testing::liveCWndCount(), before);
    // Destroying the host takes a page with it.
    log.clear();
    (void)makePage();
    host->DestroyWindow();
    pumpUntilIdle();
    EXPECT_EQ(log, Log{"deleted"});
}

TEST_F(ConfigDialogTest, HeaderMovesTheLayoutAreaDown) {
    RecordingPage* page = makePage();
    // A copy, because makeTitle changes page->rect. A header 40 high moves a top of 10 to 50 and
    // leaves the bottom where it was.
    const RECT before = page->rect;
    CTitleDialog* header = page->makeTitle(u"Draw it", u"First text");
    ASSERT_NE(header, nullptr);
    ASSERT_EQ(page->title, header);
    RECT r{};
    header->GetWindowRect(&r);
    EXPECT_GT(r.bottom - r.top, 0);
    EXPECT_EQ(page->rect.top, before.top + (r.bottom - r.top));
    EXPECT_EQ(page->rect.bottom, before.bottom);
    page->setTitleText(u"Second text");
    EXPECT_EQ(header->description.text, u"Second text");
    page->DestroyWindow();
}

// A plane that is not the graphic editor.
class OtherPlane : public GraphicPlane {
public:
    int draw(const Gdiplus::Rect&) override { return 0; }
};

// An editor that shows no menu.
class Editor : public GraphicEditorBase {
public:
    void showContextMenu(const Gdiplus::PointF&) override {}
};

TEST_F(ConfigDialogTest, TheEditorIsTheModelsPlaneZero) {
    RecordingPage* page = makePage();
    EXPECT_EQ(page->editor(), nullptr);
    OtherPlane other;
    model.planes[0] = &other;
    // A plane of another type counts as no editor, so the page does not treat it as one.
    EXPECT_EQ(page->editor(), nullptr);
    Editor editor;
    model.planes[0] = &editor;
    EXPECT_EQ(page->editor(), &editor);
    // The planes are locals of this test, so the model must let go of them before they go out of
    // scope.
    model.planes[0] = nullptr;
    page->DestroyWindow();
}

TEST_F(ConfigDialogTest, APageFillsTheTabControlsDisplayArea) {
    mui::TabControl tabs;
    tabs.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 30), host.get(), 1093);
    ASSERT_NE(tabs.m_hWnd, nullptr);
    tabs.place(host.get());
    tabs.show(true);
    auto* page = new RecordingPage(&tabs, &model, &log);
    ASSERT_TRUE(page->create());
    EXPECT_EQ(page->GetParent(), host.get());
    EXPECT_EQ(page->tabControl, &tabs);
    RECT display{};
    tabs.GetWindowRect(&display);
    host->ScreenToClient(&display);
    // With FALSE, AdjustRect turns the control's window rectangle into its display area. It is in
    // the host's client coordinates by then, the same as the page's rectangle below.
    tabs.AdjustRect(FALSE, &display);
    RECT placed{};
    page->GetWindowRect(&placed);
    host->ScreenToClient(&placed);
    const RECT client = host->getClientRect();
    // Only the top comes from the tab control; the left and bottom edges are those of the host's
    // client area.
    EXPECT_EQ(placed.top, display.top);
    EXPECT_EQ(placed.left, client.left);
    EXPECT_EQ(placed.bottom, client.bottom);
    // The page keeps a pointer to the tab control, a local here, so the page goes first.
    page->DestroyWindow();
    tabs.DestroyWindow();
}

}  // namespace
