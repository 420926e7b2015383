/*
 * Checks rule tasks from creation to finished script: a task is made for a type number, its
 * elements are filled with settings, it is rendered, and the text is compared or handed to the
 * syntax checker. The helpers make and set cover creation and filling, and check runs the real
 * parser over the result. Rendered text starts with a values line, from which a second task can be
 * built that renders the same text. State shared between a task and its test is the six-word array
 * of used identifiers, so most tests declare a fresh one to get predictable numbers.
 */
#include "common/rulesxml/task/task.h"
#include "common/rulesxml/task/task_classes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/evl/script_content.h"
#include "common/foundation/tracked_memory.h"
#include "common/share/rule_engine/compiler/syntax_checker.h"
#include "support/out_of_memory.h"

namespace {

// Tasks come from a factory that can be given a memory manager, so they go back through
// destroyTask and not through delete. unique_ptr does not call the deleter for a null pointer, so
// a failed creation needs no check here.
struct TaskDeleter {
    void operator()(kiv::Task* t) const { kiv::destroyTask(t); }
};
using TaskPtr = std::unique_ptr<kiv::Task, TaskDeleter>;

// The used array is updated by the factory and again by rendering, so two tasks made with the same
// array see each other's identifiers. Index 1 and no values line give the default task of the
// type.
TaskPtr make(std::uint8_t type, std::uint32_t* used, std::uint8_t index = 1, const char* values = nullptr,
             MemoryManager* manager = nullptr) {
    return TaskPtr(kiv::createTask(used, index, type, "Task", manager, values));
}

// A null key sets the element's own value, as in 1.a=5, while a key sets one named part, as in
// 2.a=r:15. The ASSERT macros leave this helper and not the calling test, so after a failure the
// test runs on with the setting missing.
void set(kiv::Task& t, unsigned group, char letter, const char* key, const char* value) {
    kiv::TaskElement* e = t.findElement(group, letter);
    ASSERT_NE(e, nullptr) << group << letter;
    ASSERT_TRUE(e->parseValue(key, value, -1)) << group << letter << (key ? key : "");
}

class Collector final : public SyntaxCheckerCallback {
public:
    // Keeps the text and drops the two numbers. The messages are joined with line ends, so a
    // failing comparison with "" prints them together.
    void onSyntaxError(std::int32_t, std::int32_t, const char* m) override { messages += m, messages += '\n'; }
    void onErrorDetail(std::int32_t, std::int32_t, const char*) override {}
    std::string messages;
};

// The geometries the settings below refer to.
const char* const geometryHeader =
    "Resolution := { Min(0, 0) Max(704, 576) };\n"
    "Field #1 := { Point(0, 0) Point(300, 0) Point(300, 300) Point(0, 300) };\n"
    "Field #2 := { Point(300, 0) Point(600, 0) Point(600, 300) Point(300, 300) };\n"
    "Field #3 := { Point(0, 300) Point(300, 300) Point(300, 570) Point(0, 570) };\n"
    "Line #1 := { Point(0, 100) Point(700, 100) };\n"
    "Line #2 := { Point(0, 200) Point(700, 200) };\n"
    "Line #3 := { Point(0, 300) Point(700, 300) };\n"
    "Route #1 := { Point(0, 0) Distance(5) Point(50, 50) Distance(7.5) Point(100, 0) Distance(5) };\n";

// The syntax checker's messages for a script; empty when it passes.
std::string check(const std::string& text) {
    // The checker has to be in place before parse runs, so it is installed on each call instead of
    // relying on an earlier test.
    installSyntaxChecker();
    // Declared before the model and still alive when the model is destroyed, because the model is
    // given its address as the callback.
    Collector c;
    // The size 704 by 576 matches the Resolution line in geometryHeader, so the points there lie
    // inside the picture.
    ScriptContent* model = createTracked<ScriptContent>("tests", __LINE__, 704, 576, &c);
    const int result = model->parse(text.c_str(), false);
    destroyTracked("tests", __LINE__, model);
    // A parse that fails without reporting a message would look like a pass to callers that
    // compare with "". The result number is turned into text to keep such a failure visible.
    if (result != 0 && c.messages.empty()) c.messages = "parse result " + std::to_string(result);
    return c.messages;
}

// Type numbers without a class of their own still give a usable task. It reports type 0 whatever
// number was asked for, and renders an empty values line followed by an empty body.
TEST(Task, PlainTaskAndUnknownTypes) {
    std::uint32_t used[6] = {};
    for (std::uint8_t type : {0, 4, 12, 25, 44}) {
        TaskPtr t = make(type, used);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->type(), 0);
        EXPECT_STREQ(t->renderTask().c_str(), "//[]\n\n");
    }
}

