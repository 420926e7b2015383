// Frames of the sample recording drawn through both back ends: the falling
// person's box turns to the alarm colour once the fall is detected (about
// 15.5 s), its path stays drawn behind it, and every frame is kept as a PNG
// under the build folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/capture/capture_file.h"
#include "common/overlay/kiv_objects/stream_feeder.h"
#include "common/ui/style/style.h"
#include "common/ui/style/style_testing.h"
#include "support/drawing.h"
#include "support/overlay_frames.h"

namespace {

using overlayframes::Frame;
using overlayframes::showsColour;

// The sample recording fed packet by packet as the plug-in feeds it; with a
// builder the display also takes each frame's time, as the plug-in hands it
// over in place of the ticks.
class SampleFeed {
public:
    explicit SampleFeed(Frame& frame) : frame_(frame), feeder_(frame.display, frame.canvas) {
        std::string error;
        EXPECT_TRUE(capture::readAllRtpPackets(std::string(GUNWALE_SOURCE_DIR) + "/data/samples/mob-scene.pcap", {},
                                               packets_, error))
            << error;
    }

    // Feeds up to the end of the first frame that ends at or after
    // `seconds` of the recording (with `maps`, the first that also carries
    // the motion and block maps, once a second), the packet ending it (a
    // marker) not yet fed: that frame's objects are in the current table.
    // False when the recording ends first.
    bool runTo(double seconds, bool maps) {
        for (; next_ < packets_.size(); ++next_) {
            const std::vector<std::uint8_t>& p = packets_[next_].bytes;
            if (p.size() < 12) continue;
            const bool marker = (p[1] & 0x80) != 0;
            const std::uint32_t rtp = static_cast<std::uint32_t>(p[4]) << 24 | p[5] << 16 | p[6] << 8 | p[7];
            if (next_ == 0) first_ = rtp;
            if (marker && next_ > 0) {
                if (frame_.display.builder != nullptr) frame_.display.setFrameTime();
                if (rtp - first_ >= seconds * 90000 && (!maps || frame_.display.gridHasContent) && !stopped_) {
                    stopped_ = true;
                    return true;
                }
            }
            stopped_ = false;
            feeder_.packet(p.data(), static_cast<std::uint32_t>(p.size()));
        }
        return false;
    }

private:
    Frame& frame_;
    overlaytest::StreamFeeder feeder_;
    std::vector<capture::RtpPacket> packets_;
    std::size_t next_ = 0;
    std::uint32_t first_ = 0;
    bool stopped_ = false;
};

constexpr std::uint32_t kVictim = 4;
constexpr std::uint32_t kAlarmColour = 0xFFEA0016;
// Every display flag but the masks and configuration shapes.
constexpr unsigned kAllFlags = 0xFB;

struct Moment {
    double seconds;
    bool alarm;  // the victim flagged as fallen
    bool maps;   // a frame with the motion and block maps
};

class SampleFrames : public ::testing::TestWithParam<bool> {};

TEST_P(SampleFrames, FallingPersonTurnsToTheAlarmColourWithItsPathBehind) {
    styleTesting::resetStyle();
    // The style the plug-in loads from its install folder.
    ASSERT_TRUE(Style::load(GUNWALE_SOURCE_DIR "/data"));
    const bool scene = GetParam();
    Frame f(scene, kAllFlags, 704, 576);
    SampleFeed feed(f);
    const std::uint32_t before = f.display.colour(DisplayVCD::kObjectPen);
    ASSERT_EQ(f.display.colour(DisplayVCD::kAlarmPen), kAlarmColour);
    // Around the detection at 15.52 s as well.
    for (const Moment& m : {Moment{5, false, true}, Moment{13, false, true}, Moment{15.4, false, false},
                            Moment{15.6, true, false}, Moment{16, true, true}, Moment{20, true, true}}) {
        SCOPED_TRACE(m.seconds);
        ASSERT_TRUE(feed.runTo(m.seconds, m.maps));
        const Gdiplus::Bitmap& image = f.draw();
        char name[32];
        std::snprintf(name, sizeof name, "%s-%04.1f", scene ? "scene" : "gdiplus", m.seconds);
        EXPECT_FALSE(testsupport::keepDrawing(image, "overlay-sample", name).empty());

        // The flow arrows of the block map are drawn at their cells.
        const VCDPolarMap& map = f.display.blockMap;
        int arrows = 0;
        for (std::uint32_t r = 0; r < map.height && r < VCD_POLAR_MAP_ROWS; ++r) {
            for (std::uint32_t c = 0; c < map.width && c < VCD_MAP_MAX_SIDE; ++c) {
                if ((map.cells[r][c] & 0x80) == 0 || (map.cells[r][c] & 0x60) == 0) continue;
                const int x = static_cast<int>(c * map.extent1 + map.extent1 / 2);
                const int y = static_cast<int>(r * map.extent2 + map.extent2 / 2);
                EXPECT_FALSE(overlayframes::blank(image, x, y, 2)) << c << ", " << r;
                ++arrows;
            }
        }
        EXPECT_EQ(arrows > 0, m.maps);

        const ObjectRecord* victim = f.display.currentObjects().find(kVictim);
        ASSERT_NE(victim, nullptr);
        EXPECT_EQ((victim->flags & 0x40) != 0, m.alarm);
        const std::uint32_t expected = m.alarm ? kAlarmColour : before;
        EXPECT_EQ(victim->colour, expected);
        const auto& b = victim->currentShape.box;
        // The top and bottom edges of its box, half way along.
        EXPECT_TRUE(showsColour(image, (b.x0 + b.x1) / 2, b.y0, 1, expected));
        EXPECT_TRUE(showsColour(image, (b.x0 + b.x1) / 2, b.y1, 1, expected));
        if (m.alarm) {
            EXPECT_FALSE(showsColour(image, (b.x0 + b.x1) / 2, b.y0, 0, before));
        }

        // Its trajectory: a point of the path well above its box.
        const auto& histories = f.display.trajectoryHistories.histories();
        const auto h = histories.find(static_cast<std::int32_t>(kVictim));
        ASSERT_NE(h, histories.end());
        ASSERT_GE(h->second.basePoints.size(), 2u);
        const std::uint32_t base = f.display.colour(DisplayVCD::kBaseTrajectoryPen);
        int probed = 0;
        for (const auto& p : h->second.basePoints) {
            const bool clearOfBox = p.x < b.x0 - 4 || p.x > b.x1 + 4 || p.y < b.y0 - 4 || p.y > b.y1 + 4;
            if (!clearOfBox) continue;
            EXPECT_TRUE(showsColour(image, static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)), 1,
                                    base))
                << p.x << ", " << p.y;
            if (++probed == 3) break;
        }
        if (m.seconds > 15) {
            EXPECT_GT(probed, 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, SampleFrames, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Scene" : "Gdiplus"; });

}  // namespace
