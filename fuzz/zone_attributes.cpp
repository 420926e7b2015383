// Zone attribute blocks as a camera may send them, then a script of
// changes. Input: the count byte, 64 area bytes, then operations of three
// bytes (operation, tag, length) and the value bytes. The area lives in an
// exactly sized heap block, so a read or write past it is caught by
// AddressSanitizer. Every change must keep a damaged block as it was, leave
// an undamaged block undamaged, and a set value must read back.

#include <cstdint>
#include <cstring>
#include <memory>

#include "common/share/vcd/config/zone_attributes.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kBlock = 1 + ZoneAttributes::kAreaSize;
    if (size < kBlock) return 0;
    std::uint8_t count = data[0];
    auto area = std::make_unique<std::uint8_t[]>(ZoneAttributes::kAreaSize);
    std::memcpy(area.get(), data + 1, ZoneAttributes::kAreaSize);
    ZoneAttributes block(count, area.get());
    for (std::uint8_t tag = 0; tag < 16; ++tag) (void)block.find(tag);
    check(block.usedBytes() <= ZoneAttributes::kAreaSize);

    std::size_t at = kBlock;
    while (at + 3 <= size) {
        const std::uint8_t op = data[at] % 4;
        const std::uint8_t tag = data[at + 1];
        const std::uint8_t length = data[at + 2] % 17;
        at += 3;
        const bool damaged = block.damaged();
        const bool had = block.find(tag).found != ZoneAttributes::Found::no;
        const std::uint8_t countBefore = count;
        std::uint8_t before[ZoneAttributes::kAreaSize];
        std::memcpy(before, area.get(), sizeof before);
        std::uint32_t value = 0;
        for (int i = 0; i < 4 && at < size; ++i) value = (value << 8) | data[at++];
        bool done = false;
        switch (op) {
        case 0:
            done = block.set(tag, value, length);
            if (done && !had) {
                // A new entry: it is the first of its tag and reads back.
                const ZoneAttributes::Lookup l = block.find(tag);
                check(l.found == ZoneAttributes::Found::yes);
                const std::uint32_t n = length == 0 ? 4 : length;
                const std::uint32_t mask = n >= 4 ? 0xFFFFFFFFu : (1u << (8 * n)) - 1;
                check(l.value == (value & mask));
            }
            break;
        case 1: {
            ZoneAttributes::Entry e;
            e.tag = tag;
            e.length = length;
            done = block.put(e);
            break;
        }
        case 2: {
            ZoneAttributes::Entry e;
            e.tag = tag;
            e.length = length;
            done = block.append(e);
            break;
        }
        default:
            done = block.remove(tag);
            break;
        }
        if (damaged || !done) {
            check(count == countBefore);
            check(std::memcmp(before, area.get(), sizeof before) == 0);
        } else {
            check(!block.damaged());
        }
        if (op == 2 && done) check(count <= ZoneAttributes::kMaxEntries);
    }
    return 0;
}
