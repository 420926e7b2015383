#pragma once
// The class library's tooltip side: the thread's one tooltip window, the
// CToolTipCtrl wrapper that drives it by its messages, and the tool list of
// windows registered with a text, which the default CWnd::OnToolHitTest
// consults. The tooltip window itself is the system control of the class
// "tooltips_class32".

#include <string>

#include "platform/mfc/cwnd.h"
#include "platform/win32/controls.h"

inline constexpr DWORD TTS_ALWAYSTIP = 0x01;
inline constexpr DWORD TTS_NOPREFIX = 0x02;

// A text the tooltip asks its owner for later; never freed.
inline LPWSTR const LPSTR_TEXTCALLBACKW = reinterpret_cast<LPWSTR>(static_cast<std::intptr_t>(-1));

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
