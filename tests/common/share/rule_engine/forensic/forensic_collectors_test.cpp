/*
 * Plays event-engine records, texts and alarm events into three collectors and compares the result
 * records that reach a recording callback. The first collector is driven frame by frame: a time
 * stamp, then event or alarm states, then an end of frame, at which states that have ended are
 * reported. The other two need a stream time paired with a UTC time before they can report; the
 * text collector passes over what comes earlier, while the alarm-text collector holds it back
 * until the frame's sync is there. Times run in ticks of 90000 per second.
 */
#include "common/share/rule_engine/forensic/forensic_collectors.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/foundation/trace_log_testing.h"
#include "common/share/event_engine/event_engine.h"
#include "common/share/vcd/world/world_state.h"
#include "forensic_recorder.h"

namespace {

constexpr Time64 kSecond = 90000;

using World = C_SingleCBEventSource<C_VCDWorldState>;

// Returns false for "not kept". Its use is to take up subscriber places until the event engine is
// full.
struct NullReceiver final : I_Receiver_EE {
    bool receive(I_Event_EE*) override { return false; }
};

// A collector subscribed to the event engine of a world state that serves as
// its reader; the test plays the engine's records.
class SearchVCDEventsTest : public testing::Test {
protected:
    void SetUp() override {
        traceLogTest::reset();
        traceLogTest::capture();
        ASSERT_NE(world, nullptr);
        ASSERT_TRUE(world->valid());
        ASSERT_TRUE(world->initMaps(10, 6));
        // The event engine has to be initialised before the collector's Create, which subscribes
        // to it.
        ASSERT_TRUE(engine.init());
        ASSERT_TRUE(collector.Create());
    }
    void TearDown() override { traceLogTest::reset(); }

    // reference is the stream time that belongs to base. A later record at stream time t then lies
    // at base + (t - reference), which is how analytics events get their UTC time.
    void timeStamp(Time64 now, std::uint32_t reference = 0, Time64 base = 0) {
        E_utcTimeStamp_EE e;
        e.utcTime = now;
        e.startTime = reference;
        e.timeBase = base;
        EXPECT_FALSE(collector.receive(&e));  // none is kept
    }
    void eventStates(std::uint32_t word) {
        E_eventState_EE e;
        e.stateWord = word;
        EXPECT_FALSE(collector.receive(&e));  // none is kept
    }
    // State n is bit n - 1 and has to be set in flags and in word. The state begins or is renewed
    // at the time of the last time stamp, so timeStamp comes first in a frame.
    void alarmState(std::uint32_t objectId, std::uint32_t flags, std::uint32_t word,
                    std::array<std::uint32_t, 4> box = {10, 20, 30, 40}, std::uint8_t extra = 0) {
        E_alarmState_EE e;
        e.objectId = objectId;
        e.objectAlarmFlags = flags;
        e.alarmWord = word;
        for (int k = 0; k < 4; ++k) e.box[k] = box[k];
        e.extra = extra;
        EXPECT_FALSE(collector.receive(&e));  // none is kept
    }
    // Closes the frame: states that were not switched on or renewed in it can be settled and
    // reported here.
    void endOfFrame() {
        E_processedAllEvents_EE e;
        EXPECT_FALSE(collector.receive(&e));  // none is kept
    }
    // Object id with its newest point at the world state's time: current.
    void currentObject(std::uint32_t id, std::uint32_t streamTime) {
        world->setTime(streamTime, 0, 0);
        C_VCDObjectState* o = world->getOrCreateObject(id, true);
        ASSERT_NE(o, nullptr);
        C_VCDTrajectoryPoint p{};
        p.time = streamTime;
        o->pushTrajectoryPoint(p);
    }

