/*
 * Keeps the set-up pages, their host window, the editor plane and the alarm display in step.
 * selectTabPage is the centre: it switches the plane, creates a missing page and tells the pages
 * which sub-page is shown. showSettings and setParentWindow supply the window that hosts the
 * pages, and popupClosed takes it away and sets the closing flag, which silences refreshes until a
 * host is set again. Page refreshes and alarm changes are posted, so they run later from the
 * message loop, whereas activation and sub-page changes are sent and finish first.
 */
#include "common/wizard/dialog/menu/main_menu.h"

#include <cmath>

#include "common/foundation/show_message_box.h"
#include "common/ui/style/style.h"
#include "common/ui/translation/translation_catalogue.h"

namespace {

smart_string& tracePathRecord() {
    static smart_string path;
    return path;
}

bool live(const CWnd* window) { return window != nullptr && window->GetSafeHwnd() != nullptr; }

// Windows that are null or have no handle are skipped silently, so callers can pass empty page
// slots.
void postCommand(CWnd* window, UINT command) {
    if (live(window)) window->PostMessage(WM_COMMAND, command, 0);
}

smart_wstring translated(const char* context, const char16_t* source) {
    const char16_t* text = tr(context, source);
    return smart_wstring::fromText(text, static_cast<std::uint32_t>(std::char_traits<char16_t>::length(text)));
}

}  // namespace

const smart_string& setupTracePath() { return tracePathRecord(); }

// Placement 1 makes showSettings put the window at the host's right edge.
MainMenu::MainMenu(SetupOwner* owner) : owner_(owner) { placement = 1; }

MainMenu::~MainMenu() {
    // The page windows are only forgotten, not deleted; the trace stream below is owned and is
    // deleted.
    for (CWnd*& page : pages) page = nullptr;
    if (popup != nullptr) {
        // Must come before close, or the closing window could call back into this half-destroyed
        // object.
        popup->forgetOwner();
        popup->close();
        popup = nullptr;
    }
    if (traceStream != nullptr) {
        traceStream->close();
        delete traceStream;
        traceStream = nullptr;
    }
}

int MainMenu::popupClosed() {
    SetFocus(nullptr);
    setClosing(true);
    parentWindow = nullptr;
    popup = nullptr;
    return 0;
}

void MainMenu::changed() {
    // The plug-in takes over the editor's tasks first, so the parent finds them in the
    // configuration when it handles the message. The parent is told even if that failed.
    if (owner_ != nullptr) (void)owner_->editorConfigurationChanged();
    if (live(parentWindow)) parentWindow->SendMessage(setupmsg::kChanged, 0, 0);
}

void MainMenu::replacePage(CDialog* page, int lParam) {
    if (!live(page)) return;
    CWnd* old = pages[currentTab];
    if (live(old)) {
        // The old page is deactivated while still visible and the new one activated only once
        // shown. The old window is hidden, not destroyed.
        old->SendMessage(setupmsg::kActivate, 0, lParam);
        old->ShowWindow(SW_HIDE);
    }
    pages[currentTab] = page;
    page->ShowWindow(SW_SHOW);
    page->SendMessage(setupmsg::kActivate, 1, 0);
}

void MainMenu::editChanged() {
    if (isClosing) return;
    for (int i = 0; i < 3; ++i) postCommand(pages[i], setupmsg::kRefresh);
}

