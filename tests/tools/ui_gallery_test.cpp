/*
 * Runs the ui_gallery program as a separate process and judges it by its exit code, its output and
 * the screenshot it writes. One test goes through a table of argument lists in one scratch folder
 * and checks that no picture is left there. The other loads the screenshot and compares single
 * pixels with colours from the style data, which it loads into the test process itself. That style
 * is reached through static calls, so the test resets it before loading and again after the
 * probes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "common/ui/style/style.h"
#include "common/ui/style/style_testing.h"
#include "platform/gdiplus/gdiplus.h"
#include "support/drawing.h"
#include "support/run_program.h"
#include "support/temporary_folder.h"

namespace {

const std::string kGallery = std::string(GUNWALE_BINARY_DIR) + "/tools/ui_gallery";

// COLORREF keeps red in the low byte and blue in the third, so the two change places and full
// alpha is added: 0x00332211 becomes 0xFF112233.
std::uint32_t argb(COLORREF c) {
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

TEST(UiGalleryTest, ArgumentsAndFailures) {
    testsupport::TemporaryFolder folder;
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
    };
    // Malformed arguments give 2; well-formed ones that name a missing folder give 1.
    const Case cases[] = {
        {{"--help"}, 0},
        {{}, 2},
        {{"--screenshot"}, 2},
        {{"--bogus", folder.path()}, 2},
        {{"--screenshot", (folder / "missing")}, 1},
        {{"--screenshot", folder.path(), "--data", (folder / "nowhere")}, 1},
    };
    for (const Case& c : cases) {
        const auto run = testsupport::runProgram(kGallery, c.arguments, folder.path());
        EXPECT_EQ(run.exitCode, c.exitCode) << (c.arguments.empty() ? "" : c.arguments[0]);
        if (c.exitCode == 0) {
            EXPECT_NE(run.standardOutput.find("usage: ui_gallery"), std::string::npos);
        }
        if (c.exitCode == 1) {
            EXPECT_EQ(std::count(run.standardError.begin(), run.standardError.end(), '\n'), 1);
        }
    }
    // The last case names an existing screenshot folder, so this also shows that the missing data
    // folder stops the run before a picture is written.
    EXPECT_FALSE(std::filesystem::exists((folder / "ui_gallery.png")));
}

TEST(UiGalleryTest, ScreenshotShowsTheStyledControls) {
    testsupport::TemporaryFolder folder;
    const auto run = testsupport::runProgram(kGallery, {"--screenshot", folder.path()}, folder.path());
    ASSERT_EQ(run.exitCode, 0) << run.standardError;
    const std::string path = (folder / "ui_gallery.png");
    ASSERT_TRUE(std::filesystem::exists(path));
    // FromFile takes 16-bit characters; each char of the path becomes one unit, which suits an
    // ASCII path.
    const std::u16string wide(path.begin(), path.end());
    std::unique_ptr<Gdiplus::Bitmap> shot(Gdiplus::Bitmap::FromFile(reinterpret_cast<const WCHAR*>(wide.c_str())));
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->GetWidth(), 369u);

    styleTesting::resetStyle();
    // Expected colours are looked up by index and not written out, so a changed colour value needs
    // no edit here, but a control that moves needs new probe coordinates.
    ASSERT_TRUE(Style::load(GUNWALE_SOURCE_DIR "/data"));
    // The first row: the default button in the focus colour, the disabled
    // one in the disabled colour; the background of the page.
    const std::vector<testsupport::Probe> probes{
        testsupport::exact(16, 64, argb(Style::colorRef(13))),
        testsupport::exact(254, 64, argb(Style::colorRef(12))),
        testsupport::exact(360, 450, argb(Style::colorRef(31))),
        // A valid value box's line, the invalid one's in red.
        testsupport::exact(60, 466, argb(Style::colorRef(35))),
        testsupport::exact(170, 466, argb(Style::colorRef(38))),
        // The list row under the cursor.
        testsupport::exact(30, 570, argb(Style::colorRef(32))),
        // The bar under the selected tab.
        testsupport::exact(130, 719, argb(Style::colorRef(8))),
        // The hot combo box's frame, and the open list's highlighted row.
        testsupport::exact(300, 781, argb(Style::colorRef(32))),
        testsupport::exact(250, 912, argb(Style::colorRef(13))),
    };
    // Comparing with an empty list makes a failure print the entries of the probes that missed.
    EXPECT_EQ(testsupport::failedProbes(*shot, probes), std::vector<std::string>{});
    styleTesting::resetStyle();
}

}  // namespace
