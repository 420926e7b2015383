// The conversions of the version steps, each a sequence of the operations
// of config_buffer_helpers.h and config_conversion_steps.h on scratch
// copies of the parts (see editKIVConfigParts).
#include <cstdint>

#include "common/share/vcd/config/config_buffer_helpers.h"
#include "common/share/vcd/config/versions/config_conversion_steps.h"
#include "common/share/vcd/config/versions/config_version_manager.h"
#include "common/share/vcd/metadata/kavrel_format.h"

namespace {

constexpr std::uint32_t kPart = KIVConfigPartSize;

[[nodiscard]] bool version(std::uint8_t* part, std::uint32_t v) { return writeVersion(part, kPart, v); }

[[nodiscard]] bool dropTags15And14(std::uint8_t* part) {
    static constexpr std::uint16_t kIds[] = {15, 14};
    return dropTags(part, kPart, kIds, 2);
}

template <std::size_t N>
bool append(std::uint8_t* part, std::uint16_t id, const std::uint8_t (&payload)[N]) {
    return kivAppendTag(part, id, payload, N);
}

template <std::size_t N>
bool set(std::uint8_t* part, std::uint16_t id, const std::uint8_t (&payload)[N]) {
    return setTag(part, kPart, id, payload, N);
}

constexpr std::uint8_t kTag9Short[] = {0xC0, 0x00, 0x14};
constexpr std::uint8_t kTag9[] = {0xC0, 0x00, 0x14, 0x00};
constexpr std::uint8_t kTag9Plain[] = {0x00, 0x00, 0x14, 0x00};
constexpr std::uint8_t kTag13[] = {0x00, 0x01, 0x00};
constexpr std::uint8_t kTag24[] = {0x0C, 0x11};

// The names of the operations, as a failure reports them.
constexpr const char* kAppendTag9 = "appending tag 9: part 1 is full";
constexpr const char* kAppendTag13 = "appending tag 13: part 1 is full";
constexpr const char* kTag1ToTag18 = "tag 1 to tag 18: no tag 18 and no tag 1 of at most 128 bytes with a tag 0 or 8";
constexpr const char* kTag18Flags = "tag 18 flags: no tag 18 of at most 128 bytes";
constexpr const char* kTag18Layout2 = "tag 18 to layout 2: no tag 18 of at most 128 bytes";
constexpr const char* kResetGrid = "reset tag 18 grid: no tag 18 that reads, or no room";
constexpr const char* kOldRules = "script conversion: the old rule tags do not convert into a task script that fits";
constexpr const char* kScenePart2 = "tags 0 and 23 into part 2: part 2 is full";
constexpr const char* kTag0ToTag36Part1 = "tag 0 to tag 36 of part 1: no tag 0 that reads, or no room";
constexpr const char* kTag0ToTag36Part2 = "tag 0 to tag 36 of part 2: no tag 0 that reads, or no room";

// Tag 1 as tag 18, then tag 18's flag rewrite (its flag byte is not kept).
bool tag1ToFlaggedTag18(KIVConversionParts& p) {
    std::uint8_t flags;
    return p.operation(tag1ToTag18(p.part1, kPart), kTag1ToTag18) &&
           p.operation(tag18Flags(p.part1, kPart, flags), kTag18Flags);
}

// Scene tag 0 as tag 36 and tag 9 in its current layout; part 2's scene too.
[[nodiscard]] bool kavrel55Scene(KIVConversionParts& p, std::uint32_t target) {
    return version(p.part1, target) && p.operation(tag0ToTag36(p.part1, kPart), kTag0ToTag36Part1) &&
           p.operation(reencodeTag9(p.part1, kPart), "re-encode tag 9: no tag 9 that reads, or no room") &&
           (!p.part2Present() || p.operation(tag0ToTag36(p.part2, kPart), kTag0ToTag36Part2));
}

// From the fixed format of the step's source version.
[[nodiscard]] bool resolutionIndependent(C_KIVConfigChameleon& c, std::uint32_t source, std::uint32_t target, const char** failure) {
    const KavrelFormat format(source);
    return editKIVConfigParts(
        c,
        [&](KIVConversionParts& p) {
            return p.operation(kivToResolutionIndependence(p, target, static_cast<std::uint32_t>(format.width),
                                                           static_cast<std::uint32_t>(format.height)),
                               "to resolution independence: the source format has no size");
        },
        failure);
}

[[nodiscard]] bool reencode610(C_KIVConfigChameleon& c, std::uint32_t target, const char** failure) {
    return editKIVConfigParts(
        c,
        [&](KIVConversionParts& p) {
            return p.operation(kivReencodeFor610(p.part1, target),
                               "re-encode for 6.10: a tag 68 or 73 that does not read, or no room");
        },
        failure);
}

[[nodiscard]] bool regridMotion8(C_KIVConfigChameleon& c, std::uint32_t target, std::uint32_t variant, const char** failure) {
    return editKIVConfigParts(
        c,
        [&](KIVConversionParts& p) {
            kivClearPart(p.part2);
            return version(p.part1, target) &&
                   p.operation(regridTags8And18(p.part1, kPart, variant << 8), "re-grid tags 8 and 18: a rewritten tag does not fit");
        },
        failure);
}

}  // namespace

