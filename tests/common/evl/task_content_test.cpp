/*
 * Checks TaskContent, which holds a task's header values and body and turns them into a marked
 * text block and back. write() renders the block, wrapping a disabled body in a comment, and
 * read() finds a block in a text and takes the body and the enabled state from it. The tests also
 * fix when the modified flag changes, what reset, copy, assignment and clone carry over, and which
 * memory manager the strings use. Refused or failed operations are checked for what they leave
 * untouched as well as for their result.
 */
#include "common/evl/task_content.h"

#include <gtest/gtest.h>

#include <string>

#include "support/out_of_memory.h"
#include "support/recording_memory_manager.h"

namespace {

// Builds from the length instead of stopping at a zero byte, so the comparison covers the whole
// string.
std::string str(const smart_string& s) {
    return std::string(s.c_str(), s.length());
}

smart_string text(const std::string& s) {
    return smart_string::fromText(s.data(), static_cast<std::uint32_t>(s.size()));
}

// The body goes in while the task is still enabled, and the state is set afterwards. A body
// containing a comment end would thus fail at setEnabled(false), not at setBody.
TaskContent makeTask(std::uint8_t type, std::uint16_t version, std::uint8_t id, const std::string& name,
                     bool enabled, const std::string& body) {
    TaskContent task(type, version, id, text(name), false, true);
    EXPECT_TRUE(task.setBody(text(body)));
    EXPECT_TRUE(task.setEnabled(enabled));
    return task;
}

bool readText(TaskContent& task, const std::string& s) {
    return task.read(s.data(), static_cast<std::uint32_t>(s.size()));
}

TEST(TaskContentWrite, BlocksByteForByte) {
    struct Case {
        std::uint8_t type;
        std::uint16_t version;
        std::uint8_t id;
        std::string name;
        bool enabled;
        std::string body;
        std::string block;
    };
    // The line break before the closing line is written even for an empty body, which is why those
    // blocks show an empty line. A disabled body gets its comment marks on lines of their own.
    // Percent signs in a name or body come out unchanged.
    const Case cases[] = {
        {3, 1, 2, "Zone A", true, "x", "//@Task T:3 V:1 I:2 \"Zone A\" {\nx\n//@}"},
        {3, 1, 2, "Zone A", false, "x", "//@Task T:3 V:1 I:2 \"Zone A\" {\n/*\nx\n*/\n//@}"},
        {0, 0, 0, "", true, "", "//@Task T:0 V:0 I:0 \"\" {\n\n//@}"},
        {0, 0, 0, "", false, "", "//@Task T:0 V:0 I:0 \"\" {\n/*\n\n*/\n//@}"},
        {255, 65535, 255, "%s %d", true, "a;\nb;", "//@Task T:255 V:65535 I:255 \"%s %d\" {\na;\nb;\n//@}"},
        // Names lose what would end the header early.
        {1, 2, 3, "a\"b\r\nc", true, "y", "//@Task T:1 V:2 I:3 \"abc\" {\ny\n//@}"},
        {1, 2, 3, "\"\"\n", true, "y", "//@Task T:1 V:2 I:3 \"\" {\ny\n//@}"},
        // A disabled body may hold comment openers and line comments.
        {4, 0, 9, "n", false, "/* a\n// b", "//@Task T:4 V:0 I:9 \"n\" {\n/*\n/* a\n// b\n*/\n//@}"},
    };
    for (const Case& c : cases) {
        TaskContent task = makeTask(c.type, c.version, c.id, c.name, c.enabled, c.body);
        smart_string block = task.write();
        EXPECT_EQ(str(block), c.block) << c.name;
        // write() both returns the block and keeps it as the rendered text.
        EXPECT_EQ(str(task.rendered()), c.block);
    }
}

// A block counts as disabled only if its whole body, apart from surrounding blanks, is a single
// comment. An enabled body keeps its final line break, while a disabled one is trimmed at both
// ends.
TEST(TaskContentRead, RecognisesBlocks) {
    struct Case {
        const char* what;
        std::string input;
        bool ok;
        bool enabled;
        std::string body;
    };
    const std::string header = "//@Task T:3 V:1 I:2 \"Zone A\" {\n";
    const Case cases[] = {
        {"enabled", header + "x\n//@}", true, true, "x\n"},
        {"disabled", header + "/*\nx\n*/\n//@}", true, false, "x"},
        {"empty body", header + "//@}", true, true, ""},
        {"blanks between fields", "//@Task \t T:3\t\tV:1  I:2 \t\"n\"\t {\nx\n//@}", true, true, "x\n"},
        {"carriage return", "//@Task T:3 V:1 I:2 \"n\" {\r\nx\r\n//@}", true, true, "x\r\n"},
        {"no blank before brace", "//@Task T:3 V:1 I:2 \"n\"{\nx\n//@}", true, true, "x\n"},
        {"text around the block", "a := 1;\n" + header + "x\n//@}\nb := 2;", true, true, "x\n"},
        {"first closing line", header + "x\n//@}\ny\n//@}", true, true, "x\n"},
        {"empty comment with blanks", header + " \t\n/* \n\t*/ \n\n//@}", true, false, ""},
        {"adjacent comment marks", header + "/**/\n//@}", true, false, ""},
        {"blanks trimmed inside", header + "/*\n\n  x y \n\n\n\t*/\n//@}", true, false, "x y"},
        {"nested opener", header + "/*\n/* a\n*/\n//@}", true, false, "/* a"},
        {"two comments", header + "/* a */ x /* b */\n//@}", true, true, "/* a */ x /* b */\n"},
        {"comment then code", header + "/* a */\nx\n//@}", true, true, "/* a */\nx\n"},
        {"overlapping marks", header + "/*/\n//@}", true, true, "/*/\n"},
        {"unclosed comment", header + "/*\nx\n//@}", true, true, "/*\nx\n"},
        {"quote in name", "//@Task T:3 V:1 I:2 \"a\"b\" {\nx\n//@}", false, true, ""},
        {"no closing line", header + "x\n", false, true, ""},
        {"closing line without @", header + "x\n//}", false, true, ""},
        {"missing id", "//@Task T:3 V:1 \"n\" {\nx\n//@}", false, true, ""},
        {"signed number", "//@Task T:-3 V:1 I:2 \"n\" {\nx\n//@}", false, true, ""},
        {"no newline after brace", "//@Task T:3 V:1 I:2 \"n\" { x\n//@}", false, true, ""},
    };
    for (const Case& c : cases) {
        TaskContent task;
        // Gives the task a known body, so that a failed read can be seen to leave it alone.
        ASSERT_TRUE(task.setBody(text("before")));
        EXPECT_EQ(readText(task, c.input), c.ok) << c.what;
        // The input becomes the rendered text even when no block is recognised, so rendered() is
        // no sign that a read succeeded.
        EXPECT_EQ(str(task.rendered()), c.input) << c.what;
        if (c.ok) {
            EXPECT_EQ(task.isEnabled(), c.enabled) << c.what;
            EXPECT_EQ(str(task.body()), c.body) << c.what;
            EXPECT_FALSE(task.modified);
        } else {
            EXPECT_EQ(str(task.body()), "before") << c.what;
            EXPECT_TRUE(task.isEnabled());
        }
    }
    TaskContent task;
    EXPECT_FALSE(task.read("", 0));
    // A null pointer is refused even with a non-zero length.
    EXPECT_FALSE(task.read(nullptr, 5));
}

// The header must be well formed for a read to succeed, but its numbers and name are not taken
// over. Whoever reads a block has to set these values separately.
TEST(TaskContentRead, TakesNoHeaderValuesFromTheText) {
    TaskContent task(1, 2, 3, text("mine"), false, true);
    ASSERT_TRUE(readText(task, "//@Task T:9 V:9 I:9 \"other\" {\nx\n//@}"));
    EXPECT_EQ(task.type, 1);
    EXPECT_EQ(task.version, 2);
    EXPECT_EQ(task.id, 3);
    EXPECT_EQ(str(task.name()), "mine");
}

TEST(TaskContentRoundTrip, WriteThenRead) {
    struct Case {
        std::string body;
        bool enabled;
        std::string readBack;  // body after write and read
    };
    // An enabled body gains one line break per round trip, because write() adds it before the
    // closing line and read() counts it as body: "a\n" comes back as "a\n\n". A disabled body
    // without outer blanks comes back unchanged.
    const Case cases[] = {
        {"x", true, "x\n"},
        {"x", false, "x"},
        {"", false, ""},
        {"a := 1;\n// c\nb := 2;", false, "a := 1;\n// c\nb := 2;"},
        {"/* lone opener", false, "/* lone opener"},
        {"// @} not the end", false, "// @} not the end"},
        {"a\n", true, "a\n\n"},
        {"/* a */ b /* c */", true, "/* a */ b /* c */\n"},
    };
    for (const Case& c : cases) {
        TaskContent task = makeTask(3, 1, 2, "n", c.enabled, c.body);
        smart_string block = task.write();
        TaskContent back;
        ASSERT_TRUE(back.read(block.c_str(), block.length())) << c.body;
        EXPECT_EQ(back.isEnabled(), c.enabled) << c.body;
        EXPECT_EQ(str(back.body()), c.readBack) << c.body;
    }
}

// The steps build on each other: setBody is used in between to clear the flag, so that the next
// setter starts from false. Names are compared after cleaning, so a" equals the stored a and
// changes nothing.
TEST(TaskContentSetters, ModifiedFlag) {
    TaskContent task;
    EXPECT_FALSE(task.modified);
    EXPECT_TRUE(task.setName(text("")));
    EXPECT_FALSE(task.modified) << "the same (empty) name";
    EXPECT_TRUE(task.setName(text("a")));
    EXPECT_TRUE(task.modified);
    ASSERT_TRUE(task.setBody(text("b")));
    EXPECT_FALSE(task.modified) << "setBody clears it";
    EXPECT_TRUE(task.setName(text("a")));
    EXPECT_FALSE(task.modified);
    EXPECT_TRUE(task.setName(text("a\"")));
    EXPECT_FALSE(task.modified) << "the same name once cleaned";
    EXPECT_TRUE(task.setName(text("ab")));
    EXPECT_TRUE(task.modified) << "same length, other bytes";
    ASSERT_TRUE(task.setBody(text("b")));
    EXPECT_TRUE(task.setEnabled(true));
    EXPECT_FALSE(task.modified) << "no change of state";
    EXPECT_TRUE(task.setEnabled(false));
    EXPECT_TRUE(task.modified);
    EXPECT_FALSE(task.isEnabled());
}

// A comment end inside a disabled body would close the wrapping comment early and turn the rest
// into code. The rule is therefore enforced from both sides: disabling fails while the body holds
// one, and a disabled task refuses such a body.
TEST(TaskContentSetters, DisabledBodyNeverHoldsCommentEnd) {
    TaskContent task;
    ASSERT_TRUE(task.setBody(text("a */ b")));
    EXPECT_FALSE(task.setEnabled(false));
    EXPECT_TRUE(task.isEnabled());
    EXPECT_FALSE(task.modified);

    ASSERT_TRUE(task.setBody(text("fine")));
    ASSERT_TRUE(task.setEnabled(false));
    // A successful setBody clears the flag, so having it true beforehand shows that the refused
    // calls didn't get that far.
    task.modified = true;
    EXPECT_FALSE(task.setBody(text("x */")));
    // The overload with pointer and length has to keep the same rule.
    EXPECT_FALSE(task.setBody("*/", 2));
    EXPECT_EQ(str(task.body()), "fine");
    EXPECT_TRUE(task.modified) << "a refused body changes nothing";
    EXPECT_TRUE(task.setBody("* /", 3));
    EXPECT_EQ(str(task.body()), "* /");
    EXPECT_TRUE(task.setEnabled(true));
    EXPECT_TRUE(task.setBody(text("*/ is fine when enabled")));
}

TEST(TaskContentSetters, ResetSetAndEnd) {
    ScriptSpan span{10, 2, 3, 50, 6, 4};
    // This constructor takes enabled before external, whereas set() further down takes external
    // before enabled. Swapping the two bools compiles without complaint, so check the order when
    // adding a call.
    TaskContent task(span, 3, 7, 5, text("n\"ame"), false, true);
    EXPECT_EQ(str(task.name()), "name");
    EXPECT_TRUE(task.modified);
    EXPECT_FALSE(task.isEnabled());
    EXPECT_TRUE(task.external);
    ASSERT_TRUE(task.setBody(text("b")));

    // Only the last three values, the end of the span, are taken over; the start stays at 10, 2,
    // 3.
    task.setEnd(ScriptSpan{1, 1, 1, 99, 9, 8});
    EXPECT_EQ(task.span, (ScriptSpan{10, 2, 3, 99, 9, 8}));

    // Clears the span, header numbers and flags but leaves both strings, so a reused task still
    // shows its old name and body until they are replaced.
    task.reset();
    EXPECT_EQ(task.span, ScriptSpan{});
    EXPECT_EQ(task.type, TaskContent::noType);
    EXPECT_EQ(task.id, 0);
    EXPECT_EQ(task.version, 0);
    EXPECT_TRUE(task.isEnabled());
    EXPECT_FALSE(task.external);
    EXPECT_FALSE(task.modified);
    EXPECT_EQ(str(task.name()), "name") << "reset keeps the name";
    EXPECT_EQ(str(task.body()), "b") << "and the body";

    // Unlike reset, set() replaces the name, after cleaning it, and empties the body. It also
    // leaves the task marked as modified.
    task.set(span, 1, 2, 3, text("line\none"), true, false);
    EXPECT_EQ(str(task.name()), "lineone");
    EXPECT_EQ(str(task.body()), "");
    EXPECT_TRUE(task.modified);
    EXPECT_TRUE(task.external);
    EXPECT_FALSE(task.isEnabled());
    EXPECT_EQ(task.span, span);
}

TEST(TaskContentCopy, CopyAssignAndClone) {
    testsupport::RecordingManager manager;
    smart_string managedName;
    // The task has no manager argument; it adopts the one that its name was reserved with.
    managedName.reserve(40, &manager);
    ASSERT_TRUE(managedName.append("a name that needs a block", 25));
    TaskContent source(ScriptSpan{1, 2, 3, 4, 5, 6}, 3, 1, 2, managedName, true, true);
    ASSERT_EQ(source.memory(), &manager);
    ASSERT_TRUE(source.setBody(text("the body")));
    source.modified = true;
    // Fills the rendered text of the source, without which the checks that copies have none would
    // prove nothing.
    source.write();

    // Copy construction takes over the manager as well as the values, but not the rendered text.
    TaskContent copy(source);
    EXPECT_EQ(copy.memory(), &manager);
    EXPECT_EQ(str(copy.rendered()), "");
    EXPECT_EQ(str(copy.body()), "the body");
    EXPECT_TRUE(copy.modified);

    TaskContent assigned;
    // The target was built without a manager and keeps it that way, so the strings are copied into
    // its own memory.
    assigned = source;
    EXPECT_EQ(assigned.memory(), nullptr) << "assignment keeps the target's manager";
    EXPECT_EQ(str(assigned.rendered()), "");
    EXPECT_EQ(assigned.span, source.span);
    EXPECT_EQ(assigned.type, 3);
    EXPECT_EQ(assigned.version, 1);
    EXPECT_EQ(assigned.id, 2);
    EXPECT_TRUE(assigned.external);
    EXPECT_TRUE(assigned.modified);
    EXPECT_EQ(str(assigned.name()), "a name that needs a block");
    EXPECT_EQ(str(assigned.body()), "the body");

    TaskContent* clone = source.clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->span, source.span);
    EXPECT_EQ(clone->type, 3);
    EXPECT_EQ(clone->id, 2);
    EXPECT_EQ(str(clone->name()), "a name that needs a block");
    EXPECT_EQ(str(clone->body()), "") << "a clone has an empty body";
    EXPECT_TRUE(clone->modified);
    // The caller owns the clone and has to give it back through destroyTracked.
    destroyTracked(__FILE__, __LINE__, clone);
}

