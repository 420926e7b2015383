/*
 * Drives the forensic wrapper end to end: byte containers configure it, hand-filled world-state
 * frames feed it, and two recorders collect what comes out. One recorder subscribes to the
 * wrapper's event engine and sees alarms and state words frame by frame; the other is the
 * callback, which receives finished alarm records and status texts. An open alarm reaches the
 * callback once a later frame fails to renew it, or on a reset or accepted reconfiguration, so
 * many tests provoke one of these before checking. The last tests build wrappers without the
 * fixture to cover map creation, a missing callback and failing allocations.
 */
#include "common/share/rule_engine/forensic/forensic_wrapper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/foundation/bit_writer.h"
#include "common/foundation/trace_log_testing.h"
#include "common/foundation/tracked_memory_testing.h"
#include "common/share/rule_engine/compiler/parser_alloc_evl.h"
#include "common/share/rule_engine/engine/rule_engine.h"
#include "common/share/rule_engine/live/rule_engine_manager.h"
#include "common/share/evtmgr/wrapper_events.h"
#include "common/share/vcd/config/config_scene_tags.h"
#include "forensic_recorder.h"
#include "support/config_blob_builder.h"
#include "support/out_of_memory.h"

namespace {

using configtest::Bytes;
using configtest::ContainerBuilder;

// Also the configuration id that the status dump is expected to print, as 0x08000110.
constexpr std::uint32_t kVersion = 0x08000110;
// Stream times count 90000 ticks a second, so 90 ticks are one millisecond; the millisecond checks
// below divide by 90.
constexpr Time64 kSecond = 90000;
// 90000 / 25 ticks, which is 40 ms.
constexpr std::uint32_t kFrame = 3600;  // 25 frames a second
constexpr Time64 kBase = 100 * kSecond;  // UTC of stream time 0

// The left half of a 176 x 144 frame raises object state 3.
const std::string kFieldScript =
    "Resolution := { Min(0, 0) Max(176, 144) };\n"
    "Field #1 := { Point(0, 0) Point(88, 0) Point(88, 144) Point(0, 144) };\n"
    "external ObjectState #3 := InsideField #1;\n";

// High byte first: 176 x 144 becomes 00 B0 00 90.
Bytes resolution(std::uint16_t width, std::uint16_t height) {
    return {static_cast<std::uint8_t>(width >> 8), static_cast<std::uint8_t>(width),
            static_cast<std::uint8_t>(height >> 8), static_cast<std::uint8_t>(height)};
}

// With the size tag 75 but no tag 17, the wrapper configures successfully and has no rule engine.
Bytes withoutScript(std::uint16_t width = 176, std::uint16_t height = 144) {
    return ContainerBuilder(kVersion).tag(75, resolution(width, height)).end().bytes();
}

// The script text starts at byte 4 of tag 17; header bytes 1 and 3 stay zero from the vector's
// initialisation. The script is copied without a terminator, so its length follows from the tag's
// length.
Bytes withScript(const std::string& script, std::uint16_t width = 176, std::uint16_t height = 144) {
    // Language 1, level 16, plain.
    Bytes payload(4 + script.size());
    payload[0] = 1;
    payload[2] = 16;
    std::copy(script.begin(), script.end(), payload.begin() + 4);
    return ContainerBuilder(kVersion).tag(75, resolution(width, height)).tag(17, payload).end().bytes();
}

// What the wrapper's event engine delivers, in order.
struct EngineLog final : I_Receiver_EE, I_EventVisitor_EE {
    // Holds copies of the event's values, so a test can check them after receive() has returned.
    struct Alarm {
        std::uint32_t objectId, flags, word;
        std::uint32_t box[4];
    };
    // accept() calls back the visit() overload for the event's concrete type, which sorts mixed
    // events into separate lists. Order is kept within a list, not between lists.
    bool receive(I_Event_EE* event) override {
        event->accept(*this);
        return false;
    }
    void visit(E_kivEvent_EE& e) override { kivIds.push_back(e.eventId); }
    void visit(E_alarmState_EE& e) override {
        alarms.push_back({e.objectId, e.objectAlarmFlags, e.alarmWord, {e.box[0], e.box[1], e.box[2], e.box[3]}});
    }
    void visit(E_eventState_EE& e) override { stateWords.push_back(e.stateWord); }
    void visit(E_processedAllEvents_EE&) override { ++frames; }
    // Empties the lists between frames so a check sees one step's output; the frame count keeps
    // running.
    void clear() {
        kivIds.clear();
        alarms.clear();
        stateWords.clear();
    }
    std::vector<std::uint32_t> kivIds;
    std::vector<Alarm> alarms;
    std::vector<std::uint32_t> stateWords;
    // Counts the end-of-frame events since construction, because clear() leaves it alone.
    std::uint32_t frames = 0;
};

struct Object {
    std::uint32_t id;
    std::int16_t x, y;  // centre in pixels; the box reaches 5 pixels around it
};

// Gives each test a created but unconfigured wrapper with the log already subscribed. A test must
// call configure() itself before it feeds frames.
class ForensicWrapperTest : public testing::Test {
protected:
    void SetUp() override {
        traceLogTest::reset();
        ASSERT_NE(fs, nullptr);
        ASSERT_TRUE(fs->create());
        ASSERT_NE(fs->collector(), nullptr);
        ASSERT_NE(fs->wrapperWS()->eventEngine(), nullptr);
        // The engine exists only after create(), so the subscription has to follow it. A return of
        // 0 would mean no subscription, and later checks for empty lists would then pass for the
        // wrong reason.
        ASSERT_NE(fs->wrapperWS()->eventEngine()->subscription()->subscribeToEventEngine(&log, 1), 0u);
    }
    void TearDown() override { traceLogTest::reset(); }