    // The order of these members matters: the collector is destroyed first and unsubscribes in its
    // destructor, so the engine, the callback and the world must still exist then.
    std::unique_ptr<World> world{new World()};
    C_EventEngineWrapper_EE engine{world.get(), world.get(), 0, 0};
    ForensicRecorder cb;
    C_SearchVCDEventsFS collector{&cb, &engine, world.get()};
};

TEST_F(SearchVCDEventsTest, AnEventStateIsReportedAtTheFirstFrameAfterItSwitchesOff) {
    // State 5 on from 10 s to 12.5 s in frames of 0.1 s.
    for (Time64 t = 95 * kSecond / 10; t <= 13 * kSecond; t += kSecond / 10) {
        // Bit 4 is state 5. The first frame without it is the one at 12.6 s, and that is where the
        // report has to appear.
        const bool on = t >= 10 * kSecond && t <= 125 * kSecond / 10;
        timeStamp(t);
        eventStates(on ? 0x10u : 0u);
        endOfFrame();
        if (t <= 125 * kSecond / 10) {
            EXPECT_TRUE(cb.alarms.empty()) << t;
        } else if (t == 126 * kSecond / 10) {
            ASSERT_EQ(cb.alarms.size(), 1u);
        }
    }
    ASSERT_EQ(cb.alarms.size(), 1u);
    const C_FSObjectAlarmRecord& r = cb.alarms[0];
    EXPECT_EQ(r.seconds, 10u);
    EXPECT_EQ(r.milliseconds, 0u);
    EXPECT_EQ(r.stateNumber, 5u);
    EXPECT_EQ(r.detail, 0u);
    // The duration ends with the last frame in which the state was on, 12.5 s, and not with the
    // frame at 12.6 s that reports it.
    EXPECT_EQ(r.durationMs, 2500u);
    // An event state belongs to no object, so the record has object id 0 and a box over the whole
    // frame, 0 to 255.
    EXPECT_EQ(r.objectId, 0u);
    EXPECT_EQ(r.left, 0u);
    EXPECT_EQ(r.top, 0u);
    EXPECT_EQ(r.right, 255u);
    EXPECT_EQ(r.bottom, 255u);
}

TEST_F(SearchVCDEventsTest, ObjectAlarmStatesEndWhenNotRenewed) {
    // Alarm state 3 of object 7 renewed in the frames up to 1 s (frames of
    // 0.5 s). A current object's alarm ends at the first frame without
    // renewal; a gone object's is kept until 4 s after its last renewal;
    // reportPending reports it at once.
    struct Case {
        const char* name;
        bool objectStays;
        Time64 pendingAt;   // 0: never
        Time64 reportedAt;  // the frame that reports it
    };
    // Frames come every 0.25 s and the last renewal is at 1 s. A current object's alarm therefore
    // ends at 1.25 s. For a gone object the 4 s have just run out at 5 s but are not yet exceeded,
    // so the report comes with the next frame, at 5.25 s.
    const Case cases[] = {
        {"object stays current", true, 0, 5 * kSecond / 4},
        {"object gone", false, 0, 21 * kSecond / 4},
        {"reported as pending", false, 5 * kSecond / 4, 5 * kSecond / 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties what an earlier row may have left in the collector, the callback and the world,
        // as the rows share all three.
        collector.reportPending();
        cb.clear();
        world->releaseObject(7);
        Time64 reported = 0;
        for (Time64 t = kSecond / 2; t <= 7 * kSecond && reported == 0; t += kSecond / 4) {
            const auto stream = static_cast<std::uint32_t>(t);
            if (c.objectStays || t <= kSecond) {
                currentObject(7, stream);
            } else {
                world->setTime(stream, 0, 0);
                world->releaseObject(7);
            }
            timeStamp(t);
            // 0x4 is bit 2, hence state 3. It is renewed at 0.5, 0.75 and 1 s and not after that.
            if (t <= kSecond) alarmState(7, 0x4, 0xFFFFFFFFu, {1, 2, 3, 4}, 0x21);
            if (t == c.pendingAt) collector.reportPending();
            endOfFrame();
            if (!cb.alarms.empty()) reported = t;
        }
        EXPECT_EQ(reported, c.reportedAt);
        ASSERT_EQ(cb.alarms.size(), 1u);
        const C_FSObjectAlarmRecord& r = cb.alarms[0];
        EXPECT_EQ(r.objectId, 7u);
        EXPECT_EQ(r.stateNumber, 3u);
        EXPECT_EQ(r.detail, 0x21u);
        EXPECT_EQ(r.seconds, 0u);
        EXPECT_EQ(r.milliseconds, 500u);
        // From the first renewal at 0.5 s to the last at 1 s. The time spent waiting for the
        // object to come back does not count, whichever way the alarm ends.
        EXPECT_EQ(r.durationMs, 500u);
        EXPECT_EQ(collector.alarmStateCount(), 0u);
    }
}

// Object 7 and the event state carry the same number 3, so one incident would show up twice.
// Reporting the object's alarm switches the event state off and clears its changed mark, which
// leaves one record.
TEST_F(SearchVCDEventsTest, AnEndedAlarmStateClearsTheEventStateOfItsNumber) {
    currentObject(7, 1000);
    timeStamp(kSecond);
    eventStates(0x4);
    alarmState(7, 0x4, 0x4);
    endOfFrame();
    EXPECT_EQ(collector.eventState(3).on, 1u);
    timeStamp(2 * kSecond);
    // The object stays current but its alarm is not renewed, so the alarm ends in this frame.
    currentObject(7, 1000 + 2 * 90000);
    endOfFrame();
    ASSERT_EQ(cb.alarms.size(), 1u);
    EXPECT_EQ(cb.alarms[0].objectId, 7u);
    EXPECT_EQ(collector.eventState(3).on, 0u);
    EXPECT_EQ(collector.eventState(3).changed, 0u);
}

TEST_F(SearchVCDEventsTest, OnlyBitsOfBothMasksRaiseAlarmStates) {
    timeStamp(kSecond);
    alarmState(9, 0b1010, 0b0110);
    ASSERT_EQ(collector.alarmStateCount(), 1u);
    // 0b1010 and 0b0110 share bit 1 alone, which is state 2.
    EXPECT_EQ(collector.alarmState(0).stateNumber, 2u);
    alarmState(9, 0x10000, 0xFFFFFFFFu);  // above the 16 states
    EXPECT_EQ(collector.alarmStateCount(), 1u);
}

// 64 objects with one state each fill the list. The 65th is refused with a warning, and the
// entries already held must stay usable.
TEST_F(SearchVCDEventsTest, The65thAlarmStateIsRefused) {
    timeStamp(kSecond);
    for (std::uint32_t id = 1; id <= 64; ++id) alarmState(id, 1, 1);
    EXPECT_EQ(collector.alarmStateCount(), 64u);
    EXPECT_EQ(traceLogTest::captured().find("no more object alarm states"), std::string::npos);
    alarmState(65, 1, 1);
    EXPECT_EQ(collector.alarmStateCount(), 64u);
    EXPECT_NE(traceLogTest::captured().find("Warning: no more object alarm states can be handled\n"),
              std::string::npos);
    // Renewing one that is held still works.
    timeStamp(2 * kSecond);
    alarmState(64, 1, 1);
    // Object 64 sits at index 63. Moving its end to 2 s takes no new entry, so a full list does
    // not stand in the way.
    EXPECT_EQ(collector.alarmState(63).end, 2 * kSecond);
    collector.reportPending();
    EXPECT_EQ(cb.alarms.size(), 64u);
}

// A coordinate is first scaled to 255 with the fraction cut off, then widened by 2 and limited to
// 0 to 255. For 88 of 176 that is 127, giving 125 and 129; for x from 1 to 2 it is 1 and 2, giving
// 0 and 4.
TEST_F(SearchVCDEventsTest, BoxesScaleTo255OfTheFrameWidenedBy2) {
    struct Case {
        std::uint16_t width, height;
        std::array<std::uint32_t, 4> box;
        std::uint8_t left, top, right, bottom;
    };
    const Case cases[] = {
        {176, 144, {0, 0, 176, 144}, 0, 0, 255, 255},
        {176, 144, {88, 72, 88, 72}, 125, 125, 129, 129},
        {176, 144, {1, 1, 2, 2}, 0, 0, 4, 5},
        {176, 144, {0xFFFFFFFBu, 0xFFFFFFFBu, 200, 300}, 0, 0, 255, 255},  // negative and beyond the frame
        {352, 288, {176, 144, 176, 144}, 125, 125, 129, 129},
        {352, 288, {0, 0, 176, 144}, 0, 0, 129, 129},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.box[0] << "," << c.box[1]);
        cb.clear();
        collector.setFrameSize(c.width, c.height);
        timeStamp(kSecond);
        alarmState(1, 1, 1, c.box);
        // Brings the record out at once, without waiting for the alarm to end, and leaves the
        // collector empty for the next row.
        collector.reportPending();
        ASSERT_EQ(cb.alarms.size(), 1u);
        EXPECT_EQ(cb.alarms[0].left, c.left);
        EXPECT_EQ(cb.alarms[0].top, c.top);
        EXPECT_EQ(cb.alarms[0].right, c.right);
        EXPECT_EQ(cb.alarms[0].bottom, c.bottom);
    }
}

// Each side is checked by itself: a zero width does not stop the new height from being taken. The
// value in the message is the one kept, so the second call names 288, set by the first, and not
// the 144 at the start.
TEST_F(SearchVCDEventsTest, AZeroFrameSideKeepsTheOldOne) {
    EXPECT_EQ(collector.frameWidth(), 176u);
    EXPECT_EQ(collector.frameHeight(), 144u);
    collector.setFrameSize(0, 288);
    EXPECT_EQ(collector.frameWidth(), 176u);
    EXPECT_EQ(collector.frameHeight(), 288u);
    collector.setFrameSize(352, 0);
    EXPECT_EQ(collector.frameWidth(), 352u);
    EXPECT_EQ(collector.frameHeight(), 288u);
    const std::string log = traceLogTest::captured();
    EXPECT_NE(log.find("C_SearchVCDEventsFS: invalid width -> default width value: 176\n"), std::string::npos);
    EXPECT_NE(log.find("C_SearchVCDEventsFS: invalid height -> default height value: 288\n"), std::string::npos);
}

// Event time 10000 lies 9000 ticks after the reference 1000, which is 0.1 s after the base of 10
// s. The record therefore starts at 10.1 s and lasts 400 ms, up to the current time of 10.5 s.
TEST_F(SearchVCDEventsTest, ReportedAnalyticsEventsAreSingleEventsAtTheirStreamTime) {
    // Time base 10 s at stream time 1000; now 10.5 s.
    timeStamp(10 * kSecond + kSecond / 2, 1000, 10 * kSecond);
    E_kivEvent_EE e;
    e.eventId = 0x20003;
    e.time = 1000 + 9000;
    e.objectId = 12;
    e.extra = 0x05;
    e.box[0] = 0;
    e.box[1] = 0;
    e.box[2] = 176;
    e.box[3] = 144;
    e.flags = 2;  // counted, not reported
    EXPECT_FALSE(collector.receive(&e));  // none is kept
    EXPECT_TRUE(cb.alarms.empty());
    // Flag value 1 is what makes the event reportable; with 2 alone, nothing was reported above.
    e.flags = 1;
    EXPECT_FALSE(collector.receive(&e));  // none is kept
    ASSERT_EQ(cb.alarms.size(), 1u);
    const C_FSObjectAlarmRecord& r = cb.alarms[0];
    EXPECT_EQ(r.seconds, 10u);
    EXPECT_EQ(r.milliseconds, 100u);
    EXPECT_EQ(r.durationMs, 400u);
    // The 3 comes from the low part of the event id 0x20003.
    EXPECT_EQ(r.stateNumber, 3u);
    // The event's extra value 0x05 comes back with 0x80 added, unlike the detail of an alarm
    // state, which is passed on as it is.
    EXPECT_EQ(r.detail, 0x85u);
    EXPECT_EQ(r.objectId, 12u);
    EXPECT_EQ(r.right, 255u);
}

TEST_F(SearchVCDEventsTest, ProgressIsReportedOncePerSecond) {
    // Five time stamps half a second apart fall into three whole seconds, and the ones at 0.5 s
    // and 1.5 s add nothing.
    for (Time64 t = 0; t <= 2 * kSecond; t += kSecond / 2) timeStamp(t);
    EXPECT_EQ(cb.progress, (std::vector<std::uint32_t>{0, 1, 2}));
}

// Alarms have to be reported before event states: the alarm of state 1 clears the event state of
// that number, which would otherwise follow as a record of its own because it has changed.
TEST_F(SearchVCDEventsTest, PendingReportsTheActiveAlarmsThenTheEventStatesOnOrChanged) {
    timeStamp(kSecond);
    eventStates(0x3);  // states 1 and 2 on
    alarmState(4, 0x1, 0x1);
    timeStamp(2 * kSecond);
    eventStates(0x2);  // state 1 off: changed
    collector.reportPending();
    // The alarm of state 1 clears its event state; state 2 is still on.
    ASSERT_EQ(cb.alarms.size(), 2u);
    EXPECT_EQ(cb.alarms[0].objectId, 4u);
    EXPECT_EQ(cb.alarms[1].objectId, 0u);
    EXPECT_EQ(cb.alarms[1].stateNumber, 2u);
    // State 2 has been on since 1 s and is still on at 2 s, so its duration runs up to the current
    // time.
    EXPECT_EQ(cb.alarms[1].durationMs, 1000u);
    cb.clear();
    // The first report has used up everything held, so neither another one nor the end of a frame
    // may repeat it.
    collector.reportPending();
    endOfFrame();
    EXPECT_TRUE(cb.alarms.empty());
}

// The other tests call receive directly; here a command makes the engine build the time stamp from
// the world's time, and the collector must get it through its subscription.
TEST_F(SearchVCDEventsTest, ARecordOfTheEventEngineReachesTheCollectorThroughItsSubscription) {
    EXPECT_NE(collector.subscriptionId(), 0u);
    EXPECT_EQ(engine.engine().subscriberCount(), 1u);
    world->setTime(1000, 1000, 7 * kSecond);
    engine.command(I_EventEngineOperator::TIME_STAMP, 0);
    EXPECT_EQ(collector.now(), 7 * kSecond);
    {
        // Lives in a scope of its own, so that the subscriber count can be read again after its
        // destructor has run.
        C_SearchVCDEventsFS second(&cb, &engine, world.get());
        ASSERT_TRUE(second.Create());
        EXPECT_EQ(engine.engine().subscriberCount(), 2u);
    }
    EXPECT_EQ(engine.engine().subscriberCount(), 1u) << "the destructor unsubscribes";
}

TEST_F(SearchVCDEventsTest, CreateFailsWithoutCallbackEngineOrRoom) {
    struct Case {
        const char* name;
        bool callback;
        bool engine;
        bool full;
        const char* text;
    };
    const Case cases[] = {
        {"no callback", false, true, false, "SearchVCDEventsFS::Create FAILED due to missing cb\n"},
        {"no event engine", true, false, false, "SearchVCDEventsFS::Create FAILED due to missing subscription\n"},
        {"engine full", true, true, true, "SearchVCDEventsFS::Create FAILED since cannot subscripe\n"},
    };
    NullReceiver receiver;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        traceLogTest::reset();
        traceLogTest::capture();
        std::vector<std::uint32_t> taken;
        if (c.full) {
            // The fixture's collector already holds one place, so the loop fills what is left. The
            // ids are kept to give the places back after the check.
            while (engine.engine().subscriberCount() < C_EventEngine_EE::maxSubscribers) {
                taken.push_back(engine.subscription()->subscribeToEventEngine(&receiver, 1));
            }
        }
        C_SearchVCDEventsFS other(c.callback ? &cb : nullptr, c.engine ? &engine : nullptr, world.get());
        EXPECT_FALSE(other.Create());
        // An id of 0 stands for no subscription, here after each of the three failures.
        EXPECT_EQ(other.subscriptionId(), 0u);
        EXPECT_NE(traceLogTest::captured().find(c.text), std::string::npos);
        for (std::uint32_t id : taken) engine.subscription()->unsubscribeFromEventEngine(id);
    }
}

