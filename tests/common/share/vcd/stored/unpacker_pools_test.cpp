/*
 * Checks the memory pool that holds the unpacker's records: which stores a set of flags creates,
 * how large they are, and how records are taken and given back. Most tests build a set of flags,
 * create a pool from it, then take records until a store is empty or compare what the pool says
 * about its stores. The last test makes creation run short of memory and looks at the messages it
 * leaves. Labels are compared with their padding blanks, so a changed blank fails a test.
 */
#include "common/share/vcd/stored/unpacker_pools.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/foundation/trace_log_testing.h"
#include "support/out_of_memory.h"

namespace {

// The pool is released by dropping its reference, not by delete. unique_ptr skips the deleter for
// a null pointer, so a pool that could not be made needs no check here.
struct PoolDeleter {
    void operator()(C_VCDUnzipMemPool* p) const { p->dropReference(); }
};
using PoolPtr = std::unique_ptr<C_VCDUnzipMemPool, PoolDeleter>;

// Sets the flags named by pointers to members. C++ has no pointers to bit-fields, so this works as
// long as the flags are whole members.
C_KivTypes types(std::initializer_list<std::uint8_t C_KivTypes::Flags::*> set) {
    C_KivTypes t;
    for (auto f : set) t.flags.*f = 1;
    return t;
}

using F = C_KivTypes::Flags;

// The labelled stores with items, in report order.
std::vector<std::string> listed(const C_VCDUnzipMemPool& pool) {
    std::vector<std::string> out;
    C_VCDUnzipMemPool::StoreView v{};
    // store() returning false ends the walk. A store without a label or without items is passed
    // over and does not end it.
    for (std::uint32_t i = 0; pool.store(i, v); ++i)
        if (v.label != nullptr && v.items > 0) out.emplace_back(v.label);
    return out;
}

// An unknown label gives ~0u, which keeps it apart from a store that exists with 0 items.
std::uint32_t items(const C_VCDUnzipMemPool& pool, const char* label) {
    C_VCDUnzipMemPool::StoreView v{};
    for (std::uint32_t i = 0; pool.store(i, v); ++i)
        if (v.label != nullptr && std::strcmp(v.label, label) == 0) return v.items;
    return ~0u;
}

TEST(UnzipMemPool, FlagsDecideWhichStoresAreMade) {
    struct Case {
        const char* name;
        C_KivTypes flags;
        std::vector<std::string> stores;
    };
    // Face, head and HSV flags have an effect only together with yra, while the alarm and PTZ
    // stores appear for an empty set of flags too.
    const std::vector<Case> cases = {
        {"motion only", types({&F::motion}),
         {"Motion Maps      ", "MotionMapItems   ", "AlarmItems       ", "PTZItems       "}},
        {"none", types({}), {"AlarmItems       ", "PTZItems       "}},
        {"flow and crowd", types({&F::flow, &F::crowdData}),
         {"Polar Maps       ", "PolarMapItems    ", "CrowdItems       ", "AlarmItems       ", "PTZItems       "}},
        {"faces without objects make no face stores", types({&F::faceData, &F::headData, &F::hsvHistogramm}),
         {"AlarmItems       ", "PTZItems       "}},
        {"objects", types({&F::yra}),
         {"Controlpoints    ", "Trajectory       ", "ObjPropGlobalPos ", "ObjPropClass     ", "AlarmItems       ",
          "PTZItems       ", "SplitItems       ", "MergeItems       ", "ObjPropItems     "}},
        {"objects with faces, heads, HSV and subclasses",
         types({&F::yra, &F::faceData, &F::headData, &F::hsvHistogramm, &F::subClassData}),
         {"Controlpoints    ", "Trajectory       ", "FaceControlpoints", "FaceTrajectory   ", "ObjPropHSV       ",
          "ObjPropGlobalPos ", "ObjPropSubClass ", "ObjPropClass     ", "Heads Props      ", "HeadPropItems    ",
          "AlarmItems       ", "PTZItems       ", "SplitItems       ", "MergeItems       ", "ObjPropItems     "}},
    };
    for (const Case& c : cases) {
        PoolPtr pool(makeVCDUnzipMemPool());
        ASSERT_TRUE(pool->create(&c.flags)) << c.name;
        EXPECT_EQ(listed(*pool), c.stores) << c.name;
    }
    // Null flags are refused, and the pool that was never filled must still stand being released
    // by its deleter.
    PoolPtr pool(makeVCDUnzipMemPool());
    EXPECT_FALSE(pool->create(nullptr));
}

TEST(UnzipMemPool, SmallPropertyAndPropertyItemCounts) {
    struct Case {
        C_KivTypes flags;
        std::uint32_t small;
        std::uint32_t items;
    };
    // Worked from the rows: class and velocity data together add 20224 small properties to the
    // base of 4000, and area data adds another 10112. The property items are the small ones plus
    // 20224, with 5000 more for HSV: 34336 + 20224 + 5000 = 59560. The subclass flag changes
    // neither number.
    const Case cases[] = {
        {types({&F::yra}), 4000, 24224},
        {types({&F::yra, &F::classData, &F::velocityData}), 24224, 44448},
        {types({&F::yra, &F::classData, &F::velocityData, &F::areaData, &F::hsvHistogramm}), 34336, 59560},
        {types({&F::yra, &F::hsvHistogramm, &F::subClassData}), 4000, 29224},
    };
    for (const Case& c : cases) {
        // The static counts and the stores of a created pool are compared with the same numbers,
        // so a change to one side alone shows up.
        EXPECT_EQ(C_VCDUnzipMemPool::smallPropertyCount(c.flags), c.small);
        EXPECT_EQ(C_VCDUnzipMemPool::propertyItemCount(c.flags), c.items);
        PoolPtr pool(makeVCDUnzipMemPool());
        ASSERT_TRUE(pool->create(&c.flags));
        EXPECT_EQ(items(*pool, "ObjPropClass     "), c.small);
        EXPECT_EQ(items(*pool, "ObjPropItems     "), c.items);
        EXPECT_EQ(pool->propertyItemCapacity(), c.items);
    }
}

TEST(UnzipMemPool, ControlPointsRunOutAndComeBackLastFirst) {
    const C_KivTypes flags = types({&F::yra});
    PoolPtr pool(makeVCDUnzipMemPool());
    ASSERT_TRUE(pool->create(&flags));
    auto& store = pool->controlPoints();
    ASSERT_EQ(store.capacity(), C_VCDUnzipMemPool::kControlPoints);
    std::vector<C_VCDSingleLinkedItem<C_VCDTrajectoryControlPoint>*> taken;
    for (std::uint32_t i = 0; i < C_VCDUnzipMemPool::kControlPoints; ++i) {
        auto* item = store.allocateItem();
        ASSERT_NE(item, nullptr) << i;
        taken.push_back(item);
    }
    // The free list starts at the end of the block: the first item out is the one with the highest
    // address.
    EXPECT_EQ(taken.front(), store.block() + C_VCDUnzipMemPool::kControlPoints - 1);
    EXPECT_EQ(store.allocateItem(), nullptr);
    EXPECT_EQ(store.maxUsed(), C_VCDUnzipMemPool::kControlPoints);
    // The item freed last is the next one out, so with the store otherwise empty the same address
    // comes back.
    store.freeItem(taken[5]);
    EXPECT_EQ(store.allocateItem(), taken[5]);
    // A foreign item is not taken in.
    C_VCDSingleLinkedItem<C_VCDTrajectoryControlPoint> foreign{};
    // Had the foreign item joined the free list, the next allocation would return it instead of
    // null.
    store.freeItem(&foreign);
    EXPECT_EQ(store.allocateItem(), nullptr);
    for (auto* item : taken) store.freeItem(item);
    // The count is back at exactly the capacity, so the refused foreign item was not counted
    // either.
    EXPECT_EQ(store.freeCount(), C_VCDUnzipMemPool::kControlPoints);
}

TEST(UnzipMemPool, EmptyStoresGiveNullAndRecordsAreInitialised) {
    const C_KivTypes flags = types({&F::yra, &F::flow});
    PoolPtr pool(makeVCDUnzipMemPool());
    ASSERT_TRUE(pool->create(&flags));
    // Not made for these flags.
    EXPECT_EQ(pool->newMotionMap(), nullptr);
    EXPECT_EQ(pool->newCrowdRecord(), nullptr);
    EXPECT_EQ(pool->newHeadRecord(), nullptr);
    // The missing store decides here, before the null payload could matter.
    EXPECT_EQ(pool->newProperty(kStoredHsvProperty, 10, 0, nullptr), nullptr);

    VCDPolarMap* map = pool->newPolarMap();
    ASSERT_NE(map, nullptr);
    // A new polar map already carries its bit widths and polar value, while its width is still 0.
    EXPECT_EQ(map->magnitudeBits, 2);
    EXPECT_EQ(map->angleBits, 5);
    EXPECT_EQ(map->polarValue, 10);
    EXPECT_EQ(map->width, 0u);
    pool->giveBack(map);

    C_VCDTrajectory* track = pool->newTrack();
    ASSERT_NE(track, nullptr);
    // A new track has an object id with all bits set, so it cannot be mistaken for object 0, and a
    // time scale of 1 rather than 0.
    EXPECT_EQ(track->objectId, 0xFFFFFFFFu);
    EXPECT_EQ(track->timeScale, 1u);
    EXPECT_EQ(track->points.count, 0u);
    pool->giveBack(track);

    // The length passed to newProperty() decides what counts: with 2, only 80 and 3 belong to the
    // record. The later call with 5 claims more than this array holds, so it has to fail before
    // anything is copied.
    const std::uint8_t payload[4] = {80, 3, 9, 9};
    ObjectProperty* p = pool->newProperty(kStoredClassProperty, 2, 1234, payload);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->type, 6u);
    EXPECT_EQ(p->length, 2u);
    EXPECT_EQ(p->time, 1234u);
    EXPECT_EQ(p->data()[1], 3);
    // Longer than the type's records hold.
    EXPECT_EQ(pool->newProperty(kStoredClassProperty, 5, 0, payload), nullptr);
    // A length of 1 would fit, so it is the unknown type that gives null.
    EXPECT_EQ(pool->newProperty(99, 1, 0, payload), nullptr);
    // The item takes its time from the property and uses it as its sorting key; the object id
    // comes from the caller.
    ItemObjProp* item = pool->newPropertyItem(17, p);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->time, 1234u);
    EXPECT_EQ(item->key, 1234u);
    EXPECT_EQ(item->objectId, 17u);
    // The item and its property are two records of two stores and are given back one by one.
    pool->giveBack(item);
    pool->giveBack(p);

    // The alarm store: 316 items, then null until one comes back.
    std::vector<ItemAlarm*> alarms;
    for (std::uint32_t i = 0; i < C_VCDUnzipMemPool::kListItems; ++i) alarms.push_back(pool->newAlarmItem(i, i));
    EXPECT_EQ(alarms.back()->word, C_VCDUnzipMemPool::kListItems - 1);
    // Capture starts after the store is used up, so the log can only hold what the refused call
    // writes.
    traceLogTest::capture();
    EXPECT_EQ(pool->newAlarmItem(1, 1), nullptr);
    // The pool checks first: the store's own running-out message is not reached.
    EXPECT_EQ(traceLogTest::captured(), "");
    traceLogTest::reset();
    pool->giveBack(alarms[3]);
    EXPECT_NE(pool->newAlarmItem(1, 1), nullptr);
}

