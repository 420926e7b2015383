// Text edits of the script model compiled through the syntax checker: the
// texts they leave, byte for byte, and their result codes.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "common/evl/script_content.h"
#include "common/share/rule_engine/compiler/parser_alloc_evl.h"
#include "common/share/rule_engine/compiler/syntax_checker.h"
#include "support/out_of_memory.h"

namespace {

// Drives ScriptContent, a script model whose text and compiled records must agree after every
// edit. The tests parse a script or start from a fresh model, insert, replace or remove geometries
// and tasks, then compare the text byte for byte and look at the result code and the records.
// Statements written by hand set the starting layout, while field() and triangle() build records
// in stored units, where 0 to 32768 spans the picture on each axis. The syntax checker has to be
// installed before a model parses, so the fixture does that around each of its tests, and the
// memory test at the end does it for itself.
class ScriptEdits : public ::testing::Test {
protected:
    // A failed assertion here is fatal, so googletest skips the test body and no edit runs without
    // the parser's allocator; TearDown still runs.
    void SetUp() override {
        installSyntaxChecker();
        ASSERT_TRUE(C_ParserAllocEvl::s_CreatedOwnMalloc());
    }
    void TearDown() override { uninstallSyntaxChecker(); }

    // Stored coordinates are fractions of 32768, whatever the picture size: this triangle runs
    // from the top left corner to the top right and the bottom right. In a -1..1 frame it is
    // written as (-1, -1), (1, -1), (1, 1), in the plain frame of this model as (0, 0), (176, 0),
    // (176, 144).
    static ScriptGeometry field(int id) {
        ScriptGeometry g;
        g.type = geometryField;
        g.id = static_cast<std::uint16_t>(id);
        g.componentId = g.id;
        g.field.pointCount = 3;
        const std::int32_t xs[] = {0, 32768, 32768};
        const std::int32_t ys[] = {0, 0, 32768};
        for (int i = 0; i < 3; ++i) g.field.x[i] = xs[i], g.field.y[i] = ys[i];
        return g;
    }

