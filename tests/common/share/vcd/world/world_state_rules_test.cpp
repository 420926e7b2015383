// What the rule-engine wrappers read of the world state: masked alarm
// words, counters for the Counter tag, the format tests, the task
// properties, the detector tags and the dump.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/foundation/big_endian.h"
#include "common/foundation/bit_writer.h"
#include "common/foundation/trace_log_testing.h"
#include "common/share/vcd/config/config_scene_tags.h"
#include "support/config_blob_builder.h"
#include "support/vcd_packet_builder.h"
#include "common/share/vcd/scene/world_state_fakes.h"

namespace {

using configtest::Bytes;
using configtest::ContainerBuilder;

// Checks what can be read from a world state besides its objects' tracks. State gets in by three
// ways: direct setters, a configuration container built from encoded tags, and, for the format id,
// an RTP packet. The two helpers run the encoders to make such tags, and the fixture feeds them to
// configure. The readers that fill a buffer take its capacity in the size argument and hand back
// the length used, refusing a buffer that is too small.
Bytes colourTag(std::uint16_t id) {
    HSVDetectorSettings record{};
    record.id = id;
    record.word2 = 50;
    record.word4 = 10;
    record.hsv[3] = 100;
    std::uint8_t buffer[512];
    BitWriter w(buffer, sizeof buffer);
    // EXPECT and not ASSERT, because an ASSERT can only be used in a function that returns void.
    EXPECT_TRUE(encodeKIVConfigHSVDetectorSettings(w, record));
    return Bytes(buffer, buffer + w.byteLength());
}

Bytes counterTag(std::uint16_t id, std::uint16_t eventId, std::uint32_t start, std::uint32_t limit) {
    KIVConfig_CounterSettingsTag record{};
    record.id = id;
    // The counter reacts to events of this id, begins at start and is read back through
    // getCounterValue: start 5 and one event give 6.
    record.values[0] = eventId;
    record.values[1] = start;
    record.values[2] = limit;
    std::uint8_t buffer[256];
    BitWriter w(buffer, sizeof buffer);
    EXPECT_TRUE(encodeKIVConfigCounterSettings(w, record));
    return Bytes(buffer, buffer + w.byteLength());
}

class WorldStateRules : public ::testing::Test {
protected:
    // A failed ASSERT here makes the test body be skipped, so the tests may use ws without asking
    // again.
    void SetUp() override {
        traceLogTest::reset();
        ASSERT_TRUE(world.ready());
    }
    void TearDown() override { traceLogTest::reset(); }

    bool configure(const ContainerBuilder& b) { return ws.configure(b.bytes().data(), b.size()); }
    // Sets the clock directly, so that the age of an object can be chosen without feeding a frame.
    void setNow(std::uint32_t time) { *ws.currentTimeBuffer() = time; }