// Follows the manager through the body, the written block and the text kept by read(), then lets
// that manager fail.
TEST(TaskContentMemory, StringsComeFromTheTasksManager) {
    testsupport::RecordingManager manager;
    smart_string name;
    name.reserve(20, &manager);
    ASSERT_TRUE(name.append("x", 1));
    TaskContent task(1, 0, 1, name, false, true);
    // Long enough to need memory from the manager, as a short body could stay in the inline room.
    ASSERT_TRUE(task.setBody("a body longer than the inline room", 34));
    EXPECT_EQ(task.body().manager(), &manager);
    smart_string block = task.write();
    EXPECT_EQ(block.manager(), &manager);
    ASSERT_TRUE(task.read(block.c_str(), block.length()));
    EXPECT_EQ(task.rendered().manager(), &manager);
    EXPECT_EQ(task.body().manager(), &manager);

    manager.failing = true;
    // An empty result is how write() reports failure, since even an empty task gives a block with
    // header and closing line.
    EXPECT_EQ(str(task.write()), "") << "no room for the block";
    EXPECT_EQ(str(task.rendered()), str(block)) << "rendered stays";
    EXPECT_FALSE(task.read(block.c_str(), block.length()));
}

// Runs the same write and read sequence under simulated memory shortage. The lambda returns false
// when a step could not get its memory and true only when the whole sequence gave the right
// result. The checks before a return state what must still hold after that failure.
TEST(TaskContentMemory, SweepWriteReadAndNames) {
    const std::string body(300, 'b');
    // These inputs are built outside the lambda, so their own allocations are not part of the
    // sweep.
    const smart_string longBody = text(body);
    const smart_string quoted = text("name \"with\" quotes and more");
    const smart_string other = text("another\nname that is long");
    EXPECT_TRUE(oom::sweep([&] {
        TaskContent task(3, 1, 2, quoted, false, true);
        // A constructor can't return a failure, so a name that could not be stored is noticed by
        // comparing it.
        if (str(task.name()) != "name with quotes and more") return false;
        if (!task.setBody(longBody)) return false;
        if (!task.setName(other)) {
            // A rename that fails must leave the old name whole, neither emptied nor half
            // replaced.
            EXPECT_EQ(str(task.name()), "name with quotes and more");
            return false;
        }
        smart_string block = task.write();
        if (block.empty()) {
            EXPECT_TRUE(task.rendered().empty());
            return false;
        }
        TaskContent back;
        if (!back.read(block.c_str(), block.length())) {
            EXPECT_TRUE(back.body().empty());
            return false;
        }
        // The task is enabled, so the body comes back with the line break that write() put before
        // the closing line.
        return str(back.body()) == body + "\n";
    }));
}

}  // namespace
