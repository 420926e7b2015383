// Text edits of the script model compiled through the syntax checker: the
// texts they leave, byte for byte, and their result codes.
#include <gtest/gtest.h>

#include <string>

#include "common/evl/script_content.h"
#include "common/share/rule_engine/parser_alloc_evl.h"
#include "common/share/rule_engine/syntax_checker.h"

namespace {

// SetUp and TearDown bracket each test with the installed checker, and gtest builds a new fixture
// object per test, so no model text or checker setup carries over from one test to the next.
class ScriptEdits : public ::testing::Test {
protected:
    void SetUp() override {
        installSyntaxChecker();
        // A fatal failure here makes gtest skip the test body, so no edit runs without the
        // parser's allocator; TearDown still runs.
        ASSERT_TRUE(C_ParserAllocEvl::s_CreatedOwnMalloc());
    }
    void TearDown() override { uninstallSyntaxChecker(); }

    // Builds a triangle from integer coordinates that the model writes as decimals: 0 comes out as
    // -1.000 and 32768 as 1.000, so the corner (32768, 0) reads Point(1.000, -1.000) in the
    // expected texts.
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

    ScriptContent model{176, 144};
};

TEST_F(ScriptEdits, FreshModelWritesTheResolutionFirstAndOrdersGeometriesById) {
    EXPECT_EQ(model.insertGeometry(field(3)), 0);
    EXPECT_EQ(model.insertGeometry(field(1)), 0);
    EXPECT_EQ(model.insertGeometry(field(2)), 0);
    // An id already taken answers 3 and id 0 answers 2; neither leaves a trace in the text
    // compared below.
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
        // The record is copied out first, so that the argument does not alias the array of the
        // model being edited.
        const ScriptGeometry copy = model.geometries[g];
        EXPECT_EQ(model.replaceGeometry(copy.id, copy.type, copy), 0);
    }
    EXPECT_EQ(std::string(model.text()), before);
    EXPECT_EQ(model.removeGeometry(2, geometryField), 0);
    // The second removal finds no such id and answers 1, while id 0 is still refused with 2. A
    // removed block leaves its line end behind, hence the blank line between fields 1 and 3.
    EXPECT_EQ(model.removeGeometry(2, geometryField), 1);
    EXPECT_EQ(model.removeGeometry(0, geometryField), 2);
    EXPECT_EQ(std::string(model.text()),
              "Resolution := { Min(-1, -1) Max(1, 1) };\n"
              "Field #1 := { Point(-1.000, -1.000) Point(1.000, -1.000) Point(1.000, 1.000) };\n"
              "\n"
              "Field #3 := { Point(-1.000, -1.000) Point(1.000, -1.000) Point(1.000, 1.000) };\n");
}

// Tasks have their own codes: 6 for an id that is not there, 7 for id 0 and 8 for an id already
// taken.
TEST_F(ScriptEdits, TaskEdits) {
    const char* text =
        "//@Task T:1 V:0 I:2 \"two\" {\n"
        "//@}\n"
        "//@Task T:1 V:0 I:7 \"seven\" {\n"
        "//@}\n";
    ASSERT_EQ(model.parse(text, false), 0);
    ASSERT_EQ(model.taskCount, 2);
    TaskContent five(1, 0, 5, smart_string::borrow("five"), false, true);
    // Id 5 lands between 2 and 7. The inserted block brings a blank line before it and an empty
    // body line, which the parsed blocks do not have.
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
    EXPECT_EQ(model.replaceTask(2, renamed), 0);
    EXPECT_EQ(model.replaceTask(9, renamed), 6);
    EXPECT_EQ(model.replaceTask(0, renamed), 7);
    EXPECT_EQ(model.taskCount, 3);
    // taskAt takes a position, whereas replaceTask and removeTask take an id: position 0 holds the
    // task with id 2. It is disabled because the last constructor argument of the replacement was
    // false.
    EXPECT_FALSE(model.taskAt(0).isEnabled());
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
    EXPECT_EQ(model.removeTask(2), 0);
    EXPECT_EQ(model.removeTask(2), 6);
    EXPECT_EQ(model.removeTask(0), 7);
    EXPECT_EQ(std::string(model.text()),
              "\n\n//@Task T:1 V:0 I:5 \"five\" {\n"
              "\n"
              "//@}\n"
              "//@Task T:1 V:0 I:7 \"seven\" {\n"
              "//@}\n");
    // Removing both remaining blocks also takes the blank lines that earlier edits left, down to a
    // single line end.
    EXPECT_EQ(model.removeAllTasks(), 0);
    EXPECT_EQ(std::string(model.text()), "\n");
    EXPECT_EQ(model.taskCount, 0);
}

TEST_F(ScriptEdits, LengthLimitsAndRulesXml) {
    // 16382 characters are the longest text accepted; one more gives -2.
    std::string text(16382, ' ');
    EXPECT_EQ(model.parse(text.c_str(), false), 0);
    text += ' ';
    EXPECT_EQ(model.parse(text.c_str(), false), -2);
    // Rules XML is recognised behind leading blanks. It answers 1 instead of 0 and is marked as
    // format 2.
    EXPECT_EQ(model.parse("  <Rules></Rules>", false), 1);
    EXPECT_EQ(model.scriptText.format, 2);
}

}  // namespace