// --- kavrel ------------------------------------------------------------------

bool kavrel1_1_to_kavrel1_2::convert(C_KIVConfigChameleon& c) {
    return editKIVConfigParts(
        c,
        [&](KIVConversionParts& p) {
            kivClearPart(p.part2);
            return version(p.part1, targetVersion) && dropTags15And14(p.part1) && tag1ToFlaggedTag18(p);
        },
        &failedOperation_);
}

bool kavrel1_1_to_kavrel2_1::convert(C_KIVConfigChameleon& c) {
    return editKIVConfigParts(
        c,
        [&](KIVConversionParts& p) {
            kivClearPart(p.part2);
            return version(p.part1, targetVersion) && dropTags15And14(p.part1) &&
                   p.operation(append(p.part1, 9, kTag9Short), kAppendTag9) &&
                   p.operation(append(p.part1, 13, kTag13), kAppendTag13);
        },
        &failedOperation_);
}

bool kavrel1_2_to_kavrel1_3::convert(C_KIVConfigChameleon& c) {
    return editKIVConfigParts(
        c,
        [&](KIVConversionParts& p) {
            kivClearPart(p.part2);
            return version(p.part1, targetVersion) && dropTags15And14(p.part1) &&
                   p.operation(tag1ToTag18(p.part1, kPart), kTag1ToTag18) &&
                   p.operation(tag18ToLayout2(p.part1, kPart), kTag18Layout2);
        },
        &failedOperation_);
}

bool kavrel1_3_to_kavrel4::convert(C_KIVConfigChameleon& c) {
    return editKIVConfigParts(
        c,
        [&](KIVConversionParts& p) {
            return p.operation(kivConvertOldRules(p), kOldRules) && version(p.part1, targetVersion) &&
                   kivDropOldRuleTags(p.part1) && p.operation(append(p.part1, 9, kTag9), kAppendTag9) &&
                   p.operation(append(p.part1, 13, kTag13), kAppendTag13) &&
                   p.operation(append(p.part1, 24, kTag24), "appending tag 24: part 1 is full");
        },
        &failedOperation_);
}

bool kavrel2_to_kavrel3::convert(C_KIVConfigChameleon& c) {
    return editKIVConfigParts(
        c,
        [&](KIVConversionParts& p) {
            return p.operation(kivConvertOldRules(p), kOldRules) && version(p.part1, targetVersion) &&
                   kivDropOldRuleTags(p.part1) && tag1ToFlaggedTag18(p) &&
                   p.operation(set(p.part1, 9, kTag9Plain), "set tag 9: a longer tag 9, or no room");
        },
        &failedOperation_);
}

bool kavrel3_to_kavrel35::convert(C_KIVConfigChameleon& c) {
    return editKIVConfigParts(
        c,
        [&](KIVConversionParts& p) {
            return version(p.part1, targetVersion) && p.operation(kivShareSceneWithPart2(p, 0x08000001), kScenePart2);
        },
        &failedOperation_);
}

bool kavrel35_to_kavrel4::convert(C_KIVConfigChameleon& c) {
    return editKIVConfigParts(
        c,
        [&](KIVConversionParts& p) {
            return version(p.part1, targetVersion) && p.operation(tag18ToLayout2(p.part1, kPart), kTag18Layout2) &&
                   p.operation(set(p.part1, 24, kTag24), "set tag 24: a longer tag 24, or no room") &&
                   p.operation(kivShareSceneWithPart2(p, 0x08000102), kScenePart2);
        },
        &failedOperation_);
}

bool kavrel4_to_kavrel4_2::convert(C_KIVConfigChameleon& c) {
    return editKIVConfigParts(
        c,
        [&](KIVConversionParts& p) {
            return version(p.part1, targetVersion) && p.operation(resetTag18Grid(p.part1, kPart), kResetGrid) &&
                   p.operation(kivShareSceneWithPart2(p, 0x08000101), kScenePart2);
        },
        &failedOperation_);
}

bool kavrel45_to_kavrel55_Pal::convert(C_KIVConfigChameleon& c) {
    return editKIVConfigParts(c, [&](KIVConversionParts& p) { return kavrel55Scene(p, targetVersion); },
                              &failedOperation_);
}

bool kavrel45_to_kavrel55_Ntsc::convert(C_KIVConfigChameleon& c) {
    return editKIVConfigParts(c, [&](KIVConversionParts& p) { return kavrel55Scene(p, targetVersion); },
                              &failedOperation_);
}

bool kavrel45_to_kavrel55_Hd::convert(C_KIVConfigChameleon& c) {
    return editKIVConfigParts(c, [&](KIVConversionParts& p) { return kavrel55Scene(p, targetVersion); },
                              &failedOperation_);
}

