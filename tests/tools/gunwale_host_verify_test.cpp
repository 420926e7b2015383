// gunwale host --setup on the "Verify" page: a configuration with the ship
// area and a calibration, the page chosen in the set-up window and the
// measuring rule dragged over the sample by injected input; the pictures
// stay under the build folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/share/vcd/config/config_data_base.h"
#include "platform/gdiplus/gdiplus.h"
#include "support/config_blob_builder.h"
#include "support/run_program.h"
#include "support/temporary_folder.h"

namespace {

const std::string tool = std::string(GUNWALE_BINARY_DIR) + "/tools/gunwale";
const std::string source = GUNWALE_SOURCE_DIR;
const std::string sample = source + "/data/samples/mob-scene.pcap";

KIVConfigPoint unit(float x, float y) { return KIVConfigPoint{std::uint16_t(x * 32768), std::uint16_t(y * 32768)}; }

// The sample's frame with the ship on the right as the ship area, the
// camera 14 m above the water and 3 m from the ship-border plane, as the
// blob the record stores; without the frame size the record has no pixel
// size until the stream gives one.
std::string calibratedConfiguration(bool withFrameSize = true) {
    configtest::ContainerBuilder builder(0x000E0F02);
    if (withFrameSize) builder.tag(75, {0x02, 0xC0, 0x02, 0x40});
    // The camera's lens data: an imager of 1200 x 980 focal-length units.
    builder.tag(76, {0x80, 0x00, 0x00, 0x04, 0xB0, 0x00, 0x00, 0x03, 0xD4});
    const configtest::Bytes start = builder.end().bytes();
    auto record = std::make_unique<ConfigDataBase>();
    EXPECT_TRUE(record->setSplitConfiguration(start.data(), std::uint32_t(start.size())));
    EXPECT_TRUE(record->load());
    ShipArea& ship = record->tag89;
    ship.flag0 = true;
    ship.pointCountMinus3 = 1;
    ship.points[0] = unit(0.45f, 0), ship.points[1] = unit(1, 0);
    ship.points[2] = unit(1, 0.833f), ship.points[3] = unit(0.45f, 0.833f);
    record->setTagPresent(89, true);
    CalibrationLines& c = record->tagFF10;
    c.presence = 0x08 | 0x80 | 0x40 | 0x20;
    c.p3a = 9830, c.p3b = 13107;
    c.p7 = 14u << 16;
    c.p6 = 3 << 16;
    c.p5 = 1000;
    record->setTagPresent(0xFF10, true);
    EXPECT_TRUE(record->store());
    std::string blob(record->configurationSize(), '\0');
    EXPECT_EQ(record->getConfiguration(reinterpret_cast<std::uint8_t*>(blob.data()), std::uint32_t(blob.size())),
              blob.size());
    return blob;
}

std::unique_ptr<Gdiplus::Bitmap> picture(const std::string& png) {
    const std::u16string wide(png.begin(), png.end());
    return std::unique_ptr<Gdiplus::Bitmap>(Gdiplus::Bitmap::FromFile(reinterpret_cast<const WCHAR*>(wide.c_str())));
}

std::uint32_t pixel(Gdiplus::Bitmap& image, int x, int y) {
    Gdiplus::Color c;
    return image.GetPixel(x, y, &c) == Gdiplus::Ok ? c.GetValue() : 0;
}

TEST(GunwaleHostVerify, TheRuleDraggedOnTheVerifyPageStandsWhereItWasLeft) {
    testsupport::TemporaryFolder scratch;
    const std::string pictures = std::string(GUNWALE_BINARY_DIR) + "/drawings/setup-verify";
    std::filesystem::create_directories(pictures);
    const std::string config = scratch.write("calibrated.cfg", calibratedConfiguration());
    const testsupport::ProgramResult r = testsupport::runProgram(
        tool,
        {"host", "--setup", "--config", config, "--input", source + "/data/input/setup-verify.txt", "--screenshot",
         pictures, sample},
        scratch.path());
    ASSERT_EQ(r.exitCode, 0) << r.standardError;

    auto page = picture(pictures + "/page-view.png");
    auto dragged = picture(pictures + "/dragged-view.png");
    auto background = picture(source + "/data/samples/mob-scene-background.png");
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
        const std::string pictures = std::string(GUNWALE_BINARY_DIR) + "/drawings/setup-verify-frame-size-" +
                                     (withFrameSize ? "record" : "stream");
        std::filesystem::create_directories(pictures);
        const std::string config = scratch.write("calibrated.cfg", calibratedConfiguration(withFrameSize));
        const testsupport::ProgramResult r = testsupport::runProgram(
            tool,
            {"host", "--setup", "--config", config, "--input", source + "/data/input/setup-verify.txt",
             "--screenshot", pictures, sample},
            scratch.path());
        ASSERT_EQ(r.exitCode, 0) << r.standardError;
        auto start = picture(pictures + "/start-view.png");
        auto background = picture(source + "/data/samples/mob-scene-background.png");
        ASSERT_TRUE(start && background);
        // The ship area covers the right part of the view, and nothing of it
        // lies where a 176 x 144 layout would put it.
        EXPECT_NE(pixel(*start, 500, 100), pixel(*background, 500, 100));
        EXPECT_NE(pixel(*start, 690, 400), pixel(*background, 690, 400));
        EXPECT_EQ(pixel(*start, 120, 60), pixel(*background, 120, 60));
    }
}

}  // namespace
