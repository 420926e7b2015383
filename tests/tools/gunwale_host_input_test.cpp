// gunwale host driven by an input script: pictures after each step, the
// answers printed, and the exit codes of bad scripts and arguments.
#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "support/run_program.h"
#include "support/temporary_folder.h"

namespace {

// Runs the built gunwale program on short scripts written into a temporary folder and judges it by
// its exit code, its output streams and the pictures it leaves. The first test follows a good
// script to its pictures, compared by file name and by the size read back from the PNG files. The
// second takes a table of refused commands and tells wrong usage (exit 2) from a file or folder
// that cannot be used (exit 1). The tests share the program's path and otherwise work in scratch
// folders of their own.
const std::string tool = std::string(GUNWALE_BINARY_DIR) + "/tools/gunwale";

// A set, because directory_iterator gives its entries in no promised order; a folder that does not
// exist throws and fails the test.
std::set<std::string> filesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

SIZE pngSize(const std::string& path) {
    // The span passed on below only views these bytes, so they stay in a named string until
    // readPng has returned.
    const std::string bytes = testsupport::readFile(path);
    plat::gdi::PngImage png = plat::gdi::readPng(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    // An unreadable picture gets the size 0 x 0, which fails the caller's comparison instead of
    // ending the test here.
    if (png.result != plat::gdi::PngReadResult::Ok) return {0, 0};
    return {cairo_image_surface_get_width(png.surface.get()), cairo_image_surface_get_height(png.surface.get())};
}

TEST(GunwaleHostInput, DrivesAnInstanceAndWritesItsPicturesAfterEachStep) {
    testsupport::TemporaryFolder scratch;
    const std::string script = scratch.write("steps.txt", "# a click, ticks and a picture\nclick 20 30\n\ntick 3\n"
                                                          "key f1\nscreenshot end\n");
    const std::string answers = scratch.write("answers.txt", "box ok\n");
    const std::string pictures = scratch.makeFolder("pictures");
    const testsupport::ProgramResult r = testsupport::runProgram(
        tool, {"host", "--input", script, "--screenshot", pictures, "--answers", answers}, scratch.path());
    ASSERT_EQ(r.exitCode, 0) << r.standardError;
    EXPECT_EQ(r.standardError, "");
    std::set<std::string> expected;
    for (const char* name : {"line-2", "line-4", "line-5", "end"}) {
        for (const char* what : {"-screen.png", "-view.png", "-image.png"}) expected.insert(name + std::string(what));
    }
    // Four names with three pictures each make twelve files; comparing whole sets also catches a
    // file too many.
    EXPECT_EQ(filesIn(pictures), expected);
    const SIZE view = pngSize(scratch / "pictures/end-view.png");
    EXPECT_EQ(view.cx, 352);
    EXPECT_EQ(view.cy, 288);
    const SIZE image = pngSize(scratch / "pictures/end-image.png");
    EXPECT_EQ(image.cx, 176);
    EXPECT_EQ(image.cy, 144);
    EXPECT_EQ(pngSize(scratch / "pictures/end-screen.png").cx, 1920);
}

TEST(GunwaleHostInput, RefusesBadArgumentsAndReportsBadScriptsInOneLine) {
    testsupport::TemporaryFolder scratch;
    const std::string good = scratch.write("good.txt", "move 1 1\n");
    const std::string bad = scratch.write("bad.txt", "move 1 1\nhop 2\n");
    const std::string answers = scratch.write("answers.txt", "key a\n");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string error;
    };
    // The rows with exit code 2 leave the error empty because just the start of the usage is
    // compared for them; the others give the complete message. A missing value and an empty one
    // are both wrong usage.
    const Case cases[] = {
        {{"host", "--input"}, 2, ""},
        {{"host", "--input", ""}, 2, ""},
        {{"host", "--input", good, "--input", good}, 2, ""},
        {{"host", "--screenshot", scratch.path()}, 2, ""},
        {{"host", "--answers", answers}, 2, ""},
        {{"host", "--input", good, "--list"}, 2, ""},
        {{"host", "--input", good, "--create"}, 2, ""},
        {{"host", "--input", good, "some.so"}, 2, ""},
        {{"host", "--input", bad}, 1, "gunwale host: " + bad + ": line 2: unknown step \"hop\"\n"},
        {{"host", "--input", good, "--answers", answers}, 1,
         "gunwale host: " + answers + ": line 1: \"key\" is no answer (box, menu or file)\n"},
        {{"host", "--input", scratch / "none"}, 1, "gunwale host: " + (scratch / "none") + ": cannot read it\n"},
        {{"host", "--input", good, "--screenshot", scratch / "none"}, 1,
         "gunwale host: " + (scratch / "none") + " is not a folder\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const testsupport::ProgramResult r = testsupport::runProgram(tool, c.args, scratch.path());
        EXPECT_EQ(r.exitCode, c.exitCode);
        if (c.exitCode == 2) {
            EXPECT_EQ(r.standardError.rfind("usage: gunwale host", 0), 0u) << r.standardError;
        } else {
            EXPECT_EQ(r.standardError, c.error);
            EXPECT_EQ(r.standardOutput, "");
        }
    }
    // Help that was asked for goes to standard output, while the usage after a refused command
    // goes to standard error.
    const testsupport::ProgramResult help = testsupport::runProgram(tool, {"host", "--help"}, scratch.path());
    EXPECT_NE(help.standardOutput.find("--input SCRIPT"), std::string::npos);
}

}  // namespace
