/*
 * Feeds script text to the parser and compares the steps and error messages that come back. Good
 * lines are tried one at a time with all fields of the step compared; bad lines are placed between
 * good ones to show that parsing goes on after a fault. Line numbers count from 1 and include
 * comments and blank lines. The answers file goes through a second entry point that takes box,
 * menu and file lines alone.
 */
#include "support/host/input_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/ui.h"
#include "platform/win32/win32.h"

namespace {

using pluginhost::ScriptStep;
using Kind = ScriptStep::Kind;

// One line and the step it must give. Fields that a kind of step does not use are expected to be
// 0, false or empty, so a value that strays into another field is caught.
struct Good {
    const char* line;
    Kind kind;
    int x;
    int y;
    bool right;
    int value;
    const char* text;
};

TEST(InputScript, ReadsEachKindOfStep) {
    // The cases include the ends of the allowed ranges: coordinates to 100000 either way, waits
    // from 0 to 600000, ticks from 1 to 100000. Letter keys become the capital's key code in
    // either case. After "type" one blank is the separator and the rest is text, so "type  lead"
    // keeps one leading blank, while a carriage return at the end is dropped. A lone dash means
    // dismissed and gives empty text; a file really called "-" is written "./-".
    const Good cases[] = {
        {"move 10 20", Kind::move, 10, 20, false, 0, ""},
        {"  move\t-5   7  ", Kind::move, -5, 7, false, 0, ""},
        {"click 0 0", Kind::click, 0, 0, false, 0, ""},
        {"click 3 4 right", Kind::click, 3, 4, true, 0, ""},
        {"click 3 4 left", Kind::click, 3, 4, false, 0, ""},
        {"double 100000 -100000", Kind::doubleClick, 100000, -100000, false, 0, ""},
        {"press 1 2 right", Kind::press, 1, 2, true, 0, ""},
        {"release 1 2", Kind::release, 1, 2, false, 0, ""},
        {"wheel -120", Kind::wheel, 0, 0, false, -120, ""},
        {"key a", Kind::key, 0, 0, false, 'A', ""},
        {"key Z", Kind::key, 0, 0, false, 'Z', ""},
        {"key 7", Kind::key, 0, 0, false, '7', ""},
        {"key enter", Kind::key, 0, 0, false, static_cast<int>(VK_RETURN), ""},
        {"keydown shift", Kind::keyDown, 0, 0, false, static_cast<int>(VK_SHIFT), ""},
        {"keyup alt", Kind::keyUp, 0, 0, false, static_cast<int>(VK_MENU), ""},
        {"key f1", Kind::key, 0, 0, false, 0x70, ""},
        {"key f12", Kind::key, 0, 0, false, 0x7B, ""},
        {"key pagedown", Kind::key, 0, 0, false, static_cast<int>(VK_NEXT), ""},
        {"key 0xba", Kind::key, 0, 0, false, 0xBA, ""},
        {"type hello  world ", Kind::type, 0, 0, false, 0, "hello  world "},
        {"type  lead", Kind::type, 0, 0, false, 0, " lead"},
        {"type \xc3\xa4\xe2\x82\xac\r", Kind::type, 0, 0, false, 0, "\xc3\xa4\xe2\x82\xac"},
        {"wait 0", Kind::wait, 0, 0, false, 0, ""},
        {"wait 600000", Kind::wait, 0, 0, false, 600000, ""},
        {"tick 1", Kind::tick, 0, 0, false, 1, ""},
        {"tick 100000", Kind::tick, 0, 0, false, 100000, ""},
        {"screenshot after-click_2.v1", Kind::screenshot, 0, 0, false, 0, "after-click_2.v1"},
        {"box ok", Kind::box, 0, 0, false, IDOK, ""},
        {"box cancel", Kind::box, 0, 0, false, IDCANCEL, ""},
        {"box abort", Kind::box, 0, 0, false, IDABORT, ""},
        {"box retry", Kind::box, 0, 0, false, IDRETRY, ""},
        {"box ignore", Kind::box, 0, 0, false, IDIGNORE, ""},
        {"box yes", Kind::box, 0, 0, false, IDYES, ""},
        {"box no", Kind::box, 0, 0, false, IDNO, ""},
        {"menu Show/Trajectories", Kind::menu, 0, 0, false, 0, "Show/Trajectories"},
        {"menu Save as...", Kind::menu, 0, 0, false, 0, "Save as..."},
        {"menu #32769", Kind::menu, 0, 0, false, 32769, ""},
        {"menu #0x8001", Kind::menu, 0, 0, false, 0x8001, ""},
        {"menu -", Kind::menu, 0, 0, false, 0, ""},
        {"file /tmp/a b.txt", Kind::file, 0, 0, false, 0, "/tmp/a b.txt"},
        {"file ./-", Kind::file, 0, 0, false, 0, "./-"},
        {"file -", Kind::file, 0, 0, false, 0, ""},
    };
    for (const Good& c : cases) {
        SCOPED_TRACE(c.line);
        const pluginhost::InputScript script = pluginhost::readInputScript(c.line);
        ASSERT_EQ(script.errors, std::vector<std::string>{});
        // Exactly one step, so that a line cannot yield an extra one unnoticed.
        ASSERT_EQ(script.steps.size(), 1u);
        const ScriptStep& s = script.steps[0];
        EXPECT_EQ(s.kind, c.kind);
        EXPECT_EQ(s.line, 1);
        EXPECT_EQ(s.x, c.x);
        EXPECT_EQ(s.y, c.y);
        EXPECT_EQ(s.right, c.right);
        EXPECT_EQ(s.value, c.value);
        EXPECT_EQ(s.text, c.text);
    }
}

// Pairs each faulty line with its message, which names the step word and quotes the offending
// part. Words are case-sensitive, so "Move", "Enter" and "Yes" are refused. Values one past a
// limit are refused rather than clamped, and 99999999999, too big for 32 bits, is reported like
// any other bad coordinate. Key codes 0x00 and 0xFF and command ids 0 and 65536 lie just outside
// their ranges. Blanks alone after "type" count as no text.
TEST(InputScript, NamesTheLineAndTheFaultOfEachBadLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"jump 1 2", "unknown step \"jump\""},
        {"Move 1 2", "unknown step \"Move\""},
        {"move 1", "move: too few arguments"},
        {"move 1 2 3", "move: too many arguments"},
        {"click 1 2 middle", "click: bad button \"middle\""},
        {"double 1 2 right", "double: too many arguments"},
        {"click 1x 2", "click: bad coordinates \"1x 2\""},
        {"press 100001 0", "press: bad coordinates \"100001 0\""},
        {"release 0 -100001", "release: bad coordinates \"0 -100001\""},
        {"move 1.5 2", "move: bad coordinates \"1.5 2\""},
        {"move +1 2", "move: bad coordinates \"+1 2\""},
        {"move 99999999999 2", "move: bad coordinates \"99999999999 2\""},
        {"wheel", "wheel: too few arguments"},
        {"wheel 12001", "wheel: bad delta \"12001\""},
        {"key", "key: too few arguments"},
        {"key enter escape", "key: too many arguments"},
        {"key f13", "key: unknown key \"f13\""},
        {"key f0", "key: unknown key \"f0\""},
        {"key 0x00", "key: unknown key \"0x00\""},
        {"key 0xFF", "key: unknown key \"0xFF\""},
        {"key ;", "key: unknown key \";\""},
        {"keydown Enter", "keydown: unknown key \"Enter\""},
        {"type", "type: no text"},
        {"type   ", "type: no text"},
        {"wait -1", "wait: bad time \"-1\""},
        {"wait 600001", "wait: bad time \"600001\""},
        {"tick 0", "tick: bad count \"0\""},
        {"tick 100001", "tick: bad count \"100001\""},
        {"tick", "tick: too few arguments"},
        {"screenshot", "screenshot: too few arguments"},
        {"screenshot a b", "screenshot: too many arguments"},
        {"screenshot ../up", "screenshot: bad name \"../up\""},
        {"screenshot a/b", "screenshot: bad name \"a/b\""},
        {"screenshot ..", "screenshot: bad name \"..\""},
        {"box maybe", "box: unknown answer \"maybe\""},
        {"box Yes", "box: unknown answer \"Yes\""},
        {"box", "box: too few arguments"},
        {"menu", "menu: no item"},
        {"menu #0", "menu: bad command id \"#0\""},
        {"menu #65536", "menu: bad command id \"#65536\""},
        {"menu #0x", "menu: bad command id \"#0x\""},
        {"file", "file: no path"},
    };
    for (const auto& [line, message] : cases) {
        SCOPED_TRACE(line);
        const std::string text = std::string("# first\n\nmove 1 2\n") + line + "\ntick 2\n";
        const pluginhost::InputScript script = pluginhost::readInputScript(text);
        EXPECT_EQ(script.errors, std::vector<std::string>{std::string("line 4: ") + message});
        // Both neighbours survive with their own line numbers: a fault costs its own line and
        // nothing else.
        ASSERT_EQ(script.steps.size(), 2u);
        EXPECT_EQ(script.steps[0].line, 3);
        EXPECT_EQ(script.steps[1].line, 5);
    }
}

