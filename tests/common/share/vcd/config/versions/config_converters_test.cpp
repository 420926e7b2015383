// The version steps' conversions and the procedures they are made of.
#include "common/share/vcd/config/versions/config_conversion_steps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/foundation/big_endian.h"
#include "common/foundation/trace_log_testing.h"
#include "common/share/unzip/packed_buffer.h"
#include "common/share/vcd/config/config_buffer_helpers.h"
#include "common/share/vcd/config/config_decoder.h"
#include "common/share/vcd/config/config_encoder.h"
#include "common/share/vcd/config/versions/config_graph_wrapper.h"
#include "common/share/vcd/config/versions/config_version_manager.h"
#include "common/share/vcd/metadata/kavrel_format.h"
#include "support/config_blob_builder.h"
#include "support/out_of_memory.h"

namespace {

using configtest::Bytes;
using configtest::ContainerBuilder;

constexpr std::uint32_t kPart = KIVConfigPartSize;

// Ties the trace capture to a scope: an ASSERT that returns early from a test still runs the
// destructor, so the captured state doesn't leak into the next test.
struct TraceCapture {
    TraceCapture() { traceLogTest::capture(); }
    ~TraceCapture() { traceLogTest::reset(); }
};

// Brings a container to the full size of a part buffer with zero bytes behind its end tag. The
// argument is taken by value, so the caller's bytes stay as they were. Input longer than kPart
// would be cut without notice, and an empty list gives an all-zero part, which stands for an
// absent one.
Bytes padded(Bytes b) {
    b.resize(kPart, 0);
    return b;
}

// The parentheses matter: with braces the two arguments would be read as a list of two elements
// instead of a count and a fill value.
Bytes repeat(std::size_t n, std::uint8_t v) { return Bytes(n, v); }
// Concatenates the pieces in the order given. Literal byte lists and calls to repeat() can be
// mixed, which keeps the records below readable.
Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Default records as the cameras write them.
const Bytes kTag0 = join({{0x00, 0xB0, 0x00, 0x90, 0x00, 0x00, 0xC3, 0x50, 0x3F, 0xFF, 0xFF, 0xC0, 0, 0, 0, 0, 0, 0x64,
                           0x00, 0x00, 0x03, 0xE8, 0x00, 0x00, 0x03, 0xE8, 0x00, 0x00, 0x21, 0x1A, 5, 5, 5, 6},
                          repeat(107, 0xFF),
                          {0xC0}});
// 5 + 107 + 1 = 113 bytes, which stays within the 128 bytes that the failure text of the tag 1 to
// tag 18 conversion names as its limit for tag 1.
const Bytes kTag1 = join({{0x01, 0x7A, 0x32, 0x02, 0x58}, repeat(107, 0xFF), {0xC0}});
// Starts from the same four bytes as kTag0. MotionScriptFromTag8 patches single bytes by index (5,
// 6, 11 and 12), so inserting or removing a byte in the first row would shift what that test
// changes.
const Bytes kTag8 = join({{0x00, 0xB0, 0x00, 0x90, 0x5A, 0x00, 0x05, 0x00, 0x04, 0x21, 0x1A, 5, 5, 5, 6},
                          repeat(107, 0xFF),
                          {0xC0}});
// Tag 18 in its second layout: the leading byte is 2 and one more byte stands before the first
// 0x32. The first layout, built inside the tests, starts with 1 and is one byte shorter; the rest
// is identical.
const Bytes kTag18 = join({{0x02, 0x7A, 0x00, 0x32, 0x02, 0x58, 0x32, 0x21, 0x1A}, repeat(107, 0xFF), {0xC0}});

// The three parts of a configuration as plain byte vectors. A test may give them unpadded;
// runStep() returns them at full size, which is why expectations are passed through padded()
// before they are compared.
struct Parts {
    Bytes part1, part2, part3;
};

// Runs a step over a split configuration holding the parts.
bool runStep(C_KIVConfigVersionManager& step, Parts& parts) {
    // The step works in place on this local copy through the chameleon view, so split has to
    // outlive view. Each source is padded first because memcpy reads kPart bytes whatever the
    // length of the test's container.
    C_KIVSplitConfig split;
    const Bytes p1 = padded(parts.part1), p2 = padded(parts.part2), p3 = padded(parts.part3);
    std::memcpy(split.part1.buffer, p1.data(), kPart);
    std::memcpy(split.part2.buffer, p2.data(), kPart);
    std::memcpy(split.part3.buffer, p3.data(), kPart);
    C_KIVConfigChameleon view(&split);
    const bool ok = step.convert(view);
    // The parts are copied back whether or not the step succeeded. Tests of failing steps depend
    // on this to see that nothing was changed.
    parts.part1.assign(split.part1.buffer, split.part1.buffer + kPart);
    parts.part2.assign(split.part2.buffer, split.part2.buffer + kPart);
    parts.part3.assign(split.part3.buffer, split.part3.buffer + kPart);
    return ok;
}

// One table row for runSteps(). The step is given as a factory instead of an object, so each case
// runs on a fresh step and no state passes from one case to the next.
struct StepCase {
    const char* name;
    std::function<C_KIVConfigVersionManager*()> make;
    Parts in;
    bool ok;
    // Because three empty parts mean "unchanged", a result in which the step clears all three
    // parts can't be expressed here. Leaving single parts empty is fine: they are then expected to
    // be all zero.
    Parts out;  // all empty: the parts stay as they were
};

void runSteps(const std::vector<StepCase>& cases) {
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The factory hands over ownership. The EXPECT macros don't return from the function, so
        // the delete is reached even when the result is wrong.
        C_KIVConfigVersionManager* step = c.make();
        Parts parts = c.in;
        EXPECT_EQ(runStep(*step, parts), c.ok);
        delete step;
        // Chooses the expectation: with no output given, the input itself is compared. This is the
        // check that a failing step leaves its parts alone, including any work it did before the
        // operation that failed.
        const bool same = c.out.part1.empty() && c.out.part2.empty() && c.out.part3.empty();
        const Parts& want = same ? c.in : c.out;
        // Whole buffers are compared, not just the tags, so old bytes left behind the new end tag
        // would be reported as a difference.
        EXPECT_EQ(parts.part1, padded(want.part1));
        EXPECT_EQ(parts.part2, padded(want.part2));
        EXPECT_EQ(parts.part3, padded(want.part3));
    }
}

// Returns a factory for Step. The new object is handed out as a pointer to the base class and
// runSteps() deletes it through that pointer, so the base needs a virtual destructor.
template <typename Step>
std::function<C_KIVConfigVersionManager*()> make() {
    return [] { return new Step(); };
}

