#pragma once
// Dialog templates, dialog units and the dialog manager: the class
// "#32770", DefDlgProcW, modeless and modal dialogs, keyboard navigation
// (IsDialogMessageW) and the default push button.

#include <string>
#include <vector>

#include "platform/win32/base/message_box.h"
#include "platform/win32/base/types.h"

struct DialogItem {
    std::u16string className;
    std::u16string text;
    WORD id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;  // dialog units
};

struct DialogTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    std::u16string caption;
    std::u16string fontFace;
    WORD pointSize = 0;
    std::vector<DialogItem> items;
};

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

inline constexpr DWORD DS_MODALFRAME = 0x80;
inline constexpr UINT DM_GETDEFID = 0x0400;
inline constexpr UINT DM_SETDEFID = 0x0401;
inline constexpr WORD DC_HASDEFID = 0x534B;
inline constexpr UINT WM_NEXTDLGCTL = 0x0028;
inline constexpr WORD BN_CLICKED = 0;
// Extra bytes of a dialog window.
inline constexpr int DWLP_MSGRESULT = 0;
inline constexpr int DWLP_DLGPROC = 8;
inline constexpr int DWLP_USER = 16;

// WM_GETDLGCODE answers.
inline constexpr LRESULT DLGC_WANTARROWS = 0x0001;
inline constexpr LRESULT DLGC_WANTTAB = 0x0002;
inline constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
inline constexpr LRESULT DLGC_HASSETSEL = 0x0008;
inline constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
inline constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
inline constexpr LRESULT DLGC_WANTCHARS = 0x0080;
inline constexpr LRESULT DLGC_STATIC = 0x0100;
inline constexpr LRESULT DLGC_BUTTON = 0x2000;

// Button messages and styles the dialog manager uses.
inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_SETSTYLE = 0x00F4;
inline constexpr DWORD BS_PUSHBUTTON = 0x0;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x1;

namespace plat::win32 {

// Templates by instance and id; a later registration replaces one.
void registerDialogTemplate(HINSTANCE instance, WORD id, DialogTemplate dialogTemplate);
// Null when none is registered.
const DialogTemplate* findDialogTemplate(HINSTANCE instance, WORD id);
// Dialog units to pixels: the base units of the dialog font are fixed to
// (6, 13) px at 96 dpi, scaled by dpi / 96 and rounded.
SIZE dialogBaseUnits();
int dialogUnitsToPixelsX(int x);
int dialogUnitsToPixelsY(int y);

}  // namespace plat::win32

// The dialog (class "#32770", procedure DefDlgProcW around dlgProc), sized
// from the template as its client area, WM_SETFONT with the template font,
// the items in template order, then WM_INITDIALOG (wParam the first
// WS_TABSTOP item, lParam param); a TRUE answer focuses that item. Shown at
// the end when the style has WS_VISIBLE. Null when creation failed.
HWND CreateDialogIndirectParamW(HINSTANCE instance, const DialogTemplate* dialogTemplate, HWND parent,
                                DLGPROC dlgProc, LPARAM param);
// By a registered template id (MAKEINTRESOURCEW).
HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC dlgProc, LPARAM param);
// Modal: the owner is disabled while a modal loop runs until EndDialog;
// the EndDialog result, -1 when the dialog could not be made.
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, const DialogTemplate* dialogTemplate, HWND parent,
                                DLGPROC dlgProc, LPARAM param);
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC dlgProc, LPARAM param);
// A modal dialog's loop ends with the result; a modeless dialog is hidden
// and destroyed.
BOOL EndDialog(HWND dialog, INT_PTR result);

// The dialog procedure first (a TRUE answer ends the message with
// DWLP_MSGRESULT, or with the answer itself for WM_INITDIALOG and the
// WM_CTLCOLOR* messages), then: WM_ERASEBKGND with the WM_CTLCOLORDLG
// brush, WM_CLOSE as IDCANCEL, DM_GETDEFID / DM_SETDEFID, WM_NEXTDLGCTL.
LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// For messages to the dialog or its descendants: Tab and Shift+Tab move the
// focus over the visible, enabled WS_TABSTOP descendants (wrapping), Enter
// sends the focused push button's id, else the default id, else IDOK,
// Escape IDCANCEL, arrows move within a group of buttons; other messages
// are translated and dispatched. TRUE when it took the message.
BOOL IsDialogMessageW(HWND dialog, LPMSG msg);
// Visible, enabled WS_TABSTOP descendants in depth-first z-order, wrapping.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
// The next (previous) visible, enabled sibling within control's WS_GROUP group, wrapping.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int maxCount);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