// A given text is taken up to its length, its first NUL or 63 bytes, whichever comes first. If
// nothing is left, a fixed text chosen by the code takes its place, with one for unknown codes
// too.
TEST(ForensicStatus, TextsAreCutTo63BytesWithTheFixedTextAsFallback) {
    const std::string longText(100, 'e');
    struct Case {
        const char* name;
        std::uint8_t code;
        const char* text;
        std::uint32_t length;
        std::string expected;
    };
    const Case cases[] = {
        {"no text", 7, nullptr, 0, "no meta data found"},
        {"empty text", 4, "", 0, "rule engine configuration failed"},
        {"text starting with a NUL", 5, "\0abc", 4, "rule engine script wrong"},
        {"own text", 4, "error in configuration of worldState\n", 37, "error in configuration of worldState\n"},
        {"length shorter than the text", 4, "abcdef", 3, "abc"},
        {"text longer than the room", 5, longText.c_str(), 100, std::string(63, 'e')},
        {"unknown code", 12, nullptr, 0, "unknown status"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        C_FSStatusRecord record;
        // Filled with x beforehand, so that a missing terminator or an unwritten field does not
        // pass for a zero.
        std::memset(&record, 'x', sizeof record);
        fillStatusRecord(record, c.code, c.text, c.length);
        EXPECT_EQ(record.code, c.code);
        EXPECT_EQ(record.text[C_FSStatusRecord::textSize - 1], '\0');
        EXPECT_EQ(std::string(record.text), c.expected);
    }
    ForensicRecorder cb;
    std::unique_ptr<World> world{new World()};
    C_EventEngineWrapper_EE engine{world.get(), world.get(), 0, 0};
    C_SearchVCDEventsFS collector{&cb, &engine, world.get()};
    // No text is passed, so the fixed text for code 8 has to be sent; the collector needs no
    // Create for this.
    collector.reportStatus(8);
    ASSERT_EQ(cb.statuses.size(), 1u);
    EXPECT_EQ(cb.statuses[0].code, 8u);
    EXPECT_STREQ(cb.statuses[0].text, "meta data does not match rules");
}

// Text collector.

class SearchTextEventsTest : public testing::Test {
protected:
    // Passes the bytes with their length, so the collector must not count on a NUL at the end.
    void search(std::uint32_t time, const std::string& text) {
        collector.searchText(time, text.data(), static_cast<std::uint32_t>(text.size()));
    }
    ForensicRecorder cb;
    C_SearchTextEventsFS collector{&cb};
};

// Without a time base a stream time cannot be turned into a UTC time, so a hit is dropped and not
// kept for later. The same call counts once the base is set.
TEST_F(SearchTextEventsTest, ATextBeforeTheFirstSyncIsNotReported) {
    collector.setSearchText("deck", 4);
    search(5000, "person on deck");
    EXPECT_TRUE(cb.texts.empty());
    collector.setTimeBase(1000, 10 * kSecond);
    search(5000, "person on deck");
    EXPECT_EQ(cb.texts.size(), 1u);
}

TEST_F(SearchTextEventsTest, TextsHoldingTheSearchTextAreReportedAtTheirTime) {
    const std::string longText = std::string(590, 'a') + "deck" + std::string(6, 'b');
    struct Case {
        const char* name;
        std::string text;
        bool reported;
        std::string expected;
    };
    // In the long text the match starts at byte 590 while the record keeps the first 512. The
    // search must therefore run over the whole text, and the reported part does not even contain
    // the search text.
    const Case cases[] = {
        {"match at the very end, no NUL", "person on deck", true, "person on deck"},
        {"match at the start", "deck 3", true, "deck 3"},
        {"trailing NUL not counted", std::string("on deck\0", 8), true, "on deck"},
        {"no match", "person on the rail", false, ""},
        {"match cut at the end", "person on dec", false, ""},
        {"empty", "", false, ""},
        {"longer than 512 bytes", longText, true, longText.substr(0, 512)},
    };
    collector.setSearchText("deck", 4);
    collector.setTimeBase(1000, 10 * kSecond);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cb.clear();
        // 9000 ticks after the base at 1000 is 0.1 s, hence 10 s and 100 ms in the record.
        search(1000 + 9000, c.text);
        ASSERT_EQ(cb.texts.size(), c.reported ? 1u : 0u);
        if (!c.reported) continue;
        const C_FSTextEventRecord& r = cb.texts[0];
        EXPECT_EQ(r.seconds, 10u);
        EXPECT_EQ(r.milliseconds, 100u);
        EXPECT_EQ(r.length, c.expected.size());
        EXPECT_EQ(std::string(r.text, r.length), c.expected);
        // The terminator comes after the counted bytes, so a text of 512 bytes needs room for 513.
        EXPECT_EQ(r.text[r.length], '\0');
    }
}

