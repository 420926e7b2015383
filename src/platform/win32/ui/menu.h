#pragma once
// Popup menus. A menu is an item list that code builds and inspects; there
// is no screen to show it on, so TrackPopupMenu asks the menu responder
// which item the user chooses while the menu counts as open.

#include <functional>
#include <string>
#include <vector>

#include "platform/win32/base/types.h"

// Item flags.
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_SEPARATOR = 0x0800;

// TrackPopupMenu flags.
inline constexpr UINT TPM_LEFTBUTTON = 0x0000;
inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_LEFTALIGN = 0x0000;
inline constexpr UINT TPM_CENTERALIGN = 0x0004;
inline constexpr UINT TPM_RIGHTALIGN = 0x0008;
inline constexpr UINT TPM_TOPALIGN = 0x0000;
inline constexpr UINT TPM_VCENTERALIGN = 0x0010;
inline constexpr UINT TPM_BOTTOMALIGN = 0x0020;
inline constexpr UINT TPM_NONOTIFY = 0x0080;
inline constexpr UINT TPM_RETURNCMD = 0x0100;

inline constexpr DWORD ERROR_INVALID_MENU_HANDLE = 1401;
inline constexpr DWORD ERROR_MENU_ITEM_NOT_FOUND = 1456;

HMENU CreatePopupMenu();
// Destroys the menu and its submenus.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);

// MF_POPUP: idOrSubmenu is the submenu's HMENU, which the menu then owns.
// The text is copied. FALSE for an invalid menu or submenu, or a submenu
// that would contain its own menu.
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrSubmenu, LPCWSTR text);
// Before the item at position (MF_BYPOSITION; -1 or past the end appends)
// or before the item with that command id (searched in submenus too).
BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSubmenu, LPCWSTR text);
// Removes an item and destroys its submenu.
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
// Removes an item and keeps its submenu.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);

// Items are named by command id (searched in submenus too) or, with
// MF_BYPOSITION, by position. The previous check state (MF_CHECKED or
// MF_UNCHECKED), or (DWORD)-1 when there is no such item.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
// MF_ENABLED, MF_GRAYED or MF_DISABLED; the previous one, or -1.
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);
// The item's flags; for a submenu the item count in the high byte and the
// flags in the low byte. (UINT)-1 when there is no such item.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuItemCount(HMENU menu);
// (UINT)-1 for a submenu or a position out of range; 0 for a separator.
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
// The item text into buffer (at most maxCount - 1 units and a terminator);
// the units copied, or with a null buffer the text's length.
int GetMenuStringW(HMENU menu, UINT item, LPWSTR buffer, int maxCount, UINT flags);

struct TPMPARAMS {
    UINT cbSize;
    RECT rcExclude;
};

// Modal: unless TPM_NONOTIFY, sends WM_INITMENUPOPUP (wParam the menu) to the
// owner; then asks the menu responder with the menu as it is now. An answer
// that is not an enabled command of the menu or of an enabled submenu counts
// as dismissal. With TPM_RETURNCMD the chosen id (0 when dismissed, and so
// for a chosen item of id 0 too); otherwise TRUE when an item was chosen,
// whatever its id, and WM_COMMAND (MAKEWPARAM(id, 0), 0) has been posted to
// the owner (not with TPM_NONOTIFY); FALSE when dismissed. FALSE for an
// invalid menu or owner.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, TPMPARAMS* params);

namespace plat::win32 {

struct MenuItemSnapshot {
    std::u16string text;
    UINT id;     // 0 for separators and submenus
    UINT flags;  // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_POPUP, MF_SEPARATOR
    std::vector<MenuItemSnapshot> submenu;
};

struct MenuRequest {
    HMENU menu;
    std::vector<MenuItemSnapshot> items;
    int x;
    int y;
    UINT flags;
    HWND owner;
};

// A responder's answer: a command id or dismissal. A plain id converts to
// it with 0 as dismissal; an item whose command id is 0 is chosen with
// MenuChoice::command(0).
struct MenuChoice {
    constexpr MenuChoice(UINT command = 0) : id(command), chosen(command != 0) {}
    static constexpr MenuChoice command(UINT id) {
        MenuChoice c(id);
        c.chosen = true;
        return c;
    }
    static constexpr MenuChoice dismiss() { return MenuChoice(); }

    UINT id;
    bool chosen;
};

// Answers an open menu with the chosen command or dismissal. It runs on the
// calling thread while the menu is open and may do what the menu's modal
// loop would allow: pump the queue (runModalLoopOnce), post or send
// messages, destroy windows.
using MenuResponder = std::function<MenuChoice(const MenuRequest&)>;
// Empty: the default, which dismisses every menu.
void setMenuResponder(MenuResponder responder);

}  // namespace plat::win32