TEST(UnzipMemPool, AMotionMapMaySetEveryRowUntilADecoderTellsOtherwise) {
    PoolPtr pool(makeVCDUnzipMemPool());
    const C_KivTypes motion = types({&F::motion});
    ASSERT_TRUE(pool->create(&motion));
    VCDMotionMap* a = pool->newMotionMap();
    VCDMotionMap* b = pool->newMotionMap();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Before a decoder has set a number, a map counts as having data in all its rows, so no row
    // may be skipped.
    EXPECT_EQ(pool->motionRowsSet(a), VCD_MAP_MAX_SIDE);
    pool->setMotionRowsSet(a, 36);
    pool->setMotionRowsSet(b, 4000);  // clamped
    EXPECT_EQ(pool->motionRowsSet(a), 36u);
    EXPECT_EQ(pool->motionRowsSet(b), VCD_MAP_MAX_SIDE);
    // Given back and taken again, a record keeps what was left in it.
    pool->giveBack(a);
    // Getting the same record back relies on the store handing out the last returned one first.
    // The 36 from its earlier use still stands, so whoever fills the map again has to set the
    // number anew.
    EXPECT_EQ(pool->newMotionMap(), a);
    EXPECT_EQ(pool->motionRowsSet(a), 36u);
    // A record of no store may set every row.
    VCDMotionMap other{};
    EXPECT_EQ(pool->motionRowsSet(&other), VCD_MAP_MAX_SIDE);
    // For a map outside the store the call has no effect; the 3 is not remembered.
    pool->setMotionRowsSet(&other, 3);
    EXPECT_EQ(pool->motionRowsSet(&other), VCD_MAP_MAX_SIDE);
}

