/*
 * Maps the Win32 vocabulary onto fixed-width C++ types, so that window procedures and their
 * callers can exchange messages without a Windows header. The scalars fix the widths, the handles
 * are pointers to incomplete structs, and the structures hold plain integers. Message arguments
 * travel as pointer-sized integers: the MAKE helpers pack two 16-bit halves into one, and LOWORD,
 * HIWORD and the signed GET helpers take them apart again. Both sides must agree on which half
 * holds what, as nothing in the types records it.
 */
#pragma once
// The Windows types, structures and helpers that cross our interfaces.
// Integer widths follow the 64-bit Windows model (LONG is 32 bits); 16-bit
// text is char16_t. Everything lives in the global namespace, as the code
// that uses it expects.

#include <cstdint>

// ---- Scalars -----------------------------------------------------------------
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using UINT16 = std::uint16_t;
using LANGID = WORD;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using CHAR = char;
using INT = std::int32_t;
using UINT = std::uint32_t;
using BOOL = std::int32_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using FLOAT = float;
using UINT_PTR = std::uintptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using WPARAM = std::uintptr_t;
using INT_PTR = std::intptr_t;
using LONG_PTR = std::intptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using ATOM = std::uint16_t;
using COLORREF = std::uint32_t;  // 0x00BBGGRR
using HRESULT = std::int32_t;

// BOOL is a 32-bit integer, so a nonzero value other than 1 is true as well; compare with FALSE
// rather than with TRUE.
inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

// ---- Text --------------------------------------------------------------------
using WCHAR = char16_t;
using LPSTR = char*;
using LPCSTR = const char*;
using LPWSTR = char16_t*;
using LPCWSTR = const char16_t*;

// ---- Pointers ----------------------------------------------------------------
using PVOID = void*;
using LPVOID = void*;
using LPCVOID = const void*;
using PBYTE = BYTE*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using LPBOOL = BOOL*;
using LPLONG = LONG*;

// ---- Handles: opaque, one distinct type each ------------------------------
using HANDLE = void*;
// Each use declares a struct that is never defined and a pointer to it. An HWND therefore can't be
// passed where an HDC is expected without a cast, yet both convert to void* implicitly.
#define GUNWALE_DECLARE_HANDLE(name) \
    struct name##__;                 \
    using name = name##__*
GUNWALE_DECLARE_HANDLE(HWND);
GUNWALE_DECLARE_HANDLE(HMENU);
GUNWALE_DECLARE_HANDLE(HDC);
GUNWALE_DECLARE_HANDLE(HFONT);
GUNWALE_DECLARE_HANDLE(HBRUSH);
GUNWALE_DECLARE_HANDLE(HPEN);
GUNWALE_DECLARE_HANDLE(HBITMAP);
GUNWALE_DECLARE_HANDLE(HRGN);
GUNWALE_DECLARE_HANDLE(HCURSOR);
GUNWALE_DECLARE_HANDLE(HICON);
GUNWALE_DECLARE_HANDLE(HINSTANCE);
GUNWALE_DECLARE_HANDLE(HHOOK);
GUNWALE_DECLARE_HANDLE(HKEY);
#undef GUNWALE_DECLARE_HANDLE
// Any GDI object; the specific handles convert to it as to void*.
using HGDIOBJ = void*;
using HMODULE = HINSTANCE;

// ---- Structures --------------------------------------------------------------
struct POINT {
    // Signed, as screen coordinates left of or above the primary monitor are negative.
    LONG x;
    LONG y;
};

struct SIZE {
    LONG cx;
    LONG cy;
};