TEST_F(SearchTextEventsTest, TheSearchTextKeeps99Bytes) {
    const std::string text(150, 'q');
    collector.setSearchText(text.data(), static_cast<std::uint32_t>(text.size()));
    EXPECT_EQ(std::string(collector.searchTextValue()), std::string(99, 'q'));
    // Five bytes are passed, but the search text ends at the NUL within them.
    collector.setSearchText("ab\0cd", 5);
    EXPECT_STREQ(collector.searchTextValue(), "ab");
}

// Alarm-text collector.

using Kind = std::uint8_t;
constexpr Kind C = C_FSAlarmTextRecord::COMPLETE;
constexpr Kind S = C_FSAlarmTextRecord::SINGLE;
constexpr Kind B = C_FSAlarmTextRecord::BEGIN;
constexpr Kind E = C_FSAlarmTextRecord::END;

// Without a state byte the event is a single one; with one, flag says whether the alarm is on. The
// numbers 0x11 and 0x22 are there to be found again in the record's detail and auxByte.
VCDAlarmEvent alarmEvent(std::uint16_t id, std::uint32_t time, std::uint8_t state, bool flag, const char* name = "MOB",
                         bool deleted = false) {
    VCDAlarmEvent e{};
    e.timestamp = time;
    e.alarmId = id;
    e.isState = state;
    e.stateValue = flag ? 1 : 0;
    e.deleted = deleted ? 1 : 0;
    e.subId = 0x11;
    e.auxByte = 0x22;
    // Stops one unit early, so the zeroed array still ends the name when it is too long.
    for (std::uint32_t i = 0; name[i] != '\0' && i + 1 < VCD_ALARM_NAME_UNITS; ++i) e.name[i] = name[i];
    return e;
}