void MainMenu::selectTabPage(int index, int subPage) {
    if (index < 0 || index >= kTabCount) return;
    const int oldTab = currentTab;
    CWnd* oldWindow = pages[oldTab];
    // Recorded before the closing check, so the chosen tab is remembered even when no page can be
    // switched.
    currentTab = index;
    if (isClosing) return;
    const bool tabChanged = index != oldTab;
    if (tabChanged) {
        const int plane = tabPlanes[index];
        if (canvas != nullptr && plane >= 0 && plane < kPlaneCount) canvas->setPlane(1, planes[plane]);
        showOverlay(true);
    }
    if (parentWindow == nullptr) {
        // With no host nothing is shown, and -1 keeps the next request for sub-page 0 from being
        // taken as a repeat.
        currentSubPage = -1;
        return;
    }
    CWnd* window = pages[index];
    if (window == nullptr) {
        window = createPage(index);
        if (window == nullptr) return;
        pages[index] = window;
    }
    if (tabChanged) {
        // The new page is shown and painted before the old one is hidden, so no empty area appears
        // between them.
        window->ShowWindow(SW_SHOW);
        window->Invalidate();
        window->UpdateWindow();
        if (live(oldWindow)) {
            oldWindow->ShowWindow(SW_HIDE);
            oldWindow->SendMessage(setupmsg::kSelectSubPage, 0, 0);
        }
        postCommand(window, setupmsg::kRefresh);
    } else if (subPage == currentSubPage) {
        return;
    }
    // The message carries the index plus one, leaving 0 for no sub-page: index 2 is sent as 3,
    // index -1 as 0. A negative index leaves currentSubPage as it was.
    if (live(window)) window->SendMessage(setupmsg::kSelectSubPage, static_cast<WPARAM>(subPage + 1), 0);
    if (subPage >= 0) currentSubPage = subPage;
}

smart_string MainMenu::pageName(int /*index*/) { return smart_string(); }

int MainMenu::pageClosed(int index) {
    // The emptied slot makes the next selectTabPage create the page anew.
    if (index >= 0 && index < kTabCount) pages[index] = nullptr;
    return index;
}

CWnd* MainMenu::createPage(int /*index*/) { return nullptr; }

void MainMenu::showSettings() {
    HWND host = canvas != nullptr ? canvas->window() : nullptr;
    if (owner_ != nullptr) popup = owner_->createPopup(host, translated("Popup", u"Settings"), *this);
    if (popup != nullptr && host != nullptr) {
        RECT r{};
        GetWindowRect(host, &r);
        // Screen position, raised by six layout units: with a unit of 1.5 that is 9 pixels.
        const int top = y + static_cast<int>(r.top) - static_cast<int>(std::lround(6.0f * Style::layoutUnit()));
        if (placement == 1) {
            popup->moveTo(x + static_cast<int>(r.right), top);
        } else if (placement == 2) {
            int width = 0;
            int height = 0;
            popupSize(width, height);
            // Leaves 17 pixels to the host's left edge: with x 0, host left 500 and width 300, the
            // window starts at 183 and ends at 483.
            popup->moveTo(x + static_cast<int>(r.left) - width - 17, top);
        }
    }
    if (popup != nullptr) {
        popup->show();
        parentWindow = popup->content();
        // Without a content window the closing flag stays as it is; if set, it makes selectTabPage
        // below stop early.
        if (parentWindow != nullptr) setClosing(false);
    }
    if (owner_ != nullptr) owner_->setEditorOwnerWindow(nullptr);
    createPages();
    selectTabPage(0, 0);
}

void MainMenu::closeSettings() {
    if (popup == nullptr) return;
    closing();
    // The window may call popupClosed while it closes, which forgets it.
    SetupPopup* open = popup;
    popup = nullptr;
    open->close();
    parentWindow = nullptr;
    popup = nullptr;
}

void MainMenu::setParentWindow(CWnd* window, bool editorOwned) {
    parentWindow = window;
    if (window != nullptr) setClosing(false);
    if (owner_ != nullptr) owner_->setEditorOwnerWindow(editorOwned ? window : nullptr);
    createPages();
}

smart_string MainMenu::subPageNamesText() {
    smart_string text;
    (void)text.grow(1024);
    int count = 0;
    // The first empty name ends the loop, so an override of pageName has to return one after its
    // last page.
    for (int i = 0;; ++i) {
        const smart_string name = pageName(i);
        if (name.empty()) break;
        if (count > 0) text.append(smart_string::borrow("|"));
        text.append(name);
        ++count;
    }
    return count >= 2 ? text : smart_string();
}

void MainMenu::selectEditorPlane(int planeIndex) {
    if (planeIndex < 0 || planeIndex >= kPlaneCount) return;
    // Remembered per tab, so selectTabPage brings this plane back when the user returns.
    if (currentTab >= 0 && currentTab < kTabCount) tabPlanes[currentTab] = planeIndex;
    if (canvas != nullptr) canvas->setPlane(1, planes[planeIndex]);
}

