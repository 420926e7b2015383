/*
 * Builds the static tables that tie window messages to member functions. A class declares its map
 * with GUNWALE_DECLARE_MESSAGE_MAP and fills it between the BEGIN and END macros, where each ON_
 * macro adds one AFX_MSGMAP_ENTRY. Handlers of differing types share one table because toPmsg
 * stores them as AFX_PMSG, and nSig records which type fromPmsg has to restore before a call. Each
 * map also points at its base class's map, so a search can go on upwards.
 */
#pragma once
// Message maps: tables of (message, code, id range, signature, handler),
// searched class by class up the base maps. The handler is stored as
// AFX_PMSG and called with the parameters its signature cracks.

#include <bit>

#include "platform/win32/base/types.h"

class CCmdTarget;

using AFX_PMSG = void (CCmdTarget::*)();

// One row of a table. nID and nLastID are an inclusive range, equal for a single id and both 0
// where no id applies. pfn must not be called as it stands: its real type is the one that nSig
// names.
struct AFX_MSGMAP_ENTRY {
    UINT nMessage;
    UINT nCode;
    UINT nID;
    UINT nLastID;
    UINT_PTR nSig;
    AFX_PMSG pfn;
};

// The base is kept as a function, not as a pointer to its map, so that the base map is built when
// first asked for and the order of static initialisation does not matter. lpEntries has no length;
// the AfxSig_end row closes it.
struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Reflected notifications are looked up in the control's own map under
// WM_REFLECT_BASE + the parent's message.
inline constexpr UINT WM_REFLECT_BASE = 0xBC00;
// The class library's one control-colour message.
inline constexpr UINT WM_CTLCOLOR = 0x0019;

// Each value stands for one exact handler type, given beside it. No compile-time check ties a
// value to the cast in the macro that uses it, so change the two together: a mismatch would call a
// function through the wrong type. AfxSig_end is 0 and marks the end of a table, so no handler may
// use it.
enum AfxSig : UINT_PTR {
    AfxSig_end = 0,
    AfxSig_vv,           // void f()
    AfxSig_bv,           // BOOL f()
    AfxSig_vw,           // void f(UINT id)
    AfxSig_lwl,          // LRESULT f(WPARAM, LPARAM)
    AfxSig_vwp,          // void f(UINT flags, CPoint client)
    AfxSig_bwsp,         // BOOL f(UINT flags, short delta, CPoint screen)
    AfxSig_vwwx,         // void f(UINT code, UINT pos, CScrollBar*)
    AfxSig_hDWw,         // HBRUSH f(CDC*, CWnd*, UINT type)
    AfxSig_hDw,          // HBRUSH f(CDC*, UINT type), reflected control colour
    AfxSig_bHELPINFO,    // BOOL f(HELPINFO*)
    AfxSig_bD,           // BOOL f(CDC*)
    AfxSig_vW,           // void f(CWnd*)
    AfxSig_vb,           // void f(BOOL)
    AfxSig_vwii,         // void f(UINT type, int cx, int cy)
    AfxSig_vbw,          // void f(BOOL show, UINT status)
    AfxSig_bWww,         // BOOL f(CWnd*, UINT hitTest, UINT message)
    AfxSig_vMINMAX,      // void f(MINMAXINFO*)
    AfxSig_vwSIZING,     // void f(UINT side, LPRECT)
    AfxSig_vWp,          // void f(CWnd*, CPoint screen)
    AfxSig_vwww,         // void f(UINT ch, UINT repeat, UINT flags)
    AfxSig_vNMHDRpl,     // void f(NMHDR*, LRESULT*)
    AfxSig_viSTYLE,      // void f(int, LPSTYLESTRUCT)
    AfxSig_vDRAWITEM,    // void f(int id, LPDRAWITEMSTRUCT)
    AfxSig_vMEASUREITEM, // void f(int id, LPMEASUREITEMSTRUCT)
};

namespace plat::mfc::detail {

// Keeps the bits of a member pointer unchanged. The size check matters because some compilers give
// member pointers a size that depends on the class's inheritance, and a larger one would not fit
// in AFX_PMSG.
template <class F>
AFX_PMSG toPmsg(F f) {
    static_assert(sizeof(F) == sizeof(AFX_PMSG));
    return std::bit_cast<AFX_PMSG>(f);
}

// Reverses toPmsg. F must be the very type that was stored, since the bits carry no sign of it and
// only the size is checked here.
template <class F>
F fromPmsg(AFX_PMSG f) {
    static_assert(sizeof(F) == sizeof(AFX_PMSG));
    return std::bit_cast<F>(f);
}

}  // namespace plat::mfc::detail

// Leaves the class in its public section, so members declared after it are public unless another
// access specifier follows.
#define GUNWALE_DECLARE_MESSAGE_MAP()                  \
protected:                                             \
    static const AFX_MSGMAP* GetThisMessageMap();      \
                                                       \
public:                                                \
    const AFX_MSGMAP* GetMessageMap() const override;