// right and bottom are exclusive.
struct RECT {
    // With left 10 and right 30 the rectangle covers x from 10 to 29, so its width is right - left
    // = 20.
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

// A mouse point packed into 32 bits.
struct POINTS {
    SHORT x;
    SHORT y;
};

struct MSG {
    HWND hwnd;
    UINT message;
    // Wide enough for a pointer or handle as well as for packed words; the message decides which
    // one it carries.
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;  // ms of the input clock
    POINT pt;    // cursor in screen coordinates when posted
};

using LPPOINT = POINT*;
using LPRECT = RECT*;
using LPCRECT = const RECT*;
using LPMSG = MSG*;

// Guards the layout: a changed field width or added padding fails the build here.
static_assert(sizeof(POINT) == 8 && sizeof(SIZE) == 8 && sizeof(RECT) == 16 && sizeof(POINTS) == 4);

// ---- Bit helpers (on the low 32 bits) ---------------------------------------
constexpr WORD LOWORD(std::uint64_t x) { return static_cast<WORD>(x & 0xFFFF); }
// For 0x00C80064 this gives 0x00C8 = 200, while LOWORD gives 0x0064 = 100.
constexpr WORD HIWORD(std::uint64_t x) { return static_cast<WORD>((x >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(std::uint64_t x) { return static_cast<BYTE>(x & 0xFF); }
constexpr BYTE HIBYTE(std::uint64_t x) { return static_cast<BYTE>((x >> 8) & 0xFF); }
// Keeps only the low byte of each argument: MAKEWORD(0x34, 0x12) is 0x1234.
constexpr WORD MAKEWORD(std::uint64_t lo, std::uint64_t hi) {
    return static_cast<WORD>((lo & 0xFF) | ((hi & 0xFF) << 8));
}
// Each half is masked to 16 bits, so a negative argument can't spill into the other half. A high
// half of 0x8000 or more sets the sign bit and makes the result negative.
constexpr LONG MAKELONG(std::uint64_t lo, std::uint64_t hi) {
    return static_cast<LONG>(static_cast<DWORD>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)));
}
// The step through DWORD stops a negative LONG from being sign-extended, so on 64-bit targets the
// upper 32 bits stay zero.
constexpr WPARAM MAKEWPARAM(std::uint64_t lo, std::uint64_t hi) {
    return static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(lo, hi)));
}
// Packing (-1, -1) gives 0xFFFFFFFF, not -1, on a 64-bit target; GET_X_LPARAM and GET_Y_LPARAM
// still return -1 for each half.
constexpr LPARAM MAKELPARAM(std::uint64_t lo, std::uint64_t hi) {
    return static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(lo, hi)));
}
constexpr LRESULT MAKELRESULT(std::uint64_t lo, std::uint64_t hi) {
    return static_cast<LRESULT>(static_cast<DWORD>(MAKELONG(lo, hi)));
}

// Signed mouse coordinates and wheel steps.
constexpr int GET_X_LPARAM(std::uint64_t lp) { return static_cast<SHORT>(LOWORD(lp)); }
// The cast to SHORT restores the sign: a high word of 0xFFFB is -5, which happens when a captured
// mouse moves above the window.
constexpr int GET_Y_LPARAM(std::uint64_t lp) { return static_cast<SHORT>(HIWORD(lp)); }
// A high word of 0xFF88 reads as -120, one notch towards the user.
constexpr SHORT GET_WHEEL_DELTA_WPARAM(std::uint64_t wp) { return static_cast<SHORT>(HIWORD(wp)); }
// One notch of the wheel; fine-grained wheels report fractions of it.
inline constexpr int WHEEL_DELTA = 120;

// ---- Colours -----------------------------------------------------------------
constexpr COLORREF RGB(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}
// Red is the lowest byte: RGB(255, 128, 0) is 0x000080FF, and the three getters return 255, 128
// and 0 from it.
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

// ---- Resource ids ------------------------------------------------------------
inline LPCWSTR MAKEINTRESOURCEW(std::uint64_t id) {
    // Truncates the id to 16 bits and stores it as a pointer value, which must not be
    // dereferenced; 0x10005 becomes 5.
    return reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(static_cast<WORD>(id)));
}
// Null passes this test too, so code that gives null its own meaning has to check for it first.
inline bool IS_INTRESOURCE(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p) <= 0xFFFF;
}

// The show command of a normal window (ShowWindow, ShellExecuteW).
inline constexpr int SW_SHOWNORMAL = 1;

// ---- Error codes -------------------------------------------------------------
inline constexpr DWORD ERROR_SUCCESS = 0;
// The numbers equal those of Windows, so a logged value can be looked up there.
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
inline constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
inline constexpr DWORD ERROR_MORE_DATA = 234;
inline constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;
inline constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
