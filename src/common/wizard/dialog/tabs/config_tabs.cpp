/*
 * Decides from the algorithm number which set-up pages exist and passes activation between them.
 * The constructor creates the window, and OnInitDialog() then runs toggle() for the page kinds in
 * table order. Tab clicks, the model's sub-page requests and the start all go through
 * selectPage(), which deactivates the page left, shows the new one and records the selected index
 * in the model. A refresh rechecks the ROFO-zone tab and hands changed() to the page shown. On
 * closing, WM_DESTROY clears the page list before PostNcDestroy() cuts the link to the model.
 */
#include "common/wizard/dialog/tabs/config_tabs.h"

#include <new>
#include <string>

#include "common/ui/translation/translation_catalogue.h"
#include "common/wizard/dialog/calibration/calibration_page.h"
#include "common/wizard/dialog/masks/mask_page.h"
#include "common/wizard/dialog/no_rofo_zones/no_rofo_zones_page.h"
#include "common/wizard/dialog/rofo_zones/rofo_zones_page.h"
#include "common/wizard/dialog/ship_area/ship_area_page.h"
#include "common/wizard/dialog/verify/verify_dialog.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"

namespace {

constexpr std::uint32_t kMobWithCalibration = 0x000E0F02;

// Compares the upper 16 bits, so it accepts a whole family: 0x000E0F02 passes this test and
// withCalibration(), while 0x000E0F01 passes this one alone and gets no calibration tabs.
bool manOverboard(std::uint32_t a) { return (a & 0xFFFF0000u) == 0x000E0000u; }
bool withCalibration(std::uint32_t a) { return a == kMobWithCalibration; }
bool always(std::uint32_t) { return true; }

// Gives the page constructors one plain function type for the table. If memory runs out the result
// is null, and toggle() then adds the tab without a page.
template <class Page>
CConfigDialog* makePage(mui::TabControl* tabs, MainMenu* owner) {
    return new (std::nothrow) Page(tabs, owner);
}

void registerTemplate() {
    // The static's initialiser runs once per process, so further dialogs reuse the registered
    // template.
    static const bool done = [] {
        // The page's layout with the tab control over all of it.
        DialogTemplate t = mui::pageTemplate();
        DialogItem tab;
        tab.className = plat::win32::tabControlClassName();
        tab.id = static_cast<WORD>(ConfigTabs::kTabItem);
        tab.style = WS_CHILD | WS_VISIBLE;
        tab.cx = 246;
        tab.cy = 320;
        t.items.push_back(tab);
        plat::win32::registerDialogTemplate(plat::win32::pluginInstance(), static_cast<WORD>(ConfigTabs::kTemplate),
                                            t);
        return true;
    }();
    (void)done;
}

std::u16string titleOf(const ConfigTabs::PageRow& row) { return tr("ConfigTabs", row.title); }

}  // namespace

// toggle() indexes this table by Kind, so the rows must stay in the order of the enum.
const ConfigTabs::PageRow ConfigTabs::kPages[kKinds] = {
    {kShipArea, u"Ship Area", manOverboard, makePage<CManOverboardSettingsDialog>},
    {kCalibration, u"Calibration", withCalibration, makePage<ManOverBoardCameraSettingsDialog>},
    {kRofoZones, u"ROFO zones", withCalibration, makePage<StartAreaDialog>},
    {kVerify, u"Verify", withCalibration, makePage<ManOverBoardVerifyDialog>},
    {kNoRofoZones, u"No-ROFO zones", withCalibration, makePage<MaskStartAreaDialog>},
    {kKivMasks, u"Kiv Masks", always, makePage<InsensitiveAreaDialog>},
};

ConfigTabs::ConfigTabs(CWnd* parent, MainMenu* owner) : CConfigDialog(ChildOf{}, parent, owner, kTemplate) {
    // The template has to be registered before create() looks it up. If create() fails, `m_hWnd`
    // stays null, which the factory in install() checks.
    registerTemplate();
    (void)plat::win32::tabControlClassName();
    if (create()) tabs.selectTab(0);
}