class SearchAlarmTextEventsTest : public testing::Test {
protected:
    void SetUp() override {
        traceLogTest::reset();
        traceLogTest::capture();
        ASSERT_TRUE(collector.Create());
        collector.setSync(1000, 10 * kSecond);  // stream time 1000 is 10 s
    }
    void TearDown() override { traceLogTest::reset(); }

    std::vector<Kind> kinds() const {
        std::vector<Kind> out;
        for (const auto& a : cb.alarmTexts) out.push_back(a.record.kind);
        return out;
    }
    // A request of two bytes: bit 0 of the first switches edge reports on or off, and no request
    // text follows.
    void edges(bool on) {
        const std::uint8_t request[] = {static_cast<std::uint8_t>(on ? 1 : 0), 0};
        collector.setRequest(request, 2);
    }

    ForensicRecorder cb;
    C_SearchAlarmTextEventsFS collector{&cb};
};

// With edge reports, state byte 1 gives a begin or an end by its flag, while 2 and 3 give both,
// the flag deciding which comes last and whether the alarm stays open. Without them, one complete
// record replaces the pair.
TEST_F(SearchAlarmTextEventsTest, StateRecordsGiveTheKindsOfTheirStateByteAndFlag) {
    struct Case {
        bool reportEdges;
        bool openBefore;
        std::uint8_t state;
        bool flag;
        std::vector<Kind> expected;
        bool openAfter;
    };
    // Without edges, a first record of state 1 opens the alarm silently, and the next one reports
    // it complete, whatever the flags are. States 2 and 3 report at once and leave the alarm open
    // exactly when the flag is false.
    const Case cases[] = {
        {true, false, 1, true, {B}, true},       {true, true, 1, true, {B}, true},
        {true, false, 1, false, {E}, false},     {true, true, 1, false, {E}, false},
        {true, false, 2, true, {E, B}, true},    {true, true, 3, true, {E, B}, true},
        {true, false, 2, false, {B, E}, false},  {true, true, 3, false, {B, E}, false},
        {false, true, 1, true, {C}, false},      {false, true, 1, false, {C}, false},
        {false, true, 2, false, {C}, true},      {false, true, 3, true, {C}, false},
        {false, false, 1, false, {}, true},      {false, false, 1, true, {}, true},
        {false, false, 2, true, {C}, false},     {false, false, 3, false, {C}, true},
    };
    std::uint16_t id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "edges " << c.reportEdges << " open " << c.openBefore << " state "
                                        << int(c.state) << " flag " << c.flag);
        edges(c.reportEdges);
        // A new id for each row means a new slot, so no row sees the open alarm or the name of an
        // earlier one.
        ++id;
        if (c.openBefore) {
            // Opened 1 s before.
            collector.addAlarmEvent(alarmEvent(id, 1000, 1, true));
            ASSERT_TRUE(collector.slot(id).open);
        }
        cb.clear();
        collector.addAlarmEvent(alarmEvent(id, 1000 + 90000, c.state, c.flag));
        EXPECT_EQ(kinds(), c.expected);
        EXPECT_EQ(collector.slot(id).open != 0, c.openAfter);
        for (const auto& a : cb.alarmTexts) {
            const C_FSAlarmTextRecord& r = a.record;
            EXPECT_EQ(r.detail, 0x11u);
            EXPECT_EQ(r.auxByte, 0x22u);
            EXPECT_EQ(r.nameLength, 3u);
            EXPECT_EQ(r.name[0], u'M');
            EXPECT_EQ(r.name[3], 0u);
            // A complete record starts where the alarm was opened, at 10 s, and lasts 1 s. Begin,
            // end and complete records without an open alarm lie at the event's own 11 s with no
            // duration.
            if (r.kind == C && c.openBefore) {
                EXPECT_EQ(r.seconds, 10u);
                EXPECT_EQ(r.durationMs, 1000u);
            } else {
                EXPECT_EQ(r.seconds, 11u);
                EXPECT_EQ(r.durationMs, 0u);
            }
            EXPECT_EQ(a.time, Time64{r.seconds} * kSecond);
        }
    }
}

