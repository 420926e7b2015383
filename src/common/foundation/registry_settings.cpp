#include "common/foundation/registry_settings.h"

#include <algorithm>

namespace {

// Text of the first root that has `name` as REG_SZ. A value of another
// type, or too long for the buffer, counts as absent there.
char* readString(const char* name, char* buffer, std::size_t size) {
    if (buffer == nullptr || size == 0) return buffer;
    buffer[0] = '\0';
    DWORD room = static_cast<DWORD>(std::min<std::size_t>(size, 0xFFFFFFFFu));
    for (const RegistryRootEntry& entry : registryRoots()) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(entry.root, entry.path, 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
        DWORD type = REG_NONE;
        DWORD bytes = room;
        LONG result = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes);
        RegCloseKey(key);
        if (result == ERROR_SUCCESS && type == REG_SZ) {
            // Terminated even should the stored data lack its zero.
            buffer[bytes == 0 ? 0 : std::min<std::size_t>(bytes, room) - 1] = '\0';
            return buffer;
        }
        buffer[0] = '\0';
    }
    return buffer;
}

}  // namespace

const RegistryRootTable& registryRoots() {
    static const RegistryRootTable table = {{
        {HKEY_CURRENT_USER, "Software\\Ostrel\\KIV"},
        {HKEY_LOCAL_MACHINE, "Software\\Ostrel\\Lumora"},
        {HKEY_LOCAL_MACHINE, "Software\\Ostrel\\Lumora5"},
    }};
    return table;
}

char* readRegistryLogPath(char* buffer, std::size_t size) { return readString("KivLogPath", buffer, size); }

char* readRegistryPluginPathOverride(char* buffer, std::size_t size) {
    return readString("KivPluginPathOverride", buffer, size);
}

std::uint32_t readRegistryLogLevel() {
    for (const RegistryRootEntry& entry : registryRoots()) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(entry.root, entry.path, 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
        BYTE value[4] = {};
        DWORD type = REG_NONE;
        DWORD bytes = sizeof value;
        LONG result = RegQueryValueExA(key, "KivLogLevel", nullptr, &type, value, &bytes);
        RegCloseKey(key);
        if (result == ERROR_SUCCESS && type == REG_DWORD && bytes == 4)
            return static_cast<std::uint32_t>(value[0]) | static_cast<std::uint32_t>(value[1]) << 8 |
                   static_cast<std::uint32_t>(value[2]) << 16 | static_cast<std::uint32_t>(value[3]) << 24;
    }
    return 0;
}