void ConfigTabs::install(MainMenuMOB& model) {
    model.setTabDialogFactory([](CWnd* parent, MainMenuMOB& owner) -> CWnd* {
        auto* dialog = new (std::nothrow) ConfigTabs(parent, &owner);
        if (dialog == nullptr) return nullptr;
        // A window that could not be made leaves the object to us.
        if (dialog->m_hWnd == nullptr) {
            delete dialog;
            return nullptr;
        }
        return dialog;
    });
    // The index passed here counts from zero, unlike that of selectSubPage(). The cast ignores
    // windows of another class.
    model.setSubPageSelector([](CWnd* window, int subPage) {
        if (auto* dialog = dynamic_cast<ConfigTabs*>(window)) (void)dialog->selectPage(false, true, subPage);
    });
    model.setTabTitle([](CWnd* window, int index, std::u16string& title) {
        auto* dialog = dynamic_cast<ConfigTabs*>(window);
        if (dialog == nullptr) return false;
        // An index at or past the tab count gives an empty title and still true; false means that
        // the window is not this dialog.
        title = index < dialog->tabs.GetItemCount() ? dialog->tabs.title(index) : std::u16string();
        return true;
    });
}

std::uint32_t ConfigTabs::algorithm() const {
    // The man-overboard model keeps the algorithm in its own record, also
    // while its pages edit another one.
    if (const auto* model = dynamic_cast<const MainMenuMOB*>(owner_)) return model->record().version;
    // Without owner or configuration the number is 0, for which just the "Kiv Masks" condition
    // holds.
    return owner_ != nullptr && owner_->configuration != nullptr ? owner_->configuration->version : 0;
}

BOOL ConfigTabs::OnInitDialog() {
    if (owner_ == nullptr) return FALSE;
    CConfigDialog::OnInitDialog();
    if (tabs.m_hWnd == nullptr) tabs.SubclassDlgItem(kTabItem, this);
    // When the host navigates, the tab control is hidden but still holds the pages, and the host
    // switches them by sub-page number.
    if (owner_->hostNavigates) {
        tabs.show(false);
    } else {
        tabs.show(true);
        tabs.place(this);
    }
    current_ = nullptr;
    for (const PageRow& row : kPages) toggle(row.kind);
    using ThisClass = ConfigTabs;
    installEntries({
        {WM_NOTIFY, static_cast<UINT>(TCN_SELCHANGE), kTabItem, kTabItem, AfxSig_vNMHDRpl,
         GUNWALE_PMSG(void (CWnd::*)(NMHDR*, LRESULT*), onTabChanged)},
        {WM_COMMAND, 0, setupmsg::kRefresh, setupmsg::kRefresh, AfxSig_vv, GUNWALE_PMSG(void (CWnd::*)(), onRefresh)},
    });
    (void)selectPage(false, true, -1);
    return TRUE;
}

// Does nothing when the wanted state is already there, so it may be called repeatedly without
// adding a tab twice.
void ConfigTabs::toggle(Kind kind) {
    const PageRow& row = kPages[kind];
    const bool wanted = row.condition(algorithm());
    if (wanted == present_[kind]) return;
    present_[kind] = wanted;
    const std::u16string title = titleOf(row);
    if (wanted) {
        // A page that could not be made leaves its tab without page.
        CConfigDialog* page = row.make != nullptr ? row.make(&tabs, owner_) : nullptr;
        tabs.addTab(title, page);
        return;
    }
    // The page without window is not destroyed by the tab control.
    CConfigDialog* page = nullptr;
    // Searched by title because tab positions shift when kinds are absent: with algorithm 0,
    // kKivMasks has the value 5 but is tab 0. The title must therefore be translated the same way
    // as when the tab was added.
    for (int i = 0; tabs.m_hWnd != nullptr && i < tabs.GetItemCount(); ++i) {
        if (tabs.title(i) == title) {
            page = dynamic_cast<CConfigDialog*>(tabs.pageAt(i));
            break;
        }
    }
    // Read before removeTab(), which may destroy a page that has a window; looking at `m_hWnd`
    // afterwards could touch freed memory.
    const bool windowless = page != nullptr && page->m_hWnd == nullptr;
    if (tabs.removeTab(title) && windowless) delete page;
    // The page removed may have been the current one, so the pointer is dropped instead of being
    // used for a later activate(false).
    current_ = nullptr;
}

