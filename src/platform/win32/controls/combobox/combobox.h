#pragma once
// The "ComboBox" window class, drop-down list kind, and its open list, a
// "ComboLBox" popup that exists from creation and is hidden while closed.
// The parent draws the closed field (ODS_COMBOBOXEDIT) and the rows with
// CBS_OWNERDRAWFIXED. While open the combo box captures the mouse; moving
// over a row highlights it (WM_DRAWITEM with ODA_SELECT). Closing hides the
// list and releases the capture before it notifies: a chosen row gives
// CBN_SELENDOK, CBN_CLOSEUP and, when the selection changed, CBN_SELCHANGE;
// a cancel gives CBN_SELENDCANCEL and CBN_CLOSEUP.

#include "platform/win32/base/types.h"

inline constexpr DWORD CBS_SIMPLE = 0x0001;
inline constexpr DWORD CBS_DROPDOWN = 0x0002;
inline constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
inline constexpr DWORD CBS_OWNERDRAWFIXED = 0x0010;
inline constexpr DWORD CBS_HASSTRINGS = 0x0200;

inline constexpr UINT CB_ADDSTRING = 0x0143;
inline constexpr UINT CB_DELETESTRING = 0x0144;
inline constexpr UINT CB_GETCOUNT = 0x0146;
inline constexpr UINT CB_GETCURSEL = 0x0147;
inline constexpr UINT CB_GETLBTEXT = 0x0148;
inline constexpr UINT CB_GETLBTEXTLEN = 0x0149;
inline constexpr UINT CB_INSERTSTRING = 0x014A;
inline constexpr UINT CB_RESETCONTENT = 0x014B;
inline constexpr UINT CB_SETCURSEL = 0x014E;
inline constexpr UINT CB_SHOWDROPDOWN = 0x014F;
inline constexpr UINT CB_GETDROPPEDCONTROLRECT = 0x0152;
inline constexpr UINT CB_SETITEMHEIGHT = 0x0153;
inline constexpr UINT CB_GETITEMHEIGHT = 0x0154;
inline constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
inline constexpr UINT CB_SETDROPPEDWIDTH = 0x0160;
inline constexpr UINT CB_SETMINVISIBLE = 0x1701;

inline constexpr LRESULT CB_ERR = -1;

inline constexpr WORD CBN_SELCHANGE = 1;
inline constexpr WORD CBN_DBLCLK = 2;
inline constexpr WORD CBN_SETFOCUS = 3;
inline constexpr WORD CBN_KILLFOCUS = 4;
inline constexpr WORD CBN_DROPDOWN = 7;
inline constexpr WORD CBN_CLOSEUP = 8;
inline constexpr WORD CBN_SELENDOK = 9;
inline constexpr WORD CBN_SELENDCANCEL = 10;

struct COMBOBOXINFO {
    DWORD cbSize;
    RECT rcItem;
    RECT rcButton;
    DWORD stateButton;
    HWND hwndCombo;
    HWND hwndItem;
    HWND hwndList;
};
using PCOMBOBOXINFO = COMBOBOXINFO*;

// The field, the drop button and the windows; FALSE for another window.
BOOL GetComboBoxInfo(HWND hwnd, PCOMBOBOXINFO info);

namespace plat::win32 {

// The class names, registered on first use.
LPCWSTR comboBoxClassName();
LPCWSTR comboListClassName();

}  // namespace plat::win32
