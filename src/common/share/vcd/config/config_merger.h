#pragma once
// Copies selected groups of tags from one configuration into another of the
// same version, part by part (parts 1, 2 and 3 of the two views' split
// configurations).

#include <cstdint>

#include "common/share/vcd/config/config_split.h"

// Group bits of merge.
inline constexpr std::uint32_t KIVConfigMergeGroup1 = 1;
inline constexpr std::uint32_t KIVConfigMergeGroup2 = 2;
inline constexpr std::uint32_t KIVConfigMergeGroup4 = 4;

class C_KIVConfigMerger {
public:
    virtual ~C_KIVConfigMerger() = default;

    // Runs the group operations of the bits set, in the order 1, 2, 4. False
    // when the views' versions differ or a group fails; the destination then
    // stays as it was.
    [[nodiscard]] virtual bool merge(C_KIVConfigChameleon& destination, const C_KIVConfigChameleon& source,
                                     std::uint32_t groups);
    // In each part: a destination part of version 0 takes the source part's
    // version word, the group's tags are dropped from it and the source
    // part's tags of the group appended. False, changing nothing, when the
    // versions differ, a view has no split configuration or the tags do not
    // fit.
    [[nodiscard]] virtual bool mergeGroup1(C_KIVConfigChameleon& destination, const C_KIVConfigChameleon& source);
    [[nodiscard]] virtual bool mergeGroup2(C_KIVConfigChameleon& destination, const C_KIVConfigChameleon& source);
    [[nodiscard]] virtual bool mergeGroup4(C_KIVConfigChameleon& destination, const C_KIVConfigChameleon& source);
};

// The tag ids of merge group 1, 2 or 4 (count 0 for another value).
const std::uint16_t* kivConfigMergeGroupTags(std::uint32_t group, std::uint32_t& count);
