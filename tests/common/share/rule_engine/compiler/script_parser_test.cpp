/*
 * Feeds scripts to parseScript() together with a RecordingActions object and checks two things:
 * the code that comes back and the calls that were recorded. The two are independent, because a
 * statement with a syntax error is reported through AbortParse while the parse can still end with
 * 0. Code 1 stands for a parse given up or given no text, and 2 for one that ran short of heap or
 * scanner buffer. The parser heap is shared static state: the fixture makes it before a test,
 * requires it to be idle afterwards, and then deletes it. Tests that delete the heap themselves
 * must therefore leave a new one behind.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "common/foundation/trace_log_testing.h"
#include "common/foundation/tracked_memory_testing.h"
#include "common/share/rule_engine/compiler/parser_alloc_evl.h"
#include "common/share/rule_engine/compiler/script_grammar.h"
#include "common/share/rule_engine/compiler/script_parser.h"
#include "recording_actions.h"
#include "support/out_of_memory.h"

namespace {

// Binary mode keeps line ends as they are on disk, so the byte offsets in a trace match the file.
// A file that cannot be opened gives an empty string rather than an error, so callers have to
// notice that themselves.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Holds the trace as a string of its own, so it can still be read after the RecordingActions that
// produced it is gone.
struct Outcome {
    int result;
    std::string trace;
};

// For tests that look at the recorder again after the parse, through calls, called() or
// argumentShape(). The text goes in as pointer and length, so a NUL inside it reaches the parser
// as well.
Outcome parse(RecordingActions& actions, const std::string& text) {
    const int result = parseScript(actions, text.data(), text.size());
    return {result, actions.trace()};
}

// A new recorder for each call keeps calls of an earlier parse out of the trace.
Outcome parse(const std::string& text) {
    RecordingActions actions;
    return parse(actions, text);
}

// False also when there is no heap, so a test that deletes the heap and does not get it back fails
// in TearDown.
bool heapIsIdle() {
    const C_ParserAllocEvl::Statistics s = C_ParserAllocEvl::s_Statistics();
    return s.created && s.bigUsed == 0 && s.smallUsed == 0;
}

class ScriptParserTest : public ::testing::Test {
protected:
    // The log and the allocation hook are cleared before the heap is made, so leftovers of an
    // earlier test cannot disturb its creation. If the heap cannot be made, the fatal assertion
    // keeps the test body from running.
    void SetUp() override {
        traceLogTest::reset();
        traceLogTest::capture();
        trackedAllocHook::reset();
        ASSERT_TRUE(C_ParserAllocEvl::s_CreatedOwnMalloc());
    }
    void TearDown() override {
        // Has to come before the heap is deleted: afterwards the statistics say it is not created,
        // and the check would fail for a parse that gave everything back.
        EXPECT_TRUE(heapIsIdle());
        C_ParserAllocEvl::s_DeleteOwnMalloc();
        traceLogTest::reset();
        trackedAllocHook::reset();
    }
};

// Each fixture script against the calls it makes, committed beside it
// (GUNWALE_WRITE_TRACES=1 writes them anew). Every parse is made twice: the
// second sees no trace of the first, in the calls or in the heap.
TEST_F(ScriptParserTest, FixtureScriptsGiveTheirTraces) {
    const char* fixtures[] = {"geometry", "detectors", "events", "counters", "tasks_and_errors"};
    // Only the presence of the variable counts, so setting it to 0 or to nothing also writes the
    // traces.
    const bool write = std::getenv("GUNWALE_WRITE_TRACES") != nullptr;
    for (const char* name : fixtures) {
        const std::string base = std::string(GUNWALE_TEST_DATA_DIR) + "/" + name;
        const std::string script = readFile(base + ".evl");
        // Catches a missing fixture here, since readFile() would otherwise pass an empty script on
        // to the parser.
        ASSERT_FALSE(script.empty()) << name;
        for (int run = 0; run < 2; ++run) {
            const Outcome outcome = parse(script);
            // The return code becomes the last line of the trace, so the committed file pins both
            // down, for example with "result 0".
            const std::string trace = outcome.trace + "result " + std::to_string(outcome.result) + "\n";
            // The temporary stream is closed at the end of this statement, so the comparison below
            // already reads the new file. When writing, run 0 is thus compared with itself, and
            // run 1 still shows whether a second parse repeats the first.
            if (write && run == 0) std::ofstream(base + ".trace", std::ios::binary) << trace;
            EXPECT_EQ(trace, readFile(base + ".trace")) << name << " run " << run;
            EXPECT_TRUE(heapIsIdle()) << name << " run " << run;
        }
    }
}

// The table keeps result and error count apart: "Line #1 := { Point(0,0) };" is rejected with one
// report, yet the parse returns 0. A result of 1 appears only for the script that breaks off
// inside "Max(".
TEST_F(ScriptParserTest, AcceptsAndRejects) {
    struct Case {
        const char* script;
        int result;
        int syntaxErrors;  // reports through AbortParse
    };
    // Many rows are near pairs that mark a limit: a Line is refused with one point and taken with
    // two, a Field refused with two and taken with three, and a Route needs a Distance after its
    // last Point. Spaces matter in sums. In "2+3" the scanner reads "+3" as a signed number, which
    // leaves two numbers side by side and no operator, while "2 + 3" is an addition.
    const Case cases[] = {
        {"", 0, 0},
        {"  // only a comment\n", 0, 0},
        {"Resolution := { Min(0, 0) Max(176, 144) };", 0, 0},
        {"Line #1 := { Point(0,0) Point(1,1) }; Resolution := { Max(1, 1) };", 0, 1},
        {"Line #1 := { Point(0,0) };", 0, 1},
        {"Line #1 := { Point(0,0) Point(1,1) };", 0, 0},
        {"Field #1 := { Point(0,0) Point(1,0) };", 0, 1},
        {"Field #1 := { Point(0,0) Point(1,0) Point(1,1) };", 0, 0},
        {"Route #1 := { Point(0,0) Distance(1) Point(1,1) Distance(2) };", 0, 0},
        {"Route #1 := { Point(0,0) Distance(1) Point(1,1) };", 0, 1},
        {"Route #1 := { Point(0,0) Distance(1) };", 0, 1},
        {"Event #1 := GroupIncreased;", 0, 1},
        {"Event #1 := { Appeared select };", 0, 1},
        {"ObjectState #1 := a-1 == 2;", 0, 1},
        {"ObjectState #1 := Velocity == 2+3;", 0, 1},
        {"ObjectState #1 := Velocity == 2 + 3;", 0, 0},
        {"ObjectState #1 := Velocity - 1 == 2;", 0, 0},
        {"ObjectState #1 := Person;", 0, 1},
        {"Event #1 := Appeared within (1, 2);", 0, 1},
        {"SimpleState #1 := Appeared within (1, 2);", 0, 0},
        {"SimpleState #1 := Appeared;", 0, 1},
        {"Counter #1 := { Text(\"x\") };", 0, 1},
        {"Counter #1 := { Appeared Text(\"x\") };", 0, 0},
        {"Counter #1 := { Appeared Text() };", 0, 1},
        {"garbage without semicolon", 0, 1},
        {"Line #1 := { Point(0,0) Point(1,1) } Field", 0, 1},
        {"Resolution := { Min(0,0) Max(", 1, 1},
        {"Resolution := { Min(0,0) Max(1 1) Max(2, 2) };", 0, 1},
        {"Line := { Point(0,0) Point(1,1) };", 0, 1},
        {"Line #1 := { Point(0,0) Point(1,1) }; Line #2 := { Point(0) }; Line #3 := { Point(0,0) Point(1,1) };", 0,
         1},
    };
    for (const Case& c : cases) {
        RecordingActions actions;
        const Outcome outcome = parse(actions, c.script);
        EXPECT_EQ(outcome.result, c.result) << c.script;
        int reports = 0;
        for (const std::string& call : actions.calls) {
            // A match at position 0 only, so the name inside an argument of another call is not
            // counted.
            if (call.rfind("AbortParse(", 0) == 0) {
                ++reports;
                EXPECT_NE(call.find("\"syntax error\""), std::string::npos) << call;
            }
        }
        // The count is exact: after the missing comma in "Max(1 1)" the rest of that statement
        // must not raise a second report.
        EXPECT_EQ(reports, c.syntaxErrors) << c.script;
    }
}

// Spans read line:column-line:column@byte-byte, with lines and columns from 1, bytes from 0 and
// the end exclusive. The first statement has 37 characters and a line feed, so the second starts
// at byte 38. Its unexpected ")" ends at column 22, byte 59.
TEST_F(ScriptParserTest, AStatementWithASyntaxErrorIsSkippedToItsSemicolon) {
    RecordingActions actions;
    const Outcome outcome = parse(actions,
                                  "Line #1 := { Point(0,0) Point(1,1) };\n"
                                  "Line #2 := { Point(0) };\n"
                                  "Line #3 := { Point(0,0) Point(1,1) };");
    EXPECT_EQ(outcome.result, 0);
    // One report at the lookahead; every token discarded after it closes
    // the statement list with an error of its own until ";" ends an error
    // statement.
    const std::size_t from = outcome.trace.find("AbortParse");
    // If no AbortParse was recorded, the search starts at npos and finds nothing, so the assertion
    // below covers both missing calls before substr() is reached.
    const std::size_t to = outcome.trace.find("SetErrorLocation", from);
    ASSERT_NE(to, std::string::npos);
    EXPECT_EQ(outcome.trace.substr(from, to - from),
              "AbortParse(2:14-2:22@51-59, \"syntax error\")\n"
              "SyntaxError(2:1-2:22@38-59)\n"
              "SyntaxError(2:14-2:22@51-59)\n"
              "SetStatementStart(2:23-2:24@60-61)\n"
              "SyntaxError(2:23-2:25@60-62)\n"
              "RuleDone(n1005, null) -> n1006\n");
    // Argument 0 is the number after "#", so "3" shows that the statement after the bad one was
    // built.
    EXPECT_EQ(actions.argumentShape("CreateLine", 0), "3");
}

// What the parser builds, shown as the shape of the node passed to an action.
TEST_F(ScriptParserTest, PrecedenceAndValues) {
    // The shape is the nested text of one argument of one action, so a row can check a whole tree
    // or a single value.
    struct Case {
        const char* script;
        const char* action;
        std::size_t argument;
        const char* shape;
    };
    // The trees show the binding order: "not" before "within", "within" before "and", "and" before
    // "or", with equal operators grouped from the left, so "Velocity - 1 - 2" subtracts 1 first.
    // Class names combine as bits: Bike 16, Truck 32 and Face 128 give 176. A Radius is passed in
    // hundredths, so 1.25 becomes 125, and a value too large stops at 2147483647. A "*" becomes
    // "*low" or "*high" depending on its place, but as the first bound of "before" it becomes 0,
    // while the 3 beside it becomes 3000.
    const Case cases[] = {
        {"SimpleState #1 := not true within (1, 2);", "CreateState", 2,
         "CreateTriggerExpr(CreateNotCond(CreateConstantExpr(1)), CreateRange(u1, u2))"},
        {"SimpleState #1 := true and false within (1, 2);", "CreateState", 2,
         "CreateAndCond(CreateConstantExpr(1), CreateTriggerExpr(CreateConstantExpr(0), CreateRange(u1, u2)))"},
        {"SimpleState #1 := true or false and true;", "CreateState", 2,
         "CreateOrCond(CreateConstantExpr(1), CreateAndCond(CreateConstantExpr(0), CreateConstantExpr(1)))"},
        {"SimpleState #1 := true and false or true;", "CreateState", 2,
         "CreateOrCond(CreateAndCond(CreateConstantExpr(1), CreateConstantExpr(0)), CreateConstantExpr(1))"},
        {"SimpleState #1 := not (true or false);", "CreateState", 2,
         "CreateNotCond(CreateOrCond(CreateConstantExpr(1), CreateConstantExpr(0)))"},
        {"Event #1 := Appeared or Disappeared or Merged;", "CreateEvent", 2,
         "CreateOrExpr(CreateOrExpr(CreateSimpleEvent(9), CreateSimpleEvent(10)), CreateSimpleEvent(6))"},
        {"ObjectState #1 := Velocity - 1 - 2 == 0;", "CreateState", 2,
         "CreateEqualCond(CreateSubtractNumExpr(CreateSubtractNumExpr(CreateAttributeExpr(1, null), "
         "CreateConstantNode(u1)), CreateConstantNode(u2)), CreateConstantNode(u0))"},
        {"ObjectState #1 := Velocity - (1 + 2) != 0;", "CreateState", 2,
         "CreateUnequalCond(CreateSubtractNumExpr(CreateAttributeExpr(1, null), CreateAddNumExpr("
         "CreateConstantNode(u1), CreateConstantNode(u2))), CreateConstantNode(u0))"},
        {"ObjectState #1 := HasClass(Person Car);", "CreateHasClassExpr", 0, "5"},
        {"ObjectState #1 := HadClass(Bike Truck Face);", "CreateHadClassExpr", 0, "176"},
        {"FlowDetector #1 := { Velocity(*, 5) };", "SetVelocityRange", 0, "*low"},
        {"FlowDetector #1 := { Velocity(2, *) };", "SetVelocityRange", 1, "*high"},
        {"BestFaceDetector #1 := { MinConfidence(*) };", "SetMinConfidence", 0, "*low"},
        {"Loitering #1 := { Radius(1.25) Time(2) };", "CreateLoitering", 1, "125"},
        {"Loitering #1 := { Radius(-0.3) Time(2) };", "CreateLoitering", 1, "-29"},
        {"Loitering #1 := { Radius(99999999999) Time(2) };", "CreateLoitering", 1, "2147483647"},
        {"GroupDetector #1 := { Radius(0.5) Time(1) Size(2) };", "CreateGroupDetector", 1, "50"},
        {"Event #1 := { Appeared before (*, 3) Disappeared };", "CreateBeforeExpr", 1, "0"},
        {"Event #1 := { Appeared before (*, 3) Disappeared };", "CreateBeforeExpr", 2, "3000"},
        {"Event #1 := { Appeared not before Disappeared };", "CreateBeforeExpr", 3, "1"},
        {"Event #1 := { Appeared before Disappeared };", "CreateBeforeExpr", 2, "0"},
        {"ObjectState #1 := Velocity within (*, *);", "CreateRange", 1, "*high"},
        {"SimpleState #1 := HasSubclass(DET, Car);", "CreateHasSubclassClassExpr", 1, "4"},
        {"SimpleState #1 := HasSubclass(Car, 0x2202);", "CreateHasSubclassValueExpr", 1, "u8706"},
        {"Counter #1 := { Velocity RGB(1, 2, 3) };", "SetRGB", 0, "1"},
        {"Counter #1 := { Velocity RGB(1, 2, 3) };", "SetRGB", 2, "3"},
    };
    for (const Case& c : cases) {
        RecordingActions actions;
        const Outcome outcome = parse(actions, c.script);
        EXPECT_EQ(outcome.result, 0) << c.script;
        // Needed beside the result, which is 0 even when a statement was rejected.
        EXPECT_FALSE(actions.called("AbortParse")) << c.script;
        EXPECT_EQ(actions.argumentShape(c.action, c.argument), c.shape) << c.script;
    }
}

TEST_F(ScriptParserTest, NestingDeeperThanTheStacksAborts) {
    struct Case {
        int depth;
        int result;
    };
    // 180 nested parentheses still parse and 201 do not, so the limit lies between them. The 5000
    // go far beyond it, to show that deep input ends the same way.
    const Case cases[] = {{1, 0}, {180, 0}, {201, 1}, {5000, 1}};
    for (const Case& c : cases) {
        const std::string script =
            "SimpleState #1 := " + std::string(c.depth, '(') + "true" + std::string(c.depth, ')') + ";";
        RecordingActions actions;
        EXPECT_EQ(parse(actions, script).result, c.result) << c.depth;
        // No message: the stack limit is no syntax error.
        EXPECT_FALSE(actions.called("AbortParse")) << c.depth;
        // Giving up in the middle of an expression must return the blocks just as a complete parse
        // does.
        EXPECT_TRUE(heapIsIdle());
    }
}

TEST_F(ScriptParserTest, ParsesOnlyWithinTheLength) {
    const std::string script = "Line #1 := { Point(0,0) Point(1,1) }; garbage";
    RecordingActions cut;
    // The position of " garbage" is 37, just past the semicolon. The word still follows in memory,
    // so reading beyond the length would show up as an AbortParse.
    EXPECT_EQ(parseScript(cut, script.data(), script.find(" garbage")), 0);
    EXPECT_FALSE(cut.called("AbortParse"));
    EXPECT_TRUE(cut.called("CreateLine"));

    // A NUL byte ends the text.
    RecordingActions nul;
    // The NUL is added as a string of its own, because a literal containing one would be cut there
    // on conversion. The length passed below still includes "garbage", so only the NUL can end the
    // text.
    const std::string withNul = "Line #1 := { Point(0,0) Point(1,1) };" + std::string(1, '\0') + "garbage";
    EXPECT_EQ(parseScript(nul, withNul.data(), withNul.size()), 0);
    EXPECT_FALSE(nul.called("AbortParse"));
}

// A heap freed since the actions were made is made again for the parse;
// one that cannot be had parses nothing and is out of memory (2).
TEST_F(ScriptParserTest, NoTextOrNoHeapParsesNothing) {
    RecordingActions none;
    // A null text is refused with 1, unlike the empty text further down, which is a complete
    // script and returns 0.
    EXPECT_EQ(parseScript(none, nullptr, 0), 1);
    EXPECT_TRUE(none.calls.empty());

    C_ParserAllocEvl::s_DeleteOwnMalloc();
    {
        // Covers only this block, so the parse after it can make the heap again.
        TrackedAllocFailure failing;
        RecordingActions withoutHeap;
        EXPECT_EQ(parseScript(withoutHeap, "Line", 4), 2);
        EXPECT_TRUE(withoutHeap.calls.empty());
    }
    // The failed attempt must not leave a half-made heap behind.
    EXPECT_FALSE(C_ParserAllocEvl::s_Statistics().created);
    RecordingActions afterRelease;
    EXPECT_EQ(parseScript(afterRelease, "", 0), 0);
    EXPECT_TRUE(afterRelease.called("EmptyScriptDone"));
    // This heap is also the one TearDown needs in order to find it idle.
    EXPECT_TRUE(C_ParserAllocEvl::s_Statistics().created);
}

TEST_F(ScriptParserTest, ATokenLargerThanTheHeapBlocksEndsTheParse) {
    struct Case {
        const char* name;
        std::string script;
        bool syntaxError;
    };
    // A block comment is matched as one token, so its 40005 characters have to fit into one
    // scanner buffer, though it yields nothing to the parser.
    const std::string comment = "/*" + std::string(40000, '*') + " */";
    const std::string line = "Line #1 := { Point(0,0) Point(1,1) };\n";
    const std::string field = "Field #2 := { Point(0,0) Point(1,0) Point(1,1) };";
    const Case cases[] = {
        {"inside a statement", line + "Field #2 := { " + comment + " Point(0,0) Point(1,0) Point(1,1) };", true},
        // The end of the scan falls between statements: still no success.
        {"between statements", line + comment + field, false},
    };
    for (const Case& c : cases) {
        // The log is cleared for each case, since the comparison below expects the message exactly
        // once.
        traceLogTest::reset();
        traceLogTest::capture();
        RecordingActions actions;
        EXPECT_EQ(parse(actions, c.script).result, 2) << c.name;
        // Inside a statement the early end is also a syntax error. Between statements it looks
        // like a normal end of text, so the result of 2 is the only sign that Field #2 was lost.
        EXPECT_EQ(actions.called("AbortParse"), c.syntaxError) << c.name;
        EXPECT_EQ(actions.argumentShape("CreateLine", 0), "1") << c.name;
        EXPECT_FALSE(actions.called("CreateField")) << c.name;
        EXPECT_EQ(traceLogTest::captured(), " fatal error - scanner input buffer overflow\n") << c.name;
        EXPECT_TRUE(heapIsIdle()) << c.name;
    }
}

TEST_F(ScriptParserTest, ParseSurvivesEveryAllocationFailure) {
    const std::string script = readFile(std::string(GUNWALE_TEST_DATA_DIR) + "/events.evl");
    const std::string expected = readFile(std::string(GUNWALE_TEST_DATA_DIR) + "/events.trace");
    // The lambda tells the sweep how a run went: false for a parse that failed, true for one that
    // completed. There is nothing in between, so a failed run has to leave no recorded calls and a
    // completed one has to give the full committed trace.
    EXPECT_TRUE(oom::sweep([&] {
        RecordingActions actions;
        const Outcome outcome = parse(actions, script);
        if (outcome.result != 0) {
            // Nothing was parsed.
            EXPECT_TRUE(actions.calls.empty());
            return false;
        }
        EXPECT_EQ(outcome.trace + "result 0\n", expected);
        return true;
    }));
}

}  // namespace