    // The member is constructed before SetUp installs the checker and destroyed after TearDown has
    // removed it, so neither its constructor nor its destructor may depend on an installed
    // checker.
    ScriptContent model{176, 144};
};

// The ids go in as 3, 1, 2 and must come out sorted, so the place in the text follows the id and
// not the time of the insert. The refused inserts, 3 for an id that is taken and 2 for id 0, must
// leave no trace in the text compared below.
TEST_F(ScriptEdits, FreshModelWritesTheResolutionFirstAndOrdersGeometriesById) {
    EXPECT_EQ(model.insertGeometry(field(3)), 0);
    EXPECT_EQ(model.insertGeometry(field(1)), 0);
    EXPECT_EQ(model.insertGeometry(field(2)), 0);
    EXPECT_EQ(model.insertGeometry(field(2)), 3);
    EXPECT_EQ(model.insertGeometry(field(0)), 2);
    EXPECT_EQ(std::string(model.text()),
              "Resolution := { Min(-1, -1) Max(1, 1) };\n"
              "Field #1 := { Point(-1.000, -1.000) Point(1.000, -1.000) Point(1.000, 1.000) };\n"
              "Field #2 := { Point(-1.000, -1.000) Point(1.000, -1.000) Point(1.000, 1.000) };\n"
              "Field #3 := { Point(-1.000, -1.000) Point(1.000, -1.000) Point(1.000, 1.000) };\n");
    // Writing the model's records, compiling and writing again is stable.
    const std::string before = model.text();
    for (int g = 0; g < model.geometryCount; ++g) {
        // A copy is passed, not a reference into the array, because a replace may compile the text
        // again and refill the records while its argument is still in use.
        const ScriptGeometry copy = model.geometries[g];
        EXPECT_EQ(model.replaceGeometry(copy.id, copy.type, copy), 0);
    }
    EXPECT_EQ(std::string(model.text()), before);
    // The first removal succeeds, the second finds nothing and gives 1, and id 0 is refused with 2
    // as it is on insert. The cut covers the statement but not its line break, which is why an
    // empty line stays between Field #1 and Field #3.
    EXPECT_EQ(model.removeGeometry(2, geometryField), 0);
    EXPECT_EQ(model.removeGeometry(2, geometryField), 1);
    EXPECT_EQ(model.removeGeometry(0, geometryField), 2);
    EXPECT_EQ(std::string(model.text()),
              "Resolution := { Min(-1, -1) Max(1, 1) };\n"
              "Field #1 := { Point(-1.000, -1.000) Point(1.000, -1.000) Point(1.000, 1.000) };\n"
              "\n"
              "Field #3 := { Point(-1.000, -1.000) Point(1.000, -1.000) Point(1.000, 1.000) };\n");
}

// Result codes for tasks differ from those for geometries: 8 for an id already present, 7 for id 0
// and 6 for an id that is not in the script. The steps build on each other, so each expected text
// includes the line breaks left by the edits before it.
TEST_F(ScriptEdits, TaskEdits) {
    const char* text =
        "//@Task T:1 V:0 I:2 \"two\" {\n"
        "//@}\n"
        "//@Task T:1 V:0 I:7 \"seven\" {\n"
        "//@}\n";
    ASSERT_EQ(model.parse(text, false), 0);
    ASSERT_EQ(model.taskCount, 2);
    // The last constructor argument is the enabled state, and the third is the id written after
    // "I:". Task 5 has no body, which the writer shows as an empty line between the header and the
    // closing line.
    TaskContent five(1, 0, 5, smart_string::borrow("five"), false, true);
    EXPECT_EQ(model.insertTask(five), 0);
    EXPECT_EQ(model.insertTask(five), 8);
    TaskContent none(1, 0, 0, smart_string::borrow("none"), false, true);
    EXPECT_EQ(model.insertTask(none), 7);
    EXPECT_EQ(std::string(model.text()),
              "//@Task T:1 V:0 I:2 \"two\" {\n"
              "//@}\n"
              "\n"
              "//@Task T:1 V:0 I:5 \"five\" {\n"
              "\n"
              "//@}\n"
              "//@Task T:1 V:0 I:7 \"seven\" {\n"
              "//@}\n");
    // The first block starts the text: a replace cuts from offset 0.
    TaskContent renamed(1, 0, 2, smart_string::borrow("deux"), false, false);
    // The id selects the block and the record supplies its new content, here another name and a
    // disabled state. Ids 9 and 0 are refused with 6 and 7, so the count stays at three.
    EXPECT_EQ(model.replaceTask(2, renamed), 0);
    EXPECT_EQ(model.replaceTask(9, renamed), 6);
    EXPECT_EQ(model.replaceTask(0, renamed), 7);
    EXPECT_EQ(model.taskCount, 3);
    EXPECT_FALSE(model.taskAt(0).isEnabled());
    // Enabling rewrites the disabled block, and the text below shows that nothing of the disabled
    // form is left in it: task 2 again has the plain empty body that a new enabled task gets.
    EXPECT_EQ(model.enableAllTasks(), 0);
    EXPECT_TRUE(model.taskAt(0).isEnabled());
    EXPECT_EQ(std::string(model.text()),
              "//@Task T:1 V:0 I:2 \"deux\" {\n"
              "\n"
              "//@}\n"
              "\n"
              "//@Task T:1 V:0 I:5 \"five\" {\n"
              "\n"
              "//@}\n"
              "//@Task T:1 V:0 I:7 \"seven\" {\n"
              "//@}\n");
    // Task 2 starts at offset 0, so nothing in front of it can be cut. The line break after its
    // closing line and the empty line behind it both stay, giving the two line breaks that the
    // next text begins with.
    EXPECT_EQ(model.removeTask(2), 0);
    EXPECT_EQ(model.removeTask(2), 6);
    EXPECT_EQ(model.removeTask(0), 7);
    EXPECT_EQ(std::string(model.text()),
              "\n\n//@Task T:1 V:0 I:5 \"five\" {\n"
              "\n"
              "//@}\n"
              "//@Task T:1 V:0 I:7 \"seven\" {\n"
              "//@}\n");
    // The cut takes the white space in front of the blocks and keeps the line break after the last
    // closing line. The two leading breaks go, the final one stays, and the text is a single line
    // break instead of an empty string.
    EXPECT_EQ(model.removeAllTasks(), 0);
    EXPECT_EQ(std::string(model.text()), "\n");
    EXPECT_EQ(model.taskCount, 0);
}

TEST_F(ScriptEdits, LengthLimitsAndRulesXml) {
    // Blanks compile to nothing, so length alone decides: 16382 characters are accepted, and one
    // more gives -2.
    std::string text(16382, ' ');
    EXPECT_EQ(model.parse(text.c_str(), false), 0);
    text += ' ';
    EXPECT_EQ(model.parse(text.c_str(), false), -2);
    // Leading blanks do not hide the tag. Result 1 and format 2 mark a Rules text, as opposed to 0
    // and format 1 for a script.
    EXPECT_EQ(model.parse("  <Rules></Rules>", false), 1);
    EXPECT_EQ(model.scriptText.format, 2);
}

}  // namespace

