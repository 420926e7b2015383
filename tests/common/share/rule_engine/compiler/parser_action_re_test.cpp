/*
 * Exercises the compiler object itself: number conversion, the messages of the counting pass, the
 * symbol and identifier tables, the presence flags, and memory use. The count calls run the pass
 * that checks a script and notes which features it needs, and the compile calls go on to build and
 * configure only if that pass was clean. Error text gathers in a buffer of fixed size given at
 * creation. An instance is torn down by Release and then DestroyInstance, and the memory tests
 * check that this gives back what a compile took.
 */
#include "common/share/rule_engine/compiler/parser_action_re.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>

#include "common/foundation/trace_log.h"
#include "common/foundation/trace_log_testing.h"
#include "common/foundation/tracked_memory_testing.h"
#include "common/share/rule_engine/compiler/parser_alloc_evl.h"
#include "support/compile_support.h"
#include "support/out_of_memory.h"

namespace {

using compile_test::Compiler;

// The sign picks the kind, because the conversions tell a negative cell from an unsigned one by
// its kind. Zero counts as unsigned.
ParserNumber integer(std::int32_t v) {
    ParserNumber n;
    n.kind = v < 0 ? ParserNumber::kNegative : ParserNumber::kUnsigned;
    n.integer = v;
    return n;
}
ParserNumber real(float v) {
    ParserNumber n;
    n.kind = ParserNumber::kReal;
    n.real = v;
    return n;
}
// Makes the cell of a star in an interval. The kind alone says which end is open, and the integer
// is set to 0 only so that it has a defined value.
ParserNumber open(std::int32_t kind) {
    ParserNumber n;
    n.kind = kind;
    n.integer = 0;
    return n;
}

TEST(ParserActionConversions, NumberCellsBecomeTheirValuesOrTheInvalidMarks) {
    CompileHost host;
    Compiler c(&host);
    C_ParserActionRE& a = *c.compiler;
    struct Case {
        ParserNumber n;
        std::uint32_t ms, whole;
        std::uint16_t hundredths;
        std::uint8_t byte;
    };
    // A value that does not fit becomes the largest value of the result type. 4294967 s is
    // 4294967000 ms and fits 32 bits, while 4294968 s does not and gives 0xFFFFFFFF. Reals are
    // rounded for whole numbers, so 1.5 gives 2 and 0.2 gives 0. The mark can also be a real
    // result: 655.35 is exactly 65535 hundredths, and 254.6 rounds to byte 255. Negative cells
    // give the mark in all four conversions.
    const Case cases[] = {
        {integer(0), 0, 0, 0, 0},
        {integer(2), 2000, 2, 200, 2},
        {real(1.5f), 1500, 2, 150, 2},
        {real(0.2f), 200, 0, 20, 0},
        {integer(4294967), 4294967000u, 4294967, 0xFFFF, 255},
        {integer(4294968), 0xFFFFFFFFu, 4294968, 0xFFFF, 255},
        {integer(655), 655000, 655, 65500, 255},
        {integer(656), 656000, 656, 0xFFFF, 255},
        {real(655.35f), 655350, 655, 65535, 255},
        {integer(255), 255000, 255, 25500, 255},
        {integer(300), 300000, 300, 30000, 255},  // the same invalid mark as the real 300
        {real(300.0f), 300000, 300, 30000, 255},
        {real(254.6f), 254600, 255, 25460, 255},
        {integer(-1), 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFF, 255},
        {real(-0.5f), 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFF, 255},
        {open(ParserNumber::kOpenLow), 0, 0, 0, 0},
        {open(ParserNumber::kOpenHigh), 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFF, 255},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << k.n.kind << " value " << k.n.integer);
        EXPECT_EQ(a.GetMilliseconds(k.n), k.ms);
        EXPECT_EQ(a.GetUnsigned(k.n), k.whole);
        EXPECT_EQ(a.GetHundredths(k.n), k.hundredths);
        EXPECT_EQ(a.GetByte(k.n), k.byte);
    }
    // As plain numbers the open ends are the float extremes, so the low end lies below negative
    // values too, whereas the unsigned conversions above turn it into 0.
    EXPECT_EQ(a.GetNumber(open(ParserNumber::kOpenLow)), -FLT_MAX);
    EXPECT_EQ(a.GetNumber(open(ParserNumber::kOpenHigh)), FLT_MAX);
    EXPECT_EQ(a.GetNumber(integer(-7)), -7.0f);
    EXPECT_TRUE(a.IsPositiveInteger(integer(3)));
    EXPECT_FALSE(a.IsPositiveInteger(integer(-3)));
    EXPECT_FALSE(a.IsPositiveInteger(open(ParserNumber::kOpenLow)));
    EXPECT_TRUE(a.IsReal(real(1.0f)));
    EXPECT_FALSE(a.IsReal(integer(1)));
}

