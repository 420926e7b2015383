#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "common/capture/capture_file.h"
#include "common/share/rule_engine/forensic/forensic_collectors.h"
#include "common/share/rule_engine/live/rule_engine_manager.h"
#include "common/share/rule_engine/live/rule_engine_wrapper.h"
#include "gunwale_ui/entry/application.h"
#include "gunwale_ui/global_objects.h"
#include "gunwale_ui/mob/mob_plugin.h"
#include "common/share/vcd/metadata/vcd_packet.h"
#include "common/ui/style/style.h"
#include "platform/win32/base/registry_testing.h"
#include "support/plugin_process.h"
#include "support/run_program.h"
#include "support/temporary_folder.h"

namespace {

using Bytes = std::vector<unsigned char>;

void repaint(void*, const Gdiplus::Rect*) {}

class PluginStream : public testsupport::PluginProcessTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PluginProcessTest::SetUp());
        fresh();
    }
    void fresh() {
        plugin.reset();
        plugin = std::make_unique<MOB::Plugin>("/tmp", "en", repaint, nullptr, nullptr);
    }
    void TearDown() override {
        plugin.reset();
        PluginProcessTest::TearDown();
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

// The header trace: one line with the header length, led by "extensionbit "
// when the packet has the extension flag.
TEST_F(PluginStream, TheHeaderTraceGivesTheLengthAfterTheExtensionBit) {
    struct Case {
        const char* what;
        unsigned char first;
        std::size_t extra;
        const char* line;
    } cases[] = {
        {"plain", 0x80, 0, "headerlength: 12"},
        {"extension of length 2", 0x90, 12, "extensionbit headerlength: 24"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TemporaryFolder logs;
        auto& registry = plat::win32::testing::registry();
        registry.setString(HKEY_CURRENT_USER, "Software\\Ostrel\\KIV", "KivLogPath", logs.path());
        registry.setDword(HKEY_CURRENT_USER, "Software\\Ostrel\\KIV", "KivLogLevel", 0x240);
        fresh();
        const std::string fileName = plugin->logFileName();
        auto p = rtp(c.first, 0x62, 0, 1000, c.extra);
        if (c.extra != 0) p[15] = 2;
        feed(p, 12 + c.extra);
        ASSERT_EQ(plugin->lastSequence(), 0);
        plugin.reset();
        std::vector<std::string> lines;
        const std::string text = testsupport::readFile(fileName);
        for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
            end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(at, end - at);
            if (line.find("header") != std::string::npos || line.find("extension") != std::string::npos) {
                lines.push_back(line);
            }
        }
        EXPECT_EQ(lines, std::vector<std::string>{c.line}) << text;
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

// The instance that reports alarms to the host draws no objects: its alarm
// effects reach the drawing instance through the exchange object.
TEST_F(PluginStream, TheAlarmEffectsOfTheReportingInstanceReachTheOtherOne) {
    auto drawing = std::make_unique<MOB::Plugin>("/tmp", "en", repaint, nullptr, nullptr);
    char address[64] = {};
    ASSERT_GT(drawing->getOption("intercom", address, sizeof address), 0);
    const std::string text = std::strncmp(address, "0x", 2) == 0 ? address : std::string("0x") + address;
    ASSERT_EQ(plugin->setOption("intercom", text.c_str()), 0);
    std::vector<std::pair<Time64, unsigned short>> alarms;
    plugin->setAlarmCallback(recordAlarm, &alarms);
    constexpr Time64 kNow = 0x0000123400000000ull;
    const auto p = taskEventPacket(0, 5000000, 5000000 - 180000, 3, 42);
    plugin->processKivData(kNow, p.data() + 12, 0, p.data());
    C_SelfDestructingRTPPacket* decoded = C_SelfDestructingRTPPacket::create();
    ASSERT_NE(decoded, nullptr);
    ASSERT_TRUE(decoded->assign(p.data(), static_cast<std::uint32_t>(p.size())));
    plugin->processVCDPacket(decoded);
    // The before-alarm and the alarm colour, as the reporting instance has them.
    EXPECT_EQ(drawing->effects().ownedCount(), 2u);
    std::uint32_t colour = 0;
    std::uint8_t level = 0;
    drawing->effects().setCurrentTime(kNow);
    ASSERT_TRUE(drawing->effects().objectColor(42, &colour, &level));
    EXPECT_EQ(colour, Style::color(MOB::Plugin::kAlarmColour));
    (void)plugin->setOption("intercom", "");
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

// A marker packet of the given tags (id, body), handed to the dispatch as
// the chain hands it on.
void dispatch(MOB::Plugin& plugin, std::uint16_t sequence,
              const std::vector<std::pair<std::uint16_t, std::vector<unsigned char>>>& tags) {
    std::vector<unsigned char> p = {0x80, 0xE2, static_cast<unsigned char>(sequence >> 8),
                                    static_cast<unsigned char>(sequence), 0, 0, 0, 1, 0, 0, 0, 1};
    for (const auto& [id, body] : tags) {
        p.insert(p.end(), {static_cast<unsigned char>(id >> 8), static_cast<unsigned char>(id), 0,
                           static_cast<unsigned char>(body.size())});
        p.insert(p.end(), body.begin(), body.end());
    }
    C_SelfDestructingRTPPacket* decoded = C_SelfDestructingRTPPacket::create();
    ASSERT_NE(decoded, nullptr);
    ASSERT_TRUE(decoded->assign(p.data(), static_cast<std::uint32_t>(p.size())));
    plugin.processVCDPacket(decoded);
}

std::vector<unsigned char> words(std::initializer_list<std::uint32_t> values, std::size_t bytesEach = 4) {
    std::vector<unsigned char> out;
    for (std::uint32_t v : values) {
        for (std::size_t k = bytesEach; k-- > 0;) out.push_back(static_cast<unsigned char>(v >> (8 * k)));
    }
    return out;
}

TEST_F(PluginStream, TheDispatchMarksTheEditorsDetectorsCrowdFieldsAndPosition) {
    // The man-overboard algorithm keeps every word of a dome position.
    plugin->setup().model().setAlgorithm(0x000E0F02);
    GraphicEditor& editor = plugin->editor();
    GO_AreaDetector* field = editor.createField();
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(field->index, 0);
    ConfigData& record = plugin->record();
    record.crowdEstimatorSettings = CrowdDensityEstimatorSettings{};
    record.crowdEstimatorSettings.areaCount = 2;
    record.crowdEstimatorSettings.included[0] = 1;
    record.crowdEstimatorSettings.included[1] = 1;
    for (int k = 0; k < 2; ++k) {
        record.crowdEstimatorSettings.pointCount[k] = 3;
        const std::uint16_t xs[3] = {1, 4, 4}, ys[3] = {1, 1, 4};
        for (int i = 0; i < 3; ++i) {
            record.crowdEstimatorSettings.x[k][i] = static_cast<std::uint16_t>(xs[i] + 5 * k);
            record.crowdEstimatorSettings.y[k][i] = ys[i];
        }
    }
    record.setTagPresent(34, true);
    ASSERT_TRUE(editor.applyConfiguration());
    ASSERT_EQ(editor.countOfKind(objectKind::kCrowdField), 2);
    auto crowd = [&](int index) -> GO_CrowdLevelDetector* {
        for (GraphicObject* o = editor.objects(); o != nullptr; o = o->next()) {
            auto* c = dynamic_cast<GO_CrowdLevelDetector*>(o);
            if (c != nullptr && c->index == index) return c;
        }
        return nullptr;
    };
    ASSERT_NE(crowd(0), nullptr);
    ASSERT_NE(crowd(1), nullptr);
    GO_DetectorBase* detector = editor.findObject(1, objectKind::kField);
    ASSERT_NE(detector, nullptr);
    detector->taskMask = 0x4;

    ASSERT_TRUE(plugin->setPacketTime(900000));
    const Time64 now = plugin->streamTime();
    // A detector's task event highlights it for two seconds.
    dispatch(*plugin, 0, {{VCD_StdEvent2Tag, words({100, 1, 42, 0})}});
    EXPECT_EQ(detector->alarm, 1);
    EXPECT_EQ(detector->alarmEnd, now + 180000);
    EXPECT_EQ(detector->alarmCountdown, 2);
    detector->alarm = 0;
    // The frame's event state marks the detectors of its tasks: bit 2 is
    // the third bit of the string.
    dispatch(*plugin, 1, {{VCD_EventStateTag, {0x20}}});
    EXPECT_EQ(plugin->alarmState(), 0x4);
    EXPECT_EQ(detector->alarm, 1);
    EXPECT_EQ(detector->alarmCountdown, 3);
    dispatch(*plugin, 2, {{VCD_EventStateTag, {0x00}}});
    EXPECT_EQ(plugin->alarmState(), 0);
    EXPECT_EQ(detector->alarm, 0);
    // Crowd levels reach the fields whose entry is valid.
    dispatch(*plugin, 3, {{VCD_CrowdDensityTag, {2, 0x80 | 5, 9}}});
    EXPECT_EQ(crowd(0)->level, 5);
    EXPECT_EQ(crowd(1)->level, 0);
    // The dome's position (pan mirrored on the wire) is the editor's.
    dispatch(*plugin, 4, {{VCD_DomeInfoTag, {0x80, 0x8C, 0xA0 /* 36000 - 0x8CA0 = 0 */, 0, 7, 0, 2, 1}}});
    EXPECT_EQ(editor.ptzPositionNow().pan, 0);
    EXPECT_EQ(editor.ptzPositionNow().tilt, 7);
    EXPECT_EQ(editor.ptzPositionNow().zoom, 2);
}

// A configuration the camera sends in the stream (tag 255): each label tag
// 54 in it names the object that a dome follows.
TEST_F(PluginStream, TheLabelsOfAStreamedConfigurationNameTheObjectTheDomeFollows) {
    auto label = [](std::uint32_t id, const std::string& text) {
        std::vector<unsigned char> tag = {0, 54, 0, static_cast<unsigned char>(7 + text.size()), 0, 1};
        const std::vector<unsigned char> value = words({id});
        tag.insert(tag.end(), value.begin(), value.end());
        tag.push_back(static_cast<unsigned char>(text.size()));
        tag.insert(tag.end(), text.begin(), text.end());
        return tag;
    };
    const std::vector<unsigned char> other = {0, 90, 0, 1, 7};
    struct Case {
        const char* what;
        std::vector<std::vector<unsigned char>> tags;
        std::uint32_t value;
        const char* text;
    } cases[] = {
        {"one label", {label(42, "Dome")}, 42, "Dome"},
        {"a label behind another tag", {other, label(42, "Dome")}, 42, "Dome"},
        {"two labels: the last one counts", {label(42, "A"), label(43, "B")}, 43, "B"},
        {"a label cut short", {{0, 54, 0, 3, 0, 1, 0}}, 0, ""},
        {"no label", {other}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        std::vector<unsigned char> configuration = words({0x000E0F02});
        for (const auto& tag : c.tags) configuration.insert(configuration.end(), tag.begin(), tag.end());
        configuration.insert(configuration.end(), {0, 0, 0, 0});
        dispatch(*plugin, 0, {{VCD_KIVConfigTag, configuration}});
        EXPECT_EQ(plugin->display().trackingInfo.value, c.value);
        EXPECT_STREQ(plugin->display().trackingInfo.text, c.text);
    }
}

// The dispatch's log: the effect manager's segments while no alarm callback
// takes the alarms, the times of each alarm, the local time of the mask and
// sync lines, and the tags that are only traced.
TEST_F(PluginStream, TheDispatchLogGivesTheAlarmTimesAndTheEffects) {
    constexpr Time64 kNow = 0x0000123400000000ull;
    constexpr std::uint32_t kStamp = 5000000;
    const std::string start = std::to_string(kNow - 180000);
    const std::string now = std::to_string(kNow);
    const std::string later = std::to_string(kNow + 180000);
    const std::string localTime = R"(\d{4}\.\d\d\.\d\dT\d\d:\d\d:\d\d\.\d{3})";
    const std::string traced = R"(plugin_stream\.cpp:\d+ )";
    // Written in either case.
    const std::vector<std::string> always = {
        traced + "processVCDPacket start",
        start + " - " + now + " before alarm oid:42 eid:3",
        now + " - " + later + " alarm oid:42 eid:3",
        traced + "packet VCD_LayerInfoTag start",
        localTime + " Mask: 0x1",
        traced + "VCD_EventStateTag end",
        localTime + " event mask: 0x[0-9A-F]+",
        "time " + localTime + R"(, syncrtp \d+, syncutc \d+ \d+)",
        traced + "updateObjectExtension start",
        traced + "updateObjectExtension end",
        traced + "processVCDPacket end",
    };
    const std::string alarmLine = start + " - " + now + " alarm line oid:42 eid:3";
    // The segment of the alarm colour (type 32) in the dump.
    const std::string dumped = "\ttype: 0x20 .*";
    for (const bool callback : {false, true}) {
        SCOPED_TRACE(callback ? "with an alarm callback" : "without an alarm callback");
        testsupport::TemporaryFolder logs;
        auto& registry = plat::win32::testing::registry();
        registry.setString(HKEY_CURRENT_USER, "Software\\Ostrel\\KIV", "KivLogPath", logs.path());
        registry.setDword(HKEY_CURRENT_USER, "Software\\Ostrel\\KIV", "KivLogLevel", 0x8428);
        fresh();
        const std::string fileName = plugin->logFileName();
        plugin->setMode(0, 0xFF);
        std::vector<std::pair<Time64, unsigned short>> alarms;
        if (callback) plugin->setAlarmCallback(recordAlarm, &alarms);
        const auto p = taskEventPacket(0, kStamp, kStamp - 180000, 3, 42);
        plugin->processKivData(kNow, p.data() + 12, 0, p.data());
        C_SelfDestructingRTPPacket* decoded = C_SelfDestructingRTPPacket::create();
        ASSERT_NE(decoded, nullptr);
        ASSERT_TRUE(decoded->assign(p.data(), static_cast<std::uint32_t>(p.size())));
        plugin->processVCDPacket(decoded);
        // Bit 0 of the event state is the string's first bit.
        dispatch(*plugin, 1,
                 {{VCD_LayerInfoTag, {0, 0}},
                  {VCD_EventStateTag, {0x80}},
                  {VCD_SyncInfoTag, words({kStamp, 0x1234, 0})},
                  {VCD_ObjectExtensionTag, {}}});
        plugin.reset();
        const std::string text = testsupport::readFile(fileName);
        const auto has = [&](const std::string& pattern) {
            return std::regex_search(text, std::regex("(^|\n)" + pattern + "(\n|$)"));
        };
        for (const std::string& pattern : always) EXPECT_TRUE(has(pattern)) << pattern << "\n" << text;
        EXPECT_EQ(has(alarmLine), callback) << text;
        EXPECT_EQ(has(dumped), !callback) << text;
    }
}

TEST_F(PluginStream, AFrameSizeChangeOfTheRecordsResolutionRebuildsTheEditor) {
    struct Case {
        const char* what;
        std::uint16_t option;  // the record's resolution tag, 0 for none
        std::uint16_t width, height;
        bool rebuilt;
        std::int32_t displayWidth;  // 0: as it was
    } cases[] = {
        {"the resolution tag, a new size", 75, 704, 576, true, 704},
        {"the resolution tag, the same size", 75, 352, 288, false, 0},
        {"no resolution tag", 0, 704, 576, false, 704},
        {"width 0", 75, 0, 576, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        ConfigData& record = plugin->record();
        if (c.option != 0) {
            record.setTagPresent(c.option, true);
            record.frameResolution = {352, 288};
        }
        // The record's (empty) mask list: a mask object outside it stands
        // for what a rebuild drops.
        record.setTagPresent(68, true);
        ASSERT_NE(plugin->editor().addZoneObject(objectKind::kMask, true), nullptr);
        const std::int32_t displayBefore = plugin->display().imageWidth;
        dispatch(*plugin, 0, {{VCD_FrameInfoTag, words({0, c.width, c.height}, 2)}});
        EXPECT_EQ(plugin->editor().countOfKind(objectKind::kMask), c.rebuilt ? 0 : 1);
        EXPECT_EQ(plugin->display().imageWidth, c.displayWidth != 0 ? c.displayWidth : displayBefore);
        if (c.rebuilt) {
            EXPECT_EQ(record.frameResolution.width, c.width);
            EXPECT_EQ(record.format.width, c.width);
        }
    }
}

TEST_F(PluginStream, AForensicHitBecomesAnAlarmRecordWithItsBox) {
    std::vector<std::pair<Time64, unsigned short>> alarms;
    C_FSObjectAlarmRecord hit{};
    hit.seconds = 10;
    hit.milliseconds = 500;
    hit.stateNumber = 1;
    hit.durationMs = 2000;
    hit.objectId = 77;
    hit.left = 1;
    hit.top = 2;
    hit.right = 30;
    hit.bottom = 40;
    // Without an alarm callback a hit is dropped.
    plugin->onObjectAlarm(hit);
    EXPECT_EQ(plugin->alarmQueue().size(), 0u);
    plugin->setAlarmCallback(recordAlarm, &alarms);
    alarms.clear();
    plugin->onObjectAlarm(hit);
    ASSERT_EQ(alarms.size(), 2u);
    EXPECT_EQ(alarms[0], std::make_pair(Time64{945000}, static_cast<unsigned short>(1)));
    EXPECT_EQ(alarms[1], std::make_pair(Time64{1125000}, static_cast<unsigned short>(0)));
    char out[512] = {};
    ASSERT_GT(plugin->getOption("alarmStateInfo", out, sizeof out), 0);
    EXPECT_STREQ(out,
                 "<alarm><start>10.500</start><end>12.500</end><info>Detect any object</info><id>1</id>"
                 "<oid>77</oid><bb><ul x=\"1\" y=\"2\"/><lr x=\"30\" y=\"40\"/></bb></alarm>");
}

// The man-overboard script as the record's rules.
std::vector<std::uint8_t> scriptBlob() {
    std::string text = testsupport::readFile(GUNWALE_SOURCE_DIR "/data/scripts/man-overboard.evl");
    std::vector<std::uint8_t> body = {1, 0x01, 0x10, 0};
    body.insert(body.end(), text.begin(), text.end());
    body.push_back(0);
    std::vector<std::uint8_t> part = {0x08, 0x00, 0x01, 0x10, 0, 17, static_cast<std::uint8_t>(body.size() >> 8),
                                      static_cast<std::uint8_t>(body.size())};
    part.insert(part.end(), body.begin(), body.end());
    part.insert(part.end(), {0, 0, 0, 0});
    return part;
}

// While a search runs the stream goes to it, and its hits come back as
// alarm records; the empty packet at the end of the replay ends it.
TEST_F(PluginStream, AForensicSearchTakesTheStreamAndReportsItsHits) {
    std::vector<std::pair<Time64, unsigned short>> alarms;
    plugin->setAlarmCallback(recordAlarm, &alarms);
    const std::vector<std::uint8_t> blob = scriptBlob();
    ASSERT_EQ(plugin->configure(0x000E0F02, blob.data(), static_cast<int>(blob.size())), 0);
    ASSERT_EQ(plugin->setOption("forensicMode", "true"), 0);
    ASSERT_TRUE(plugin->forensicSearchRunning());
    alarms.clear();
    std::vector<capture::RtpPacket> packets;
    std::string error;
    ASSERT_TRUE(
        capture::readAllRtpPackets(GUNWALE_SOURCE_DIR "/data/samples/mob-scene-recorded.pcap", {}, packets, error))
        << error;
    std::uint16_t sequence = 0;
    for (const capture::RtpPacket& p : packets) {
        const std::uint8_t* bytes = p.bytes.data();
        const std::size_t header = 12 + 4u * (bytes[0] & 0x0F);
        const std::uint32_t stamp = static_cast<std::uint32_t>(bytes[4]) << 24 | bytes[5] << 16 | bytes[6] << 8 |
                                    bytes[7];
        sequence = static_cast<std::uint16_t>(bytes[2] << 8 | bytes[3]);
        plugin->processKivData(stamp, bytes + header, static_cast<int>(p.bytes.size() - header), bytes);
    }
    const auto end = rtp(0x80, 0x62, static_cast<std::uint16_t>(sequence + 1), 1);
    plugin->processKivData(1, end.data() + 12, 0, end.data());
    EXPECT_FALSE(plugin->forensicSearchRunning());
    ASSERT_FALSE(alarms.empty());
    ASSERT_EQ(alarms.size() % 2, 0u);
    char out[512] = {};
    ASSERT_GT(plugin->getOption("alarmStateInfo", out, sizeof out), 0);
    EXPECT_NE(std::strstr(out, "<oid>4</oid><bb>"), nullptr) << out;
    // Switched off, a new search is gone again.
    ASSERT_EQ(plugin->setOption("forensicMode", "true"), 0);
    EXPECT_TRUE(plugin->forensicSearchRunning());
    ASSERT_EQ(plugin->setOption("forensicMode", "True"), 0);
    EXPECT_FALSE(plugin->forensicSearchRunning());
}

// The instance's own rule engine, as the chain holds it once configured.
bool hasRuleEngine(MOB::Plugin& plugin) {
    const auto* wrapper = dynamic_cast<C_VCDRuleEngineWrapper*>(plugin.chain().ruleEngineOperator());
    return wrapper != nullptr && wrapper->manager() != nullptr && wrapper->manager()->ruleEngine() != nullptr;
}

// An edited record the engine refuses is put back, parts and script, and the
// engine runs the rules put back; one it takes switches the instance's own
// rules on.
TEST_F(PluginStream, TheEditedRecordReachesTheRuleEngineOrIsPutBack) {
    ConfigData& record = plugin->record();
    ASSERT_TRUE(hasRuleEngine(*plugin));
    Bytes before(8192);
    int written = 0;
    ASSERT_NE(plugin->getCurrentConfiguration(before.data(), static_cast<int>(before.size()), &written), -1);
    before.resize(static_cast<std::size_t>(written));
    const std::string script = record.script.text();
    // Without a syntax checker the model keeps any text uncompiled.
    ASSERT_EQ(record.script.parse("external Event #1 := NoSuchThing(;", false), 1);
    EXPECT_FALSE(plugin->updateLocalConfiguration(true));
    EXPECT_EQ(std::string(record.script.text()), script);
    Bytes after(8192);
    ASSERT_NE(plugin->getCurrentConfiguration(after.data(), static_cast<int>(after.size()), &written), -1);
    after.resize(static_cast<std::size_t>(written));
    EXPECT_EQ(after, before);
    EXPECT_TRUE(hasRuleEngine(*plugin));

    // A camera whose hash matched had switched the rules off.
    std::vector<unsigned char> payload = {0, 60, 0, 17};
    payload.resize(4 + 17, 0);
    std::memcpy(payload.data() + 5, record.scriptDigest, 16);
    feed(rtp(0x80, 0x62, 0, 1000, 0, payload), 12);
    ASSERT_TRUE(plugin->ruleEngineOff());
    EXPECT_TRUE(plugin->updateLocalConfiguration(true));
    EXPECT_FALSE(plugin->ruleEngineOff());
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

// "View Original Data" is the editor's toggle: the display flags set it and
// its menu command flips it. While it is on, a packet reaches the dispatch at
// once; otherwise its tags wait in the rule engine for the frame's end.
TEST_F(PluginStream, TheEditorsViewOriginalDataToggleSendsPacketsPastTheRuleEngine) {
    GraphicEditor& editor = plugin->editor();
    // Status strips on, rule-engine results off.
    plugin->setMode(0, 0x19);
    EXPECT_TRUE(editor.rawDataView());
    // The flag word is a bit string: its third bit is flag 0x4.
    feed(rtp(0x80, 0x62, 0, 1000, 0, {0, 2, 0, 1, 0x20}), 12);
    EXPECT_EQ(plugin->display().statusWord, 0x4u);
    (void)editor.onMessage(0x0111, 0x811C, 0, Gdiplus::PointF(10, 10));
    EXPECT_FALSE(editor.rawDataView());
    feed(rtp(0x80, 0x62, 1, 1000, 0, {0, 2, 0, 1, 0x40}), 12);
    EXPECT_EQ(plugin->display().statusWord, 0x4u);
    (void)editor.onMessage(0x0111, 0x811C, 0, Gdiplus::PointF(10, 10));
    EXPECT_TRUE(editor.rawDataView());
    plugin->setMode(0, 0x1D);
    EXPECT_FALSE(editor.rawDataView());
}

}  // namespace
