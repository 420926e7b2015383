// gunwale scene from the outside: the sample's set-up, projections both
// ways, a refused set-up, a PGM mask and the refusals of bad arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temporary_folder.h"

namespace {

// Runs the built gunwale program on parameter files and PGM masks and compares its exit code,
// standard output and standard error for `scene setup`, `scene project` and `scene ground`. Each
// test makes its own temporary folder for the files it writes and hands that folder's path to
// runProgram. The tests share just the two constant paths here, so they can run in any order. The
// expected exit codes are 0 for an answer, 1 for input that is refused and 2 for a wrong command
// line.
const std::string tool = std::string(GUNWALE_BINARY_DIR) + "/tools/gunwale";
const std::string sample = std::string(GUNWALE_SOURCE_DIR) + "/data/samples/mob-scene.params";

TEST(GunwaleScene, SetsUpTheSampleIn3D) {
    testsupport::TemporaryFolder scratch;
    const auto r = testsupport::runProgram(tool, {"scene", "setup", "--params", sample}, scratch.path());
    EXPECT_EQ(r.exitCode, 0) << r.standardError;
    // rfind with start position 0 can match only at the very beginning, so a result of 0 means
    // that the output starts with this text.
    EXPECT_EQ(r.standardOutput.rfind("outcome: 3D\nside: ship on the right\n", 0), 0u) << r.standardOutput;
    EXPECT_NE(r.standardOutput.find("max detection distance: 150 m\n"), std::string::npos);
    EXPECT_NE(r.standardOutput.find("Info: MOB: Ship mask on the right found!\n"), std::string::npos);
    EXPECT_NE(r.standardOutput.find("Info: MOB: CALIBRATION VALID -> ACTIVATE 3D MOB\n"), std::string::npos);
    // The Info lines belong on standard output; one that moved to standard error would fail here.
    EXPECT_TRUE(r.standardError.empty());
}

TEST(GunwaleScene, ProjectAndGroundAreInverse) {
    testsupport::TemporaryFolder scratch;
    const auto p = testsupport::runProgram(tool, {"scene", "project", "--params", sample, "40,-5,0"}, scratch.path());
    ASSERT_EQ(p.exitCode, 0) << p.standardError;
    const std::string prefix = "40,-5,0 -> ";
    ASSERT_EQ(p.standardOutput.rfind(prefix, 0), 0u) << p.standardOutput;
    std::string uv = p.standardOutput.substr(prefix.size());
    // Drops the newline that ends the output line, so that the printed image point can be passed
    // to `scene ground` as its argument unchanged.
    uv.pop_back();
    const auto g = testsupport::runProgram(tool, {"scene", "ground", "--params", sample, uv}, scratch.path());
    ASSERT_EQ(g.exitCode, 0) << g.standardError;
    std::string back = g.standardOutput.substr(g.standardOutput.find("-> ") + 3);
    double x = 0, y = 0, z = 0;
    char c1, c2;
    // c1 and c2 take up the commas between the three numbers.
    std::istringstream(back) >> x >> c1 >> y >> c2 >> z;
    // The point went through its printed image coordinates on the way, so x and y may be off by up
    // to 0.05. z has to be exactly 0, the height that was projected.
    EXPECT_NEAR(x, 40, 0.05);
    EXPECT_NEAR(y, -5, 0.05);
    EXPECT_EQ(z, 0);
    // An image point without a ground point is answered in words on standard output, in the place
    // where the coordinates would stand.
    const auto sky = testsupport::runProgram(tool, {"scene", "ground", "--params", sample, "300,10"}, scratch.path());
    EXPECT_EQ(sky.standardOutput, "300,10 -> above the horizon\n");
}

TEST(GunwaleScene, RefusedSetUpAndMasks) {
    testsupport::TemporaryFolder scratch;
    const std::string small = scratch.write("small.params", "image 352 288\npatch 0 vertical 0\nrect 0 0 0 1 0.04\n");
    const auto r = testsupport::runProgram(tool, {"scene", "setup", "--params", small}, scratch.path());
    // A refused set-up exits with 1 but still prints its outcome, unlike the argument errors in
    // RefusesBadArguments, which leave standard output empty.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.standardError, "gunwale scene: set-up refused: not enough ship pel\n");
    EXPECT_NE(r.standardOutput.find("outcome: none\n"), std::string::npos);

    // The right half as a PGM mask: 2D, since nothing is calibrated.
    std::string pgm = "P5\n352 288\n255\n";
    // One byte per pixel, row by row: columns 0 to 175 are 0 and columns 176 to 351 are 1, which
    // makes 352 x 288 = 101376 bytes after the header.
    for (int y = 0; y < 288; ++y)
        for (int x = 0; x < 352; ++x) pgm += char(x >= 176 ? 1 : 0);
    const std::string mask = scratch.write("half.pgm", pgm);
    const std::string plain = scratch.write("plain.params", "image 352 288\npatch 0 vertical 0\n");
    const auto half = testsupport::runProgram(tool, {"scene", "setup", "--mask", mask, "--params", plain}, scratch.path());
    EXPECT_EQ(half.exitCode, 0) << half.standardError;
    EXPECT_EQ(half.standardOutput.rfind("outcome: 2D\n", 0), 0u);
    EXPECT_NE(half.standardOutput.find("Info: MOB: CALIBRATION DATA NOT COMPLETE -> USE 2D MOB\n"), std::string::npos);
    // The same parameters that allow 2D cannot place an image point on the ground, so this call
    // fails.
    const auto noGround = testsupport::runProgram(tool, {"scene", "ground", "--params", plain, "1,2"}, scratch.path());
    EXPECT_EQ(noGround.exitCode, 1);

    // The header says 10x10 and exactly 100 bytes follow, so the mask is sound in itself and what
    // is refused is its size against the 352x288 of the parameters.
    const std::string wrong = scratch.write("wrong.pgm", "P5\n10 10\n255\n" + std::string(100, '\1'));
    const auto bad = testsupport::runProgram(tool, {"scene", "setup", "--mask", wrong, "--params", plain}, scratch.path());
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.standardError, "gunwale scene: " + wrong + ": the mask is 10x10, the parameters say 352x288\n");
}

