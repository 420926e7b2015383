// The conversions of the version steps, each a sequence of the operations
// of config_buffer_helpers.h and config_conversion_steps.h on scratch
// copies of the parts (see editKIVConfigParts).
#include <cstdint>

#include "common/share/vcd/config/config_buffer_helpers.h"
#include "common/share/vcd/config/config_conversion_steps.h"
#include "common/share/vcd/config/config_version_manager.h"
#include "common/share/vcd/metadata/kavrel_format.h"

namespace {

constexpr std::uint32_t kPart = KIVConfigPartSize;

// Only the first four bytes change, so the tag edits that follow in a chain still find the tags
// where they were.
[[nodiscard]] bool version(std::uint8_t* part, std::uint32_t v) { return writeVersion(part, kPart, v); }

[[nodiscard]] bool dropTags15And14(std::uint8_t* part) {
    static constexpr std::uint16_t kIds[] = {15, 14};
    // The 2 is the number of ids in kIds and has to grow with that list, because the helper
    // receives a bare pointer.
    return dropTags(part, kPart, kIds, 2);
}

// The payload length is deduced from the array, so a table can change its size without a separate
// count to keep in step. The tables hold the payload alone, without a tag header.
template <std::size_t N>
bool append(std::uint8_t* part, std::uint16_t id, const std::uint8_t (&payload)[N]) {
    return kivAppendTag(part, id, payload, N);
}

// Unlike append, this replaces a tag of the same id that is already there. It inherits setTag's
// limit: a present tag with a longer payload makes it fail, so a six-byte tag 9 cannot be replaced
// by the four bytes of kTag9Plain.
template <std::size_t N>
bool set(std::uint8_t* part, std::uint16_t id, const std::uint8_t (&payload)[N]) {
    return setTag(part, kPart, id, payload, N);
}

constexpr std::uint8_t kTag9Short[] = {0xC0, 0x00, 0x14};
constexpr std::uint8_t kTag9[] = {0xC0, 0x00, 0x14, 0x00};
constexpr std::uint8_t kTag9Plain[] = {0x00, 0x00, 0x14, 0x00};
constexpr std::uint8_t kTag13[] = {0x00, 0x01, 0x00};
constexpr std::uint8_t kTag24[] = {0x0C, 0x11};

// Scene tag 0 as tag 36 and tag 9 in its current layout; part 2's scene too.
[[nodiscard]] bool kavrel55Scene(KIVConversionParts& p, std::uint32_t target) {
    return version(p.part1, target) && tag0ToTag36(p.part1, kPart) && reencodeTag9(p.part1, kPart) &&
           (!p.part2Present() || tag0ToTag36(p.part2, kPart));
}

// From the fixed format of the step's source version.
[[nodiscard]] bool resolutionIndependent(C_KIVConfigChameleon& c, std::uint32_t source, std::uint32_t target) {
    // The size is looked up by the source version, since that version implied the frame size. The
    // target no longer does, so the width and height must be handed on explicitly.
    const KavrelFormat format(source);
    return editKIVConfigParts(c, [&](KIVConversionParts& p) {
        return kivToResolutionIndependence(p, target, static_cast<std::uint32_t>(format.width),
                                           static_cast<std::uint32_t>(format.height));
    });
}

// Part 2 is not handed to the re-encoding, so this step leaves its bytes alone.
[[nodiscard]] bool reencode610(C_KIVConfigChameleon& c, std::uint32_t target) {
    return editKIVConfigParts(c, [&](KIVConversionParts& p) { return kivReencodeFor610(p.part1, target); });
}

// The variant becomes the format id by a shift of 8 bits: 1 gives 0x100, 2 gives 0x200 and 5 gives
// 0x500. A part with neither tag 8 nor tag 18 still succeeds with just the new version, but a mask
// that cannot be regridded fails the step.
[[nodiscard]] bool regridMotion8(C_KIVConfigChameleon& c, std::uint32_t target, std::uint32_t variant) {
    return editKIVConfigParts(c, [&](KIVConversionParts& p) {
        kivClearPart(p.part2);
        return version(p.part1, target) && regridTags8And18(p.part1, kPart, variant << 8);
    });
}

}  // namespace

// --- kavrel ------------------------------------------------------------------

