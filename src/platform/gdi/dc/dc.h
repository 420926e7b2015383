#pragma once
// GDI device contexts: the screen's and memory ones, the objects selected
// into them, their text and background colours and modes, device caps, and
// text measurement with the selected font. Drawing on a DC comes with the
// window painting layer; the screen DC draws nowhere.

#include "platform/gdi/bitmap/bitmap.h"
#include "platform/gdi/font/font.h"
#include "platform/gdi/object/object.h"
#include "platform/gdi/paint/paint.h"
#include "platform/win32/base/types.h"

inline constexpr int WHITE_BRUSH = 0;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int DEFAULT_GUI_FONT = 17;

inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

inline constexpr int TECHNOLOGY = 2;
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
inline constexpr int DT_RASDISPLAY = 1;

inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

struct TEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};

// Stock objects: never deleted (DeleteObject gives TRUE and keeps them).
HGDIOBJ GetStockObject(int index);

// With a null window: a DC of the screen. Window DCs come with the window
// painting layer (null with ERROR_INVALID_WINDOW_HANDLE until then).
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
// A memory DC with a 1 x 1 default bitmap selected.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);

// The previous object of that kind, or null for a handle that is no font,
// brush, pen or (memory DCs only) bitmap, or a bitmap selected elsewhere.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);

// The previous value; CLR_INVALID or 0 for a bad DC.
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
UINT SetTextAlign(HDC dc, UINT align);

int GetDeviceCaps(HDC dc, int index);

// cx: the selected font's GDI width of the text (whole-pixel advances, no
// prefixes, no line breaks); cy: its cell height.
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size);
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
// The selected font's face name; the characters copied (with the
// terminator), or the length needed when buffer is null.
int GetTextFaceW(HDC dc, int count, LPWSTR buffer);

namespace plat::gdi {

struct DcState {
    HFONT font = nullptr;
    HBRUSH brush = nullptr;
    HPEN pen = nullptr;
    HBITMAP bitmap = nullptr;  // memory DCs
    COLORREF textColor = 0x000000;
    COLORREF backgroundColor = 0xFFFFFF;
    int backgroundMode = OPAQUE;
    UINT textAlign = 0;
};

// The state of a live DC, or null.
const DcState* dcState(HDC dc);

}  // namespace plat::gdi
