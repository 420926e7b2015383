#pragma once
// UTF-8 <-> UTF-16 conversion with the code-page call semantics the code
// relies on. Invalid input becomes U+FFFD, one per maximal invalid subpart
// (bad lead byte, truncated or overlong sequence, surrogate code point,
// value above U+10FFFF); unpaired surrogates in UTF-16 become U+FFFD too.

#include "platform/win32/base/types.h"

#include <string>
#include <string_view>

inline constexpr UINT CP_UTF8 = 65001;
// Fail instead of substituting U+FFFD.
inline constexpr DWORD MB_ERR_INVALID_CHARS = 0x8;
inline constexpr DWORD WC_ERR_INVALID_CHARS = 0x80;

// srcLen -1: up to and including the terminating zero. dstLen 0: the units
// needed. Result: units written, or 0 with GetLastError set to
// ERROR_INSUFFICIENT_BUFFER, ERROR_INVALID_PARAMETER (other code page, bad
// arguments) or ERROR_NO_UNICODE_TRANSLATION (invalid input with
// MB_ERR_INVALID_CHARS).
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcLen, LPWSTR dst, int dstLen);

// The same rules the other way; defaultChar and usedDefaultChar must be null
// for CP_UTF8.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int srcLen, LPSTR dst, int dstLen,
                        LPCSTR defaultChar, LPBOOL usedDefaultChar);

namespace plat {
// The layers' own conversions, with the same substitution rules.
std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);
}  // namespace plat