// A part 2 with a minimal script. The payload of tag 17 is a four-byte header, whose last byte 0
// marks plain text, followed by the text "x" and its terminating zero.
const Bytes kScriptPart = ContainerBuilder(0x08000110).tag(17, {1, 0, 0, 0, 'x', 0}).end().bytes();
// A part 3 with contents that the steps using it are expected to carry over untouched. Comparing
// against it shows that a step which clears part 2 doesn't clear part 3 as well.
const Bytes kOptions = ContainerBuilder(0x04000001).tag(53, {0}).tag(60, {9, 9}).end().bytes();

// Covers the order of operations inside the steps. Tags that a step rewrites end up behind the
// ones it keeps: from 3.5 to 4, part 1 goes from 0, 18, 23, 24 to 0, 23, 18, 24. The order is part
// of the expectation because the comparison is by bytes.
TEST(VersionSteps, SequencesOnThreeParts) {
    // Used end 2013 once tag 15 is gone: 14 bytes more and the end tag do
    // not fit.
    const Bytes full = ContainerBuilder(0x00010001).tag(15, {1, 2, 3, 4, 5}).tag(3, repeat(2005, 7)).end().bytes();
    // What kTag1 becomes as tag 18: the leading 1 stays and three bytes are inserted before the
    // long run. The last two of them, 0x21 and 0x1A, also occur in kTag0 and kTag8, and the
    // conversion needs one of those tags beside tag 1.
    const Bytes tag18Layout1 = join({{0x01, 0x7A, 0x32, 0x02, 0x58, 0x32, 0x21, 0x1A}, repeat(107, 0xFF), {0xC0}});
    // The contents after a reset don't depend on the mask the old tag 18 carried: 107 bytes of
    // 0xFF and 0xC0 are replaced by 40 bytes of 0xFF and four trailing bytes.
    const Bytes tag18Reset = join({{0x02, 0x7A, 0x00, 0x32, 0x02, 0x58, 0x32, 0x14, 0x10}, repeat(40, 0xFF),
                                   {8, 8, 8, 8}});
    // The failing rows mostly fill part 2 as well, so that "unchanged" is tested on more than zero
    // bytes. In the step from 3.5 to 4, part 2's own tag 0 {9} must give way to part 1's tag 0 and
    // not stand beside it.
    const std::vector<StepCase> cases = {
        {"1.1 to 2.1 drops 14 and 15, appends 9 and 13, clears part 2", make<kavrel1_1_to_kavrel2_1>(),
         {ContainerBuilder(0x00010001).tag(0, kTag0).tag(15, {1, 2, 3, 4, 5}).tag(14, {1}).end().bytes(), kScriptPart,
          kOptions},
         true,
         {ContainerBuilder(0x00020001).tag(0, kTag0).tag(9, {0xC0, 0x00, 0x14}).tag(13, {0x00, 0x01, 0x00}).end().bytes(),
          {}, kOptions}},
        {"1.1 to 2.1 without room changes nothing", make<kavrel1_1_to_kavrel2_1>(), {full, kScriptPart, kOptions},
         false, {}},
        {"1.1 to 1.2 builds tag 18 behind tag 1's name; part 3 keeps its bytes", make<kavrel1_1_to_kavrel1_2>(),
         {ContainerBuilder(0x00010001).tag(0, kTag0).tag(1, kTag1).end().bytes(), kScriptPart, kOptions}, true,
         {ContainerBuilder(0x00010002).tag(0, kTag0).tag(18, tag18Layout1).end().bytes(), {}, kOptions}},
        {"1.2 to 1.3 puts tag 18 in its second layout", make<kavrel1_2_to_kavrel1_3>(),
         {ContainerBuilder(0x00010002).tag(0, kTag0).tag(18, tag18Layout1).end().bytes(), {}, {}}, true,
         {ContainerBuilder(0x00010003).tag(0, kTag0).tag(18, kTag18).end().bytes(), {}, {}}},
        {"1.2 to 1.3 without tag 18 or tag 1 fails", make<kavrel1_2_to_kavrel1_3>(),
         {ContainerBuilder(0x00010002).tag(0, kTag0).end().bytes(), kScriptPart, {}}, false, {}},
        {"3.5 to 4 sets tag 24 and gives part 2 the shared tags", make<kavrel35_to_kavrel4>(),
         {ContainerBuilder(0x00060001).tag(0, kTag0).tag(18, tag18Layout1).tag(23, {1, 2, 3, 4}).tag(24, {1}).end().bytes(),
          ContainerBuilder(0x08000110).tag(0, {9}).tag(17, {1, 0, 0, 0, 'x', 0}).end().bytes(), {}},
         true,
         {ContainerBuilder(0x00070001).tag(0, kTag0).tag(23, {1, 2, 3, 4}).tag(18, kTag18).tag(24, {0x0C, 0x11}).end().bytes(),
          ContainerBuilder(0x08000102).tag(17, {1, 0, 0, 0, 'x', 0}).tag(0, kTag0).tag(23, {1, 2, 3, 4}).end().bytes(),
          {}}},
        {"3 to 3.5 leaves an absent part 2 absent", make<kavrel3_to_kavrel35>(),
         {ContainerBuilder(0x00030001).tag(0, kTag0).end().bytes(), {}, {}}, true,
         {ContainerBuilder(0x00060001).tag(0, kTag0).end().bytes(), {}, {}}},
        {"4 to 4.2 resets part 1's tag 18", make<kavrel4_to_kavrel4_2>(),
         {ContainerBuilder(0x00070001).tag(18, kTag18).tag(0, kTag0).end().bytes(), kScriptPart, {}}, true,
         {ContainerBuilder(0x00070002).tag(0, kTag0).tag(18, tag18Reset).end().bytes(),
          ContainerBuilder(0x08000101).tag(17, {1, 0, 0, 0, 'x', 0}).tag(0, kTag0).end().bytes(), {}}},
        {"flow 4 to 4.2 resets part 1's tag 18", make<flow4_to_flow4_2>(),
         {ContainerBuilder(0x00080001).tag(18, kTag18).end().bytes(), {}, {}}, true,
         {ContainerBuilder(0x00080002).tag(18, tag18Reset).end().bytes(), {}, {}}},
        {"4.5 to 5.5 without tag 0 fails", make<kavrel45_to_kavrel55_Pal>(),
         {ContainerBuilder(0x00070003).tag(9, {0xD0, 0, 0x14, 0}).end().bytes(), kScriptPart, {}}, false, {}},
        {"4.5 to 5.5 with a part 2 lacking tag 0 fails", make<kavrel45_to_kavrel55_Pal>(),
         {ContainerBuilder(0x00070003).tag(0, kTag0).tag(9, {0xD0, 0, 0x14, 0}).end().bytes(), kScriptPart, {}}, false,
         {}},
        {"motion 4 to 5: part 3 keeps its bytes", make<motion4_to_motion5>(),
         {ContainerBuilder(0xB0C20004).tag(8, kTag8).tag(1, kTag1).end().bytes(), kScriptPart, kOptions}, true,
         {ContainerBuilder(0xB0C20005).tag(8, kTag8).tag(18, tag18Layout1).end().bytes(), {}, kOptions}},
        {"flow 4.2 to 4.5 writes its version only", make<flow4_2_to_flow45_Pal>(),
         {ContainerBuilder(0x00080002).tag(18, kTag18).end().bytes(), kScriptPart, kOptions}, true,
         {ContainerBuilder(0x00080003).tag(18, kTag18).end().bytes(), kScriptPart, kOptions}},
    };
    runSteps(cases);
}

