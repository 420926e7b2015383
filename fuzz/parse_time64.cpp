// parseTime64 over arbitrary text; the result must format without fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/foundation/time64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    Time64 t = parseTime64(text.c_str());
    char narrow[32];
    formatTime64(t, narrow, sizeof narrow);
    formatTime64AsLocal(t, narrow, sizeof narrow);
    char16_t wide[32];
    formatTime64AsLocalW(t, wide, 32);
    return 0;
}
