/*
 * Checks that an alarm record is copied once into a counted handle, shared by further handles and
 * freed from the queue's hold when popped or cleared. The use count is the main evidence: it shows
 * who still refers to a record after each step. The queue hands records out oldest first and, when
 * full, gives up the oldest one and logs it.
 */
#include "gunwale_ui/alarms/alarm_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/foundation/trace_log_testing.h"

namespace {

// Builds a record from a small id and a task name. The id is cut to eight bits, so it should stay
// within 0 to 255; task must be a terminated string because its length is measured here.
C_AlarmInfo record(int eventId, const char* task) {
    C_AlarmInfo r;
    r.packetTime = 900000 + eventId;
    r.startSeconds = 10;
    r.startMilliseconds = 250;
    r.eventId = static_cast<std::uint8_t>(eventId);
    r.objectId = 77;
    r.taskName = smart_string::fromText(task, static_cast<std::uint32_t>(std::strlen(task)));
    return r;
}

TEST(AlarmInfo, CopiesTheRecordAndSharesItBetweenHandles) {
    C_AlarmInfo source = record(3, "a task name longer than thirteen");
    AlarmInfo a(source);
    // Changing the source after the handle was made shows that the handle has a copy of its own,
    // text included.
    source.eventId = 9;
    source.taskName = smart_string();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->eventId, 3);
    EXPECT_STREQ(a->taskName.c_str(), "a task name longer than thirteen");
    EXPECT_EQ(a.useCount(), 1u);
    {
        AlarmInfo b = a;
        EXPECT_EQ(b.get(), a.get());
        EXPECT_EQ(a.useCount(), 2u);
        AlarmInfo c(record(4, "x"));
        c = b;  // the record of c is released, b's shared
        EXPECT_EQ(a.useCount(), 3u);
    }
    // b and c ended with the block and gave back their shares, which takes the count from 3 to 1.
    EXPECT_EQ(a.useCount(), 1u);
    AlarmInfo empty;
    EXPECT_FALSE(empty);
    EXPECT_EQ(empty.useCount(), 0u);
    // Assigning an empty handle lets go of the record, so a then tests false as well.
    a = empty;
    EXPECT_FALSE(a);
}

TEST(AlarmInfoQueue, IsFirstInFirstOutAndGivesAnEmptyHandleWhenEmpty) {
    AlarmInfoQueue queue;
    EXPECT_FALSE(queue.pop());
    EXPECT_TRUE(queue.empty());
    queue.push(AlarmInfo(record(1, "A")));
    queue.push(AlarmInfo(record(2, "B")));
    AlarmInfo first = queue.pop();
    AlarmInfo second = queue.pop();
    // One pop more than there were pushes: the result is an empty handle, which callers can test
    // like a pointer.
    AlarmInfo third = queue.pop();
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_STREQ(first->taskName.c_str(), "A");
    EXPECT_STREQ(second->taskName.c_str(), "B");
    EXPECT_FALSE(third);
    EXPECT_TRUE(queue.empty());
    // The popped handle is the only one left: the queue kept no copy.
    EXPECT_EQ(first.useCount(), 1u);
}

TEST(AlarmInfoQueue, ARecordOutlivesClearWhileAHandleRefersToIt) {
    AlarmInfoQueue queue;
    AlarmInfo kept(record(5, "kept after clear, on the heap"));
    queue.push(kept);
    queue.push(kept);
    queue.push(AlarmInfo(record(6, "other")));
    // The local handle and the two queue entries each count, even though they refer to the same
    // record.
    EXPECT_EQ(kept.useCount(), 3u);
    queue.clear();
    EXPECT_TRUE(queue.empty());
    EXPECT_FALSE(queue.pop());
    EXPECT_EQ(kept.useCount(), 1u);
    EXPECT_STREQ(kept->taskName.c_str(), "kept after clear, on the heap");
}

TEST(AlarmInfoQueue, AFullQueueDropsTheOldestRecordAndSaysSo) {
    traceLogTest::reset();
    traceLogTest::capture();
    AlarmInfoQueue queue;
    // Two pushes more than fit. objectId carries the push number, so records 0 and 1 are dropped
    // and the oldest one left is 2.
    for (std::size_t i = 0; i < AlarmInfoQueue::kMaxRecords + 2; ++i) {
        C_AlarmInfo r = record(1, "t");
        r.objectId = static_cast<std::uint32_t>(i);
        queue.push(AlarmInfo(r));
    }
    EXPECT_EQ(queue.size(), AlarmInfoQueue::kMaxRecords);
    AlarmInfo oldest = queue.pop();
    ASSERT_TRUE(oldest);
    EXPECT_EQ(oldest->objectId, 2u);
    const std::string log = traceLogTest::captured();
    traceLogTest::reset();
    std::size_t lines = 0;
    // Counts matches by searching on from one character past the last one; one message per dropped
    // record makes two.
    for (std::size_t at = 0; (at = log.find("alarm queue full", at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, 2u);
}

}  // namespace