TEST(Task, TheFactoryMakesTheClassOfTheType) {
    std::uint32_t used[6] = {};
    // The temporary TaskPtr lives until the end of the full expression, so the cast runs on a
    // living task and the task is gone before the next line.
    EXPECT_NE(dynamic_cast<kiv::ObjectInFieldTask*>(make(1, used).get()), nullptr);
    EXPECT_NE(dynamic_cast<kiv::CountingTask*>(make(15, used).get()), nullptr);
    EXPECT_NE(dynamic_cast<kiv::MotionRegionDetectorTask*>(make(43, used).get()), nullptr);
    EXPECT_EQ(dynamic_cast<kiv::TableTask*>(make(12, used).get()), nullptr);
    // Walks the template table and looks each entry up again by name and by type. Comparing
    // addresses, not contents, means that two entries sharing a name or a type would fail here, as
    // one lookup cannot return both.
    for (int i = 0; i < kiv::taskTemplateCount(); ++i) {
        const kiv::TaskTemplateInfo& info = kiv::taskTemplateAt(i);
        TaskPtr t = make(info.type, used);
        EXPECT_EQ(t->type(), info.type);
        EXPECT_STREQ(t->templateText(), info.text);
        EXPECT_EQ(kiv::findTaskTemplate(info.name), &info);
        EXPECT_EQ(kiv::findTaskTemplate(info.type), &info);
    }
    EXPECT_EQ(kiv::findTaskTemplate("Custom"), nullptr);
    // The braces give the argument the exact type of the type-number overload. Type 4 is also one
    // of the numbers the factory turns into a plain task above.
    EXPECT_EQ(kiv::findTaskTemplate(std::uint8_t{4}), nullptr);
}

// Pins where elements sit in the table of the counting task and how they are found, by group and
// letter or by kind. The positions are part of the expectation: 2.m is at 13 and 8.o at 31, which
// is also the top index.
TEST(Task, ElementTable) {
    std::uint32_t used[6] = {};
    TaskPtr counting = make(15, used);
    // 8.o has no letter a to e in its group: the upper part, from the end.
    kiv::TaskElement* o = counting->findElement(8, 'o');
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(counting->elementAt(31), o);
    EXPECT_EQ(counting->topIndex(), 31);
    EXPECT_EQ(o->kind(), 0);
    // 2.m is where a wrapped 8-bit index would have put 8.o.
    kiv::TaskElement* m = counting->findElement(2, 'm');
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->kind(), 28);
    EXPECT_EQ(counting->elementAt(13), m);
    // Three ways to miss: a group the task does not have, a letter missing from an existing group,
    // and a letter from a to e that its group leaves empty. Each gives null and not a neighbouring
    // element.
    EXPECT_EQ(counting->findElement(16, 'a'), nullptr);
    EXPECT_EQ(counting->findElement(2, 'z'), nullptr);
    EXPECT_EQ(counting->findElement(2, 'e'), nullptr);
    // Kinds: the first in table order; 41 and above are not searched.
    EXPECT_EQ(counting->findElementByKind(2), counting->findElement(1, 'a'));
    EXPECT_EQ(counting->findElementByKind(41), nullptr);
    // Kind 39 lies below the search limit, so null here means that this task has no element of
    // that kind.
    EXPECT_EQ(counting->findElementByKind(39), nullptr);
    // Kind numbers do not follow the order of the groups: kind 1 is found in group 9, while kind 2
    // is 1.a.
    EXPECT_EQ(counting->findElementByKind(1), counting->findElement(9, 'a'));
    // The same place can hold different kinds in different tasks: 5.a is kind 32 in type 9 and
    // kind 33 in type 8.
    TaskPtr idle = make(9, used);
    EXPECT_EQ(idle->findElementByKind(32), idle->findElement(5, 'a'));
    TaskPtr removed = make(8, used);
    EXPECT_EQ(removed->findElementByKind(33), removed->findElement(5, 'a'));
}