TEST(UnzipMemPool, ReportListsEveryMadeStoreWithItsCounts) {
    const C_KivTypes flags = types({&F::motion});
    PoolPtr pool(makeVCDUnzipMemPool());
    ASSERT_TRUE(pool->create(&flags));
    ItemAlarm* a = pool->newAlarmItem(1, 1);
    ItemAlarm* b = pool->newAlarmItem(2, 2);
    pool->giveBack(a);
    char text[2048];
    const int n = pool->report(text, sizeof text);
    char alarmLine[128];
    // Two alarms were taken and one came back, hence 1 used and 2 at most. The size is rounded up
    // to a multiple of 8: 33 bytes would be shown as 40.
    std::snprintf(alarmLine, sizeof alarmLine, "AlarmItems        Number    Used      Max    Size\n %6u  %6u   %6u  %6u\n",
                  316u, 1u, 2u, static_cast<unsigned>(((sizeof(ItemAlarm) + 7) / 8) * 8));
    const std::string report(text);
    EXPECT_EQ(n, static_cast<int>(report.size()));
    // rfind with position 0 tests for a prefix without searching the rest of the text.
    EXPECT_EQ(report.rfind("Default Allocator\nDescription:         N:     curr:    max:   ItemSize\n", 0), 0u);
    EXPECT_NE(report.find(alarmLine), std::string::npos) << report;
    EXPECT_EQ(report.find("Controlpoints"), std::string::npos);
    pool->giveBack(b);

    // A small buffer is cut, never overrun.
    char small[40];
    std::memset(small, 'x', sizeof small);
    // The report is told of 30 bytes out of 40. It may return 29 at most, leaving room for the
    // closing zero, and byte 30 must keep its 'x'.
    const int cut = pool->report(small, 30);
    EXPECT_LE(cut, 29);
    EXPECT_EQ(small[30], 'x');

    const C_KivTypes objects = types({&F::yra});
    PoolPtr withPoints(makeVCDUnzipMemPool());
    ASSERT_TRUE(withPoints->create(&objects));
    withPoints->report(text, sizeof text);
    char pointLine[128];
    // Control points are reported in a line format of their own; the maximum is 0 because none was
    // taken.
    std::snprintf(pointLine, sizeof pointLine, "Controlpoints    \t\tN: %u\tmax: %u; ItemSize: %u\n", 10112u, 0u,
                  static_cast<unsigned>(sizeof(C_VCDUnzipMemPool::ControlPointStore::Item)));
    EXPECT_NE(std::string(text).find(pointLine), std::string::npos) << text;
}

TEST(UnzipMemPool, CreationSurvivesEveryFailedAllocation) {
    const C_KivTypes flags = types({&F::yra, &F::flow, &F::motion, &F::hsvHistogramm, &F::crowdData, &F::faceData,
                                    &F::headData, &F::classData, &F::subClassData, &F::areaData, &F::velocityData,
                                    &F::globalPosData});
    traceLogTest::capture();
    // The reference is dropped after a failed create() as well, so a pool with some of its stores
    // missing must be releasable.
    EXPECT_TRUE(oom::sweep([&] {
        C_VCDUnzipMemPool* pool = makeVCDUnzipMemPool();
        if (pool == nullptr) return false;
        const bool ok = pool->create(&flags);
        pool->dropReference();
        return ok;
    }));
    const std::string log = traceLogTest::captured();
    // The messages name the store and its number of items. Finding both the control points and the
    // crowd items shows that failures at different stages of creation were reached.
    EXPECT_NE(log.find("Cannot create C_VCDUnzipMemPool (not enough memory for 10112 control points)\n"),
              std::string::npos);
    EXPECT_NE(log.find("Cannot create C_VCDUnzipMemPool (not enough memory for 316 crowd items)\n"), std::string::npos);
    traceLogTest::reset();
}

}  // namespace