// Opens GetThisMessageMap and its entries array and leaves both open for the ON_ macros;
// GUNWALE_END_MESSAGE_MAP has to close them. The virtual GetMessageMap finds the map of the
// object's real class, while the static function lets a derived map name its base without an
// object.
#define GUNWALE_BEGIN_MESSAGE_MAP(theClass, baseClass)                                    \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }   \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                   \
        using ThisClass [[maybe_unused]] = theClass;                                    \
        using TheBaseClass = baseClass;                                                 \
        static const AFX_MSGMAP_ENTRY entries[] = {
// Adds the AfxSig_end row first, so even a map with no entries has a valid end, then links the
// base map. Both tables are static, so the returned pointer stays valid after the call.
#define GUNWALE_END_MESSAGE_MAP()                                                       \
    {0, 0, 0, 0, AfxSig_end, nullptr}};                                                 \
    static const AFX_MSGMAP map = {&TheBaseClass::GetThisMessageMap, &entries[0]};      \
    return &map;                                                                        \
    }

// The static_cast makes the compiler check the handler's parameters and pick the right overload,
// and turns a pointer to a member of ThisClass into one of CWnd. The class must therefore derive
// from CWnd, and the handler may be called only on an object that really is a ThisClass.
#define GUNWALE_PMSG(type, fn) ::plat::mfc::detail::toPmsg(static_cast<type>(&ThisClass::fn))

// Code 0 is what menu commands carry and also the value of BN_CLICKED, so one entry serves a menu
// item and a button with the same id.
#define ON_COMMAND(id, fn) {WM_COMMAND, 0, (UINT)(id), (UINT)(id), AfxSig_vv, GUNWALE_PMSG(void (CWnd::*)(), fn)},
#define ON_COMMAND_RANGE(id, last, fn) \
    {WM_COMMAND, 0, (UINT)(id), (UINT)(last), AfxSig_vw, GUNWALE_PMSG(void (CWnd::*)(UINT), fn)},
#define ON_CONTROL(code, id, fn) \
    {WM_COMMAND, (UINT)(code), (UINT)(id), (UINT)(id), AfxSig_vv, GUNWALE_PMSG(void (CWnd::*)(), fn)},
// The ids are 0 because a control looks up reflected messages in its own map and needs no id to
// tell itself apart. The message becomes 0xBC00 + 0x0111 = 0xBD11, which keeps it clear of the
// plain WM_COMMAND entries.
#define ON_CONTROL_REFLECT(code, fn) \
    {WM_REFLECT_BASE + WM_COMMAND, (UINT)(code), 0, 0, AfxSig_vv, GUNWALE_PMSG(void (CWnd::*)(), fn)},
#define ON_CONTROL_REFLECT_EX(code, fn) \
    {WM_REFLECT_BASE + WM_COMMAND, (UINT)(code), 0, 0, AfxSig_bv, GUNWALE_PMSG(BOOL (CWnd::*)(), fn)},
#define ON_NOTIFY(code, id, fn)                                    \
    {WM_NOTIFY, (UINT)(code), (UINT)(id), (UINT)(id), AfxSig_vNMHDRpl, \
     GUNWALE_PMSG(void (CWnd::*)(NMHDR*, LRESULT*), fn)},
#define ON_NOTIFY_REFLECT(code, fn)                                        \
    {WM_REFLECT_BASE + WM_NOTIFY, (UINT)(code), 0, 0, AfxSig_vNMHDRpl, \
     GUNWALE_PMSG(void (CWnd::*)(NMHDR*, LRESULT*), fn)},
#define ON_MESSAGE(message, fn) \
    {(UINT)(message), 0, 0, 0, AfxSig_lwl, GUNWALE_PMSG(LRESULT (CWnd::*)(WPARAM, LPARAM), fn)},
#define ON_WM_CTLCOLOR() \
    {WM_CTLCOLOR, 0, 0, 0, AfxSig_hDWw, GUNWALE_PMSG(HBRUSH (CWnd::*)(CDC*, CWnd*, UINT), OnCtlColor)},
#define ON_WM_CTLCOLOR_REFLECT() \
    {WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, 0, AfxSig_hDw, GUNWALE_PMSG(HBRUSH (CWnd::*)(CDC*, UINT), CtlColor)},