TEST(Task, IndexNamesAndIds) {
    std::uint32_t used[6] = {};
    TaskPtr t = make(1, used, 3);
    // Identifier n is bit 32 - n of its word, so identifier 1 is the top bit and index 3 sets bit
    // 29, which is 0x20000000. Creation alone reserves it, in word 0 and word 2, before anything
    // is rendered.
    EXPECT_EQ(used[0], 1u << (32 - 3));
    EXPECT_EQ(used[2], 1u << (32 - 3));
    EXPECT_EQ(t->index(), 3);
    // A separate array, so that the bits reserved for index 3 cannot hide a reservation made for
    // index 0.
    std::uint32_t none[6] = {};
    TaskPtr zero = make(1, none, 0);
    // Index 0 asks for no particular number, so creation must leave the six words untouched and
    // put the choice off until rendering.
    for (std::uint32_t m : none) EXPECT_EQ(m, 0u);
    // The preset identifier takes the lowest free id when rendered.
    none[0] = 1u << (32 - 1);
    const std::string text = zero->renderTask().c_str();
    EXPECT_NE(text.find("external ObjectState #2 := true;"), std::string::npos) << text;

    // A name of 40 characters is accepted but cut to its first 32, so a true result does not mean
    // that the whole name was kept.
    EXPECT_TRUE(t->setName("0123456789012345678901234567890123456789"));
    EXPECT_STREQ(t->name(), "01234567890123456789012345678901");
    // A quote or a line end is refused, not cut out, and the earlier name stays. Names are written
    // between quotes in the script, as Text("Gate A:") in the next test shows, where either
    // character would break the string.
    EXPECT_FALSE(t->setName("bad \"name\""));
    EXPECT_FALSE(t->setName("two\nlines"));
    EXPECT_STREQ(t->name(), "01234567890123456789012345678901");
}

TEST(Task, TheNameIsVariableW) {
    std::uint32_t used[6] = {};
    // Calls the factory directly because make uses the fixed name "Task", and this test needs its
    // own name to look for in the body.
    TaskPtr t(kiv::createTask(used, 1, 17, "Gate A", nullptr, nullptr));
    set(*t, 1, 'a', "s1", "2");
    const std::string text = t->renderTask().c_str();
    EXPECT_NE(text.find("Text(\"Gate A:\")"), std::string::npos) << text;
}

TEST(Task, RenderingTwiceGivesTheSameTextAndKeepsIds) {
    std::uint32_t used[6] = {};
    TaskPtr t = make(1, used, 2);
    set(*t, 1, 'a', nullptr, "1");
    set(*t, 2, 'a', "b1", "1");
    const std::string first = t->renderTask().c_str();
    // Rendering may reserve further identifiers, so the word is read after the first render. An
    // equal word after the second one shows that the numbers were reused and no new ones taken.
    const std::uint32_t states = used[0];
    const std::string second = t->renderTask().c_str();
    EXPECT_EQ(first, second);
    EXPECT_EQ(used[0], states);
    // The test sets 1.a and 2.a only. The entries 1.b=2 and 1.f=32 are the numbers seen in the
    // body: the task's own state takes #2 from its index, and the helper state takes #32 from the
    // other end of the range. Writing them into the values line lets a reloaded task render the
    // same numbers.
    EXPECT_EQ(first,
              "//[1.a=1;1.b=2;1.f=32;2.a=b1:1;]\n"
              "ObjectState #32 := ObjectSize within(0,*) ;\n"
              "external ObjectState #2 := InsideField #1 and ObjectState #32;\n"
              "external Event #2 := OnSet ObjectState #2;\n");
}

