/*
 * Replaces whole groups of configuration tags in one configuration with those of another, working
 * on the three parts of each split configuration. A merge copies the destination's parts into a
 * scratch configuration, runs the selected groups there and copies the parts back once all have
 * passed. The group methods share mergeTags and differ only in the id table they pass. It works on
 * copies of its own, so calling a group method directly is all or nothing too.
 */
#include "common/share/vcd/config/config_merger.h"

#include <iterator>

#include "common/share/vcd/config/config_buffer_helpers.h"

namespace {

constexpr std::uint16_t kGroup1[] = {1, 18, 73, 78, 84, 49};
constexpr std::uint16_t kGroup2[] = {2, 3, 4, 5, 6, 7, 10, 11, 12, 4096, 4097, 17, 19, 13, 20, 21, 22, 23, 24, 257};
// Id 24 is also in kGroup2, so either group bit replaces it; with both set, the group 4 pass drops
// it and copies it again from the same source.
constexpr std::uint16_t kGroup4[] = {0,  36, 8,  9,  15, 14, 32, 24, 26, 27, 31, 28, 34, 35, 64,
                                     65, 66, 77, 67, 68, 69, 70, 71, 72, 74, 75, 39, 25, 37, 42,
                                     56, 85, 86, 89, 0xFF10, 0xFF11, 87, 90, 91, 92, 76, 273, 272};

// An index other than 0 or 1 gives part3, so callers keep i within 0..2.
C_KIVContainer* partOf(C_KIVSplitConfig& split, int i) {
    return i == 0 ? &split.part1 : i == 1 ? &split.part2 : &split.part3;
}

// One group into the three parts, on copies that replace the destination's
// parts only when all three succeed.
[[nodiscard]] bool mergeTags(C_KIVConfigChameleon& destination, const C_KIVConfigChameleon& source,
                             const std::uint16_t* ids,
                             std::uint32_t count) {
    if (destination.getVersion() != source.getVersion()) return false;
    C_KIVSplitConfig* to = destination.split();
    C_KIVSplitConfig* from = source.split();
    if (to == nullptr || from == nullptr) return false;
    C_KIVContainer merged[3];
    for (int i = 0; i < 3; ++i) {
        C_KIVContainer& part = merged[i];
        part = *partOf(*to, i);
        const C_KIVContainer& donor = *partOf(*from, i);
        if (donor.getVersion() != 0 && part.getVersion() == 0) {
            (void)writeVersion(part.buffer, KIVConfigPartSize, donor.getVersion());  // a whole part
        }
        // Dropping comes first so that a tag held by both sides is not there twice after the copy.
        // A group tag that the source part lacks is therefore gone from the result: if only the
        // destination has tag 18, merging group 1 removes it.
        if (!dropTags(part.buffer, KIVConfigPartSize, ids, count) ||
            !copyTags(part.buffer, KIVConfigPartSize, donor.buffer, KIVConfigPartSize, ids, count)) {
            return false;
        }
    }
    for (int i = 0; i < 3; ++i) *partOf(*to, i) = merged[i];
    return true;
}

}  // namespace

const std::uint16_t* kivConfigMergeGroupTags(std::uint32_t group, std::uint32_t& count) {
    switch (group) {
    case KIVConfigMergeGroup1:
        count = static_cast<std::uint32_t>(std::size(kGroup1));
        return kGroup1;
    case KIVConfigMergeGroup2:
        count = static_cast<std::uint32_t>(std::size(kGroup2));
        return kGroup2;
    case KIVConfigMergeGroup4:
        count = static_cast<std::uint32_t>(std::size(kGroup4));
        return kGroup4;
    default:
        count = 0;
        return nullptr;
    }
}

bool C_KIVConfigMerger::merge(C_KIVConfigChameleon& destination, const C_KIVConfigChameleon& source,
                              std::uint32_t groups) {
    if (destination.getVersion() != source.getVersion()) return false;
    // Other bits are ignored: groups = 8 succeeds and changes nothing, groups = 9 runs group 1
    // alone.
    if ((groups & (KIVConfigMergeGroup1 | KIVConfigMergeGroup2 | KIVConfigMergeGroup4)) == 0) return true;
    C_KIVSplitConfig* held = destination.split();
    if (held == nullptr) return false;
    // The groups run on a copy of the held parts, committed when all passed.
    C_KIVSplitConfig scratch;
    scratch.part1 = held->part1;
    scratch.part2 = held->part2;
    scratch.part3 = held->part3;
    C_KIVConfigChameleon view(&scratch);
    // With groups = 5, a failure in group 4 also discards what group 1 did, since both changed
    // only scratch.
    if ((groups & KIVConfigMergeGroup1) != 0 && !mergeGroup1(view, source)) return false;
    if ((groups & KIVConfigMergeGroup2) != 0 && !mergeGroup2(view, source)) return false;
    if ((groups & KIVConfigMergeGroup4) != 0 && !mergeGroup4(view, source)) return false;
    held->part1 = scratch.part1;
    held->part2 = scratch.part2;
    held->part3 = scratch.part3;
    return true;
}

bool C_KIVConfigMerger::mergeGroup1(C_KIVConfigChameleon& destination, const C_KIVConfigChameleon& source) {
    return mergeTags(destination, source, kGroup1, static_cast<std::uint32_t>(std::size(kGroup1)));
}

bool C_KIVConfigMerger::mergeGroup2(C_KIVConfigChameleon& destination, const C_KIVConfigChameleon& source) {
    return mergeTags(destination, source, kGroup2, static_cast<std::uint32_t>(std::size(kGroup2)));
}

bool C_KIVConfigMerger::mergeGroup4(C_KIVConfigChameleon& destination, const C_KIVConfigChameleon& source) {
    return mergeTags(destination, source, kGroup4, static_cast<std::uint32_t>(std::size(kGroup4)));
}
