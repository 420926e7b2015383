/*
 * Checks the life of CDialog windows: a modeless page is created from a registered template, gets
 * keys through PreTranslateMessage, and deletes itself once its window is destroyed, while a modal
 * one runs its own loop inside DoModal. The template must be registered before either is started.
 */
#include "platform/mfc/cdialog.h"

#include <gtest/gtest.h>

#include "platform/mfc/mfc.h"
#include "platform/mfc/mfc_testing.h"
#include "platform/win32/ui.h"
#include "platform/win32/ui/input_testing.h"
#include "platform/win32/ui/window_testing.h"

namespace {

using plat::win32::testing::Input;

class Page : public CDialog {
public:
    explicit Page(bool* gone) : gone_(gone) {}
    ~Page() override { *gone_ = true; }
    BOOL OnInitDialog() override {
        attachedAtInit = FromHandlePermanent(m_hWnd) == this;
        return CDialog::OnInitDialog();
    }
    void OnOK() override { ++oks; }  // Enter never closes this page
    // Runs as the last call for a destroyed window, so the page must come from new and nobody may
    // use it afterwards.
    void PostNcDestroy() override { delete this; }
    bool attachedAtInit = false;
    int oks = 0;

private:
    bool* gone_;
};

void registerTemplate() {
    DialogTemplate t{WS_POPUP | WS_VISIBLE, 0, 0, 0, 100, 60, u"", u"Tahoma", 8, {}};
    plat::win32::registerDialogTemplate(plat::win32::pluginInstance(), 3001, t);
}

// Takes the thread's messages through the dialog's PreTranslateMessage.
void pumpThrough(CWnd* dialog) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // A key that the dialog handled itself is not dispatched again.
        if (dialog->m_hWnd != nullptr && dialog->PreTranslateMessage(&msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

TEST(CDialogTest, AttachedBeforeInitEnterToOnOkEscapeClosesAndDeletes) {
    registerTemplate();
    const int before = plat::mfc::testing::liveCWndCount();
    bool gone = false;
    auto* page = new Page(&gone);
    ASSERT_TRUE(page->Create(3001));
    EXPECT_TRUE(page->attachedAtInit);
    // The handle is copied because the page, and its m_hWnd, are gone after Escape.
    HWND hwnd = page->m_hWnd;
    EXPECT_TRUE(IsWindowVisible(hwnd));
    SetFocus(hwnd);
    Input::key(VK_RETURN);
    pumpThrough(page);
    EXPECT_EQ(page->oks, 1);
    EXPECT_TRUE(IsWindow(hwnd));
    page->SetDefID(7);
    EXPECT_EQ(page->GetDefID(), 0u);  // no child with that id
    Input::key(VK_ESCAPE);
    pumpThrough(page);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_TRUE(gone);
    EXPECT_EQ(plat::mfc::testing::liveCWndCount(), before);
    plat::win32::testing::pumpUntilIdle();
}

class Modal : public CDialog {
public:
    Modal() : CDialog(3001, nullptr) {}
    BOOL OnInitDialog() override {
        // Posted, not sent: it waits in the queue until DoModal's loop runs, then reaches OnOK and
        // ends the dialog with IDOK.
        PostMessageW(m_hWnd, WM_COMMAND, IDOK, 0);
        return TRUE;
    }
};

TEST(CDialogTest, DoModalEndsWithTheResultOfOnOk) {
    registerTemplate();
    Modal modal;
    EXPECT_EQ(modal.DoModal(), IDOK);
    EXPECT_EQ(modal.m_hWnd, nullptr);
    // No template is registered under 4999, so no window can be made and DoModal returns -1.
    CDialog missing(4999, nullptr);
    EXPECT_EQ(missing.DoModal(), -1);
}

}  // namespace