    bool configure(const Bytes& config) {
        // Cleared before each call, so text found afterwards comes from this configuration and not
        // from an earlier one.
        std::memset(error, 0, sizeof error);
        return fs->configure(config.data(), static_cast<std::uint32_t>(config.size()), error, sizeof error);
    }
    // One frame at stream time t as the unpacker writes it.
    void frame(std::uint32_t t, const std::vector<Object>& objects) {
        // The order matters: objects go in between beginFrame() and endFrame(), the time is set
        // before the frame closes, and only then does processFrame() evaluate it. An empty object
        // list is a valid frame and is how tests let alarms lapse.
        I_VCDFillWorldState* fill = fs->fillWorldState();
        fill->beginFrame();
        for (const Object& o : objects) {
            C_VCDObjectState* s = fill->getOrCreateObject(o.id, true);
            ASSERT_NE(s, nullptr);
            // Both coordinate pairs of the point take the object's centre, while the box is set
            // separately below. Value initialisation zeroes the fields not named here.
            C_VCDTrajectoryPoint p{};
            p.time = t;
            p.x = o.x;
            p.y = o.y;
            p.x2 = o.x;
            p.y2 = o.y;
            s->pushTrajectoryPoint(p);
            // An object at (20, 30) gets the box 15..25 by 25..35; the scaled record values in the
            // tests start from these pixels.
            s->left = o.x - 5;
            s->top = o.y - 5;
            s->right = o.x + 5;
            s->bottom = o.y + 5;
            // Or-ed in so that flags already set on the object survive.
            s->updateFlags |= C_VCDObjectState::EVALUATE_PENDING;
        }
        // kBase is added to the stream time to give absolute time: a frame at 1000 reaches the
        // collector as 9001000.
        fill->setTime(t, 0, kBase);
        fill->endFrame();
        fs->processFrame();
    }

