/*
 * Checks the time line that EffectManager builds from effects with a begin and an end: a sorted
 * list of segments, each holding the effects in force from its start to the start of the next. The
 * tests add effects and compare the line as text, then query it for colours, alarm events and
 * changes, and send it through its byte stream and its text dump. Ownership runs through all of
 * them: an effect that add accepts belongs to the manager, and one it refuses stays with the
 * caller.
 */
#include "common/overlay/effect_manager/effect_manager.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/ui/style/style.h"
#include "common/ui/style/style_testing.h"

namespace {

// Returns a new effect that the caller owns until a manager accepts it. The default colour is the
// exact red that alarmEventMask looks for.
EffectObjColor* colour(std::uint32_t id, Time64 begin, Time64 end, std::uint32_t object = 1, std::uint32_t event = 0,
                       std::uint32_t argb = 0xFFFF0000, std::uint8_t level = 2) {
    auto* e = new EffectObjColor;
    e->set(id, begin, end, level, Effect::kObjectColorCode);
    e->setObject(object, event);
    e->setColor(argb);
    return e;
}

// The line as "start{ID,ID}" per segment.
std::string line(const EffectManager& m) {
    std::string s;
    for (const auto& seg : m.segments()) {
        if (!s.empty()) s += " ";
        s += std::to_string(seg.start) + "{";
        for (std::size_t i = 0; i < seg.effects.size(); ++i) {
            if (i > 0) s += ",";
            s += std::to_string(seg.effects[i]->ID);
        }
        s += "}";
    }
    return s;
}

// Deletes the effect when add refuses it, because the manager then has not taken it over. After a
// false result the pointer must not be used again.
bool addOwned(EffectManager& m, Effect* e) {
    if (m.add(e)) return true;
    delete e;
    return false;
}

// An effect counts from its begin up to, but not including, its end: at 20 effect 1 is gone and an
// empty segment starts. Adding 12 to 15 splits the segment at 10 into three.
TEST(EffectManager, TimelineOfTheFirstEffects) {
    EffectManager m;
    ASSERT_TRUE(addOwned(m, colour(1, 10, 20)));  // E
    EXPECT_EQ(line(m), "10{1} 20{}");
    ASSERT_NE(m.segmentAt(10), nullptr);
    EXPECT_EQ(m.segmentAt(10)->effects.size(), 1u);
    EXPECT_TRUE(m.segmentAt(20)->effects.empty());
    EXPECT_EQ(m.segmentAt(9), nullptr);
    // The result is the number of segments that start at or before the time, so it is one past the
    // segment that holds it: 0 before the line, 1 at 10 and 2 at 25.
    EXPECT_EQ(m.findSegment(9), 0);
    EXPECT_EQ(m.findSegment(10), 1);
    EXPECT_EQ(m.findSegment(25), 2);

    ASSERT_TRUE(addOwned(m, colour(2, 12, 15)));  // F
    EXPECT_EQ(line(m), "10{1} 12{1,2} 15{1} 20{}");

    // Equal to E (type, level, ID): only where E is not.
    ASSERT_TRUE(addOwned(m, colour(1, 5, 25, 9)));
    // The neighbours 5{1} and 10{1} print alike but hold different effects with the same ID, so
    // they stay apart. The begin times checked next show which is which.
    EXPECT_EQ(line(m), "5{1} 10{1} 12{1,2} 15{1} 20{1} 25{}");
    EXPECT_EQ(m.segments()[0].effects[0]->beginTime, 5u);
    EXPECT_EQ(m.segments()[1].effects[0]->beginTime, 10u);
    EXPECT_EQ(m.segments()[4].effects[0]->beginTime, 5u);
    EXPECT_EQ(m.ownedCount(), 3u);

    ASSERT_TRUE(addOwned(m, colour(3, 1, 3)));  // G, before everything
    EXPECT_EQ(line(m), "1{3} 3{} 5{1} 10{1} 12{1,2} 15{1} 20{1} 25{}");
}

// A refused effect must leave no trace, neither a segment nor an owned entry. An empty span, a
// reversed one, a null pointer and a disabled manager all lead to that.
TEST(EffectManager, RefusedEffects) {
    EffectManager m;
    EXPECT_FALSE(addOwned(m, colour(1, 10, 10)));
    // A reversed span would put segments out of order.
    EXPECT_FALSE(addOwned(m, colour(1, 20, 10)));
    // On 51 bits: begin 2^51 + 5 is 5, after end 3.
    EXPECT_FALSE(addOwned(m, colour(1, (Time64{1} << 51) + 5, 3)));
    EXPECT_FALSE(m.add(nullptr));
    EXPECT_TRUE(m.segments().empty());
    m.setEnabled(false);
    EXPECT_FALSE(addOwned(m, colour(1, 10, 20)));
    EXPECT_EQ(m.ownedCount(), 0u);
}

TEST(EffectManager, AddIfNewAndEqualQueries) {
    EffectManager m;
    EffectObjColor e;
    e.set(4, 100, 200, 2, 32);
    EXPECT_TRUE(m.addIfNew(e));
    // The end time lies in the segment starting there, which is empty: the
    // copy is added, though it shows nowhere new.
    EXPECT_TRUE(m.addIfNew(e));
    EXPECT_EQ(line(m), "100{4} 200{}");
    EXPECT_EQ(m.ownedCount(), 2u);
    EffectObjColor later;
    later.set(4, 150, 199, 2, 32);
    // Both 150 and 199 lie in the segment that starts at 100 and holds an effect with this type,
    // level and ID.
    EXPECT_TRUE(m.hasEqual(later, -1));
    EXPECT_FALSE(m.addIfNew(later));
    EffectObjColor other;
    other.set(5, 150, 199, 2, 32);
    EXPECT_FALSE(m.hasEqual(other, -1));
    EXPECT_TRUE(m.addIfNew(other));
    m.setCurrentTime(120);
    // The line is now 100{4} 150{4,5} 199{4} 200{}. Times 120 and 160 fall in different segments,
    // while 120 and 140 share the first.
    EXPECT_TRUE(m.changedSince(160));
    EXPECT_FALSE(m.changedSince(140));
}

// During its span the effect gives its own colour and level. Afterwards the object is still known
// and gets the style's colour 81 with level 0, though no effect is found for it. An object without
// any effect, such as 8, gets no colour.
TEST(EffectManager, ObjectColours) {
    styleTesting::resetStyle();
    Style::setBackgroundColor(0x202020);
    const std::uint32_t ended = Style::color(81);
    EXPECT_EQ(ended, 0xFFF4808Bu);
    EffectManager m;
    ASSERT_TRUE(addOwned(m, colour(1, 100, 200, 7, 1, 0xFF00FF00, 3)));
    std::uint32_t argb = 0;
    std::uint8_t level = 9;
    m.setCurrentTime(150);
    EXPECT_TRUE(m.objectColor(7, &argb, &level));
    EXPECT_EQ(argb, 0xFF00FF00u);
    EXPECT_EQ(level, 3);
    ASSERT_NE(m.colorEffectFor(7), nullptr);
    m.setCurrentTime(300);
    EXPECT_TRUE(m.objectColor(7, &argb, &level));
    EXPECT_EQ(argb, ended);
    EXPECT_EQ(level, 0);
    EXPECT_EQ(m.colorEffectFor(7), nullptr);
    EXPECT_FALSE(m.objectColor(8, &argb, &level));
    m.setEnabled(false);
    EXPECT_FALSE(m.objectColor(7, &argb, &level));
}

// Event n sets bit n - 1 for n from 1 to 15, so events 1 and 15 give 0x0001 + 0x4000 = 0x4001.
// Events 0 and 16 fall outside, and event 4 is left out because its colour is not the exact red.
// Time 0 stands for the current time.
TEST(EffectManager, AlarmEventMask) {
    EffectManager m;
    ASSERT_TRUE(addOwned(m, colour(1, 100, 200, 1, 1)));
    ASSERT_TRUE(addOwned(m, colour(2, 100, 200, 2, 15)));
    ASSERT_TRUE(addOwned(m, colour(3, 100, 200, 3, 0)));
    ASSERT_TRUE(addOwned(m, colour(4, 100, 200, 4, 16)));
    ASSERT_TRUE(addOwned(m, colour(5, 100, 200, 5, 4, 0xFFEA0016)));  // not exactly red
    EXPECT_EQ(m.alarmEventMask(150), 0x4001);
    m.setCurrentTime(120);
    EXPECT_EQ(m.alarmEventMask(0), 0x4001);
    EXPECT_EQ(m.alarmEventMask(250), 0);
    EXPECT_EQ(m.alarmEventMask(50), 0);
}

TEST(EffectManager, SerialisedStream) {
    EffectManager m;
    ASSERT_TRUE(addOwned(m, colour(1, 100, 200)));
    auto* k = new EffectCounter;
    k->set(2, 100, 300, 0, 128);
    k->counterID = 3;
    ASSERT_TRUE(addOwned(m, k));
    auto* plainObject = new EffectObj;  // kept, but it cannot travel
    plainObject->set(3, 10, 20, 0, 0xFFFF);
    ASSERT_TRUE(addOwned(m, plainObject));
    const unsigned size = m.serializedSize();
    // 39 bytes for the colour effect, 35 for the counter and 4 for the zero header that ends the
    // stream. The plain object adds nothing.
    EXPECT_EQ(size, 4u + 39u + 35u);
    // Filled with 0xAA so that the zeros found at the end must have been written by serialize.
    std::vector<std::uint8_t> buffer(size, 0xAA);
    ASSERT_TRUE(m.serialize(buffer.data(), size));
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.end() - 4, buffer.end()), std::vector<std::uint8_t>(4, 0));
    EXPECT_FALSE(m.serialize(buffer.data(), size - 1));

    EffectManager copy;
    EXPECT_TRUE(copy.addRecords(buffer.data(), size));
    EXPECT_EQ(copy.ownedCount(), 2u);
    EXPECT_EQ(line(copy), "100{1,2} 200{2} 300{}");

    // Disabled: the zero header alone.
    m.setEnabled(false);
    std::vector<std::uint8_t> four(4, 0xAA);
    EXPECT_TRUE(m.serialize(four.data(), 4));
    EXPECT_EQ(four, std::vector<std::uint8_t>(4, 0));
    EXPECT_FALSE(m.serialize(four.data(), 3));
}

