/*
 * Checks a set of presence flags in three ways: through the interface getters, through copying,
 * and through the text dump. The getter test pairs flags with getters as member pointers, so one
 * loop can raise a flag and ask all the listed getters. A flag added to the class needs a row in
 * that table and a line in the expected dump.
 */
#include "common/share/evtmgr/kiv_types.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(KivTypes, GettersFollowTheFlags) {
    C_KivTypes types;
    struct Case {
        std::uint8_t C_KivTypes::Flags::*flag;
        bool (I_KivTypes::*getter)() const;
    };
    const Case cases[] = {
        {&C_KivTypes::Flags::hsvHistogramm, &I_KivTypes::presentHsvHistogramm},
        {&C_KivTypes::Flags::flow, &I_KivTypes::presentFlow},
        {&C_KivTypes::Flags::yra, &I_KivTypes::presentYra},
        {&C_KivTypes::Flags::motion, &I_KivTypes::presentMotion},
        {&C_KivTypes::Flags::crowdData, &I_KivTypes::presentCrowdData},
        {&C_KivTypes::Flags::headData, &I_KivTypes::presentHeadData},
        {&C_KivTypes::Flags::faceData, &I_KivTypes::presentFaceData},
        {&C_KivTypes::Flags::classData, &I_KivTypes::presentClassData},
        {&C_KivTypes::Flags::subClassData, &I_KivTypes::presentSubClassData},
        {&C_KivTypes::Flags::areaData, &I_KivTypes::presentAreaData},
        {&C_KivTypes::Flags::velocityData, &I_KivTypes::presentVelocityData},
        {&C_KivTypes::Flags::globalPosData, &I_KivTypes::presentGlobalPosData},
    };
    const I_KivTypes& ifc = types;
    for (const Case& c : cases) {
        types.reset();
        types.flags.*c.flag = 1;
        int raised = 0;
        // Counting the raised getters catches one that reads another field's flag. Checking the
        // matching getter alone would miss that.
        for (const Case& other : cases) raised += (ifc.*other.getter)() ? 1 : 0;
        EXPECT_EQ(raised, 1);
        EXPECT_TRUE((ifc.*c.getter)());
    }
    types.reset();
    for (const Case& c : cases) EXPECT_FALSE((ifc.*c.getter)());

    C_KivTypes other;
    other.flags.flow = 1;
    other.flags.globalPosData = 1;
    // The flags were cleared just before, so those seen as set can only have come from the copy.
    types.copyFlags(other);
    EXPECT_TRUE(types.presentFlow());
    EXPECT_TRUE(types.presentGlobalPosData());
    EXPECT_FALSE(types.presentYra());
}

// dump returns the length of the full text without its terminator, whatever the buffer holds, so a
// caller can detect truncation or measure first.
TEST(KivTypes, Dump) {
    C_KivTypes types;
    types.flags.flow = 1;
    types.flags.globalPosData = 1;
    char text[1024];
    const std::size_t n = types.dump(text, sizeof text);
    const std::string expected =
        "\tC_KivTypes\n"
        "\t\tpresentYra           false\n"
        "\t\tpresentFlow          true\n"
        "\t\tpresentMotion        false\n"
        "\t\tpresentHsvHistogramm false\n"
        "\t\tpresentCrowdData     false\n"
        "\t\tpresentFaceData      false\n"
        "\t\tpresentHeadData      false\n"
        "\t\tpresentClassData     false\n"
        "\t\tpresentSubClassData  false\n"
        "\t\tpresentAreaData      false\n"
        "\t\tpresentVelocityData  false\n"
        "\t\tpresentGlobalPosData true\n";
    EXPECT_EQ(std::string(text), expected);
    EXPECT_EQ(n, expected.size());
    char small[20];
    // The fill leaves no zero byte in the buffer, so the terminator found after 19 characters must
    // have been written by dump.
    std::memset(small, 'x', sizeof small);
    EXPECT_EQ(types.dump(small, sizeof small), expected.size());
    EXPECT_EQ(std::string(small), expected.substr(0, 19));
    // With no buffer and size 0 the call just measures the text.
    EXPECT_EQ(types.dump(nullptr, 0), expected.size());
}

}  // namespace
