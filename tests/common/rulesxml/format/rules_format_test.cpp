/*
 * Pins the tables that translate task types and vocabulary words between codes, keys and labels,
 * and the text form of numbers and booleans. The lookups are checked in both directions, together
 * with what they give for unknown input; the number test switches the locale of the process and
 * has to put it back.
 */
#include "common/rulesxml/format/rules_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace {

TEST(RulesFormat, TaskTypes) {
    struct Case {
        std::uint32_t code;
        const char* key;
        const char* label;
    };
    // Codes such as 19, 39 and 255 fall back to Custom, while 4 and 12 have empty names.
    const Case cases[] = {
        {0, "Custom", "Custom"},          {1, "ObjectInField", "Object in field"},  {2, "CrossingLine", "Crossing line"},
        {4, "", ""},                       {12, "", ""},                             {15, "CounterObsolete", "Counter (obsolete)"},
        {16, "BevPeopleCounter", "BEV people counter"}, {18, "Occupancy", "Occupancy"}, {19, "Custom", "Custom"},
        {39, "Custom", "Custom"},          {40, "Flow", "Flow in field"},            {41, "Counterflow", "Counterflow in field"},
        {42, "Motion", "Motion in field"}, {43, "Custom", "Custom"},                 {255, "Custom", "Custom"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(kiv::taskTypeName(c.code).key, c.key) << c.code;
        EXPECT_STREQ(kiv::taskTypeName(c.code).label, c.label) << c.code;
    }
    // The way back minds upper and lower case, gives 255 for unknown, empty or null keys, and
    // resolves the shared key Custom to 0.
    EXPECT_EQ(kiv::taskTypeCode("ObjectInField"), 1);
    EXPECT_EQ(kiv::taskTypeCode("Custom"), 0);
    EXPECT_EQ(kiv::taskTypeCode("Motion"), 42);
    EXPECT_EQ(kiv::taskTypeCode("objectinfield"), 255);
    EXPECT_EQ(kiv::taskTypeCode(""), 255);
    EXPECT_EQ(kiv::taskTypeCode(nullptr), 255);
    for (std::uint32_t code : {1u, 2u, 3u, 5u, 18u, 40u, 41u, 42u}) EXPECT_EQ(kiv::taskTypeCode(kiv::taskTypeName(code).key), code);
}

TEST(RulesFormat, Vocabularies) {
    using V = kiv::VocabularyId;
    EXPECT_EQ(kiv::vocabularyIndex(V::direction, "Backward"), 2);
    EXPECT_EQ(kiv::vocabularyIndex(V::direction, "backward"), -1);
    EXPECT_EQ(kiv::vocabularyIndex(V::triggerPoint, "FootPoint"), 4);
    EXPECT_EQ(kiv::vocabularyIndex(V::triggerPoint, ""), -1);
    // Index 3 is a gap, since 4 is FootPoint; 5 gives null as well.
    EXPECT_EQ(kiv::vocabularyValue(V::triggerPoint, 3), nullptr);
    EXPECT_EQ(kiv::vocabularyValue(V::triggerPoint, 5), nullptr);
    EXPECT_EQ(kiv::vocabularyIndex(V::objectClass, "Car"), 3);
    EXPECT_STREQ(kiv::vocabularyLabel(V::removedObjectFilter, 2), "Only taken objects");
    EXPECT_STREQ(kiv::vocabularyValue(V::idleObjectFilter, 1), "StoppedOnly");
    EXPECT_STREQ(kiv::vocabularyLabel(V::speedClass, 1), "Medium");
    EXPECT_STREQ(kiv::vocabularyLabel(V::delayMode, 1), "Use smoothing time");
    EXPECT_EQ(kiv::vocabularyIndex(V::countingMode, "StopAtMaxValue"), 1);
    EXPECT_STREQ(kiv::vocabularyValue(V::propertyBlock, 1), "Object properties after transition");
    EXPECT_EQ(kiv::vocabularyValue(V::direction, -1), nullptr);
    EXPECT_EQ(kiv::detectorKinds[1].geometryType, 20);
    EXPECT_EQ(kiv::detectorKinds[3].geometryType, 34);
}

TEST(RulesFormat, ValuesIgnoreTheLocale) {
    ASSERT_EQ(::setenv("LOCPATH", GUNWALE_BINARY_DIR "/locale", 1), 0);
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // A later setlocale() may overwrite the string returned here, so the name is copied.
    const std::string saved = previous != nullptr ? previous : "C";
    // German uses a decimal comma, so a formatter that followed the locale would give 1,50.
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    EXPECT_STREQ(kiv::formatReal(1.5).c_str(), "1.50");
    EXPECT_STREQ(kiv::formatReal(0.005).c_str(), "0.01");
    EXPECT_STREQ(kiv::formatReal(-3).c_str(), "-3.00");
    EXPECT_STREQ(kiv::formatReal(500).c_str(), "500.00");
    // Restored before the test ends, as the locale belongs to the whole process.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_STREQ(kiv::formatBool(true), "true");
    EXPECT_STREQ(kiv::formatBool(false), "false");
}

}  // namespace
