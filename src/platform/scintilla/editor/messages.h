#pragma once
// The messages, notifications and values of the "Scintilla" window class.
// Message numbers the program sends; names ours.

#include <cstdint>

#include "platform/win32/ui.h"

namespace sci {

using sptr_t = std::intptr_t;
using uptr_t = std::uintptr_t;
using SciFnDirect = sptr_t (*)(sptr_t handle, unsigned int message, uptr_t wParam, sptr_t lParam);

inline constexpr UINT SCI_GETCHARAT = 2007;
inline constexpr UINT SCI_GETSTYLEAT = 2010;
inline constexpr UINT SCI_REDO = 2011;
inline constexpr UINT SCI_SELECTALL = 2013;
inline constexpr UINT SCI_CANREDO = 2016;
inline constexpr UINT SCI_GOTOPOS = 2025;
inline constexpr UINT SCI_GETENDSTYLED = 2028;
inline constexpr UINT SCI_STARTSTYLING = 2032;
inline constexpr UINT SCI_SETSTYLING = 2033;
inline constexpr UINT SCI_SETCODEPAGE = 2037;
inline constexpr UINT SCI_STYLESETFORE = 2051;
inline constexpr UINT SCI_STYLESETBACK = 2052;
inline constexpr UINT SCI_STYLESETSIZE = 2055;
inline constexpr UINT SCI_STYLESETFONT = 2056;
inline constexpr UINT SCI_CLEARCMDKEY = 2071;
inline constexpr UINT SCI_INDICSETSTYLE = 2080;
inline constexpr UINT SCI_INDICSETFORE = 2082;
inline constexpr UINT SCI_SETSTYLEBITS = 2090;
inline constexpr UINT SCI_SETHSCROLLBAR = 2130;
inline constexpr UINT SCI_SETSELECTIONSTART = 2142;
inline constexpr UINT SCI_GETSELECTIONSTART = 2143;
inline constexpr UINT SCI_SETSELECTIONEND = 2144;
inline constexpr UINT SCI_GETSELECTIONEND = 2145;
inline constexpr UINT SCI_LINESCROLL = 2168;
inline constexpr UINT SCI_SETREADONLY = 2171;
inline constexpr UINT SCI_CANPASTE = 2173;
inline constexpr UINT SCI_CANUNDO = 2174;
inline constexpr UINT SCI_UNDO = 2176;
inline constexpr UINT SCI_CUT = 2177;
inline constexpr UINT SCI_COPY = 2178;
inline constexpr UINT SCI_PASTE = 2179;
inline constexpr UINT SCI_CLEAR = 2180;
inline constexpr UINT SCI_SETTEXT = 2181;
inline constexpr UINT SCI_GETTEXT = 2182;
inline constexpr UINT SCI_GETTEXTLENGTH = 2183;
inline constexpr UINT SCI_GETDIRECTFUNCTION = 2184;
inline constexpr UINT SCI_GETDIRECTPOINTER = 2185;
inline constexpr UINT SCI_SETTARGETSTART = 2190;
inline constexpr UINT SCI_SETTARGETEND = 2192;
inline constexpr UINT SCI_REPLACETARGET = 2194;
inline constexpr UINT SCI_SETMARGINWIDTHN = 2242;
inline constexpr UINT SCI_SETWRAPMODE = 2268;
inline constexpr UINT SCI_SETENDATLASTLINE = 2277;
inline constexpr UINT SCI_APPENDTEXT = 2282;
inline constexpr UINT SCI_SETMODEVENTMASK = 2359;
inline constexpr UINT SCI_USEPOPUP = 2371;
inline constexpr UINT SCI_SETPROPERTY = 4004;
inline constexpr UINT SCI_SETKEYWORDS = 4005;
inline constexpr UINT SCI_SETLEXERLANGUAGE = 4006;
inline constexpr UINT SCI_GETSTYLEBITSNEEDED = 4011;

// Predefined styles.
inline constexpr int STYLE_DEFAULT = 32;
inline constexpr int STYLE_LINENUMBER = 33;
inline constexpr int STYLE_BRACELIGHT = 34;
inline constexpr int STYLE_BRACEBAD = 35;
inline constexpr int STYLE_MAX = 39;

inline constexpr int INDIC_PLAIN = 0;
inline constexpr int INDIC_SQUIGGLE = 1;

// Key definitions: key code + (modifiers << 16).
inline constexpr int SCMOD_SHIFT = 1;
inline constexpr int SCMOD_CTRL = 2;
inline constexpr int SCMOD_ALT = 4;

inline constexpr int SC_MOD_INSERTTEXT = 0x1;
inline constexpr int SC_MOD_DELETETEXT = 0x2;
inline constexpr int SC_MOD_BEFOREINSERT = 0x400;
inline constexpr int SC_MOD_BEFOREDELETE = 0x800;

inline constexpr UINT SCN_CHARADDED = 2001;
inline constexpr UINT SCN_MODIFIED = 2008;

// What a notification carries (WM_NOTIFY to the parent, wParam the id).
struct SCNotification {
    NMHDR nmhdr;
    sptr_t position;        // of the change, or of the character added
    int ch;                 // SCN_CHARADDED: the character's code point
    int modifiers;
    int modificationType;   // SC_MOD_* bits
    const char* text;       // the text inserted or deleted
    sptr_t length;          // of the change
    sptr_t linesAdded;      // line feeds inserted (negative: deleted)
};

}  // namespace sci
