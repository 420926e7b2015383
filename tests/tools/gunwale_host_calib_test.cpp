// gunwale host --calib: the committed script calibrates the sample scene
// through the editor's window (its pictures kept under the build folder),
// and the exit codes of bad arguments, scripts and sizes.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "support/drawing.h"
#include "support/run_program.h"
#include "support/temporary_folder.h"

namespace {

const std::string tool = std::string(GUNWALE_BINARY_DIR) + "/tools/gunwale";
const std::string script = std::string(GUNWALE_SOURCE_DIR) + "/data/samples/mob-scene-calib.input";

// The sample scene's camera (data/samples/mob-scene.params): 14 m above the
// water, the vanishing point 0.40 of the height down a 576-row picture, the
// opening ratios 1.2 and 0.98 of a 704 x 576 picture, no roll.
constexpr double kHeight = 14.0;
constexpr double kFocal = 704.0 / 1.2;
const double kTilt = std::atan((288.0 - 0.40 * 576.0) / (576.0 / 0.98)) * 180.0 / M_PI;
const double kAspect = (576.0 / 0.98) / kFocal;

struct Fitted {
    double height = 0, tilt = 0, roll = 0, focal = 0, aspect = 0, residual = -1;
    unsigned elements = 0;
};

bool parseFitted(const std::string& out, Fitted& f) {
    return std::sscanf(out.c_str(),
                       "camera: height %lf m, tilt %lf deg, roll %lf deg, focal length %lf px, aspect %lf\n"
                       "residual: %lf px over %u calibration elements\n",
                       &f.height, &f.tilt, &f.roll, &f.focal, &f.aspect, &f.residual, &f.elements) == 7;
}

plat::gdi::PngImage readPicture(const std::filesystem::path& path) {
    const std::string bytes = testsupport::readFile(path.string());
    return plat::gdi::readPng(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

TEST(GunwaleHostCalib, TheCommittedScriptCalibratesTheSampleScene) {
    const std::filesystem::path pictures = std::filesystem::path(GUNWALE_BINARY_DIR) / "drawings" / "host-calib";
    std::filesystem::remove_all(pictures);
    std::filesystem::create_directories(pictures);
    testsupport::TemporaryFolder scratch;
    const testsupport::ProgramResult r =
        testsupport::runProgram(tool, {"host", "--calib", "--input", script, "--screenshot", pictures.string()},
                                scratch.path());
    ASSERT_EQ(r.exitCode, 0) << r.standardError;
    EXPECT_EQ(r.standardError, "");
    Fitted f;
    ASSERT_TRUE(parseFitted(r.standardOutput, f)) << r.standardOutput;
    EXPECT_EQ(f.elements, 12u);
    // The clicks are whole pixels, each end up to half a pixel off the true
    // projection: the residual stays within a few pixels, and the camera
    // within what such a drawing of the far water can tell.
    EXPECT_GT(f.residual, 0.0);
    EXPECT_LT(f.residual, 3.0);
    EXPECT_NEAR(f.height, kHeight, 0.03 * kHeight);
    EXPECT_NEAR(f.tilt, kTilt, 0.5);
    EXPECT_NEAR(f.roll, 0.0, 0.5);
    EXPECT_NEAR(f.focal, kFocal, 0.03 * kFocal);
    EXPECT_NEAR(f.aspect, kAspect, 0.01);
    // The script's own fit, once.
    EXPECT_EQ(r.standardOutput.find("camera:", 1), std::string::npos);

    // Before and after the fit: the scene's picture (found beside the
    // script), and the first line on the water drawn from (73, 558) to
    // (445, 558).
    plat::gdi::PngImage scene = readPicture(std::string(GUNWALE_SOURCE_DIR) + "/data/samples/mob-scene-background.png");
    ASSERT_EQ(scene.result, plat::gdi::PngReadResult::Ok);
    auto pixel = [](cairo_surface_t* surface, int x, int y) {
        cairo_surface_flush(surface);
        const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                                               y * cairo_image_surface_get_stride(surface));
        return row[x];
    };
    for (const char* name : {"placed-view.png", "fitted-view.png"}) {
        SCOPED_TRACE(name);
        plat::gdi::PngImage png = readPicture(pictures / name);
        ASSERT_EQ(png.result, plat::gdi::PngReadResult::Ok);
        EXPECT_EQ(cairo_image_surface_get_width(png.surface.get()), 704);
        EXPECT_EQ(cairo_image_surface_get_height(png.surface.get()), 576);
        const std::vector<std::string> failed = testsupport::failedProbes(
            png.surface.get(), {testsupport::exact(20, 20, pixel(scene.surface.get(), 20, 20)),
                                testsupport::exact(690, 120, pixel(scene.surface.get(), 690, 120))});
        EXPECT_TRUE(failed.empty()) << failed.front();
        for (int x : {250, 300}) {
            SCOPED_TRACE(x);
            EXPECT_NE(pixel(png.surface.get(), x, 558), pixel(scene.surface.get(), x, 558));
        }
    }
}

TEST(GunwaleHostCalib, RefusesBadArgumentsScriptsAndSizes) {
    testsupport::TemporaryFolder scratch;
    const std::string oneLine = scratch.write("one.txt", "type l\nclick 100 500\nclick 300 500\ntype 10\nkey enter\n");
    const std::string noSelection = scratch.write("none.txt", "type 10\nkey enter\n");
    const std::string badSize = scratch.write("bad-size.txt", "type l\nclick 100 500\nclick 300 500\ntype 1..2\n"
                                                              "key enter\n");
    const std::string badStep = scratch.write("bad-step.txt", "type l\nhop 2\n");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string error;
    };
    const Case cases[] = {
        {{"host", "--calib"}, 2, ""},
        {{"host", "--calib", "--screenshot", scratch.path()}, 2, ""},
        {{"host", "--calib", "--calib", "--input", oneLine}, 2, ""},
        {{"host", "--calib", "--input", oneLine, "--list"}, 2, ""},
        {{"host", "--calib", "--input", oneLine, "some.so"}, 2, ""},
        {{"host", "--calib", "--input", oneLine}, 1,
         "gunwale host: the fit found no camera: too few calibration elements\n"},
        {{"host", "--calib", "--input", noSelection}, 1, "gunwale host: no selected element takes the size 10\n"},
        {{"host", "--calib", "--input", badSize}, 1, "gunwale host: no selected element takes the size 1..2\n"},
        {{"host", "--calib", "--input", badStep}, 1, "gunwale host: " + badStep + ": line 2: unknown step \"hop\"\n"},
        {{"host", "--calib", "--input", scratch / "missing"}, 1,
         "gunwale host: " + (scratch / "missing") + ": cannot read it\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const testsupport::ProgramResult r = testsupport::runProgram(tool, c.args, scratch.path());
        EXPECT_EQ(r.exitCode, c.exitCode);
        if (c.exitCode == 2) {
            EXPECT_EQ(r.standardError.rfind("usage: gunwale host --calib", 0), 0u) << r.standardError;
        } else {
            EXPECT_EQ(r.standardError, c.error);
            EXPECT_EQ(r.standardOutput, "");
        }
    }
    // The editor's context menu, opened by a right click, clears the line
    // before its size comes.
    const std::string cleared = scratch.write("cleared.txt", "type l\nclick 100 500\nclick 300 500\nmenu #404\n"
                                                             "click 200 500 right\ntype 10\nkey enter\n");
    const testsupport::ProgramResult menu =
        testsupport::runProgram(tool, {"host", "--calib", "--input", cleared}, scratch.path());
    EXPECT_EQ(menu.exitCode, 1);
    EXPECT_EQ(menu.standardOutput, "menu: 404\n");
    EXPECT_EQ(menu.standardError, "gunwale host: no selected element takes the size 10\n");

    const testsupport::ProgramResult help = testsupport::runProgram(tool, {"host", "--help"}, scratch.path());
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.standardOutput.find("--calib"), std::string::npos);
}

}  // namespace
