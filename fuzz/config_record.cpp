// Loads arbitrary blobs into the configuration record and stores them again.
// Two rounds through the record settle a configuration: what the second
// round stores, a third stores to the same bytes. (One round is not always
// enough: a part-2 tag of an id that part 1 stores typed makes part 1 store
// it from the record's values, and that tag may read differently the next
// time.) A store that fails leaves the parts as they were. Left out are blobs that do not survive the
// split and join themselves: a part that holds a tag 16 (kept raw, but read
// as parts when it stands alone) and a main version that the split does not
// route to part 1.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "common/share/vcd/config/config_data_base.h"

namespace {

bool routable(std::uint32_t version) {
    const std::uint32_t top = version >> 24;
    if (top == 0x80 || (version >> 16) == 0x0800) return true;
    return (top == 0x00 || top == 0xB0) && ((version >> 16) & 0xFF) != 0;
}

void check(bool condition) {
    if (!condition) std::abort();
}

std::vector<std::uint8_t> configuration(const ConfigDataBase& record) {
    std::vector<std::uint8_t> out(record.configurationSize());
    check(record.getConfiguration(out.data(), static_cast<std::uint32_t>(out.size())) == out.size());
    return out;
}

// Loaded and stored; false when the record refused or did not store.
bool storedAgain(const std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out) {
    auto record = std::make_unique<ConfigDataBase>();
    if (!record->setSplitConfiguration(in.data(), static_cast<std::uint32_t>(in.size())) || !record->load()) {
        return false;
    }
    if (record->getOption(16) || !routable(record->version)) return false;
    const std::vector<std::uint8_t> before = configuration(*record);
    if (!record->store()) {
        check(configuration(*record) == before);
        return false;
    }
    out = configuration(*record);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0x10000) return 0;
    const std::vector<std::uint8_t> blob(data, data + size);
    std::vector<std::uint8_t> once;
    if (!storedAgain(blob, once) || once.empty()) return 0;
    std::vector<std::uint8_t> twice;
    if (!storedAgain(once, twice) || twice.empty()) return 0;
    std::vector<std::uint8_t> thrice;
    check(storedAgain(twice, thrice));
    check(thrice == twice);
    return 0;
}
