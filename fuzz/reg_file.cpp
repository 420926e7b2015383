// The .reg reader over arbitrary bytes, into a store of its own; whatever it
// kept must be readable back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/win32/base/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plat::win32::RegistryStore store;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    plat::win32::RegFileReport report = store.loadText(bytes);
    if (!report.complete && report.problem.empty()) __builtin_trap();
    store.value(HKEY_CURRENT_USER, "Software\\Ostrel\\KIV", "KivLogPath");
    store.loadText(bytes, plat::win32::kCurrentUserBit);
    return 0;
}
