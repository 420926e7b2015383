#include "common/foundation/file_version.h"

#include <cstdio>
#include <cstring>

#include "common/foundation/path_builder.h"
#include "common/foundation/tracked_memory.h"
#include "platform/win32/win32.h"

namespace {
constexpr const char* kSource = "src/common/foundation/file_version";
}  // namespace

smart_string getFileVersionString(const smart_string& folder, const smart_string& fileName) {
    smart_string result;
    result.reserve(128);
    result.setGrowStep(1024);
    PathBuilder path;
    path.add(folder).add("/").add(fileName);
    if (!path.ok()) return result;
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    if (size == 0) return result;
    void* block = trackedAlloc(kSource, __LINE__, size, 8);
    if (block == nullptr) return result;
    if (GetFileVersionInfoA(path.c_str(), handle, size, block)) {
        void* info = nullptr;
        UINT length = 0;
        if (!VerQueryValueA(block, "\\", &info, &length)) {
            (void)result.append("devel", 5);  // empty without memory, as on the other failures
        } else if (length >= sizeof(VS_FIXEDFILEINFO)) {
            VS_FIXEDFILEINFO fixed;
            std::memcpy(&fixed, info, sizeof fixed);
            if (fixed.dwSignature == VS_FFI_SIGNATURE) {
                char text[48];
                int n = std::snprintf(text, sizeof text, "%u.%u.%u.%u", fixed.dwFileVersionMS >> 16,
                                      fixed.dwFileVersionMS & 0xFFFF, fixed.dwFileVersionLS >> 16,
                                      fixed.dwFileVersionLS & 0xFFFF);
                if (n > 0) (void)result.append(text, static_cast<std::uint32_t>(n));
            }
        }
    }
    trackedFree(kSource, __LINE__, block);
    return result;
}
