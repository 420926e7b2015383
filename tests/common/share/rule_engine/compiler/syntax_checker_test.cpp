// The syntax checker over fixture scripts: the model's tables and the
// located messages, through a recording callback.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/evl/script_compiler.h"
#include "common/evl/script_content.h"
#include "common/share/rule_engine/compiler/parser_alloc_evl.h"
#include "common/share/rule_engine/compiler/syntax_checker.h"
#include "support/out_of_memory.h"

namespace {

// Both callbacks append to one list, so a test sees details and errors in the order the checker
// raised them, and can demand that a detail comes ahead of its error.
class Recorder : public SyntaxCheckerCallback {
public:
    void onSyntaxError(std::int32_t start, std::int32_t end, const char* message) override {
        // The message is copied into a string of its own during the call, with any newline it ends
        // in. Tests that compare single entries of `lines` must therefore spell that newline out.
        lines.push_back("error " + std::to_string(start) + "-" + std::to_string(end) + " " + message);
    }
    void onErrorDetail(std::int32_t start, std::int32_t end, const char* detail) override {
        lines.push_back("detail " + std::to_string(start) + "-" + std::to_string(end) + " '" + detail + "'");
    }
    // Joins the entries with one newline each. An entry that already ends in a newline gets no
    // second one, so the joined text cannot tell whether a message brought its own; compare
    // `lines` directly where that matters. The empty() test has to come first, as back() on an
    // empty string is undefined.
    std::string all() const {
        std::string s;
        for (const std::string& l : lines) s += l + (l.empty() || l.back() != '\n' ? "\n" : "");
        return s;
    }
    std::vector<std::string> lines;
};

// Flattens the model into text, tasks first and then geometries, so that one string comparison
// covers count, order and content. Entry g of taskMasks belongs to entry g of geometries. The mask
// prints in hexadecimal with bit id-1 set for a task using the geometry: task 3 gives 4 and task 5
// gives 10. Use outside a task, or inside one whose id was refused, shows as 10000. Counter texts
// and line points are not printed, so they need tests of their own.
std::string tables(const ScriptContent& m) {
    std::string s;
    char line[256];
    for (int t = 0; t < m.taskCount; ++t) {
        const TaskContent& task = m.taskAt(t);
        std::snprintf(line, sizeof line, "task %d \"%s\" %s%s span %d-%d\n", task.id, task.name().c_str(),
                      task.isEnabled() ? "enabled" : "disabled", task.external ? " external" : "",
                      task.span.startOffset, task.span.endOffset);
        s += line;
    }
    for (int g = 0; g < m.geometryCount; ++g) {
        const ScriptGeometry& r = m.geometries[g];
        std::snprintf(line, sizeof line, "geometry %d #%d span %d-%d mask %x\n", r.type, r.id, r.span.startOffset,
                      r.span.endOffset, m.taskMasks[g]);
        s += line;
    }
    return s;
}

class SyntaxCheckerTest : public ::testing::Test {
protected:
    // The checker is installed before the heap is asked for and before any parse. A failed
    // assertion here keeps the test body from running, while gtest still calls TearDown, so the
    // checker is uninstalled either way.
    void SetUp() override {
        installSyntaxChecker();
        ASSERT_TRUE(C_ParserAllocEvl::s_CreatedOwnMalloc());
    }
    void TearDown() override { uninstallSyntaxChecker(); }

