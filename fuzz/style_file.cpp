// The style-file reader over arbitrary bytes: it either refuses the text or
// sets only opaque colours.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/ui/style/style_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    StyleValues values;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!readStyleText(text, values)) return 0;
    for (std::uint32_t c : values.colors)
        if (c != 0 && (c >> 24) != 0xFF) __builtin_trap();
    return 0;
}