// A step that fails names the operation that refused the configuration.
TEST(VersionSteps, AFailedStepNamesItsOperation) {
    // Once tag 15 is dropped, the used end is 4 bytes of version + 4 of tag header + 2005 = 2013.
    // Tag 9 takes 4 + 3 bytes, up to 2020. Tag 13 would reach 2027, and the end tag has no room
    // behind that.
    const Bytes full = ContainerBuilder(0x00010001).tag(15, {1, 2, 3, 4, 5}).tag(3, repeat(2005, 7)).end().bytes();
    struct Case {
        const char* name;
        std::function<C_KIVConfigVersionManager*()> make;
        Parts in;
        const char* reason;
    };
    // The last two rows differ in part 2 only: an all-zero part 2 counts as absent and is
    // accepted, while one that has tags but no tag 0 is refused. In the refused row part 1 by
    // itself is convertible, so the reason has to name part 2.
    const std::vector<Case> cases = {
        // Tag 9 still fits, tag 13 no longer.
        {"no room for tag 13", make<kavrel1_1_to_kavrel2_1>(), {full, kScriptPart, kOptions},
         "appending tag 13: part 1 is full"},
        {"neither tag 1 nor tag 18", make<kavrel1_2_to_kavrel1_3>(),
         {ContainerBuilder(0x00010002).tag(0, kTag0).end().bytes(), kScriptPart, {}},
         "tag 1 to tag 18: no tag 18 and no tag 1 of at most 128 bytes with a tag 0 or 8"},
        {"no tag 0", make<kavrel45_to_kavrel55_Pal>(),
         {ContainerBuilder(0x00070003).tag(9, {0xD0, 0, 0x14, 0}).end().bytes(), kScriptPart, {}},
         "tag 0 to tag 36 of part 1: no tag 0 that reads, or no room"},
        {"a part 2 without tag 0", make<kavrel45_to_kavrel55_Pal>(),
         {ContainerBuilder(0x00070003).tag(0, kTag0).tag(9, {0xD0, 0, 0x14, 0}).end().bytes(), kScriptPart, {}},
         "tag 0 to tag 36 of part 2: no tag 0 that reads, or no room"},
        {"success", make<kavrel45_to_kavrel55_Pal>(),
         {ContainerBuilder(0x00070003).tag(0, kTag0).tag(9, {0xD0, 0, 0x14, 0}).end().bytes(), {}, {}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        C_KIVConfigVersionManager* step = c.make();
        Parts parts = c.in;
        // An empty reason doubles as the expected success, so the table needs no separate flag and
        // the two can't contradict each other.
        EXPECT_EQ(runStep(*step, parts), c.reason[0] == '\0');
        // Has to be read before the delete, since the reason is asked from the step itself.
        EXPECT_STREQ(step->failureReason(), c.reason);
        delete step;
    }
}

// The variant is the 0x0500 in the version. It must survive the step: 0xB0C20506 becomes
// 0xB0C20508, not 0xB0C20008.
TEST(VersionSteps, MotionHdKeepsItsVariant) {
    Parts parts{ContainerBuilder(0xB0C20506).tag(8, kTag8).tag(18, kTag18).end().bytes(), kScriptPart, {}};
    Bytes expected = padded(ContainerBuilder(0xB0C20508).tag(8, kTag8).tag(18, kTag18).end().bytes());
    // The expected grid is computed with the library's own regridTags8And18(). The test therefore
    // shows that the step applies this function with the right variant, not that the function's
    // result is right.
    ASSERT_TRUE(regridTags8And18(expected.data(), kPart, 0x0500));
    motion6_to_motion8HD step;
    // Asked before any conversion has run, so the target version including the variant belongs to
    // the step's type and isn't taken from the configuration.
    EXPECT_EQ(step.getTargetVersion(), 0xB0C20508u);
    ASSERT_TRUE(runStep(step, parts));
    EXPECT_EQ(parts.part1, expected);
    EXPECT_EQ(parts.part2, padded({}));
}

// Tags 2 and 3 hold the old rules and leave part 1, while the script generated from them goes to a
// part 2 that was absent before. The same step also drops tag 15, turns tag 1 into tag 18 and
// lengthens tag 9 from three bytes to four.
TEST(VersionSteps, OldRulesBecomeTheScriptOfPartTwo) {
    // Eight leading bytes, then six 32-bit big-endian numbers. Read in pairs they are the points
    // (1, 2), (3, 4) and (5, 6) of the field in the expected script.
    Bytes area = {0, 0, 2, 0, 0, 0, 3, 0};
    for (std::uint8_t v : {1, 2, 3, 4, 5, 6}) area.insert(area.end(), {0, 0, 0, v});
    Parts parts{ContainerBuilder(0x00020001)
                    .tag(0, kTag0)
                    .tag(1, kTag1)
                    .tag(2, area)
                    .tag(3, {0, 0, 0, 50, 0, 200})
                    .tag(9, {0xC0, 0x00, 0x14})
                    .tag(15, {1, 2, 3, 4, 5})
                    .end()
                    .bytes(),
                {},
                {}};
    kavrel2_to_kavrel3 step;
    ASSERT_TRUE(runStep(step, parts));
    const Bytes tag18 = join({{0x01, 0x7A, 0x32, 0x02, 0x58, 0x32, 0x21, 0x1A}, repeat(107, 0xFF), {0xC0}});
    EXPECT_EQ(parts.part1, padded(ContainerBuilder(0x00030001)
                                      .tag(0, kTag0)
                                      .tag(18, tag18)
                                      .tag(9, {0x00, 0x00, 0x14, 0x00})
                                      .end()
                                      .bytes()));
    // Compared byte for byte, so line ends, spacing and the number format of the debounce time are
    // all fixed here.
    const std::string text =
        "Field #1 := { Point(1, 2) Point(3, 4) Point(5, 6) DebounceTime(2.00) };\n"
        "//@Task T:1 V:0 I:1 \"object in field #1\" {\n//[1.a=1;1.b=1;2.a=();]\n"
        "external ObjectState #1 := InsideField #1;\n//@}\n";
    // The script is stored as plain text: four header bytes, the text, and a terminating zero that
    // counts towards the payload length.
    Bytes script = {1, 0, 0, 0};
    script.insert(script.end(), text.begin(), text.end());
    script.push_back(0);
    // The new part 2 gets a copy of part 1's tag 0 in front of the script.
    EXPECT_EQ(parts.part2, padded(ContainerBuilder(0x08000001).tag(0, kTag0).tag(17, script).end().bytes()));
}

// The frame size is derived from the version alone. The resolution steps scale by it, so a wrong
// entry would shift every converted coordinate. For the 0xB0C2 versions in the table the size goes
// with the second-lowest byte, for instance 00 with 176 by 144 and 05 with 160 by 90.
TEST(VersionSteps, SourceFormatsOfTheResolutionSteps) {
    struct FormatCase {
        std::uint32_t version;
        std::int32_t width, height;
    };
    for (const FormatCase& c : {FormatCase{0x000A0302, 320, 180}, FormatCase{0x00080305, 320, 180},
                                FormatCase{0xB0C20309, 320, 180}, FormatCase{0xB0C20208, 160, 120},
                                FormatCase{0xB0C20508, 160, 90}, FormatCase{0xB0C20009, 176, 144},
                                FormatCase{0xB0C20109, 176, 120}}) {
        SCOPED_TRACE(c.version);
        const KavrelFormat format(c.version);
        EXPECT_EQ(format.width, c.width);
        EXPECT_EQ(format.height, c.height);
    }
}

// The full frame dimension maps to 32768 units. With a width of 320, one pixel is 32768 / 320 =
// 102.4 units, which gives 102, and one quarter pixel is 32768 / 1280 = 25.6, which gives 26: the
// result is rounded to nearest, not cut.
TEST(ResolutionIndependence, UnitsAndLevels) {
    struct UnitCase {
        std::uint16_t in;
        bool quarters;
        std::uint16_t out;
    };
    for (const UnitCase& c : {UnitCase{0, false, 0}, UnitCase{1, false, 102}, UnitCase{160, false, 16384},
                              UnitCase{320, false, 32768}, UnitCase{0, true, 0}, UnitCase{1, true, 26},
                              UnitCase{640, true, 16384}, UnitCase{1280, true, 32768}}) {
        SCOPED_TRACE(c.in);
        // The conversions overwrite their argument, so they get a copy and the table entry stays
        // constant.
        std::uint16_t v = c.in;
        EXPECT_TRUE(c.quarters ? kivQuarterPixelsToUnits(v, 320) : kivPixelsToUnits(v, 320));
        EXPECT_EQ(v, c.out);
    }
    // 1000 pixels would be 102400 units, more than 16 bits can hold. The function then reports
    // failure and must leave the value as it was instead of storing a wrapped one.
    std::uint16_t far = 1000;
    EXPECT_FALSE(kivPixelsToUnits(far, 320));
    EXPECT_EQ(far, 1000);

    struct LevelCase {
        std::uint16_t word6;
        std::uint8_t level;
    };
    // The level falls as the word grows. The pair 4 and 5 fixes the edge between the two highest
    // levels, and 60000 shows that the level stays at 0 for large words and doesn't wrap around.
    for (const LevelCase& c : {LevelCase{0, 101}, LevelCase{4, 101}, LevelCase{5, 100}, LevelCase{20, 96},
                               LevelCase{1316, 50}, LevelCase{5099, 0}, LevelCase{60000, 0}}) {
        SCOPED_TRACE(c.word6);
        EXPECT_EQ(kivMotionLevelFromWord6(c.word6), c.level);
    }
}

// The first tag `id` of a part.
struct Found {
    // Tells a missing tag from one with an empty payload; both would give an empty vector.
    bool present = false;
    Bytes payload;
};
// Walks the tags from the front and copies the payload out, so the result remains valid after the
// decoder and the part are gone. Later tags with the same id aren't looked at.
Found findTag(const Bytes& part, std::uint16_t id) {
    C_KIVConfigDecoder decoder;
    decoder.open(BitReader(part.data(), static_cast<std::uint32_t>(part.size())));
    for (; decoder.hasTag(); decoder.nextTag()) {
        if (decoder.getTagId() != id) continue;
        const std::uint8_t* p = decoder.getTagStart() + decoder.getTagHeaderSize();
        return {true, Bytes(p, p + decoder.getTagPayloadLength())};
    }
    return {};
}
// The ids in stored order, with repeated ones kept, so a comparison also catches tags that were
// moved or written twice.
std::vector<std::uint16_t> tagIds(const Bytes& part) {
    std::vector<std::uint16_t> ids;
    C_KIVConfigDecoder decoder;
    decoder.open(BitReader(part.data(), static_cast<std::uint32_t>(part.size())));
    for (; decoder.hasTag(); decoder.nextTag()) ids.push_back(decoder.getTagId());
    return ids;
}
// Returns the script of a part regardless of how it is stored. Failures come back as text in
// parentheses, so a failed comparison shows what went wrong.
std::string scriptText(const Bytes& part) {
    const Found tag = findTag(part, 17);
    if (!tag.present || tag.payload.size() < 4) return "(no script)";
    // Header byte 3 is the encoding. With 0 the text starts at byte 4, and the returned string
    // includes the terminating zero, so expected texts must carry one too.
    if (tag.payload[3] == 0) return std::string(tag.payload.begin() + 4, tag.payload.end());
    std::vector<char> text(4096);
    // Goes into unzipBuffer() as the capacity of the buffer and comes out as the length of the
    // text. Packed data starts at byte 6 of the payload, two bytes later than plain text.
    std::uint32_t n = static_cast<std::uint32_t>(text.size());
    if (unzipBuffer(tag.payload.data() + 6, static_cast<std::uint32_t>(tag.payload.size() - 6), text.data(), &n) == 0) {
        return "(unpack failed)";
    }
    return std::string(text.data(), n);
}

// Builds the payload of tag 17 for an unpacked script. Header byte 2 is the script version: the
// tests use 0 for existing scripts and expect 1 in those generated from tag 8.
Bytes plainScript(const std::string& text, std::uint8_t scriptVersion = 0) {
    Bytes b = {1, 0, scriptVersion, 0};
    b.insert(b.end(), text.begin(), text.end());
    b.push_back(0);
    return b;
}

// Encodes a tag 36 with the library's encoder, so the test needs no hand-written bit layout. Width
// and height are 320 by 180, the same size that KavrelFormat gives for version 0x000A0302. Fields
// not set here are zero.
Bytes sceneTag36(std::uint16_t a, std::uint16_t b) {
    SettingsObjectBasedKIV scene{};
    scene.word0 = a;
    scene.word1 = b;
    scene.width = 320;
    scene.height = 180;
    scene.angleA = -7;
    scene.angleB = 9;
    scene.elevation = 0x30000;
    scene.focalScaleX = 1000;
    scene.focalScaleY = 2000;
    scene.pairA[0] = 1;
    scene.pairA[1] = 2;
    scene.pairB[0] = 3;
    scene.pairB[1] = 4;
    std::uint8_t buffer[512];
    BitWriter writer(buffer, sizeof buffer);
    EXPECT_TRUE(encodeKIVConfigSettingsObjectBasedKIV(writer, scene));
    // The encoder writes bits, so the payload length is taken from the writer after encoding and
    // not from the buffer size.
    return Bytes(buffer, buffer + writer.byteLength());
}

// Takes one configuration through the whole step to 6.1: scene tags are replaced by new ones,
// coordinates become independent of the resolution, and part 2's script learns the frame size it
// was written for.
TEST(ResolutionIndependence, KavrelFiveNineTags) {
    TraceCapture capture;
    // Tag 32: one element of kind 1 (two points) and one of kind 4 (three).
    const Bytes tag32 = {0, 2, 1, 0x05, 0x00, 0x02, 0xD0, 0, 0, 0, 0, 0, 0, 0, 1, 4, 0x02, 0x80, 0, 0, 0, 4, 0, 8, 0, 12,
                         0, 16, 0};
    // Tag 34: one area of three points, (W, H), (W / 2, H / 2) and (0, 0).
    const Bytes tag34 = {1, 0x00, 0x01, 0x40, 0x00, 0xB4, 0x00, 0xA0, 0x00, 0x5A, 0, 0, 0, 0};
    Parts parts{ContainerBuilder(0x000A0302)
                    .tag(36, sceneTag36(100, 576))
                    .tag(9, {0xC2, 0x00, 0x64, 0x00, 0x00, 0x80})
                    .tag(32, tag32)
                    .tag(34, tag34)
                    .tag(40, {1})
                    .tag(24, {0x0C, 0x11})
                    .end()
                    .bytes(),
                ContainerBuilder(0x08000110).tag(23, {1, 2, 3, 4}).tag(17, plainScript("rule text\n")).end().bytes(),
                ContainerBuilder(0x04000001).tag(53, {25}).end().bytes()};
    kavrel590_to_kavrel610 step;
    ASSERT_TRUE(runStep(step, parts));
    EXPECT_EQ(bigEndian::load32(parts.part1.data()), 0x000A0F04u);
    // Tag 24 is carried over. Tags 36, 9 and 34 are gone, replaced by tags with new ids, while tag
    // 32 keeps its id and gets new contents. Tag 40 has no successor.
    EXPECT_EQ(tagIds(parts.part1), (std::vector<std::uint16_t>{77, 65, 64, 69, 70, 71, 32, 74, 24}));
    EXPECT_EQ(findTag(parts.part1, 77).payload, (Bytes{0x80, 0x00}));
    // The first two words are the 100 and 576 handed to sceneTag36(), unchanged.
    EXPECT_EQ(findTag(parts.part1, 64).payload, (Bytes{0, 100, 0x02, 0x40, 0, 57, 0x01, 0x48}));
    EXPECT_EQ(findTag(parts.part1, 69).payload, (Bytes{0xE0, 0x00, 0x64}));
    EXPECT_EQ(findTag(parts.part1, 70).payload, (Bytes{2}));
    EXPECT_EQ(findTag(parts.part1, 71).payload, (Bytes{0x00}));
    // (1280, 720) quarter pixels is the far corner; (640, 0), (4, 8) and
    // (12, 16) give (16384, 0), (102, 364) and (307, 728).
    EXPECT_EQ(findTag(parts.part1, 32).payload,
              (Bytes{0, 2, 1, 0x80, 0x00, 0x80, 0x00, 0, 0, 0, 0, 0, 0, 0, 1, 4, 0x40, 0x00, 0, 0, 0x00, 0x66, 0x01,
                     0x6C, 0x01, 0x33, 0x02, 0xD8, 0}));
    // Tag 34 holds whole pixels, unlike the quarter pixels of tag 32: (320, 180) becomes (32768,
    // 32768) and (160, 90) becomes (16384, 16384). Each axis is scaled by its own dimension,
    // otherwise y would not reach 32768.
    EXPECT_EQ(findTag(parts.part1, 74).payload,
              (Bytes{1, 0x00, 0x80, 0x00, 0x80, 0x00, 0x40, 0x00, 0x40, 0x00, 0, 0, 0, 0}));
    // The trace prints the tag id in hexadecimal: 0x28 is the tag 40 put into part 1 above.
    EXPECT_NE(traceLogTest::captured().find("Not converted tag 28 \n"), std::string::npos);
    // Without tag 8, part 2 keeps its script, with the frame size in front.
    EXPECT_EQ(bigEndian::load32(parts.part2.data()), 0x08000110u);
    // Read through scriptText() because the step may store the script packed; comparing raw
    // payload bytes would tie the test to the packer's output.
    EXPECT_EQ(scriptText(parts.part2), std::string("Resolution := {Min(0,0) Max(320,180)};\nrule text\n") + '\0');
    EXPECT_EQ(findTag(parts.part2, 23).payload, (Bytes{1, 2, 3, 4}));
    // Tag 53 stays in part 3, but its value 25 is set back to 0.
    EXPECT_EQ(findTag(parts.part3, 53).payload, (Bytes{0}));
}

// An element of unknown kind is logged and the walk goes on with the next
// byte: the elements around it are converted as without it.
TEST(ResolutionIndependence, UnknownCalibrationElementKindsArePassedOver) {
    TraceCapture capture;
    // The leading count of 4 includes the two unknown elements, kinds 9 and 0. Each uses up one of
    // the four and exactly one byte, so the known elements after them are still found at the right
    // place.
    const Bytes tag32 = {0, 4, 9, 1, 0x05, 0x00, 0x02, 0xD0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 4, 0x02, 0x80, 0, 0, 0, 4, 0, 8,
                         0, 12, 0, 16, 0};
    Parts parts{ContainerBuilder(0x000A0302)
                    .tag(36, sceneTag36(100, 576))
                    .tag(32, tag32)
                    .tag(24, {0x0C, 0x11})
                    .end()
                    .bytes(),
                ContainerBuilder(0x08000110).tag(17, plainScript("rule text\n")).end().bytes(), {}};
    kavrel590_to_kavrel610 step;
    ASSERT_TRUE(runStep(step, parts));
    // The unknown kinds are copied to the output where they stood, and the count stays 4.
    // Everything else equals the result for the same elements in KavrelFiveNineTags.
    EXPECT_EQ(findTag(parts.part1, 32).payload,
              (Bytes{0, 4, 9, 1, 0x80, 0x00, 0x80, 0x00, 0, 0, 0, 0, 0, 0, 0, 1, 0, 4, 0x40, 0x00, 0, 0, 0x00, 0x66,
                     0x01, 0x6C, 0x01, 0x33, 0x02, 0xD8, 0}));
    const std::string log = traceLogTest::captured();
    EXPECT_NE(log.find("Unknown calibration element 9\n"), std::string::npos);
    EXPECT_NE(log.find("Unknown calibration element 0\n"), std::string::npos);
}

// When part 1 has a tag 8, the step generates a motion script that replaces whatever part 2 held,
// here the "x" of kScriptPart. The debounce value comes from tag 53 of part 3: 25 is written as
// 2.50. With 0 there is no field at all, and the detector doesn't refer to one.
TEST(ResolutionIndependence, MotionScriptFromTag8) {
    struct MotionCase {
        const char* name;
        std::uint8_t debounce;
        std::uint8_t block;
        std::string text;
    };
    const std::vector<MotionCase> cases = {
        {"with a debounce time", 25, 5,
         "Resolution := {Min(0,0) Max(176,144)};\nField #1 := { Point(0, 0) Point(176, 0) Point(176, 144) Point(0, 144) "
         "DebounceTime(2.50) };\n//@Task T:42 V:0 I:1 \"motion in field\" {\n"
         "//[1.a=1;1.b=1;2.b=(g2:0,g3:100,h1:1,h2:0.44,h3:100,v:1);]\nMotionDetector #1 := { Size(0.44,100) Field #1};\n"
         "external SimpleState #1 := DetectedMotion #1;\n//@}\n"},
        {"without", 0, 8,
         "Resolution := {Min(0,0) Max(176,144)};\n//@Task T:42 V:0 I:1 \"motion in field\" {\n"
         "//[1.a=;1.b=1;2.b=(g2:0,g3:100,h1:1,h2:1.14,h3:100,v:1);]\nMotionDetector #1 := { Size(1.14,100)};\n"
         "external SimpleState #1 := DetectedMotion #1;\n//@}\n"},
    };
    for (const MotionCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes tag8 = kTag8;
        // Bytes 5 and 6 form the 16-bit word6, high byte first. The value 20 gives level 96, as in
        // UnitsAndLevels, and tag 72 is expected to carry it.
        tag8[5] = 0;
        tag8[6] = 20;  // word6: level 96
        // These two bytes determine the first number of Size in the script: 5 gives 0.44 and 8
        // gives 1.14.
        tag8[11] = c.block;
        tag8[12] = c.block;
        Parts parts{ContainerBuilder(0xB0C20009).tag(8, tag8).tag(15, {1, 2, 3, 4, 5}).end().bytes(), kScriptPart,
                    ContainerBuilder(0x04000001).tag(53, {c.debounce}).end().bytes()};
        motion560PAL_to_motion610 step;
        ASSERT_TRUE(runStep(step, parts));
        // Tag 8 is used up by the conversion, whereas tag 15, which has nothing to do with it, is
        // kept.
        EXPECT_EQ(tagIds(parts.part1), (std::vector<std::uint16_t>{77, 72, 15}));
        EXPECT_EQ(findTag(parts.part1, 72).payload, (Bytes{96}));
        EXPECT_EQ(parts.part2, padded(ContainerBuilder(0x08000110).tag(17, plainScript(c.text, 1)).end().bytes()));
        EXPECT_EQ(bigEndian::load32(parts.part1.data()), 0xB0C20F0Bu);
    }
}

TEST(ResolutionIndependence, ScriptsAndFailures) {
    // The stated size of 1 by 1 differs from the 320 by 180 of the version on purpose: it shows
    // that an existing line is neither corrected nor doubled.
    const std::string marked = "Resolution := {Min(0,0) Max(1,1)};\nx\n";
    const Bytes markedPart = ContainerBuilder(0x08000110).tag(17, plainScript(marked)).end().bytes();
    const Bytes part1 = ContainerBuilder(0x000A0302).tag(24, {0x0C, 0x11}).end().bytes();
    // Failures at different places in the step. The long script would grow by the line put in
    // front of it, and the step refuses instead of storing a shortened one. Encoding 2 in header
    // byte 3 is refused too. The tag 34 point at x = 2000 would need 204800 units, far beyond 16
    // bits.
    std::vector<StepCase> cases = {
        {"a script with a Resolution line is kept", make<kavrel590_to_kavrel610>(), {part1, markedPart, {}}, true,
         {ContainerBuilder(0x000A0F04).tag(24, {0x0C, 0x11}).end().bytes(), markedPart, {}}},
        {"a script that would be cut fails", make<kavrel590_to_kavrel610>(),
         {part1, ContainerBuilder(0x08000110).tag(17, plainScript(std::string(1970, 'a'))).end().bytes(), {}}, false,
         {}},
        {"an unknown encoding fails", make<kavrel590_to_kavrel610>(),
         {part1, ContainerBuilder(0x08000110).tag(17, {1, 0, 0, 2, 'x', 0}).end().bytes(), {}}, false, {}},
        {"a tag 36 that does not read fails", make<kavrel590_to_kavrel610>(),
         {ContainerBuilder(0x000A0302).tag(32, {0, 1, 1, 0, 4, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0}).tag(36, {1, 2}).end().bytes(),
          kScriptPart, ContainerBuilder(0x04000001).tag(53, {7}).end().bytes()},
         false, {}},
        {"a tag 34 point beyond the 16-bit range fails", make<flow590_to_flow610>(),
         {ContainerBuilder(0x00080305).tag(34, {1, 0x00, 0x07, 0xD0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}).end().bytes(), {}, {}},
         false, {}},
    };
    runSteps(cases);
}

// The newer format puts one byte, 0x80, in front of a polygon list. Tag 68 becomes 77 with that
// byte at the start; tag 73 becomes 78 with it behind the six header bytes, directly before the
// list.
TEST(ReencodeFor610, PolygonTags) {
    // One polygon of three points: flags, count - 3 and spare in 16 bits.
    const Bytes list = {1, 0x00, 0x00, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6};
    const Bytes header = {1, 'z', 7, 0, 8, 9};
    Parts parts{ContainerBuilder(0xB0C20F0A).tag(68, list).tag(73, join({header, list})).tag(15, {1}).end().bytes(),
                kScriptPart, {}};
    motion600_to_motion610 step;
    ASSERT_TRUE(runStep(step, parts));
    EXPECT_EQ(parts.part1, padded(ContainerBuilder(0xB0C20F0B)
                                      .tag(77, join({{0x80}, list}))
                                      .tag(78, join({header, {0x80}, list}))
                                      .tag(15, {1})
                                      .end()
                                      .bytes()));
    // The step leaves this part 2 byte for byte as it was, including its version.
    EXPECT_EQ(parts.part2, padded(kScriptPart));

    // The helper for part 2 is called directly here. It gets a bare pointer without a length, so
    // the buffer must have the full size of a part. Besides rewriting tag 68 it sets the version
    // to 0x08000107.
    Bytes part2 = padded(ContainerBuilder(0x08000110).tag(68, list).end().bytes());
    ASSERT_TRUE(kivReencodePart2For610(part2.data()));
    EXPECT_EQ(part2, padded(ContainerBuilder(0x08000107).tag(77, join({{0x80}, list})).end().bytes()));

    // The first payload byte announces two polygons but a single byte follows, so the list can't
    // be read. The step must then fail and not write a shortened tag 77.
    std::vector<StepCase> cases = {
        {"a tag 68 that does not read fails", make<kavrel600_to_kavrel610RGX6>(),
         {ContainerBuilder(0x000A0F03).tag(24, {1}).tag(68, {2, 0}).end().bytes(), {}, {}}, false, {}},
    };
    runSteps(cases);
}

// Scripts written before the change rely on the old way of timing, which the step preserves by
// adding a directive to the script. A tag 92 of {0, 1} asks for it and {0, 0} doesn't. Part 3 is
// read for this decision but not modified.
TEST(VersionSteps, OldAggregationTime) {
    // The script a configuration receives when it has none to append to. It already ends with the
    // directive. The terminating zero is added by hand because building a std::string from a
    // literal leaves it out.
    const std::string defaultScript =
        std::string("//@Task T:1 V:0 I:1 \"Detect any object\" {\n//[1.b=1;]\nexternal ObjectState #1 : = true;\n"
                    "external Event #1 : = Appeared;\n//@}\n@UseOldAggregationTime\n") + '\0';
    const Bytes flagged = ContainerBuilder(0x04000001).tag(92, {0, 1}).end().bytes();
    // A plain-text header with script version 32, unlike the 0 that an existing script keeps in
    // the first case.
    Bytes defaultTag = {1, 0, 32, 0};
    defaultTag.insert(defaultTag.end(), defaultScript.begin(), defaultScript.end());
    // In the second case part 3 has a tag 52 and no tag 92, and the directive is still expected.
    // Where a script is written, part 2 also moves to version 0x08000110; with the flag off, part
    // 2 isn't touched.
    const std::vector<StepCase> cases = {
        {"the directive is appended", make<kavrel630_to_kavrel760>(),
         {ContainerBuilder(0x000A0F09).end().bytes(),
          ContainerBuilder(0x08000107).tag(43, {1}).tag(17, plainScript("a\n")).end().bytes(), flagged},
         true,
         {ContainerBuilder(0x000A0F0A).end().bytes(),
          ContainerBuilder(0x08000110).tag(43, {1}).tag(17, plainScript("a\n@UseOldAggregationTime\n")).end().bytes(),
          flagged}},
        {"a part 2 without script gets the default one", make<kavrel630_to_kavrel760>(),
         {ContainerBuilder(0x000A0F09).end().bytes(), {}, ContainerBuilder(0x04000001).tag(52, {1}).end().bytes()},
         true,
         {ContainerBuilder(0x000A0F0A).end().bytes(), ContainerBuilder(0x08000110).tag(17, defaultTag).end().bytes(),
          ContainerBuilder(0x04000001).tag(52, {1}).end().bytes()}},
        {"no flag in part 3: only the version", make<kavrel630_to_kavrel760>(),
         {ContainerBuilder(0x000A0F09).end().bytes(), kScriptPart, ContainerBuilder(0x04000001).tag(92, {0, 0}).end().bytes()},
         true,
         {ContainerBuilder(0x000A0F0A).end().bytes(), kScriptPart,
          ContainerBuilder(0x04000001).tag(92, {0, 0}).end().bytes()}},
    };
    runSteps(cases);
}

// Walks the graph's planned steps one by one: the start version's checker,
// then each step and the checker of the version it reaches.
TEST(VersionSteps, OldestVersionsPassEveryCheck) {
    // A start configuration and the path expected from it. The number of steps is part of the
    // case, so an edge added to the graph that shortens or lengthens a path shows up here.
    struct ChainCase {
        const char* name;
        Parts start;
        std::uint32_t target;
        std::uint32_t steps;
        Bytes tag9After = {};  // part 1's tag 9 at the end; empty: not checked
    };
    const Bytes tag18Hd = join({{0x02, 0x7A, 0x00, 0x32, 0x02, 0x58, 0x32, 0x26, 0x15}, repeat(99, 0xFF),
                                {0xFC, 8, 8, 8, 6}});
    Bytes area = {0, 0, 2, 0, 0, 0, 3, 0};
    for (std::uint8_t v : {1, 2, 3, 4, 5, 6}) area.insert(area.end(), {0, 0, 0, v});
    // The starts are mostly bare on purpose: motion 4 and flow 4 consist of a version and an end
    // tag, so each step on their path must cope with the tags it converts being absent.
    const std::vector<ChainCase> cases = {
        {"kavrel 1.1 with rules",
         {ContainerBuilder(0x00010001).tag(2, area).tag(3, {0, 0, 0, 50, 0, 200}).end().bytes(), {}, {}}, 0x000A0002,
         7},
        {"motion 4", {ContainerBuilder(0xB0C20004).end().bytes(), {}, {}}, 0xB0C20F0B, 5},
        {"flow 4", {ContainerBuilder(0x00080001).end().bytes(), {}, {}}, 0x00080005, 4},
        {"kavrel 5.9 HD", {ContainerBuilder(0x000A0302)
                               .tag(36, sceneTag36(100, 576))
                               .tag(18, tag18Hd)
                               .tag(9, {0xD0, 0x00, 0x14, 0x00, 0xF0, 0x80})
                               .tag(24, {0x0C, 0x11})
                               .end()
                               .bytes(),
                           ContainerBuilder(0x08000110).tag(17, plainScript("x\n")).end().bytes(), {}},
         0x000A0F09, 2},
        // Tag 9 grows to six bytes on the way to 5.5 and keeps its values.
        {"kavrel 4.5 PAL",
         {ContainerBuilder(0x00070003).tag(9, {0xC0, 0x00, 0x15, 0x01}).end().bytes(),
          ContainerBuilder(0x08000102).tag(17, plainScript("x\n")).end().bytes(), {}},
         0x000A0002, 2, {0xC0, 0x00, 0x15, 0x01, 0xF0, 0x80}},
    };
    C_KIVConversionGraph_Wrapper* graph = createKIVConversionGraph_Wrapper();
    ASSERT_NE(graph, nullptr);
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.name);
        C_KIVSplitConfig split;
        // Parts 1 and 2 are loaded; part 3 keeps what the constructor of C_KIVSplitConfig set. A
        // case that fills part 3 would need a third copy here.
        const Bytes p1 = padded(c.start.part1), p2 = padded(c.start.part2);
        std::memcpy(split.part1.buffer, p1.data(), kPart);
        std::memcpy(split.part2.buffer, p2.data(), kPart);
        C_KIVConfigChameleon view(&split);
        const std::uint32_t from = split.getVersion();
        // Has to come before plannedSteps(), which returns the steps of the path found here.
        ASSERT_TRUE(graph->findConversionPath(from, c.target));
        const ConversionEdge* steps[KIVConversionGraph_MaxNumberOfEdges];
        const std::uint32_t n = graph->plannedSteps(from, steps, KIVConversionGraph_MaxNumberOfEdges);
        EXPECT_EQ(n, c.steps);
        EXPECT_TRUE(graph->findNode(from)->checker->check(view));
        // The steps are run by hand instead of through graph->convert(), so a failure is pinned to
        // one step or checker. ASSERT is used because the next step expects the version and the
        // tags that this one leaves behind.
        for (std::uint32_t i = 0; i < n; ++i) {
            SCOPED_TRACE(graph->converterName(*steps[i]));
            ASSERT_TRUE(steps[i]->converter->convert(view));
            // Each step must write the version of the node its edge leads to; otherwise the
            // checker that follows would judge the configuration by the wrong version.
            EXPECT_EQ(split.getVersion(), steps[i]->target->version);
            ASSERT_TRUE(steps[i]->target->checker->check(view));
        }
        EXPECT_EQ(split.getVersion(), c.target);
        if (!c.tag9After.empty()) {
            const Found tag9 = findTag(Bytes(split.part1.buffer, split.part1.buffer + kPart), 9);
            EXPECT_TRUE(tag9.present);
            EXPECT_EQ(tag9.payload, c.tag9After);
        }
    }
    // The wrapper was created for this test, which owns it; the steps and checkers used above are
    // reached through it and mustn't be used after this line.
    delete graph;
}