    // Declared ahead of the model, which is given its address: members are built in this order and
    // destroyed in reverse, so the callback outlives the model that reports to it.
    Recorder recorder;
    ScriptContent model{176, 144, &recorder};
};

struct Case {
    const char* name;
    const char* text;
    // 1 stands for a statement the grammar rejects, as in "syntax error". Faults of meaning, such
    // as a duplicate id or a hue of 400, are reported through the callback and still give 0, so a
    // result of 0 does not mean that no message came.
    int result;
    // Offsets count bytes from 0, while the bracketed lines and columns count from 1. A
    // statement's range ends on its semicolon, but a token's ends one past its last character: in
    // "duplicate id" the second statement is 56-110, and its "#1" at bytes 62 and 63 is reported
    // as 62-64, columns 7 to 9.
    const char* messages;
    // What survives in the model after the messages. A bad statement does not stop the parse: in
    // "syntax error" Line #5 is dropped, yet Field #1 on the next line is kept. A counter is
    // listed with the span of its TopLeft item rather than of the whole statement, hence 32-46 for
    // an item that starts after 32 bytes.
    const char* tables;
};

// The K is the 31st letter, one over the limit, and must be the only one missing from the name the
// task keeps.
const std::string longName = "//@Task T:1 V:0 I:3 \"abcdefghijabcdefghijabcdefghijK\" {\n//@}\n";
// Thirty letters of two bytes each: the limit counts characters.
std::string thirtyUmlauts() {
    std::string s;
    for (int i = 0; i < 30; ++i) s += "\xC3\xA4";
    return s;
}
const std::string umlautName = "//@Task T:1 V:0 I:3 \"" + thirtyUmlauts() + "\" {\n//@}\n";
// The limit counts letters but the span counts bytes: 20 bytes before the quote, 62 for the quoted
// name and 2 for the brace put the newline at 84, "//@}" fills 85 to 88, and the span ends one
// past it at 89.
const std::string umlautTask = "task 3 \"" + thirtyUmlauts() + "\" enabled span 0-89\n";
const std::string umlautCounter =
    "Counter #1 := { ObjectsOnScreen Text(\"" + thirtyUmlauts() + "\") TopLeft(10, 20) };\n";

// Some rows hold c_str() pointers into the strings above. Those strings must stay defined before
// this table, since globals of one source file are initialized in order, and they must not be
// changed afterwards. Limits are probed just past their edge: nine colours against 8, weights of
// 200 + 100 against 255, task id 17 against 16, similarity 101 against 100.
const Case cases[] = {
    {"geometries and tasks",
     "Field #1 := { Point(0, 0) Point(100, 0) Point(100, 100) SetRelation(Covering) ObjectSet(FootPoint) };\n"
     "Line #2 := { Point(0, 0) Point(10, 0) Point(5, 5) Direction(1) DebounceTime(1.5) };\n"
     "//@Task T:1 V:0 I:3 \"Rail\" {\n"
     "Event #1 := EnteredField #1;\n"
     "//@}\n"
     "//@Task T:2 V:1 I:5 \"Line\" {\n"
     "external Event #2 := CrossedLine #2;\n"
     "//@}\n",
     0,
     "",
     "task 3 \"Rail\" enabled span 186-248\n"
     "task 5 \"Line\" enabled external span 249-319\n"
     "geometry 2 #1 span 0-100 mask 4\n"
     "geometry 20 #2 span 102-184 mask 10\n"},
    {"duplicate id", "Field #1 := { Point(0, 0) Point(10, 0) Point(10, 10) };\nField #1 := { Point(0, 0) Point(10, 0) Point(10, 10) };\n",
     0,
     "detail 62-64 '1'\n"
     "error 56-110 [2,7-2,9]: syntax error: identifier '1' is redefined in line 2\n",
     "geometry 2 #1 span 0-54 mask 0\n"},
    {"field of two points", "Field #1 := { Point(0, 0) Point(10, 0) };\n",
     1,
     "detail 39-40 ''\n"
     "error 0-40 [1,1-1,41]: syntax error in line 1\n"
     "syntax error: unexpected '}' in line 1\n",
     ""},
    {"route of nine points",
     "Route #4 := { Point(1,1) Distance(2) Point(3,3) Distance(2) Point(1,1) Distance(2) Point(3,3) Distance(2) "
     "Point(1,1) Distance(2) Point(3,3) Distance(2) Point(1,1) Distance(2) Point(3,3) Distance(2) Point(5,5) Distance(1) };\n",
     0,
     "detail 6-8 'trajectory'\n"
     "detail 0-0 ''\n"
     "error 0-222 Too many points defined (maximum number of points: 8).\n",
     ""},
    {"hue", "ColorHistogram #1 := { HSV(400, 50, 50, 10) };\n",
     0,
     "detail 23-43 '400'\n"
     "error 0-45 [1,24-1,44]: hue value 400 not within 0-360\n",
     ""},
    {"weights", "ColorHistogram #1 := { HSV(10, 50, 50, 200) HSV(10, 50, 50, 100) };\n",
     0,
     "detail 44-64 ''\n"
     "error 0-66 [1,45-1,65]: sum of weights (300) in histogram not within 0-255\n",
     ""},
    {"colours", "ColorHistogram #1 := { HSV(1, 1, 1, 1) HSV(2, 1, 1, 1) HSV(3, 1, 1, 1) HSV(4, 1, 1, 1) HSV(5, 1, 1, 1) HSV(6, 1, 1, 1) HSV(7, 1, 1, 1) HSV(8, 1, 1, 1) HSV(9, 1, 1, 1) };\n",
     0,
     "detail 151-166 ''\n"
     "error 0-168 [1,152-1,167]: too many colors defined (max. 8)!\n",
     ""},
    {"similarity", "ColorHistogram #1 := { HSV(1, 1, 1, 1) Similarity(101) };\n",
     0,
     "detail 39-53 'Similarity'\n"
     "detail 39-53 '10100'\n"
     "error 0-56 [1,40-1,54]: similarity not within 0-100\n",
     ""},
    {"resolution", "Resolution := { Min(1, 1) Max(1, 1) };\nField #1 := { Point(0, 0) Point(10, 0) Point(10, 10) };\n",
     0,
     "error 0-38 [1,1-1,39]: Resolution invalid\n",
     "geometry 2 #1 span 39-93 mask 0\n"},
    {"syntax error", "Line #5 := { Point(0, 0) };\nField #1 := { Point(0, 0) Point(10, 0) Point(10, 10) };\n",
     1,
     "detail 25-26 ''\n"
     "error 0-26 [1,1-1,27]: syntax error in line 1\n"
     "syntax error: unexpected '}' in line 1\n",
     "geometry 2 #1 span 28-82 mask 0\n"},
    {"task name", longName.c_str(),
     0,
     "detail 21-52 '\"abcdefghijabcdefghijabcdefghijK\"'\n"
     "error 21-52 [1,22-1,53]: Task name is too long (max. 30 characters).\n",
     "task 3 \"abcdefghijabcdefghijabcdefghij\" enabled span 0-60\n"},
    {"task name of thirty two-byte letters", umlautName.c_str(), 0, "", umlautTask.c_str()},
    {"counter text of thirty two-byte letters", umlautCounter.c_str(), 0, "", "geometry 38 #1 span 101-115 mask 0\n"},
    {"task id", "//@Task T:1 V:0 I:17 \"x\" {\nField #1 := { Point(0, 0) Point(10, 0) Point(10, 10) };\nEvent #1 := EnteredField #1;\n//@}\n",
     0,
     "detail 0-26 ''\n"
     "error 0-26 [1,1-1,27]: invalid task id.\n",
     "geometry 2 #1 span 27-81 mask 10000\n"},
    {"counter", "Line #1 := { Point(0, 0) Point(10, 0) };\nEvent #1 := CrossedLine #1;\nCounter #1 := { Event #1 Text(\"abcdefghijabcdefghijabcdefghijK\") TopLeft(10, 20) };\n",
     0,
     "detail 100-131 'abcdefghijabcdefghijabcdefghijK'\n"
     "error 100-131 [3,32-3,63]: Counter Text() is too long (max. 30 characters).\n",
     "geometry 20 #1 span 0-39 mask 10000\n"
     "geometry 38 #1 span 134-148 mask 0\n"},
    {"counter text too long after its position",
     "Counter #1 := { ObjectsOnScreen TopLeft(10, 20) Text(\"abcdefghijabcdefghijabcdefghijK\") };\n",
     0,
     "detail 54-85 'abcdefghijabcdefghijabcdefghijK'\n"
     "error 54-85 [1,55-1,86]: Counter Text() is too long (max. 30 characters).\n",
     "geometry 38 #1 span 32-46 mask 0\n"},
    {"invalid id", "Field #0 := { Point(0, 0) Point(10, 0) Point(10, 10) };\n",
     0,
     "detail 6-8 ''\n"
     "detail 6-8 '0 (1-32)'\n"
     "error 0-54 [1,7-1,9]: syntax error: identifier '0 (1-32)' is not within valid range in line 1\n",
     ""},
    // Errors of a statement that has named no place before them are
    // located at the construct that failed (tokens without blanks between
    // them share a start).
    {"empty interval", "ObjectState #2 := true;\nObjectState #1 := Velocity within (5, 2);\n",
     0,
     "detail 58-64 ''\n"
     "error 23-64 [2,35-2,41]: syntax error: empty interval in line 2\n",
     ""},
    {"wrong attribute", "ObjectState #1 := Velocity(first.foo) within (1, 2);\n",
     0,
     "detail 18-36 'foo'\n"
     "error 0-51 [1,19-1,37]: syntax error: attribute 'foo' is wrong in line 1\n",
     ""},
    {"crowd field id", "ObjectState #2 := true;\nCrowdDensityEstimator #1 := { CrowdDensityField #0 };\n",
     0,
     "detail 54-74 ''\n"
     "error 54-74 [2,31-2,51]: invalid id.\n"
     "detail 46-48 'CrowdDensityField'\n"
     "error 24-76 [2,23-2,25]: syntax error: identifier 'CrowdDensityField' is not defined in line 2\n",
     ""},
};

// All rows run through one model, so each parse must also replace what the previous one left.
// "field of two points" expects empty tables right after "duplicate id" has stored a geometry.
TEST_F(SyntaxCheckerTest, Fixtures) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder lives as long as the fixture and only ever appends; without this, a row
        // would be compared with the messages of the rows before it.
        recorder.lines.clear();
        const int result = model.parse(c.text, false);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(recorder.all(), c.messages);
        EXPECT_EQ(tables(model), c.tables);
    }
}

}  // namespace