// An event without a state leaves no alarm open. A deletion ends the open one, as an end record
// or, without edges, as a complete record with the time since it was opened.
TEST_F(SearchAlarmTextEventsTest, EventsWithoutStateAreSingleAndDeletionsEndTheOpenAlarm) {
    struct Case {
        bool reportEdges;
        std::vector<Kind> single;
        std::vector<Kind> deleted;
    };
    const Case cases[] = {{true, {S}, {E}}, {false, {C}, {C}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reportEdges);
        edges(c.reportEdges);
        cb.clear();
        collector.addAlarmEvent(alarmEvent(5, 1000, 0, false));
        EXPECT_EQ(kinds(), c.single);
        EXPECT_EQ(cb.alarmTexts.back().record.durationMs, 0u);
        EXPECT_FALSE(collector.slot(5).open);

        collector.addAlarmEvent(alarmEvent(5, 1000 + 9000, 1, true));
        ASSERT_TRUE(collector.slot(5).open);
        cb.clear();
        // The deletion carries no name. It comes 45000 ticks after the opening, which makes 500
        // ms.
        collector.addAlarmEvent(alarmEvent(5, 1000 + 9000 + 45000, 1, false, "", true));
        EXPECT_EQ(kinds(), c.deleted);
        if (!c.reportEdges) {
            EXPECT_EQ(cb.alarmTexts[0].record.durationMs, 500u);
        }
        EXPECT_FALSE(collector.slot(5).open);
        EXPECT_EQ(collector.slot(5).name[0], 0u) << "a deletion clears the name";
    }
}

