// gunwale host --setup on the "Verify" page: a configuration with the ship
// area and a calibration, the page chosen in the set-up window and the
// measuring rule dragged over the sample by injected input; the pictures
// stay under the build folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/share/vcd/config/config_data_base.h"
#include "support/setup_host.h"
#include "support/ship_configuration.h"
#include "support/temporary_folder.h"

namespace {

using testsupport::picture;
using testsupport::pixel;

// The sample's frame with the ship on the right as the ship area, the
// camera 14 m above the water and 3 m from the ship-border plane; without
// the frame size the record has no pixel size until the stream gives one.
std::string calibratedConfiguration(bool withFrameSize = true) {
    return testsupport::shipConfiguration(
        [](ConfigDataBase& record) {
            testsupport::calibrate(record);
            record.setTagPresent(0xFF10, true);
        },
        true, withFrameSize);
}

TEST(GunwaleHostVerify, TheRuleDraggedOnTheVerifyPageStandsWhereItWasLeft) {
    testsupport::TemporaryFolder scratch;
    const std::string config = scratch.write("calibrated.cfg", calibratedConfiguration());
    const auto& [host, pictures, dump] =
        testsupport::runSetup(scratch, "data/input/setup-verify.txt", "setup-verify", {"--config", config}, false);
    ASSERT_EQ(host.exitCode, 0) << host.standardError;

    auto page = picture(pictures + "/page-view.png");
    auto dragged = picture(pictures + "/dragged-view.png");
    auto background = testsupport::sampleBackground();
    ASSERT_TRUE(page && dragged && background);
    // Before the first click no rule; after the drag it stands on (240, 520)
    // and reaches up from there: its black dashes over yellow (at this
    // distance finer than a pixel) make it olive over the blue water.
    int rule = 0;
    for (int y = 495; y < 518; ++y) {
        for (int x = 236; x <= 244; ++x) {
            const std::uint32_t c = pixel(*dragged, x, y);
            if (((c >> 16) & 0xFF) > (c & 0xFF) + 40 && ((c >> 8) & 0xFF) > (c & 0xFF) + 40) ++rule;
            EXPECT_EQ(pixel(*page, x, y), pixel(*background, x, y)) << x << "," << y;
        }
    }
    EXPECT_GT(rule, 23) << "at least one pixel a row";
    // Where the drag began nothing is left, and beside the rule the water.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{120, 490}, {260, 510}, {220, 510}})
        EXPECT_EQ(pixel(*dragged, x, y), pixel(*background, x, y)) << x << "," << y;
}

TEST(GunwaleHostVerify, TheShipAreaIsDrawnAtTheFrameSizeTheStreamGives) {
    // With the frame size in the record it is known from the start; without
    // it the set-up's objects were laid out before the stream told it.
    for (const bool withFrameSize : {true, false}) {
        SCOPED_TRACE(withFrameSize ? "frame size in the record" : "frame size from the stream");
        testsupport::TemporaryFolder scratch;
        const std::string config = scratch.write("calibrated.cfg", calibratedConfiguration(withFrameSize));
        const auto& [host, pictures, dump] = testsupport::runSetup(
            scratch, "data/input/setup-verify.txt",
            std::string("setup-verify-frame-size-") + (withFrameSize ? "record" : "stream"), {"--config", config},
            false);
        ASSERT_EQ(host.exitCode, 0) << host.standardError;
        auto start = picture(pictures + "/start-view.png");
        auto background = testsupport::sampleBackground();
        ASSERT_TRUE(start && background);
        // The ship area covers the right part of the view, and nothing of it
        // lies where a 176 x 144 layout would put it.
        EXPECT_NE(pixel(*start, 500, 100), pixel(*background, 500, 100));
        EXPECT_NE(pixel(*start, 690, 400), pixel(*background, 690, 400));
        EXPECT_EQ(pixel(*start, 120, 60), pixel(*background, 120, 60));
    }
}

}  // namespace