TEST(Task, ValuesLineRestoresTheSettings) {
    std::uint32_t used[6] = {};
    TaskPtr t = make(3, used, 4);
    set(*t, 1, 'a', nullptr, "2");
    set(*t, 2, 'a', "r", "15");
    set(*t, 2, 'a', "s", "10");
    set(*t, 7, 'a', "c", "1|3");
    const std::string text = t->renderTask().c_str();
    std::uint32_t again[6] = {};
    // The whole rendered text is passed as values, body included, and the factory picks the values
    // line out of it. Type and index are not taken from the text, so both are given again, with an
    // empty identifier array.
    TaskPtr back = make(3, again, 4, text.c_str());
    EXPECT_EQ(std::string(back->renderTask().c_str()), text);
    // Entries the task does not have, lack "=" or cannot be read are skipped.
    TaskPtr partial = make(3, again, 4, "//[9.z=1;2.a;x.y=3;2.a=(r:7,s:8);]");
    // Of the four entries only the last is usable: 9.z is no element here, the first 2.a has no
    // "=", and x.y has no group number. Reading goes on after each bad entry, so r and s still
    // arrive.
    EXPECT_STREQ(partial->findElement(2, 'a')->value("r").c_str(), "7");
    EXPECT_STREQ(partial->findElement(2, 'a')->value("s").c_str(), "8");
    // The inner closing bracket of [x] must not end the list, or 2.a would be lost. The list is
    // also found in the middle of other text and without the leading slashes.
    TaskPtr nested = make(3, again, 4, "text [1.a=[x];2.a=r:5;] more");
    EXPECT_STREQ(nested->findElement(2, 'a')->value("r").c_str(), "5");
}

// A task read back from the text it rendered renders that text again, also
// when an element holds a setting without a value: the removed-object
// element renders its default then, and must not come back as set to no
// text, which would drop the task's event.
TEST(Task, ASettingWithoutAValueSurvivesAReload) {
    // An empty s1 as the single setting, an empty s1 after a filled one in brackets, and two empty
    // settings in a different element.
    const char* const lines[] = {"//[1.b=1;5.a=s1:;]", "//[1.b=1;5.a=(r:1,s1:);]", "//[1.b=1;2.a=(s1:,e1:);]"};
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        std::uint32_t used[6] = {};
        TaskPtr t = make(8, used, 1, line);
        const std::string text = t->renderTask().c_str();
        // Checked before the reload, because two texts that both lack the event would still be
        // equal.
        EXPECT_NE(text.find("external Event #1"), std::string::npos) << text;
        // A second array keeps the identifiers of the first task from pushing the reloaded one to
        // other numbers.
        std::uint32_t again[6] = {};
        TaskPtr back = make(8, again, 1, text.c_str());
        EXPECT_EQ(std::string(back->renderTask().c_str()), text);
    }
}

TEST(Task, FailedTemplatesStillWriteTheValuesLine) {
    std::uint32_t used[6] = {};
    // The choice has no ":" part, so the template cannot be parsed to its end.
    const char bad[] = "'a' (c ? 'b')";
    TaskPtr t(kiv::createTaskWithText(used, 1, 1, "T", bad));
    set(*t, 1, 'a', nullptr, "5");
    // The 'a' before the error does not appear: a failed template gives an empty body. The
    // settings line is still written, so what the user set can be loaded again.
    EXPECT_STREQ(t->renderTask().c_str(), "//[1.a=5;]\n\n");
    EXPECT_EQ(t->lastRender().status, kiv::TemplateStatus::syntaxError);
    // Columns count from 1. In 'a' (c ? 'b') the closing bracket, where a ":" was needed, is
    // character 13.
    EXPECT_EQ(t->lastRender().column, 13u);
    // A later good render does not leave the old result behind.
    const char good[] = "'x'";
    TaskPtr g(kiv::createTaskWithText(used, 1, 1, "T", good));
    EXPECT_STREQ(g->renderTask().c_str(), "//[]\nx\n");
}

