#pragma once
// Wrappers of the system controls: CButton, CStatic and CEdit. Each Create
// makes a child window of its class, attached to the object.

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