TEST(InputScript, CountsLinesAcrossCommentsBlanksAndCarriageReturns) {
    const std::string text = "# c\r\n\r\n   \n\t# indented comment\nmove 1 2\r\nbad\r\nkey a\nwait 5\n";
    const pluginhost::InputScript script = pluginhost::readInputScript(text);
    EXPECT_EQ(script.errors, std::vector<std::string>{"line 6: unknown step \"bad\""});
    ASSERT_EQ(script.steps.size(), 3u);
    EXPECT_EQ(script.steps[0].line, 5);
    EXPECT_EQ(script.steps[1].line, 7);
    EXPECT_EQ(script.steps[2].line, 8);
    // The length is given because a plain literal would end at the NUL: 9 characters for the first
    // line with its newline, 9 for "click 1 2", then the NUL and the last newline make 20.
    const std::string withNul("move 1 2\nclick 1 2\0\n", 20);
    EXPECT_EQ(pluginhost::readInputScript(withNul).errors, std::vector<std::string>{"line 2: a NUL character"});
    // Empty text is a valid script with no steps.
    EXPECT_TRUE(pluginhost::readInputScript("").steps.empty());
}

// Input steps and screenshots are refused by name even though they would be valid in a script.
// "box huh" is the right kind of line with a bad value, so it gets the ordinary parse error
// instead.
TEST(InputScript, TheAnswersFileHoldsAnswerLinesAlone) {
    const pluginhost::InputScript answers =
        pluginhost::readAnswers("box yes\nclick 1 2\nmenu File/Open\nscreenshot x\nfile -\nbox huh\n");
    EXPECT_EQ(answers.errors, (std::vector<std::string>{"line 2: \"click\" is no answer (box, menu or file)",
                                                        "line 4: \"screenshot\" is no answer (box, menu or file)",
                                                        "line 6: box: unknown answer \"huh\""}));
    ASSERT_EQ(answers.steps.size(), 3u);
    EXPECT_EQ(answers.steps[0].kind, Kind::box);
    EXPECT_EQ(answers.steps[1].kind, Kind::menu);
    EXPECT_EQ(answers.steps[2].kind, Kind::file);
}

}  // namespace