// When memory runs out on the way, a render gives the whole text or a text
// without a cut-off values line or element: never a part of one.
TEST(Task, RenderWithoutMemoryGivesNoPartialText) {
    std::string expected;
    {
        // This scope renders the reference text before the sweep starts, with the same type, index
        // and settings as the swept run. The two lists of settings have to stay equal, or no run
        // can match.
        std::uint32_t used[6] = {};
        TaskPtr t = make(3, used, 4);
        set(*t, 1, 'a', nullptr, "2");
        set(*t, 2, 'a', "r", "15");
        set(*t, 7, 'a', "c", "1|3");
        expected = t->renderTask().c_str();
    }
    // With an empty reference, a render that produced nothing would count as a complete one.
    ASSERT_FALSE(expected.empty());
    std::uint64_t runs = 0;
    // The sweep repeats the function while making allocations fail. The function returns true when
    // the full text came out and false when a step gave up, and it reports a half-written values
    // line itself.
    EXPECT_TRUE(oom::sweep(
        [&] {
            std::uint32_t used[6] = {};
            TaskPtr t = make(3, used, 4);
            if (t == nullptr) return false;
            // The helper set is not used here, because its ASSERT macros would report a test
            // failure for an allocation that was meant to fail.
            kiv::TaskElement* e1 = t->findElement(1, 'a');
            kiv::TaskElement* e2 = t->findElement(2, 'a');
            kiv::TaskElement* e7 = t->findElement(7, 'a');
            if (e1 == nullptr || e2 == nullptr || e7 == nullptr || !e1->parseValue(nullptr, "2", -1) ||
                !e2->parseValue("r", "15", -1) || !e7->parseValue("c", "1|3", -1))
                return false;
            const std::string text = t->renderTask().c_str();
            if (text == expected) return true;
            // A values line, when there is one, is whole.
            const std::size_t open = text.find("//[");
            // Either no values line at all or one that is closed by a bracket and a line end is
            // accepted.
            EXPECT_TRUE(open == std::string::npos || text.find("]\n", open) != std::string::npos) << text;
            return false;
        },
        {.mayRecover = true}, &runs));
    // Guards against a sweep that ends at once: with too few runs, hardly an allocation would have
    // been made to fail.
    EXPECT_GT(runs, 3u);
}

// Type 13 has no 1.a, the element the other tasks use for fields or lines, so the size filter in
// 2.a is the whole condition and the state starts directly with ObjectSize.
TEST(Task, SimilaritySearchHasNo1a) {
    std::uint32_t used[6] = {};
    TaskPtr t = make(13, used);
    EXPECT_EQ(t->findElement(1, 'a'), nullptr);
    set(*t, 2, 'a', "b1", "1");
    const std::string text = t->renderTask().c_str();
    EXPECT_NE(text.find("external ObjectState #1 := ObjectSize within(0,*) ;"), std::string::npos) << text;
}