bool kavrel1_1_to_kavrel1_2::convert(C_KIVConfigChameleon& c) {
    // The && chains in these steps run from left to right and stop at the first operation that
    // fails, so the written order is the order of the edits. A chain that stops midway leaves a
    // half-edited part, which is why the work is done on scratch copies.
    return editKIVConfigParts(c, [&](KIVConversionParts& p) {
        kivClearPart(p.part2);
        return version(p.part1, targetVersion) && dropTags15And14(p.part1) && kivTag1ToFlaggedTag18(p.part1);
    });
}

bool kavrel1_1_to_kavrel2_1::convert(C_KIVConfigChameleon& c) {
    return editKIVConfigParts(c, [&](KIVConversionParts& p) {
        kivClearPart(p.part2);
        return version(p.part1, targetVersion) && dropTags15And14(p.part1) && append(p.part1, 9, kTag9Short) &&
               append(p.part1, 13, kTag13);
    });
}

// Tag 18 has to exist before its layout can change: tag1ToTag18 creates it, or only drops tag 1
// when a tag 18 is already there, and tag18ToLayout2 would fail without one. The second layout is
// one byte longer: a payload 1, 5, 7, 9 becomes 2, 5, 0, 7, 9.
bool kavrel1_2_to_kavrel1_3::convert(C_KIVConfigChameleon& c) {
    return editKIVConfigParts(c, [&](KIVConversionParts& p) {
        kivClearPart(p.part2);
        return version(p.part1, targetVersion) && dropTags15And14(p.part1) && tag1ToTag18(p.part1, kPart) &&
               tag18ToLayout2(p.part1, kPart);
    });
}

// The old rules are converted while part 1 still has its old version and rule tags;
// kivDropOldRuleTags would otherwise take them away first.
bool kavrel1_3_to_kavrel4::convert(C_KIVConfigChameleon& c) {
    return editKIVConfigParts(c, [&](KIVConversionParts& p) {
        return kivConvertOldRules(p) && version(p.part1, targetVersion) && kivDropOldRuleTags(p.part1) &&
               append(p.part1, 9, kTag9) && append(p.part1, 13, kTag13) && append(p.part1, 24, kTag24);
    });
}

bool kavrel2_to_kavrel3::convert(C_KIVConfigChameleon& c) {
    return editKIVConfigParts(c, [&](KIVConversionParts& p) {
        return kivConvertOldRules(p) && version(p.part1, targetVersion) && kivDropOldRuleTags(p.part1) &&
               kivTag1ToFlaggedTag18(p.part1) && set(p.part1, 9, kTag9Plain);
    });
}

bool kavrel3_to_kavrel35::convert(C_KIVConfigChameleon& c) {
    return editKIVConfigParts(c, [&](KIVConversionParts& p) {
        return version(p.part1, targetVersion) && kivShareSceneWithPart2(p, 0x08000001);
    });
}

// Tag 24 goes in with set here, so one that the part already has is replaced and not doubled.
bool kavrel35_to_kavrel4::convert(C_KIVConfigChameleon& c) {
    return editKIVConfigParts(c, [&](KIVConversionParts& p) {
        return version(p.part1, targetVersion) && tag18ToLayout2(p.part1, kPart) && set(p.part1, 24, kTag24) &&
               kivShareSceneWithPart2(p, 0x08000102);
    });
}

bool kavrel4_to_kavrel4_2::convert(C_KIVConfigChameleon& c) {
    return editKIVConfigParts(c, [&](KIVConversionParts& p) {
        return version(p.part1, targetVersion) && resetTag18Grid(p.part1, kPart) &&
               kivShareSceneWithPart2(p, 0x08000101);
    });
}

// The four steps from here to the Tolun one do the same edits and differ only in the target
// version of their class.
bool kavrel45_to_kavrel55_Pal::convert(C_KIVConfigChameleon& c) {
    return editKIVConfigParts(c, [&](KIVConversionParts& p) { return kavrel55Scene(p, targetVersion); });
}

bool kavrel45_to_kavrel55_Ntsc::convert(C_KIVConfigChameleon& c) {
    return editKIVConfigParts(c, [&](KIVConversionParts& p) { return kavrel55Scene(p, targetVersion); });
}

bool kavrel45_to_kavrel55_Hd::convert(C_KIVConfigChameleon& c) {
    return editKIVConfigParts(c, [&](KIVConversionParts& p) { return kavrel55Scene(p, targetVersion); });
}

