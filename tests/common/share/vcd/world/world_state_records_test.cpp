// The world state's building blocks: the id map, the primitive ring queue
// and the object record's trajectory ring.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

#include "common/foundation/trace_log_testing.h"
#include "common/share/vcd/world/map_dynamic.h"
#include "common/share/vcd/scene/object_state.h"
#include "common/share/vcd/metadata/ring_queue.h"
#include "support/out_of_memory.h"

namespace {

// Exercises three containers directly, without packets or a world: a map from ids to fixed
// entries, a queue of variable-sized copies in one buffer, and an object's ring of trajectory
// points. The map answers with an entry index or -1 and the queue with the address of the copy or
// null, so the tests can follow where things are placed. Two tests run their body under oom::sweep
// and return false where an allocation failed, after checking that the earlier contents are still
// there. The ring tests push points oldest first and then read the counts and sums the object
// keeps.
struct Record {
    std::uint32_t value;
};

TEST(VCDMap, IdsGoHomeOrToTheLowestFreeEntryAndIterateInAllocationOrder) {
    C_VCDMapDynamic<Record> map;
    ASSERT_TRUE(map.init(3));
    struct Step {
        std::uint32_t id;
        std::int32_t index;
    };
    // With eight entries the home is the id modulo 8. 3 goes to entry 3; 11 wants 3 as well and
    // takes 0; 8 finds 0 taken and takes 1; 0 takes 2; 4 finds its home free.
    for (const Step& s : {Step{3, 3}, Step{11, 0}, Step{8, 1}, Step{0, 2}, Step{4, 4}}) {
        EXPECT_EQ(map.allocate(s.id), s.index) << s.id;
    }
    // 19 shares home 3 with ids 3 and 11 but was not allocated, so a lookup has to compare ids and
    // may not trust an occupied home.
    for (const Step& s : {Step{3, 3}, Step{11, 0}, Step{8, 1}, Step{0, 2}, Step{4, 4}, Step{19, -1}}) {
        EXPECT_EQ(map.find(s.id), s.index) << s.id;
    }
    EXPECT_TRUE(map.remove(11));
    EXPECT_FALSE(map.remove(11));
    EXPECT_EQ(map.usedCount(), 4);
    std::vector<std::uint32_t> order;
    for (Record* r = map.first(); r != nullptr; r = map.next(r)) order.push_back(map.idOf(r));
    EXPECT_EQ(order, (std::vector<std::uint32_t>{3, 8, 0, 4}));
    // Removing the last keeps the chain's end right.
    EXPECT_TRUE(map.remove(4));
    // 12 modulo 8 is 4, the entry just freed. In the chain it must follow 0, which became the end
    // when 4 went.
    EXPECT_EQ(map.allocate(12), 4);
    order.clear();
    for (Record* r = map.first(); r != nullptr; r = map.next(r)) order.push_back(map.idOf(r));
    EXPECT_EQ(order, (std::vector<std::uint32_t>{3, 8, 0, 12}));
    map.clear();
    EXPECT_EQ(map.first(), nullptr);
    EXPECT_EQ(map.find(3), -1);
    EXPECT_EQ(map.allocate(3), 3);
}

TEST(VCDMap, TheFreeMarkerIsRefusedAndAFullMapWarns) {
    traceLogTest::reset();
    traceLogTest::capture();
    C_VCDMapDynamic<Record> map;
    EXPECT_EQ(map.find(1), -1);
    EXPECT_EQ(map.allocate(1), -1);
    ASSERT_TRUE(map.init(1));
    // The id with all bits set is refused although both entries are free, and the refusal leaves
    // no line in the log compared below.
    EXPECT_EQ(map.allocate(0xFFFFFFFFu), -1);
    EXPECT_EQ(map.find(0xFFFFFFFFu), -1);
    EXPECT_EQ(map.allocate(1), 1);
    // With two entries, 1 lands on 1 and 2 on 0, so 3 finds none left and causes the third log
    // line.
    EXPECT_EQ(map.allocate(2), 0);
    EXPECT_EQ(map.allocate(3), -1);
    EXPECT_EQ(traceLogTest::captured(),
              "Warning: Map not initialized\nWarning: Map not initialized\nWARNING: no free id found\n");
    traceLogTest::reset();
    // A refused size keeps the two entries of the earlier init.
    EXPECT_FALSE(map.init(vcdMap::maxBits + 1));
    EXPECT_EQ(map.capacity(), 2u);
}

TEST(VCDMap, AFailedInitLeavesTheMapAsItWas) {
    EXPECT_TRUE(oom::sweep([] {
        C_VCDMapDynamic<Record> map;
        if (!map.init(2)) return false;
        EXPECT_EQ(map.allocate(5), 1);
        // A second init that fails must leave id 5 where it was (5 modulo 4 is 1). One that
        // succeeds starts empty, so the ids held before are gone.
        if (!map.init(4)) {
            EXPECT_EQ(map.capacity(), 4u);
            EXPECT_EQ(map.find(5), 1);
            return false;
        }
        EXPECT_EQ(map.capacity(), 16u);
        EXPECT_EQ(map.usedCount(), 0);
        EXPECT_EQ(map.find(5), -1);
        return true;
    }));
}

// Items that claim a size of their own (at least their real one), counting
// their destructions.
struct Item {
    // A claimed size below the real one would let copyTo write past the room the queue reserves by
    // objectSize.
    Item(std::uint32_t size, int* destroyed) : size_(size), destroyed_(destroyed) { EXPECT_GE(size, sizeof(Item)); }
    // A copy shares the counter pointer, so copies inside the queue and temporaries outside it
    // count alike.
    Item(const Item&) = default;
    virtual ~Item() {
        if (destroyed_ != nullptr) ++*destroyed_;
    }
    std::uint32_t objectSize() const { return size_; }
    Item* copyTo(void* memory) const { return ::new (memory) Item(*this); }
    std::uint32_t size_;
    int* destroyed_;
};

TEST(RingQueue, NodesWrapToTheStartAndNeverOverlapTheFirst) {
    // Declared before the queue and the item, so the counter outlives whatever still points at it
    // when the test ends.
    int destroyed = 0;
    C_DynamicRingQueue<Item> queue;
    // Nodes of 24 + 40 = 64 bytes; room for four.
    ASSERT_TRUE(queue.allocate(256));
    const Item item(40, &destroyed);
    std::vector<Item*> copies;
    for (int i = 0; i < 4; ++i) copies.push_back(queue.push(item, static_cast<std::uint32_t>(i)));
    for (Item* c : copies) ASSERT_NE(c, nullptr);
    // The four nodes lie at offsets 0, 64, 128 and 192 and fill the 256 bytes exactly.
    EXPECT_EQ(queue.push(item), nullptr);
    EXPECT_EQ(queue.count(), 4u);
    queue.popFront();
    EXPECT_EQ(destroyed, 1);
    // The freed room at the start takes the next node.
    Item* wrapped = queue.push(item, 9);
    EXPECT_EQ(wrapped, copies[0]);
    EXPECT_EQ(queue.push(item), nullptr);
    // This frees offsets 64 to 192. Key 3 at 192 becomes the first node and key 9 at offset 0 is
    // the last.
    queue.popFront();
    queue.popFront();
    // Wrapped: the free run lies between the last node and the first.
    Item* between = queue.push(item, 10);
    EXPECT_EQ(between, copies[1]);
    // A 48-byte node fits the 64 bytes left before the first node; a
    // second does not.
    EXPECT_EQ(queue.push(Item(24, nullptr), 11), copies[2]);
    EXPECT_EQ(queue.push(Item(24, nullptr), 12), nullptr);
    std::vector<std::uint32_t> keys;
    for (C_RingQueueNode* n = queue.firstNode(); n != nullptr; n = n->next) keys.push_back(n->key);
    // The links keep the order of the pushes, although key 3 lies highest in the buffer.
    EXPECT_EQ(keys, (std::vector<std::uint32_t>{3, 9, 10, 11}));
    EXPECT_EQ(queue.lastNode()->previous->key, 10u);
}

TEST(RingQueue, ReplaceNeedsTheSameSizeAndClearDestroysEveryCopy) {
    int destroyed = 0;
    C_DynamicRingQueue<Item> queue;
    ASSERT_TRUE(queue.allocate(1024));
    Item* first = queue.push(Item(24, &destroyed), 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(queue.push(Item(40, &destroyed), 2), nullptr);
    // The two temporaries died after their pushes and have counted already.
    destroyed = 0;
    C_RingQueueNode* node = queue.firstNode();
    // 32 bytes do not match the 24 of the node, so neither the copy nor the key may change.
    EXPECT_EQ(queue.replace(node, Item(32, nullptr), 5), nullptr);
    EXPECT_EQ(node->key, 1u);
    EXPECT_EQ(queue.replace(node, Item(24, &destroyed), 5), first);
    EXPECT_EQ(node->key, 5u);
    EXPECT_EQ(destroyed, 2);  // the replaced copy and the argument
    destroyed = 0;
    queue.clear();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(queue.count(), 0u);
    EXPECT_EQ(queue.first(), nullptr);
    EXPECT_NE(queue.push(Item(24, nullptr)), nullptr);
    // Even an empty 1024-byte buffer cannot take this one.
    EXPECT_EQ(queue.push(Item(2000, nullptr)), nullptr);
}

TEST(RingQueue, AFailedAllocationKeepsTheOldBuffer) {
    EXPECT_TRUE(oom::sweep([] {
        C_DynamicRingQueue<Item> queue;
        if (!queue.allocate(128)) return false;
        EXPECT_NE(queue.push(Item(24, nullptr)), nullptr);
        // On failure the old buffer keeps its item; on success the new one starts with none.
        if (!queue.allocate(0x4f800)) {
            EXPECT_EQ(queue.capacity(), 128u);
            EXPECT_EQ(queue.count(), 1u);
            return false;
        }
        EXPECT_EQ(queue.count(), 0u);
        return queue.push(Item(24, nullptr)) != nullptr;
    }));
}

C_VCDTrajectoryPoint point(std::uint32_t time, std::int16_t dx, std::int16_t dy, std::int32_t ticks, bool motion) {
    C_VCDTrajectoryPoint p{};
    p.time = time;
    p.dx = dx;
    p.dy = dy;
    p.ticks = ticks;
    p.motionValid = motion ? 1 : 0;
    return p;
}

TEST(ObjectState, TheRingCountsAtMost31PointsAndTheHeadWrapsAt32) {
    C_VCDObjectState o{};
    for (std::uint32_t t = 1; t <= 40; ++t) o.pushTrajectoryPoint(point(t * 10, 0, 0, 0, false));
    EXPECT_EQ(o.trajectoryCount, 31);
    EXPECT_EQ(o.trajectoryHead, 40 % 32);
    EXPECT_EQ(o.lastPointTime(), 400u);
    // Point t went to slot t modulo 32. The oldest of the 31 counted is 40 - 31 + 1 = 10, in slot
    // 10 with time 100.
    EXPECT_EQ(o.trajectory[(40 - 31 + 32) % 32 + 1].time, 100u);
    EXPECT_EQ(o.velocityValid, 0);
}

// The walk goes from the newest point back, adding up motion, while a threshold falls by 1843 per
// counted point from 11058. It stops once dx squared plus dy squared exceeds the threshold: 95
// squared is 9025, below 9215, so the next point is added too and the sum becomes 145. Six steps
// of 1 give 36 against a threshold of 0 and stop there.
TEST(ObjectState, TheMotionSummaryStopsOnceItsLengthPassesAFallingThreshold) {
    struct Case {
        const char* name;
        std::vector<C_VCDTrajectoryPoint> points;  // oldest first
        std::int32_t dx, dy, ticks;
    };
    const Case cases[] = {
        // 11058 - 1843 = 9215 after the newest: 96^2 = 9216 passes it.
        {"one long step", {point(1, 50, 0, 3600, true), point(2, 96, 0, 3600, true)}, 96, 0, 3600},
        {"just below", {point(1, 50, 0, 3600, true), point(2, 95, 0, 3600, true)}, 145, 0, 7200},
        // Points without motion are skipped.
        {"skips",
         {point(1, 10, 10, 100, true), point(2, 99, 99, 900, false), point(3, 10, 10, 100, true)},
         20,
         20,
         200},
        {"first point only", {point(1, 30, 40, 3600, false)}, 0, 0, 0},
        // Six small steps bring the threshold to 0; from then on the unsigned
        // compare never stops the walk.
        // While the summed motion stays 0 the sixth point brings the
        // threshold to 0 without stopping; below 0 the unsigned compare
        // never stops the walk.
        {"threshold below zero",
         {point(1, 7, 0, 1, true), point(2, 5, 0, 1, true), point(3, -1, 0, 1, true), point(4, 1, 0, 1, true),
          point(5, -1, 0, 1, true), point(6, 1, 0, 1, true), point(7, -1, 0, 1, true), point(8, 1, 0, 1, true)},
         12,
         0,
         8},
        {"stops at a zero threshold",
         {point(1, 1, 0, 1, true), point(2, 1, 0, 1, true), point(3, 1, 0, 1, true), point(4, 1, 0, 1, true),
          point(5, 1, 0, 1, true), point(6, 1, 0, 1, true), point(7, 1, 0, 1, true), point(8, 1, 0, 1, true)},
         6,
         0,
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        C_VCDObjectState o{};
        for (const C_VCDTrajectoryPoint& p : c.points) o.pushTrajectoryPoint(p);
        EXPECT_EQ(o.sumDx, c.dx);
        EXPECT_EQ(o.sumDy, c.dy);
        EXPECT_EQ(o.sumTicks, c.ticks);
        // Without a counted point the ticks stay 0 and there is no velocity to report.
        EXPECT_EQ(o.velocityValid, c.ticks != 0 ? 1 : 0);
    }
}

}  // namespace