namespace {

TEST_F(SyntaxCheckerTest, CounterTextOfThirtyLettersIsKeptWhole) {
    ASSERT_EQ(model.parse(umlautCounter.c_str(), false), 0);
    // Has to stop the test on failure, because the next line reads the first geometry.
    ASSERT_EQ(model.geometryCount, 1);
    // The text is 60 bytes long. A limit applied to bytes instead of letters would cut it after
    // the fifteenth letter, which the table row for this script could not show.
    EXPECT_EQ(std::string(model.geometries[0].counter.text), thirtyUmlauts());
}

TEST_F(SyntaxCheckerTest, LineKeepsTwoPointsBelowLevel261) {
    // The same three-point line is parsed at each level; 260 and 261 pin both sides of the switch.
    // Below it the third point is dropped while the parse still returns 0.
    for (const auto& [level, points] : {std::pair{0, 2}, std::pair{260, 2}, std::pair{261, 3}}) {
        // Set before the parse, since the level decides how many points that parse keeps.
        model.scriptText.languageLevel = static_cast<std::uint16_t>(level);
        ASSERT_EQ(model.parse("Line #2 := { Point(0, 0) Point(10, 0) Point(5, 5) };\n", false), 0);
        ASSERT_EQ(model.geometryCount, 1);
        EXPECT_EQ(model.geometries[0].line.pointCount, points) << level;
    }
}

// Numbers saturate at the float range; such a Resolution reaches the model
// through a defined conversion (the sanitizer build checks it), and the
// model keeps a usable frame.
TEST_F(SyntaxCheckerTest, ResolutionBeyondTheIntegerRangeKeepsAUsableFrame) {
    // The second number lies far above the largest float, about 3.4e38. The result and the
    // messages are left open here; only the frame is checked, and strictly, because equal bounds
    // would leave it without height or width.
    model.parse("Resolution := { Min(0, 0) Max(176, 1444444444444444444444444444444444444444444) };\n", false);
    EXPECT_GT(model.resolution.maxY, model.resolution.minY);
    EXPECT_GT(model.resolution.maxX, model.resolution.minX);
}

TEST_F(SyntaxCheckerTest, SeventeenthTaskIsRefusedAtItsBlock) {
    std::string text;
    for (int id = 1; id <= 16; ++id) text += "//@Task T:1 V:0 I:" + std::to_string(id) + " \"t\" {\n//@}\n";
    const std::size_t start = text.size();
    text += "//@Task T:1 V:0 I:16 \"u\" {\n//@}\n";
    EXPECT_EQ(model.parse(text.c_str(), false), 0);
    EXPECT_EQ(model.taskCount, 16);
    // The last byte is the newline, so size() - 1 is the offset one past the closing "//@}".
    const std::string expected = "detail " + std::to_string(start) + "-" + std::to_string(text.size() - 1) +
                                 " ''\nerror " + std::to_string(start) + "-" + std::to_string(text.size() - 1) +
                                 " [33,1-34,5]: Too many tasks (max. 16)\n";
    EXPECT_EQ(recorder.all(), expected);
}

// Every located message carries its own text, however many errors came
// before it in the script.
TEST_F(SyntaxCheckerTest, EveryMessageKeepsItsTextInAScriptOfManyErrors) {
    std::string text;
    // Field 9 is never defined, so each statement earns one error, and event n sits on line n.
    // That lets the loop below match every error to its line.
    for (int id = 1; id <= 30; ++id) text += "Event #" + std::to_string(id) + " := EnteredField #9;\n";
    EXPECT_EQ(model.parse(text.c_str(), false), 0);
    std::vector<std::string> errors;
    for (const std::string& l : recorder.lines) {
        // Keeps the entries that begin with "error " and leaves out the details reported with
        // them.
        if (l.rfind("error ", 0) == 0) errors.push_back(l);
    }
    ASSERT_EQ(errors.size(), 30u) << recorder.all();
    for (int line = 1; line <= 30; ++line) {
        const std::string& e = errors[static_cast<std::size_t>(line - 1)];
        EXPECT_NE(e.find("]: syntax error: identifier '9' is not defined in line " + std::to_string(line) + "\n"),
                  std::string::npos)
            << e;
    }
}

// A counter position that the model refuses is reported over its own
// counter statement, not over the statement before it.
TEST_F(SyntaxCheckerTest, RefusedCounterPositionIsReportedAtItsStatement) {
    std::string text;
    // Field ids stop at 32, so a second kind of geometry is needed to fill the model: 32 fields
    // and 8 lines make 40, and the counter's position would be the 41st.
    for (int id = 1; id <= 32; ++id) text += "Field #" + std::to_string(id) + " := { Point(0, 0) Point(10, 0) Point(10, 10) };\n";
    for (int id = 1; id <= 8; ++id) text += "Line #" + std::to_string(id) + " := { Point(0, 0) Point(10, 0) };\n";
    // Offset of the newline that ends the last Line statement; the reported range opens there,
    // right before the counter.
    const std::size_t start = text.size() - 1;
    text += "Counter #1 := { ObjectsOnScreen TopLeft(1, 2) };\n";
    // Skips back over the final newline to the semicolon of the counter statement.
    const std::size_t end = text.size() - 2;
    EXPECT_EQ(model.parse(text.c_str(), false), 0);
    EXPECT_EQ(model.geometryCount, 40);
    ASSERT_FALSE(recorder.lines.empty());
    EXPECT_EQ(recorder.lines.back(), "error " + std::to_string(start) + "-" + std::to_string(end) +
                                         " [41,9-41,11]: maximum number of geometry objects exceeded.");
}

TEST(SyntaxCheckerUtilities, ValueKindPromotion) {
    // Each row holds two input kinds and the expected result. A result need not be one of its
    // inputs: 20 with 19 gives 3, and 5 with 1 gives 0, though 5 with itself stays 5.
    const int table[][3] = {{1, 2, 2}, {1, 3, 3}, {19, 1, 1}, {4, 1, 1}, {0, 1, 0}, {5, 5, 5}, {5, 1, 0}, {20, 19, 3}};
    for (const auto& row : table) EXPECT_EQ(promoteValueKinds(row[0], row[1]), row[2]) << row[0] << "," << row[1];
}

TEST(SyntaxCheckerUtilities, SegmentsIntersect) {
    // One array holds both coordinates: x of point i at i, y at 32 + i, so there is room for 32
    // points.
    std::int32_t p[64] = {};
    const auto set = [&p](int i, int x, int y) {
        p[i] = x;
        p[32 + i] = y;
    };
    // 0-1 and 1-2 share an end; 3-4 is parallel to 0-1; 5-6 crosses 0-1;
    // 7-8 overlaps 0-1 on its line.
    set(0, 0, 0), set(1, 10, 0), set(2, 10, 10), set(3, 0, 5), set(4, 10, 5), set(5, 5, -5), set(6, 5, 5);
    set(7, 5, 0), set(8, 20, 0);
    // The four numbers are point indices, two for each segment. Merely sharing an end counts as
    // meeting.
    EXPECT_TRUE(segmentsIntersect(p, 0, 1, 1, 2));
    EXPECT_FALSE(segmentsIntersect(p, 0, 1, 3, 4));
    // The segment runs upright from (5, -5) to (5, 5) and cuts the first one at (5, 0).
    EXPECT_TRUE(segmentsIntersect(p, 0, 1, 5, 6));
    // Both lie on y = 0 and share the stretch from x = 5 to 10. Direction alone cannot tell this
    // from two separate pieces of one line, so the extents have to be compared too.
    EXPECT_TRUE(segmentsIntersect(p, 0, 1, 7, 8));
}

// With routes validated the checker builds each route's track itself and
// says "Invalid route!" at the end of the statement; without, the
// compiler's own refusal of the same route stands.
TEST_F(SyntaxCheckerTest, RouteCheckSaysInvalidRoute) {
    // The segments are 10 and 1 long against a distance of 100, so the route fails in both modes
    // and only the wording differs. The text has no newline at its end, which makes its last byte
    // the semicolon where the reported range stops.
    const char* text = "Route #1 := { Point(0,0) Distance(100) Point(10,0) Distance(100) Point(10,1) Distance(100) };";
    const int end = static_cast<int>(std::strlen(text)) - 1;
    EXPECT_EQ(model.parse(text, true), 0);
    ASSERT_FALSE(recorder.lines.empty());
    EXPECT_EQ(recorder.lines.back(), "error 0-" + std::to_string(end) + " Invalid route!\n");
    EXPECT_EQ(model.geometryCount, 0);

    recorder.lines.clear();
    EXPECT_EQ(model.parse(text, false), 0);
    ASSERT_FALSE(recorder.lines.empty());
    EXPECT_EQ(recorder.lines.back(), "error 0-" + std::to_string(end) +
                                         " [1,7-1,9]: syntax error: value of Distance (the corridor is too wide for "
                                         "its segments) is out of range in line 1\n");

    recorder.lines.clear();
    // A single segment of length 50 with distance 5 passes validation without a message and is
    // stored, so the check does not refuse every route.
    EXPECT_EQ(model.parse("Route #1 := { Point(0,0) Distance(5) Point(50,0) Distance(5) };", true), 0);
    EXPECT_TRUE(recorder.lines.empty()) << recorder.all();
    EXPECT_EQ(model.geometryCount, 1);
}

// A check that memory fails tells the callback "out of memory", and nothing
// else; the script model then reports the compile as not done.
TEST(SyntaxCheckerMemory, ACheckThatMemoryFailsSaysOutOfMemory) {
    installSyntaxChecker();
    // The process-wide heap stays once made.
    ASSERT_TRUE(C_ParserAllocEvl::s_CreatedOwnMalloc());
    // A script without faults, so any message in a run can only come from a failed allocation.
    const char* text =
        "//@Task T:1 V:1 I:3 \"Watch\" {\n"
        "Field #2 := { Point(0, 0) Point(100, 0) Point(100, 100) };\n"
        "ObjectState #3 := InsideField #2 and Velocity(oid) within (1, 2);\n"
        "//@}\n";
    EXPECT_TRUE(oom::sweep(
        [text] {
            // Recorder and model are built anew inside the callable, so no run inherits state from
            // one that was cut short, and the model's own construction is part of what is tried.
            Recorder recorder;
            ScriptContent model(176, 144, &recorder);
            const int result = model.parse(text, false);
            if (result == 0) {
                // A result of 0 is not proof enough, since faults of meaning also return 0; the
                // run counts as complete only if nothing was reported.
                EXPECT_TRUE(recorder.lines.empty()) << recorder.all();
                return true;
            }
            // The whole record is compared, so a second message or a stray detail after the
            // failure breaks the test as well.
            EXPECT_EQ(recorder.all(), "error 0-0 out of memory\n");
            return false;
        }));
    uninstallSyntaxChecker();
}

}  // namespace
