#pragma once
// GDI device contexts: the screen's, memory ones and those of windows, the
// objects selected into them, their text and background colours and modes,
// the mapping of logical to device coordinates (MM_TEXT: device = logical -
// window origin + viewport origin), the clip, device caps, and text
// measurement with the selected font. The screen DC measures and draws
// nowhere. Window DCs come from the window layer through WindowSurfaces.

#include "platform/gdi/bitmap/bitmap.h"
#include "platform/gdi/font/font.h"
#include "platform/gdi/object/object.h"
#include "platform/gdi/paint/paint.h"
#include "platform/gdi/region/region.h"
#include "platform/gdi/surface/surface.h"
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

inline constexpr int BLACKONWHITE = 1;
inline constexpr int WHITEONBLACK = 2;
inline constexpr int COLORONCOLOR = 3;
inline constexpr int HALFTONE = 4;

// GetDCEx flags.
inline constexpr DWORD DCX_WINDOW = 0x00000001;
inline constexpr DWORD DCX_CACHE = 0x00000002;
inline constexpr DWORD DCX_CLIPCHILDREN = 0x00000008;
inline constexpr DWORD DCX_CLIPSIBLINGS = 0x00000010;
inline constexpr DWORD DCX_PARENTCLIP = 0x00000020;
inline constexpr DWORD DCX_EXCLUDERGN = 0x00000040;
inline constexpr DWORD DCX_INTERSECTRGN = 0x00000080;

// With a null window: a DC of the screen (it measures; drawing on it goes
// nowhere). A window's DC: its client origin, clipped to its visible region;
// null with ERROR_INVALID_WINDOW_HANDLE for a window that is none.
HDC GetDC(HWND window);
// Origin at the window's top-left corner, clipped to the window rectangle
// inside its ancestors' client areas (frame included).
HDC GetWindowDC(HWND window);
// GetDC, or GetWindowDC with DCX_WINDOW; DCX_CLIPCHILDREN and
// DCX_CLIPSIBLINGS leave out the visible children or the visible siblings
// above the window whatever its style, DCX_PARENTCLIP clips to the parent's
// visible client area (the origin stays the window's); the region (device
// coordinates of the DC) intersects (DCX_INTERSECTRGN) or excludes
// (DCX_EXCLUDERGN) the clip. DCX_CACHE is accepted: every DC is one of a
// cache.
HDC GetDCEx(HWND window, HRGN region, DWORD flags);
int ReleaseDC(HWND window, HDC dc);
// A memory DC with a 1 x 1 default bitmap selected.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// Pushes the DC's state (objects, colours, modes, origins, position, clip);
// the new depth, 0 on failure. RestoreDC pops back to depth level (> 0) or
// to the level-th state from the top (< 0), dropping the states above it;
// FALSE for 0 or a level that was never saved.
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int level);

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

// Mapping. The previous origin goes to old when it is not null.
BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT old);
BOOL GetWindowOrgEx(HDC dc, LPPOINT origin);
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, LPPOINT old);
BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT old);
BOOL GetViewportOrgEx(HDC dc, LPPOINT origin);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT old);
// Hatch patterns start at the brush origin (device pixels).
BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT old);
BOOL LPtoDP(HDC dc, LPPOINT points, int count);
BOOL DPtoLP(HDC dc, LPPOINT points, int count);
// The pen position of LineTo (logical coordinates).
BOOL MoveToEx(HDC dc, int x, int y, LPPOINT old);
BOOL GetCurrentPositionEx(HDC dc, LPPOINT position);
// COLORONCOLOR scales by nearest neighbour, HALFTONE bilinearly.
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);

// The clip. A clip region is held in device coordinates and always lies
// inside the DC's own area (a window's visible region, a bitmap's pixels).
// SelectClipRgn copies the region (null: no clip region of its own);
// IntersectClipRect and ExcludeClipRect take logical coordinates. Each gives
// the kind of the clip that results, RGN_ERROR for a bad DC.
int SelectClipRgn(HDC dc, HRGN region);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
// The bounds of what may be drawn, in logical coordinates.
int GetClipBox(HDC dc, LPRECT rect);
// 1 and the DC's own clip region (device coordinates) into region; 0 when
// it has none; -1 for a bad handle.
int GetClipRgn(HDC dc, HRGN region);

// A black bitmap of w x h (32 bits per pixel); a size of 0 gives 1 x 1.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);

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
    POINT windowOrigin{0, 0};
    POINT viewportOrigin{0, 0};
    POINT brushOrigin{0, 0};
    POINT position{0, 0};
    int stretchMode = BLACKONWHITE;
};

// The state of a live DC, or null.
const DcState* dcState(HDC dc);

// What a window's DC draws into: the top-level window's surface, the
// device origin of the DC on it, and the pixels it may touch (surface
// coordinates).
struct DcTarget {
    SurfaceRef surface;
    POINT origin{0, 0};
    cairo_region_t* visible = nullptr;  // owned by the DC once made
    HWND window = nullptr;
};

// The window layer's side of window DCs (the window layer puts one in
// place; without it window DCs fail).
class WindowSurfaces {
public:
    virtual ~WindowSurfaces() = default;
    // The target of a window's client area, or of its whole window with
    // DCX_WINDOW; DCX_CLIPCHILDREN and DCX_CLIPSIBLINGS clip as the styles
    // of those names do, DCX_PARENTCLIP gives the parent's visible client
    // area. False for a window that is none.
    virtual bool target(HWND window, DWORD flags, DcTarget& out) = 0;
};
void setWindowSurfaces(WindowSurfaces* surfaces);

// A DC over a target (the window layer's paint DCs); null when memory ran
// out. ReleaseDC ends it.
[[nodiscard]] HDC createTargetDc(DcTarget target);

// Where drawing on a DC lands: the surface (null: nowhere), the offset from
// logical to surface coordinates, the device origin on the surface, and
// the clip in surface pixels (a new region the caller destroys).
struct DcDevice {
    cairo_surface_t* surface = nullptr;
    int dx = 0;
    int dy = 0;
    POINT origin{0, 0};
    cairo_region_t* clip = nullptr;
};
[[nodiscard]] bool dcDevice(HDC dc, DcDevice& out);

// The screen as DCs report it.
int screenDpi();
SIZE screenPixels();
void setScreenMetrics(int dpi, int width, int height);

}  // namespace plat::gdi
