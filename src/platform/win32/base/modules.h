#pragma once
// Run-time modules. The components the program loads by file name are
// linked in; a table of built-in modules stands in for the loader. A layer
// that provides one registers it by its file name, with what loading and
// the last unloading do and the entries GetProcAddress finds.

#include <functional>
#include <map>
#include <string>

#include "platform/win32/base/types.h"

using FARPROC = void (*)();

// The last path component (after '\' or '/') names the module, compared
// without regard to case; the folder is not looked at. A registered and
// available module: its handle, one more reference; on its first reference
// its load step runs (FALSE from it fails the call). Otherwise null with
// ERROR_MOD_NOT_FOUND.
HMODULE LoadLibraryW(LPCWSTR path);
HMODULE LoadLibraryA(const char* path);
HMODULE LoadLibraryExW(LPCWSTR path, HANDLE file, DWORD flags);
// The module's entry of exactly that name; null with ERROR_PROC_NOT_FOUND.
FARPROC GetProcAddress(HMODULE module, const char* name);
// One reference less; at none the module's unload step runs.
BOOL FreeLibrary(HMODULE module);

namespace plat::win32 {

struct BuiltinModule {
    std::u16string fileName;  // e.g. u"SciLexer.dll"
    std::function<bool()> load;
    std::function<void()> unload;
    std::map<std::string, FARPROC> entries;
};

// Adds a module to the table (a second registration of the same name
// replaces the steps, keeping the references).
void registerBuiltinModule(BuiltinModule module);

}  // namespace plat::win32
