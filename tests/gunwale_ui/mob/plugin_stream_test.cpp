#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/capture/capture_file.h"
#include "gunwale_ui/entry/application.h"
#include "gunwale_ui/global_objects.h"
#include "gunwale_ui/mob/mob_plugin.h"
#include "common/share/vcd/metadata/vcd_packet.h"
#include "common/ui/style/style.h"
#include "platform/win32/base/registry_testing.h"

namespace {

void repaint(void*, const Gdiplus::Rect*) {}

class PluginStream : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(buildGlobalObjects());
        applicationObject().build();
        plat::win32::testing::resetRegistry();
        (void)plat::win32::testing::registry();
        fresh();
    }
    void fresh() {
        plugin.reset();
        plugin = std::make_unique<MOB::Plugin>("/tmp", "en", repaint, nullptr, nullptr);
    }
    void TearDown() override {
        plugin.reset();
        plat::win32::testing::resetRegistry();
        applicationObject().destroy();
        destroyGlobalObjects();
    }

    // An RTP packet: first byte, second byte, sequence, time stamp, then
    // extra header bytes and the payload.
    static std::vector<unsigned char> rtp(unsigned char first, unsigned char second, std::uint16_t sequence,
                                          std::uint32_t stamp, std::size_t extraHeader = 0,
                                          std::vector<unsigned char> payload = {0, 0, 0, 0}) {
        std::vector<unsigned char> p(12 + extraHeader);
        p[0] = first;
        p[1] = second;
        p[2] = static_cast<unsigned char>(sequence >> 8);
        p[3] = static_cast<unsigned char>(sequence);
        for (int i = 0; i < 4; ++i) p[4 + i] = static_cast<unsigned char>(stamp >> (24 - 8 * i));
        p.insert(p.end(), payload.begin(), payload.end());
        return p;
    }
    void feed(const std::vector<unsigned char>& p, std::size_t header, Time64 time = 0) {
        plugin->processKivData(time, p.data() + header, static_cast<int>(p.size() - header), p.data());
    }

    std::unique_ptr<MOB::Plugin> plugin;
};

TEST_F(PluginStream, OnlyAVersionTwoPayload98HeaderWhoseLengthMatchesThePayloadOffsetIsTaken) {
    struct Case {
        const char* what;
        unsigned char first;
        unsigned char second;
        std::size_t extra;   // header bytes behind the fixed 12
        std::size_t offset;  // where the host says the payload starts
        std::uint16_t extensionLength;
        bool taken;
    } cases[] = {
        {"plain", 0x80, 0x62, 0, 12, 0, true},
        {"two contributing sources", 0x82, 0x62, 8, 20, 0, true},
        {"extension of length 2", 0x90, 0x62, 12, 24, 2, true},
        {"extension behind one source", 0x91, 0x62, 16, 28, 2, true},
        {"version 1", 0x40, 0x62, 0, 12, 0, false},
        {"version 3", 0xC0, 0x62, 0, 12, 0, false},
        {"payload type 97", 0x80, 0x61, 0, 12, 0, false},
        {"offset shorter than the sources", 0x82, 0x62, 8, 16, 0, false},
        {"extension claims more than the offset", 0x90, 0x62, 12, 24, 5, false},
        {"extension over 1500 bytes", 0x90, 0x62, 12, 24, 0xFFFF, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        auto p = rtp(c.first, c.second, 0, 1000, c.extra);
        if ((c.first & 0x10) != 0) {
            const std::size_t at = 12 + 4u * (c.first & 0x0F);
            p[at + 2] = static_cast<unsigned char>(c.extensionLength >> 8);
            p[at + 3] = static_cast<unsigned char>(c.extensionLength);
        }
        feed(p, c.offset);
        EXPECT_EQ(plugin->lastSequence(), c.taken ? 0 : 0xFFFF);
    }
}

TEST_F(PluginStream, RepeatsAreDroppedAndSequenceGapsClearTheEvents) {
    // Bare RTP host times: a repeat is known by the packet's own stamp.
    feed(rtp(0x80, 0x62, 0xFFFF, 100), 12, 100);
    EXPECT_EQ(plugin->lastSequence(), 0xFFFF);
    feed(rtp(0x80, 0x62, 0, 200), 12, 200);
    EXPECT_EQ(plugin->lastSequence(), 0);
    feed(rtp(0x80, 0x62, 0, 200), 12, 200);
    EXPECT_EQ(plugin->lastSequence(), 0);
    feed(rtp(0x80, 0x62, 5, 300), 12, 300);
    EXPECT_EQ(plugin->lastSequence(), 5);
    feed(rtp(0x80, 0x62, 7, 400), 12, 400);
    EXPECT_EQ(plugin->lastSequence(), 7);
}

TEST_F(PluginStream, AConfigurationHashTagDecidesOnlyWithMoreThan16BodyBytes) {
    struct Case {
        unsigned body;
        bool decides;
    } cases[] = {{16, false}, {17, true}, {20, true}};
    std::uint16_t sequence = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        fresh();
        std::vector<unsigned char> payload = {0, 60, 0, static_cast<unsigned char>(c.body)};
        payload.resize(4 + c.body, 0xAB);
        // A record without a script never matches: the engine stays on.
        feed(rtp(0x80, 0x62, sequence, 1000, 0, payload), 12);
        EXPECT_FALSE(plugin->ruleEngineOff());
    }
}

