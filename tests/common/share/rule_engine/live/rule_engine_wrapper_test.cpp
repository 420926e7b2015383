/*
 * Feeds camera packets of tagged metadata through a live chain and compares what reaches a
 * recording sink. Packets are held until one with the marker ends the frame; then they leave
 * together, with state tags, rule events and the configuration's hash added at the end and
 * generated camera tags stripped. Whether rules are configured, enabled or dropped decides how
 * much of this happens, so many tests run the same input under different settings. The helper take
 * hands over the sink's packets and empties it, which keeps frames apart. Expected output is
 * mostly written as id/length pairs, such as 5/2 for tag 5 with two bytes.
 */
#include "common/share/rule_engine/live/rule_engine_wrapper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/foundation/big_endian.h"
#include "common/foundation/md5.h"
#include "common/foundation/trace_log_testing.h"
#include "common/share/vcd/metadata/layer_tag_writers.h"
#include "common/share/evtmgr/wrapper_events.h"
#include "common/share/rule_engine/live/rule_engine_manager.h"
#include "common/share/vcd/scene/world_state_fakes.h"
#include "common/share/vcd/world/world_state.h"
#include "live_wrapper_support.h"

namespace {

using namespace livetest;

class LiveWrapper : public LiveChainTest {};

TEST_F(LiveWrapper, OverlongDataGivesNoOutputAndNoError) {
    // The first two bytes are a well-formed RTP start: 0x80 for version 2, then the marker bit
    // over payload type 98. So it is the length alone that keeps this packet from ending a frame.
    Bytes big(1501, 0);
    big[0] = 0x80;
    big[1] = 0x80 | 98;  // marker
    feed(big);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(traceLogTest::captured(), "");
    EXPECT_FALSE(wrapper().frameComplete());
}

TEST_F(LiveWrapper, ConfigurationsAreReadFromACopy) {
    // Version word 0 stands for the current version; the caller's bytes stay.
    Bytes config = emptyConfig();
    // The zeros must be replaced in the stored copy only. There the version word sits at offset 4,
    // behind the storing tag's own header.
    config[0] = config[1] = config[2] = config[3] = 0;
    const Bytes before = config;
    ASSERT_TRUE(configure(config));
    EXPECT_EQ(config, before);
    const C_VCDTagPacket2048& stored = wrapper().manager()->configurationTag();
    ASSERT_EQ(stored.length(), config.size() + 4);
    EXPECT_EQ(bigEndian::load32(stored.data() + 4), kVersion);

    // Three bytes cannot hold even the version word, and a null pointer is refused whatever length
    // comes with it.
    const Bytes three{0, 0, 0};
    EXPECT_FALSE(chain->configure(three.data(), 3));
    EXPECT_FALSE(chain->configure(nullptr, 8));

    // A failing script: the text comes back through lastError, not the buffer.
    Bytes bad = scriptConfig("this is no script;\n");
    const Bytes badBefore = bad;
    EXPECT_FALSE(configure(bad));
    EXPECT_EQ(bad, badBefore);
    EXPECT_NE(std::string(chain->lastError()), "");
    EXPECT_EQ(wrapper().manager()->ruleEngine(), nullptr);
    // A success after the failure must also empty the error text, or a caller would go on reading
    // the old one.
    ASSERT_TRUE(configure(emptyConfig()));
    EXPECT_STREQ(chain->lastError(), "");
}

// Tag 60 is the last tag of the frame: one zero byte and the 16 bytes of the digest, 17 in all.
TEST_F(LiveWrapper, EveryFrameEndsWithTheConfigHash) {
    struct Case {
        const char* name;
        Bytes config;
    };
    const std::string script = "external Event #1 := Appeared;\n";
    const Case cases[] = {{"no script", emptyConfig()}, {"script", scriptConfig(script)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(configure(c.config));
        // Stays all zero for the configuration without a script, which is what the tag must carry
        // then.
        std::uint8_t expected[16] = {};
        // A script makes the configuration longer than 12 bytes: version, script tag header and
        // end tag already take that many. The header lies at offsets 4 to 7, with the payload
        // length in its last two bytes, so the length is read at 6 and the payload starts at 8.
        if (c.config.size() > 12) {
            // The digest of the whole script tag payload (from offset 8).
            md5Digest(c.config.data() + 8, bigEndian::load16(c.config.data() + 6), Md5Digest(expected));
        }
        // The second frame shows that the hash comes with every frame and not just with the first
        // one after configuring.
        for (int f = 0; f < 2; ++f) {
            frame(3600 * f);
            const std::vector<Bytes> out = take();
            ASSERT_EQ(out.size(), 1u);
            const std::vector<Tag> tags = tagsOf(out[0]);
            ASSERT_FALSE(tags.empty());
            EXPECT_EQ(tags.back().id(), 60);
            ASSERT_EQ(tags.back().payload.size(), 17u);
            EXPECT_EQ(tags.back().payload[0], 0);
            EXPECT_EQ(Bytes(tags.back().payload.begin() + 1, tags.back().payload.end()),
                      Bytes(expected, expected + 16));
        }
    }
}

// Nothing leaves before the marker, and the added tags go into the last queued packet, not into a
// packet of their own. The camera's sequence numbers 70 and 71 are replaced by 0 and 1.
TEST_F(LiveWrapper, AFrameWithRulesGetsStateTagsAndMarksItsLastPacket) {
    ASSERT_TRUE(configure(emptyConfig()));
    packet(900, false, {{VCD_FrameInfoTag, frameInfo()}}, 70);
    EXPECT_TRUE(take().empty());
    packet(900, true, {{VCD_TrajectoryTag, {1, 2, 3}}}, 71);
    const std::vector<Bytes> out = take();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(tagList(out[0]), "1/6");
    EXPECT_EQ(tagList(out[1]), "6/3 5/2 2/2 60/17");
    EXPECT_FALSE(markerOf(out[0]));
    EXPECT_TRUE(markerOf(out[1]));
    EXPECT_EQ(sequenceOf(out[0]), 0);
    EXPECT_EQ(sequenceOf(out[1]), 1);
}

// The camera's tags 5 and 2 keep their places and no second pair is appended, so the tag list
// looks the same as that of a frame without them.
TEST_F(LiveWrapper, CameraStateTagsSuppressTheGeneratedOnes) {
    ASSERT_TRUE(configure(emptyConfig()));
    frame(900, {}, {{VCD_EventStateTag, {0x80, 0}}, {VCD_AlarmFlagsTag, {0, 0}}});
    const std::vector<Bytes> out = take();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(tagList(out[0]), "1/6 5/2 2/2 60/17");
    // The camera's event-state bit is not a rule's: the rewrite clears it.
    EXPECT_EQ(tagsOf(out[0])[1].payload, (Bytes{0, 0}));
}

TEST_F(LiveWrapper, GeneratedCameraTagsAreRelabelledOrCutWhileRulesRun) {
    const Bytes event(12, 1);
    const Bytes counter{1, 2, 0, 0, 0, 5};
    struct Case {
        const char* name;
        bool enabled;
        Tags more;
        const char* expected;
    };
    // Tags 17 and 38 from the camera would be taken for rule output. In front of another tag they
    // keep place and length and only their id becomes 9; at the end of the packet they are cut
    // off. While the rules are disabled they pass unchanged, and neither state tags nor the hash
    // are added.
    const Case cases[] = {
        {"inside", true, {{17, event}, {38, counter}, {6, {1}}}, "1/6 9/12 9/6 6/1 5/2 2/2 60/17"},
        {"at the end", true, {{6, {1}}, {17, event}, {38, counter}}, "1/6 6/1 5/2 2/2 60/17"},
        {"disabled", false, {{6, {1}}, {17, event}, {38, counter}}, "1/6 6/1 17/12 38/6"},
    };
    ASSERT_TRUE(configure(emptyConfig()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chain->enableRuleEngine(c.enabled);
        frame(900, {}, c.more);
        const std::vector<Bytes> out = take();
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(tagList(out[0]), c.expected);
    }
}

// One tag as it stands in a packet, fragment bits as given.
Bytes tagUnit(std::uint16_t id, const Bytes& payload, bool continuation = false, bool more = false) {
    // The builder gets no RTP header here, so the result is a bare tag that rtpPacket can string
    // together with others. With both fragment bits false it is a whole tag.
    vcdtest::PacketBuilder b;
    b.fragment(id, payload, 0, continuation, more);
    return b.bytes();
}

Bytes rtpPacket(std::uint16_t sequence, std::uint32_t time, bool marker, const std::vector<Bytes>& units,
                std::uint8_t payloadType = 98) {
    vcdtest::RtpHeader h;
    h.sequence = sequence;
    h.timestamp = time;
    h.marker = marker;
    h.payloadType = payloadType;
    vcdtest::PacketBuilder b(h);
    for (const Bytes& u : units) b.raw(u);
    return b.bytes();
}

// What a world state shows of the packets it took.
std::string worldAccount(const C_VCDWorldState& world, const std::vector<C_EventKIV>& events) {
    // Puts the state and the events seen into one string, so that two worlds can be compared at
    // once and a failure prints both. Objects are looked up by the ids 1 to 6 although the cases
    // use only 1 to 3, so a wrongly made object close by would show as well.
    std::string out = std::to_string(world.width()) + "x" + std::to_string(world.height()) + " t" +
                      std::to_string(world.currentTime()) + " flags " + std::to_string(world.alarmFlags()) +
                      " most objects " + std::to_string(world.maxFrameObjectTags()) + ":";
    for (const C_EventKIV& e : events) {
        out += " " + std::to_string(e.type) + "/" + std::to_string(e.objectId) + "@" + std::to_string(e.box[0]) +
               "," + std::to_string(e.box[1]);
    }
    for (std::uint32_t id = 1; id <= 6; ++id) {
        if (const C_VCDObjectState* o = world.getObject(id)) {
            out += " #" + std::to_string(id) + "[" + std::to_string(o->left) + "," + std::to_string(o->right) + " " +
                   std::to_string(o->trajectoryCount) + "]";
        }
    }
    return out;
}

// The wrapper's world state reads each packet's tags on the walk that
// strips it, handing fragments, damaged tails and packets its decoder is
// not ready for to the decoder: it must end as a world state fed the
// stripped packets does.
TEST_F(LiveWrapper, TheWorldStateReadsTheStrippedPacketsOnTheStripWalk) {
    const Bytes fi = tagUnit(VCD_FrameInfoTag, frameInfo());
    const Bytes small = tagUnit(VCD_FrameInfoTag, frameInfo(352, 288));
    const Bytes o1 = tagUnit(VCD_ObjectPropTag, objectRecord(1, 100, 50));
    const Bytes o1b = tagUnit(VCD_ObjectPropTag, objectRecord(1, 140, 60));
    const Bytes o3 = tagUnit(VCD_ObjectPropTag, objectRecord(3, 300, 200));
    const Bytes record2 = objectRecord(2, 500, 400);
    // The cut after 7 bytes leaves neither part readable on its own; the object exists only if the
    // two parts are joined.
    const Bytes head2(record2.begin(), record2.begin() + 7);
    const Bytes tail2(record2.begin() + 7, record2.end());
    const Bytes o2 = tagUnit(VCD_ObjectPropTag, record2);
    const Bytes o2first = tagUnit(VCD_ObjectPropTag, head2, false, true);
    const Bytes o2rest = tagUnit(VCD_ObjectPropTag, tail2, true, false);
    const Bytes alarm = tagUnit(VCD_AlarmFlagsTag, {0x80, 0x00});
    const Bytes event = tagUnit(17, Bytes(12, 1));
    const Bytes eventFirst = tagUnit(17, Bytes(5, 1), false, true);
    const Bytes eventRest = tagUnit(17, Bytes(7, 1), true, false);
    const Bytes counter = tagUnit(38, {1, 2, 0, 0, 0, 5});
    const Bytes cutShort = {0x00, 0x06, 0x00, 0x40, 1, 2, 3};  // claims 64 bytes
    struct Case {
        const char* name;
        std::vector<Bytes> packets;
    };
    // No case states an expected result. The reference world decides it, so what is tested is that
    // both ways agree, also where fragments are lost. In the gap cases the sequence number jumps
    // from 1 to 5 or to 9.
    const Case cases[] = {
        {"whole tags", {rtpPacket(1, 900, true, {fi, o1, o2, alarm}), rtpPacket(2, 4500, true, {fi, o1b})}},
        {"generated tags before, between and after",
         {rtpPacket(1, 900, true, {event, fi, o1, counter, o2, event}), rtpPacket(2, 4500, true, {counter, fi, o1b})}},
        {"an object over two packets",
         {rtpPacket(1, 900, false, {fi, o1, o2first}), rtpPacket(2, 900, true, {o2rest, o3}),
          rtpPacket(3, 4500, true, {fi, o1b, o2})}},
        {"a generated tag over two packets",
         {rtpPacket(1, 900, false, {fi, o1, eventFirst}), rtpPacket(2, 900, true, {eventRest, o3}),
          rtpPacket(3, 4500, true, {fi, eventFirst, o2})}},
        {"a fragment first", {rtpPacket(1, 900, false, {o2first}), rtpPacket(2, 900, true, {o2rest, fi, o1})}},
        {"a damaged tail", {rtpPacket(1, 900, true, {fi, o1, cutShort}), rtpPacket(2, 4500, true, {fi, o1b, o3})}},
        {"a gap while a fragment waits",
         {rtpPacket(1, 900, false, {fi, o1, o2first}), rtpPacket(5, 900, true, {o2rest, o3}),
          rtpPacket(6, 4500, true, {fi, o1b})}},
        {"a gap between whole packets", {rtpPacket(1, 900, true, {fi, o1}), rtpPacket(9, 4500, true, {fi, o1b, o3})}},
        {"only generated tags",
         {rtpPacket(1, 900, true, {event, counter}), rtpPacket(2, 4500, true, {fi, o1}),
          rtpPacket(3, 8100, true, {counter})}},
        {"frames ending in a packet of only generated tags",
         {rtpPacket(1, 900, false, {fi, o1, o3}), rtpPacket(2, 900, true, {event}),
          rtpPacket(3, 4500, false, {fi, o3}), rtpPacket(4, 4500, true, {counter, event}),
          rtpPacket(5, 1804500, false, {fi, o3}), rtpPacket(6, 1804500, true, {counter})}},
        {"another payload type", {rtpPacket(1, 900, true, {fi, o1}, 96), rtpPacket(2, 4500, true, {fi, o3})}},
        {"another frame size", {rtpPacket(1, 900, true, {fi, o1}), rtpPacket(2, 4500, true, {small, o1b, alarm})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new chain and a new reference world for each case, so no object or waiting fragment is
        // carried over. The chain is not configured: stripping and the world state work without
        // rules.
        C_VCDRuleEngineChain live;
        ASSERT_TRUE(live.valid());
        EventRecorder seen;
        live.wrapper()->setWorldEventObserver(&seen);
        World reference;
        ASSERT_TRUE(reference.ready());
        for (const Bytes& p : c.packets) {
            live.processKivData(p.data(), static_cast<std::uint32_t>(p.size()));
            // The reference way works in two separate steps: strip the whole packet first, then
            // let another world's decoder read the result.
            C_RTPPacket stripped;
            ASSERT_TRUE(stripped.assign(p.data(), static_cast<std::uint32_t>(p.size())));
            stripGeneratedTags(stripped);
            // A packet left empty is not read, but its marker ends the frame.
            if (stripped.payloadLength() != 0 || stripped.marker()) {
                reference.ws->processRTPPacket(stripped.data(), stripped.length());
            }
        }
        EXPECT_EQ(worldAccount(*live.worldState(), seen.events), worldAccount(*reference.ws, reference.events.events));
    }
}

// Running rules number the packets themselves, while disabled rules let the camera's numbers
// through without using up any of their own.
TEST_F(LiveWrapper, SequenceNumbersCountWhileRulesRunAndPassWhenDisabled) {
    ASSERT_TRUE(configure(emptyConfig()));
    std::uint32_t expected = 0;
    // More than 65536 frames, so the 16-bit number wraps to 0 and is seen going on to 3. The input
    // always says 500, so no number can come from the camera.
    for (std::uint32_t f = 0; f < 65540; ++f) {
        packet(f, true, {{VCD_TrajectoryTag, {1}}}, 500);
        const std::vector<Bytes> out = take();
        ASSERT_EQ(out.size(), 1u);
        ASSERT_EQ(sequenceOf(out[0]), expected & 0xFFFF) << f;
        ++expected;
    }
    chain->enableRuleEngine(false);
    // The values neither rise nor follow each other, which shows that they are passed on as they
    // come.
    for (std::uint16_t s : {std::uint16_t{7}, std::uint16_t{3}, std::uint16_t{65535}}) {
        packet(1, true, {{VCD_TrajectoryTag, {1}}}, s);
        const std::vector<Bytes> out = take();
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(sequenceOf(out[0]), s);
        EXPECT_EQ(tagList(out[0]), "6/1");
    }
    // The operator's reset restarts the numbering, the chain's does not.
    chain->enableRuleEngine(true);
    chain->reset();
    packet(1, true, {{VCD_TrajectoryTag, {1}}});
    // The count goes on at 65540 & 0xFFFF = 4, as if the three disabled packets had not been
    // there.
    EXPECT_EQ(sequenceOf(take().at(0)), expected & 0xFFFF);
    wrapper().reset();
    packet(1, true, {{VCD_TrajectoryTag, {1}}});
    EXPECT_EQ(sequenceOf(take().at(0)), 0);
}

// The marker arrives on a packet without payload, which is not passed on itself, so the frame's
// end must be moved to the packet already queued. On this way the hash is added, although a
// disabled frame whose last packet has tags gets none.
TEST_F(LiveWrapper, ADisabledFrameEndingInAnEmptyPacketStillEnds) {
    ASSERT_TRUE(configure(emptyConfig()));
    chain->enableRuleEngine(false);
    packet(100, false, {{VCD_TrajectoryTag, {1}}}, 9);
    EXPECT_TRUE(take().empty());
    packet(100, true, {}, 10);
    const std::vector<Bytes> out = take();
    // The queued packet gets the frame's end: its marker and the hash tag.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(tagList(out[0]), "6/1 60/17");
    EXPECT_EQ(sequenceOf(out[0]), 9);
    EXPECT_TRUE(markerOf(out[0]));
}

// Events of frames while the rules are off run no rule: not at the end of
// such a frame, nor later when the rules are on again.
TEST_F(LiveWrapper, EventsWhileTheRulesAreOffRunNoRule) {
    // Both endings are run because an empty last packet and one with tags are finished in
    // different ways, and an event could be left waiting on either.
    for (const bool emptyEnd : {true, false}) {
        SCOPED_TRACE(emptyEnd ? "frame ends in an empty packet" : "frame ends in a packet with tags");
        ASSERT_TRUE(configure(scriptConfig("external Event #1 := Appeared;\n")));
        chain->enableRuleEngine(false);
        packet(900, false, {{VCD_FrameInfoTag, frameInfo()}, {VCD_ObjectPropTag, objectRecord(1, 100, 50)}});
        if (emptyEnd) {
            packet(900, true, {});
        } else {
            packet(900, true, {{VCD_TrajectoryTag, {1}}});
        }
        EXPECT_EQ(findTag(allTags(take()), 17), nullptr);
        chain->enableRuleEngine(true);
        // Object 1 is already known from the frame before, so moving it is no new appearance. A
        // tag 17 here could only come from an event kept from the disabled frame.
        frame(4500, {objectRecord(1, 140, 60)});
        const std::vector<Tag> tags = allTags(take());
        EXPECT_EQ(findTag(tags, 17), nullptr);
        // A new object still raises its rule.
        frame(8100, {objectRecord(1, 150, 60), objectRecord(2, 300, 200)});
        EXPECT_NE(findTag(allTags(take()), 17), nullptr);
        chain->reset();
    }
}

TEST_F(LiveWrapper, AChangedFrameSizeResizesTheWorldAndRebuildsTheRules) {
    ASSERT_TRUE(configure(scriptConfig("external Event #1 := Appeared;\n")));
    frame(0);
    take();
    ASSERT_EQ(world().width(), 704);
    ASSERT_NE(wrapper().manager()->ruleEngine(), nullptr);
    // The log starts afresh here so that the messages of the configuration and of the first frame
    // are not counted.
    traceLogTest::reset();
    traceLogTest::capture();
    // Two frames with the new size: the first has to resize and rebuild, the second must find
    // nothing left to do.
    packet(3600, true, {{VCD_FrameInfoTag, frameInfo(640, 480)}});
    packet(7200, true, {{VCD_FrameInfoTag, frameInfo(640, 480)}});
    const std::string log = traceLogTest::captured();
    const std::string warning = "WARNING: width (704 != 640) or height (576 != 480)\n ";
    EXPECT_EQ(log.substr(0, warning.size()), warning);
    // The log begins with the warning, so searching from position 1 finds only a second one.
    EXPECT_EQ(log.find("WARNING", 1), std::string::npos);
    // One rebuild of the script's rules.
    const std::string rebuilt = "rule engine: parsing, create RuleEngine";
    ASSERT_NE(log.find(rebuilt), std::string::npos);
    // The inner find gives the first rebuild, and the outer one looks for another from one
    // character further on.
    EXPECT_EQ(log.find(rebuilt, log.find(rebuilt) + 1), std::string::npos);
    EXPECT_EQ(world().width(), 640);
    EXPECT_EQ(world().height(), 480);
    EXPECT_NE(wrapper().manager()->ruleEngine(), nullptr);
    EXPECT_EQ(take().size(), 2u);
}

// Rule output as the rule engine delivers it.
struct RuleEventCase {
    const char* name;
    bool system;
    std::uint32_t flags;
    std::uint32_t id;
    std::uint32_t stateBits;  // of the frame
    int tag;                  // generated tag, -1 none
};

// A rule event goes straight into the wrapper's sink, as if an engine had sent it, because the
// empty configuration has no rules of its own that could add bits or tags.
TEST_F(LiveWrapper, RuleEventsBecomeStateBitsAndTags) {
    // In the range from 0x20000 the low part n sets bit n - 1, for n up to 16: 0x20003 gives 0x4
    // and 0x20010 gives 0x8000, while 0x20011 is past the last bit and gives only a tag. Flag 1
    // makes the event reported; with flag 2 alone it leaves neither a bit nor a tag.
    const RuleEventCase cases[] = {
        {"reported state 3", false, 1, 0x20003, 0x4, 17},
        {"reported 17: no state", false, 1, 0x20011, 0, 17},
        {"reported state 16", false, 1, 0x20010, 0x8000, 17},
        {"other range", false, 1, 0x30003, 0, 17},
        {"counted only", false, 2, 0x20003, 0, -1},
        {"no flags", false, 0, 0x20003, 0, -1},
        {"system event", true, 1, 0x20002, 0x2, 16},
    };
    ASSERT_TRUE(configure(emptyConfig()));
    for (const RuleEventCase& c : cases) {
        SCOPED_TRACE(c.name);
        packet(500, false, {{VCD_FrameInfoTag, frameInfo()}});
        C_EventKIV kiv;
        C_EventSystem system;
        // The cast gives both branches the same base type as lvalues, so e refers to the chosen
        // event itself and not to a sliced copy. The other event is filled in below but never
        // sent.
        C_Event& e = c.system ? static_cast<C_Event&>(system) : kiv;
        e.flags = c.flags;
        e.type = c.id;
        e.time = 480;
        e.startTime = 470;
        kiv.objectId = 33;
        system.value = 44;
        wrapper().ruleEventSink()->processEvent(&e);
        EXPECT_EQ(wrapper().eventStateFlags(), c.stateBits);
        packet(500, true, {});
        const std::vector<Tag> tags = allTags(take());
        const Tag* eventState = findTag(tags, 5);
        ASSERT_NE(eventState, nullptr);
        // The tag holds the states in mirrored order, with state 1 in the highest bit. The word
        // 0x4 has two trailing zeros, so 0x8000 >> 2 = 0x2000 is expected. Zero is handled apart
        // because __builtin_ctz is undefined for it.
        const std::uint16_t expectedState = static_cast<std::uint16_t>(
            c.stateBits == 0 ? 0 : 0x8000u >> __builtin_ctz(c.stateBits));
        EXPECT_EQ(bigEndian::load16(eventState->payload.data()), expectedState);
        const Tag* made = c.tag < 0 ? nullptr : findTag(tags, static_cast<std::uint16_t>(c.tag));
        if (c.tag < 0) {
            EXPECT_EQ(findTag(tags, 16), nullptr);
            EXPECT_EQ(findTag(tags, 17), nullptr);
        } else {
            ASSERT_NE(made, nullptr);
            ASSERT_EQ(made->payload.size(), 12u);
            // The tag carries the start time 470 and not the event's time 480. Behind the type
            // comes the object id or, for a system event, its value.
            EXPECT_EQ(bigEndian::load32(made->payload.data()), 470u);
            EXPECT_EQ(bigEndian::load32(made->payload.data() + 4), c.id);
            EXPECT_EQ(bigEndian::load32(made->payload.data() + 8), c.system ? 44u : 33u);
        }
    }
}

TEST_F(LiveWrapper, RuleEventState3GivesEventStatePayload2000) {
    ASSERT_TRUE(configure(emptyConfig()));
    packet(500, false, {{VCD_FrameInfoTag, frameInfo()}, {VCD_EventStateTag, {0, 0}}});
    C_EventKIV e;
    e.flags = 1;
    e.type = 0x20003;
    wrapper().ruleEventSink()->processEvent(&e);
    packet(500, true, {});
    const std::vector<Bytes> out = take();
    ASSERT_EQ(out.size(), 1u);
    // The camera's own EventState tag is rewritten; none is added.
    EXPECT_EQ(tagList(out[0]), "1/6 5/2 17/12 2/2 60/17");
    EXPECT_EQ(tagsOf(out[0])[1].payload, (Bytes{0x20, 0x00}));
    // AlarmFlags bit 0 stands for any event state.
    EXPECT_EQ(tagsOf(out[0])[3].payload, (Bytes{0x80, 0x00}));
    // The low part is the event state word with bit 0x4 for state 3, and the top bit is the first
    // bit of the AlarmFlags tag.
    EXPECT_EQ(wrapper().alarmWord(), 0x80000004u);
}

// Each event takes 4 + 12 = 16 bytes, so 200 of them need 3200. With at most 1436 bytes in a
// packet, three packets are needed.
TEST_F(LiveWrapper, TagsBeyondTheLastPacketsRoomGoToFreshPooledPackets) {
    ASSERT_TRUE(configure(emptyConfig()));
    packet(4321, false, {{VCD_FrameInfoTag, frameInfo()}});
    for (std::uint32_t i = 0; i < 200; ++i) {
        C_EventKIV e;
        e.flags = 1;
        // Types from 0x30000 up lie outside the range of the states, so the events give tags but
        // no state bits.
        e.type = 0x30000 + i;
        wrapper().ruleEventSink()->processEvent(&e);
    }
    packet(4321, true, {});
    const std::vector<Bytes> out = take();
    ASSERT_EQ(out.size(), 3u);  // the camera's packet and two pooled ones
    std::uint32_t events = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_LE(out[i].size(), 1436u);
        // Pooled packets must look like part of the camera's frame: its timestamp, consecutive
        // numbers, and the marker on the very last packet only.
        EXPECT_EQ(markerOf(out[i]), i + 1 == out.size());
        EXPECT_EQ(timestampOf(out[i]), 4321u);
        EXPECT_EQ(sequenceOf(out[i]), i);
        for (const Tag& t : tagsOf(out[i])) events += t.id() == 17 ? 1 : 0;
    }
    EXPECT_EQ(events, 200u);
    // Once handed out, every packet is back in the pool. A smaller count would mean that one was
    // kept, and the pool would shrink with each frame.
    EXPECT_EQ(wrapper().merger()->freeCount(), C_SimpleVCDTagpacketMerger::poolSize);
}

// Event #2 sets bit 0x2, so the state flags tell when the rule ran: at once between frames, but
// only at the marker within a frame.
TEST_F(LiveWrapper, OutsideEventsWaitForTheEndOfTheFrame) {
    ASSERT_TRUE(configure(scriptConfig("external Event #2 := Appeared;\n")));
    C_EventKIV appeared;
    appeared.type = C_VCDWorldState::EVENT_OBJECT_CREATED;
    appeared.objectId = 5;
    // Between frames: straight to the rules, whose tag waits for the frame.
    wrapper().processEvent(&appeared);
    EXPECT_EQ(wrapper().eventStateFlags(), 0x2u);
    frame(100);
    std::vector<Tag> tags = allTags(take());
    EXPECT_NE(findTag(tags, 17), nullptr);
    // Within a frame: queued, then handled at its end.
    packet(200, false, {{VCD_FrameInfoTag, frameInfo()}});
    wrapper().processEvent(&appeared);
    EXPECT_EQ(wrapper().eventStateFlags(), 0u);
    packet(200, true, {});
    EXPECT_EQ(wrapper().eventStateFlags(), 0x2u);
    tags = allTags(take());
    const Tag* event = findTag(tags, 17);
    ASSERT_NE(event, nullptr);
    // The script's event number is added to 0x20000, so Event #2 is reported as 0x20002.
    EXPECT_EQ(bigEndian::load32(event->payload.data() + 4), 0x20002u);
}

// Events beyond the queue's room within a frame are dropped, and traced.
TEST_F(LiveWrapper, AnEventTheFullQueueCannotTakeIsTraced) {
    ASSERT_TRUE(configure(scriptConfig("external Event #2 := Appeared;\n")));
    C_EventKIV appeared;
    appeared.type = C_VCDWorldState::EVENT_OBJECT_CREATED;
    appeared.objectId = 5;
    packet(200, false, {{VCD_FrameInfoTag, frameInfo()}});
    traceLogTest::reset();
    traceLogTest::capture();
    // One event more than the buffer could hold even if it stored nothing but the events, so at
    // the latest the last one finds no room.
    const std::uint32_t events = C_EventQueue::bufferSize / sizeof appeared + 1;
    for (std::uint32_t i = 0; i < events; ++i) wrapper().processEvent(&appeared);
    EXPECT_NE(traceLogTest::captured().find("RuleEngineWrapper: event queue full, event dropped\n"), std::string::npos);
    traceLogTest::reset();
    packet(200, true, {});
}

// The states are set on the world's object directly, and the configuration has no rules, so the
// flags in the packet can only come from the world state.
TEST_F(LiveWrapper, ObjectFlagsCarryTheObjectsStatesAndAreClearedElsewhere) {
    ASSERT_TRUE(configure(emptyConfig()));
    frame(0, {objectRecord(7, 100, 100), objectRecord(8, 200, 100)});
    take();
    C_VCDObjectState* seven = world().getObject(7);
    ASSERT_NE(seven, nullptr);
    world().setEventState(seven, 2, true);
    frame(3600, {objectRecord(7, 101, 100), objectRecord(8, 201, 100)});
    std::vector<Tag> tags = allTags(take());
    std::vector<std::uint8_t> flags;
    for (const Tag& t : tags) {
        // The flag byte follows the four bytes of the object's id.
        if (t.id() == VCD_ObjectPropTag) flags.push_back(t.payload.at(4));
    }
    // Bit 6: a state now; bit 7: one in the object's history.
    EXPECT_EQ(flags, (std::vector<std::uint8_t>{0xC0, 0x00}));
    // Writing the frame uses up both the state and its history. Without the clearing, the flags
    // would appear again in the next frame although nothing raised them.
    EXPECT_EQ(world().objectEventState(seven), 0);
    EXPECT_EQ(world().objectEventStateHistory(seven), 0);
    frame(7200, {objectRecord(7, 102, 100)});
    tags = allTags(take());
    ASSERT_NE(findTag(tags, VCD_ObjectPropTag), nullptr);
    EXPECT_EQ(findTag(tags, VCD_ObjectPropTag)->payload.at(4), 0x00);
}

// Running rules own bits 6 and 7 of an object's flags and clear what the camera put there: 0xC3 &
// 0x3F = 0x03. In the other two settings the byte and the camera's sequence number 40 stay as they
// came.
TEST_F(LiveWrapper, OnlyRunningRulesPatchThePackets) {
    ASSERT_TRUE(configure(emptyConfig()));
    // The camera's own bits 6 and 7 of an object without states.
    const Bytes flagged = objectRecord(8, 200, 100, 10, 20, 0xC3);
    ASSERT_EQ(flagged.at(4), 0xC3);
    struct Case {
        const char* name;
        bool enabled;
        bool drop;  // the rule engine is dropped first
        const char* tags;
        std::uint8_t flags;
        std::uint16_t sequence;
    };
    // The case that drops the engine has to be last, because nothing in the loop builds it again.
    // It still gets the hash tag, which the disabled frame does not.
    const Case cases[] = {
        {"rules run", true, false, "1/6 4/30 5/2 2/2 60/17", 0x03, 0},
        {"disabled", false, false, "1/6 4/30", 0xC3, 40},
        {"no rule engine", true, true, "1/6 4/30 60/17", 0xC3, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chain->enableRuleEngine(c.enabled);
        if (c.drop) wrapper().dropRuleEngine();
        frame(100, {flagged}, {}, 40);
        const std::vector<Bytes> out = take();
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(tagList(out[0]), c.tags);
        EXPECT_EQ(tagsOf(out[0]).at(1).payload.at(4), c.flags);
        EXPECT_EQ(sequenceOf(out[0]), c.sequence);
        // The world state sees the packets either way.
        EXPECT_NE(world().getObject(8), nullptr);
    }
}

TEST_F(LiveWrapper, APacketHandedOutIsPlainOnlyWithWholeTagsAndNoRuleEvent) {
    // Lets the recording sink ask the wrapper, for each packet it receives, whether that packet is
    // being handed out as plain.
    sink.wrapper = &wrapper();
    // Read apart from the wrapper: whole tags to the packet's end, none 16 or 17.
    auto wholeWithoutRuleEvents = [](const Bytes& p) {
        // Starts behind the 12-byte RTP header; the packets of this test have no extension.
        std::size_t at = 12;
        while (p.size() - at >= 4) {
            const std::uint32_t h = bigEndian::load32(p.data() + at);
            const std::size_t n = h & VCD_TAG_MAX_LENGTH;
            const std::uint32_t id = (h >> 16) & VCD_TAG_MAX_ID;
            // The length is compared with what is left behind the tag's header before the position
            // moves on. So the position never passes the end, and the unsigned subtraction in the
            // loop condition cannot wrap.
            if (n > p.size() - at - 4 || (h & (VCD_TAG_CONTINUATION | VCD_TAG_MORE)) != 0 || id == 16 || id == 17) {
                return false;
            }
            at += 4 + n;
        }
        // One to three bytes left over cannot be a tag header, so such a packet is not made of
        // whole tags.
        return at == p.size();
    };
    struct Case {
        const char* name;
        bool configured;
        bool ruleEvent;  // one raised before the frame's packet
        Bytes extra;     // raw bytes after the frame's tags
        bool plain;      // every packet of the frame
    };
    const Bytes fragment = {0x40, 0x28, 0x00, 0x02, 0xAA, 0xBB};  // tag 40, more to come
    const Case cases[] = {
        {"whole tags", true, false, {}, true},
        {"a rule event", true, true, {}, false},
        {"a fragment", true, false, fragment, false},
        {"bytes after the last tag", true, false, {0x00, 0x01}, false},
        {"rules not running", false, false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.configured) {
            ASSERT_TRUE(configure(emptyConfig()));
        } else {
            // The cases before this one left an engine running, which must go first.
            wrapper().dropRuleEngine();
        }
        if (c.ruleEvent) {
            C_EventKIV e;
            e.flags = 1;
            e.type = 0x30001;
            wrapper().ruleEventSink()->processEvent(&e);
        }
        vcdtest::RtpHeader h;
        h.timestamp = 700;
        h.marker = true;
        vcdtest::PacketBuilder b(h);
        b.tag(VCD_FrameInfoTag, frameInfo());
        b.tag(VCD_ObjectPropTag, objectRecord(5, 100, 100));
        if (!c.extra.empty()) b.raw(c.extra);
        feed(b.bytes());
        const std::vector<Bytes> out = take();
        ASSERT_EQ(sink.plainTags.size(), out.size());
        bool all = !out.empty();
        for (std::size_t i = 0; i < out.size(); ++i) {
            // Whole tags are not enough: without a rule engine a packet is never announced as
            // plain, so the setting is part of the expectation.
            EXPECT_EQ(sink.plainTags[i], c.configured && wholeWithoutRuleEvents(out[i])) << i << ": " << tagList(out[i]);
            all = all && sink.plainTags[i];
        }
        EXPECT_EQ(all, c.plain);
        sink.plainTags.clear();
        EXPECT_FALSE(wrapper().handingOutPlainTags());  // only while a sink takes the packet
    }
}

// An object's flag byte is at index 4 of its record, and a fragment border can lie before it,
// right at it or behind it. The patch has to find that byte in whichever packet holds it and must
// touch no other.
TEST_F(LiveWrapper, ObjectFlagsArePatchedOnlyInsideTheirTag) {
    ASSERT_TRUE(configure(emptyConfig()));
    frame(0, {objectRecord(7, 100, 100)});
    take();
    C_VCDObjectState* seven = world().getObject(7);
    ASSERT_NE(seven, nullptr);
    const Bytes record = objectRecord(7, 100, 100);

    struct Case {
        const char* name;
        std::uint32_t firstFragment;  // bytes of the record in the first packet
    };
    // Split after 2 bytes of the id, after the whole id, and inside the rest.
    for (const Case& c : {Case{"id split", 2}, Case{"flag byte in the next packet", 4}, Case{"whole", 8}}) {
        SCOPED_TRACE(c.name);
        // Set again in each round, because the end of the frame before has cleared the object's
        // states.
        world().setEventState(seven, 1, true);
        // Cut at 2, the id is complete only with the second packet, where the flag byte is at
        // index 4 - 2 = 2. Cut at 4, it is the first byte there; cut at 8, it is already in the
        // first packet.
        const Bytes head(record.begin(), record.begin() + c.firstFragment);
        const Bytes tail(record.begin() + c.firstFragment, record.end());
        vcdtest::RtpHeader h;
        h.timestamp = 3600;
        feed(vcdtest::PacketBuilder(h)
                 .tag(VCD_FrameInfoTag, frameInfo())
                 .fragment(VCD_ObjectPropTag, head, 0, false, true)
                 .bytes());
        h.marker = true;
        feed(vcdtest::PacketBuilder(h).fragment(VCD_ObjectPropTag, tail, 0, true, false).bytes());
        const std::vector<Bytes> out = take();
        ASSERT_GE(out.size(), 2u);
        Bytes joined = tagsOf(out[0]).at(1).payload;
        const Bytes rest = tagsOf(out[1]).at(0).payload;
        joined.insert(joined.end(), rest.begin(), rest.end());
        Bytes expected = record;
        // The new state counts both as present now, 0x40, and as part of the history, 0x80. All
        // the other bytes of the joined record must be unchanged.
        expected[4] = static_cast<std::uint8_t>(expected[4] | 0xC0);
        EXPECT_EQ(joined, expected);
    }

    // A 4-byte ObjectProp has no flag byte: the tag after it stays as it was.
    world().setEventState(seven, 1, true);
    // Byte 4 behind this short payload would be the first byte of the next tag's header, so a
    // patch made without looking at the length would damage that tag.
    frame(7200, {}, {{VCD_ObjectPropTag, {0, 0, 0, 7}}, {VCD_TrajectoryTag, {0x11}}});
    const std::vector<Bytes> out = take();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(tagList(out[0]).substr(0, 15), "1/6 4/4 6/1 5/2");
    EXPECT_EQ(tagsOf(out[0])[2].payload, (Bytes{0x11}));
}

// The payload must come out as it went in both times. For the valid map the new encoding has the
// same bytes; for the three-byte payload the length does not match, so it is left alone and the
// failure is traced.
TEST_F(LiveWrapper, AFlowMapIsRewrittenOnlyWhenItsEncodingFits) {
    ASSERT_TRUE(configure(emptyConfig()));
    auto map = std::make_unique<VCDPolarMap>();
    // Gives the cells that are not set below a defined value, which makes the encoded bytes
    // repeatable.
    std::memset(map.get(), 0, sizeof *map);
    map->width = 5;
    map->height = 3;
    map->magnitudeBits = 2;
    map->angleBits = 5;
    map->polarValue = 300;
    map->cells[1][2] = 0x80 | 0x25;
    map->cells[2][4] = 0x80 | 0x11;
    std::uint8_t encoded[256];
    BitWriter writer(encoded, sizeof encoded);
    // The encoder goes by bits, so the payload is cut to the whole bytes it used.
    ASSERT_TRUE(encodeBlockTrackingMapPolar(writer, *map));
    const Bytes valid(encoded, encoded + writer.byteLength());
    struct Case {
        const char* name;
        Bytes payload;
        bool traced;
    };
    const Case cases[] = {
        {"the world's own map", valid, false},
        {"a map whose encoding has another length", {1, 2, 3}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        traceLogTest::reset();
        traceLogTest::capture();
        frame(0, {}, {{VCD_BlockTrackingMapPolarTag, c.payload}, {VCD_TrajectoryTag, {0x11}}});
        const std::vector<Bytes> out = take();
        ASSERT_EQ(out.size(), 1u);
        // The text 1/6 52/ has seven characters and the space behind the length is the eighth; the
        // digits of the length come on top.
        EXPECT_EQ(tagList(out[0]).substr(0, 8 + std::to_string(c.payload.size()).size()),
                  "1/6 52/" + std::to_string(c.payload.size()) + " ");
        const std::vector<Tag> tags = tagsOf(out[0]);
        const Tag* tag = findTag(tags, VCD_BlockTrackingMapPolarTag);
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->payload, c.payload);
        EXPECT_EQ(traceLogTest::captured().find("RuleEngineWrapper: Failed to encode flow map\n") != std::string::npos,
                  c.traced);
    }
}

// Tag 255 from the camera is the cue. It stays in the frame, and the stored configuration follows
// as tag 254 between the state tags and the hash.
TEST_F(LiveWrapper, TheCamerasConfigurationTagBringsOurConfigurationIntoTheFrame) {
    const Bytes config = scriptConfig("external Event #1 := Appeared;\n");
    ASSERT_TRUE(configure(config));
    frame(700, {}, {{255, {1, 2, 3, 4}}});
    std::vector<Bytes> out = take();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(tagList(out[0]), "1/6 255/4 5/2 2/2 254/" + std::to_string(config.size()) + " 60/17");
    EXPECT_EQ(tagsOf(out[0])[4].payload, config);
    // Sending the configuration stamps the stored tag with the timestamp of its frame.
    EXPECT_EQ(wrapper().manager()->configurationTag().time, 700u);
    // Once only: the next frame has none.
    frame(800);
    out = take();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(tagList(out[0]), "1/6 5/2 2/2 60/17");
    // The operator's reset clears the stamp.
    wrapper().reset();
    EXPECT_EQ(wrapper().manager()->configurationTag().time, 0u);
}

TEST_F(LiveWrapper, ResetsDropQueuedPacketsAndEvents) {
    ASSERT_TRUE(configure(emptyConfig()));
    packet(10, false, {{VCD_FrameInfoTag, frameInfo()}});
    C_EventKIV e;
    e.flags = 1;
    e.type = 0x20001;
    wrapper().ruleEventSink()->processEvent(&e);
    ASSERT_EQ(wrapper().merger()->queued(), 1u);
    // The event's tag is already in the queued packet although the frame is still open, so
    // dropping the events alone would not be enough: the reset must drop the packet as well.
    ASSERT_EQ(tagList(Bytes(wrapper().merger()->queuedPacket(0)->data(),
                            wrapper().merger()->queuedPacket(0)->data() + wrapper().merger()->queuedPacket(0)->length())),
              "1/6 17/12");
    chain->reset();
    EXPECT_EQ(wrapper().merger()->queued(), 0u);
    // The queued packet has to go back to the pool; losing it would take one from the pool with
    // every reset.
    EXPECT_EQ(wrapper().merger()->freeCount(), C_SimpleVCDTagpacketMerger::poolSize);
    EXPECT_EQ(wrapper().eventStateFlags(), 0u);
    EXPECT_TRUE(take().empty());
}

// The request number stands in the first four bytes of the buffer that also takes the answer. The
// size goes in as the room given and comes back as the length of the answer.
TEST_F(LiveWrapper, ConfigPropertyRequests) {
    ASSERT_TRUE(configure(emptyConfig()));
    frame(0);
    take();
    struct Case {
        std::uint32_t request;
        std::uint32_t size;
        bool ok;
        Bytes answer;  // empty: not compared
        const char* trace;
    };
    Bytes taskTypes{5, 1};
    // After two leading bytes each task has its name with the closing null and then a type byte,
    // which -1 leaves out. For Object in field that is 15 + 1 + 1 = 17 bytes, and all of them with
    // the leading two make 82.
    for (const auto& [name, type] : {std::pair<const char*, int>{"Object in field", 2}, {"Crossing line", 6},
                                     {"Following route", 40}, {"Flow in field", 42}, {"Motion in field", -1}}) {
        taskTypes.insert(taskTypes.end(), name, name + std::strlen(name) + 1);
        if (type >= 0) taskTypes.push_back(static_cast<std::uint8_t>(type));
    }
    ASSERT_EQ(taskTypes.size(), 82u);
    // Request 3 answers with the frame size of the frame fed above: 0x02C0 is 704 and 0x0240 is
    // 576. Several requests are tried with the smallest room that works and again with less, where
    // the trace must name the failure.
    const Case cases[] = {
        {0, 1060, true, {0, 0, 0, 0}, ""},
        {0, 1059, false, {}, "VCDRuleEngineWrapper::readYraTaskNames failed because of size 1059\n"
                             "readConfigProperties 0 FAILED\n"},
        {1, C_VCDWorldState::counterValuesSize, true, {}, ""},
        {1, 100, false, {}, "C_VCDWorldState::readCounterValues failed because of size 100\n"
                            "readConfigProperties 1 FAILED\n"},
        {2, 4, true, {}, ""},
        {3, 4, true, {0x02, 0xC0, 0x02, 0x40}, ""},
        {4, 4, true, {}, ""},
        {5, 82, true, taskTypes, ""},
        {5, 81, false, {}, "readConfigProperties 5 FAILED\n"},
        {7, 8, true, {0, 3, 0, 2, 0, 20, 0, 21}, ""},
        {7, 7, false, {}, "readConfigProperties 7 FAILED\n"},
        {8, 100, false, {}, "VCDRuleEngineWrapper::readConfigProperties - false tag 8\n"},
        {3, 3, false, {}, "VCDRuleEngineWrapper::readConfigProperties failed - size 3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "request " << c.request << " size " << c.size);
        traceLogTest::reset();
        traceLogTest::capture();
        // A guard byte after the room given must stay.
        std::vector<std::uint8_t> buffer(std::max<std::uint32_t>(c.size, 4) + 1, 0xEE);
        bigEndian::store32(buffer.data(), c.request);
        std::uint32_t size = c.size;
        EXPECT_EQ(wrapper().readConfigProperties(buffer.data(), size), c.ok);
        EXPECT_EQ(buffer.back(), 0xEE);
        EXPECT_EQ(traceLogTest::captured(), c.trace);
        // Where no answer is given, only the result, the guard byte and the trace are checked.
        if (c.ok && !c.answer.empty()) {
            ASSERT_EQ(size, c.answer.size());
            EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + size), c.answer);
        }
    }
    std::uint32_t size = 8;
    EXPECT_FALSE(wrapper().readConfigProperties(nullptr, size));
}

TEST_F(LiveWrapper, TaskNamesListTheNamedTasksInUse) {
    ASSERT_TRUE(configure(emptyConfig()));
    ASSERT_TRUE(world().setCounterName(2, "Person in water"));
    ASSERT_TRUE(world().setCounterValueA(2, 5));
    ASSERT_TRUE(world().setCounterName(9, "not in use"));  // its id stays -1
    // The zeros are also the request: a first word of 0 asks for the task names.
    std::vector<std::uint8_t> buffer(1060, 0);
    std::uint32_t size = static_cast<std::uint32_t>(buffer.size());
    ASSERT_TRUE(wrapper().readConfigProperties(buffer.data(), size));
    // Only counter 2 is listed. The head of four bytes has the number of entries in its second
    // half, and the 66-byte entry holds the counter's number, its id 5 and then the name.
    ASSERT_EQ(size, 4u + 66u);
    EXPECT_EQ(bigEndian::load16(buffer.data() + 2), 1);
    EXPECT_EQ(buffer[4], 2);
    EXPECT_EQ(buffer[5], 5);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data() + 6)), "Person in water");
}

// No frame has been fed, so the queue is empty and the pool is full in the expected lines.
TEST_F(LiveWrapper, DumpLinesInOrder) {
    ASSERT_TRUE(configure(emptyConfig()));
    traceLogTest::reset();  // lines go to the text, not the log
    std::vector<char> text(20000, 'x');
    const std::uint32_t n = wrapper().dump(text.data(), static_cast<std::uint32_t>(text.size()));
    const std::string dumped(text.data(), n);
    const std::string head =
        "    kavrelID        [8000110]\n"
        "    profileId       [" + std::to_string(world().profileId()) + "]\n"
        "    kavrelConfig    [00000000]\n"
        "    algoType        Unknown\n"
        "    denseFlow       FALSE\n"
        "    ruleEngine      [enabled]\n"
        "    eventEngine     [enabled]\n"
        "    packetsInQueue  0\n"
        "    packetsInPool   1024 (1024)\n"
        "    line            0\n";
    EXPECT_EQ(dumped.substr(0, head.size()), head);
    EXPECT_GT(dumped.size(), head.size());  // the world state's and the event engine's lines follow
    // The returned length does not count the closing null, which must follow the text directly.
    EXPECT_EQ(text[n], '\0');
    // A short buffer takes what fits.
    char small[40];
    // With 40 bytes the text must be an exact beginning of the full dump, and the length must
    // leave room for the null.
    const std::uint32_t m = wrapper().dump(small, sizeof small);
    EXPECT_LT(m, sizeof small);
    EXPECT_EQ(std::string(small, m), head.substr(0, m));
}

}  // namespace

