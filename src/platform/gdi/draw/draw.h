#pragma once
// GDI drawing on device contexts, through cairo without antialiasing and
// with GDI's pixel rules: coordinates name pixel corners, rectangles leave
// out their right and bottom edges, a one-pixel line from p to q covers the
// pixels from p up to but not including q. Every call draws through the
// DC's mapping and clip; on the screen DC it draws nothing and succeeds.

#include "platform/gdi/dc/dc.h"
#include "platform/win32/base/types.h"

// Raster operations of the blits.
inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr DWORD PATCOPY = 0x00F00021;
inline constexpr DWORD BLACKNESS = 0x00000042;
inline constexpr DWORD WHITENESS = 0x00FF0062;

inline constexpr BYTE AC_SRC_OVER = 0x00;
inline constexpr BYTE AC_SRC_ALPHA = 0x01;

struct BLENDFUNCTION {
    BYTE BlendOp;
    BYTE BlendFlags;
    BYTE SourceConstantAlpha;
    BYTE AlphaFormat;
};

// ExtTextOutW options.
inline constexpr UINT ETO_OPAQUE = 0x0002;
inline constexpr UINT ETO_CLIPPED = 0x0004;

// Text alignment (SetTextAlign).
inline constexpr UINT TA_LEFT = 0;
inline constexpr UINT TA_TOP = 0;
inline constexpr UINT TA_RIGHT = 2;
inline constexpr UINT TA_CENTER = 6;
inline constexpr UINT TA_BOTTOM = 8;
inline constexpr UINT TA_BASELINE = 24;

// DrawTextW formats.
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_TOP = 0x0000;
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_RIGHT = 0x0002;
inline constexpr UINT DT_VCENTER = 0x0004;
inline constexpr UINT DT_BOTTOM = 0x0008;
inline constexpr UINT DT_WORDBREAK = 0x0010;
inline constexpr UINT DT_SINGLELINE = 0x0020;
inline constexpr UINT DT_EXPANDTABS = 0x0040;
inline constexpr UINT DT_NOCLIP = 0x0100;
inline constexpr UINT DT_CALCRECT = 0x0400;
inline constexpr UINT DT_NOPREFIX = 0x0800;
inline constexpr UINT DT_EDITCONTROL = 0x2000;
inline constexpr UINT DT_END_ELLIPSIS = 0x8000;

// ---- Fills ------------------------------------------------------------------------
// The brush may be a system colour, (HBRUSH)(COLOR_x + 1).
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// A one-pixel border just inside the rectangle.
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);

// ---- Lines and shapes (the selected pen and brush) -------------------------------
// From the current position to (x, y), which becomes the current position.
BOOL LineTo(HDC dc, int x, int y);
// Segment by segment; the current position is neither used nor changed.
BOOL Polyline(HDC dc, const POINT* points, int count);
// The pen's outline inside the rectangle, the brush within it.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
// The ellipse inscribed in the rectangle: filled with the brush, outlined
// with the pen.
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);

// ---- Text ---------------------------------------------------------------------------
// The text from (x, y) by the text alignment, in the text colour; with
// ETO_OPAQUE the rectangle is filled with the background colour first (an
// empty text only fills), with ETO_CLIPPED the text is clipped to it. In
// OPAQUE background mode the text's box is filled with the background
// colour. dx, when given, holds the advance of each character.
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx);
BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count);
// Lines: one with DT_SINGLELINE (breaks drawn as nothing), else the
// explicit breaks and, with DT_WORDBREAK, the text engine's line breaker at
// the rectangle's width; each line the font's cell height. DT_VCENTER and
// DT_BOTTOM apply to a single line. DT_END_ELLIPSIS cuts lines that do not
// fit (not with DT_WORDBREAK). Unless DT_NOPREFIX, "&x" draws x underlined.
// DT_CALCRECT draws nothing and sets the rectangle's right to left + the
// widest line and its bottom to top + the lines' height. The height of the
// text; 0 on failure.
int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format);

// ---- Blits ----------------------------------------------------------------------------
// Copies pixels (SRCCOPY; PATCOPY fills with the brush, BLACKNESS and
// WHITENESS with black and white). The copied pixels are opaque: a
// transparent source pixel gives black.
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, DWORD rop);
// Scales the source rectangle into the destination: nearest neighbour, or
// bilinear in HALFTONE stretch mode.
BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, int sw, int sh, DWORD rop);
// Copies (scaling by nearest neighbour) every source pixel whose colour is
// not the key colour.
BOOL TransparentBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, int sw, int sh,
                    UINT keyColor);
// Source over destination with the source's premultiplied alpha
// (AC_SRC_ALPHA; else the source is opaque) times the constant alpha.
BOOL AlphaBlend(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, int sw, int sh,
                BLENDFUNCTION blend);

// No drawing is deferred.
inline BOOL GdiFlush() { return TRUE; }