bool kavrel45_to_kavrel55_Tolun::convert(C_KIVConfigChameleon& c) {
    return editKIVConfigParts(c, [&](KIVConversionParts& p) { return kavrel55Scene(p, targetVersion); });
}

bool kavrel590_to_kavrel610::convert(C_KIVConfigChameleon& c) {
    return resolutionIndependent(c, sourceVersion, targetVersion);
}

bool kavrel590_to_kavrel610RGX6::convert(C_KIVConfigChameleon& c) {
    return resolutionIndependent(c, sourceVersion, targetVersion);
}

bool kavrel600_to_kavrel610RGX6::convert(C_KIVConfigChameleon& c) { return reencode610(c, targetVersion); }

bool kavrel630_to_kavrel760::convert(C_KIVConfigChameleon& c) {
    return editKIVConfigParts(c, [&](KIVConversionParts& p) {
        return version(p.part1, targetVersion) && kivMarkOldAggregationTime(p);
    });
}

// --- flow ----------------------------------------------------------------------

bool flow4_to_flow4_2::convert(C_KIVConfigChameleon& c) {
    return editKIVConfigParts(c, [&](KIVConversionParts& p) {
        return version(p.part1, targetVersion) && resetTag18Grid(p.part1, kPart) &&
               kivShareSceneWithPart2(p, 0x08000101);
    });
}

// Nothing but the version word changes; both parts keep their tags as they are.
bool flow4_2_to_flow45_Pal::convert(C_KIVConfigChameleon& c) {
    return editKIVConfigParts(c, [&](KIVConversionParts& p) { return version(p.part1, targetVersion); });
}

bool flow590_to_flow610::convert(C_KIVConfigChameleon& c) {
    return resolutionIndependent(c, sourceVersion, targetVersion);
}

bool flow600_to_flow610::convert(C_KIVConfigChameleon& c) { return reencode610(c, targetVersion); }

// --- motion --------------------------------------------------------------------

bool motion4_to_motion5::convert(C_KIVConfigChameleon& c) {
    return editKIVConfigParts(c, [&](KIVConversionParts& p) {
        kivClearPart(p.part2);
        return version(p.part1, targetVersion) && kivTag1ToFlaggedTag18(p.part1);
    });
}

bool motion5_to_motion6::convert(C_KIVConfigChameleon& c) {
    return editKIVConfigParts(c, [&](KIVConversionParts& p) {
        kivClearPart(p.part2);
        return version(p.part1, targetVersion) && tag18ToLayout2(p.part1, kPart);
    });
}

// The layout step comes after the grid reset so that the tag ends in the second layout whichever
// one the reset wrote. A tag whose first byte is already 2 passes through unchanged.
bool motion6_to_motion7::convert(C_KIVConfigChameleon& c) {
    return editKIVConfigParts(c, [&](KIVConversionParts& p) {
        kivClearPart(p.part2);
        return resetTag18Grid(p.part1, kPart) && version(p.part1, targetVersion) && tag18ToLayout2(p.part1, kPart);
    });
}

bool motion6_to_motion8NTSC::convert(C_KIVConfigChameleon& c) { return regridMotion8(c, targetVersion, 1); }

bool motion6_to_motion8VGA::convert(C_KIVConfigChameleon& c) { return regridMotion8(c, targetVersion, 2); }

bool motion6_to_motion8HD::convert(C_KIVConfigChameleon& c) { return regridMotion8(c, targetVersion, 5); }

bool motion590_to_motion610::convert(C_KIVConfigChameleon& c) {
    return resolutionIndependent(c, sourceVersion, targetVersion);
}

// The steps from the 5.x sources below share this one body. What sets them apart is sourceVersion,
// from which the fixed frame size is taken.
bool motion550QQVGA_to_motion610::convert(C_KIVConfigChameleon& c) {
    return resolutionIndependent(c, sourceVersion, targetVersion);
}

bool motion550QQQHD_to_motion610::convert(C_KIVConfigChameleon& c) {
    return resolutionIndependent(c, sourceVersion, targetVersion);
}

bool motion560PAL_to_motion610::convert(C_KIVConfigChameleon& c) {
    return resolutionIndependent(c, sourceVersion, targetVersion);
}

bool motion560NTSC_to_motion610::convert(C_KIVConfigChameleon& c) {
    return resolutionIndependent(c, sourceVersion, targetVersion);
}

bool motion600_to_motion610::convert(C_KIVConfigChameleon& c) { return reencode610(c, targetVersion); }
