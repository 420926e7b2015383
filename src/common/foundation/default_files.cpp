#include "common/foundation/default_files.h"

#include <cstdio>

#include "common/foundation/path_builder.h"

namespace {

// Opens <install>/defaultconfig/<id><extension> for binary reading.
std::FILE* openDefaultFile(const smart_string& installFolder, std::uint32_t algorithmId, const char* extension) {
    char name[32];
    std::snprintf(name, sizeof name, "%08x%s", algorithmId, extension);
    PathBuilder path;
    path.add(installFolder).add("/defaultconfig/").add(name);
    if (!path.ok()) return nullptr;
    return std::fopen(path.c_str(), "rb");
}

}  // namespace

std::uint32_t loadDefaultTaskScript(const smart_string& installFolder, std::uint32_t algorithmId, char* buffer,
                                    std::uint32_t size) {
    if (buffer == nullptr || size == 0) return 0;
    std::FILE* file = openDefaultFile(installFolder, algorithmId, ".evl");
    if (file == nullptr) return 0;
    std::size_t n = std::fread(buffer, 1, size - 1, file);
    std::fclose(file);
    buffer[n] = '\0';
    return static_cast<std::uint32_t>(n);
}

std::uint32_t loadDefaultConfig(const smart_string& installFolder, std::uint32_t algorithmId, void* buffer,
                                std::uint32_t size) {
    if (buffer == nullptr || size == 0) return 0;
    std::FILE* file = openDefaultFile(installFolder, algorithmId, ".yra");
    if (file == nullptr) return 0;
    std::size_t n = std::fread(buffer, 1, size, file);
    std::fclose(file);
    return static_cast<std::uint32_t>(n);
}