TEST(GunwaleScene, RefusesBadArguments) {
    testsupport::TemporaryFolder scratch;
    const std::string broken = scratch.write("broken.params", "image 352 288\ncamera-height -3\n");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        // Empty means that the text is not compared as a whole; the checks chosen by exitCode
        // still apply.
        std::string err;
    };
    // `project` wants three coordinates and `ground` two, so each is given the other's number.
    // m.pgm is never written: exit code 2 instead of 1 shows that --mask is turned down for
    // `project` as a usage error.
    const Case cases[] = {
        {{"scene"}, 2, ""},
        {{"scene", "fly"}, 2, ""},
        {{"scene", "setup"}, 2, ""},
        {{"scene", "setup", "--params"}, 2, ""},
        {{"scene", "project", "--params", sample}, 2, ""},
        {{"scene", "project", "--params", sample, "1,2"}, 2, ""},
        {{"scene", "ground", "--params", sample, "1,2,3"}, 2, ""},
        {{"scene", "ground", "--params", sample, "a,b"}, 2, ""},
        {{"scene", "project", "--mask", "m.pgm", "--params", sample, "1,2,3"}, 2, ""},
        {{"scene", "setup", "--params", broken}, 1,
         "gunwale scene: " + broken + ": line 2: camera-height needs a number above 0\n"},
        {{"scene", "setup", "--params", scratch / "none"}, 1, ""},
    };
    for (const Case& c : cases) {
        const auto r = testsupport::runProgram(tool, c.args, scratch.path());
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.back();
        if (!c.err.empty()) {
            EXPECT_EQ(r.standardError, c.err);
        }
        if (c.exitCode == 2) {
            EXPECT_EQ(r.standardError.rfind("usage: gunwale scene", 0), 0u) << c.args.back();
        }
        // An input error is a single line. For the missing parameter file, whose text is not
        // compared, this is the one check on the message.
        if (c.exitCode == 1) {
            EXPECT_EQ(std::count(r.standardError.begin(), r.standardError.end(), '\n'), 1);
        }
        EXPECT_TRUE(r.standardOutput.empty());
    }
    // Help that was asked for goes to standard output with exit code 0, while the usage text after
    // a wrong command line goes to standard error.
    const auto help = testsupport::runProgram(tool, {"scene", "--help"}, scratch.path());
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.standardOutput.rfind("usage: gunwale scene setup [--mask MASK.pgm] --params FILE\n", 0), 0u);
}

}  // namespace