// The two names differ in unit 10, the last one, so a comparison that stops a unit early would
// miss the change.
TEST_F(SearchAlarmTextEventsTest, NamesDifferingInTheirLastUnitAreAChange) {
    collector.addAlarmEvent(alarmEvent(3, 1000, 1, true, "Overboard A"));
    cb.clear();
    collector.addAlarmEvent(alarmEvent(3, 2000, 1, true, "Overboard B"));
    EXPECT_NE(traceLogTest::captured().find("Name of event id 3 changed Overboard A -> Overboard B\n"),
              std::string::npos);
    // The open alarm under the old name ends first.
    ASSERT_EQ(kinds(), (std::vector<Kind>{E, B}));
    EXPECT_EQ(cb.alarmTexts[0].record.name[10], u'A');
    EXPECT_EQ(cb.alarmTexts[1].record.name[10], u'B');
    EXPECT_EQ(collector.slot(3).name[10], u'B');

    traceLogTest::reset();
    traceLogTest::capture();
    collector.addAlarmEvent(alarmEvent(3, 3000, 1, false, "Overboard B"));
    // An event without a name leaves the known one alone and does not count as a change.
    collector.addAlarmEvent(alarmEvent(3, 4000, 1, false, ""));
    EXPECT_EQ(traceLogTest::captured().find("changed"), std::string::npos) << "the same name, or none";
}

TEST_F(SearchAlarmTextEventsTest, NamesAreTracedAsUtf8) {
    VCDAlarmEvent first = alarmEvent(4, 1000, 0, false, "x");
    first.name[0] = 0x00E9;  // e acute
    VCDAlarmEvent second = alarmEvent(4, 1000, 0, false, "x");
    // The pair 0xD83D 0xDE00 is one character, U+1F600, and must come out as four UTF-8 bytes
    // rather than as two separate units.
    second.name[0] = 0xD83D;  // a surrogate pair
    second.name[1] = 0xDE00;
    collector.addAlarmEvent(first);
    collector.addAlarmEvent(second);
    EXPECT_NE(traceLogTest::captured().find("Name of event id 4 changed \xC3\xA9 -> \xF0\x9F\x98\x80\n"),
              std::string::npos);
}

// Ids index the slots 0 to 255, so 256 is dropped with a message while 255 is the last good one. A
// missing name is traced too but does not hold back the report.
TEST_F(SearchAlarmTextEventsTest, BadIdsAndMissingNamesAreTraced) {
    collector.addAlarmEvent(alarmEvent(256, 1000, 0, false));
    EXPECT_TRUE(cb.alarmTexts.empty());
    EXPECT_NE(traceLogTest::captured().find("Alarm event id exceeds max 256 > 255\n"), std::string::npos);
    collector.addAlarmEvent(alarmEvent(255, 1000, 0, false, ""));
    EXPECT_NE(traceLogTest::captured().find("Missing alarm event name\n"), std::string::npos);
    EXPECT_EQ(cb.alarmTexts.size(), 1u) << "reported without a name";
}

