#pragma once
// Registry values of the foundation library, looked up under the three
// roots in order; the first root that has the value with its type wins.

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/win32/win32.h"

struct RegistryRootEntry {
    HKEY root;
    const char* path;
};
using RegistryRootTable = std::array<RegistryRootEntry, 3>;

// The program-wide table of roots: the per-user key first, then the
// machine-wide key without and with version number.
const RegistryRootTable& registryRoots();

// "KivLogPath" and "KivPluginPathOverride" as REG_SZ into buffer (size in
// bytes, the text always terminated); empty text when no root has it.
char* readRegistryLogPath(char* buffer, std::size_t size);
char* readRegistryPluginPathOverride(char* buffer, std::size_t size);
// "KivLogLevel" as a 4-byte REG_DWORD; 0 when no root has it.
std::uint32_t readRegistryLogLevel();