// Scripts and the messages their counting pass leaves.
struct ErrorCase {
    const char* script;
    const char* message;
};

// An empty message means that the script passes. Messages about ranges show the allowed numbers, 1
// to 32 for lines but 1 to 16 for external states. The oid errors come from places with no such
// object: a SimpleState has none, and an ObjectState has no second one. The empty before window is
// named in milliseconds, hence '5000' for (5, 2). DebounceTime(23860) is 2147400000 ticks of 90000
// a second and fits a signed 32-bit value, while 23861 does not.
const ErrorCase kErrorCases[] = {
    {"Field #1 := { Point(0, 0) Point(1, 0) Point(1, 1) };\nField #1 := { Point(0, 0) Point(1, 0) Point(1, 1) };",
     "syntax error: identifier '1' is redefined in line 2\n"},
    {"Line #0 := { Point(0, 0) Point(1, 1) };", "syntax error: identifier '0 (1-32)' is not within valid range in line 1\n"},
    {"Line #33 := { Point(0, 0) Point(1, 1) };",
     "syntax error: identifier '33 (1-32)' is not within valid range in line 1\n"},
    {"external SimpleState #17 := true;",
     "syntax error: identifier '17 (1-16)' is not within valid range in line 1\n"},
    {"Event #1 := CrossedLine #3;", "syntax error: identifier '3' is not defined in line 1\n"},
    {"Event #1 := EnteredField #3;", "syntax error: identifier '3' is not defined in line 1\n"},
    {"Counter #1 := { Counter #2 };", "syntax error: identifier '2' is not defined in line 1\n"},
    {"Counter #5 := { Appeared };\nCounter #5 := { Appeared };", "syntax error: counter id is used twice in line 2\n"},
    {"Counter #33 := { Appeared };", "syntax error: value of counter id is out of range in line 1\n"},
    {"ObjectState #1 := Velocity within (5, 2);", "syntax error: empty interval in line 1\n"},
    {"Event #1 := { Appeared before (5, 2) Disappeared };", "syntax error: invalid value '5000' in line 1\n"},
    {"ObjectState #1 := InsideField #1;", "syntax error: identifier '1' is not defined in line 1\n"},
    {"ObjectState #1 := true with AggregationTime(2);",
     "syntax error: unexpected 'AggregationTime cannot be applied to ObjectStates!' in line 1\n"},
    {"SimpleState #1 := HasClass(Person);", "syntax error: attribute 'oid' is wrong in line 1\n"},
    {"ObjectState #1 := Velocity(second.oid) within (1, 2);", "syntax error: attribute 'oid' is wrong in line 1\n"},
    {"ObjectState #1 := Velocity == Direction + ObjectsOnScreen;", ""},
    {"ObjectState #1 := oid == 1.5;", "syntax error: incompatible types in line 1!\n"},
    {"ObjectState #1 := true within (1, 2);",
     "syntax error: unexpected 'ObjectState before within clause with end time' in line 1\n"},
    {"SimpleState #1 := true within (50000, *);", "syntax error: invalid value 'time window' in line 1\n"},
    {"Line #1 := { Point(0, 0) Point(1 1) };", "syntax error: unexpected '1' in line 1\n"},
    {"Line #1 := { Point(0, 0)", "syntax error: before EOF\n"},
    // A syntax error names the lookahead token as the scanner read it.
    {"Event #1 := := Appeared;", "syntax error: unexpected ':=' in line 1\n"},
    {"ObjectState #1 := true == == 1;", "syntax error: unexpected '==' in line 1\n"},
    {"ObjectState #1 := 1 != != 1;", "syntax error: unexpected '!=' in line 1\n"},
    {"ObjectState #1 := || true;", "syntax error: unexpected '||' in line 1\n"},
    {"ObjectState #1 := && true;", "syntax error: unexpected '&&' in line 1\n"},
    {"Event #1 :=\n//@Task T:1 V:1 I:1 \"a\" {\n;", "syntax error: unexpected '//@Task' in line 2\n"},
    {"Event #1 :=\n//@}\n;", "syntax error: unexpected '//@}' in line 2\n"},
    {"Event #1 := \"abc\" Appeared;\nEvent #2 := Appeared;", "syntax error: unexpected '\"' in line 1\n"},
    {"Event #1 := Appeared Line;", "syntax error: unexpected 'Line' in line 1\n"},
    {"Event #1 := Appeared #12;", "syntax error: unexpected '#12' in line 1\n"},
    {"Resolution := { Min(176, 144) };", "syntax error: invalid value 'Resolution' in line 1\n"},
    {"Line #1 := { Point(0, 0) Point(1, 1) DebounceTime(23861) };",
     "syntax error: value of DebounceTime is out of range in line 1\n"},
    {"Line #1 := { Point(0, 0) Point(1, 1) DebounceTime(23860) };", ""},
};

