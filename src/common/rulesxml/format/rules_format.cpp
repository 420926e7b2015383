#include "common/rulesxml/format/rules_format.h"

#include <charconv>
#include <cstring>

namespace kiv {

namespace {

const TaskTypeName firstTypes[] = {
    {"Custom", "Custom"},
    {"ObjectInField", "Object in field"},
    {"CrossingLine", "Crossing line"},
    {"Loitering", "Loitering"},
    {"", ""},
    {"ConditionChange", "Condition change"},
    {"FollowingRoute", "Following route"},
    {"Tampering", "Tampering"},
    {"RemovedObject", "Removed object"},
    {"IdleObject", "Idle object"},
    {"EnteringField", "Entering field"},
    {"LeavingField", "Leaving field"},
    {"", ""},
    {"SimilaritySearch", "Similarity search"},
    {"CrowdDetection", "Crowd detection"},
    {"CounterObsolete", "Counter (obsolete)"},
    {"BevPeopleCounter", "BEV people counter"},
    {"Counter", "Counter"},
    {"Occupancy", "Occupancy"},
};
const TaskTypeName flowTypes[] = {
    {"Flow", "Flow in field"},
    {"Counterflow", "Counterflow in field"},
    {"Motion", "Motion in field"},
};

const char* const directionValues[] = {"Any", "Forward", "Backward"};
const char* const speedValues[] = {"Slow", "Medium", "Fast"};
const char* const triggerValues[] = {"BaryCenter", "Covering", "BoundingBox", "", "FootPoint"};
const char* const classValues[] = {"Any", "Person", "Bike", "Car", "Truck"};
const char* const removedValues[] = {"Any", "StartedOnly", "TakenOnly"};
const char* const removedLabels[] = {"All removed objects", "Only started objects", "Only taken objects"};
const char* const idleValues[] = {"Any", "StoppedOnly", "PlacedOnly"};
const char* const idleLabels[] = {"All idle objects", "Only stopped objects", "Only placed objects"};
const char* const delayValues[] = {"UseDebounceTime", "UseSmoothingTime"};
const char* const delayLabels[] = {"Use debounce time", "Use smoothing time"};
const char* const countingValues[] = {"RestartAtMaxValue", "StopAtMaxValue"};
const char* const countingLabels[] = {"Restart counting", "Stop counting"};
const char* const propertyBlockValues[] = {"Object properties", "Object properties after transition"};

const Vocabulary vocabularies[] = {
    {directionValues, nullptr, 3},  {speedValues, nullptr, 3},          {triggerValues, nullptr, 5},
    {classValues, nullptr, 5},      {removedValues, removedLabels, 3},  {idleValues, idleLabels, 3},
    {delayValues, delayLabels, 2},  {countingValues, countingLabels, 2}, {propertyBlockValues, nullptr, 2},
};

}  // namespace

TaskTypeName taskTypeName(std::uint32_t code) {
    if (code <= 18) return firstTypes[code];
    if (code >= 40 && code <= 42) return flowTypes[code - 40];
    return firstTypes[0];
}

std::uint8_t taskTypeCode(const char* key) {
    if (key == nullptr || key[0] == '\0') return 255;
    for (std::uint8_t c = 0; c <= 18; ++c) {
        if (std::strcmp(firstTypes[c].key, key) == 0) return c;
    }
    for (std::uint8_t c = 0; c < 3; ++c) {
        if (std::strcmp(flowTypes[c].key, key) == 0) return static_cast<std::uint8_t>(40 + c);
    }
    return 255;
}

const Vocabulary& vocabulary(VocabularyId id) { return vocabularies[static_cast<int>(id)]; }

int vocabularyIndex(VocabularyId id, const char* value) {
    if (value == nullptr || value[0] == '\0') return -1;
    const Vocabulary& v = vocabulary(id);
    for (int i = 0; i < v.count; ++i) {
        if (std::strcmp(v.values[i], value) == 0) return i;
    }
    return -1;
}

const char* vocabularyValue(VocabularyId id, int index) {
    const Vocabulary& v = vocabulary(id);
    if (index < 0 || index >= v.count || v.values[index][0] == '\0') return nullptr;
    return v.values[index];
}

const char* vocabularyLabel(VocabularyId id, int index) {
    const Vocabulary& v = vocabulary(id);
    if (vocabularyValue(id, index) == nullptr) return nullptr;
    return v.labels != nullptr ? v.labels[index] : v.values[index];
}

smart_string formatReal(double value) {
    char out[64];
    const auto r = std::to_chars(out, out + sizeof out, value, std::chars_format::fixed, 2);
    if (r.ec != std::errc()) return {};
    return smart_string::fromText(out, static_cast<std::uint32_t>(r.ptr - out));
}

const char* formatBool(bool value) { return value ? "true" : "false"; }

}  // namespace kiv
