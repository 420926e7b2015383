// The sample recording fed to the plug-in's display as the plug-in feeds
// it, checked against the story the sample tells: three people walk on the
// deck and a fourth comes and goes; one climbs the rail at 12.5 s (the
// rail-crossing pre-alarm), falls at 15.2 s and is flagged 8 frames later
// (15.52 s, the man-overboard alarm), and is lost in the water at 27 s.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/capture/capture_file.h"
#include "common/overlay/kiv_objects/display_kiv_objects.h"
#include "common/overlay/kiv_objects/stream_feeder.h"

namespace {

constexpr std::uint32_t kVictim = 4;

struct Snapshot {
    double time = -1;
    std::set<std::uint32_t> ids;
    std::uint32_t statusWord = 0;
    std::uint32_t statusBits = 0;
    std::uint32_t victimFlags = 0;
    int victimSegment = -1;
    std::uint32_t victimColour = 0;
    bool victimHistory = false;
    std::int32_t imageWidth = 0;
};

Snapshot snapshot(DisplayKIVObjects& d, double time) {
    Snapshot s;
    s.time = time;
    const ObjectTable& table = d.currentObjects();
    for (std::uint32_t i = 0; i < table.total(); ++i) {
        const ObjectRecord& r = *table.at(i);
        s.ids.insert(r.id);
        if (r.id == kVictim) {
            s.victimFlags = r.flags;
            s.victimSegment = r.segment;
            s.victimColour = r.colour;
        }
    }
    s.statusWord = d.statusWord;
    s.statusBits = d.statusBits;
    s.victimHistory = d.trajectoryHistories.histories().count(kVictim) != 0;
    s.imageWidth = d.imageWidth;
    return s;
}

std::string idsText(const std::set<std::uint32_t>& ids) {
    std::string s;
    for (std::uint32_t id : ids) s += std::to_string(id);
    return s;
}

TEST(SampleStory, TheDisplayFollowsTheManOverboardScene) {
    std::vector<capture::RtpPacket> packets;
    std::string error;
    ASSERT_TRUE(capture::readAllRtpPackets(GUNWALE_SOURCE_DIR "/data/samples/mob-scene.pcap", {}, packets, error))
        << error;
    ASSERT_FALSE(packets.empty());

    Canvas canvas(nullptr, nullptr);
    canvas.setDisplayFlags(0xFFFF);
    DisplayKIVObjects display;
    canvas.setPlane(0, &display);
    overlaytest::StreamFeeder feeder(display, canvas);

    // Story times (s) at which the state of the frame just completed is taken.
    const std::vector<double> times = {2.0, 10.0, 12.4, 12.6, 15.4, 15.6, 21.3, 21.5, 26.9, 27.1, 28.5, 29.5};
    std::vector<Snapshot> taken;
    const std::uint32_t first = static_cast<std::uint32_t>(packets[0].bytes[4]) << 24 | packets[0].bytes[5] << 16 |
                                packets[0].bytes[6] << 8 | packets[0].bytes[7];
    for (const capture::RtpPacket& p : packets) {
        feeder.packet(p.bytes.data(), static_cast<std::uint32_t>(p.bytes.size()));
        if ((p.bytes[1] & 0x80) == 0) continue;  // the frame goes on
        const double t = static_cast<double>(feeder.time() - first) / 90000.0;
        while (taken.size() < times.size() && t >= times[taken.size()]) taken.push_back(snapshot(display, t));
    }
    ASSERT_EQ(taken.size(), times.size());
    const std::uint32_t alarm = display.colour(DisplayVCD::kAlarmPen);

    struct Expected {
        std::string ids;
        std::uint32_t statusWord;
        bool victimAlarm;
        bool victimHistory;
    };
    const Expected expected[] = {
        {"124", 0, false, true},    // 2.0: three on the deck
        {"1234", 0, false, true},   // 10.0: four people
        {"1234", 0, false, true},   // 12.4: the victim stands at the rail
        {"1234", 0x2, false, true}, // 12.6: climbing the rail: the pre-alarm
        {"1234", 0x2, false, true}, // 15.4: falling, not yet flagged
        {"1234", 0x1, true, true},  // 15.6: the falling person's alarm flag
        {"1234", 0x1, true, true},  // 21.3
        {"124", 0x1, true, true},   // 21.5: the fourth has walked out aft
        {"124", 0x1, true, true},   // 26.9: drifting in the water
        {"12", 0x1, false, true},   // 27.1: the track is lost
        {"12", 0x1, false, true},   // 28.5: its trajectory lingers
        {"12", 0x1, false, false},  // 29.5: and is gone 2 s after it
    };
    for (std::size_t i = 0; i < times.size(); ++i) {
        const Snapshot& s = taken[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(testing::Message() << "at " << s.time << " s");
        EXPECT_EQ(s.imageWidth, 704);
        EXPECT_EQ(idsText(s.ids), e.ids);
        EXPECT_EQ(s.statusWord, e.statusWord);
        // The pre-alarm (word bit 1) is the strip's first bit; the
        // man-overboard alarm (bit 0) has none.
        EXPECT_EQ(s.statusBits, e.statusWord == 0x2 ? 1u : 0u);
        if (e.ids.find('4') != std::string::npos) {
            EXPECT_EQ((s.victimFlags & 0x40) != 0, e.victimAlarm);
            EXPECT_EQ(s.victimSegment, e.victimAlarm ? 2 : 0);
            if (e.victimAlarm) {
                EXPECT_EQ(s.victimColour, alarm);
            }
        }
        EXPECT_EQ(s.victimHistory, e.victimHistory);
    }
    canvas.setPlane(0, nullptr);
}

}  // namespace