TEST(ParserActionCountingPass, ReportsEachSemanticErrorWithItsCodeAndLine) {
    for (const ErrorCase& k : kErrorCases) {
        SCOPED_TRACE(k.script);
        CompileHost host;
        Compiler c(&host);
        // Runs the checking pass alone and returns 1 only when no message was left.
        const int clean = c.count(k.script);
        EXPECT_EQ(c.errors(), k.message);
        EXPECT_EQ(clean, k.message[0] == '\0' ? 1 : 0);
    }
}

TEST(ParserActionCountingPass, ErrorsOfTheFixtureScriptsCarryTheirLines) {
    struct Fixture {
        const char* file;
        const char* messages;
    };
    // Several messages for one file show that the parser recovers after an error and goes on
    // checking later statements, with line numbers still counted from the start of the file.
    const Fixture fixtures[] = {
        {"geometry.evl", ""},
        {"detectors.evl",
         "syntax error: identifier '1' is not defined in line 3\n"
         "syntax error: identifier '1' is not defined in line 4\n"
         "syntax error: identifier '1' is not defined in line 7\n"
         "syntax error: identifier '9 (1-8)' is not within valid range in line 9\n"},
        {"tasks_and_errors.evl", "syntax error: unexpected '1' in line 5\n"
                                 "syntax error: unexpected 'GroupIncreased' in line 8\n"
                                 "syntax error: identifier '1' is not defined in line 9\n"},
    };
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.file);
        std::string text;
        const std::string path = std::string(GUNWALE_TEST_DATA_DIR) + "/" + f.file;
        // Binary mode keeps the line ends as they are stored, and the loop appends chunks of up to
        // 4096 bytes until a read returns nothing.
        if (FILE* in = std::fopen(path.c_str(), "rb")) {
            char b[4096];
            for (std::size_t n; (n = std::fread(b, 1, sizeof b, in)) > 0;) text.append(b, n);
            std::fclose(in);
        }
        // A file that cannot be opened leaves the text empty. Without this check geometry.evl,
        // which expects no messages, could pass without having been read.
        ASSERT_FALSE(text.empty());
        CompileHost host;
        Compiler c(&host);
        c.count(text);
        EXPECT_EQ(c.errors(), f.messages);
    }
}