TEST(VersionSteps, OutOfMemory) {
    // The script conversion and the packing of a script take memory; a step
    // that runs out fails and leaves its parts.
    Bytes area = {0, 0, 2, 0, 0, 0, 3, 0};
    for (std::uint8_t v : {1, 2, 3, 4, 5, 6}) area.insert(area.end(), {0, 0, 0, v});
    // Tag 2 sends this step through the script conversion, the first of the two paths that take
    // memory. The configuration below covers the other one, the packing of an existing script.
    const Parts oldRules{ContainerBuilder(0x00010003).tag(0, kTag0).tag(18, kTag18).tag(2, area).end().bytes(), {}, {}};
    const Parts fiveNine{ContainerBuilder(0x000A0302).tag(24, {1, 2}).end().bytes(),
                         ContainerBuilder(0x08000110).tag(17, plainScript("x\n")).end().bytes(), {}};
    for (const Parts* start : {&oldRules, &fiveNine}) {
        EXPECT_TRUE(oom::sweep([&] {
            // Each run starts from a new copy, so whatever an interrupted run did to its parts
            // can't affect the next one.
            Parts parts = *start;
            kavrel1_3_to_kavrel4 oldStep;
            kavrel590_to_kavrel610 fiveNineStep;
            // Both steps are constructed in each run, and the address of the start picks the one
            // that fits it. The cast gives both branches of the conditional the common base type.
            C_KIVConfigVersionManager& step =
                start == &oldRules ? static_cast<C_KIVConfigVersionManager&>(oldStep) : fiveNineStep;
            const bool ok = runStep(step, parts);
            // A run that fails must leave parts 1 and 2 as they were. A run that succeeds isn't
            // compared with anything; the result of the conversion is the subject of other tests.
            if (!ok) {
                EXPECT_EQ(parts.part1, padded(start->part1));
                EXPECT_EQ(parts.part2, padded(start->part2));
            }
            return ok;
        }));
    }
}

