// gunwale host --script-editor driven by the committed input script: the
// squiggle and message of a typed error, the task added, and a saved task
// file that the syntax checker accepts.
#include <gtest/gtest.h>

#include <cairo.h>

#include <span>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/win32/ui/screen/screen_testing.h"
#include "support/run_program.h"
#include "support/temporary_folder.h"

namespace {

const std::string tool = std::string(GUNWALE_BINARY_DIR) + "/tools/gunwale";

plat::gdi::PngImage readPicture(const std::string& path) {
    const std::string bytes = testsupport::readFile(path);
    return plat::gdi::readPng(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// Pixels of the squiggle's orange in a band of rows.
int orangeIn(cairo_surface_t* surface, int top, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < cairo_image_surface_get_width(surface); ++x)
            if (plat::win32::testing::Screen::pixelAt(surface, x, y) == 0xFFFF9600u) ++n;
    return n;
}

TEST(GunwaleHostScriptEditor, TypesAnErrorMendsItAddsATaskAndSavesACheckedFile) {
    testsupport::TemporaryFolder scratch;
    const std::string pictures = scratch.makeFolder("pictures");
    // The saved file goes into the scratch folder (the script's own answer names a relative one).
    const std::string savedPath = scratch / "edited.evl";
    const std::string answers = scratch.write("answers.txt", "file " + savedPath + "\n");
    const testsupport::ProgramResult r = testsupport::runProgram(
        tool,
        {"host", "--script-editor", GUNWALE_SOURCE_DIR "/data/scripts/man-overboard.evl", "--input",
         GUNWALE_SOURCE_DIR "/data/host/script-editor.txt", "--screenshot", pictures, "--answers", answers},
        scratch.path());
    ASSERT_EQ(r.exitCode, 0) << r.standardError;
    EXPECT_EQ(r.standardOutput, "menu: 216\nfile \"Save As\": " + savedPath + "\ntasks 1, geometries 1\n");
    // Line 9 (the typed statement) carries the squiggle; nothing above it does.
    const plat::gdi::PngImage error = readPicture(scratch / "pictures/error-view.png");
    ASSERT_EQ(error.result, plat::gdi::PngReadResult::Ok);
    EXPECT_GT(orangeIn(error.surface.get(), 122, 142), 20);
    EXPECT_EQ(orangeIn(error.surface.get(), 0, 122), 0);
    const plat::gdi::PngImage tasks = readPicture(scratch / "pictures/tasks-view.png");
    ASSERT_EQ(tasks.result, plat::gdi::PngReadResult::Ok);
    EXPECT_EQ(orangeIn(tasks.surface.get(), 0, cairo_image_surface_get_height(tasks.surface.get())), 0);
    // The saved file is the configuration's script with the task, and it checks.
    const std::string saved = testsupport::readFile(scratch / "edited.evl");
    const std::string original = testsupport::readFile(GUNWALE_SOURCE_DIR "/data/scripts/man-overboard.evl");
    EXPECT_EQ(saved.substr(0, original.size()), original);
    EXPECT_NE(saved.find("//@Task T:1 V:0 I:1 \"Water\" {\n"), std::string::npos);
    const testsupport::ProgramResult check = testsupport::runProgram(tool, {"script", "check", savedPath}, scratch.path());
    EXPECT_EQ(check.exitCode, 0) << check.standardOutput;
    EXPECT_EQ(check.standardOutput, "task 1 \"Water\" enabled\ngeometry field #1\n");
}

TEST(GunwaleHostScriptEditor, NeedsAnInputScript) {
    testsupport::TemporaryFolder scratch;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"host", "--script-editor"},
          std::vector<std::string>{"host", "--script-editor", "--list", "--input", "x"},
          std::vector<std::string>{"host", "--script-editor", "--script-editor", "--input", "x"}}) {
        const testsupport::ProgramResult r = testsupport::runProgram(tool, args, scratch.path());
        EXPECT_EQ(r.exitCode, 2);
    }
    const testsupport::ProgramResult missing = testsupport::runProgram(
        tool, {"host", "--script-editor", "none.evl", "--input", "x"}, scratch.path());
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.standardError.find("none.evl"), std::string::npos);
}

}  // namespace