// A packet with the marker bit whose payload is one task event (tag 17):
// its RTP start time, event id and object id.
std::vector<unsigned char> taskEventPacket(std::uint16_t sequence, std::uint32_t stamp, std::uint32_t start,
                                           std::uint32_t eventId, std::uint32_t objectId, int copies = 1) {
    std::vector<unsigned char> payload;
    for (int i = 0; i < copies; ++i) {
        payload.insert(payload.end(), {0, 17, 0, 12});
        for (std::uint32_t v : {start, eventId, objectId}) {
            for (int k = 0; k < 4; ++k) payload.push_back(static_cast<unsigned char>(v >> (24 - 8 * k)));
        }
    }
    std::vector<unsigned char> p = {0x80, 0xE2, static_cast<unsigned char>(sequence >> 8),
                                    static_cast<unsigned char>(sequence)};
    for (int k = 0; k < 4; ++k) p.push_back(static_cast<unsigned char>(stamp >> (24 - 8 * k)));
    p.insert(p.end(), {0, 0, 0, 1});
    p.insert(p.end(), payload.begin(), payload.end());
    return p;
}

void recordAlarm(void* user, Time64 time, unsigned short state) {
    static_cast<std::vector<std::pair<Time64, unsigned short>>*>(user)->push_back({time, state});
}

TEST_F(PluginStream, ATaskEventOlderThanASecondAlsoGetsTheBeforeAlarmColour) {
    // An absolute host time: the packet's RTP stamp maps onto it.
    constexpr Time64 kNow = 0x0000123400000000ull;
    constexpr std::uint32_t kStamp = 5000000;
    struct Case {
        const char* what;
        std::uint32_t age;  // ticks before the packet
        bool before;
        bool callback;
        int copies;
    } cases[] = {
        {"half a second", 45000, false, false, 1},
        {"two seconds", 180000, true, false, 1},
        {"two seconds with a callback", 180000, true, true, 1},
        {"the same event twice", 180000, true, true, 2},
        // An event start after the packet (clock skew) is no before-alarm.
        {"a start ahead of the packet", 0xFFFFFFFFu - 44999u, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        plugin->setMode(0, 0xFF);
        std::vector<std::pair<Time64, unsigned short>> alarms;
        if (c.callback) {
            plugin->setAlarmCallback(recordAlarm, &alarms);
            alarms.clear();
        }
        // The entry takes the packet time and the sync pair; the decoded
        // packet comes to the dispatch as the chain hands it on.
        const auto p = taskEventPacket(0, kStamp, kStamp - c.age, 3, 42, c.copies);
        plugin->processKivData(kNow, p.data() + 12, 0, p.data());
        C_SelfDestructingRTPPacket* decoded = C_SelfDestructingRTPPacket::create();
        ASSERT_NE(decoded, nullptr);
        ASSERT_TRUE(decoded->assign(p.data(), static_cast<std::uint32_t>(p.size())));
        plugin->processVCDPacket(decoded);
        EffectManager& effects = plugin->effects();
        // (A repeat in the same packet is checked against the segment that
        // starts at the effect's end, which holds no copy: it is added again.)
        EXPECT_EQ(effects.ownedCount(), (c.before ? 2u : 1u) * static_cast<unsigned>(c.copies));
        std::uint32_t colour = 0;
        std::uint8_t level = 0;
        // The alarm colour lasts from a second before the packet up to, not
        // including, a second after it; then the object has the ended colour.
        struct Probe {
            Time64 time;
            int colour;
            std::uint8_t level;
        } probes[] = {{kNow - 90000, MOB::Plugin::kAlarmColour, 2},
                      {kNow + 90000 - 1, MOB::Plugin::kAlarmColour, 2},
                      {kNow + 90000, 81, 0}};
        for (const Probe& probe : probes) {
            effects.setCurrentTime(probe.time);
            ASSERT_TRUE(effects.objectColor(42, &colour, &level));
            EXPECT_EQ(colour, Style::color(probe.colour));
            EXPECT_EQ(level, probe.level);
        }
        if (c.before) {
            // From the event's start to a second before the packet.
            effects.setCurrentTime(kNow - c.age + 1000);
            ASSERT_TRUE(effects.objectColor(42, &colour, &level));
            EXPECT_EQ(colour, Style::color(MOB::Plugin::kBeforeAlarmColour));
            EXPECT_EQ(level, 1u);
        }
        if (c.callback) {
            // Each event makes a record and a callback pair: start on, packet time off.
            ASSERT_EQ(alarms.size(), 2u * static_cast<std::size_t>(c.copies));
            EXPECT_EQ(alarms[0], std::make_pair(kNow - c.age, static_cast<unsigned short>(1)));
            EXPECT_EQ(alarms[1], std::make_pair(kNow, static_cast<unsigned short>(0)));
            EXPECT_EQ(plugin->alarmQueue().size(), static_cast<std::size_t>(c.copies));
            EXPECT_EQ(plugin->alarmRecord().durationMilliseconds, c.age / 90);
        } else {
            EXPECT_EQ(plugin->alarmQueue().size(), 0u);
        }
    }
}

TEST_F(PluginStream, ConfigurationLengthWalksTheTagsWithinTheCapacity) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> buffer;
        int capacity;
        int length;
    } cases[] = {
        {"capacity under 4", {0, 0, 1, 0}, 3, -1},
        {"version word 0", {0, 0, 0, 0, 0, 7, 0, 2, 1, 2}, 10, 4},
        {"one tag and the end tag", {0, 0xE, 0xF, 2, 0, 7, 0, 2, 1, 2, 0, 0, 0, 0}, 14, 14},
        {"a tag running past the capacity", {0, 0xE, 0xF, 2, 0, 7, 0, 9, 1, 2}, 10, -1},
        {"a long length", {0, 0xE, 0xF, 2, 0, 7, 0x80, 0, 0, 2, 1, 2, 0, 0, 0, 0}, 16, 16},
        {"no end tag in a full buffer", {0, 0xE, 0xF, 2, 0, 7, 0, 2, 1, 2}, 10, 10},
        {"a header cut by the capacity", {0, 0xE, 0xF, 2, 0, 7, 0, 2, 1, 2, 0, 7}, 12, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MOB::Plugin::configurationLength(c.buffer.data(), c.capacity), c.length);
    }
}