TEST(Task, AFullBumpBufferFallsBackToTheHeapAndResultsOutliveIt) {
    // Every setting of the counting task, rendered with literals in a
    // 33,000-byte bump buffer and without one: the same text.
    auto fill = [](kiv::Task& t) {
        set(t, 1, 'a', "c", "1|2|3|4");
        set(t, 2, 'a', "s1", "1");
        set(t, 2, 'a', "s2", "2");
        set(t, 2, 'a', "s3", "3");
        for (char l : {'k', 'l', 'm', 'n'}) {
            set(t, 2, l, "x", "10");
            set(t, 2, l, "y", "20");
        }
        set(t, 3, 'a', nullptr, "1");
        set(t, 5, 'a', "n", "In field");
        set(t, 6, 'a', "s1", "1");
        set(t, 6, 'a', "s2", "1");
        set(t, 6, 'a', "s3", "1");
        set(t, 6, 'a', "c4", "1");
        set(t, 6, 'a', "l4", "1");
        set(t, 6, 'a', "c2", "1");
        for (const char* k : {"t1", "t2", "t3", "t4"}) set(t, 6, 'a', k, "Counted objects total");
        for (const char* k : {"l1", "l2", "l3"}) set(t, 6, 'a', k, "1");
        set(t, 7, 'a', "t", "1");
        set(t, 7, 'a', "a", "1");
        for (const char* k : {"b1", "c1", "d1", "e1", "f1"}) set(t, 8, 'o', k, "1");
        set(t, 8, 'o', "e2", "10");
        set(t, 8, 'o', "e3", "80");
        set(t, 9, 'a', "c", "4f284a28");
        set(t, 9, 'a', "pr", "3");
    };
    // The reference is built without a memory manager and with its own identifier array. Both
    // tasks start from zeroed arrays and index 1, so their texts can be compared character by
    // character.
    std::uint32_t usedHeap[6] = {};
    TaskPtr heap = make(15, usedHeap);
    fill(*heap);
    const std::string expected = heap->renderTask().c_str();
    // Makes sure the settings really produce a long text, since a short one would put little load
    // on the buffer.
    ASSERT_GT(expected.size(), 1500u);

    std::vector<std::uint8_t> block(33000);
    // Declared outside the inner scope on purpose: it has to outlive the task, the buffer and the
    // contents of the block.
    smart_string kept;
    {
        // The buffer works on the memory of block and is declared before the task, so at the end
        // of the scope it would be destroyed after a task that uses it.
        HeapBuffer buffer(block.data(), static_cast<std::uint32_t>(block.size()), 0);
        std::uint32_t used[6] = {};
        TaskPtr t = make(15, used, 1, nullptr, &buffer);
        fill(*t);
        kept = t->renderTask();
        EXPECT_EQ(std::string(kept.c_str()), expected);
        // Without this check the test would also pass if the manager were ignored and everything
        // came from the heap.
        EXPECT_GT(buffer.used(), 0u);
        // A Managed string would still depend on the buffer's memory, which is wiped below while
        // kept is in use.
        EXPECT_NE(kept.mode(), smart_string::Managed);
        // The task must be destroyed before the block is cleared, because its destructor may still
        // read memory inside the block.
        t.reset();
        // Zeroing the block turns a leftover pointer into it into a visible difference at the last
        // comparison, instead of letting old bytes pass by luck.
        std::memset(block.data(), 0, block.size());
    }
    EXPECT_EQ(std::string(kept.c_str()), expected);
}

// Every committed template's text for its default settings (index 1, no
// settings) passes the syntax checker.
TEST(Task, DefaultTextsPassTheSyntaxChecker) {
    // Must be raised with each template added to the table. It also keeps the loop from passing
    // over an empty table.
    ASSERT_EQ(kiv::taskTemplateCount(), 20);
    for (int i = 0; i < kiv::taskTemplateCount(); ++i) {
        const kiv::TaskTemplateInfo& info = kiv::taskTemplateAt(i);
        ASSERT_NE(info.text, nullptr) << info.name;
        std::uint32_t used[6] = {};
        TaskPtr t(kiv::createTask(used, 1, info.type, info.name, nullptr, nullptr));
        ASSERT_NE(t, nullptr);
        EXPECT_STREQ(t->templateText(), info.text);
        const std::string body = t->renderTask().c_str();
        // Two separate stages: lastRender tells whether the template itself could be evaluated,
        // check whether the script it produced can be parsed. A template can pass the first and
        // still write a bad script.
        EXPECT_TRUE(t->lastRender().ok()) << info.name;
        // The body is checked alone, without geometryHeader, as no field, line or route has been
        // set.
        EXPECT_EQ(check(body), "") << info.name << "\n" << body;
    }
}

