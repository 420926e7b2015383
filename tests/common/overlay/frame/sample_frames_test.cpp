// Frames of the sample recording drawn through both back ends: the falling
// person's box turns to the alarm colour once the fall is detected (about
// 15.5 s), its path stays drawn behind it, and every frame is kept as a PNG
// under the build folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/ui/style/style.h"
#include "common/ui/style/style_testing.h"
#include "support/drawing.h"
#include "support/overlay_frames.h"

namespace {

using overlayframes::Frame;
using overlayframes::SampleFeed;
using overlayframes::showsColour;

constexpr std::uint32_t kVictim = 4;
constexpr std::uint32_t kAlarmColour = 0xFFEA0016;
// Every display flag but the masks and configuration shapes.
constexpr unsigned kAllFlags = 0xFB;

struct Moment {
    double seconds;
    bool alarm;  // the victim flagged as fallen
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
    for (const Moment& m : {Moment{5, false}, Moment{13, false}, Moment{16, true}, Moment{20, true}}) {
        SCOPED_TRACE(m.seconds);
        ASSERT_TRUE(feed.runTo(m.seconds));
        const Gdiplus::Bitmap& image = f.draw();
        char name[32];
        std::snprintf(name, sizeof name, "%s-%02d", scene ? "scene" : "gdiplus", static_cast<int>(m.seconds));
        EXPECT_FALSE(testsupport::keepDrawing(image, "overlay-sample", name).empty());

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