// The result tells whether the stream could be read up to its end header, not whether a record was
// accepted. A bad record of known length is skipped and gives true; a missing end header or a cut
// body gives false. The line and the owned count stay the same in each case.
TEST(EffectManager, DamagedRecordsChangeNothing) {
    EffectObjColor good;
    good.set(1, 100, 200, 2, 32);
    std::vector<std::uint8_t> record(39);
    ASSERT_EQ(good.encode(record.data(), 39), 39u);
    auto stream = [](std::vector<std::vector<std::uint8_t>> parts, bool end) {
        std::vector<std::uint8_t> s;
        for (auto& p : parts) s.insert(s.end(), p.begin(), p.end());
        if (end) s.insert(s.end(), 4, 0);
        return s;
    };
    std::vector<std::uint8_t> wrongType = record;
    wrongType[5] = 0x80;  // body type 0xFF80 under code 32
    std::vector<std::uint8_t> reversed(39);
    EffectObjColor back;
    back.set(1, 200, 100, 2, 32);
    // Encoding accepts the reversed span, so it is the reading side that has to turn it down.
    ASSERT_EQ(back.encode(reversed.data(), 39), 39u);
    // The header is a 16-bit code and a 16-bit body length. Here 0x10 announces 16 bytes, which
    // makes 20 with the header, while a colour effect needs a body of 35.
    std::vector<std::uint8_t> shortBody = {0x00, 0x20, 0x00, 0x10};
    shortBody.resize(20, 0);
    std::vector<std::uint8_t> clear = {0xFF, 0xFF, 0x00, 0x17};
    clear.resize(27, 0);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> data;
        bool result;
    };
    const std::vector<Case> cases = {
        {"body type differs", stream({wrongType}, true), true},
        {"reversed span", stream({reversed}, true), true},
        {"body too short for the class", stream({shortBody}, true), true},
        {"clear record skipped", stream({clear}, true), true},
        {"no end header", stream({wrongType}, false), false},
        {"cut body", stream({std::vector<std::uint8_t>(record.begin(), record.begin() + 30)}, false), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EffectManager m;
        ASSERT_TRUE(addOwned(m, colour(9, 10, 20)));
        const std::string before = line(m);
        EXPECT_EQ(m.addRecords(c.data.data(), static_cast<unsigned>(c.data.size())), c.result);
        EXPECT_EQ(line(m), before);
        EXPECT_EQ(m.ownedCount(), 1u);
    }
}

