/*
 * Pins down how a script model stores its text and the tables that a compilation fills:
 * geometries, task blocks, used ids and the uses of geometries by tasks. Parsing resets the tables
 * and hands the model to the installed compiler, which reports back through calls such as
 * addGeometry, beginTask and endTask; many tests make those calls themselves. Uses found in the
 * text and pending uses of an edited task are kept apart, and their sum decides the task bits of a
 * geometry. Numeric result codes are part of what is checked, so changing one breaks the tests.
 */
#include "common/evl/script_content.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "evl_testing.h"
#include "support/out_of_memory.h"

namespace {

using evl_testing::FakeCompiler;
using evl_testing::geometry;

std::unique_ptr<ScriptContent> model(int w = 176, int h = 144) {
    return std::make_unique<ScriptContent>(w, h);
}

// The start and end are character offsets into the model's text, placed first and fourth in the
// span. The default span is empty, which is enough for tests that look only at ids and counts.
TaskContent task(std::uint8_t id, std::int32_t start = 0, std::int32_t end = 0) {
    return TaskContent(ScriptSpan{start, 0, 0, end, 0, 0}, 3, 1, id, smart_string::fromText("t", 1), true, false);
}

// Records tasks 1..n and geometries like a compilation would.
void record(ScriptContent& m, std::initializer_list<ScriptGeometry> geometries) {
    // A failed assertion leaves only this helper and not the calling test, which goes on with
    // fewer geometries.
    for (const ScriptGeometry& g : geometries) ASSERT_EQ(m.addGeometry(g), 0);
}

TEST(ScriptContent, StartsEmpty) {
    auto m = model(704, 576);
    EXPECT_EQ(m->resolution.width, 704);
    EXPECT_EQ(m->resolution.height, 576);
    EXPECT_EQ(m->resolution.decimals, 10000);
    EXPECT_EQ(m->resolution.spareWidth, 176);
    EXPECT_EQ(m->scriptText.format, 1);
    EXPECT_EQ(m->scriptText.languageLevel, 0);
    EXPECT_STREQ(m->text(), "");
    EXPECT_FALSE(m->hasResolution());
    EXPECT_EQ(m->geometryCount, 0);
    EXPECT_EQ(m->taskCount, 0);
    // Entry 0 is a scratch entry for what lies outside all blocks, so real tasks start at index 1.
    // The type tells them apart: 0 for the scratch entry, noType for an unused one.
    EXPECT_EQ(m->tasks[0].id, ScriptContent::outsideTaskId);
    EXPECT_EQ(m->tasks[0].type, 0);
    EXPECT_EQ(m->tasks[1].type, TaskContent::noType);
    EXPECT_EQ(m->callback, nullptr);
}

// The codes are 0 for added, 2 for id zero, 3 for a pair of type and id that exists already, and 4
// for a full table.
TEST(ScriptContent, AddGeometryCodes) {
    auto m = model();
    EXPECT_EQ(m->addGeometry(geometry(geometryField, 0)), 2);
    EXPECT_EQ(m->addGeometry(geometry(geometryField, 1)), 0);
    EXPECT_EQ(m->addGeometry(geometry(geometryField, 1)), 3);
    EXPECT_EQ(m->addGeometry(geometry(geometryLine, 1)), 0) << "same id, other type";
    for (int id = 2; m->geometryCount < ScriptContent::maxGeometries; ++id) {
        ASSERT_EQ(m->addGeometry(geometry(geometryField, static_cast<std::uint16_t>(id))), 0);
    }
    EXPECT_EQ(m->addGeometry(geometry(geometryRoute, 1)), 4);
    EXPECT_EQ(m->geometryCount, ScriptContent::maxGeometries);
}

TEST(ScriptContent, GeometryQueries) {
    auto m = model();
    record(*m, {geometry(geometryField, 3, 11), geometry(geometryLine, 3, 22)});
    m->taskMasks[1] = 0x5;
    EXPECT_EQ(m->geometryAt(0)->field.x[0], 11);
    EXPECT_EQ(m->geometryAt(1)->line.x[0], 22);
    EXPECT_EQ(m->geometryAt(2), nullptr);
    EXPECT_EQ(m->geometryAt(-1), nullptr);
    EXPECT_EQ(m->findGeometry(3, geometryLine), m->geometryAt(1));
    EXPECT_EQ(m->findGeometry(3, geometryRoute), nullptr);
    EXPECT_EQ(m->findGeometry(0, 0), nullptr);
    EXPECT_EQ(m->geometryTaskMask(3, geometryLine), 0x5u);
    EXPECT_EQ(m->geometryTaskMask(4, geometryLine), 0u);

    ScriptGeometry out = geometry(geometryRoute, 9);
    // An id of zero or below gives 2, while a valid id that is not found gives 1.
    EXPECT_EQ(m->copyGeometry(0, geometryField, out), 2);
    EXPECT_EQ(m->copyGeometry(-1, geometryField, out), 2);
    EXPECT_EQ(m->copyGeometry(4, geometryField, out), 1);
    EXPECT_EQ(out.id, 9) << "untouched when not found";
    EXPECT_EQ(m->copyGeometry(3, geometryField, out), 0);
    EXPECT_EQ(out.type, geometryField);
    EXPECT_EQ(out.field.x[0], 11);
}

TEST(ScriptContent, NextFreeGeometryId) {
    auto m = model();
    EXPECT_EQ(m->nextFreeGeometryId(geometryField), 1);
    record(*m, {geometry(geometryField, 1), geometry(geometryField, 2), geometry(geometryField, 4),
                geometry(geometryLine, 3), geometry(geometryField, 40)});
    EXPECT_EQ(m->nextFreeGeometryId(geometryField), 3);
    EXPECT_EQ(m->nextFreeGeometryId(geometryLine), 1);
    auto full = model();
    // Adding the ids downwards shows that the search does not rely on stored order, and the answer
    // 33 shows that it is not bound to the 32 ids of a bit mask.
    for (std::uint16_t id = 32; id >= 1; --id) ASSERT_EQ(full->addGeometry(geometry(geometryLine, id)), 0);
    EXPECT_EQ(full->nextFreeGeometryId(geometryLine), 33);
    EXPECT_EQ(full->nextFreeGeometryId(geometryField), 1);
}

TEST(ScriptContent, FreeIds) {
    struct Case {
        std::uint32_t mask;
        bool lowest;
        int id;
    };
    // Ids run from the top bit down: id 1 is 0x80000000 and id 32 is 0x00000001, the reverse of
    // the task masks. With only id 1 used the lowest free id is 2; with only id 32 used the
    // highest is 31. A full mask gives 0, which is no valid id.
    const Case bits[] = {
        {0, true, 1},           {0, false, 32},         {0x80000000u, true, 2}, {0x00000001u, false, 31},
        {0xFFFFFFFFu, true, 0}, {0xFFFFFFFFu, false, 0}, {0xFFFFFFFEu, true, 32}, {0x7FFFFFFFu, false, 1},
    };
    for (const Case& c : bits) EXPECT_EQ(findFreeBit(c.mask, c.lowest), c.id) << std::hex << c.mask;

    auto m = model();
    m->markUsedId(usedStates, 1);
    m->markUsedId(usedEvents, 2);
    m->markUsedId(usedCounters, 3);
    m->markUsedId(usedLoitering, 4);
    m->markUsedId(usedColourHistograms, 5);
    m->markUsedId(usedStates129, 32);
    m->markUsedId(usedStates, 33);
    m->markUsedId(usedStates, 0);
    m->markUsedId(6, 7);
    EXPECT_EQ(m->usedIds[usedStates], 0x80000000u) << "ids beyond 1..32 are not recorded";
    struct Query {
        std::uint32_t kinds;
        bool lowest;
        int id;
    };
    // An id has to be free in all the kinds asked for. States use 1 and events use 2, so each
    // alone offers the other's id, but together the first free one is 3. With no kind requested
    // nothing is used, and the highest id, 32, comes back.
    const Query queries[] = {
        {idKindStates, true, 2},
        {idKindEvents, true, 1},
        {idKindStates | idKindEvents, true, 3},
        {idKindStates | idKindEvents | idKindCounters, true, 4},
        {idKindStates | idKindEvents | idKindCounters | idKindLoitering, true, 5},
        {idKindStates | idKindEvents | idKindCounters | idKindLoitering | idKindColourHistograms, true, 6},
        {idKindLoitering, true, 1},
        {idKindStates129, false, 31},
        {idKindStates129, true, 1},
        {0, false, 32},
    };
    for (const Query& q : queries) EXPECT_EQ(m->findFreeId(q.kinds, q.lowest), q.id) << q.kinds;
    m->clearUsedIds();
    EXPECT_EQ(m->findFreeId(0x3F, true), 1);
}

TEST(ScriptContent, MarkGeometryUse) {
    auto m = model();
    record(*m, {geometry(geometryField, 1), geometry(geometryLine, 2)});
    // The task has id 3 and is the first block. Its uses are counted in column 2, the id less one,
    // and not under its position among the blocks.
    ASSERT_EQ(m->beginTask(task(3)), 0);
    m->markGeometryUse(1, geometryField);
    m->markGeometryUse(1, geometryField);
    m->markGeometryUse(2, 0);  // type 0: ignored
    m->markGeometryUse(9, geometryField);  // no such geometry
    ASSERT_EQ(m->endTask(task(3)), 0);
    // Two marks raise the count to 2 but set a single bit: the count says how often, the mask only
    // whether.
    EXPECT_EQ(m->taskUse[0][2], 2);
    EXPECT_EQ(m->taskMasks[0], 1u << 2);

    // Outside every block.
    m->markGeometryUse(2, geometryLine);
    // Ending the task put the current index back to 0, so this mark goes to the separate outside
    // count and bit and leaves all task columns alone.
    EXPECT_EQ(m->taskMasks[1], ScriptContent::outsideTaskBit);
    EXPECT_EQ(m->outsideUse[1], 1);
    for (auto& row : m->taskUse[1]) EXPECT_EQ(row, 0);

    // A block with an id no table has room for counts nowhere.
    ASSERT_EQ(m->beginTask(task(200)), 0);
    m->markGeometryUse(2, geometryLine);
    ASSERT_EQ(m->endTask(task(200)), 0);
    EXPECT_EQ(m->taskMasks[1], ScriptContent::outsideTaskBit);
    EXPECT_EQ(m->outsideUse[1], 1);

    // A task index beyond the table means outside.
    m->compileTaskIndex = 40;
    m->markGeometryUse(1, geometryField);
    EXPECT_EQ(m->compileTaskIndex, 0);
    // Both bits are set now: task 3 from the first block and the outside bit from the mark made
    // with the bad index.
    EXPECT_EQ(m->taskMasks[0], (1u << 2) | ScriptContent::outsideTaskBit);

    // Task 16 has the last column, 15. Its 300 marks must stop at 127, since a wrap to a negative
    // count would make a used geometry look unused.
    ASSERT_EQ(m->beginTask(task(16)), 0);
    for (int i = 0; i < 300; ++i) m->markGeometryUse(1, geometryField);
    EXPECT_EQ(m->taskUse[0][15], 127) << "the count saturates";
    EXPECT_EQ(m->taskMasks[0] & (1u << 15), 1u << 15);
}

TEST(ScriptContent, BeginAndEndTask) {
    auto m = model();
    const std::string text = "a;\n//@Task T:3 V:1 I:2 \"t\" {\n/*\nx\n*/\n//@}\nb;";
    ASSERT_EQ(m->parse(text.c_str(), false), 1) << "no compiler installed";
    const std::int32_t start = 3;
    // The block starts after the three characters of the first line and ends before the last
    // three, the line break and the statement b. The stored body is what stands between the
    // comment marks inside the block.
    const std::int32_t end = static_cast<std::int32_t>(text.size()) - 3;
    ASSERT_EQ(m->beginTask(task(2, start, end)), 0);
    EXPECT_EQ(m->compileTaskIndex, 1);
    EXPECT_EQ(m->endTask(task(2, start, end)), 0);
    EXPECT_EQ(m->compileTaskIndex, 0);
    ASSERT_EQ(m->taskCount, 1);
    EXPECT_EQ(m->tasks[1].id, 2);
    EXPECT_FALSE(m->tasks[1].isEnabled());
    EXPECT_EQ(std::string(m->tasks[1].body().c_str()), "x");

    ASSERT_EQ(m->beginTask(task(3, 10, 5)), 0);
    // The refused block still takes a place: the task count rises to 2 although the result is 6,
    // and the current index is not put back to 0 as it is after a success.
    EXPECT_EQ(m->endTask(task(3, 10, 5)), 6) << "inverted span";
    EXPECT_EQ(m->compileTaskIndex, 2) << "stays";
    EXPECT_EQ(m->taskCount, 2);

    // Spans beyond the text read what lies inside it.
    EXPECT_EQ(m->endTask(task(4, start, 100000)), 0);
    EXPECT_EQ(std::string(m->tasks[3].body().c_str()), "x");
    EXPECT_EQ(m->endTask(task(5, 100000, 100001)), 0);
    EXPECT_EQ(m->tasks[4].id, 5);

    while (m->taskCount < ScriptContent::maxTasks) ASSERT_EQ(m->endTask(task(6)), 0);
    EXPECT_EQ(m->beginTask(task(7)), 9);
    EXPECT_EQ(m->compileTaskIndex, 0);
    // The index is set by hand because the refused beginTask has just cleared it. This shows that
    // endTask clears it too when the table is full.
    m->compileTaskIndex = 3;
    EXPECT_EQ(m->endTask(task(7)), 9);
    EXPECT_EQ(m->compileTaskIndex, 0);
    EXPECT_EQ(m->taskCount, ScriptContent::maxTasks);
    EXPECT_EQ(m->tasks[0].id, ScriptContent::outsideTaskId) << "the scratch entry stays";
}

TEST(ScriptContent, EndTaskOnTooLongText) {
    auto m = model();
    // Only the length field is changed, not the text, so the refusal must come from comparing the
    // length with the limit. The index is cleared and no task is stored.
    m->scriptText.length = ScriptContent::editLimit;
    m->compileTaskIndex = 1;
    EXPECT_EQ(m->endTask(task(1)), 9);
    EXPECT_EQ(m->compileTaskIndex, 0);
    EXPECT_EQ(m->taskCount, 0);
}

TEST(ScriptContent, Tasks) {
    auto m = model();
    ASSERT_EQ(m->endTask(task(5)), 0);
    ASSERT_EQ(m->endTask(task(2)), 0);
    // The target starts with an id and a body so that its reset can be seen even when the lookup
    // fails.
    TaskContent out = task(9);
    ASSERT_TRUE(out.setBody(smart_string::fromText("kept", 4)));
    EXPECT_EQ(m->getTask(0, out), 7);
    EXPECT_EQ(out.id, 0) << "reset first";
    EXPECT_EQ(m->getTask(3, out), 6);
    EXPECT_EQ(m->getTask(2, out), 0);
    EXPECT_EQ(out.id, 2);
    // taskAt counts from 0 while the table keeps its scratch entry in front, so index 0 is entry 1
    // and index 15 is entry 16. An index outside 0 to 15 yields the scratch entry, so the result
    // always refers to something.
    EXPECT_EQ(&m->taskAt(0), &m->tasks[1]);
    EXPECT_EQ(&m->taskAt(15), &m->tasks[16]);
    EXPECT_EQ(&m->taskAt(16), &m->tasks[0]);
    EXPECT_EQ(&m->taskAt(-1), &m->tasks[0]);
}

TEST(ScriptContent, UseBookkeeping) {
    auto m = model();
    record(*m, {geometry(geometryField, 1), geometry(geometryField, 2)});
    // The table holds the count from the text, and pendingUse holds the change made while editing.
    // A task's bit is set while the sum of both is above zero.
    m->taskUse[0][2] = 1;  // task 3 uses field 1 in the text
    m->taskMasks[0] = 1u << 2;

    EXPECT_FALSE(m->addGeometryUse(2, geometryField)) << "no task edited";
    m->resetGeometryUse(3);
    EXPECT_EQ(m->editTask, 3);
    EXPECT_TRUE(m->addGeometryUse(2, geometryField));
    EXPECT_EQ(m->taskMasks[1], 1u << 2);
    // The pending use is recorded although no such geometry exists; false only says that no bit
    // could be set.
    EXPECT_FALSE(m->addGeometryUse(5, geometryField)) << "no such geometry";
    EXPECT_EQ(m->pendingUse.count(geometryField, 5), 1);

    // For field 1 the text count is 1. The first removal makes the sum 0 and clears the bit, the
    // second makes it -1. Adding once brings it back to 0, which sets nothing, and only the next
    // addition reaches 1 and sets the bit again.
    EXPECT_TRUE(m->removeGeometryUse(1, geometryField)) << "text use withdrawn";
    EXPECT_EQ(m->taskMasks[0], 0u);
    EXPECT_FALSE(m->removeGeometryUse(1, geometryField)) << "below zero";
    EXPECT_EQ(m->pendingUse.count(geometryField, 1), -2);
    EXPECT_FALSE(m->addGeometryUse(1, geometryField)) << "still not positive";
    EXPECT_EQ(m->taskMasks[0], 0u);
    EXPECT_TRUE(m->addGeometryUse(1, geometryField));
    EXPECT_EQ(m->taskMasks[0], 1u << 2);

    m->resetGeometryUse(3);
    EXPECT_EQ(m->pendingUse.size(), 0u);
    // An id without a column ends editing altogether instead of keeping the former task, so later
    // uses are refused.
    m->resetGeometryUse(17);
    EXPECT_EQ(m->editTask, 0) << "no table for task 17";
    m->resetGeometryUse(16);
    m->clearGeometryUse();
    EXPECT_EQ(m->editTask, 0);
    EXPECT_FALSE(m->removeGeometryUse(1, geometryField));
}

TEST(ScriptContent, UseBookkeepingOutOfMemory) {
    EXPECT_TRUE(oom::sweep([&] {
        auto m = model();
        for (std::uint16_t id = 1; id <= 40; ++id) m->addGeometry(geometry(geometryField, id));
        m->resetGeometryUse(5);
        for (int id = 1; id <= 40; ++id) {
            if (!m->addGeometryUse(id, geometryField)) {
                // The failed use is not recorded and sets no bit.
                EXPECT_EQ(m->pendingUse.count(geometryField, static_cast<std::uint16_t>(id)), 0);
                // The count has to be stored before the bit is set; otherwise a failed allocation
                // would leave a bit with no use behind it.
                EXPECT_EQ(m->taskMasks[id - 1], 0u);
                return false;
            }
        }
        return m->taskMasks[39] == 1u << 4;
    }));
}

TEST(ScriptContent, AssignmentCopiesTheModel) {
    auto source = model(704, 576);
    ASSERT_EQ(source->parse("a := 1;", false), 1);
    source->scriptText.languageLevel = 261;
    record(*source, {geometry(geometryField, 1, 5), geometry(geometryLine, 2, 6)});
    source->markUsedId(usedEvents, 4);
    ASSERT_EQ(source->endTask(task(2)), 0);
    source->taskUse[1][2] = 2;
    source->taskMasks[1] = 1u << 2;
    source->outsideUse[0] = 3;
    source->setResolutionSpan(ScriptSpan{0, 1, 1, 7, 1, 8});
    // Editing task 1 sets bit 0 on field 1 through a pending use alone. This separates what the
    // copy takes over, the mask, from what it leaves out, the pending count behind it.
    source->resetGeometryUse(1);
    ASSERT_TRUE(source->addGeometryUse(1, geometryField));

    auto target = model();
    *target = *source;
    EXPECT_EQ(target->resolution, source->resolution);
    EXPECT_STREQ(target->text(), "a := 1;");
    EXPECT_EQ(target->scriptText.languageLevel, 261);
    EXPECT_EQ(target->geometryCount, 2);
    EXPECT_EQ(target->geometries[1].line.x[0], 6);
    EXPECT_EQ(target->taskCount, 1);
    EXPECT_EQ(target->tasks[1].id, 2);
    EXPECT_EQ(target->usedIds[usedEvents], source->usedIds[usedEvents]);
    EXPECT_EQ(target->taskUse[1][2], 2);
    EXPECT_EQ(target->outsideUse[0], 3);
    EXPECT_EQ(target->taskMasks[0], 1u) << "the source's pending bit comes as a mask";
    EXPECT_TRUE(target->hasResolution());
    EXPECT_EQ(target->editTask, 0) << "not copied";
    EXPECT_EQ(target->pendingUse.size(), 0u) << "not copied";

    // The copy keeps its values when the source changes.
    ASSERT_EQ(source->parse("b;", false), 1);
    // Renaming the source's task must not reach the target, so a copied task may not share a name
    // that can be changed in place.
    EXPECT_TRUE(source->tasks[1].setName(smart_string::fromText("other name", 10)));
    EXPECT_STREQ(target->text(), "a := 1;");
    EXPECT_EQ(std::string(target->tasks[1].name().c_str()), "t");

    ScriptContent copied(*target);
    EXPECT_STREQ(copied.text(), "a := 1;");
    EXPECT_EQ(copied.resolution.width, 704);
    EXPECT_EQ(copied.geometryCount, 2);

    *target = *target;
    // Assigning a model to itself must not empty the text before it is read.
    EXPECT_STREQ(target->text(), "a := 1;");
}

TEST(ScriptContent, AssignmentRecomputesTheEditedTasksBits) {
    auto source = model();
    record(*source, {geometry(geometryField, 1), geometry(geometryField, 2), geometry(geometryLine, 3)});
    source->taskUse[0][2] = 1;  // task 3 uses field 1
    source->taskMasks[0] = 1u << 2;
    // The value is 5, the bits of tasks 3 and 1. No use by task 3 stands behind its bit here, so
    // the assignment has to drop it and leave 1.
    source->taskMasks[1] = (1u << 2) | 1u;  // a stale bit 2 and task 1's bit
    source->taskMasks[2] = 0;

    auto target = model();
    target->resetGeometryUse(3);
    ASSERT_TRUE(target->pendingUse.add(geometryLine, 3, 1));
    ASSERT_TRUE(target->pendingUse.add(geometryField, 1, -1));
    *target = *source;
    EXPECT_EQ(target->taskMasks[0], 0u) << "withdrawn by the target's pending use";
    EXPECT_EQ(target->taskMasks[1], 1u) << "bit 2 cleared, task 1's bit kept";
    EXPECT_EQ(target->taskMasks[2], 1u << 2) << "added by the target's pending use";
    EXPECT_EQ(target->editTask, 3);
}

TEST(ScriptContent, CompareGeometries) {
    auto before = model();
    record(*before, {geometry(geometryField, 1), geometry(geometryField, 2), geometry(geometryLine, 1),
                     geometry(geometryLine, 2)});
    auto after = model();
    ScriptGeometry moved = geometry(geometryField, 2, 99);
    record(*after, {geometry(geometryLine, 1), moved, geometry(geometryRoute, 5), geometry(geometryField, 1)});
    after->taskMasks[0] = 1;  // line 1 now belongs to task 1

    auto diff = std::make_unique<GeometryDiff>();
    EXPECT_EQ(before->compareGeometries(*after, *diff), 0);
    ASSERT_EQ(diff->count, 5);
    // Results follow the order of the first model, with additions at the end. Field 1 is unchanged
    // although it moved from first to last place, since records are matched by type and id.
    const int want[] = {GeometryDiff::unchanged, GeometryDiff::changed, GeometryDiff::changed,
                        GeometryDiff::removed, GeometryDiff::added};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(diff->status[i], want[i]) << i;
    // A changed entry carries the new record, while a removed one can carry only the old.
    EXPECT_EQ(diff->records[1].field.x[0], 99);
    EXPECT_EQ(diff->records[3].type, geometryLine);
    EXPECT_EQ(diff->records[3].id, 2);
    EXPECT_EQ(diff->records[4].type, geometryRoute);

    auto resized = model(352, 288);
    record(*resized, {geometry(geometryField, 1)});
    EXPECT_EQ(before->compareGeometries(*resized, *diff), 0);
    EXPECT_EQ(diff->status[0], GeometryDiff::changed) << "a new size changes every geometry";
    EXPECT_EQ(diff->status[1], GeometryDiff::removed);

    auto empty = model();
    EXPECT_EQ(empty->compareGeometries(*before, *diff), 0);
    EXPECT_EQ(diff->count, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(diff->status[i], GeometryDiff::added);
}

TEST(ScriptContent, ParseStoresTheText) {
    auto m = model();
    // Two places of the capacity are not available to the text, so capacity - 2 characters are the
    // most that parse accepts.
    const std::string longest(ScriptText::capacity - 2, 'a');
    EXPECT_EQ(m->parse(longest.c_str(), false), 1);
    EXPECT_EQ(m->scriptText.length, longest.size());
    // The geometry shows whether the length is checked before the tables are reset, as it must be
    // for a refused text to leave the model whole.
    record(*m, {geometry(geometryField, 1)});
    const std::string tooLong(ScriptText::capacity - 1, 'b');
    EXPECT_EQ(m->parse(tooLong.c_str(), false), -2);
    EXPECT_EQ(m->scriptText.length, longest.size()) << "the old text stays";
    EXPECT_EQ(m->geometryCount, 1) << "and its tables";
}

TEST(ScriptContent, ParseDetectsRulesDocuments) {
    struct Case {
        const char* text;
        int format;
    };
    // Only white space may come before the tag. A comment or statement in front of it makes the
    // text an ordinary script, and so does a tag that merely begins alike.
    const Case cases[] = {
        {"<Rules>", 2},
        {" \t\r\n<Rules><Task/></Rules>", 2},
        {"// <Rules>\na;", 1},
        {"a; <Rules>", 1},
        {"<Rule>", 1},
        {"", 1},
    };
    FakeCompiler compiler;
    for (const Case& c : cases) {
        auto m = model();
        m->scriptText.format = c.format == 1 ? 2 : 1;  // the previous format does not count
        int calls = compiler.calls;
        // A rules document returns 1 without a call to the compiler, while the 0 of a script is
        // the fake compiler's own result.
        EXPECT_EQ(m->parse(c.text, false), c.format == 2 ? 1 : 0) << c.text;
        EXPECT_EQ(m->scriptText.format, c.format) << c.text;
        EXPECT_EQ(compiler.calls, calls + (c.format == 1 ? 1 : 0)) << c.text;
    }
}

TEST(ScriptContent, ParseResetsTablesAndCallsTheCompiler) {
    auto m = model(704, 576);
    record(*m, {geometry(geometryField, 1)});
    ASSERT_EQ(m->endTask(task(2)), 0);
    m->markUsedId(usedStates, 1);
    m->taskUse[0][1] = 1;
    m->taskMasks[0] = 2;
    m->outsideUse[0] = 1;
    m->setResolutionSpan(ScriptSpan{0, 0, 0, 5, 0, 0});
    m->resolution.setMin(-1, -1);
    m->resolution.setMax(1, 1);
    m->resetGeometryUse(2);
    ASSERT_TRUE(m->addGeometryUse(1, geometryField));

    EXPECT_EQ(m->parse("x;", false), 1) << "no compiler";
    EXPECT_EQ(m->geometryCount, 0);
    // Only the count is reset, so old records remain behind it. Entries at or above geometryCount
    // are stale and must not be read as current.
    EXPECT_EQ(m->geometries[0].type, geometryField) << "records are not cleared";
    EXPECT_EQ(m->taskCount, 0);
    EXPECT_EQ(m->usedIds[usedStates], 0u);
    EXPECT_EQ(m->taskUse[0][1], 0);
    EXPECT_EQ(m->taskMasks[0], 0u);
    EXPECT_EQ(m->outsideUse[0], 0);
    EXPECT_FALSE(m->hasResolution());
    EXPECT_EQ(m->editTask, 0);
    EXPECT_EQ(m->pendingUse.count(geometryField, 1), 1) << "pending uses stay";
    EXPECT_EQ(m->tasks[0].id, ScriptContent::outsideTaskId);

    FakeCompiler compiler([](ScriptContent& model, bool) {
        // The bounds were changed to -1 and 1 above, so seeing 0, 704 and 576 here shows that they
        // are back to the full picture before the compiler runs.
        EXPECT_EQ(model.resolution.minX, 0);
        EXPECT_EQ(model.resolution.maxX, 704);
        EXPECT_EQ(model.resolution.maxY, 576);
        return model.addGeometry(evl_testing::geometry(geometryLine, 7)) == 0 ? 0 : 1;
    });
    EXPECT_EQ(m->parse("y;", true), 0);
    EXPECT_EQ(compiler.calls, 1);
    EXPECT_TRUE(compiler.lastValidateRoutes);
    EXPECT_EQ(compiler.lastText, "y;");
    EXPECT_EQ(m->geometryCount, 1);

    // The new instance takes over from the one above. Its result of 1 is passed on, but the text
    // stays stored: a failed compilation does not undo the parse.
    FakeCompiler aborting([](ScriptContent&, bool) { return 1; });
    EXPECT_EQ(m->parse("z;", false), 1);
    EXPECT_STREQ(m->text(), "z;");
}

TEST(ScriptContent, ClearKeepsFormatAndLevel) {
    auto m = model();
    ASSERT_EQ(m->parse("<Rules/>", false), 1);
    ASSERT_EQ(m->parse("<Rules>", false), 1);
    m->scriptText.languageLevel = 16;
    record(*m, {geometry(geometryField, 1)});
    m->clear();
    EXPECT_STREQ(m->text(), "");
    EXPECT_EQ(m->scriptText.length, 0);
    EXPECT_EQ(m->scriptText.format, 2);
    EXPECT_EQ(m->scriptText.languageLevel, 16);
    EXPECT_EQ(m->geometryCount, 0);
}

TEST(ScriptContent, CopyText) {
    auto m = model();
    ASSERT_EQ(m->parse("abc", false), 1);
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    // The text needs 4 bytes with its terminator. A capacity of 4 is refused without touching the
    // buffer, and 5 is the smallest that works. The result, 4, counts the terminator as well.
    EXPECT_EQ(m->copyText(buffer, 4), -1) << "length + 1 must stay below the capacity";
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(m->copyText(buffer, 5), 4);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(m->copyText(nullptr, 100), -1);
}

}  // namespace
