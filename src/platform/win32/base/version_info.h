#pragma once
// File version resources. Files here carry none, so a text file beside the
// file stands in for it: for "F" the resource is "F.version".
//   no such file                -> no resource (size 0)
//   first line "devel"          -> a resource without a root block
//   first line "a.b.c.d"        -> a root block with that file and product
//                                  version (each part 0..65535)
//   any other first line        -> a root block without the signature
// The build writes "gunwale_ui.dll.version" with the project version beside
// the plug-in.

#include "platform/win32/base/types.h"

inline constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BD;

struct VS_FIXEDFILEINFO {
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;  // a << 16 | b
    DWORD dwFileVersionLS;  // c << 16 | d
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

// The size of the resource of `path` ('\' and '/' both separate folders), 0
// when it has none; *handle (when given) is set to 0.
DWORD GetFileVersionInfoSizeA(LPCSTR path, DWORD* handle);
// Copies the resource into data; FALSE when it vanished or size is too small.
BOOL GetFileVersionInfoA(LPCSTR path, DWORD handle, DWORD size, void* data);
// Only the root block "\" is known: TRUE with a VS_FIXEDFILEINFO inside the
// copied resource; FALSE for a resource without one and for every other
// sub-block.
BOOL VerQueryValueA(const void* block, LPCSTR subBlock, void** buffer, UINT* length);
