/*
 * Exercises how a world state creates, finds, evaluates and releases its object and face records,
 * and how it keeps the detectors' per-object state, the frame's maps and the snapshots. The maps
 * have to be initialised before a record can be created; detectors added afterwards each claim a
 * slice of every record's state block, in the order they were added. Fake detectors stand in for
 * the real ones and report which slice they were handed. Creating a record sends an event into the
 * list of the test world, so tests that count other events clear that list first. The log is
 * captured and compared in the same way.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "common/foundation/trace_log_testing.h"
#include "common/foundation/tracked_memory.h"
#include "support/out_of_memory.h"
#include "common/share/vcd/scene/world_state_fakes.h"

namespace {

// Supplies a world whose maps are ready, with capture starting after its construction so that
// tests see only their own log lines. The reference must follow world in the declaration, because
// it is bound to the object world holds.
class WorldStateLifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        traceLogTest::reset();
        traceLogTest::capture();
        ASSERT_TRUE(world.ready());
    }
    void TearDown() override { traceLogTest::reset(); }

    World world;
    C_VCDWorldState& ws = *world.ws;
};

TEST(WorldStateConstruction, EveryAllocationFailureGivesNoWorldStateAndLeaksNothing) {
    // The lambda answers false for each way in which a failed allocation can show: no object, an
    // object that is not valid, or maps that could not be made. In the last case both maps must
    // have capacity 0, not just the one whose allocation failed. The unique_ptr frees the world
    // state on each of these returns, so whatever is left over is a leak.
    EXPECT_TRUE(oom::sweep([] {
        std::unique_ptr<TestWorldState> ws(new TestWorldState());
        if (ws == nullptr || !ws->valid()) return false;
        if (!ws->initMaps(10, 6)) {
            EXPECT_EQ(ws->objectMap().capacity(), 0u);
            EXPECT_EQ(ws->faceMap().capacity(), 0u);
            return false;
        }
        // initMaps takes powers of two: 10 gives 2^10 = 1024 objects and 6 gives 2^6 = 64 faces.
        EXPECT_EQ(ws->objectMap().capacity(), 1024u);
        EXPECT_EQ(ws->faceMap().capacity(), 64u);
        return true;
    }));
}

// The exponents 10 and 6 are the largest allowed, each checked by itself. A refused call leaves
// the existing maps as they were, while a smaller pair replaces them: 3 and 2 give 8 and 4
// entries.
TEST(WorldStateConstruction, MapsBeyondTheExtendedStateAreRefused) {
    World world;
    ASSERT_TRUE(world.ready());
    EXPECT_FALSE(world.ws->initMaps(11, 6));
    EXPECT_FALSE(world.ws->initMaps(10, 7));
    EXPECT_EQ(world.ws->objectMap().capacity(), 1024u);
    EXPECT_TRUE(world.ws->initMaps(3, 2));
    EXPECT_EQ(world.ws->objectMap().capacity(), 8u);
    EXPECT_EQ(world.ws->faceMap().capacity(), 4u);
}

// Without initMaps both creating calls return null and log one warning each, even though the world
// state itself is valid.
TEST(WorldStateConstruction, WithoutMapsNothingIsCreated) {
    traceLogTest::reset();
    traceLogTest::capture();
    std::unique_ptr<TestWorldState> ws(new TestWorldState());
    ASSERT_TRUE(ws != nullptr && ws->valid());
    EXPECT_EQ(ws->getOrCreateObject(1, true), nullptr);
    EXPECT_EQ(ws->getFace(1), nullptr);
    EXPECT_EQ(traceLogTest::captured(), "Warning: Map not initialized\nWarning: Map not initialized\n");
    traceLogTest::reset();
}

// An object's home entry is its id modulo 1024, so 5 and 1029 both want entry 5. The later one is
// put into entry 0, which in turn pushes id 0 out of its own home into entry 1. After 5 is
// released its entry is free, yet 1029 must still be found: a lookup may not conclude from an
// empty home entry that the id does not exist.
TEST_F(WorldStateLifecycle, CollidingIdsShareNoEntryAndAreFoundThroughTheUsedChain) {
    C_VCDObjectState* a = ws.newObject(5);
    C_VCDObjectState* b = ws.newObject(5 + 1024);
    C_VCDObjectState* c = ws.newObject(0);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(ws.objectMap().indexOf(a), 5u);
    EXPECT_EQ(ws.objectMap().indexOf(b), 0u);  // the lowest free entry
    EXPECT_EQ(ws.objectMap().indexOf(c), 1u);  // its home was taken by b
    EXPECT_EQ(ws.getObject(5 + 1024), b);
    EXPECT_EQ(ws.getObject(0), c);
    EXPECT_TRUE(ws.releaseObject(5));
    EXPECT_EQ(ws.getObject(5), nullptr);
    EXPECT_EQ(ws.getObject(5 + 1024), b);
    EXPECT_EQ(ws.firstObject(), b);
    EXPECT_EQ(ws.nextObject(b), c);
    EXPECT_EQ(ws.nextObject(c), nullptr);
}

TEST_F(WorldStateLifecycle, The1025thObjectAndThe65thFaceAreRefused) {
    // 7 is odd, so the 1024 multiples of it all have different homes modulo 1024 and fill the
    // object map completely, without a collision. The face ids are spread in the same way by the
    // factor 3 over 64 entries.
    for (std::uint32_t id = 0; id < 1024; ++id) ASSERT_NE(ws.newObject(id * 7), nullptr) << id;
    for (std::uint32_t id = 0; id < 64; ++id) ASSERT_NE(ws.newFace(id * 3 + 1), nullptr) << id;
    traceLogTest::reset();
    traceLogTest::capture();
    EXPECT_EQ(ws.newObject(99999), nullptr);
    EXPECT_EQ(ws.getOrCreateObject(99998, true), nullptr);
    EXPECT_EQ(ws.newFace(99999), nullptr);
    EXPECT_EQ(traceLogTest::captured(),
              "WARNING: no free id found\nWARNING: no free id found\nWARNING: no free id found\n");
    EXPECT_EQ(ws.objectMap().usedCount(), 1024);
    EXPECT_EQ(ws.faceMap().usedCount(), 64);
    // A freed entry is taken again.
    EXPECT_TRUE(ws.releaseObject(7));
    // The home of 99999 is entry 671, which is still occupied. The object has to be placed in the
    // entry that id 7 left.
    EXPECT_NE(ws.newObject(99999), nullptr);
}

// Free entries carry this id, so an object stored under it could not be told from an empty entry.
// Asking for creation makes no difference: no entry is used and no event is sent.
TEST_F(WorldStateLifecycle, TheFreeMarkerIdIsNeverAnObject) {
    // Home entry of 0xFFFFFFFF is the last one, free: it must not pass for
    // an existing object.
    EXPECT_EQ(ws.getOrCreateObject(0xFFFFFFFFu, false), nullptr);
    EXPECT_EQ(ws.getOrCreateObject(0xFFFFFFFFu, true), nullptr);
    EXPECT_EQ(ws.getFace(0xFFFFFFFFu), nullptr);
    EXPECT_EQ(ws.getObject(0xFFFFFFFFu), nullptr);
    EXPECT_EQ(ws.objectMap().usedCount(), 0);
    EXPECT_TRUE(world.events.events.empty());
}

TEST_F(WorldStateLifecycle, CreatingSendsOneEventWithTheWholeFrameAndLookingUpSendsNone) {
    *ws.currentTimeBuffer() = 4500;
    C_VCDObjectState* o = ws.getOrCreateObject(17, true);
    ASSERT_NE(o, nullptr);
    // Both creating calls return the existing record for a known id and send nothing. Passing
    // false for 18 only looks it up. getFace creates a missing face, whereas findFace does not, so
    // the list ends with one event for object 17 and one for face 3.
    EXPECT_EQ(ws.getOrCreateObject(17, true), o);
    EXPECT_EQ(ws.newObject(17), o);
    EXPECT_EQ(ws.getOrCreateObject(18, false), nullptr);
    C_VCDObjectState* f = ws.getFace(3);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ws.getFace(3), f);
    EXPECT_EQ(f->classMask, C_VCDObjectState::faceClass);
    EXPECT_EQ(ws.findFace(3), f);
    EXPECT_EQ(ws.findFace(4), nullptr);

    ASSERT_EQ(world.events.events.size(), 2u);
    const C_EventKIV& created = world.events.events[0];
    EXPECT_EQ(created.type, 0x90000u);
    EXPECT_EQ(created.flags, 0u);
    EXPECT_EQ(created.objectId, 17u);
    EXPECT_EQ(created.time, 4500u);
    EXPECT_EQ(created.startTime, 4500u);
    // A new object has no box yet, so the event covers the whole frame, whose far edges are at
    // 0x8000. Its start time equals its time, since the object begins with this event.
    EXPECT_EQ(created.box[2], 0x8000);
    EXPECT_EQ(created.box[3], 0x8000);
    EXPECT_EQ(world.events.events[1].type, 0xC0000u);
    EXPECT_EQ(world.events.events[1].objectId, 3u);
}

TEST_F(WorldStateLifecycle, AnObjectEventWithoutABoxTakesTheObjectsBox) {
    C_VCDObjectState* o = ws.newObject(9);
    ASSERT_NE(o, nullptr);
    o->left = 1;
    o->top = 2;
    o->right = 30;
    o->bottom = 40;
    // Drops the event that newObject sent, so that the indices below refer to the three calls that
    // follow.
    world.events.events.clear();
    const std::int32_t none[4] = {0, 0, 0, 0};
    const std::int32_t given[4] = {5, 6, 7, 8};
    // Four zeros count as no box and are replaced by that of object 9. The second call brings its
    // own box and keeps it. The third names object 0, for which there is nothing to take a box
    // from, so its zeros stay.
    ws.sendKivEvent(77, 0x40000, 9, 3, none, 0x12, 0x40);
    ws.sendKivEvent(78, 0x40000, 9, 3, given, 0, 0);
    ws.sendKivEvent(79, 0x810001, 0, 0, none, 0, 0);
    ASSERT_EQ(world.events.events.size(), 3u);
    const C_EventKIV& e = world.events.events[0];
    EXPECT_EQ(e.box[0], 1);
    EXPECT_EQ(e.box[3], 40);
    EXPECT_EQ(e.value, 3u);
    EXPECT_EQ(e.objectFlags, 0x12);
    EXPECT_EQ(e.classMask, 0x40u);
    EXPECT_EQ(world.events.events[1].box[0], 5);
    EXPECT_EQ(world.events.events[2].box[2], 0);
}

TEST_F(WorldStateLifecycle, AStateBudgetOfExactly2048BytesIsTakenAndOneMoreByteRefused) {
    struct Case {
        const char* name;
        std::uint32_t size;
        std::uint32_t accepted;
    };
    // Group-sized slices: 5 x 408 = 2040; loitering-sized: 32 x 64 = 2048.
    for (const Case& c : {Case{"groups", 408, 5}, Case{"loitering", 64, 32}, Case{"one block", 2048, 1}}) {
        SCOPED_TRACE(c.name);
        // Detectors and their bytes are kept from case to case otherwise, and the budget would
        // already be full for the second one.
        ws.reset();
        for (std::uint32_t i = 0; i < c.accepted; ++i) {
            ASSERT_NE(ws.addLine(FakeLine({static_cast<std::uint16_t>(i + 1), c.size})), nullptr) << i;
        }
        // With groups 2040 bytes are taken, so 9 more are refused and the 8 that remain are
        // accepted. The refused detector must not have claimed anything, or the exact fit after it
        // would fail. In the other two cases the block is already full, the second size is 0, and
        // a detector without state still gets in. Lines are used since they accept ids above 32.
        EXPECT_EQ(ws.addLine(FakeLine({100, 2048 - ws.stateBytes() + 1})), nullptr);
        EXPECT_NE(ws.addLine(FakeLine({101, 2048 - ws.stateBytes()})), nullptr);
        EXPECT_EQ(ws.stateBytes(), 2048u);
        EXPECT_EQ(ws.addLine(FakeLine({102, 1})), nullptr);
        EXPECT_NE(ws.addLine(FakeLine({103, 0})), nullptr);
    }
}

// The world state keeps copies, so the temporaries may go. A second area under id 4 takes over the
// place of the first: same address, same 24 bytes, no additional primitive. The line with id 4 is
// a different class and is left alone. The word read back is 21, which belongs to the new value
// 20, so the copy holds the new settings.
TEST_F(WorldStateLifecycle, ADetectorConfiguredAgainUnderItsIdReplacesTheFirstCopy) {
    FakeBehaviour b;
    b.id = 4;
    b.stateSize = 24;
    b.value = 10;
    C_VCDAreaDetectorIfc* first = ws.addArea(FakeArea(b));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(ws.addLine(FakeLine({4, 24})), nullptr);  // same id, another class
    b.value = 20;
    C_VCDAreaDetectorIfc* again = ws.addArea(FakeArea(b));
    EXPECT_EQ(again, first);
    EXPECT_EQ(ws.primitives().count(), 2u);
    EXPECT_EQ(ws.stateBytes(), 48u);
    std::uint32_t word = 0;
    ASSERT_TRUE(ws.areaSettingWord(4, word));
    EXPECT_EQ(word, 21u);
    b.id = 5;
    EXPECT_NE(ws.addArea(FakeArea(b)), first);
    EXPECT_EQ(ws.primitives().count(), 3u);
    // A replacement with another state size would move every later slice.
    b.id = 4;
    b.stateSize = 32;
    EXPECT_EQ(ws.addArea(FakeArea(b)), nullptr);
}

TEST_F(WorldStateLifecycle, IdsOutsideAKindsTableAreRefused) {
    struct Case {
        const char* kind;
        std::uint32_t limit;
        // A lambda that captures nothing converts to a plain function pointer, which lets the
        // table hold calls for seven different detector classes.
        bool (*add)(C_VCDWorldState&, std::uint16_t);
    };
    const Case cases[] = {
        {"area", 32, [](C_VCDWorldState& w, std::uint16_t id) { return w.addArea(FakeArea({id})) != nullptr; }},
        {"group", 8, [](C_VCDWorldState& w, std::uint16_t id) { return w.addGroup(FakeGroup({id})) != nullptr; }},
        {"loitering", 32,
         [](C_VCDWorldState& w, std::uint16_t id) { return w.addLoitering(FakeLoitering({id})) != nullptr; }},
        {"motion", 32, [](C_VCDWorldState& w, std::uint16_t id) { return w.addMotion(FakeMotion({id})) != nullptr; }},
        {"flow", 32, [](C_VCDWorldState& w, std::uint16_t id) { return w.addFlow(FakeFlow({id})) != nullptr; }},
        {"crowd", 16, [](C_VCDWorldState& w, std::uint16_t id) { return w.addCrowd(FakeCrowd({id})) != nullptr; }},
        {"best face", 16,
         [](C_VCDWorldState& w, std::uint16_t id) { return w.addBestFace(FakeBestFace({id})) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Tests both sides of the range: 0 and limit + 1 fail, the limit itself is accepted. Only
        // that last call adds a detector, so seven kinds end with a count of seven.
        EXPECT_FALSE(c.add(ws, 0));
        EXPECT_FALSE(c.add(ws, static_cast<std::uint16_t>(c.limit + 1)));
        EXPECT_TRUE(c.add(ws, static_cast<std::uint16_t>(c.limit)));
    }
    EXPECT_EQ(ws.primitives().count(), 7u);
}

// Covers both ways in which a slice gets its initial contents: one object and one face exist when
// the detectors are added, and a second object is created afterwards. All three must look alike.
// The area was added first and has bytes 0 to 23, filled with 0x11; the group follows with bytes
// 24 to 431, filled with 0x22; byte 432 belongs to nobody and is 0.
TEST_F(WorldStateLifecycle, SlicesFollowTheQueueAndAreInitialisedForEveryLiveRecord) {
    C_VCDObjectState* before = ws.newObject(1);
    C_VCDObjectState* face = ws.newFace(2);
    ASSERT_TRUE(before && face);
    std::vector<std::uint8_t*> updates, removals;
    FakeBehaviour a{1, 24, 0x11, 0, &updates, &removals};
    FakeBehaviour g{1, 408, 0x22, 0, &updates, &removals};
    ASSERT_NE(ws.addArea(FakeArea(a)), nullptr);
    ASSERT_NE(ws.addGroup(FakeGroup(g)), nullptr);
    C_VCDObjectState* after = ws.newObject(3);
    ASSERT_NE(after, nullptr);
    for (const C_VCDObjectState* o : {before, face, after}) {
        const std::uint8_t* block = ws.stateBlock(o);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block[0], 0x11);
        EXPECT_EQ(block[23], 0x11);
        EXPECT_EQ(block[24], 0x22);
        EXPECT_EQ(block[431], 0x22);
        EXPECT_EQ(block[432], 0);
    }
    EXPECT_NE(ws.stateBlock(face), ws.stateBlock(before));

    // The result is the number of detectors that were run, or -1 for an object that does not
    // exist. The recorded pointers show that each detector got its own slice, 24 bytes apart, in
    // the order of adding.
    EXPECT_EQ(ws.evaluateObject(3), 2);
    EXPECT_EQ(ws.evaluateObject(4), -1);
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[0], ws.stateBlock(after));
    EXPECT_EQ(updates[1], ws.stateBlock(after) + 24);

    // Read before the release, because the face can no longer be looked up afterwards. The release
    // hands each detector its slice to clean up, and the second release finds no face and calls
    // none of them.
    std::uint8_t* faceBlock = ws.stateBlock(face);
    EXPECT_TRUE(ws.releaseFace(2));
    EXPECT_FALSE(ws.releaseFace(2));
    ASSERT_EQ(removals.size(), 2u);
    EXPECT_EQ(removals[0], faceBlock);
    EXPECT_EQ(removals[1], faceBlock + 24);
    EXPECT_EQ(ws.findFace(2), nullptr);
}

TEST_F(WorldStateLifecycle, ResetForgetsTheConfigurationAndKeepsTheObjects) {
    ASSERT_NE(ws.addArea(FakeArea({3, 24})), nullptr);
    ASSERT_TRUE(ws.setCounterName(2, "people"));
    ASSERT_TRUE(ws.setCounterValueA(2, 7));
    ws.setObjectAlarmEnable(5);
    ws.setDebouncedEnable(3);
    ws.setHasDetectors(1);
    C_KivTypes types;
    types.flags.flow = 1;
    ws.setRequiredTypes(types);
    C_VCDObjectState* o = ws.newObject(8);
    ASSERT_NE(o, nullptr);
    // Stands for state left by detectors of the old configuration. The reset keeps the object at
    // its address but has to clear these fields, or an alarm bit would pass over to a state of the
    // next configuration.
    o->alarmWord = 0xF0;
    o->debounceStart[4] = 99;

    ws.reset();
    EXPECT_EQ(ws.primitives().count(), 0u);
    EXPECT_EQ(ws.stateBytes(), 0u);
    EXPECT_FALSE(ws.isValidArea(3));
    // The defaults are not all zero: both enable masks return to all bits set, the profile id to
    // 255 and a counter value to 0xFFFFFFFF, which is how an unset one reads.
    EXPECT_EQ(ws.objectAlarmEnable(), -1);
    EXPECT_EQ(ws.debouncedEnable(), 0xFFFFFFFFu);
    EXPECT_EQ(ws.profileId(), 255);
    EXPECT_EQ(ws.configurationId(), 0u);
    EXPECT_EQ(ws.hasDetectors(), 0);
    EXPECT_FALSE(ws.presentFlow());
    EXPECT_EQ(ws.counterValueA(2), 0xFFFFFFFFu);
    EXPECT_STREQ(ws.counterName(2), "");
    EXPECT_EQ(ws.getObject(8), o);
    EXPECT_EQ(o->alarmWord, 0u);
    EXPECT_EQ(o->debounceStart[4], 0u);
}

// The cells are written through the buffer and read through the const accessor, which shows the
// same storage. Creating object 1 again at the end proves that its entry was really given back.
TEST_F(WorldStateLifecycle, ClearFrameDataEmptiesTheMapsAndTheFrame) {
    ASSERT_NE(ws.newObject(1), nullptr);
    ASSERT_NE(ws.newFace(1), nullptr);
    ws.motionMapBuffer()->cells[3][4] = 1;
    ws.crowdMapBuffer()->cells[5][6] = 1;
    ws.clearFrameData();
    EXPECT_EQ(ws.firstObject(), nullptr);
    EXPECT_EQ(ws.firstFace(), nullptr);
    EXPECT_EQ(ws.motionMap()->cells[3][4], 0);
    EXPECT_EQ(ws.crowdMap()->cells[5][6], 0);
    EXPECT_NE(ws.newObject(1), nullptr);
}

// A decoded motion map: cells below its height are 0.
VCDMotionMap decodedMotionMap(std::uint32_t width, std::uint32_t height, std::uint8_t seed) {
    VCDMotionMap map{};
    map.width = width;
    map.height = height;
    map.extent1 = seed;
    map.longTerm = 1;
    for (std::uint32_t r = 0; r < height; ++r)
        for (std::uint32_t c = 0; c < width; ++c) map.cells[r][c] = static_cast<std::uint8_t>((r * 7 + c + seed) % 3 == 0);
    return map;
}

// Looks at the whole cell array, not just width by height, because leftovers beyond the map's own
// size are what the test is after. Comparing members one by one keeps padding bytes out of it.
bool sameMotionMap(const VCDMotionMap& a, const VCDMotionMap& b) {
    return a.width == b.width && a.height == b.height && a.extent1 == b.extent1 && a.longTerm == b.longTerm &&
           std::memcmp(a.cells, b.cells, sizeof a.cells) == 0;
}

// A map of 36 rows follows different predecessors. After one of 90 rows, rows 36 to 89 still hold
// old cells unless the copy clears them. Cells written through the buffer may lie outside the
// height stated there, like the one in row 100, so that height cannot tell how much has to be
// cleared. For those two cases firstHeight only has to be other than 0.
TEST_F(WorldStateLifecycle, ACopiedMotionMapReadsAsTheWholeRecordWhateverTheFrameHeldBefore) {
    struct Case {
        const char* name;
        std::uint32_t firstHeight;  // 0: no map before
        bool written;               // the map before was written through the buffer
        bool newFrame;              // a frame begins between the two
    };
    const Case cases[] = {
        {"first map", 0, false, false},
        {"a taller map earlier in the frame", 90, false, false},
        {"a shorter map earlier in the frame", 10, false, false},
        {"cells written through the buffer", 128, true, false},
        {"a taller map in the frame before", 90, false, true},
        {"cells written through the buffer in the frame before", 128, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ws.clearFrameData();
        if (c.firstHeight != 0) {
            if (c.written) {
                VCDMotionMap* buffer = ws.motionMapBuffer();
                buffer->width = 44;
                buffer->height = 36;
                buffer->cells[100][120] = 1;  // past its own height
                buffer->cells[3][4] = 1;
            } else {
                ws.copyMotionMap(decodedMotionMap(128, c.firstHeight, 1));
            }
        }
        if (c.newFrame) {
            ws.beginFrame();
            VCDMotionMap empty{};
            EXPECT_EQ(std::memcmp(ws.motionMap()->cells, empty.cells, sizeof empty.cells), 0);
        }
        const VCDMotionMap map = decodedMotionMap(44, 36, 2);
        ws.copyMotionMap(map);
        EXPECT_TRUE(sameMotionMap(*ws.motionMap(), map));
        // A new frame clears the cells but keeps the size and the other fields, so the expected
        // record is the copied map with its cells set to zero.
        ws.beginFrame();
        EXPECT_TRUE(sameMotionMap(*ws.motionMap(), [&] {
            VCDMotionMap cleared = map;
            std::memset(cleared.cells, 0, sizeof cleared.cells);
            return cleared;
        }()));
    }
}

TEST(WorldStateConstruction, AnObjectsStateBlockStartsAsZerosWhateverTheMemoryHeld) {
    // The state blocks are cleared when first handed out, not at construction.
    auto* memory = static_cast<unsigned char*>(::operator new(sizeof(TestWorldState)));
    // Fresh memory is often zero by chance, which would hide a missing clear. The pattern is laid
    // down before the object is constructed in place, and for that reason the destructor is called
    // by hand below and the memory released separately.
    std::memset(memory, 0xAB, sizeof(TestWorldState));
    auto* ws = ::new (memory) TestWorldState();
    ASSERT_TRUE(ws->valid() && ws->initMaps(10, 6));
    for (std::uint32_t id : {1u, 700u, 1023u}) {
        const C_VCDObjectState* o = ws->newObject(id);
        ASSERT_NE(o, nullptr);
        const std::uint8_t* block = ws->stateBlock(o);
        ASSERT_NE(block, nullptr);
        for (std::uint32_t i = 0; i < C_VCDWorldState::stateBlockSize; ++i) ASSERT_EQ(block[i], 0) << id << " " << i;
    }
    const C_VCDObjectState* face = ws->newFace(9);
    ASSERT_NE(face, nullptr);
    for (std::uint32_t i = 0; i < C_VCDWorldState::stateBlockSize; ++i) ASSERT_EQ(ws->stateBlock(face)[i], 0) << i;
    ws->~TestWorldState();
    ::operator delete(memory);
}

TEST_F(WorldStateLifecycle, TheCrowdMapBufferHoldsTheWholeRecordTheReplayCopies) {
    static_assert(sizeof(VCDPolarMap) >= 18460);
    std::uint8_t record[18460];
    // 31 is odd, so the pattern runs through all 256 byte values before it repeats, and a shifted
    // or shortened copy does not match.
    for (std::size_t i = 0; i < sizeof record; ++i) record[i] = static_cast<std::uint8_t>(i * 31);
    std::memcpy(static_cast<void*>(ws.crowdMapBuffer()), record, sizeof record);
    EXPECT_EQ(std::memcmp(ws.crowdMap(), record, sizeof record), 0);
    // The map's neighbour is untouched.
    EXPECT_EQ(ws.crowdRecord()->count, 0);
}

// The absolute time is the given one plus the distance of the stream time from the sync time:
// 1000000 + (9000 - 8000) = 1001000. In the second call that distance is -1000, so it has to be
// added with its sign. The listener hears of that call alone.
TEST_F(WorldStateLifecycle, TimeSyncTellsTheListenerOnlyWhenOneIsAttached) {
    ws.setTime(9000, 8000, 1000000);  // no listener: nothing to tell
    EXPECT_EQ(ws.currentTime(), 9000u);
    EXPECT_EQ(ws.syncStreamTime(), 8000u);
    EXPECT_EQ(ws.absoluteTime(), 1001000u);
    ListenerRecorder listener;
    ws.setEventListener(&listener);
    ws.setTime(7000, 8000, 1000000);
    EXPECT_EQ(listener.codes, std::vector<std::uint32_t>{5});
    EXPECT_EQ(ws.absoluteTime(), 999000u);  // the stream time behind the sync
}

TEST_F(WorldStateLifecycle, SnapshotsHandOverTheLatestStoredFrame) {
    C_VCDSnapshot target;
    // A marker that shows whether the target was written: before the first store the call succeeds
    // but leaves it untouched, while a null target makes it fail.
    target.width = 0xDEAD;
    EXPECT_FALSE(ws.getSnapshot(nullptr));
    EXPECT_TRUE(ws.getSnapshot(&target));
    EXPECT_EQ(target.width, 0xDEADu);  // nothing stored yet

    ws.setResolution(704, 576);
    *ws.currentTimeBuffer() = 10000;
    // The newest points of these 40 objects are 1 to 40 ticks old, so all are current, but a
    // snapshot takes no more than 32. Those with ids 1 to 32 get in.
    for (std::uint32_t id = 1; id <= 40; ++id) ASSERT_NE(world.objectAt(id, 10000 - id), nullptr);
    // The shape up to its count and what follows it come over.
    C_VCDObjectState* shaped = ws.getObject(2);
    shaped->shapeCount = 3;
    for (std::int32_t i = 0; i < 3; ++i) shaped->shape[i] = {10 * i + 1, 10 * i + 2};
    shaped->bestOwner = 77;
    shaped->debounceStart[31] = 1234;
    ASSERT_NE(world.objectAt(100, 9000), nullptr);  // 1000 ticks old: not current
    ASSERT_NE(ws.newFace(5), nullptr);              // no points: 10000 ticks old
    ws.motionMapBuffer()->cells[0][1] = 1;
    ASSERT_TRUE(ws.flameList().resize(20));
    ws.flameList()[19].x0 = 77;
    ws.storeSnapshot();

    ASSERT_TRUE(ws.getSnapshot(&target));
    EXPECT_EQ(target.width, 704u);
    EXPECT_EQ(target.height, 576u);
    EXPECT_EQ(target.time, 10000u);
    EXPECT_EQ(target.objectCount, 32u);
    EXPECT_EQ(target.objects[0].id, 1u);
    EXPECT_EQ(target.objects[31].id, 32u);
    EXPECT_EQ(target.objects[1].shapeCount, 3u);
    EXPECT_EQ(target.objects[1].shape[2].x, 21);
    EXPECT_EQ(target.objects[1].shape[2].y, 22);
    EXPECT_EQ(target.objects[1].bestOwner, 77u);
    EXPECT_EQ(target.objects[1].debounceStart[31], 1234u);
    // Object 2 was given its point at 10000 - 2, so the trajectory has come over with the rest of
    // the record.
    EXPECT_EQ(target.objects[1].lastPointTime(), 9998u);
    EXPECT_EQ(target.faceCount, 0u);
    EXPECT_EQ(target.motionMapPresent, 1);
    EXPECT_EQ(target.motionMap.cells[0][1], 1);
    ASSERT_EQ(target.flames.count(), 20u);
    EXPECT_EQ(target.flames[19].x0, 77);

    // A later frame replaces it; without a new store the last one stays.
    ws.releaseObject(1);
    ws.storeSnapshot();
    ws.setResolution(352, 288);
    // Two stores follow each other without a fetch between them, and the later one counts. Object
    // 1 is gone, so the list now begins with 2.
    ws.storeSnapshot();
    ASSERT_TRUE(ws.getSnapshot(&target));
    EXPECT_EQ(target.width, 352u);
    EXPECT_EQ(target.objects[0].id, 2u);
    // Changing the target does not reach the stored snapshot, and fetching does not use it up: the
    // second call brings 352 back.
    target.width = 1;
    ASSERT_TRUE(ws.getSnapshot(&target));
    EXPECT_EQ(target.width, 352u);
}

}  // namespace
