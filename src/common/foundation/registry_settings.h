#pragma once
// Registry values of the foundation library, looked up under the three
// roots in order; the first root that has the value with its type wins.

#include <cstddef>
#include <cstdint>

char* readRegistryLogPath(char* buffer, std::size_t size);
char* readRegistryPluginPathOverride(char* buffer, std::size_t size);
std::uint32_t readRegistryLogLevel();