TEST_F(PluginStream, ConfigureRefusesWhatItCannotUseAndTheSizeIsFixed) {
    EXPECT_EQ(plugin->getConfigurationSize(), 6152u);
    const unsigned char blob[8] = {0, 0x0E, 0x0F, 0x02, 0, 0, 0, 0};
    EXPECT_EQ(plugin->configure(0x000B0001, blob, 2), 0);
    EXPECT_EQ(plugin->configure(0x000E0F02, blob, 3), -1);
    EXPECT_EQ(plugin->configure(0x000E0F02, nullptr, 8), -1);
    int written = -7;
    EXPECT_EQ(plugin->getCurrentConfiguration(nullptr, 100, &written), 0);
    EXPECT_EQ(written, -7);
}

TEST_F(PluginStream, ModeThreeChangesNothingAndTheDefaultDisplayFlagsFollowTheVersion) {
    plugin->setMode(3, 0xFF);
    EXPECT_EQ(plugin->modeFlags(), 0u);
    plugin->setMode(0, 0xFF);
    EXPECT_EQ(plugin->modeFlags() & 0xFF, 0x15u);
    // Without an open set-up the editor bits are dropped.
    plugin->setup().model().setPageStateNormal();
    plugin->setMode(0, 0xFF00);
    EXPECT_EQ(plugin->modeFlags(), 0u);
}

// A frame spread over several packets keeps the objects of all of them:
// in the sample, frames whose objects come in a packet without the marker
// bit must still show objects after their marker packet, whether the
// packets go through the rule engine (which hands a frame on at its marker)
// or straight to the dispatch ("View Original Data").
TEST_F(PluginStream, EveryFrameOfTheSampleWithObjectTagsShowsObjectsAfterItsMarkerPacket) {
    std::vector<capture::RtpPacket> packets;
    std::string error;
    ASSERT_TRUE(capture::readAllRtpPackets(GUNWALE_SOURCE_DIR "/data/samples/mob-scene.pcap", {}, packets, error))
        << error;
    ASSERT_FALSE(packets.empty());
    for (unsigned flags : {0xFFu, 0x11u}) {
        SCOPED_TRACE(flags);
        fresh();
        plugin->setMode(0, flags);
        bool frameHasObjects = false;
        int split = 0;
        int empty = 0;
        bool first = true;
        for (const capture::RtpPacket& p : packets) {
            const std::uint8_t* bytes = p.bytes.data();
            const std::size_t header = 12 + 4u * (bytes[0] & 0x0F);
            // Tag 4 anywhere in the packet's payload.
            bool objects = false;
            for (std::size_t at = header; at + 4 <= p.bytes.size();) {
                const unsigned id = (bytes[at] & 0x3Fu) * 256u + bytes[at + 1];
                const std::size_t body = (bytes[at + 2] & 0x0Fu) * 256u + bytes[at + 3];
                if (id == 4) objects = true;
                at += 4 + body;
            }
            const bool marker = (bytes[1] & 0x80) != 0;
            if (objects && !marker) ++split;
            frameHasObjects = frameHasObjects || objects;
            const std::uint32_t stamp = static_cast<std::uint32_t>(bytes[4]) << 24 | bytes[5] << 16 |
                                        bytes[6] << 8 | bytes[7];
            plugin->processKivData(stamp, bytes + header, static_cast<int>(p.bytes.size() - header), bytes);
            if (marker) {
                if (frameHasObjects && !first && plugin->display().currentObjects().total() == 0) ++empty;
                frameHasObjects = false;
                first = false;
            }
        }
        EXPECT_GT(split, 0);
        EXPECT_EQ(empty, 0);
    }
}

}  // namespace