bool kavrel45_to_kavrel55_Tolun::convert(C_KIVConfigChameleon& c) {
    return editKIVConfigParts(c, [&](KIVConversionParts& p) { return kavrel55Scene(p, targetVersion); },
                              &failedOperation_);
}

bool kavrel590_to_kavrel610::convert(C_KIVConfigChameleon& c) {
    return resolutionIndependent(c, sourceVersion, targetVersion, &failedOperation_);
}

bool kavrel590_to_kavrel610RGX6::convert(C_KIVConfigChameleon& c) {
    return resolutionIndependent(c, sourceVersion, targetVersion, &failedOperation_);
}

bool kavrel600_to_kavrel610RGX6::convert(C_KIVConfigChameleon& c) {
    return reencode610(c, targetVersion, &failedOperation_);
}

bool kavrel630_to_kavrel760::convert(C_KIVConfigChameleon& c) {
    return editKIVConfigParts(
        c,
        [&](KIVConversionParts& p) {
            return version(p.part1, targetVersion) &&
                   p.operation(kivMarkOldAggregationTime(p),
                               "old aggregation time: a script that does not read or fit");
        },
        &failedOperation_);
}

// --- flow ----------------------------------------------------------------------

bool flow4_to_flow4_2::convert(C_KIVConfigChameleon& c) {
    return editKIVConfigParts(
        c,
        [&](KIVConversionParts& p) {
            return version(p.part1, targetVersion) && p.operation(resetTag18Grid(p.part1, kPart), kResetGrid) &&
                   p.operation(kivShareSceneWithPart2(p, 0x08000101), kScenePart2);
        },
        &failedOperation_);
}

bool flow4_2_to_flow45_Pal::convert(C_KIVConfigChameleon& c) {
    return editKIVConfigParts(c, [&](KIVConversionParts& p) { return version(p.part1, targetVersion); },
                              &failedOperation_);
}

bool flow590_to_flow610::convert(C_KIVConfigChameleon& c) {
    return resolutionIndependent(c, sourceVersion, targetVersion, &failedOperation_);
}

bool flow600_to_flow610::convert(C_KIVConfigChameleon& c) { return reencode610(c, targetVersion, &failedOperation_); }

// --- motion --------------------------------------------------------------------

bool motion4_to_motion5::convert(C_KIVConfigChameleon& c) {
    return editKIVConfigParts(
        c,
        [&](KIVConversionParts& p) {
            kivClearPart(p.part2);
            return version(p.part1, targetVersion) && tag1ToFlaggedTag18(p);
        },
        &failedOperation_);
}

bool motion5_to_motion6::convert(C_KIVConfigChameleon& c) {
    return editKIVConfigParts(
        c,
        [&](KIVConversionParts& p) {
            kivClearPart(p.part2);
            return version(p.part1, targetVersion) && p.operation(tag18ToLayout2(p.part1, kPart), kTag18Layout2);
        },
        &failedOperation_);
}

bool motion6_to_motion7::convert(C_KIVConfigChameleon& c) {
    return editKIVConfigParts(
        c,
        [&](KIVConversionParts& p) {
            kivClearPart(p.part2);
            return p.operation(resetTag18Grid(p.part1, kPart), kResetGrid) && version(p.part1, targetVersion) &&
                   p.operation(tag18ToLayout2(p.part1, kPart), kTag18Layout2);
        },
        &failedOperation_);
}

bool motion6_to_motion8NTSC::convert(C_KIVConfigChameleon& c) {
    return regridMotion8(c, targetVersion, 1, &failedOperation_);
}

bool motion6_to_motion8VGA::convert(C_KIVConfigChameleon& c) {
    return regridMotion8(c, targetVersion, 2, &failedOperation_);
}

bool motion6_to_motion8HD::convert(C_KIVConfigChameleon& c) {
    return regridMotion8(c, targetVersion, 5, &failedOperation_);
}

bool motion590_to_motion610::convert(C_KIVConfigChameleon& c) {
    return resolutionIndependent(c, sourceVersion, targetVersion, &failedOperation_);
}

bool motion550QQVGA_to_motion610::convert(C_KIVConfigChameleon& c) {
    return resolutionIndependent(c, sourceVersion, targetVersion, &failedOperation_);
}

bool motion550QQQHD_to_motion610::convert(C_KIVConfigChameleon& c) {
    return resolutionIndependent(c, sourceVersion, targetVersion, &failedOperation_);
}

bool motion560PAL_to_motion610::convert(C_KIVConfigChameleon& c) {
    return resolutionIndependent(c, sourceVersion, targetVersion, &failedOperation_);
}

bool motion560NTSC_to_motion610::convert(C_KIVConfigChameleon& c) {
    return resolutionIndependent(c, sourceVersion, targetVersion, &failedOperation_);
}

bool motion600_to_motion610::convert(C_KIVConfigChameleon& c) {
    return reencode610(c, targetVersion, &failedOperation_);
}