#define GUNWALE_ON_VV(message, fn) {message, 0, 0, 0, AfxSig_vv, GUNWALE_PMSG(void (CWnd::*)(), fn)},
#define GUNWALE_ON_VWP(message, fn) {message, 0, 0, 0, AfxSig_vwp, GUNWALE_PMSG(void (CWnd::*)(UINT, CPoint), fn)},
// The ON_WM_ macros take no handler name: the class must have a member with exactly the name and
// parameters written here, or the map does not compile.
#define ON_WM_PAINT() GUNWALE_ON_VV(WM_PAINT, OnPaint)
#define ON_WM_NCPAINT() GUNWALE_ON_VV(WM_NCPAINT, OnNcPaint)
#define ON_WM_DESTROY() GUNWALE_ON_VV(WM_DESTROY, OnDestroy)
#define ON_WM_CLOSE() GUNWALE_ON_VV(WM_CLOSE, OnClose)
#define ON_WM_MOUSELEAVE() GUNWALE_ON_VV(WM_MOUSELEAVE, OnMouseLeave)
#define ON_WM_MOUSEMOVE() GUNWALE_ON_VWP(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() GUNWALE_ON_VWP(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() GUNWALE_ON_VWP(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() GUNWALE_ON_VWP(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() GUNWALE_ON_VWP(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() GUNWALE_ON_VWP(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_MOUSEWHEEL() \
    {WM_MOUSEWHEEL, 0, 0, 0, AfxSig_bwsp, GUNWALE_PMSG(BOOL (CWnd::*)(UINT, short, CPoint), OnMouseWheel)},
#define ON_WM_VSCROLL() \
    {WM_VSCROLL, 0, 0, 0, AfxSig_vwwx, GUNWALE_PMSG(void (CWnd::*)(UINT, UINT, CScrollBar*), OnVScroll)},
#define ON_WM_HSCROLL() \
    {WM_HSCROLL, 0, 0, 0, AfxSig_vwwx, GUNWALE_PMSG(void (CWnd::*)(UINT, UINT, CScrollBar*), OnHScroll)},
#define ON_WM_HELPINFO() {WM_HELP, 0, 0, 0, AfxSig_bHELPINFO, GUNWALE_PMSG(BOOL (CWnd::*)(HELPINFO*), OnHelpInfo)},
#define ON_WM_ERASEBKGND() {WM_ERASEBKGND, 0, 0, 0, AfxSig_bD, GUNWALE_PMSG(BOOL (CWnd::*)(CDC*), OnEraseBkgnd)},
#define ON_WM_SETFOCUS() {WM_SETFOCUS, 0, 0, 0, AfxSig_vW, GUNWALE_PMSG(void (CWnd::*)(CWnd*), OnSetFocus)},
#define ON_WM_KILLFOCUS() {WM_KILLFOCUS, 0, 0, 0, AfxSig_vW, GUNWALE_PMSG(void (CWnd::*)(CWnd*), OnKillFocus)},
#define ON_WM_ENABLE() {WM_ENABLE, 0, 0, 0, AfxSig_vb, GUNWALE_PMSG(void (CWnd::*)(BOOL), OnEnable)},
#define ON_WM_SIZE() {WM_SIZE, 0, 0, 0, AfxSig_vwii, GUNWALE_PMSG(void (CWnd::*)(UINT, int, int), OnSize)},
#define ON_WM_SHOWWINDOW() \
    {WM_SHOWWINDOW, 0, 0, 0, AfxSig_vbw, GUNWALE_PMSG(void (CWnd::*)(BOOL, UINT), OnShowWindow)},
#define ON_WM_SETCURSOR() \
    {WM_SETCURSOR, 0, 0, 0, AfxSig_bWww, GUNWALE_PMSG(BOOL (CWnd::*)(CWnd*, UINT, UINT), OnSetCursor)},
#define ON_WM_GETMINMAXINFO() \
    {WM_GETMINMAXINFO, 0, 0, 0, AfxSig_vMINMAX, GUNWALE_PMSG(void (CWnd::*)(MINMAXINFO*), OnGetMinMaxInfo)},
#define ON_WM_SIZING() {WM_SIZING, 0, 0, 0, AfxSig_vwSIZING, GUNWALE_PMSG(void (CWnd::*)(UINT, LPRECT), OnSizing)},
#define ON_WM_CONTEXTMENU() \
    {WM_CONTEXTMENU, 0, 0, 0, AfxSig_vWp, GUNWALE_PMSG(void (CWnd::*)(CWnd*, CPoint), OnContextMenu)},
#define ON_WM_KEYDOWN() {WM_KEYDOWN, 0, 0, 0, AfxSig_vwww, GUNWALE_PMSG(void (CWnd::*)(UINT, UINT, UINT), OnKeyDown)},
#define ON_WM_CHAR() {WM_CHAR, 0, 0, 0, AfxSig_vwww, GUNWALE_PMSG(void (CWnd::*)(UINT, UINT, UINT), OnChar)},
#define ON_WM_STYLECHANGED() \
    {WM_STYLECHANGED, 0, 0, 0, AfxSig_viSTYLE, GUNWALE_PMSG(void (CWnd::*)(int, LPSTYLESTRUCT), OnStyleChanged)},
#define ON_WM_DRAWITEM() \
    {WM_DRAWITEM, 0, 0, 0, AfxSig_vDRAWITEM, GUNWALE_PMSG(void (CWnd::*)(int, LPDRAWITEMSTRUCT), OnDrawItem)},
#define ON_WM_MEASUREITEM()                                 \
    {WM_MEASUREITEM, 0, 0, 0, AfxSig_vMEASUREITEM, \
     GUNWALE_PMSG(void (CWnd::*)(int, LPMEASUREITEMSTRUCT), OnMeasureItem)},
