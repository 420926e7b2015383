// gunwale host --setup on the "Calibration" page: vanishing lines, values and
// a lens preset entered by injected input over the sample reach the
// configuration --dump-config writes; the view shows the vanishing point's
// cross once two lines exist. The pictures stay under the build folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdiplus/gdiplus.h"
#include "support/run_program.h"
#include "support/temporary_folder.h"

namespace {

const std::string tool = std::string(GUNWALE_BINARY_DIR) + "/tools/gunwale";
const std::string source = GUNWALE_SOURCE_DIR;

std::unique_ptr<Gdiplus::Bitmap> picture(const std::string& png) {
    const std::u16string wide(png.begin(), png.end());
    return std::unique_ptr<Gdiplus::Bitmap>(Gdiplus::Bitmap::FromFile(reinterpret_cast<const WCHAR*>(wide.c_str())));
}

std::uint32_t pixel(Gdiplus::Bitmap& image, int x, int y) {
    Gdiplus::Color c;
    return image.GetPixel(x, y, &c) == Gdiplus::Ok ? c.GetValue() : 0;
}

TEST(GunwaleHostCalibration, TheCalibrationEnteredOverTheSampleIsInTheDumpedConfiguration) {
    testsupport::TemporaryFolder scratch;
    const std::string pictures = std::string(GUNWALE_BINARY_DIR) + "/drawings/setup-calibration";
    std::filesystem::create_directories(pictures);
    const std::string dump = scratch / "current.bin";
    const testsupport::ProgramResult r = testsupport::runProgram(
        tool,
        {"host", "--setup", "--input", source + "/data/input/setup-calibration.txt", "--screenshot", pictures,
         "--dump-config", dump, source + "/data/samples/mob-scene.pcap"},
        scratch.path());
    ASSERT_EQ(r.exitCode, 0) << r.standardError;
    const testsupport::ProgramResult shown = testsupport::runProgram(tool, {"config", "show", dump}, scratch.path());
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
    auto background = picture(source + "/data/samples/mob-scene-background.png");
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
