// Walks arbitrary task scripts block by block: every header that parses
// gives a consistent record, which is encoded and rendered; a rendered
// field, line or flow/motion task parses back to the same type, id and
// reference. The input's tail also feeds the geometry renderers, the UTF-16
// encoder and the fragment-gap removal.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_check.h"
#include "common/share/vcd/metadata/fragment_gaps.h"
#include "common/share/vcd/task/geo_render.h"
#include "common/share/vcd/task/task_decoder.h"
#include "common/share/vcd/task/task_render.h"
#include "common/share/vcd/task/task_utilities.h"

namespace {

// Shared by the task and geometry renderers: each call overwrites the last text, so a result must
// be used before the next render.
char rendered[4096];

void checkRecord(const KIVTaskRecord& r) {
    check(r.nameLength <= KIVTaskRecord::maxName && r.optionsLength <= KIVTaskRecord::maxOptions);
    // With 10 bytes of options and a name length of 5, the size must be 10 + 5 + 8 = 23.
    check(r.size == r.optionsLength + r.nameLength + 8u);
    // The name length counts the terminator: "abc" has length 4, and 0 stands for no name at all.
    check(r.nameLength == 0 || std::strlen(r.name) == r.nameLength - 1u);
    check(r.flags == 0 || r.flags == KIVTaskRecord::bodyNotCommented);

    std::uint8_t encoded[512];
    BitWriter w(encoded, sizeof encoded);
    check(encodeTaskRecord(w, r));
    // The size leaves out the first four bytes written, so a record of size 23 ends at byte 27.
    check(w.bytePosition() == 4 + r.size);

    const int n = renderTask(r, rendered, sizeof rendered);
    check(n >= -1 && n < static_cast<int>(sizeof rendered));
    if (n <= 0) return;
    check(std::strlen(rendered) == static_cast<std::size_t>(n));
    // Only these four types are held to the round trip; for the others the check ends with the
    // length of the text.
    if (r.type != 1 && r.type != 2 && r.type != 40 && r.type != 42) return;
    KIVTaskRecord back;
    check(parseTaskHeader(back, rendered) == 0);
    check(back.type == r.type && back.id == r.id && back.reference == r.reference && back.flags == r.flags);
    // A block without a name is rendered with an empty one ("").
    check(back.nameLength == std::max<std::uint16_t>(r.nameLength, 1) && std::strcmp(back.name, r.name) == 0);
}

// Lays the input over a zeroed record, so short input leaves the rest zero. Bytes beyond the
// record replace the default range from the front, possibly only part of a float, and may form any
// bit pattern.
template <typename Record>
void geometry(const std::uint8_t* data, std::size_t size, int (*render)(const Record&, char*, std::size_t, float,
                                                                         float, float, float)) {
    Record record{};
    std::memcpy(&record, data, size < sizeof record ? size : sizeof record);
    float range[4] = {0, 0, 352, 288};
    if (size > sizeof record) std::memcpy(range, data + sizeof record, std::min(sizeof range, size - sizeof record));
    // Runs from 0 to 4095, so small and zero capacities are tried as well and the buffer is never
    // exceeded.
    const std::size_t capacity = size % sizeof rendered;
    const int n = render(record, rendered, capacity, range[0], range[1], range[2], range[3]);
    // With capacity 0 no count can be below it, so -1 is the only result that passes. The -1 test
    // comes first, which keeps strlen off a buffer the call may not have filled.
    check(n >= -1 && (n == -1 || (static_cast<std::size_t>(n) < capacity && std::strlen(rendered) == static_cast<std::size_t>(n))));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 16) return 0;
    std::vector<char> text(data, data + size);
    text.push_back('\0');

    C_KIVTaskDecoder decoder(text.data(), 0);
    int blocks = 0;
    while (blocks < 10000) {
        const bool parsed = decoder.nextTask();
        // The walk ends when there is no block text, not when a header fails to parse: such a
        // block is counted and passed over.
        if (decoder.taskText() == nullptr) break;
        ++blocks;
        if (parsed) checkRecord(decoder.taskRecord());
    }

    if (size >= 1) {
        switch (data[0] % 3) {
            case 0: geometry<KIVGeoField>(data + 1, size - 1, renderField); break;
            case 1: geometry<KIVGeoLine>(data + 1, size - 1, renderLine); break;
            default: geometry<KIVGeoRoute>(data + 1, size - 1, renderRoute); break;
        }
    }

    // The extra unit keeps a zero at the end: 5 input bytes give two copied units and a third that
    // stays 0.
    std::vector<char16_t> units(size / 2 + 1, 0);
    std::memcpy(units.data(), data, size / 2 * 2);
    char utf8[1024];
    // The last byte times 4 gives at most 1020, which fits the 1024-byte buffer.
    const std::uint32_t capacity = size == 0 ? 0 : data[size - 1] * 4u;
    const std::uint32_t n = utf16ToUtf8(utf8, capacity, units.data(), size % 2 == 1);
    check(capacity == 0 ? n == 0 : n < capacity && std::strlen(utf8) == n);

    if (size >= 2) {
        const std::uint32_t chunk = data[0] % 64;
        const std::uint32_t gap = data[1] % 8;
        std::vector<std::uint8_t> copy(data, data + size);
        std::vector<std::uint8_t> out(size);
        const std::int32_t left = removeFragmentGaps(copy.data(), static_cast<std::uint32_t>(size), out.data(), chunk, gap);
        // A chunk of 0 leaves the whole size as the result; any other chunk must end with 0.
        check(chunk == 0 ? left == static_cast<std::int32_t>(size) : left == 0);
        if (chunk != 0) {
            const std::uint32_t m = unfragmentedSize(static_cast<std::uint32_t>(size), chunk, gap);
            std::vector<std::uint8_t> again(fragmentedSize(m, chunk, gap));
            check(insertFragmentGaps(out.data(), m, again.data(), chunk, gap) == 0);
            std::vector<std::uint8_t> back(m);
            check(removeFragmentGaps(again.data(), static_cast<std::uint32_t>(again.size()), back.data(), chunk, gap) == 0);
            // Compared with the first gap-free output, not with the input, because the bytes that
            // stood in the input's gaps are gone after the first removal.
            check(std::memcmp(back.data(), out.data(), m) == 0);
        }
    }
    return 0;
}