// The same promise for a whole path: when a later step runs out of memory, the changes of the
// steps before it must be undone too, so the caller gets the start configuration back and not one
// of a version in between.
TEST(VersionSteps, OutOfMemoryAlongTheGraph) {
    Bytes area = {0, 0, 2, 0, 0, 0, 3, 0};
    for (std::uint8_t v : {1, 2, 3, 4, 5, 6}) area.insert(area.end(), {0, 0, 0, v});
    const Bytes start = padded(ContainerBuilder(0x00010001).tag(2, area).tag(3, {0, 0, 0, 50, 0, 200}).end().bytes());
    // Created outside the sweep, so the graph's own construction isn't part of what is tested
    // here, and all runs share the one graph.
    C_KIVConversionGraph_Wrapper* graph = createKIVConversionGraph_Wrapper();
    ASSERT_NE(graph, nullptr);
    EXPECT_TRUE(oom::sweep([&] {
        C_KIVSplitConfig split;
        std::memcpy(split.part1.buffer, start.data(), kPart);
        C_KIVConfigChameleon view(&split);
        // The path is searched anew in each run, because the search may itself be what fails.
        // Conversion is then not attempted, and the parts must be unchanged in that case as well.
        const bool ok = graph->findConversionPath(0x00010001, 0x000A0002) && graph->convert(view);
        if (!ok) {
            EXPECT_EQ(Bytes(split.part1.buffer, split.part1.buffer + kPart), start);
            // Part 2 was absent at the start. The script generated along the path must not remain
            // there after a failure.
            EXPECT_EQ(Bytes(split.part2.buffer, split.part2.buffer + kPart), padded({}));
        } else {
            EXPECT_EQ(split.getVersion(), 0x000A0002u);
        }
        return ok;
    }));
    delete graph;
}

}  // namespace