// Without a sync, records wait in a list. Once it is there, a new record is reported at once and
// so ahead of those waiting, which follow with processPending; that call also ends the sync, so
// the next frame needs its own.
TEST_F(SearchAlarmTextEventsTest, RecordsWaitForTheSyncOfTheirFrame) {
    collector.processPending();  // ends the set-up's sync
    EXPECT_FALSE(collector.synced());
    collector.addAlarmEvent(alarmEvent(1, 2000, 0, false));
    collector.addAlarmEvent(alarmEvent(2, 3000, 0, false));
    EXPECT_TRUE(cb.alarmTexts.empty());
    EXPECT_EQ(collector.pendingCount(), 2u);
    collector.setSync(2000, 20 * kSecond);
    collector.addAlarmEvent(alarmEvent(3, 2000, 0, false));  // at once
    ASSERT_EQ(cb.alarmTexts.size(), 1u);
    collector.processPending();
    ASSERT_EQ(cb.alarmTexts.size(), 3u);
    EXPECT_EQ(cb.alarmTexts[1].time, 20 * kSecond);
    // Stream time 3000 is 1000 ticks after the sync at 2000, so it lands 1000 ticks after 20 s.
    EXPECT_EQ(cb.alarmTexts[2].time, 20 * kSecond + 1000);
    EXPECT_EQ(collector.pendingCount(), 0u);
    EXPECT_FALSE(collector.synced());
    EXPECT_EQ(collector.lastEventTime(), 20 * kSecond + 1000);

    // 256 records fill the waiting list without a message; the next one is dropped with a warning
    // and the count stays.
    for (std::uint32_t i = 0; i < 256; ++i) collector.addAlarmEvent(alarmEvent(1, 2000, 0, false));
    EXPECT_EQ(traceLogTest::captured().find("exceeds max reserved"), std::string::npos);
    collector.addAlarmEvent(alarmEvent(1, 2000, 0, false));
    EXPECT_NE(traceLogTest::captured().find("Warning: vector length exceeds max reserved items 256\n"),
              std::string::npos);
    EXPECT_EQ(collector.pendingCount(), 256u);
}

// Progress follows the time of the last event, not the sync time. The set-up's sync has no event
// yet and reports nothing, the second of two equal syncs adds nothing, and the event 90000 ticks
// later brings 11.
TEST_F(SearchAlarmTextEventsTest, SyncsReportProgressOncePerSecondOfEvents) {
    collector.addAlarmEvent(alarmEvent(1, 1000, 0, false));
    collector.setSync(1000, 10 * kSecond);
    collector.setSync(1000, 10 * kSecond);
    collector.addAlarmEvent(alarmEvent(1, 1000 + 90000, 0, false));
    collector.setSync(1000, 10 * kSecond);
    EXPECT_EQ(cb.progress, (std::vector<std::uint32_t>{10, 11}));
}

// Bit 0 of the first byte stands for edge reports, and 0x06 does not have it. The text starts at
// the third byte.
TEST_F(SearchAlarmTextEventsTest, TheRequestSetsTheEdgeFlagAndKeepsItsText) {
    EXPECT_TRUE(collector.reportEdges());
    const std::uint8_t request[] = {0x06, 0, 'a', 'b', 'c'};
    collector.setRequest(request, sizeof request);
    EXPECT_FALSE(collector.reportEdges());
    EXPECT_EQ(collector.requestFlags(), 0x06u);
    EXPECT_STREQ(collector.requestText(), "abc");
    // One byte is too short for a request: edge reports return to on, although bit 0 of that byte
    // is clear, and the old text is dropped.
    collector.setRequest(request, 1);
    EXPECT_TRUE(collector.reportEdges());
    EXPECT_STREQ(collector.requestText(), "");
    // Two of the 200 bytes come before the text, and of the 198 left the first 99 are kept.
    std::vector<std::uint8_t> longRequest(200, 'r');
    longRequest[0] = 1;
    collector.setRequest(longRequest.data(), static_cast<std::uint32_t>(longRequest.size()));
    EXPECT_EQ(std::string(collector.requestText()), std::string(99, 'r'));
}

// An alarm still open ends at the last frame or the last event, whichever is later. Opened at 10
// s, it lasts 5 s with the last frame at 15 s, but 2 s when that frame lies at 10 s and the last
// event at 12 s.
TEST_F(SearchAlarmTextEventsTest, OpenAlarmsEndAtTheLastFrameSearched) {
    struct Case {
        bool reportEdges;
        std::uint32_t lastFrame;  // stream time; 1000 is 10 s
        Kind kind;
        std::uint32_t duration;
        Time64 end;
    };
    const Case cases[] = {
        // The recording goes on after the last event: the alarm stands to
        // its last frame.
        {true, 1000 + 5 * 90000, E, 0, 15 * kSecond},
        {false, 1000 + 5 * 90000, C, 5000, 15 * kSecond},
        // A frame before the last event does not shorten the alarm.
        {false, 1000, C, 2000, 12 * kSecond},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastFrame);
        edges(c.reportEdges);
        collector.addAlarmEvent(alarmEvent(7, 1000, 1, true));
        // Moves the last event to 12 s without opening a second alarm, so one record is expected
        // when the search ends.
        collector.addAlarmEvent(alarmEvent(8, 1000 + 2 * 90000, 0, false));
        // Removes the opening and the single event, so what is left comes from closeOpenAlarms
        // alone.
        cb.clear();
        collector.closeOpenAlarms(c.lastFrame);
        ASSERT_EQ(cb.alarmTexts.size(), 1u);
        EXPECT_EQ(cb.alarmTexts[0].record.kind, c.kind);
        EXPECT_EQ(cb.alarmTexts[0].record.durationMs, c.duration);
        EXPECT_EQ(collector.slot(7).end, c.end);
        EXPECT_FALSE(collector.slot(7).open);
    }
}

}  // namespace
