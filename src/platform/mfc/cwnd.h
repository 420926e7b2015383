#pragma once
// CObject, CCmdTarget and CWnd: the handle map, creation and subclassing,
// the message maps and their dispatch, reflection to controls.
//
// Handle map: one per thread, from a window handle to the CWnd object
// attached to it. FromHandle gives the attached object, or else a
// temporary wrapper, one per handle, that lives until the thread ends (or a
// test frees it); once its window is destroyed its m_hWnd is null.
//
// Every message of a window created or subclassed here goes through
// WindowProc -> OnWndMsg (the message map) -> DefWindowProc, which calls the
// window's former ("super") procedure. After WM_NCDESTROY the object is
// detached and PostNcDestroy runs; an object may delete itself there.

#include "platform/mfc/message_map.h"
#include "platform/mfc/value_types.h"
#include "platform/win32/ui.h"

class CDC;
class CFont;
class CScrollBar;
struct TOOLINFOW;

class CObject {
public:
    CObject() = default;
    virtual ~CObject() = default;
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
};

class CCmdTarget : public CObject {
public:
    // The map of the object's class; an object may answer its own table.
    virtual const AFX_MSGMAP* GetMessageMap() const;

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
};

class CWnd : public CCmdTarget {
public:
    CWnd();
    ~CWnd() override;

    // Call on an object: a null CWnd pointer has no window to ask.
    HWND GetSafeHwnd() const { return m_hWnd; }

    // Makes this the attached object of the window. FALSE when this object
    // already has a window or the window already has an attached object.
    BOOL Attach(HWND hwnd);
    // Ends the attachment; the window lives on.
    HWND Detach();

    // Null for a handle that is no window.
    static CWnd* FromHandle(HWND hwnd);
    // Only attached objects.
    static CWnd* FromHandlePermanent(HWND hwnd);

    // PreCreateWindow, then the window, attached and subclassed before its
    // first message (PreSubclassWindow on the way).
    virtual BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                          int width, int height, HWND parent, HMENU menuOrId, LPVOID param = nullptr);
    BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id, LPVOID param = nullptr);
    // A child window (WS_CHILD added).
    virtual BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                        UINT id, LPVOID param = nullptr);
    virtual BOOL DestroyWindow();
    // Attaches, calls PreSubclassWindow, then puts the class library's
    // procedure in front of the window's own.
    BOOL SubclassWindow(HWND hwnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    // Thin wrappers of the window layer.
    CWnd* GetParent() const;
    CWnd* GetOwner() const;
    CWnd* GetTopLevelParent() const;
    CWnd* GetDlgItem(int id) const;
    int GetDlgCtrlID() const;
    CWnd* GetWindow(UINT command) const;
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT swpFlags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags = 0);
    int GetWindowTextW(LPWSTR buffer, int maxCount) const;
    int GetWindowTextLengthW() const;
    void SetWindowTextW(LPCWSTR text);
    void GetClientRect(LPRECT rect) const;
    void GetWindowRect(LPRECT rect) const;
    void ClientToScreen(LPPOINT point) const;
    void ClientToScreen(LPRECT rect) const;
    void ScreenToClient(LPPOINT point) const;
    void ScreenToClient(LPRECT rect) const;
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(LPCRECT rect, BOOL erase = TRUE);
    void UpdateWindow();
    BOOL RedrawWindow(LPCRECT rect = nullptr, HRGN region = nullptr, UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    void SetRedraw(BOOL redraw = TRUE);
    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetCapture();
    static BOOL ReleaseCapture();
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // To every descendant (deep) or every child.
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL deep = TRUE);
    CDC* GetDC();
    CDC* GetWindowDC();
    int ReleaseDC(CDC* dc);
    void SetFont(CFont* font, BOOL redraw = TRUE);
    CFont* GetFont() const;
    void ScrollWindow(int dx, int dy, LPCRECT scrollRect = nullptr, LPCRECT clipRect = nullptr);

    // The procedure of every attached window.
    static LRESULT WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The super procedure (the window's own before subclassing).
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The message map; FALSE when no entry took the message.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // A notification of this control reflected by its parent: the reflect
    // entries of this object's map.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Hands a message of a child to the child's attached object.
    static BOOL ReflectLastMsg(HWND child, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual void PreSubclassWindow();
    virtual BOOL PreCreateWindow(CREATESTRUCTW& cs);
    virtual void PostNcDestroy();

    // Tooltips: an enabled window hands its mouse messages to the filter
    // from PreTranslateMessage. The filter asks OnToolHitTest (client point)
    // for the tool under the cursor and, when it changed, hides the thread's
    // tip and adds the new tool to it; it frees the text OnToolHitTest put in
    // lpszText with std::free. The default hit test: the visible child under
    // the point that has a text registered by CToolTipCtrl::AddTool, its id
    // as the result, -1 for none. EnableToolTips gives the previous state.
    BOOL EnableToolTips(BOOL enable = TRUE);
    void FilterToolTipMessage(MSG* msg);
    virtual INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* info) const;

    HWND m_hWnd = nullptr;

protected:
    // The super procedure with the message being handled now.
    LRESULT Default();

    // Map handlers: each does the default processing.
    void OnPaint() { Default(); }
    void OnNcPaint() { Default(); }
    void OnDestroy() { Default(); }
    void OnClose() { Default(); }
    void OnMouseLeave() { Default(); }
    void OnMouseMove(UINT, CPoint) { Default(); }
    void OnLButtonDown(UINT, CPoint) { Default(); }
    void OnLButtonUp(UINT, CPoint) { Default(); }
    void OnLButtonDblClk(UINT, CPoint) { Default(); }
    void OnRButtonDown(UINT, CPoint) { Default(); }
    void OnRButtonUp(UINT, CPoint) { Default(); }
    BOOL OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
    void OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
    void OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
    HBRUSH OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }
    BOOL OnHelpInfo(HELPINFO*) { return static_cast<BOOL>(Default()); }
    BOOL OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
    void OnSetFocus(CWnd*) { Default(); }
    void OnKillFocus(CWnd*) { Default(); }
    void OnEnable(BOOL) { Default(); }
    void OnSize(UINT, int, int) { Default(); }
    void OnShowWindow(BOOL, UINT) { Default(); }
    BOOL OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
    void OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
    void OnSizing(UINT, LPRECT) { Default(); }
    void OnContextMenu(CWnd*, CPoint) { Default(); }
    void OnKeyDown(UINT, UINT, UINT) { Default(); }
    void OnChar(UINT, UINT, UINT) { Default(); }
    void OnStyleChanged(int, LPSTYLESTRUCT) { Default(); }
    void OnDrawItem(int, LPDRAWITEMSTRUCT) { Default(); }
    void OnMeasureItem(int, LPMEASUREITEMSTRUCT) { Default(); }

    static const AFX_MSGMAP* GetThisMessageMap();

private:
    void subclass(HWND hwnd);

    WNDPROC m_pfnSuper = nullptr;
    bool m_toolTips = false;
};

// Only as the (always null) bar argument of the scroll handlers.
class CScrollBar : public CWnd {};