bool MainMenu::showHelp() {
    HWND ownerHandle = parentWindow != nullptr ? parentWindow->GetSafeHwnd() : nullptr;
    if (helpTarget.open(ownerHandle)) return true;
    if (ownerHandle != nullptr) {
        (void)showMessageBox(ownerHandle, translated("MainMenu", u"No helpfile found for this page."),
                             translated("MainMenu", u"Error"), MB_OK);
    }
    return false;
}

void MainMenu::requestPageUpdate(int index) {
    if (isClosing || index < 0 || index >= kTabCount) return;
    postCommand(pages[index], setupmsg::kUpdate);
}

bool MainMenu::openTraceFile(const smart_string& path) {
    tracePath = path;
    if (traceStream == nullptr) traceStream = new std::ofstream;
    // Opening a stream that is already open would fail, so the earlier file is closed first. New
    // text is appended, and the path is recorded even if opening fails.
    if (traceStream->is_open()) traceStream->close();
    traceStream->open(path.c_str(), std::ios::app);
    tracePathRecord() = path;
    return traceStream->is_open();
}

bool MainMenu::clock(Time64& now) const {
    if (canvas == nullptr || canvas->proxy() == nullptr) return false;
    now = canvas->frameTime();
    return true;
}

void MainMenu::postToFirstTab(UINT command) { postCommand(pages[0], command); }

bool AlarmIndication::setFlags(std::uint16_t flags, Time64 now) {
    if (menu_.isClosing || flags == flags_) return false;
    // Only newly set bits start a hold: from 0b0011 to 0b0110 just task 3 does. A cleared bit
    // leaves its running hold alone.
    const std::uint16_t raised = static_cast<std::uint16_t>(flags & ~flags_);
    for (int t = 0; t < kTasks; ++t) {
        if ((raised & (1u << t)) != 0) {
            countdowns_[t] = kCountdown;
            times_[t] = now;
        }
    }
    flags_ = flags;
    menu_.postToFirstTab(setupmsg::kAlarmChanged);
    return true;
}

void AlarmIndication::tick() {
    Time64 now = 0;
    if (menu_.clock(now)) {
        expire();
        return;
    }
    for (std::int32_t& countdown : countdowns_) {
        // Without a clock the hold lasts three calls: 3, 2, 1, then 0 with a notice on the third.
        if (countdown != 0 && --countdown == 0) menu_.postToFirstTab(setupmsg::kAlarmChanged);
    }
}

void AlarmIndication::expire() {
    Time64 now = 0;
    if (!menu_.clock(now)) return;
    bool any = false;
    for (int t = 0; t < kTasks; ++t) {
        // With a clock the countdown only marks a hold as pending. A bit raised at 1000 is still
        // held at 181000 and expires from 181001, matching the comparison in state.
        if (countdowns_[t] != 0 && now > times_[t] + kHold) {
            countdowns_[t] = 0;
            any = true;
        }
    }
    if (any) menu_.postToFirstTab(setupmsg::kAlarmChanged);
}

void AlarmIndication::clear() {
    flags_ = 0;
    for (int t = 0; t < kTasks; ++t) {
        countdowns_[t] = 0;
        times_[t] = 0;
    }
    menu_.postToFirstTab(setupmsg::kAlarmChanged);
}

// Task 1 is bit 0 and task 16 is bit 15. A set flag wins; otherwise the clock decides, and the
// countdown is used only when there is no clock.
bool AlarmIndication::state(int task) const {
    if (task < 1 || task > kTasks) return false;
    if ((flags_ & (1u << (task - 1))) != 0) return true;
    Time64 now = 0;
    if (menu_.clock(now)) return now != 0 && now <= times_[task - 1] + kHold;
    return countdowns_[task - 1] != 0;
}

// Does not read the clock, so after the hold has run out this stays true until expire clears the
// countdown.
bool AlarmIndication::active(int task) const {
    if (task < 1 || task > kTasks) return false;
    return (flags_ & (1u << (task - 1))) != 0 || countdowns_[task - 1] != 0;
}

// Unlike state, this has no fallback to the countdown: without a clock only a set flag counts.
bool AlarmIndication::recent(int task) const {
    if (task < 1 || task > kTasks) return false;
    if ((flags_ & (1u << (task - 1))) != 0) return true;
    Time64 now = 0;
    return menu_.clock(now) && now != 0 && now <= times_[task - 1] + kHold;
}
