// gunwale host --setup on the "Calibration" page: vanishing lines, values and
// a lens preset entered by injected input over the sample reach the
// configuration --dump-config writes; the view shows the vanishing point's
// cross once two lines exist. The pictures stay under the build folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/setup_host.h"
#include "support/temporary_folder.h"

namespace {

using testsupport::picture;
using testsupport::pixel;

const std::string& tool = testsupport::gunwaleProgram();

TEST(GunwaleHostCalibration, TheCalibrationEnteredOverTheSampleIsInTheDumpedConfiguration) {
    testsupport::TemporaryFolder scratch;
    const auto& [host, pictures, dump] =
        testsupport::runSetup(scratch, "data/input/setup-calibration.txt", "setup-calibration");
    ASSERT_EQ(host.exitCode, 0) << host.standardError;
    const testsupport::ProgramResult shown = testsupport::showConfiguration(scratch, dump);
    ASSERT_EQ(shown.exitCode, 0) << shown.standardError;
    // 2.5 m and 1.5 m in 16.16, the second preset's lens, the point where
    // the two lines meet, in 1/32768 of the 704 x 576 frame.
    EXPECT_NE(shown.standardOutput.find("calibration lines (tag 0xFF10): presence 0xF8, lines 2\n"
                                        "  elevation 163840\n"
                                        "  distance to the ship border 98304\n"
                                        "  focal length 9000\n"
                                        "  distortion 10813 2884\n"
                                        "  vanishing point (16570, 16384)\n"
                                        "  line 1: (4096, 16384) (28672, 16384)\n"
                                        "  line 2: (16570, 4153) (16570, 29070)\n"),
              std::string::npos)
        << shown.standardOutput;

    // The vanishing point's cross runs through the whole view, above the
    // vertical line's upper end too.
    auto background = testsupport::sampleBackground();
    auto before = picture(pictures + "/start-view.png");
    auto after = picture(pictures + "/lines-view.png");
    ASSERT_TRUE(background && before && after);
    EXPECT_EQ(pixel(*before, 356, 20), pixel(*background, 356, 20));
    EXPECT_EQ(pixel(*after, 356, 20), 0xFF50237Fu);
    EXPECT_EQ(pixel(*after, 20, 288), 0xFF50237Fu);
    EXPECT_EQ(pixel(*after, 300, 100), pixel(*background, 300, 100));

    // The page draws the list's add glyph in the style's icon font, found
    // beside the plug-in as a host installs it.
    auto page = picture(pictures + "/lines-popup.png");
    ASSERT_TRUE(page);
    EXPECT_EQ(pixel(*page, 290, 304), 0xFF005691u);
}

}  // namespace