    // Declared before the wrapper, which holds its address: members are destroyed in reverse
    // order, so the callback outlives the wrapper.
    ForensicRecorder cb;
    // The two ones ask for both the object map and the face map.
    std::unique_ptr<C_FSRuleEngineWrapper> fs{new C_FSRuleEngineWrapper(&cb, 1, 1)};
    EngineLog log;
    char error[256] = {};
};

TEST_F(ForensicWrapperTest, WithoutAScriptEveryCurrentObjectRaisesAlarmBit1) {
    ASSERT_TRUE(configure(withoutScript()));
    EXPECT_EQ(fs->wrapperWS()->manager()->ruleEngine(), nullptr);
    frame(1000, {{5, 20, 30}, {6, 100, 100}});
    ASSERT_EQ(log.alarms.size(), 2u);
    for (const EngineLog::Alarm& a : log.alarms) {
        EXPECT_EQ(a.flags, 1u);
        EXPECT_EQ(a.word, 1u);
    }
    // Checks the ids by their sum, 5 + 6, because the order of the alarms is not part of the
    // expectation.
    EXPECT_EQ(log.alarms[0].objectId + log.alarms[1].objectId, 11u);
    EXPECT_EQ(fs->wrapperWS()->eventStateFlags(), 1u);
    // Two objects raise two alarms but a single event-state word for the frame.
    EXPECT_EQ(log.stateWords, (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(fs->wrapperWS()->alarmWord(), 1u);
    EXPECT_EQ(fs->collector()->alarmStateCount(), 2u);
    EXPECT_EQ(fs->collector()->eventState(1).on, 1u);
    EXPECT_EQ(fs->collector()->now(), kBase + 1000) << "the frame's time stamp reached the collector";

    // The reset reports them: state 1, begin at the frame, the objects' boxes.
    fs->reset();
    ASSERT_EQ(cb.alarms.size(), 2u);
    for (const C_FSObjectAlarmRecord& r : cb.alarms) {
        EXPECT_EQ(r.stateNumber, 1u);
        EXPECT_EQ(r.seconds, 100u);
        // The frame lies 1000 ticks past second 100, and 1000 / 90 rounds down to 11.
        EXPECT_EQ(r.milliseconds, 11u);
        // No second frame renewed the alarm before the reset, so it begins and ends at the same
        // time.
        EXPECT_EQ(r.durationMs, 0u);
    }
    // The two records may come in either order, so object 5 is looked up by its id.
    const C_FSObjectAlarmRecord& five = cb.alarms[0].objectId == 5 ? cb.alarms[0] : cb.alarms[1];
    // Boxes are reported on a 0 to 255 scale and widened by 2 on each side. Left: 15 * 255 / 176 =
    // 21, less 2 is 19. Bottom: 35 * 255 / 144 = 61, plus 2 is 63.
    EXPECT_EQ(five.left, 15 * 255 / 176 - 2);
    EXPECT_EQ(five.bottom, 35 * 255 / 144 + 2);
}

TEST_F(ForensicWrapperTest, AFrameWithoutAlarmsSendsTheEventStateOnlyOnTheSwitchBackTo0) {
    ASSERT_TRUE(configure(withoutScript()));
    struct Step {
        bool object;
        std::vector<std::uint32_t> words;
    };
    // The word is repeated on each frame with an alarm, but 0 is sent once, on the first frame
    // after one. An empty frame at the start or after that 0 sends nothing.
    const Step steps[] = {
        {false, {}}, {true, {1}}, {true, {1}}, {false, {0}}, {false, {}}, {true, {1}}, {false, {0}},
    };
    std::uint32_t t = 1000;
    for (const Step& s : steps) {
        SCOPED_TRACE(t);
        log.clear();
        std::vector<Object> objects;
        if (s.object) objects.push_back({1, 50, 50});
        frame(t, objects);
        EXPECT_EQ(log.stateWords, s.words);
        t += kFrame;
    }
}

TEST_F(ForensicWrapperTest, AScriptRaisesAnObjectAlarmInItsField) {
    ASSERT_TRUE(configure(withScript(kFieldScript))) << error;
    ASSERT_NE(fs->wrapperWS()->manager()->ruleEngine(), nullptr);
    // Object 9 walks from the right half into the left half and out again.
    struct Step {
        std::int16_t x;
        std::uint32_t flags;  // the frame's event-state word
    };
    // State 3 sets bit 2, hence the value 4. The field's edge is at x = 88, so the step from 120
    // to 60 enters it and the step from 40 to 120 leaves it.
    const Step steps[] = {{130, 0}, {120, 0}, {60, 4}, {50, 4}, {40, 4}, {120, 0}, {130, 0}};
    std::uint32_t t = 9000;
    std::uint32_t entered = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.x);
        log.clear();
        frame(t, {{9, s.x, 70}});
        EXPECT_EQ(fs->wrapperWS()->eventStateFlags(), s.flags);
        if (s.flags != 0) {
            // Zero can stand for "not entered yet" because the times start at 9000. The first
            // frame inside is the third, at 9000 + 2 * 3600 = 16200.
            if (entered == 0) entered = t;
            ASSERT_EQ(log.alarms.size(), 1u);
            EXPECT_EQ(log.alarms[0].objectId, 9u);
            EXPECT_EQ(log.alarms[0].flags, 4u);
            EXPECT_EQ(log.alarms[0].word, 4u);
            // The engine's event carries the box in pixels, unlike the scaled box in the
            // callback's record.
            EXPECT_EQ(log.alarms[0].box[0], static_cast<std::uint32_t>(s.x - 5));
            // With a script loaded the wrapper's word also has its top bit set, while the alarm
            // event's own word stays 4. Without a script the wrapper's word was plain 1.
            EXPECT_EQ(fs->wrapperWS()->alarmWord(), 0x80000004u);
        } else {
            EXPECT_TRUE(log.alarms.empty());
        }
        t += kFrame;
    }
    // The object stayed current: its alarm ended at the frame that did not
    // renew it. Event state 3 ended with it.
    ASSERT_EQ(cb.alarms.size(), 1u);
    const C_FSObjectAlarmRecord& r = cb.alarms[0];
    EXPECT_EQ(r.objectId, 9u);
    EXPECT_EQ(r.stateNumber, 3u);
    const Time64 begin = kBase + entered;
    EXPECT_EQ(r.seconds, begin / kSecond);
    // 16200 ticks past second 100 give 180 ms.
    EXPECT_EQ(r.milliseconds, (begin % kSecond) / 90);
    // The duration runs to the last frame that raised the alarm, not to the one that ended it:
    // 16200 to 23400 is 7200 ticks, or 80 ms.
    EXPECT_EQ(r.durationMs, 2 * kFrame / 90);
    // 55 * 255 / 176 = 79, less 2 is 77. The box of the last frame inside, with left edge 35,
    // would give 48.
    EXPECT_EQ(r.left, (60 - 5) * 255 / 176 - 2) << "the box of the alarm's first frame";

    // A reset keeps the configuration: the rules raise the alarm again.
    cb.clear();
    // The alarm was already reported when the object left the field, so this reset has nothing
    // pending to report.
    fs->reset();
    EXPECT_TRUE(cb.alarms.empty());
    frame(t, {{9, 40, 70}});
    EXPECT_EQ(fs->wrapperWS()->eventStateFlags(), 4u);
    // This time the alarm is still open, so the reset itself reports it and also clears the
    // event-state word.
    fs->reset();
    ASSERT_EQ(cb.alarms.size(), 1u);
    EXPECT_EQ(cb.alarms[0].objectId, 9u);
    EXPECT_EQ(fs->wrapperWS()->eventStateFlags(), 0u);
}

TEST_F(ForensicWrapperTest, ConfiguringReportsWhatIsPendingAndTakesTheFrameSize) {
    ASSERT_TRUE(configure(withoutScript()));
    frame(1000, {{3, 20, 20}});
    EXPECT_TRUE(cb.alarms.empty());
    // Accepting a new configuration closes the alarm left open by the frame above and reports it,
    // as a reset does.
    ASSERT_TRUE(configure(withoutScript(352, 288)));
    EXPECT_EQ(cb.alarms.size(), 1u);
    EXPECT_EQ(fs->collector()->frameWidth(), 352u);
    EXPECT_EQ(fs->collector()->frameHeight(), 288u);

    // A refused configuration keeps both and hands its text out.
    cb.clear();
    frame(1000 + kFrame, {{3, 20, 20}});
    // This container asks for 176 x 144, so the width of 352 checked below shows that a refused
    // script also leaves the frame size untouched. The alarm opened by the frame above stays
    // unreported as well.
    EXPECT_FALSE(configure(withScript("external Event #1 := NoSuchEvent ;;")));
    EXPECT_NE(error[0], '\0');
    EXPECT_TRUE(cb.alarms.empty());
    EXPECT_EQ(fs->collector()->frameWidth(), 352u);
}

TEST_F(ForensicWrapperTest, RuleOutputReachesTheEventEngineAndReportedEventsTheCallback) {
    ASSERT_TRUE(configure(withoutScript()));
    frame(1000, {});
    C_EventKIV e;
    // The low 16 bits, 4, come back as the record's state number.
    e.type = 0x20004;
    e.time = 1000;
    e.objectId = 12;
    e.flags = 0;
    // With flags 0 the event reaches the engine but not the callback, so the single record
    // expected below belongs to the second call.
    fs->wrapperWS()->onForensicRuleEvent(&e);
    e.flags = 3;  // reported and counted
    fs->wrapperWS()->onForensicRuleEvent(&e);
    EXPECT_EQ(log.kivIds, (std::vector<std::uint32_t>{0x20004, 0x20004}));
    ASSERT_EQ(cb.alarms.size(), 1u);
    EXPECT_EQ(cb.alarms[0].stateNumber, 4u);
    EXPECT_EQ(cb.alarms[0].objectId, 12u);
    // Masked, so the test says nothing about the other bits of detail.
    EXPECT_EQ(cb.alarms[0].detail & 0x80, 0x80);
}

TEST_F(ForensicWrapperTest, OnlyCountedAnalyticsEventsAdvanceTheirCounters) {
    // Counter 1 counts event 4 (low 16 bits), from 0 up to 100.
    KIVConfig_CounterSettingsTag counter{};
    counter.id = 1;
    counter.values[0] = 4;
    counter.values[2] = 100;
    std::uint8_t buffer[256];
    BitWriter w(buffer, sizeof buffer);
    ASSERT_TRUE(encodeKIVConfigCounterSettings(w, counter));
    // Only the bytes the encoder wrote go into tag 38, not the whole buffer.
    const Bytes config = ContainerBuilder(kVersion)
                             .tag(75, resolution(176, 144))
                             .tag(38, Bytes(buffer, buffer + w.byteLength()))
                             .end()
                             .bytes();
    ASSERT_TRUE(configure(config)) << error;
    struct Case {
        const char* name;
        bool analytics;
        std::uint32_t id, flags;
        std::uint32_t count;  // afterwards
    };
    // The cases share one wrapper, so the counts accumulate and their order matters. Flag bit 1
    // makes an event count and bit 0 makes it reported: flags 2 and 3 advance the counter to 1 and
    // then 2, and the remaining cases leave it at 2.
    const Case cases[] = {
        {"counted", true, 0x20004, 2, 1},
        {"reported and counted", true, 0x20004, 3, 2},
        {"reported only", true, 0x20004, 1, 2},
        {"no flags", true, 0x20004, 0, 2},
        {"another id", true, 0x20005, 2, 2},
        {"not an analytics event", false, 0x20004, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        C_EventKIV kiv;
        C_EventSystem system;
        // Both branches are cast to the base reference so that the conditional has one common type
        // and binds to the object itself, not to a copy.
        C_Event& e = c.analytics ? static_cast<C_Event&>(kiv) : static_cast<C_Event&>(system);
        e.type = c.id;
        e.flags = c.flags;
        fs->wrapperWS()->onForensicRuleEvent(&e);
        EXPECT_EQ(fs->worldState()->counterValue(1), c.count);
        EXPECT_EQ(log.kivIds.size(), c.analytics ? 1u : 0u) << "every event goes on to the engine";
    }
}

TEST_F(ForensicWrapperTest, TheWorldStatesEventsWaitForTheFrameAndGoToTheRules) {
    ASSERT_TRUE(configure(withScript("external Event #2 := Appeared;\n"))) << error;
    frame(1000, {{4, 20, 20}});
    // The object's creation went through the queue into the rules, whose
    // event reached the engine.
    EXPECT_EQ(log.kivIds, (std::vector<std::uint32_t>{0x20002}));
    // Processing the frame must drain the queue, or the creation event would still be waiting when
    // the next frame comes.
    EXPECT_EQ(fs->wrapperWS()->eventQueue().count(), 0u);
}

TEST_F(ForensicWrapperTest, TheDumpIsTheWorldStatesAndTheWrappersLinesSayWhatExists) {
    ASSERT_TRUE(configure(withoutScript()));
    char text[4096];
    char world[4096];
    const std::uint32_t n = fs->wrapperWS()->dump(text, sizeof text);
    const std::uint32_t m = fs->worldState()->dump(world, sizeof world);
    EXPECT_EQ(n, m);
    EXPECT_STREQ(text, world);

    struct Case {
        const char* name;
        Bytes config;
        const char* ruleEngine;
    };
    const Case cases[] = {
        {"no script tag", withoutScript(), "      rule engine               : disabled\n"},
        {"script", withScript(kFieldScript), "      rule engine               : enabled\n"},
    };
    // The same wrapper is configured again for each case, so the rule engine line must change from
    // disabled to enabled without a new wrapper.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(configure(c.config)) << error;
        char status[512];
        const std::uint32_t k = fs->wrapperWS()->dumpStatus(status, sizeof status, &formatToBufferV);
        // Built from the returned length, so the search covers exactly what dumpStatus() says it
        // wrote.
        const std::string lines(status, k);
        EXPECT_NE(lines.find("      configuration             : enabled\n"), std::string::npos) << lines;
        EXPECT_NE(lines.find(c.ruleEngine), std::string::npos) << lines;
        EXPECT_NE(lines.find("      configuration id          : 0x08000110\n"), std::string::npos) << lines;
    }
}

TEST_F(ForensicWrapperTest, StatusReportsCarryTheirTextOrTheFixedOne) {
    fs->reportStatus(7);
    // 37 is the text's length with its newline but without the terminator. The call above, without
    // a text, gets the fixed one.
    fs->reportStatus(4, "error in configuration of worldState\n", 37);
    ASSERT_EQ(cb.statuses.size(), 2u);
    EXPECT_EQ(cb.statuses[0].code, 7u);
    EXPECT_STREQ(cb.statuses[0].text, "no meta data found");
    EXPECT_STREQ(cb.statuses[1].text, "error in configuration of worldState\n");
}

TEST(ForensicWrapperCreation, MapsAreMadeOnlyWhenAsked) {
    struct Case {
        std::uint8_t objectMap, faceMap;
        std::uint32_t objects, faces;
    };
    const Case cases[] = {{1, 1, 1024, 64}, {0, 0, 0, 0}};
    ForensicRecorder cb;
    for (const Case& c : cases) {
        // Converted to int because a std::uint8_t would be streamed as a character.
        SCOPED_TRACE(testing::Message() << int(c.objectMap) << int(c.faceMap));
        std::unique_ptr<C_FSRuleEngineWrapper> fs{new C_FSRuleEngineWrapper(&cb, c.objectMap, c.faceMap)};
        ASSERT_NE(fs, nullptr);
        ASSERT_TRUE(fs->create());
        EXPECT_EQ(fs->worldState()->objectMap().capacity(), c.objects);
        EXPECT_EQ(fs->worldState()->faceMap().capacity(), c.faces);
        // create() must connect the world state to the wrapper's event engine wrapper, which is
        // how object events find their way to the rules.
        EXPECT_EQ(fs->worldState()->eventListener(), fs->wrapperWS()->eventEngineWrapper());
        EXPECT_EQ(fs->worldState()->line(), 0u);
        // The three accessors are views of one world state. The casts matter because a base class
        // pointer can differ in address from the full object.
        EXPECT_EQ(fs->types(), static_cast<const C_KivTypes*>(fs->worldState()));
        EXPECT_EQ(fs->reader(), static_cast<I_VCDReadWorldState*>(fs->worldState()));
        EXPECT_EQ(fs->fillWorldState(), static_cast<I_VCDFillWorldState*>(fs->worldState()));
    }
}

TEST(ForensicWrapperCreation, FailuresAreTracedAndLeaveNothingBehind) {
    traceLogTest::reset();
    traceLogTest::capture();
    {
        // Confined to this block, so that allocations work again for the missing-callback checks
        // below.
        TrackedAllocFailure failing;
        EXPECT_EQ(C_VCDRuleEngineWrapperWS::make(1, 1), nullptr);
    }
    ForensicRecorder cb;
    // Construction accepts a null callback; create() is what refuses it. The object must then
    // still answer calls: no collector, configure() returns false, and reportStatus() does
    // nothing.
    C_FSRuleEngineWrapper noCallback(nullptr, 0, 0);
    EXPECT_FALSE(noCallback.create());
    EXPECT_NE(traceLogTest::captured().find("SearchVCDEventsFS::Create FAILED due to missing cb\n"), std::string::npos);
    EXPECT_NE(traceLogTest::captured().find("error: create searchVCDEvents failed! "), std::string::npos);
    EXPECT_EQ(noCallback.collector(), nullptr);
    EXPECT_FALSE(noCallback.configure(nullptr, 0));
    noCallback.reportStatus(3);  // no callback: nothing
    traceLogTest::reset();
}

TEST(ForensicWrapperMemory, CreationAndConfigurationFreeEverythingOnEveryFailure) {
    traceLogTest::reset();
    ASSERT_TRUE(C_ParserAllocEvl::s_CreatedOwnMalloc());
    ForensicRecorder cb;
    const Bytes config = withScript(kFieldScript);
    struct Case {
        const char* name;
        std::uint8_t maps;
        bool configure;
    };
    const Case cases[] = {
        {"object wrapper", 1, false}, {"object wrapper, configured", 1, true}, {"motion wrapper, configured", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lambda returns true only if every step succeeded and false at the first one that
        // failed. The wrapper is local to it, so each way out destroys whatever had been built by
        // then.
        EXPECT_TRUE(oom::sweep([&] {
            std::unique_ptr<C_FSRuleEngineWrapper> fs{new C_FSRuleEngineWrapper(&cb, c.maps, c.maps)};
            // Ordinary new throws instead of returning null; this test has an effect when the
            // class's own operator new reports failure by null.
            if (fs == nullptr) return false;
            if (!fs->create()) {
                // After a failed create() at least one of the two parts must be absent, so a
                // wrapper that looks complete cannot come from a failure.
                EXPECT_TRUE(fs->wrapperWS() == nullptr || fs->collector() == nullptr);
                return false;
            }
            if (!c.configure) return true;
            const bool ok = fs->configure(config.data(), static_cast<std::uint32_t>(config.size()));
            // Holds both ways: success with this script means a rule engine exists, and a failed
            // configuration of a fresh wrapper must not leave one behind.
            EXPECT_EQ(fs->wrapperWS()->manager()->ruleEngine() != nullptr, ok);
            return ok;
        }));
    }
}

}  // namespace