// Each template with typical settings, as the wizard gives them, renders a
// script the syntax checker accepts.
TEST(Task, TypicalSettingsPassTheSyntaxChecker) {
    struct Setting {
        unsigned group;
        char letter;
        const char* key;
        const char* value;
    };
    // The contains text proves that the settings reached the script. Without it, a task that
    // ignored them and wrote its valid default text would pass.
    struct Case {
        std::uint8_t type;
        std::vector<Setting> settings;
        const char* contains;
    };
    // Some rows show derived values. In type 40, e2=315 and e3=45 give Direction(315,405): the end
    // lies below the start, so 360 is added. In type 41, t=2 comes before a=30, giving
    // CounterFlow(2,30). With l1 set and no l3 the limit is open, (0,*), and l3=10 closes it,
    // (0,10). Several rows differ only in the number of fields or lines, since one, two and three
    // take different paths, and l4 asks for them in order.
    const Case cases[] = {
        {1, {{1, 'a', "s1", "1"}, {7, 'a', "c", "1"}, {11, 'a', "d", "1.5"}}, "InsideField #1"},
        {1, {{1, 'a', "s1", "1"}, {1, 'a', "s2", "2"}, {8, 'a', "l4", "1"}, {8, 'a', "l1", "1"}, {8, 'a', "l3", "10"}}, "before(0,10)"},
        {1, {{1, 'a', "s1", "1"}, {1, 'a', "s2", "2"}, {1, 'a', "s3", "3"}, {8, 'a', "l4", "1"}, {2, 'a', "d1", "1"}}, "InsideField #3"},
        {1, {{1, 'a', "s1", "1"}, {1, 'a', "s2", "2"}, {11, 'a', "a", "5"}}, "AggregationTime(5)"},
        {1, {{3, 'a', "c", "4f28"}, {3, 'a', "pr", "2"}, {5, 'a', "u", "1"}, {5, 'a', "r", "3"}}, "SimilarToColor #1"},
        {2, {{1, 'a', "s1", "1"}}, "CrossedLine#1"},
        {2, {{1, 'a', "s1", "1"}, {1, 'a', "s2", "2"}, {1, 'a', "s3", "3"}, {3, 'o', "b1", "1"}}, "CrossedLine#3"},
        {2, {{1, 'a', "s1", "1"}, {1, 'a', "s2", "2"}, {2, 'a', "l4", "1"}, {2, 'a', "l1", "1"}, {7, 'a', "c", "1|3"}}, "before (0,*)"},
        {2, {{1, 'a', "s1", "1"}, {1, 'a', "s2", "2"}, {1, 'a', "s3", "3"}, {2, 'a', "l4", "1"}, {11, 'a', "d", "2"}}, "{CrossedLine #3}"},
        // Three detectors in order, with an object filter on the last.
        {2, {{1, 'a', "s1", "1"}, {1, 'a', "s2", "2"}, {1, 'a', "s3", "3"}, {2, 'a', "l4", "1"}, {3, 'o', "b1", "1"}}, "{CrossedLine #3 where ObjectSize"},
        {3, {{1, 'a', "s1", "1"}, {2, 'a', "r", "15"}, {2, 'a', "s", "10"}}, "IsLoitering #1"},
        {5, {{1, 'a', "b1", "1"}, {2, 'a', "d1", "1"}, {3, 'a', "t1", "1"}, {3, 'a', "t3", "10"}, {4, 'a', "s1", "1"}}, "OnClear"},
        {6, {{1, 'a', "s1", "1"}, {2, 'a', "c1", "1"}}, "FollowedRoute #1"},
        {7, {{1, 'a', "v", "3"}}, "GlobalChange or ImageTooBlurry"},
        {8, {{1, 'a', "s1", "1"}, {5, 'a', "r", "2"}}, "Taken"},
        {9, {{1, 'a', "s1", "2"}, {5, 'a', "r", "1"}, {2, 'a', "b1", "1"}}, "Stopped"},
        {10, {{1, 'a', "s1", "1"}}, "EnteredField#1"},
        {10, {{1, 'a', "s1", "1"}, {1, 'a', "s2", "2"}, {8, 'a', "l4", "1"}}, "EnteredField #2"},
        {10, {{1, 'a', "s1", "1"}, {1, 'a', "s2", "2"}, {1, 'a', "s3", "3"}, {8, 'a', "l4", "1"}, {2, 'a', "c1", "1"}}, "{EnteredField #3 where AspectRatio"},
        {11, {{1, 'a', "s1", "1"}, {1, 'a', "s2", "2"}, {1, 'a', "s3", "3"}, {8, 'a', "l4", "1"}, {7, 'a', "c", "1|"}}, "{LeftField #3 where HasClass"},
        {10, {{7, 'a', "c", "1"}}, "Appeared"},
        {11, {{1, 'a', "s1", "1"}, {1, 'a', "s2", "2"}, {1, 'a', "s3", "3"}}, "LeftField#3"},
        {13, {{3, 'a', "b", "1"}, {3, 'a', "c", "4f28"}, {3, 'a', "pr", "1"}}, "SimilarToColor"},
        {14, {{1, 'a', "s1", "1"}}, "CrowdDensityEstimator #1"},
        {15, {{2, 'a', "s1", "1"}, {6, 'a', "s1", "1"}, {6, 'a', "t1", "In"}, {6, 'a', "l1", "1"}, {7, 'a', "a", "1"}}, "Counter#"},
        {15, {{5, 'a', "f", "1"}, {3, 'a', "s1", "1"}, {5, 'a', "n", "Inside"}}, "Text(\"Inside:\")"},
        {15, {{2, 'a', "s1", "1"}, {2, 'a', "s2", "2"}, {2, 'a', "s3", "3"}, {6, 'a', "s1", "1"}, {6, 'a', "s2", "1"}, {6, 'a', "s3", "1"}, {6, 'a', "c4", "1"}, {6, 'a', "l4", "1"}}, "Counter#29 := { Counter#1 + Counter#31}"},
        {16, {{2, 'a', "s1", "1"}, {2, 'a', "s2", "2"}, {6, 'a', "s1", "1"}, {6, 'a', "s2", "1"}, {6, 'a', "c4", "1"}, {6, 'a', "l4", "1"}}, "Counter#"},
        {17, {{1, 'a', "s1", "1"}, {7, 'a', "a", "1"}, {10, 'a', "c", "1"}}, "CrossedLine#1"},
        {18, {{1, 'a', "s1", "1"}, {2, 'a', "b1", "1"}, {2, 'a', "b3", "3"}, {2, 'a', "c1", "1"}, {2, 'a', "c3", "9"}}, "ObjectsInState"},
        {18, {{1, 'a', "s1", "1"}, {2, 'a', "b1", "1"}, {2, 'a', "e1", "1"}, {2, 'a', "e3", "4"}, {11, 'a', "d", "1"}}, "OnChange"},
        {40, {{1, 'a', "s1", "1"}, {2, 'a', "e1", "1"}, {2, 'a', "e2", "315"}, {2, 'a', "e3", "45"}, {2, 'b', "h1", "1"}, {2, 'b', "h2", "1"}}, "Direction(315,405)"},
        {41, {{1, 'a', "s1", "1"}, {2, 'a', "a", "30"}, {2, 'a', "t", "2"}, {2, 'b', "g1", "1"}}, "CounterFlow(2,30)"},
        {42, {{1, 'a', "s1", "1"}, {2, 'b', "g1", "1"}, {2, 'b', "h1", "1"}}, "MotionDetector #1"},
        {43, {{1, 'a', "s1", "1"}, {2, 'a', "v", "40"}}, "Activity(30.000000,100)"},
    };
    for (const Case& c : cases) {
        // Fresh for each row, so that expected numbers such as Counter#29 do not depend on the
        // rows before.
        std::uint32_t used[6] = {};
        TaskPtr t(kiv::createTask(used, 1, c.type, "Typical", nullptr, nullptr));
        for (const Setting& s : c.settings) set(*t, s.group, s.letter, s.key, s.value);
        const std::string body = t->renderTask().c_str();
        EXPECT_TRUE(t->lastRender().ok());
        EXPECT_NE(body.find(c.contains), std::string::npos) << int(c.type) << "\n" << body;
        // The geometry comes first because the body refers to it by number. Resolution and the
        // definitions must therefore cover the fields, lines and route used in the rows.
        EXPECT_EQ(check(std::string(geometryHeader) + body), "") << int(c.type) << "\n" << body;
    }
}

}  // namespace
