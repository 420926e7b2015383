/*
 * Pins down the sizes of the basic Win32 types, the bit macros, and the calls whose result depends
 * on the calling thread. Sizes and most macros are checked with static_assert, so a wrong one
 * stops the build, and the macros must stay usable in constant expressions. The thread tests run
 * at run time and join each thread before reading what it stored.
 */
#include "platform/win32/win32.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(Win32Types, WidthsFollowTheWindowsModel) {
    // These stay 4 bytes even on platforms whose own long has 8.
    static_assert(sizeof(LONG) == 4 && sizeof(ULONG) == 4 && sizeof(DWORD) == 4);
    static_assert(sizeof(WPARAM) == sizeof(void*) && sizeof(LPARAM) == sizeof(void*));
    static_assert(sizeof(WCHAR) == 2);
    // This is the size with 8-byte pointers and handles, padding included.
    static_assert(sizeof(MSG) == 48);
}

TEST(Win32Types, BitHelpers) {
    static_assert(LOWORD(0x12345678u) == 0x5678 && HIWORD(0x12345678u) == 0x1234);
    static_assert(LOBYTE(0x1234) == 0x34 && HIBYTE(0x1234) == 0x12);
    static_assert(MAKEWORD(0x34, 0x12) == 0x1234);
    static_assert(MAKELONG(0x5678, 0x1234) == 0x12345678);
    // 0x8000 in the high half sets the sign bit, so the LONG is negative.
    static_assert(MAKELONG(0, 0x8000) == static_cast<LONG>(0x80000000u));
    // Only the low 32 bits count.
    static_assert(HIWORD(0xABCD12345678ull) == 0x1234);
    // MAKELPARAM zero-extends.
    static_assert(MAKELPARAM(0xFFFF, 0xFFFF) == 0xFFFFFFFF);
    static_assert(MAKEWPARAM(1, 2) == 0x20001);
    static_assert(MAKELRESULT(3, 4) == 0x40003);
    // Mouse coordinates are signed 16-bit halves, also from a negative LPARAM.
    constexpr LPARAM lp = MAKELPARAM(static_cast<WORD>(-5), 300);
    // -5 is stored as 0xFFFB; read without sign extension it would come back as 65531.
    static_assert(GET_X_LPARAM(lp) == -5 && GET_Y_LPARAM(lp) == 300);
    static_assert(GET_Y_LPARAM(static_cast<LPARAM>(-1)) == -1);
    static_assert(GET_WHEEL_DELTA_WPARAM(MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA))) == -120);
    static_assert(RGB(0x11, 0x22, 0x33) == 0x00332211);
    static_assert(GetRValue(0x00332211) == 0x11 && GetGValue(0x00332211) == 0x22 && GetBValue(0x00332211) == 0x33);
    // The id is cut to 16 bits, so 0x11234 loses its top digit.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(MAKEINTRESOURCEW(0x11234)), 0x1234u);
    EXPECT_TRUE(IS_INTRESOURCE(MAKEINTRESOURCEW(1030)));
    EXPECT_FALSE(IS_INTRESOURCE(u"name"));
}

TEST(LastError, PerThread) {
    SetLastError(ERROR_MORE_DATA);
    // Starts at 1, so the later check for ERROR_SUCCESS proves that the new thread began with a
    // clear error of its own.
    DWORD seenByOther = 1;
    std::thread other([&] {
        seenByOther = GetLastError();
        SetLastError(ERROR_INVALID_HANDLE);
    });
    other.join();
    EXPECT_EQ(seenByOther, ERROR_SUCCESS);
    EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
}

TEST(ThreadId, StablePerThreadAndDistinct) {
    DWORD mine = GetCurrentThreadId();
    EXPECT_NE(mine, 0u);
    EXPECT_EQ(GetCurrentThreadId(), mine);
    DWORD a = 0, b = 0;
    // The first thread has ended before the second starts, so a and b differ only if an id is not
    // handed out again straight away.
    std::thread([&] { a = GetCurrentThreadId(); }).join();
    std::thread([&] { b = GetCurrentThreadId(); }).join();
    EXPECT_NE(a, mine);
    EXPECT_NE(b, mine);
    EXPECT_NE(a, b);
}

}  // namespace
