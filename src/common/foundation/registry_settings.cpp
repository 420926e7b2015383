// Interim: no registry layer yet, every value is absent.
#include "common/foundation/registry_settings.h"

char* readRegistryLogPath(char* buffer, std::size_t size) {
    if (size > 0) buffer[0] = '\0';
    return buffer;
}

char* readRegistryPluginPathOverride(char* buffer, std::size_t size) {
    if (size > 0) buffer[0] = '\0';
    return buffer;
}

std::uint32_t readRegistryLogLevel() { return 0; }
