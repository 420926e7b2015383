#pragma once
// The registry, read-only, over an in-memory store. The store is filled
// once per process from .reg text files: HKEY_CURRENT_USER from
// $XDG_CONFIG_HOME/gunwale/registry.reg (default ~/.config/gunwale/...),
// HKEY_LOCAL_MACHINE from /etc/gunwale/registry.reg, or every root from the
// one file that GUNWALE_REGISTRY names. Tests fill the store directly
// (platform/win32/base/registry_testing.h).

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win32/base/types.h"

using REGSAM = DWORD;

// Predefined roots. Their values are fixed, so these are initialised
// statically, before any dynamic initialiser runs.
inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(std::uintptr_t{0x80000000});
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::uintptr_t{0x80000001});
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t{0x80000002});

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_READ = 0x20019;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

// The three calls never throw; running out of memory gives
// ERROR_NOT_ENOUGH_MEMORY (and no handle).
//
// ERROR_SUCCESS and a new handle when the key exists; ERROR_FILE_NOT_FOUND
// when it does not; ERROR_INVALID_HANDLE for a root that is neither a
// predefined root nor an open key. Any access mask is accepted.
LONG RegOpenKeyExA(HKEY root, LPCSTR subKey, DWORD options, REGSAM sam, HKEY* result) noexcept;
// size: in, the room of data in bytes; out, the bytes stored or needed.
// REG_SZ and REG_EXPAND_SZ come back as UTF-8 with one terminating zero;
// when text and zero do not fit, ERROR_MORE_DATA with data[0] set to 0, so a
// string that comes back with ERROR_SUCCESS is always terminated. REG_DWORD
// is 4 bytes little-endian. data null: only type and size.
LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size) noexcept;
LONG RegCloseKey(HKEY key) noexcept;

namespace plat::win32 {

// Roots a .reg file may fill; keys of other roots in it are skipped.
enum RegistryRootBits : unsigned {
    kClassesRootBit = 1,
    kCurrentUserBit = 2,
    kLocalMachineBit = 4,
    kAllRootBits = 7,
};

// Outcome of reading one .reg text.
struct RegFileReport {
    bool complete = true;  // false: reading stopped at a malformed line
    int line = 0;          // that line (from 1)
    std::string problem;   // what is wrong there
    int skippedKeyLine = 0;       // first key of a root this file may not fill, 0 if none
    std::string skippedKeyName;   // its name as written
};

struct RegistryValue {
    DWORD type = REG_NONE;
    std::string data;  // text types: UTF-8 without the terminating zero
};

// Where the file back end reads from; an empty name is not read.
struct RegistryFiles {
    std::string single;       // GUNWALE_REGISTRY: every root
    std::string currentUser;  // HKEY_CURRENT_USER only
    std::string localMachine; // HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT
};
RegistryFiles registryFiles();

// Keys per root, names compared without regard to ASCII case; key paths use
// '\' and a key's parents exist with it. Safe to use from several threads.
class RegistryStore {
public:
    void clear();
    // Drops everything and reads the files (as the first open does).
    void reload();

    void createKey(HKEY root, std::string_view path);
    // Removes the key, its values and every key below it.
    bool removeKey(HKEY root, std::string_view path);
    // Creates the key when needed.
    void setValue(HKEY root, std::string_view path, std::string_view name, DWORD type, std::string_view data);
    void setString(HKEY root, std::string_view path, std::string_view name, std::string_view text);
    void setExpandString(HKEY root, std::string_view path, std::string_view name, std::string_view text);
    void setDword(HKEY root, std::string_view path, std::string_view name, DWORD value);
    void setBinary(HKEY root, std::string_view path, std::string_view name, std::string_view bytes);
    bool remove(HKEY root, std::string_view path, std::string_view name);

    bool hasKey(HKEY root, std::string_view path) const;
    std::optional<RegistryValue> value(HKEY root, std::string_view path, std::string_view name) const;

    // Reads .reg text (UTF-16LE with BOM, or UTF-8 with or without BOM) into
    // the store as far as it is valid. `roots` limits the roots it may fill.
    RegFileReport loadText(std::string_view bytes, unsigned roots = kAllRootBits);
    // Reads a file; a missing file reads as empty and is no fault. Faults
    // are reported with one line on standard error.
    RegFileReport loadFile(const std::string& path, unsigned roots);

private:
    struct Key {
        std::map<std::string, RegistryValue> values;  // by folded name
    };
    using KeyMap = std::map<std::string, Key>;  // by folded path

    KeyMap* rootKeys(HKEY root);
    const KeyMap* rootKeys(HKEY root) const;
    Key* ensureKeyLocked(KeyMap& keys, const std::string& folded);

    mutable std::recursive_mutex mutex_;
    KeyMap classesRoot_;
    KeyMap currentUser_;
    KeyMap localMachine_;
};

}  // namespace plat::win32