    World world;
    // Must stay below world: members are initialised in declaration order and this one reads
    // world.ws.
    C_VCDWorldState& ws = *world.ws;
};

TEST_F(WorldStateRules, ObjectAlarmsAreMaskedAndCollectedOverCurrentObjects) {
    C_VCDObjectState* a = world.objectAt(1, 1000);
    C_VCDObjectState* b = world.objectAt(2, 1000);
    C_VCDObjectState* stale = world.objectAt(3, 100);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(stale, nullptr);
    setNow(1000);
    // State n is bit n - 1. Object a gets 0x1 and 0x4, b gets 0x2, and the old object 0x10, which
    // must not show up in the collected word.
    ws.setObjectDebouncedState(a, 1, true, 0);
    ws.setObjectDebouncedState(a, 3, true, 0);
    ws.setObjectDebouncedState(b, 2, true, 0);
    ws.setObjectDebouncedState(stale, 5, true, 0);
    EXPECT_EQ(ws.maskedObjectAlarms(a), 0x5u);
    EXPECT_EQ(ws.collectObjectAlarms(), 0x7u);  // object 3's point is 900 ticks old

    // The enable word is applied on reading: a's 0x5 becomes 0x4, and the collected 0x7 becomes
    // 0x6.
    ws.setObjectAlarmEnable(0x6);
    EXPECT_EQ(ws.maskedObjectAlarms(a), 0x4u);
    EXPECT_EQ(ws.objectAlarmFlags(a), 0x4u);
    EXPECT_EQ(ws.collectObjectAlarms(), 0x6u);

    // Cleared now, still in the object's history.
    ws.setObjectDebouncedState(a, 3, false, 0);
    // The live word is now 0x1, which the enable word 0x6 hides. The history still has 0x5, of
    // which 0x4 passes.
    EXPECT_EQ(ws.maskedObjectAlarms(a), 0u);
    EXPECT_EQ(ws.maskedObjectAlarms2(a), 0x4u);
    EXPECT_EQ(ws.maskedObjectAlarms(nullptr), 0u);
}

TEST_F(WorldStateRules, EventStateMasksAreClearedOneByOne) {
    C_VCDObjectState* o = world.objectAt(1, 1000);
    ASSERT_NE(o, nullptr);
    ws.setEventState(o, 2, true);
    EXPECT_EQ(ws.objectEventState(o), 0x2);
    // Clearing the live state leaves the history alone; that needs its own call.
    ws.clearObjectEventState(o);
    EXPECT_EQ(ws.objectEventState(o), 0);
    EXPECT_EQ(ws.objectEventStateHistory(o), 0x2);
    ws.clearObjectEventStateHistory(o);
    EXPECT_EQ(ws.objectEventStateHistory(o), 0);
}

TEST_F(WorldStateRules, DebouncedStatesAreMaskedByTheirEnable) {
    ws.setDebouncedState(1, true, 0, 0);
    ws.setDebouncedState(4, true, 0, 0);
    // States 1 and 4 are bits 0x1 and 0x8. Before an enable word is set, both come through.
    EXPECT_EQ(ws.getMaskedAlarms(), 0x9u);
    ws.setDebouncedEnable(0x8);
    EXPECT_EQ(ws.getMaskedAlarms(), 0x8u);
}

TEST_F(WorldStateRules, CountersAreListedInConfigurationOrderAndMarkTheirChanges) {
    EXPECT_FALSE(ws.counterEvaluation());
    ContainerBuilder b(200);
    // Id 7 is configured ahead of id 2, so listing by id would give the wrong order.
    b.tag(38, counterTag(7, 0x3, 5, 100)).tag(38, counterTag(2, 0x4, 0, 100)).end();
    ASSERT_TRUE(configure(b));
    EXPECT_TRUE(ws.counterEvaluation());
    EXPECT_EQ(ws.counterCount(), 2u);
    EXPECT_FALSE(ws.countersChanged());

    ws.countEvent(0x3);
    EXPECT_TRUE(ws.countersChanged());
    struct Expected {
        std::uint8_t id;
        std::uint32_t value;
    };
    const Expected expected[] = {{7, 6}, {2, 0}};
    for (std::uint32_t i = 0; i < 2; ++i) {
        std::uint8_t id = 0;
        std::uint32_t value = 0;
        ASSERT_TRUE(ws.getCounterValue(i, id, value));
        EXPECT_EQ(id, expected[i].id);
        EXPECT_EQ(value, expected[i].value);
    }
    std::uint8_t id = 0;
    std::uint32_t value = 0;
    // Two counters take indexes 0 and 1; an index past them is refused.
    EXPECT_FALSE(ws.getCounterValue(2, id, value));

    ws.clearCounterMarks();
    EXPECT_FALSE(ws.countersChanged());
    ws.countEvent(0x9);  // no counter counts it
    EXPECT_FALSE(ws.countersChanged());
    // An update request marks a change although no value moved, and so does the restart below.
    ws.requestCounterUpdate();
    EXPECT_TRUE(ws.countersChanged());
    ws.clearCounterMarks();
    ws.restartCounters();
    EXPECT_TRUE(ws.countersChanged());
    ws.reset();
    EXPECT_FALSE(ws.countersChanged());
    EXPECT_FALSE(ws.counterEvaluation());
}

TEST_F(WorldStateRules, FormatIdsTellTheAlgorithm) {
    struct Case {
        std::uint32_t id;
        bool yra, flow, motion;
    };
    // The upper 16 bits decide: 0x0007, 0x000A and 0x000B are one format, 0x0008 another, 0xB0C2
    // the third. 0x000BFFFF shows that the lower half does not matter, and 0x08000110 that an 8 in
    // another digit does not count.
    const Case cases[] = {
        {0x00070001, true, false, false},  {0x000A0000, true, false, false}, {0x000BFFFF, true, false, false},
        {0x000C0000, false, false, false}, {0x00080110, false, true, false}, {0xB0C20001, false, false, true},
        {0x08000110, false, false, false}, {0, false, false, false},
    };
    for (const Case& c : cases) {
        vcdtest::RtpHeader h;
        vcdtest::PacketBuilder p(h);
        Bytes id(4);
        bigEndian::store32(id.data(), c.id);
        p.tag(255, id);
        // The same world takes the ids in turn, so each packet must replace the answer of the one
        // before, the last one even with 0.
        ws.processRTPPacket(p.bytes().data(), p.size());
        EXPECT_EQ(ws.formatId(), c.id);
        EXPECT_EQ(ws.isYraFormat(), c.yra) << std::hex << c.id;
        EXPECT_EQ(ws.isFlowFormat(), c.flow) << std::hex << c.id;
        EXPECT_EQ(ws.isMotionFormat(), c.motion) << std::hex << c.id;
    }
}

TEST_F(WorldStateRules, TaskPropertiesListTheRegisteredTasks) {
    ASSERT_TRUE(ws.registerTask(3, 2, 1));
    ASSERT_TRUE(ws.setTaskName(3, "Man overboard"));
    ASSERT_TRUE(ws.registerTask(12, 6, 0));
    std::vector<std::uint8_t> buffer(200, 0xEE);
    // A task takes 67 bytes: three single-byte values and 64 for the name. 133 bytes are one short
    // for two tasks, and nothing may be written.
    std::uint32_t size = 2 * 67 - 1;
    EXPECT_FALSE(ws.readConfigProperties(buffer.data(), size));
    EXPECT_EQ(buffer[0], 0xEE);
    size = static_cast<std::uint32_t>(buffer.size());
    ASSERT_TRUE(ws.readConfigProperties(buffer.data(), size));
    ASSERT_EQ(size, 2u * 67);
    EXPECT_EQ(buffer[0], 3);
    EXPECT_EQ(buffer[1], 2);
    EXPECT_EQ(buffer[2], 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(&buffer[3]), "Man overboard");
    EXPECT_EQ(buffer[67], 12);
    EXPECT_EQ(buffer[68], 6);
    EXPECT_EQ(buffer[69], 0);
    // The 0xEE filling makes this 0 proof that the name field was written.
    EXPECT_EQ(buffer[70], 0);  // no name
}

TEST_F(WorldStateRules, PrimitiveDescriptionCopiesTheDetectorTags) {
    std::vector<std::uint8_t> buffer(10, 0xEE);
    std::uint32_t size = static_cast<std::uint32_t>(buffer.size());
    // With no configuration the call succeeds and reports a length of 0.
    ASSERT_TRUE(ws.readPrimitiveDescription(buffer.data(), size));
    EXPECT_EQ(size, 0u);

    ContainerBuilder b(400);
    b.tag(22, colourTag(1)).end();
    ASSERT_TRUE(configure(b));
    // With a length of 0 the subtraction below would wrap around to a huge size.
    ASSERT_NE(ws.storedTagsLength(), 0u);
    size = ws.storedTagsLength() - 1;
    buffer.assign(ws.storedTagsLength(), 0xEE);
    EXPECT_FALSE(ws.readPrimitiveDescription(buffer.data(), size));
    size = static_cast<std::uint32_t>(buffer.size());
    // A buffer of exactly the stored length is enough.
    ASSERT_TRUE(ws.readPrimitiveDescription(buffer.data(), size));
    EXPECT_EQ(size, ws.storedTagsLength());
    EXPECT_EQ(std::memcmp(buffer.data(), ws.storedTags(), size), 0);
}

TEST_F(WorldStateRules, DumpWritesItsLinesOrHandsThemToTheTraceLog) {
    ws.setResolution(704, 576);
    world.objectAt(1, 1000);
    setNow(1000);
    char text[2048];
    const std::uint32_t n = ws.dump(text, sizeof text);
    EXPECT_EQ(n, std::strlen(text));
    const std::string dump(text);
    EXPECT_EQ(dump.rfind("    worldState\n", 0), 0u);
    EXPECT_NE(dump.find("frame size                : 704 x 576\n"), std::string::npos);
    EXPECT_NE(dump.find("objects                   : 1 (1 current)\n"), std::string::npos);

    char small[40];
    // A small buffer gets as much text as fits, here 39 characters and the terminator, and the
    // count leaves the terminator out.
    EXPECT_EQ(ws.dump(small, sizeof small), sizeof small - 1);
    EXPECT_EQ(std::strlen(small), sizeof small - 1);
    EXPECT_EQ(ws.dump(nullptr, 100), 0u);

    // From here the lines go to the trace log, and the return value no longer measures the text.
    traceLogTest::capture();
    const std::uint32_t lines = ws.dump(text, sizeof text);
    EXPECT_EQ(lines, 13u);  // one character per line that went to the log
    EXPECT_NE(traceLogTest::captured().find("frame size                : 704 x 576\n"), std::string::npos);
}

}  // namespace
