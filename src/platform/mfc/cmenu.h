#pragma once
// CMenu: a popup menu handle with the calls the code makes on it. An
// attached menu is destroyed with the object; FromHandle gives a temporary
// wrapper, one per handle, that never destroys its menu.

#include "platform/win32/base/types.h"

class CWnd;

class CMenu {
public:
    CMenu() = default;
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    // FALSE when the object already holds a menu.
    BOOL CreatePopupMenu();
    BOOL DestroyMenu();
    BOOL Attach(HMENU menu);
    HMENU Detach();
    HMENU GetSafeHmenu() const { return m_hMenu; }
    static CMenu* FromHandle(HMENU menu);

    // MF_POPUP: idOrSubmenu is a submenu's GetSafeHmenu().
    BOOL AppendMenuW(UINT flags, UINT_PTR idOrSubmenu = 0, LPCWSTR text = nullptr);
    BOOL InsertMenuW(UINT position, UINT flags, UINT_PTR idOrSubmenu = 0, LPCWSTR text = nullptr);
    UINT CheckMenuItem(UINT item, UINT check);
    UINT EnableMenuItem(UINT item, UINT enable);
    int GetMenuItemCount() const;
    UINT GetMenuItemID(int position) const;
    UINT GetMenuState(UINT item, UINT flags) const;
    // A temporary wrapper of the submenu, or null.
    CMenu* GetSubMenu(int position) const;
    // At (x, y) in screen coordinates; owner gets WM_INITMENUPOPUP and the
    // chosen command (see ::TrackPopupMenu).
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect = nullptr);

    HMENU m_hMenu = nullptr;
};
