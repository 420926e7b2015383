#pragma once
// Wrappers of the system controls: CButton, CStatic, CEdit, CListBox,
// CComboBox, CTabCtrl and CToolTipCtrl. Each Create makes a window of its
// class, attached to the object. The owner-drawn lists get their parent's
// WM_DRAWITEM and WM_MEASUREITEM reflected to DrawItem and MeasureItem.

#include "platform/mfc/cwnd.h"
#include "platform/win32/controls.h"

class CButton : public CWnd {
public:
    using CWnd::Create;
    BOOL Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetCheck() const { return static_cast<int>(send(BM_GETCHECK)); }
    void SetCheck(int check) { send(BM_SETCHECK, static_cast<WPARAM>(check)); }
    UINT GetState() const { return static_cast<UINT>(send(BM_GETSTATE)); }
    void SetState(BOOL pushed) { send(BM_SETSTATE, static_cast<WPARAM>(pushed)); }
    UINT GetButtonStyle() const { return static_cast<UINT>(GetStyle() & BS_TYPEMASK); }
    void SetButtonStyle(UINT style, BOOL redraw = TRUE) { send(BM_SETSTYLE, style, redraw); }
    // For owner-drawn buttons (reflected WM_DRAWITEM); does nothing here.
    virtual void DrawItem(LPDRAWITEMSTRUCT) {}

private:
    LRESULT send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendMessageW(m_hWnd, message, wParam, lParam);
    }
};

class CStatic : public CWnd {
public:
    using CWnd::Create;
    BOOL Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = IDC_STATIC_LABEL);
};

class CEdit : public CWnd {
public:
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void GetSel(int& start, int& end) const;
    DWORD GetSel() const { return static_cast<DWORD>(send(EM_GETSEL)); }
    void ReplaceSel(LPCWSTR text, BOOL canUndo = FALSE) {
        send(EM_REPLACESEL, static_cast<WPARAM>(canUndo), reinterpret_cast<LPARAM>(text));
    }
    void LimitText(int limit = 0) { send(EM_LIMITTEXT, static_cast<WPARAM>(limit)); }
    void SetLimitText(UINT limit) { send(EM_SETLIMITTEXT, limit); }
    UINT GetLimitText() const { return static_cast<UINT>(send(EM_GETLIMITTEXT)); }
    BOOL SetReadOnly(BOOL readOnly = TRUE) { return static_cast<BOOL>(send(EM_SETREADONLY, static_cast<WPARAM>(readOnly))); }
    BOOL Undo() { return static_cast<BOOL>(send(EM_UNDO)); }
    BOOL CanUndo() const { return static_cast<BOOL>(send(EM_CANUNDO)); }
    void Cut() { send(WM_CUT); }
    void Copy() { send(WM_COPY); }
    void Paste() { send(WM_PASTE); }
    void Clear() { send(WM_CLEAR); }

private:
    LRESULT send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendMessageW(m_hWnd, message, wParam, lParam);
    }
};

