#include "common/share/rule_engine/live/rule_engine_chain.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/foundation/big_endian.h"
#include "common/foundation/trace_log_testing.h"
#include "common/foundation/tracked_memory_testing.h"
#include "common/share/rule_engine/compiler/parser_alloc_evl.h"
#include "common/share/rule_engine/live/rule_engine_manager.h"
#include "common/share/vcd/world/world_state.h"
#include "live_wrapper_support.h"
#include "support/out_of_memory.h"

namespace {

using namespace livetest;

// A field over the right half of the 704 x 576 frame; entering it is event
// 1, being inside it object state 1, and counter 1 counts who is inside.
const std::string kFieldScript =
    "Resolution := { Min(0, 0) Max(704, 576) };\n"
    "Field #1 := { Point(352, 0) Point(704, 0) Point(704, 576) Point(352, 576) };\n"
    "external Event #1 := EnteredField #1;\n"
    "external ObjectState #1 := InsideField #1;\n"
    "external Counter #1 := { ObjectsInField #1 };\n";

class LiveChain : public LiveChainTest {};

// What one frame gave the sink.
struct FrameOutput {
    std::vector<Tag> tags;
    std::uint32_t alarmWord;

    std::uint32_t count(std::uint16_t id) const {
        std::uint32_t n = 0;
        for (const Tag& t : tags) n += t.id() == id ? 1 : 0;
        return n;
    }
    const Tag& only(std::uint16_t id) const {
        const Tag* t = findTag(tags, id);
        EXPECT_NE(t, nullptr) << "tag " << id;
        static const Tag none{};
        return t != nullptr ? *t : none;
    }
};

TEST_F(LiveChain, AnObjectMovingIntoAFieldRaisesTheRulesTags) {
    ASSERT_TRUE(configure(scriptConfig(kFieldScript))) << chain->lastError();
    std::vector<FrameOutput> frames;
    // Object 7 walks right by 40 pixels a frame, into the field in frame 7
    // (box 380..390), and is back at the left from frame 12.
    for (int f = 0; f < 16; ++f) {
        const int x = f < 12 ? 100 + 40 * f : 100;
        frame(3600 * static_cast<std::uint32_t>(f), {objectRecord(7, x, 300)});
        frames.push_back({allTags(take()), wrapper().alarmWord()});
    }
    for (int f = 0; f < 16; ++f) {
        SCOPED_TRACE(testing::Message() << "frame " << f);
        const FrameOutput& out = frames[static_cast<std::size_t>(f)];
        const bool inside = f >= 7 && f < 12;
        EXPECT_EQ(out.count(17), f == 7 ? 1u : 0u);
        EXPECT_EQ(out.count(32), inside ? 1u : 0u);
        EXPECT_EQ(out.alarmWord, inside ? 0x80000001u : 0u);
        const std::uint8_t state = inside ? 0x80 : 0x00;
        EXPECT_EQ(out.only(5).payload, (Bytes{state, 0}));
        EXPECT_EQ(out.only(2).payload, (Bytes{state, 0}));
        // Bit 6 of the object's flags: an alarm now.
        ASSERT_FALSE(out.only(4).payload.empty());
        EXPECT_EQ(out.only(4).payload.at(4) & 0x40, inside ? 0x40 : 0);
    }
    // The counter's tag comes with each change: in, then out again.
    for (int f = 0; f < 16; ++f) EXPECT_EQ(frames[static_cast<std::size_t>(f)].count(38), f == 7 || f == 12 ? 1u : 0u) << f;
    EXPECT_EQ(frames[7].only(38).payload, (Bytes{1, 1, 0, 0, 0, 1}));
    EXPECT_EQ(frames[12].only(38).payload, (Bytes{1, 1, 0, 0, 0, 0}));
    const Tag& entered = frames[7].only(17);
    ASSERT_EQ(entered.payload.size(), 12u);
    EXPECT_EQ(bigEndian::load32(entered.payload.data() + 4), 0x20001u);
    EXPECT_EQ(bigEndian::load32(entered.payload.data() + 8), 7u);
    // The object's id, then its alarm bits reversed.
    EXPECT_EQ(frames[8].only(32).payload, (Bytes{0, 0, 0, 7, 0x80, 0}));
}

TEST_F(LiveChain, WithoutRulesTheCamerasEventStatesMakeTheAlarmWord) {
    // No engine: the camera's EventState bits count, and nothing is patched.
    frame(0, {}, {{VCD_EventStateTag, {0x20, 0}}, {VCD_AlarmFlagsTag, {0, 0}}});
    EXPECT_EQ(wrapper().eventStateFlags(), 0x4u);
    const std::vector<Bytes> out = take();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(tagList(out[0]), "1/6 5/2 2/2 60/17");
    EXPECT_EQ(tagsOf(out[0])[1].payload, (Bytes{0x20, 0}));
    EXPECT_EQ(wrapper().alarmWord(), 0x4u);
    // The next frame's FrameInfo clears them.
    frame(3600);
    EXPECT_EQ(wrapper().eventStateFlags(), 0u);
    take();
}

TEST_F(LiveChain, PacketsThatAreNotWholeRtpPacketsAreDropped) {
    ASSERT_TRUE(configure(emptyConfig()));
    // A header whose extension claims more than the packet holds has no
    // payload; a marker on it still ends the frame.
    packet(5, false, {{VCD_FrameInfoTag, frameInfo()}});
    vcdtest::RtpHeader h;
    h.marker = true;
    h.timestamp = 5;
    h.extension = true;
    h.extensionWords = {1};
    Bytes claims = vcdtest::PacketBuilder(h).tag(VCD_TrajectoryTag, {1}).bytes();
    claims[12 + 2] = 0x40;  // extension length: 16384 words
    feed(claims);
    std::vector<Bytes> out = take();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(tagList(out[0]), "1/6 5/2 2/2 60/17");
    EXPECT_TRUE(markerOf(out[0]));
    // Short pieces and nothing at all.
    const Bytes shortBytes{0x80, 0x80, 0, 1};
    feed(shortBytes);
    chain->processKivData(nullptr, 0);
    C_VCDTagPacket128 notRtp;
    wrapper().processVCDPacket(&notRtp);
    wrapper().processVCDPacket(nullptr);
    EXPECT_TRUE(take().empty());
}

TEST_F(LiveChain, TheSinkIsConnectedOnce) {
    RecordingSink other;
    EXPECT_FALSE(chain->connectSink(&other));
    chain->disconnectSink(&other);
    frame(0);
    EXPECT_EQ(take().size(), 1u);
    EXPECT_TRUE(other.packets.empty());
    // Without a sink the packets go back to where they came from.
    chain->disconnectSink(&sink);
    frame(3600);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(wrapper().merger()->freeCount(), C_SimpleVCDTagpacketMerger::poolSize);
    EXPECT_TRUE(chain->connectSink(&sink));
}

TEST_F(LiveChain, AChainWhoseRulesCannotBeRebuiltForANewFrameSizeSaysSo) {
    ASSERT_TRUE(configure(scriptConfig(kFieldScript))) << chain->lastError();
    frame(0);
    take();
    ASSERT_NE(wrapper().manager()->ruleEngine(), nullptr);
    EXPECT_FALSE(chain->rulesLost());
    {
        // The packet is the one the first frame used; the recompile for
        // the new size gets no memory.
        TrackedAllocFailure failure;
        packet(3600, true, {{VCD_FrameInfoTag, frameInfo(352, 288)}});
    }
    take();
    EXPECT_EQ(wrapper().manager()->ruleEngine(), nullptr);
    EXPECT_TRUE(chain->rulesLost());
    EXPECT_NE(std::string(chain->lastError()), "");
    EXPECT_NE(traceLogTest::captured().find("RuleEngine: the configuration could not be rebuilt for the new frame "
                                            "size, the rules are lost\n"),
              std::string::npos);
    // It stays so at the next change of size, until a configuration is
    // accepted again.
    frame(7200);
    take();
    EXPECT_TRUE(chain->rulesLost());
    ASSERT_TRUE(configure(scriptConfig(kFieldScript)));
    EXPECT_FALSE(chain->rulesLost());
}

TEST_F(LiveChain, WithoutAConfigurationASizeChangeLosesNothing) {
    frame(0);
    packet(3600, true, {{VCD_FrameInfoTag, frameInfo(352, 288)}});
    take();
    EXPECT_FALSE(chain->rulesLost());
}

TEST_F(LiveChain, APacketThatCannotBeHadIsCountedAndTraced) {
    ASSERT_TRUE(configure(scriptConfig(kFieldScript)));
    EXPECT_EQ(chain->droppedPackets(), 0u);
    {
        TrackedAllocFailure failure;
        frame(0);
        frame(3600);
    }
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(chain->droppedPackets(), 2u);
    EXPECT_NE(traceLogTest::captured().find("RuleEngine: no memory for a packet, the packet is dropped\n"),
              std::string::npos);
    frame(7200);
    EXPECT_EQ(take().size(), 1u);
    EXPECT_EQ(chain->droppedPackets(), 2u);
}

// Keeps every packet with its reference, and a copy of its bytes as they
// came.
class HoldingSink : public C_VCDSink {
public:
    void processVCDPacket(C_VCDPacket* packet) override {
        const auto* rtp = static_cast<const C_RTPPacket*>(packet);
        held.push_back(rtp);
        copies.emplace_back(rtp->data(), rtp->data() + rtp->length());
    }
    void dropAll() {
        for (const C_RTPPacket* p : held) const_cast<C_RTPPacket*>(p)->dropReference();
        held.clear();
        copies.clear();
    }
    bool unchanged() const {
        for (std::size_t i = 0; i < held.size(); ++i) {
            if (Bytes(held[i]->data(), held[i]->data() + held[i]->length()) != copies[i]) return false;
        }
        return true;
    }
    std::vector<const C_RTPPacket*> held;
    std::vector<Bytes> copies;
};

// The chain takes its packets again once they come back: a frame allocates
// nothing, a packet still held is never reused, and one held when the chain
// goes frees itself at its release.
TEST(LiveChainPackets, PacketsAreTakenAgainOnlyOnceReleased) {
    traceLogTest::reset();
    const Bytes config = emptyConfig();
    // The process-wide parser heap and the rule engines' lock stay once made.
    {
        C_VCDRuleEngineChain first;
        ASSERT_TRUE(first.configure(config.data(), static_cast<std::int32_t>(config.size())));
    }
    trackedAllocHook::reset();
    auto chain = std::make_unique<C_VCDRuleEngineChain>();
    HoldingSink sink;
    ASSERT_TRUE(chain->valid());
    ASSERT_TRUE(chain->connectSink(&sink));
    ASSERT_TRUE(chain->configure(config.data(), static_cast<std::int32_t>(config.size())));
    auto frame = [&](std::uint32_t time) {
        vcdtest::RtpHeader h;
        h.timestamp = time;
        h.marker = true;
        const Bytes bytes = vcdtest::PacketBuilder(h).tag(VCD_FrameInfoTag, frameInfo()).bytes();
        chain->processKivData(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    };
    // More frames held than the chain keeps packets.
    const std::uint32_t frames = 2 * C_VCDRuleEngineChain::keptPackets + 1;
    for (std::uint32_t f = 0; f < frames; ++f) frame(3600 * f);
    ASSERT_EQ(sink.held.size(), frames);
    EXPECT_TRUE(sink.unchanged());
    for (std::uint32_t f = 0; f < frames; ++f) EXPECT_EQ(timestampOf(sink.copies[f]), 3600 * f);
    sink.dropAll();
    const std::uint64_t before = trackedAllocHook::counts().allocations;
    for (std::uint32_t f = 0; f < 4; ++f) {
        frame(3600 * (frames + f));
        sink.dropAll();
    }
    EXPECT_EQ(trackedAllocHook::counts().allocations, before);
    // Held past the chain's end.
    frame(3600 * (frames + 4));
    ASSERT_EQ(sink.held.size(), 1u);
    chain->disconnectSink(&sink);
    chain.reset();
    EXPECT_TRUE(sink.unchanged());
    sink.dropAll();
    const trackedAllocHook::Counts counts = trackedAllocHook::counts();
    EXPECT_EQ(counts.allocations, counts.frees);
    trackedAllocHook::reset();
}

TEST_F(LiveChain, ATooLongPacketAfterAFrameIsAnEmptyHeader) {
    ASSERT_TRUE(configure(emptyConfig()));
    frame(3600);
    EXPECT_EQ(take().size(), 1u);
    // No payload, no marker, time 0: nothing comes out of it.
    const Bytes tooLong(C_RTPPacket::capacity + 1, 0xFF);
    feed(tooLong);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(wrapper().lastTimestamp(), 0u);
    frame(7200);
    EXPECT_EQ(take().size(), 1u);
}

TEST(LiveChainMemory, ConstructionConfigurationAndAFrameSurviveEveryFailedAllocation) {
    traceLogTest::reset();
    const Bytes config = scriptConfig(kFieldScript);
    // The process-wide parser heap and the rule engines' lock stay once made.
    {
        C_VCDRuleEngineChain chain;
        ASSERT_TRUE(chain.valid());
        ASSERT_TRUE(chain.configure(config.data(), static_cast<std::int32_t>(config.size())));
    }
    ASSERT_TRUE(C_ParserAllocEvl::s_CreatedOwnMalloc());
    vcdtest::RtpHeader header;
    header.marker = true;
    header.timestamp = 90;
    const Bytes frameBytes =
        vcdtest::PacketBuilder(header)
            .tag(VCD_FrameInfoTag, frameInfo())
            .tag(VCD_ObjectPropTag, objectRecord(7, 500, 300))
            .bytes();
    // A version word of 0 is configured from a copy that holds the current one.
    Bytes unversioned = config;
    std::fill(unversioned.begin(), unversioned.begin() + 4, std::uint8_t{0});
    for (const Bytes* c : {&config, &std::as_const(unversioned)}) {
        std::uint64_t runs = 0;
        EXPECT_TRUE(oom::sweep(
            [&] {
                C_VCDRuleEngineChain chain;
                if (!chain.valid()) return false;
                RecordingSink sink;
                EXPECT_TRUE(chain.connectSink(&sink));
                if (!chain.configure(c->data(), static_cast<std::int32_t>(c->size()))) return false;
                chain.processKivData(frameBytes.data(), static_cast<std::uint32_t>(frameBytes.size()));
                chain.disconnectSink(&sink);
                // The frame's new size rebuilt the rules: they must be there.
                return sink.packets.size() == 1 && chain.wrapper()->manager()->ruleEngine() != nullptr;
            },
            {}, &runs));
        EXPECT_GT(runs, 3u);
    }
}

}  // namespace
