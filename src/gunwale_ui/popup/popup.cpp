#include "gunwale_ui/popup/popup.h"

#include <utility>

#include "common/ui/style/style.h"
#include "common/ui/text_fit/text_fit.h"
#include "gunwale_ui/plugin/tab_info.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"

namespace {

constexpr const char* kSource = "src/gunwale_ui/popup/popup.cpp";

int width(const RECT& r) { return static_cast<int>(r.right - r.left); }
int height(const RECT& r) { return static_cast<int>(r.bottom - r.top); }

}  // namespace

GUNWALE_BEGIN_MESSAGE_MAP(Popup, CDialog)
ON_NOTIFY(TCN_SELCHANGE, Popup::kTabItem, onSelChange)
ON_WM_CTLCOLOR()
ON_WM_SIZE()
ON_WM_CLOSE()
GUNWALE_END_MESSAGE_MAP()

void Popup::registerTemplate() {
    static const bool done = [] {
        DialogTemplate t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
        t.cx = 212;
        t.cy = 320;
        t.caption = u"Popup";
        t.fontFace = u"Tahoma";
        t.pointSize = 8;
        DialogItem tab;
        tab.className = plat::win32::tabControlClassName();
        tab.id = static_cast<WORD>(kTabItem);
        tab.style = WS_CHILD | WS_VISIBLE;
        tab.x = 7;
        tab.y = 7;
        tab.cx = 216;
        tab.cy = 326;
        t.items.push_back(tab);
        plat::win32::registerDialogTemplate(plat::win32::pluginInstance(), static_cast<WORD>(kTemplate), t);
        return true;
    }();
    (void)done;
}

Popup::Popup(CWnd* parent, std::u16string title, TabSelection* owner)
    : CDialog(kTemplate, parent),
      pageHost(static_cast<mui::Dialog*>(nullptr), mui::kPageTemplate),
      owner(owner),
      title(std::move(title)),
      parentWindow_(parent) {
    pageHost.setMessageEntries([] {
        auto table = mui::Dialog::standardEntries();
        table.push_back({0, 0, 0, 0, AfxSig_end, nullptr});
        return table;
    }());
}

bool Popup::create() {
    if (m_hWnd != nullptr) return true;
    registerTemplate();
    plat::win32::tabControlClassName();
    return Create(kTemplate, parentWindow_) != FALSE;
}

void Popup::placeBesideParent() {
    if (parentWindow_ == nullptr || parentWindow_->m_hWnd == nullptr || owner == nullptr) return;
    RECT window{};
    RECT client{};
    GetWindowRect(&window);
    GetClientRect(&client);
    RECT parent{};
    ::GetWindowRect(parentWindow_->m_hWnd, &parent);
    int cw = 0;
    int ch = 0;
    owner->popupSize(cw, ch);
    TabInfo position;
    if (const auto* info = dynamic_cast<const TabInfo*>(owner)) position = *info;
    int x = position.x;
    int y = position.y;
    if (position.placement == 1) {
        x += static_cast<int>(parent.right);
        y += static_cast<int>(parent.top);
    } else if (position.placement == 2) {
        x += static_cast<int>(parent.left) - cw;
        y += static_cast<int>(parent.top);
    }
    ::SetWindowPos(m_hWnd, HWND_TOP, x, y, width(window) - width(client) + cw,
                   height(window) - height(client) + ch + kExtraHeight, 0);
}

BOOL Popup::OnInitDialog() {
    CDialog::OnInitDialog();
    placeBesideParent();
    (void)textFitChecker().setTextChecked(m_hWnd, title, "m_name", kSource, kTitleLine);
    if (tabs.m_hWnd == nullptr) tabs.SubclassDlgItem(kTabItem, this);
    tabs.place(this);
    if (owner != nullptr) owner->fillTabs();
    pageHost.tabControl = &tabs;
    tabs.show(tabs.m_hWnd != nullptr && tabs.GetItemCount() > 1);
    if (pageHost.m_hWnd == nullptr) {
        mui::registerPageTemplate();
        pageHost.CDialog::Create(mui::kPageTemplate, this);
    }
    if (pageHost.m_hWnd != nullptr) {
        pageHost.placeInParent();
        pageHost.ShowWindow(SW_SHOW);
    }
    tabs.selectTab(0);
    return TRUE;
}

void Popup::onSelChange(NMHDR*, LRESULT* result) {
    const int selection = tabs.GetCurSel();
    if (selection >= 0 && owner != nullptr) owner->selectTab(selection + 1);
    *result = 0;
}

HBRUSH Popup::OnCtlColor(CDC* dc, CWnd* wnd, UINT type) {
    return Style::ctlColor(dc != nullptr ? dc->m_hDC : nullptr, wnd != nullptr ? wnd->m_hWnd : nullptr,
                           static_cast<int>(type));
}

void Popup::OnClose() {
    if (TabSelection* told = owner) {
        told->closing();
        told->selectTab(-1);
        told->popupClosed();
        owner = nullptr;
    }
    DestroyWindow();
}

// Escape closes the window as its close box does, so the owner hears of it;
// Enter does not end it.
void Popup::OnCancel() { OnClose(); }
void Popup::OnOK() {}

void Popup::PostNcDestroy() {
    // Destroyed without being closed (with its parent window): the owner
    // must not keep the window.
    if (TabSelection* told = owner) {
        owner = nullptr;
        told->popupClosed();
    }
    delete this;
}

void Popup::moveTo(int x, int y) {
    if (m_hWnd != nullptr) ::SetWindowPos(m_hWnd, HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

void Popup::show() {
    if (m_hWnd != nullptr) ::ShowWindow(m_hWnd, SW_SHOW);
}

void Popup::close() {
    if (m_hWnd != nullptr) ::SendMessageW(m_hWnd, WM_CLOSE, 1, 0);
}
