#pragma once
// The procedures the version steps are made of. A step works on scratch
// copies of the three fixed parts (editKIVConfigParts) and the view's parts
// take them over only when every operation of the step succeeded, so a step
// that fails leaves its configuration as it was. The variable part is never
// touched.

#include <cstdint>
#include <cstring>

#include "common/share/vcd/config/config_split.h"

struct KIVConversionParts {
    std::uint8_t part1[KIVConfigPartSize];
    std::uint8_t part2[KIVConfigPartSize];
    std::uint8_t part3[KIVConfigPartSize];

    // The first operation of the edit that failed, or null.
    const char* failed = nullptr;

    // Part 2 counts as present when its version word is not 0 and a tag
    // follows it (kivConfigPart2Present).
    bool part2Present() const;
    // The result of one operation of a step; a failure keeps its name.
    bool operation(bool ok, const char* name) {
        if (!ok && failed == nullptr) failed = name;
        return ok;
    }
};

// Runs edit(KIVConversionParts&) on copies of the view's parts and commits
// them when it returns true. False without a split configuration. `failure`,
// when given, receives the name of the operation that failed ("" when none
// is known, or after success).
template <typename Edit>
[[nodiscard]] bool editKIVConfigParts(C_KIVConfigChameleon& view, Edit&& edit, const char** failure = nullptr) {
    if (failure != nullptr) *failure = "";
    C_KIVSplitConfig* split = view.split();
    if (split == nullptr) {
        if (failure != nullptr) *failure = "the configuration has no parts";
        return false;
    }
    KIVConversionParts parts;
    std::memcpy(parts.part1, split->part1.buffer, KIVConfigPartSize);
    std::memcpy(parts.part2, split->part2.buffer, KIVConfigPartSize);
    std::memcpy(parts.part3, split->part3.buffer, KIVConfigPartSize);
    if (!edit(parts)) {
        if (failure != nullptr && parts.failed != nullptr) *failure = parts.failed;
        return false;
    }
    std::memcpy(split->part1.buffer, parts.part1, KIVConfigPartSize);
    std::memcpy(split->part2.buffer, parts.part2, KIVConfigPartSize);
    std::memcpy(split->part3.buffer, parts.part3, KIVConfigPartSize);
    return true;
}

// Part 2 all zero.
void kivClearPart(std::uint8_t* part);
// Appends one tag with the payload (2-byte length form) at the used end.
[[nodiscard]] bool kivAppendTag(std::uint8_t* part, std::uint16_t id, const std::uint8_t* payload,
                                std::uint32_t length);
// Drops the rule tags of the oldest versions: 15, 14, 2, 3, 4, 5, 6, 10, 44,
// 11, 12, 0x1000, 0x1001.
[[nodiscard]] bool kivDropOldRuleTags(std::uint8_t* part);
// When part 2 is present: its version word, and tags 0 and 23 of part 1 in
// place of its own.
[[nodiscard]] bool kivShareSceneWithPart2(KIVConversionParts& parts, std::uint32_t part2Version);

// The rules of part 1 as task-script text: part 2 becomes the converter's
// new rule-engine part. Fails when the converter cannot be made or fails.
[[nodiscard]] bool kivConvertOldRules(KIVConversionParts& parts);

// From a fixed analysis format of width x height to the resolution-
// independent version target: the task script of part 2 gets a Resolution
// line, part 1 is written again with positions in 1/32768 of the frame and
// the old tags in their new forms (a tag 8 also gives part 2 a generated
// motion script, taking the debounce time of part 3's tag 53, which becomes
// 0). Fails for a size of 0, a script that does not read, unpack, fit or
// pack, a tag of part 1 that does not read or convert, and a result that
// does not fit.
[[nodiscard]] bool kivToResolutionIndependence(KIVConversionParts& parts, std::uint32_t target, std::uint32_t width,
                                               std::uint32_t height);

// Part 1 written again with version target: tag 68 as tag 77 and tag 73 as
// tag 78, both in their polygon form; other tags copied. Fails when tag 68
// or 73 does not read or the result does not fit.
[[nodiscard]] bool kivReencodeFor610(std::uint8_t* part, std::uint32_t target);
// The same for part 2, under its version 0x08000107.
[[nodiscard]] bool kivReencodePart2For610(std::uint8_t* part);

// When part 3 has a tag 92 (2 bytes) or 52 (1 byte) that is not 0: part 2
// written again as version 0x08000110 whose script ends in the
// old-aggregation-time directive (a default script when it had none).
[[nodiscard]] bool kivMarkOldAggregationTime(KIVConversionParts& parts);

// Conversion to 1/32768 of a frame side: pixels (tag 34) and quarter
// pixels (tag 32). False when the result exceeds 16 bits.
[[nodiscard]] bool kivPixelsToUnits(std::uint16_t& value, std::uint32_t side);
[[nodiscard]] bool kivQuarterPixelsToUnits(std::uint16_t& value, std::uint32_t side);
// The level byte of tag 72 from tag 8's word6.
std::uint8_t kivMotionLevelFromWord6(std::uint16_t word6);