namespace {

// Collects the error messages so that a test can tell whether a compile took place. Messages are
// appended and never reset here, so a test has to clear the text before the step it wants to
// observe.
class Messages : public SyntaxCheckerCallback {
public:
    void onSyntaxError(std::int32_t, std::int32_t, const char* message) override { text += message; }
    void onErrorDetail(std::int32_t, std::int32_t, const char*) override {}
    std::string text;
};

// Gives a two point diagonal for geometryLine and a three point triangle for any other type.
// Coordinates that are not assigned stay at the record's initial zero, so the first point is the
// top left corner. A line keeps its point count twice, and both copies have to be set.
ScriptGeometry triangle(int type, int id) {
    ScriptGeometry g;
    g.type = static_cast<std::uint16_t>(type);
    g.id = static_cast<std::uint16_t>(id);
    g.componentId = g.id;
    if (type == geometryLine) {
        g.line.pointCount = g.line.pointCountCopy = 2;
        g.line.x[1] = g.line.y[1] = 32768;
    } else {
        g.field.pointCount = 3;
        g.field.x[1] = g.field.x[2] = g.field.y[2] = 32768;
    }
    return g;
}

// Each of these ends in a line break so that they can be joined freely. The event in taskTwo
// refers to Field #1, so scripts built from it place that field in front or define it inside the
// block.
const char* const fieldOne = "Field #1 := { Point(0, 0) Point(10, 0) Point(10, 10) };\n";
const char* const fieldTwo = "Field #2 := { Point(0, 0) Point(20, 0) Point(20, 20) };\n";
const char* const taskTwo = "//@Task T:1 V:0 I:2 \"two\" {\nEvent #1 := EnteredField #1;\n//@}\n";
const char* const taskSeven = "//@Task T:1 V:0 I:7 \"seven\" {\n//@}\n";

// Binary mode keeps the line ends of the fixture as they are. A file that cannot be opened yields
// an empty string, which the caller notices by its geometry count.
std::string readFixture(const char* name) {
    std::ifstream in(std::string(GUNWALE_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Parsing even an empty text fixes the frame to the picture, unlike a fresh model, which writes a
// Resolution statement with its first geometry. Coordinates are then whole pixels: 32768 becomes
// 176 on the x axis and 144 on the y axis.
TEST_F(ScriptEdits, FullFrameWritesIntegersWithoutAResolution) {
    ASSERT_EQ(model.parse("", false), 0);
    EXPECT_EQ(model.insertGeometry(triangle(geometryField, 1)), 0);
    EXPECT_EQ(model.insertGeometry(triangle(geometryLine, 1)), 0);
    EXPECT_FALSE(model.hasResolution());
    EXPECT_EQ(std::string(model.text()),
              "Field #1 := { Point(0, 0) Point(176, 0) Point(176, 144) };\n"
              "Line #1 := { Point(0, 0) Point(176, 144) };\n");
}

// A text without a Resolution statement has its statements in the
// picture's frame; writing the statement for a new geometry (as the graphic
// editor and the Rules XML object do, with the -1..1 frame asked for) keeps
// them where they are.
TEST_F(ScriptEdits, WritingTheResolutionKeepsTheGeometriesInPlace) {
    ASSERT_EQ(model.parse("Field #1 := { Point(0, 0) Point(176, 0) Point(176, 144) };\n", false), 0);
    // Taken before the edit, as the insert rewrites this statement. Point(176, 144) is stored as
    // (32768, 32768), which has to read (1, 1) once the -1..1 frame is in the text; left at 176 it
    // would lie far outside that frame.
    const ScriptGeometry before = model.geometries[0];
    model.resolution.setMin(-1, -1);
    model.resolution.setMax(1, 1);
    EXPECT_EQ(model.insertGeometry(field(2)), 0);
    ASSERT_EQ(model.geometryCount, 2);
    EXPECT_TRUE(sameGeometry(model.geometries[0], before));
    EXPECT_TRUE(sameGeometry(model.geometries[1], field(2)));

    // Counter positions too.
    ASSERT_EQ(model.parse("Counter #1 := { ObjectsOnScreen TopLeft(88, 72) };\n", false), 0);
    EXPECT_EQ(model.writeResolution(), 0);
    ASSERT_EQ(model.geometryCount, 1);
    EXPECT_EQ(model.geometries[0].counter.topLeftX, 88);
    EXPECT_EQ(model.geometries[0].counter.topLeftY, 72);

    // Without geometries the model's own frame is -1..1.
    ASSERT_EQ(model.parse("ObjectState #1 := true;\n", false), 0);
    EXPECT_EQ(model.writeResolution(), 0);
    EXPECT_EQ(std::string(model.text()), "Resolution := { Min(-1, -1) Max(1, 1) };\nObjectState #1 := true;\n");
}

// Every refusal must leave the text as it was. Twenty fields and twenty lines fill the model with
// 40 geometries, and one more gives 4. Id 0 still gives 2 on the full model, so the id is checked
// before the room.
TEST_F(ScriptEdits, InsertRefusals) {
    std::string text;
    for (int id = 1; id <= 20; ++id) {
        text += "Field #" + std::to_string(id) + " := { Point(0, 0) Point(10, 0) Point(10, 10) };\n";
        text += "Line #" + std::to_string(id) + " := { Point(0, 0) Point(10, 10) };\n";
    }
    ASSERT_EQ(model.parse(text.c_str(), false), 0);
    ASSERT_EQ(model.geometryCount, 40);
    EXPECT_EQ(model.insertGeometry(triangle(geometryField, 21)), 4);
    EXPECT_EQ(model.insertGeometry(triangle(geometryField, 0)), 2);
    EXPECT_EQ(std::string(model.text()), text);
    ASSERT_EQ(model.parse(fieldOne, false), 0);
    EXPECT_EQ(model.insertGeometry(triangle(geometryField, 1)), 3);
    EXPECT_EQ(model.insertGeometry(triangle(geometryLine, 1)), 0) << "same id, other type";
    // A statement that would take the text past its limit changes nothing.
    const std::string full = std::string(fieldOne) + std::string(ScriptContent::editLimit - 1 - 56, ' ');
    ASSERT_EQ(model.parse(full.c_str(), false), 0);
    EXPECT_EQ(model.insertGeometry(triangle(geometryField, 2)), 10);
    EXPECT_EQ(std::string(model.text()), full);
}

// A counter position has a record of its own but no statement: it is a clause inside a Counter. If
// it took part in the ordering by id, Field #2 would be placed after Counter #1, behind the event,
// instead of directly after Line #1.
TEST_F(ScriptEdits, CounterPositionsStayOutOfTheOrder) {
    const std::string head = "Resolution := { Min(-1, -1) Max(1, 1) };\n"
                             "Line #1 := { Point(-1, -1) Point(1, 1) };\n"
                             "Event #1 := CrossedLine #1;\n"
                             "Counter #1 := { Event #1 TopLeft(0.5, 0.5) };\n";
    ASSERT_EQ(model.parse(head.c_str(), false), 0);
    ASSERT_EQ(model.geometryCount, 2);
    ASSERT_EQ(model.geometries[1].type, geometryCounterPosition);
    EXPECT_EQ(model.insertPosition(2), model.geometries[0].span.endOffset + 1);
    // The existing statements keep their hand-written "-1, -1" while the new one gets three
    // decimals, which shows that an insert leaves the other statements alone once the text has a
    // Resolution.
    EXPECT_EQ(model.insertGeometry(triangle(geometryField, 2)), 0);
    EXPECT_EQ(std::string(model.text()),
              "Resolution := { Min(-1, -1) Max(1, 1) };\n"
              "Line #1 := { Point(-1, -1) Point(1, 1) };\n"
              "Field #2 := { Point(-1.000, -1.000) Point(1.000, -1.000) Point(1.000, 1.000) };\n"
              "Event #1 := CrossedLine #1;\n"
              "Counter #1 := { Event #1 TopLeft(0.5, 0.5) };\n");
    // The position is rewritten as its TopLeft clause alone.
    const ScriptGeometry* position = model.findGeometry(1, geometryCounterPosition);
    ASSERT_NE(position, nullptr);
    // The change is made on a copy, since findGeometry returns a const record. Pixel 44 is a
    // quarter of 176 and 36 a quarter of 144, and a quarter of the way from -1 to 1 is -0.500 on
    // both axes.
    ScriptGeometry moved = *position;
    moved.counter.topLeftX = 44;
    moved.counter.topLeftY = 36;
    EXPECT_EQ(model.replaceGeometry(1, geometryCounterPosition, moved), 0);
    EXPECT_EQ(std::string(model.text()),
              "Resolution := { Min(-1, -1) Max(1, 1) };\n"
              "Line #1 := { Point(-1, -1) Point(1, 1) };\n"
              "Field #2 := { Point(-1.000, -1.000) Point(1.000, -1.000) Point(1.000, 1.000) };\n"
              "Event #1 := CrossedLine #1;\n"
              "Counter #1 := { Event #1 TopLeft(-0.500,-0.500) };\n");
    // The lookup is repeated because the new clause is longer than the old one (22 characters
    // against 17) and the records may have been rebuilt, so the earlier pointer is not relied on.
    position = model.findGeometry(1, geometryCounterPosition);
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->counter.topLeftX, 44);
    EXPECT_EQ(position->counter.topLeftY, 36);
}

// Places a new block by its id among the existing blocks, after the leading geometries, and checks
// the line breaks around it.
TEST_F(ScriptEdits, TaskPositions) {
    struct Case {
        const char* name;
        std::string text;
        int id;
        std::string expected;
    };
    // The block as written ends at its closing line.
    const std::string five = "//@Task T:1 V:0 I:5 \"new\" {\n\n//@}";
    const std::string one = "//@Task T:1 V:0 I:1 \"new\" {\n\n//@}";
    const std::string twoWithField =
        "//@Task T:1 V:0 I:2 \"two\" {\n" + std::string(fieldOne) + "Event #1 := EnteredField #1;\n//@}\n";
    const std::string twoWithComment = "//@Task T:1 V:0 I:2 \"two\" {\nEvent #1 := EnteredField #1;\n//@} two ends\n";
    // Between two blocks the insert adds an empty line in front and a line break behind; at the
    // end of the script only the break behind is added. In the second row the empty line that
    // followed the geometry ends up behind the new block, hence the two breaks there.
    const Case cases[] = {
        {"between two tasks", std::string(fieldOne) + taskTwo + taskSeven, 5,
         std::string(fieldOne) + taskTwo + "\n" + five + "\n" + taskSeven},
        {"right after the geometries", std::string(fieldOne) + "\n" + taskTwo + taskSeven, 1,
         std::string(fieldOne) + one + "\n\n" + taskTwo + taskSeven},
        {"after every task", std::string(fieldOne) + taskTwo, 5, std::string(fieldOne) + taskTwo + five + "\n"},
        {"into a script without tasks", std::string(fieldOne) + fieldTwo, 5,
         std::string(fieldOne) + fieldTwo + five + "\n"},
        // A comment after "//@}" stays on the closing line.
        {"after a closing line with a comment", std::string(fieldOne) + twoWithComment + taskSeven, 5,
         std::string(fieldOne) + twoWithComment + "\n" + five + "\n" + taskSeven},
        {"after every task, the last with a comment", std::string(fieldOne) + twoWithComment, 5,
         std::string(fieldOne) + twoWithComment + five + "\n"},
        // A geometry defined inside a block does not draw a new block into it.
        {"before a block that defines a geometry", twoWithField, 1, "\n" + one + "\n" + twoWithField},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(model.parse(c.text.c_str(), false), 0);
        TaskContent task(1, 0, static_cast<std::uint8_t>(c.id), smart_string::borrow("new"), false, true);
        EXPECT_EQ(model.insertTask(task), 0);
        EXPECT_EQ(std::string(model.text()), c.expected);
        EXPECT_EQ(model.getTask(c.id, task), 0);
        // The block that was there stays a block of its own.
        if (c.text.find("I:2 ") != std::string::npos) {
            EXPECT_EQ(model.getTask(2, task), 0);
        }
    }
}

// A removal cuts from the end of the preceding statement to the end of the closing line, and keeps
// the line break that follows. In the first script the field's own break and the two empty lines
// go, and the break after "//@}" takes their place, so exactly one is left.
TEST_F(ScriptEdits, TaskRemovalsKeepWhatComesBefore) {
    const std::string resolution = "Resolution := { Min(0, 0) Max(100, 100) };\n";
    ASSERT_EQ(model.parse((std::string(fieldOne) + "\n\n" + taskTwo).c_str(), false), 0);
    EXPECT_EQ(model.removeTask(2), 0);
    EXPECT_EQ(std::string(model.text()), "Field #1 := { Point(0, 0) Point(10, 0) Point(10, 10) };\n");
    EXPECT_EQ(model.taskCount, 0);
    EXPECT_EQ(model.geometryCount, 1);

    // Removing all tasks also takes the empty line between the two blocks, and must not reach back
    // into the Resolution or the fields.
    ASSERT_EQ(model.parse((resolution + fieldOne + fieldTwo + taskTwo + "\n" + taskSeven).c_str(), false), 0);
    ASSERT_EQ(model.taskCount, 2);
    EXPECT_EQ(model.removeAllTasks(), 0);
    EXPECT_EQ(std::string(model.text()), resolution + fieldOne + fieldTwo);
    EXPECT_TRUE(model.hasResolution());
    EXPECT_EQ(model.geometryCount, 2);
    EXPECT_EQ(model.removeAllTasks(), 0) << "no tasks";
}

// Geometries go in front of the task blocks even when the script defines
// one inside a block, so that removing that task keeps them.
TEST_F(ScriptEdits, GeometriesAreInsertedOutsideTaskBlocks) {
    const std::string two =
        "//@Task T:1 V:0 I:2 \"two\" {\n" + std::string(fieldOne) + "Event #1 := EnteredField #1;\n//@}\n";
    ASSERT_EQ(model.parse(two.c_str(), false), 0);
    // Field #2 goes to offset 0 although Field #1 has the lower id, because Field #1 lies inside
    // the block and does not count as a place to insert after. The removal then takes Field #1
    // along with task 2 and leaves one geometry.
    EXPECT_EQ(model.insertGeometry(field(2)), 0);
    EXPECT_EQ(std::string(model.text()), "Field #2 := { Point(0, 0) Point(176, 0) Point(176, 144) };\n" + two);
    EXPECT_EQ(model.removeTask(2), 0);
    EXPECT_EQ(std::string(model.text()), "Field #2 := { Point(0, 0) Point(176, 0) Point(176, 144) };\n");
    EXPECT_EQ(model.geometryCount, 1);
}

// A comment after a closing "//@}" belongs to the block: removing the
// block takes it along instead of leaving it behind as script text.
TEST_F(ScriptEdits, TaskRemovalsTakeTheCommentOfTheClosingLine) {
    const std::string two = "//@Task T:1 V:0 I:2 \"two\" {\nEvent #1 := EnteredField #1;\n//@} end of two\n";
    // The different line end shows which break survives: the field's "\n" is cut with the blocks,
    // and the "\r\n" after the last closing comment stays, so the remaining text ends in "\r\n".
    const std::string seven = "//@Task T:1 V:0 I:7 \"seven\" {\n//@} end of seven\r\n";
    ASSERT_EQ(model.parse((std::string(fieldOne) + two + taskSeven).c_str(), false), 0);
    EXPECT_EQ(model.removeTask(2), 0);
    EXPECT_EQ(std::string(model.text()), "Field #1 := { Point(0, 0) Point(10, 0) Point(10, 10) };\n" + std::string(taskSeven));
    EXPECT_EQ(model.taskCount, 1);

    ASSERT_EQ(model.parse((std::string(fieldOne) + taskTwo + seven).c_str(), false), 0);
    ASSERT_EQ(model.taskCount, 2);
    EXPECT_EQ(model.removeAllTasks(), 0);
    EXPECT_EQ(std::string(model.text()), "Field #1 := { Point(0, 0) Point(10, 0) Point(10, 10) };\r\n");
    EXPECT_EQ(model.parse(model.text(), false), 0);
}

// Headers the compiler takes in another form than the written one keep
// their bodies, so that rewriting the task (a rename, switching it off)
// keeps its statements.
TEST_F(ScriptEdits, TasksUnderHeadersOfAnotherFormKeepTheirBodies) {
    const struct {
        const char* header;
        const char* body;
        bool enabled;
    } rows[] = {
        {"//@Task I:2 T:1 V:0 \"A\" {\n", "ObjectState #1 := true;\n", true},
        {"//@Task T:1 V:0 I:2 \"A\" { // the door\n", "ObjectState #1 := true;\n", true},
        {"//@Task T:1 I:2 \"A\" {\n", "ObjectState #1 := true;\n", true},
        {"//@Task T:1V:0I:2\"A\"{\r\n", "ObjectState #1 := true;\r\n", true},
        {"//@Task I:2 T:1 V:0 \"A\" {\n", "/*\nObjectState #1 := true;\n*/\n", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.header);
        ASSERT_EQ(model.parse((std::string(row.header) + row.body + "//@}\n").c_str(), false), 0);
        TaskContent task;
        ASSERT_EQ(model.getTask(2, task), 0);
        EXPECT_EQ(task.isEnabled(), row.enabled);
        EXPECT_NE(std::string(task.body().c_str()).find("ObjectState #1 := true;"), std::string::npos)
            << task.body().c_str();

        // Each row is switched to the opposite state, so both directions are covered. The search
        // for the statement works either way, since disabling puts it inside a comment instead of
        // deleting it.
        ASSERT_TRUE(task.setEnabled(!row.enabled));
        EXPECT_EQ(model.replaceTask(2, task), 0);
        EXPECT_NE(std::string(model.text()).find("ObjectState #1 := true;"), std::string::npos) << model.text();
        // A fresh object is read from the rewritten text, so the state compared is the one that
        // was compiled and not the one set on task above.
        TaskContent again;
        ASSERT_EQ(model.getTask(2, again), 0);
        EXPECT_EQ(again.isEnabled(), !row.enabled);
    }
}

// A replacement as long as the old statement is written over it without compiling, and one of
// another length is compiled. The faulty histogram makes the difference visible: hue 400 raises a
// message on every compile, yet the parse still returns 0.
TEST_F(ScriptEdits, ReplaceGeometryInPlaceOrRecompiled) {
    Messages messages;
    ScriptContent m(176, 144, &messages);
    // The histogram's error is reported by every compile of the text.
    const std::string text = "Resolution := { Min(-1, -1) Max(1, 1) };\n"
                             "Field #1 := { Point(-1.000, -1.000) Point(1.000, -1.000) Point(1.000, 1.000) };\n"
                             "ColorHistogram #1 := { HSV(400, 50, 50, 10) };\n";
    ASSERT_EQ(m.parse(text.c_str(), false), 0);
    ASSERT_NE(messages.text, "");
    const ScriptSpan span = m.geometries[0].span;

    ScriptGeometry same = m.geometries[0];
    // 8192 is a quarter of 32768, and a quarter of the way from -1 to 1 is -0.500, six characters
    // like -1.000. The statement keeps its length, so the offsets of everything behind it stay
    // valid.
    same.field.x[0] = 8192;  // -0.500: as long as -1.000
    // Compiling would set this back to the geometry's own id, as the text has no place for it.
    // Finding 7 afterwards shows that the passed record itself was stored.
    same.componentId = 7;    // not in the text, kept in the record
    messages.text.clear();
    EXPECT_EQ(m.replaceGeometry(1, geometryField, same), 0);
    EXPECT_EQ(messages.text, "") << "no compile";
    EXPECT_EQ(std::string(m.text()),
              "Resolution := { Min(-1, -1) Max(1, 1) };\n"
              "Field #1 := { Point(-0.500, -1.000) Point(1.000, -1.000) Point(1.000, 1.000) };\n"
              "ColorHistogram #1 := { HSV(400, 50, 50, 10) };\n");
    EXPECT_EQ(m.geometries[0].span, span);
    EXPECT_EQ(m.geometries[0].field.x[0], 8192);
    EXPECT_EQ(m.geometries[0].componentId, 7);

    ScriptGeometry longer = m.geometries[0];
    // Flag 4 adds " ObjectSet(FootPoint)", 21 characters including the blank, which is the
    // distance the end offset moves below while the start offset stays.
    longer.field.objectSetFlags = 4;
    EXPECT_EQ(m.replaceGeometry(1, geometryField, longer), 0);
    EXPECT_NE(messages.text, "") << "compiled";
    EXPECT_EQ(std::string(m.text()),
              "Resolution := { Min(-1, -1) Max(1, 1) };\n"
              "Field #1 := { Point(-0.500, -1.000) Point(1.000, -1.000) Point(1.000, 1.000) ObjectSet(FootPoint) };\n"
              "ColorHistogram #1 := { HSV(400, 50, 50, 10) };\n");
    EXPECT_EQ(m.geometries[0].span.startOffset, span.startOffset);
    EXPECT_EQ(m.geometries[0].span.endOffset, span.endOffset + 21);
    EXPECT_EQ(m.geometries[0].field.objectSetFlags, 4);
    EXPECT_EQ(m.replaceGeometry(1, geometryLine, longer), 1);
    EXPECT_EQ(m.replaceGeometry(-1, geometryField, longer), 2);
}

// A text counts as Rules XML when the tag comes first after white space; the same tag inside a
// comment leaves it a script. In all rows the text is kept as given.
TEST_F(ScriptEdits, RulesTextsAndImport) {
    struct Case {
        const char* text;
        int result;
        int format;
        int geometries;
    };
    const Case cases[] = {
        {"<Rules><Rule/></Rules>", 1, 2, 0},
        {"\n\t <Rules></Rules>", 1, 2, 0},
        {"// <Rules>\nField #1 := { Point(0, 0) Point(10, 0) Point(10, 10) };\n", 0, 1, 1},
        {"Field #1 := { Point(0, 0) Point(10, 0) Point(10, 10) };\n/* <Rules> */\n", 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Loads a geometry before each row, so a count of 0 proves that the old records were
        // cleared and not merely that none were added.
        ASSERT_EQ(model.parse(fieldOne, false), 0);
        EXPECT_EQ(model.parse(c.text, false), c.result);
        EXPECT_EQ(model.scriptText.format, c.format);
        EXPECT_EQ(std::string(model.text()), c.text);
        EXPECT_EQ(model.geometryCount, c.geometries);
    }
    // A packed record without its count bytes leaves an empty script,
    // compiled.
    ASSERT_EQ(model.parse(fieldOne, false), 0);
    PackedScript packed;
    std::memset(&packed, 0, sizeof packed);
    packed.format = 1;
    packed.compressed = 1;
    packed.size = 40;
    // The first two data bytes stay zero and the 38 after them are filled, which makes up the 40
    // given as the size. The filler must not show up in the text or as a geometry.
    std::memset(packed.data + 2, 0x55, 38);
    EXPECT_EQ(model.importScript(packed), 0);
    EXPECT_EQ(model.scriptText.length, 0);
    EXPECT_EQ(std::string(model.text()), "");
    EXPECT_EQ(model.geometryCount, 0);
}

// Has no fixture, so it installs the checker itself. The reference model is built while
// allocations still succeed, and the sweeps compare against it.
TEST(ScriptEditsMemory, CheckAndInsertUnderFailingAllocations) {
    installSyntaxChecker();
    ASSERT_TRUE(C_ParserAllocEvl::s_CreatedOwnMalloc());
    // A task block among the geometries: a body that cannot be stored fails
    // the check instead of leaving a task without its body.
    const std::string fixture =
        readFixture("geometry.evl") + "\n//@Task T:3 V:1 I:2 \"Zone A\" {\n// the water side\n//@}\n";
    ScriptContent reference(176, 144);
    ASSERT_EQ(reference.parse(fixture.c_str(), false), 0);
    ASSERT_EQ(reference.geometryCount, 4);
    ASSERT_EQ(reference.taskCount, 1);
    const std::string body = reference.taskAt(0).body().c_str();
    ASSERT_EQ(body, "// the water side\n");
    EXPECT_TRUE(oom::sweep(
        [&] {
            // A new model for every run keeps what a failed run left behind out of the next. True
            // is returned only for a complete result; the comparison covers the whole geometry
            // array, so unused records must match the reference as well.
            ScriptContent m(176, 144);
            const int result = m.parse(fixture.c_str(), false);
            if (result != 0) return false;
            return m.geometryCount == reference.geometryCount && m.taskCount == reference.taskCount &&
                   std::memcmp(m.geometries, reference.geometries, sizeof m.geometries) == 0 &&
                   std::string(m.taskAt(0).body().c_str()) == body;
        },
        {.mayRecover = false}));
    const std::string before = reference.text();
    EXPECT_TRUE(oom::sweep([&] {
        ScriptContent m(176, 144);
        if (m.parse(before.c_str(), false) != 0) return false;
        // Read after the parse, so the check below asks for exactly one more geometry. A result of
        // 0 must mean that Field #30 is both counted and found.
        const int count = m.geometryCount;
        const int result = m.insertGeometry(triangle(geometryField, 30));
        if (result != 0) return false;
        return m.geometryCount == count + 1 && m.findGeometry(30, geometryField) != nullptr;
    }));
    uninstallSyntaxChecker();
}

}  // namespace
