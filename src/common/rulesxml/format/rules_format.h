#pragma once
// The vocabulary of the Rules XML document: the task types with their keys
// (the Type item and the name of the task-kind element) and labels, the
// choice tables whose index the script model stores, the detector kinds
// with their geometry types, and the value formats.

#include <cstdint>

#include "common/foundation/smart_string.h"

namespace kiv {

struct TaskTypeName {
    const char* key;
    const char* label;
};

// Codes 0-18 and 40-42; any other code is ("Custom", "Custom"). Codes 4 and
// 12 have empty names.
TaskTypeName taskTypeName(std::uint32_t code);
// The code whose key is the text; 255 when none is (an empty text included).
std::uint8_t taskTypeCode(const char* key);

struct Vocabulary {
    const char* const* values;
    // null where the label is the value
    const char* const* labels;
    std::uint8_t count;
};

enum class VocabularyId : std::uint8_t {
    direction,
    speedClass,
    triggerPoint,
    objectClass,
    removedObjectFilter,
    idleObjectFilter,
    delayMode,
    countingMode,
    propertyBlock,
};

const Vocabulary& vocabulary(VocabularyId id);
// The index of the value in the table; -1 when it is not there (the empty
// gap of the trigger table included).
int vocabularyIndex(VocabularyId id, const char* value);
// The value at index; null outside the table or at an empty gap.
const char* vocabularyValue(VocabularyId id, int index);
// The label at index (the value where the table has no label of its own).
const char* vocabularyLabel(VocabularyId id, int index);

struct DetectorKind {
    const char* element;
    std::uint8_t geometryType;
};
inline constexpr DetectorKind detectorKinds[] = {{"Field", 2}, {"Line", 20}, {"Route", 21}, {"CrowdField", 34}};

// Real numbers: "%.2f" with "." whatever the locale, leading blanks dropped.
smart_string formatReal(double value);
const char* formatBool(bool value);

}  // namespace kiv