// Times count from the start of 2000 at 90000 a second, so 90000 prints as 00:00:01.000. The text
// depends on the time zone, which is why it is fixed first.
TEST(EffectManager, DumpText) {
    setenv("TZ", "UTC", 1);
    tzset();
    EffectManager m;
    ASSERT_TRUE(addOwned(m, colour(1, 90000, 180000, 7, 2)));
    std::ostringstream out;
    m.dump(out);
    EXPECT_EQ(out.str(),
              "Timestamp: 01.01.2000 00:00:01.000\n"
              "\ttype: 0x20 beginTime: 01.01.2000 00:00:01.000 endTime: 01.01.2000 00:00:02.000 ID: 0x1 level: 2 "
              "objID: 7 eventID: 2 color: 0xffff0000\n"
              "Timestamp: 01.01.2000 00:00:02.000\n");
    m.setEnabled(false);
    std::ostringstream off;
    m.dump(off);
    // Searching backwards from position 0 can match only at the start, so this checks how the text
    // begins and leaves the rest open.
    EXPECT_EQ(off.str().rfind("EffectManager disabled\n", 0), 0u);
}

// Old segments and their effects have to be dropped as new ones arrive, or the 10800 effects added
// here would all stay.
TEST(EffectManager, TheLineStaysBoundedOverALongSession) {
    EffectManager m;
    // One alarm a second for three hours, each lasting two seconds.
    const Time64 s = kTicksPerSecond;
    for (Time64 i = 0; i < 3 * 3600; ++i) ASSERT_TRUE(addOwned(m, colour(static_cast<std::uint32_t>(i), i * s, i * s + 2 * s)));
    // Only about the last hour is kept.
    EXPECT_LT(m.segments().size(), 3700u * 2);
    EXPECT_LT(m.ownedCount(), 3700u);
    EXPECT_GT(m.ownedCount(), 3500u);
    EXPECT_GE(m.segments().front().start + EffectManager::kHorizon + 2 * s, m.segments().back().start);
    // Recent answers are unchanged.
    const Time64 t = (3 * 3600 - 10) * s + s / 2;
    const auto* seg = m.segmentAt(t);
    ASSERT_NE(seg, nullptr);
    EXPECT_EQ(seg->effects.size(), 2u);
}

// The boundaries at 15 and 20 would separate segments that hold the very same effect, so they are
// removed. The second effect shows nowhere but is still owned, hence the count of 2.
TEST(EffectManager, EqualNeighboursAreMerged) {
    EffectManager m;
    ASSERT_TRUE(addOwned(m, colour(1, 10, 30)));
    // Equal to the first and inside it: no new boundary stays.
    ASSERT_TRUE(addOwned(m, colour(1, 15, 20)));
    EXPECT_EQ(line(m), "10{1} 30{}");
    EXPECT_EQ(m.ownedCount(), 2u);
}

}  // namespace
