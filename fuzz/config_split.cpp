// Splits arbitrary blobs into configuration parts and joins them again. A
// blob joined in its tag-16 form must split into parts that join to the same
// bytes; a failed merge or part rewrite must leave its parts as they were.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "common/share/vcd/config/config_buffer_helpers.h"
#include "common/share/vcd/config/config_merger.h"
#include "common/share/vcd/config/config_split.h"
#include "common/share/vcd/config/used_tag_length.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// Whether the joined form of the split is the tag-16 form (part 1 alone and
// the variable part alone are joined as they are).
bool joinsEmbedded(const C_KIVSplitConfig& split) {
    const bool p1 = !C_KIVContainer::isAbsent(&split.part1);
    const bool p2 = !C_KIVContainer::isAbsent(&split.part2);
    const bool p3 = !C_KIVContainer::isAbsent(&split.part3);
    const bool variable =
        split.variablePart != nullptr && C_KIVCompoundConfig::variablePartLength(*split.variablePart) != 0;
    return p2 || p3 || (p1 && variable);
}

// A rewrite on a copy of the part: when it fails, the copy is unchanged.
template <typename Edit>
void rewrite(const C_KIVContainer& part, Edit&& edit) {
    C_KIVContainer copy = part;
    if (!edit(copy.buffer)) check(std::memcmp(copy.buffer, part.buffer, KIVConfigPartSize) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0x100000) return 0;
    const auto n = static_cast<std::uint32_t>(size);
    static C_KIVSplitConfig split;
    if (!split.load(data, n)) return 0;
    for (const C_KIVContainer* part : {&split.part1, &split.part2, &split.part3}) {
        const std::int32_t used = usedTagLength(part->buffer, KIVConfigPartSize);
        check(used == -1 || (used >= 4 && used <= static_cast<std::int32_t>(KIVConfigPartSize)));
    }

    C_KIVCompoundConfig* joined = C_KIVCompoundConfig::create(split);
    if (joined == nullptr) return 0;
    check(joined->length <= joined->capacity);
    if (joinsEmbedded(split)) {
        static C_KIVSplitConfig again;
        check(again.load(joined->data, joined->length));
        C_KIVCompoundConfig* rejoined = C_KIVCompoundConfig::create(again);
        check(rejoined != nullptr && rejoined->length == joined->length &&
              std::memcmp(rejoined->data, joined->data, joined->length) == 0);
        destroyKIVConfiguration(rejoined);
        again.clear();
    }
    destroyKIVConfiguration(joined);

    // Merging a configuration into itself keeps its tags of each group (in a
    // new order); a merge that fails changes nothing.
    static C_KIVSplitConfig held;
    held.part1 = split.part1;
    held.part2 = split.part2;
    held.part3 = split.part3;
    C_KIVConfigChameleon destination(&held);
    const C_KIVConfigChameleon source(&split);
    C_KIVConfigMerger merger;
    const std::uint32_t groups = size > 0 ? data[size - 1] & 7 : 7;
    if (!merger.merge(destination, source, groups)) {
        check(std::memcmp(held.part1.buffer, split.part1.buffer, KIVConfigPartSize) == 0);
        check(std::memcmp(held.part2.buffer, split.part2.buffer, KIVConfigPartSize) == 0);
    }

    rewrite(split.part1, [](std::uint8_t* p) { return tag1ToTag18(p, KIVConfigPartSize); });
    rewrite(split.part1, [](std::uint8_t* p) { return tag18ToLayout2(p, KIVConfigPartSize); });
    rewrite(split.part1, [](std::uint8_t* p) {
        std::uint8_t flags;
        return tag18Flags(p, KIVConfigPartSize, flags);
    });
    rewrite(split.part1, [](std::uint8_t* p) { return reencodeTag9(p, KIVConfigPartSize); });
    rewrite(split.part2, [](std::uint8_t* p) {
        static const std::uint8_t payload[] = {1, 2, 3};
        return setTag(p, KIVConfigPartSize, 24, payload, 3);
    });
    rewrite(split.part2, [](std::uint8_t* p) {
        static const KIVConfigTagLength pairs[] = {{24, 1}, {17, 4}};
        return truncateTags(p, KIVConfigPartSize, pairs, 2);
    });
    split.clear();
    held.clear();
    return 0;
}
