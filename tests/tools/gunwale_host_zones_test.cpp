// gunwale host --setup with the committed zone scripts: the zones drawn on
// the "ROFO zones", "No-ROFO zones" and "Kiv Masks" pages over the sample
// (a ROFO zone's distance typed into its box, its orientation chosen from
// the drop-down list of its box) reach the configuration
// --dump-config writes; the pictures of the view and the set-up window show
// them and stay under the build folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/share/vcd/config/config_data_base.h"
#include "common/share/vcd/config/zone_attributes.h"
#include "support/run_program.h"
#include "support/setup_host.h"
#include "support/temporary_folder.h"

namespace {

using testsupport::picture;
using testsupport::pixel;

const std::string& tool = testsupport::gunwaleProgram();

TEST(GunwaleHostZones, TheRofoZoneAndItsDistanceAreInTheDumpedConfiguration) {
    testsupport::TemporaryFolder scratch;
    const auto& [host, pictures, dump] =
        testsupport::runSetup(scratch, "data/input/setup-rofo-zone.txt", "setup-rofo-zone");
    ASSERT_EQ(host.exitCode, 0) << host.standardError;
    const testsupport::ProgramResult shown = testsupport::showConfiguration(scratch, dump);
    ASSERT_EQ(shown.exitCode, 0) << shown.standardError;
    // (100, 300) to (300, 420) in 1/32768 of the 704 x 576 frame.
    EXPECT_NE(shown.standardOutput.find("rofo zones (tag 0xFF11): 1\n  zone 1, kind 5, 2 items, 4 points: (4655, 17067) "
                                        "(13964, 17067) (13964, 23893) (4655, 23893)\n"),
              std::string::npos)
        << shown.standardOutput;

    // The attribute block: 1.5 m and vertical.
    std::ifstream in(dump, std::ios::binary);
    const std::vector<std::uint8_t> blob((std::istreambuf_iterator<char>(in)), {});
    auto record = std::make_unique<ConfigDataBase>();
    ASSERT_TRUE(record->setSplitConfiguration(blob.data(), static_cast<std::uint32_t>(blob.size())));
    ASSERT_TRUE(record->load());
    ASSERT_EQ(record->tagFF11.count, 1);
    const RofoZoneRecord& zone = *record->tagFF11.entries[0];
    EXPECT_EQ(std::vector<std::uint8_t>(zone.items, zone.items + 7),
              (std::vector<std::uint8_t>{0x24, 0x00, 0x01, 0x80, 0x00, 0x11, 0x01}));

    // The view: the sample's picture, tinted inside the zone only; the
    // window: the page's list shows a row once the zone exists.
    auto background = testsupport::sampleBackground();
    auto view = picture(pictures + "/rofo-zone-view.png");
    ASSERT_TRUE(background && view);
    EXPECT_NE(pixel(*view, 200, 360), pixel(*background, 200, 360)) << "inside";
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{400, 360}, {200, 250}}) {
        EXPECT_EQ(pixel(*view, x, y), pixel(*background, x, y)) << x << "," << y << " outside";
    }
    // A vertical zone has the other tint.
    auto vertical = picture(pictures + "/vertical-view.png");
    ASSERT_TRUE(vertical);
    EXPECT_NE(pixel(*vertical, 200, 360), pixel(*view, 200, 360));
    EXPECT_NE(pixel(*vertical, 200, 360), pixel(*background, 200, 360));
    EXPECT_EQ(pixel(*vertical, 400, 360), pixel(*background, 400, 360));
    auto page = picture(pictures + "/page-popup.png");
    auto zoned = picture(pictures + "/rofo-zone-popup.png");
    ASSERT_TRUE(page && zoned);
    int differing = 0;
    for (int x = 25; x < 110; ++x) differing += pixel(*page, x, 213) != pixel(*zoned, x, 213) ? 1 : 0;
    EXPECT_GT(differing, 10);
    // The orientation box's open list lies over the distance box in the
    // window's picture, and is gone once "Vertical" is chosen.
    auto typed = picture(pictures + "/distance-popup.png");
    auto listed = picture(pictures + "/orientation-list-popup.png");
    auto chosen = picture(pictures + "/vertical-popup.png");
    ASSERT_TRUE(typed && listed && chosen);
    EXPECT_NE(pixel(*listed, 250, 476), pixel(*typed, 250, 476));
    EXPECT_EQ(pixel(*chosen, 250, 476), pixel(*typed, 250, 476));
}

TEST(GunwaleHostZones, TheNoRofoZoneAndTheMaskAreInTheDumpedConfiguration) {
    testsupport::TemporaryFolder scratch;
    const auto& [host, pictures, dump] =
        testsupport::runSetup(scratch, "data/input/setup-no-rofo-and-mask.txt", "setup-no-rofo-and-mask");
    ASSERT_EQ(host.exitCode, 0) << host.standardError;
    const testsupport::ProgramResult shown = testsupport::showConfiguration(scratch, dump);
    ASSERT_EQ(shown.exitCode, 0) << shown.standardError;
    for (const char* line : {"  no-rofo zone 1, 4 points: (18618, 27876) (30255, 27876) (30255, 31858) (18618, 31858)\n",
                             "sensitive area:\n  polygon 1, 3 points: (4655, 1138) (13964, 1138) (9309, 6827)\n"}) {
        EXPECT_NE(shown.standardOutput.find(line), std::string::npos) << line << shown.standardOutput;
    }
    // Each page lists its zone once drawn.
    for (const auto& [before, after] : std::vector<std::pair<std::string, std::string>>{
             {"no-rofo-page", "no-rofo-zone"}, {"mask-page", "kiv-mask"}}) {
        auto empty = picture(pictures + "/" + before + "-popup.png");
        auto listed = picture(pictures + "/" + after + "-popup.png");
        ASSERT_TRUE(empty && listed) << after;
        int row = 0;
        for (int y = 150; y < 260 && row == 0; ++y) {
            int differing = 0;
            for (int x = 25; x < 110; ++x) differing += pixel(*empty, x, y) != pixel(*listed, x, y) ? 1 : 0;
            if (differing > 10) row = y;
        }
        EXPECT_NE(row, 0) << after;
    }
    // The mask covers the sky in the view.
    auto background = testsupport::sampleBackground();
    auto view = picture(pictures + "/kiv-mask-view.png");
    ASSERT_TRUE(background && view);
    EXPECT_NE(pixel(*view, 200, 60), pixel(*background, 200, 60));
    EXPECT_EQ(pixel(*view, 500, 60), pixel(*background, 500, 60));
}

}  // namespace