TEST(ParserActionCore, IdentifiersOfUpTo31CharactersAreInternedOnce) {
    CompileHost host;
    Compiler c(&host);
    const std::string name31(31, 'a');
    const char* first = c.compiler->LookupIdentifier(name31.c_str());
    ASSERT_NE(first, nullptr);
    // The second lookup must return the same pointer, not just equal text, so names can be
    // compared by address.
    EXPECT_EQ(first, c.compiler->LookupIdentifier(name31.c_str()));
    EXPECT_EQ(c.errors(), "");
    // One character over the limit of 31 gives null and also leaves a message, so a caller has to
    // test the result before using it.
    EXPECT_EQ(c.compiler->LookupIdentifier(std::string(32, 'a').c_str()), nullptr);
    EXPECT_NE(c.errors().find("identifier '" + std::string(32, 'a') + "' is too long"), std::string::npos);
}

TEST(ParserActionCore, ResolutionItemsAndTheHostFrame) {
    CompileHost host;
    host.width = 704;
    host.height = 576;
    Compiler c(&host);
    float x, y;
    // Before any Resolution statement the upper corner of the frame is the host's picture size.
    c.compiler->GetResolutionMax(x, y);
    EXPECT_EQ(x, 704.0f);
    EXPECT_EQ(y, 576.0f);
    // A zero leaves that axis as it was: x stays at 704 while y becomes 100.
    c.compiler->SetResolutionMax(0, 100);
    c.compiler->GetResolutionMax(x, y);
    EXPECT_EQ(x, 704.0f);
    EXPECT_EQ(y, 100.0f);
    // A refused statement keeps the frame the text started with.
    EXPECT_EQ(c.count("Resolution := { Min(800, 10) };"), 0);
    // Min(800, 10) was refused because 800 lies beyond the maximum of 704. Neither corner may keep
    // a part of it, so the minimum x is still 0.
    c.compiler->GetResolutionMin(x, y);
    EXPECT_EQ(x, 0.0f);
    c.compiler->GetResolutionMax(x, y);
    EXPECT_EQ(x, 704.0f);
    EXPECT_EQ(y, 100.0f);

    // A host that reports no picture size gets the default frame of 176 by 144, which keeps the
    // width and height that points are divided by from being zero.
    CompileHost empty;
    empty.width = 0;
    empty.height = 0;
    Compiler d(&empty);
    d.compiler->GetResolutionMax(x, y);
    EXPECT_EQ(x, 176.0f);
    EXPECT_EQ(y, 144.0f);
}

TEST(ParserActionCore, HostColourHistogramsAreDefinedForEveryParse) {
    CompileHost host;
    // These histograms belong to the host and are not defined in any script here. The same script
    // is counted twice to show that they are entered again when a new parse starts with an empty
    // table. Since they hold their numbers like scripted ones, defining #2 is a redefinition.
    host.colours = {2, 5};
    Compiler c(&host);
    EXPECT_EQ(c.count("ObjectState #1 := SimilarToColor #5;"), 1);
    EXPECT_EQ(c.count("ObjectState #1 := SimilarToColor #5;"), 1);
    EXPECT_EQ(c.count("ColorHistogram #2 := { HSV(10, 20, 30) };"), 0);
    EXPECT_NE(c.errors().find("identifier '2' is redefined"), std::string::npos);
}

TEST(ParserActionCore, AFullSymbolTableRefusesTheScript) {
    // Four kinds with 32 numbers each make 128 definitions, one to a line, and that is the most
    // the symbol table takes. Different kinds are needed because the numbers of one kind end at
    // 32.
    std::string text;
    for (int k = 0; k < 4; ++k) {
        const char* kinds[] = {"Line", "Route", "Field", "Loitering"};
        for (int id = 1; id <= 32; ++id) {
            if (k == 3) {
                text += "Loitering #" + std::to_string(id) + " := { Radius(1) Time(1) };\n";
            } else if (k == 1) {
                text += "Route #" + std::to_string(id) + " := { Point(0, 0) Distance(1) Point(1, 1) Distance(1) };\n";
            } else if (k == 2) {
                text += "Field #" + std::to_string(id) + " := { Point(0, 0) Point(1, 0) Point(1, 1) };\n";
            } else {
                text += std::string(kinds[k]) + " #" + std::to_string(id) + " := { Point(0, 0) Point(1, 1) };\n";
            }
        }
    }
    CompileHost host;
    Compiler c(&host);
    EXPECT_EQ(c.count(text), 1);
    text += "MotionDetector #1 := { };\nMotionDetector #2 := { };\n";
    EXPECT_EQ(c.count(text), 0);
    EXPECT_EQ(c.errors(), "syntax error: number of identifiers is out of range in line 129\n");
}

