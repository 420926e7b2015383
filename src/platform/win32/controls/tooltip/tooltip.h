#pragma once
// The "tooltips_class32" window class. A tooltip holds tools {owner, id,
// rectangle or window, text}. Mouse messages relayed to it (TTM_RELAYEVENT,
// or every mouse message of a TTF_SUBCLASS tool window) find the tool under
// the cursor; a change of tool hides the tip, and a tool under a resting
// cursor shows its text after 500 ms of input time, below the cursor. A
// press or TTM_POP hides it.

#include "platform/win32/base/types.h"

inline constexpr UINT TTF_IDISHWND = 0x0001;
inline constexpr UINT TTF_CENTERTIP = 0x0002;
inline constexpr UINT TTF_SUBCLASS = 0x0010;

inline constexpr UINT TTM_ACTIVATE = 0x0401;
inline constexpr UINT TTM_RELAYEVENT = 0x0407;
inline constexpr UINT TTM_GETTOOLCOUNT = 0x040D;
inline constexpr UINT TTM_POP = 0x041C;
inline constexpr UINT TTM_ADDTOOLW = 0x0432;
inline constexpr UINT TTM_DELTOOLW = 0x0433;
inline constexpr UINT TTM_UPDATETIPTEXTW = 0x0439;

struct TOOLINFOW {
    UINT cbSize;
    UINT uFlags;
    HWND hwnd;
    UINT_PTR uId;
    RECT rect;
    HINSTANCE hinst;
    LPWSTR lpszText;
    LPARAM lParam;
};
using LPTOOLINFOW = TOOLINFOW*;

// The rest time before a tip shows, in ms of input time.
inline constexpr DWORD kToolTipDelay = 500;

namespace plat::win32 {

// The class name, registered on first use.
LPCWSTR toolTipClassName();

// Shows the tips whose delay has passed (the tooltips' timer).
void showDueToolTips();

}  // namespace plat::win32