class CListBox : public CWnd {
public:
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int AddString(LPCWSTR text) { return static_cast<int>(send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))); }
    int InsertString(int index, LPCWSTR text) {
        return static_cast<int>(send(LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
    }
    int DeleteString(UINT index) { return static_cast<int>(send(LB_DELETESTRING, index)); }
    void ResetContent() { send(LB_RESETCONTENT); }
    int GetCount() const { return static_cast<int>(send(LB_GETCOUNT)); }
    int GetCurSel() const { return static_cast<int>(send(LB_GETCURSEL)); }
    int SetCurSel(int index) { return static_cast<int>(send(LB_SETCURSEL, static_cast<WPARAM>(index))); }
    int GetText(int index, LPWSTR buffer) const {
        return static_cast<int>(send(LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer)));
    }
    int GetTextLen(int index) const { return static_cast<int>(send(LB_GETTEXTLEN, static_cast<WPARAM>(index))); }
    int GetItemRect(int index, LPRECT rect) const {
        return static_cast<int>(send(LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
    }
    int SetItemHeight(int index, UINT height) {
        return static_cast<int>(send(LB_SETITEMHEIGHT, static_cast<WPARAM>(index), MAKELPARAM(height, 0)));
    }
    int GetItemHeight(int index) const { return static_cast<int>(send(LB_GETITEMHEIGHT, static_cast<WPARAM>(index))); }
    // The nearest row; outside is TRUE when the point lies outside every row.
    UINT ItemFromPoint(CPoint point, BOOL& outside) const;
    int GetTopIndex() const { return static_cast<int>(send(LB_GETTOPINDEX)); }
    int SetTopIndex(int index) { return static_cast<int>(send(LB_SETTOPINDEX, static_cast<WPARAM>(index))); }
    virtual void DrawItem(LPDRAWITEMSTRUCT) {}
    virtual void MeasureItem(LPMEASUREITEMSTRUCT) {}
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    LRESULT send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendMessageW(m_hWnd, message, wParam, lParam);
    }
};

class CComboBox : public CWnd {
public:
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int AddString(LPCWSTR text) { return static_cast<int>(send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))); }
    int GetCount() const { return static_cast<int>(send(CB_GETCOUNT)); }
    int GetCurSel() const { return static_cast<int>(send(CB_GETCURSEL)); }
    int SetCurSel(int index) { return static_cast<int>(send(CB_SETCURSEL, static_cast<WPARAM>(index))); }
    int GetLBText(int index, LPWSTR buffer) const {
        return static_cast<int>(send(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer)));
    }
    int SetItemHeight(int index, UINT height) {
        return static_cast<int>(send(CB_SETITEMHEIGHT, static_cast<WPARAM>(index), static_cast<LPARAM>(height)));
    }
    int GetItemHeight(int index) const { return static_cast<int>(send(CB_GETITEMHEIGHT, static_cast<WPARAM>(index))); }
    BOOL GetDroppedState() const { return static_cast<BOOL>(send(CB_GETDROPPEDSTATE)); }
    int SetDroppedWidth(UINT width) { return static_cast<int>(send(CB_SETDROPPEDWIDTH, width)); }
    void ShowDropDown(BOOL show = TRUE) { send(CB_SHOWDROPDOWN, static_cast<WPARAM>(show)); }
    BOOL SetMinVisibleItems(int count) { return static_cast<BOOL>(send(CB_SETMINVISIBLE, static_cast<WPARAM>(count))); }
    BOOL GetComboBoxInfo(PCOMBOBOXINFO info) const { return ::GetComboBoxInfo(m_hWnd, info); }
    virtual void DrawItem(LPDRAWITEMSTRUCT) {}
    virtual void MeasureItem(LPMEASUREITEMSTRUCT) {}
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    LRESULT send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendMessageW(m_hWnd, message, wParam, lParam);
    }
};

class CTabCtrl : public CWnd {
public:
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    LONG InsertItem(int index, LPCWSTR text);
    LONG InsertItem(int index, TCITEMW* item) {
        return static_cast<LONG>(send(TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
    }
    BOOL DeleteItem(int index) { return static_cast<BOOL>(send(TCM_DELETEITEM, static_cast<WPARAM>(index))); }
    BOOL GetItem(int index, TCITEMW* item) const {
        return static_cast<BOOL>(send(TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
    }
    int GetItemCount() const { return static_cast<int>(send(TCM_GETITEMCOUNT)); }
    BOOL GetItemRect(int index, LPRECT rect) const {
        return static_cast<BOOL>(send(TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
    }
    int GetCurSel() const { return static_cast<int>(send(TCM_GETCURSEL)); }
    int SetCurSel(int index) { return static_cast<int>(send(TCM_SETCURSEL, static_cast<WPARAM>(index))); }
    void AdjustRect(BOOL larger, LPRECT rect) { send(TCM_ADJUSTRECT, static_cast<WPARAM>(larger), reinterpret_cast<LPARAM>(rect)); }
    CSize SetItemSize(CSize size);

private:
    LRESULT send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendMessageW(m_hWnd, message, wParam, lParam);
    }
};
