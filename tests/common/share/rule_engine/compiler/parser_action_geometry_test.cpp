/*
 * Compiles single geometry and detector statements and compares the configuration bytes the host
 * receives. A table fixes the exact payload of each statement, and further tests cover colour
 * weights, a changed coordinate frame and the limits of counts and values. A value the compiler
 * refuses leaves a message and no configuration. A component the host refuses is different: the
 * parse carries on with the next statement, and the failure shows in the result and the trace log.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/foundation/bit_reader.h"
#include "common/foundation/trace_log_testing.h"
#include "common/share/vcd/config/config_scene_tags.h"
#include "support/compile_support.h"

namespace {

using compile_test::Compiler;

// Each statement and the one tag it configures: "id:payload" in hex.
struct TagCase {
    const char* script;
    const char* tag;
};

// With no Resolution statement the frame is 176 by 144, so Point(88, 72) becomes 88 / 176 x 32768
// = 0x4000 on both axes. A route's Distance is scaled by the frame width too: 11 / 176 x 32768 =
// 0x0800. Times in detector tags are ticks of 90000 a second, so Time(10) is 900000 or 0x0dbba0.
// Radius is in hundredths, 1.25 giving 0x7d. Pan 30 is sent as (360 - 30) x 100 = 0x80e8.
const TagCase kTagCases[] = {
    // Id, debounce (interval form), direction, count, point set, 0, the points
    // in 1/32768 of the frame, then pan (360 - p), tilt and zoom x 100.
    {"Line #1 := { Point(0, 0) Point(88, 72) };", "20:000100000002000000000000000000000000400000004000"},
    {"Line #2 := { Point(0, 0) Point(176, 144) Direction(90) DebounceTime(2) PTZ(30, 10, 2) ObjectSet(FootPoint) };",
     "20:000202005a0204000000000000000000000080000000800080e803e800c8"},
    {"Field #3 := { Point(0, 0) Point(176, 0) Point(176, 144) SetRelation(Covering) ObjectSet(BoundingBox) };", "2:0003000003000300000000000000000000008000000000000000800000008000"},
    {"Route #4 := { Point(0, 0) Distance(11) Point(88, 72) Distance(5.5) MaxGap(3) MinPercentage(80) Direction(45) };",
     "21:000400002d035002000000000000000008000000400000004000040000"},
    {"Loitering #5 := { Radius(1.25) Time(10) };", "10:0005000dbba0007d"},
    {"GroupDetector #6 := { Radius(2) Time(5) Size(3) Mode(UseHistory) };", "44:00060006ddd000c800030001"},
    {"FlowDetector #7 := { };", "29:00070000008000000000005000640000"},
    {"FlowDetector #7 := { Direction(350, 10) Direction(80, 100) Velocity(*, 5) Activity(2, *) };", "29:00070000000740070000000502640000"},
    {"FlowDetector #8 := { CounterFlow(2000, 45) Velocity(-1, 90) };", "29:00080000002000000000005000640400"},
    {"MotionDetector #9 := { Activity(10, 90) Size(1, 10) };", "55:000900000a5a01000a00"},
    // Without Size the range is 0 to 100.
    {"MotionDetector #9 := { Activity(10, 90) };", "55:000900000a5a00006400"},
    {"CrowdDensityEstimator #10 := { Activity(10, 90) CrowdDensityField #2 SmoothingTime(3) };", "33:000a020a5a0100041eb0"},
    {"CrowdDensityEstimator #10 := { CrowdDensityField #1 DebounceTime(1) };", "33:000a0100640000015f90"},
    {"BestFaceDetector #11 := { MinConfidence(50) MinScore(*) Size(2, *) };", "56:000b00004000000002000000"},
    {"BestFaceDetector #11 := { MinConfidence(50) };", "56:000b00004000000000006400"},
    {"Counter #13 := { Appeared within (2, 100) Mode(Wraparound) Text(\"Crossings\") };", "38:000d000900000000000200000064000000000000000143726f7373696e677300000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"},
};

// Statements that leave out an item still send its default: a FlowDetector without Velocity or
// Activity carries 0 to 0x50 and 0 to 0x64. Velocity(-1, 90) ends up with that same 0 to 0x50. For
// a BestFaceDetector a star as the upper size is sent as 0, while a missing Size sends 100 as
// 0x6400.
TEST(ParserActionGeometry, EachStatementConfiguresItsOneTag) {
    for (const TagCase& k : kTagCases) {
        SCOPED_TRACE(k.script);
        CompileHost host;
        Compiler c(&host);
        EXPECT_EQ(c.compile(k.script), 1) << c.errors();
        // Must hold before the next line reads entry 0, as a failed compile can leave the list
        // empty.
        ASSERT_EQ(host.configurations.size(), 1u);
        EXPECT_EQ(compile_test::oneTag(host.configurations[0]), k.tag);
    }
}

TEST(ParserActionGeometry, ColourWeightsAreNormalisedOverTheirSum) {
    CompileHost host;
    Compiler c(&host);
    EXPECT_EQ(c.compile("ColorHistogram #12 := { HSV(10, 200, 100) HSV(120, 50, 50, 3) Similarity(80) Outlier(0.5) };"),
              1)
        << c.errors();
    ASSERT_EQ(host.configurations.size(), 1u);
    const std::vector<std::uint8_t>& bytes = host.configurations[0];
    ASSERT_EQ(compile_test::oneTag(bytes).substr(0, 3), "22:");
    // The payload starts after the first 8 bytes, and the length also leaves out the last 4.
    BitReader reader(bytes.data() + 8, static_cast<std::uint32_t>(bytes.size() - 12));
    HSVDetectorSettings r{};
    ASSERT_TRUE(decodeKIVConfigHSVDetectorSettings(reader, r));
    EXPECT_EQ(r.id, 12);
    // Similarity and Outlier are stored in hundredths: 80 gives 8000 and 0.5 gives 50.
    EXPECT_EQ(r.word2, 8000);
    EXPECT_EQ(r.word4, 50);
    for (int bin = 0; bin < 192; ++bin) {
        // The weights are 1, the default, and 3, and they are scaled so that their sum stands for
        // 255. 255 x 1 / 4 = 63.75 is cut to 63 and 255 x 3 / 4 = 191.25 to 191, and the other
        // bins stay 0.
        EXPECT_EQ(r.hsv[bin], bin == 5 ? 63 : bin == 60 ? 191 : 0) << "bin " << bin;
    }
}

TEST(ParserActionGeometry, CoordinatesFollowTheResolutionStatement) {
    CompileHost host;
    Compiler c(&host);
    // The Resolution statement comes first, so the points after it are measured in its frame. With
    // a range of -1 to 1, coordinate 0 lies halfway and gives 0x4000, while 1 gives 0x8000 and -1
    // gives 0.
    EXPECT_EQ(c.compile("Resolution := { Min(-1, -1) Max(1, 1) };\nLine #1 := { Point(0, 0) Point(1, -1) };"), 1);
    ASSERT_EQ(host.configurations.size(), 1u);
    EXPECT_EQ(compile_test::oneTag(host.configurations[0]), "20:000100000002000000004000000040000000800000000000");
}

// Builds n points with rising x and with y alternating between 0 and 1, so neighbouring points
// never coincide. Routes need a Distance after each point, which the second argument adds.
std::string points(int n, bool distances) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += " Point(" + std::to_string(i) + ", " + std::to_string(i % 2) + ")";
        if (distances) out += " Distance(1)";
    }
    return out;
}

TEST(ParserActionGeometry, LimitsAndRefusedValues) {
    struct Case {
        std::string script;
        const char* message;
    };
    // Cases sit on both sides of a limit where they can: 16 points pass for a line or field and 17
    // fail, and for a route it is 8 and 9. HSV weights may not add up to more than 255, so 200 +
    // 100 fails. Outlier(656) would need 65600 hundredths, more than 16 bits hold. Time(23861)
    // would be 2147490000 ticks, just over the signed 32-bit maximum of 2147483647.
    const Case cases[] = {
        {"Field #1 := {" + points(16, false) + " };", ""},
        {"Field #1 := {" + points(17, false) + " };", "syntax error: number of area is out of range in line 1\n"},
        {"Line #1 := {" + points(16, false) + " };", ""},
        {"Line #1 := {" + points(17, false) + " };", "syntax error: number of line is out of range in line 1\n"},
        {"Line #1 := {" + points(33, false) + " };", "syntax error: number of line is out of range in line 1\n"},
        {"Route #1 := {" + points(8, true) + " };", ""},
        {"Route #1 := {" + points(9, true) + " };", "syntax error: number of trajectory is out of range in line 1\n"},
        {"ColorHistogram #1 := { HSV(10, 20, 30, 200) HSV(11, 20, 30, 100) };",
         "syntax error: value of sum of HSV weights is out of range in line 1\n"},
        {"ColorHistogram #1 := { HSV(400, 20, 30) };", "syntax error: value of HSV is out of range in line 1\n"},
        {"ColorHistogram #1 := { HSV(10, 20, 30) Similarity(100) };", ""},
        {"ColorHistogram #1 := { HSV(10, 20, 30) Similarity(100.01) };",
         "syntax error: value of Similarity is out of range in line 1\n"},
        {"ColorHistogram #1 := { HSV(10, 20, 30) Outlier(656) };",
         "syntax error: value of Outlier is out of range in line 1\n"},
        {"MotionDetector #1 := { Field #4 };", "syntax error: identifier '4' is not defined in line 1\n"},
        {"Loitering #1 := { Radius(1) Time(-1) };", "syntax error: value of Time is out of range in line 1\n"},
        {"GroupDetector #1 := { Radius(1) Time(23861) Size(2) };",
         "syntax error: value of Time is out of range in line 1\n"},
        {"CrowdDensityEstimator #1 := { CrowdDensityField #1 SmoothingTime(-2) };",
         "syntax error: value of SmoothingTime is out of range in line 1\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.script);
        CompileHost host;
        Compiler c(&host);
        const int ok = c.compile(k.script);
        EXPECT_EQ(c.errors(), k.message);
        // An empty message marks a script that must compile and configure one component. The
        // others must fail without configuring anything.
        EXPECT_EQ(ok, k.message[0] == '\0' ? 1 : 0);
        EXPECT_EQ(host.configurations.size(), k.message[0] == '\0' ? 1u : 0u);
    }
}

TEST(ParserActionGeometry, ARefusedComponentClearsTheSuccessFlagAndTheParseGoesOn) {
    traceLogTest::reset();
    traceLogTest::capture();
    CompileHost host;
    // The host still records what it is given while refusing it, so two configurations show that
    // the second statement was reached after the first was turned down.
    host.accept = false;
    Compiler c(&host);
    EXPECT_EQ(c.compile("Line #1 := { Point(0, 0) Point(1, 1) };\nLoitering #2 := { Radius(1) Time(1) };"), 0);
    EXPECT_EQ(c.compiler->success(), 0);
    EXPECT_EQ(host.configurations.size(), 2u);
    const std::string log = traceLogTest::captured();
    // The line and the loitering detector have messages of their own, each ending in the
    // component's number.
    EXPECT_NE(log.find("Error could not create geometry component line 1\n"), std::string::npos);
    EXPECT_NE(log.find("Error could not create geometry component loitering detector 2\n"), std::string::npos);
    traceLogTest::reset();
}

}  // namespace
