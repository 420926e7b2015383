// Reads a serialised wide string from arbitrary bytes; whatever is accepted
// must write back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/foundation/bit_reader.h"
#include "common/foundation/bit_writer.h"
#include "common/foundation/smart_wstring.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0x7FFFFFFF) return 0;
    BitReader reader(data, static_cast<std::uint32_t>(size));
    smart_wstring text;
    bool ok = text.readFrom(reader);
    // The terminator must be in place even after a refused read, so this comes before the test of
    // ok.
    if (text.c_str()[text.length()] != 0) std::abort();
    if (!ok) return 0;
    std::uint32_t used = reader.bytePosition();
    // Four bytes precede the text and each unit takes two: 3 units use 10 bytes.
    if (used != 4 + 2 * text.length() || used > size) std::abort();
    std::vector<std::uint8_t> again(used);
    // The writer gets exactly the bytes that were read, leaving no room for a longer form.
    BitWriter writer(again.data(), used);
    if (!text.writeTo(writer) || std::memcmp(again.data(), data, used) != 0) std::abort();
    smart_wstring copy = text;
    if (copy.compare(text) != 0 || !copy.matches(text, 0)) std::abort();
    return 0;
}