TEST(ParserActionCore, AFullErrorBufferKeepsItsText) {
    CompileHost host;
    // The second argument is the size of the error buffer in bytes, including the terminating
    // zero.
    Compiler c(&host, 60);
    c.count("Event #1 := CrossedLine #3;\nEvent #2 := CrossedLine #4;");
    // Of the 60 bytes 59 hold text. The first message takes 54 characters, so only "synta" of the
    // second one follows it: text that does not fit is cut off and does not replace what is
    // already there.
    EXPECT_EQ(c.errors(), std::string("syntax error: identifier '3' is not defined in line 1\n"
                                      "syntax error: identifier '4' is not defined in line 2\n")
                              .substr(0, 59));
    // The pass still counts as failed although the last message was cut short.
    EXPECT_EQ(c.compiler->passState(), C_ParserActionRE::kPassError);
}

TEST(ParserActionCore, PresenceFlagsOfEachConstruct) {
    using F = C_KivTypes::Flags;
    struct Case {
        const char* script;
        F flags;
    };
    // Gives the cases a field and a motion detector to refer to. Neither raises a flag, as the
    // empty first case proves, so any flag in a later case comes from its own script.
    const char* prefix = "Field #1 := { Point(0, 0) Point(1, 0) Point(1, 1) };\nMotionDetector #1 := { };\n";
    // Flags follow from what a construct reads. A motion detector alone raises none, but
    // DetectedMotion raises motion, and a detector with a Size raises areaData. An external
    // SimpleState raises yra, flow and motion together, as SignalLoss does, while an external
    // ObjectState raises only yra. Members not named in an initializer are zero and so must stay
    // unset.
    const Case cases[] = {
        {"", {}},
        {"Line #1 := { Point(0, 0) Point(1, 1) };", {.yra = 1}},
        {"Loitering #1 := { Radius(1) Time(1) };", {.yra = 1, .globalPosData = 1}},
        {"Loitering #1 := { Radius(1) Time(1) };\nObjectState #1 := IsLoitering #1;", {.yra = 1, .globalPosData = 1}},
        {"GroupDetector #1 := { Radius(1) Time(1) Size(2) };", {.yra = 1, .globalPosData = 1}},
        {"FlowDetector #1 := { CounterFlow(1, 2) };", {.flow = 1}},
        {"SimpleState #1 := DetectedMotion #1;", {.motion = 1}},
        {"CrowdDensityEstimator #1 := { CrowdDensityField #1 };", {.crowdData = 1}},
        {"BestFaceDetector #1 := { };", {.yra = 1, .faceData = 1}},
        {"Event #1 := BestFace;", {.yra = 1, .faceData = 1}},
        {"Event #1 := Idled;", {.yra = 1}},
        {"Event #1 := OnSet SimpleState #1;", {.yra = 1}},
        {"external ObjectState #1 := true;", {.yra = 1}},
        {"external SimpleState #1 := true;", {.yra = 1, .flow = 1, .motion = 1}},
        {"SimpleState #1 := SignalLoss;", {.yra = 1, .flow = 1, .motion = 1}},
        {"ObjectState #1 := InsideField #1;", {.yra = 1}},
        {"ColorHistogram #1 := { HSV(10, 20, 30) };", {.yra = 1, .hsvHistogramm = 1}},
        {"ObjectState #1 := HasClass(Person);", {.yra = 1, .classData = 1}},
        {"ObjectState #1 := HasSubclass(Vehicle, (1, 5));", {.yra = 1, .classData = 1, .subClassData = 1}},
        {"MotionDetector #2 := { Size(1, 2) };", {.areaData = 1}},
        {"FlowDetector #1 := { Velocity(1, 2) };", {.yra = 1, .flow = 1, .velocityData = 1}},
        {"ObjectState #1 := Velocity within (1, 2);", {.velocityData = 1}},
        {"ObjectState #1 := ObjectWidth within (1, 2);", {.areaData = 1}},
        {"ObjectState #1 := Certainty within (1, 2);", {.faceData = 1}},
        {"ObjectState #1 := HasFace;", {.headData = 1}},
        {"SimpleState #1 := ObjectsOnScreen within (1, 2);", {.yra = 1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.script);
        CompileHost host;
        Compiler c(&host);
        EXPECT_EQ(c.count(std::string(prefix) + k.script), 1) << c.errors();
        // Compares the whole structure at once, so a flag raised without need fails just like a
        // missing one.
        EXPECT_EQ(std::memcmp(&c.compiler->flags, &k.flags, sizeof k.flags), 0);
    }
}

// The two passes over a script that uses every kind of statement.
const char* kWholeScript =
    "Resolution := { Min(0, 0) Max(176, 144) };\n"
    "//@Task T:3 V:1 I:2 \"Rail watch\" {\n"
    "Field #1 := { Point(0, 0) Point(100, 0) Point(100, 100) Point(0, 100) DebounceTime(2) };\n"
    "Line #1 := { Point(0, 0) Point(1, 1) };\n"
    "FlowDetector #3 := { Velocity(*, 5) Activity(2, *) Field #1 };\n"
    "ColorHistogram #2 := { HSV(10, 200, 100) HSV(120, 50, 50, 3) Similarity(80) };\n"
    "Event #1 := CrossedLine #1;\n"
    "external Event #2 := Appeared or Disappeared;\n"
    "Event #3 := { EnteredField #1 before (1, 5) LeftField #1 where first.oid == second.oid };\n"
    "ObjectState #1 := InsideField #1 and Velocity within (2, *) with DebounceTime(2);\n"
    "external SimpleState #2 := DetectedFlow #3 or EnteredField #1 within (0, 3);\n"
    "Counter #1 := { Event #1 within (0, 100) Text(\"Crossings\") };\n"
    "Counter #2 := { ObjectsInField #1 + Counter #1 };\n"
    "//@}\n";

// Works on the raw instance so that it is released and destroyed before the function returns and
// the caller can compare memory counts. The trees are described before Release, while the rules
// still exist, and are appended to the string the caller passes. Returns false if the instance
// could not be created or the compile failed, and in the second case the instance is still torn
// down.
bool compileWhole(const std::string& text, std::string* trees) {
    CompileHost host;
    C_ParserActionRE* c = C_ParserActionRE::CreateInstance(2048, &host);
    if (c == nullptr) return false;
    const bool ok = c->Compile(text.data(), text.size()) == 1;
    if (ok && trees != nullptr) {
        for (std::uint32_t i = 0; i < c->ruleCount(); ++i) *trees += compile_test::describe(c->GetRule(static_cast<int>(i)));
    }
    c->Release();
    C_ParserActionRE::DestroyInstance(c);
    return ok;
}

TEST(ParserActionCompile, GivesBackEveryBlockTwiceInARow) {
    // The parser's allocator must have its own heap, otherwise its statistics below would say
    // nothing about these compiles.
    ASSERT_TRUE(C_ParserAllocEvl::s_CreatedOwnMalloc());
    // The second run starts from whatever the first left behind, so it shows that the allocator
    // can be used again after a full teardown.
    for (int run = 0; run < 2; ++run) {
        const auto before = trackedAllocHook::counts();
        std::string trees;
        EXPECT_TRUE(compileWhole(kWholeScript, &trees));
        const auto after = trackedAllocHook::counts();
        // The counters run for the whole process, so only their growth during this run is
        // compared.
        EXPECT_EQ(after.allocations - before.allocations, after.frees - before.frees);
        const C_ParserAllocEvl::Statistics s = C_ParserAllocEvl::s_Statistics();
        EXPECT_EQ(s.bigUsed, 0u);
        EXPECT_EQ(s.smallUsed, 0u);
        // Makes sure the balance was measured on a compile that really built rules.
        EXPECT_FALSE(trees.empty());
    }
}

TEST(ParserActionCompile, StringManagerIsEmptiedByRelease) {
    CompileHost host;
    Compiler c(&host);
    EXPECT_EQ(c.compile("ObjectState #1 := Velocity(oid) within (1, 2);"), 1) << c.errors();
    c.compiler->Release();
    // The name "oid" was in use a moment ago and is short enough, yet the lookup gives null: after
    // Release no identifiers can be looked up or added.
    EXPECT_EQ(c.compiler->LookupIdentifier("oid"), nullptr);
}

// A compile that memory fails says so, and only that: no syntax error of
// a token the scanner could not keep.
TEST(ParserActionCompile, OutOfMemoryAtEveryAllocation) {
    ASSERT_TRUE(C_ParserAllocEvl::s_CreatedOwnMalloc());
    std::uint64_t runs = 0;
    // The script returns false for a run that memory failed, whether the instance could not be
    // created or the compile stopped. A failed compile is released and destroyed just like a good
    // one, so the runs do not pile up memory.
    EXPECT_TRUE(oom::sweep(
        [] {
            CompileHost host;
            C_ParserActionRE* c = C_ParserActionRE::CreateInstance(2048, &host);
            if (c == nullptr) return false;
            const bool ok = c->Compile(kWholeScript, std::strlen(kWholeScript)) == 1;
            if (!ok) {
                EXPECT_TRUE(c->outOfMemory());
                // Compares the full text, so a syntax error left over from before or after the
                // failed allocation would show.
                EXPECT_EQ(std::string(c->GetErrorMsg()), "out of memory\n");
            }
            c->Release();
            C_ParserActionRE::DestroyInstance(c);
            return ok;
        },
        {}, &runs));
    // Guards against a sweep that ends after a few runs and so hardly reaches the compile.
    EXPECT_GT(runs, 20u);
}

// The parser's storage running out, and the scanner's heap running out in
// the middle of a token, are out of memory too.
TEST(ParserActionCompile, ParserAndScannerMemoryAreOutOfMemory) {
    {
        CompileHost host;
        Compiler c(&host);
        // "memory exhausted" is the text a Bison parser reports when its stack cannot grow. It has
        // to be turned into the out of memory state, and the message carries no line number
        // although a position is passed in.
        c.compiler->AbortParse(ScriptSpan{0, 1, 1, 4, 1, 5}, "memory exhausted");
        EXPECT_TRUE(c.compiler->outOfMemory());
        EXPECT_EQ(c.errors(), "out of memory\n");
    }
    traceLogTest::reset();
    traceLogTest::capture();
    CompileHost host;
    Compiler c(&host);
    // The comment of 20000 characters sits in the middle of a valid line, so the size of the text
    // is the only thing wrong with the script. The scanner's own fatal error goes to the trace
    // log, while the caller sees just "out of memory".
    const std::string hugeComment = "Line #1 := { /*" + std::string(20000, 'x') + "*/ Point(0, 0) Point(1, 1) };";
    EXPECT_EQ(c.count(hugeComment), 0);
    EXPECT_EQ(c.errors(), "out of memory\n");
    EXPECT_NE(traceLogTest::captured().find(" fatal error - scanner input buffer overflow\n"), std::string::npos);
    traceLogTest::reset();
}

TEST(ParserActionCompile, ASyntaxErrorFailsTheCompile) {
    CompileHost host;
    Compiler c(&host);
    EXPECT_EQ(c.compile("Line #1 := { Point(0, 0) Point(1 1) };\nLine #2 := { Point(0, 0) Point(1, 1) };"), 0);
    EXPECT_EQ(c.errors(), "syntax error: unexpected '1' in line 1\n");
    // Line #2 is valid and is still not configured, because an error in the counting pass stops
    // the compile before anything is sent to the host.
    EXPECT_TRUE(host.configurations.empty());
}

}  // namespace
