#pragma once
// The class library's tooltip side: the thread's one tooltip window, the
// CToolTipCtrl wrapper that drives it by its messages, and the tool list of
// windows registered with a text, which the default CWnd::OnToolHitTest
// consults. The tooltip window itself is the system control of the class
// "tooltips_class32"; without it the thread has no tooltip and the filter
// still hit-tests, tracks and frees what OnToolHitTest gave.

#include <string>

#include "platform/mfc/cwnd.h"

inline constexpr UINT TTM_ACTIVATE = WM_USER + 1;
inline constexpr UINT TTM_RELAYEVENT = WM_USER + 7;
inline constexpr UINT TTM_GETTOOLCOUNT = WM_USER + 13;
inline constexpr UINT TTM_POP = WM_USER + 28;
inline constexpr UINT TTM_ADDTOOLW = WM_USER + 50;
inline constexpr UINT TTM_DELTOOLW = WM_USER + 51;
inline constexpr UINT TTM_UPDATETIPTEXTW = WM_USER + 57;

inline constexpr UINT TTF_IDISHWND = 0x0001;
inline constexpr UINT TTF_CENTERTIP = 0x0002;
inline constexpr UINT TTF_SUBCLASS = 0x0010;

inline constexpr DWORD TTS_ALWAYSTIP = 0x01;
inline constexpr DWORD TTS_NOPREFIX = 0x02;

// A text the tooltip asks its owner for later; never freed.
inline LPWSTR const LPSTR_TEXTCALLBACKW = reinterpret_cast<LPWSTR>(static_cast<std::intptr_t>(-1));

struct TOOLINFOW {
    UINT cbSize;
    UINT uFlags;
    HWND hwnd;      // owner
    UINT_PTR uId;   // id, or the tool window with TTF_IDISHWND
    RECT rect;      // owner's client coordinates
    HINSTANCE hinst;
    LPWSTR lpszText;
    LPARAM lParam;
};
using LPTOOLINFOW = TOOLINFOW*;

class CToolTipCtrl : public CWnd {
public:
    using CWnd::Create;
    // A popup of the class "tooltips_class32" owned by parent; FALSE when
    // the class cannot make one.
    BOOL Create(CWnd* parent, DWORD style = 0);
    // The window as a tool (TTF_IDISHWND | TTF_SUBCLASS) with the text; it is
    // registered for the default hit test as well.
    BOOL AddTool(CWnd* tool, LPCWSTR text);
    // A rectangle of the owner as tool id.
    BOOL AddTool(CWnd* owner, LPCWSTR text, LPCRECT rect, UINT_PTR id);
    void DelTool(CWnd* tool, UINT_PTR id = 0);
    void UpdateTipText(LPCWSTR text, CWnd* tool, UINT_PTR id = 0);
    void RelayEvent(LPMSG msg);
    void Activate(BOOL activate);
    void Pop();
    int GetToolCount() const;
};

namespace plat::mfc {

// The calling thread's tooltip, made on first use with create (owned by the
// given top-level window); null when there is none or it cannot be made.
CToolTipCtrl* threadToolTip(bool create, CWnd* topLevel = nullptr);
// Destroys it; the filter's last hit is forgotten.
void destroyThreadToolTip();

// The text registered for a tool window (AddTool with a window), or null.
const std::u16string* registeredToolText(HWND tool);

}  // namespace plat::mfc
