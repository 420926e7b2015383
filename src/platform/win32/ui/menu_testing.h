#pragma once
// Test support for popup menus: a scoped responder, a log of every menu
// shown, ready-made responders and a text form of a menu.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/win32/ui/menu.h"

namespace plat::win32::testing {

// Installs a responder for its lifetime; the previous one comes back after.
class ScopedMenuResponder {
public:
    explicit ScopedMenuResponder(MenuResponder responder);
    ~ScopedMenuResponder();
    ScopedMenuResponder(const ScopedMenuResponder&) = delete;
    ScopedMenuResponder& operator=(const ScopedMenuResponder&) = delete;

private:
    MenuResponder previous_;
};

// Records every menu shown while it lives. Logs nest: the innermost one
// records.
class MenuLog {
public:
    struct Entry {
        MenuRequest request;
        UINT answer;   // the id the responder gave, 0 when it dismissed
        UINT chosen;   // the command taken, 0 when dismissed
        bool refused;  // the answer named no enabled command
        bool taken;    // a command was taken (its id may be 0)
    };

    MenuLog();
    ~MenuLog();
    MenuLog(const MenuLog&) = delete;
    MenuLog& operator=(const MenuLog&) = delete;

    const std::vector<Entry>& entries() const { return entries_; }
    void clear() { entries_.clear(); }
    void record(Entry entry) { entries_.push_back(std::move(entry)); }

private:
    std::vector<Entry> entries_;
    MenuLog* outer_;
};

// Chooses the item reached by item texts separated by '/', through
// submenus ("Show/Trajectories"); a '&' marking a mnemonic is not part of
// the text compared. Dismisses when the path leads nowhere; an item of id 0
// is chosen like any other.
MenuResponder chooseByText(std::u16string path);
// Answers the id, whatever the menu holds; 0 dismisses.
MenuResponder chooseById(UINT id);

// One line per item, two spaces of indent per submenu level: "-" for a
// separator, "[x] " before a checked item, the text, then " #id" or " >"
// for a submenu, then " grayed" and " disabled" as the flags say.
std::string formatMenu(const std::vector<MenuItemSnapshot>& items);

}  // namespace plat::win32::testing