bool ConfigTabs::selectPage(bool /*force*/, bool activate, int index) {
    if (owner_ == nullptr) return false;
    auto* page = dynamic_cast<CConfigDialog*>(tabs.selectTab(index));
    // The old page is deactivated before the new one is activated, so it can give up its editor
    // before the next page registers there. Selecting the current page again with `activate` set
    // skips this and just repeats activate(true).
    if (current_ != nullptr && (current_ != page || !activate)) {
        current_->activate(false);
        // The selection may have changed without the tab control switching
        // pages (from the keyboard).
        if (current_ != page) current_->show(SW_HIDE);
    }
    if (page != nullptr && activate) {
        page->show(SW_SHOW);
        page->activate(true);
    }
    current_ = page;
    // The page shown is the current sub-page the host is told, also when the
    // operator picked it or the dialog starts at its first.
    if (tabs.m_hWnd != nullptr && tabs.GetCurSel() >= 0) owner_->currentSubPage = tabs.GetCurSel();
    return true;
}

void ConfigTabs::releaseOwner() {
    for (mui::Dialog* page : tabs.pages) {
        // A tab may have no page; the cast of its null entry gives null and the entry is skipped.
        if (auto* dialog = dynamic_cast<CConfigDialog*>(page)) dialog->releaseOwner();
    }
    CConfigDialog::releaseOwner();
}

int ConfigTabs::selectSubPage(int subPage, int /*flags*/) {
    // Sub-pages count from one here: 3 selects tab index 2, while 0 and negative numbers leave the
    // selection as it is.
    if (subPage > 0) (void)selectPage(false, true, subPage - 1);
    return 0;
}

void ConfigTabs::onTabChanged(NMHDR*, LRESULT* result) {
    (void)selectPage(false, true, -1);
    if (result != nullptr) *result = 0;
}

void ConfigTabs::onRefresh() {
    if (owner_ == nullptr) return;
    toggle(kRofoZones);
    auto* page = dynamic_cast<CConfigDialog*>(tabs.pageAt(tabs.GetCurSel()));
    // No tab is selected when, for instance, toggle() has just removed the selected one; the first
    // tab then takes over.
    if (tabs.GetCurSel() < 0) {
        page = dynamic_cast<CConfigDialog*>(tabs.selectTab(0));
        if (current_ != nullptr) current_->activate(false);
        if (page != nullptr) {
            page->show(SW_SHOW);
            page->activate(true);
        }
        current_ = page;
        page = dynamic_cast<CConfigDialog*>(tabs.pageAt(tabs.GetCurSel()));
    }
    // The sender is this dialog and not an editor, which the verify page takes as the end of its
    // busy time.
    if (page != nullptr) page->changed(this);
}

LRESULT ConfigTabs::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Windows sends WM_DESTROY to a parent before its children, so a page that has a window still
    // has its handle here and is not deleted. Clearing the entries keeps releaseOwner(), called
    // later from PostNcDestroy(), from following pointers to destroyed pages.
    if (message == WM_DESTROY) {
        // Pages whose window was never made go with the dialog as well.
        for (mui::Dialog*& page : tabs.pages) {
            if (page != nullptr && page->m_hWnd == nullptr) delete page;
            page = nullptr;
        }
        current_ = nullptr;
    }
    return CConfigDialog::WindowProc(message, wParam, lParam);
}

void ConfigTabs::PostNcDestroy() {
    if (MainMenu* model = owner_) {
        (void)model->pageClosed(MainMenuMOB::kConfigTab);
        releaseOwner();
    }
    // Must stay last: the object deletes itself with its window, so no member may be used after
    // this call.
    CConfigDialog::PostNcDestroy();
}