// Stands outside the unnamed namespace, but its fixture and helpers are still found, since the
// names of an unnamed namespace are visible in the scope around it.
TEST_F(LiveWrapper, SnapshotsAreStoredAtFrameEndsOnlyWhileAsked) {
    ASSERT_TRUE(configure(emptyConfig()));
    auto snapshot = std::make_unique<C_VCDSnapshot>();
    // A planted value. Asking for a snapshot before any was stored succeeds but leaves the
    // caller's structure untouched.
    snapshot->objectCount = 99;
    wrapper().storeSnapshots(false);
    frame(0, {objectRecord(7, 100, 100)});
    take();
    ASSERT_TRUE(wrapper().getSnapshot(snapshot.get()));
    EXPECT_EQ(snapshot->objectCount, 99u);  // none stored yet
    wrapper().storeSnapshots(true);
    frame(3600, {objectRecord(7, 101, 100), objectRecord(8, 200, 100)});
    take();
    ASSERT_TRUE(wrapper().getSnapshot(snapshot.get()));
    EXPECT_EQ(snapshot->time, 3600u);
    EXPECT_EQ(snapshot->objectCount, 2u);
    // Switching off stops the storing but does not discard what is there: the frame at 7200 has
    // one object, yet the snapshot keeps time 3600 and two objects.
    wrapper().storeSnapshots(false);
    frame(7200, {objectRecord(7, 102, 100)});
    take();
    ASSERT_TRUE(wrapper().getSnapshot(snapshot.get()));
    EXPECT_EQ(snapshot->time, 3600u);  // the last one stored
    EXPECT_EQ(snapshot->objectCount, 2u);
}
