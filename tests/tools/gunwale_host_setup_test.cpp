// gunwale host --setup: a driven instance in configuration mode with its
// set-up window beside the view. The ship area drawn over the sample on the
// "Ship Area" page reaches the configuration --dump-config writes, which
// gunwale config show reads; the pictures stay under the build folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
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
const std::string& sample = testsupport::sampleCapture();

TEST(GunwaleHostSetup, TheShipAreaDrawnOverTheSampleIsInTheDumpedConfiguration) {
    testsupport::TemporaryFolder scratch;
    const auto& [host, pictures, dump] =
        testsupport::runSetup(scratch, "data/input/setup-ship-area.txt", "setup-ship-area");
    ASSERT_EQ(host.exitCode, 0) << host.standardError;
    const testsupport::ProgramResult shown = testsupport::showConfiguration(scratch, dump);
    ASSERT_EQ(shown.exitCode, 0) << shown.standardError;
    // (20, 205), (690, 205) snapped to the right side, (690, 470) and
    // (20, 470) snapped to the left side, in 1/32768 of the 704 x 576 frame.
    EXPECT_NE(shown.standardOutput.find("ship area (tag 89), 4 points: (931, 11662) (32768, 11662) (32768, 26738) "
                                        "(0, 26738)\n"),
              std::string::npos)
        << shown.standardOutput;
    EXPECT_NE(shown.standardOutput.find("version 0x000E0F02"), std::string::npos) << shown.standardOutput;

    // The view: the sample's picture with the ship area's outline. A band
    // across the whole width has no ship side, so the check refuses it and
    // the area is not filled.
    auto background = testsupport::sampleBackground();
    auto before = picture(pictures + "/start-view.png");
    auto after = picture(pictures + "/ship-area-view.png");
    ASSERT_TRUE(background && before && after);
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{350, 250}, {350, 400}, {100, 300}}) {
        EXPECT_EQ(pixel(*before, x, y), pixel(*background, x, y)) << x << "," << y;
        EXPECT_EQ(pixel(*after, x, y), pixel(*background, x, y)) << x << "," << y << " inside";
    }
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{350, 100}, {350, 540}}) {
        EXPECT_EQ(pixel(*after, x, y), pixel(*background, x, y)) << x << "," << y << " outside";
    }
    // The lower edge (y = 470) is drawn over the picture.
    bool edge = false;
    for (int y = 468; y <= 472; ++y) edge = edge || pixel(*after, 350, y) != pixel(*background, 350, y);
    EXPECT_TRUE(edge);
    // The set-up window shows the page: the frame of "Left" (at (9, 195) of
    // the window) in the style's enabled colour, then in the disabled one
    // once the ship area exists.
    auto popupBefore = picture(pictures + "/start-popup.png");
    auto popupAfter = picture(pictures + "/ship-area-popup.png");
    ASSERT_TRUE(popupBefore && popupAfter);
    EXPECT_EQ(pixel(*popupBefore, 9, 195), 0xFF005691u);
    EXPECT_EQ(pixel(*popupAfter, 9, 195), 0xFFBFC0C2u);
}

TEST(GunwaleHostSetup, TheWholeSetUpOfTheSampleGivesA3DSetUp) {
    testsupport::TemporaryFolder scratch;
    const auto& [host, pictures, dump] =
        testsupport::runSetup(scratch, "data/samples/mob-scene-setup.input", "mob-scene-setup");
    ASSERT_EQ(host.exitCode, 0) << host.standardError;
    const testsupport::ProgramResult verified = testsupport::runProgram(tool, {"scene", "verify", dump}, scratch.path());
    ASSERT_EQ(verified.exitCode, 0) << verified.standardError;
    EXPECT_EQ(verified.standardOutput.substr(0, verified.standardOutput.find('\n')), "outcome: 1 (3D)");
    const testsupport::ProgramResult shown = testsupport::showConfiguration(scratch, dump);
    ASSERT_EQ(shown.exitCode, 0) << shown.standardError;
    for (const char* part : {"ship area (tag 89), 4 points:", "rofo zones (tag 0xFF11): 1\n",
                             "sensitive area:\n  polygon 1, 4 points: (2793, 1707) (10240, 1707) (10240, 7396) "
                             "(2793, 7396)\n",
                             "calibration lines (tag 0xFF10): presence 0xF8, lines 2\n  elevation 917504\n"
                             "  distance to the ship border 196608\n"}) {
        EXPECT_NE(shown.standardOutput.find(part), std::string::npos) << part << "\n" << shown.standardOutput;
    }
    for (const char* page : {"ship-area", "calibration", "rofo-zone", "verify", "kiv-mask"}) {
        EXPECT_TRUE(std::filesystem::exists(pictures + "/" + page + "-popup.png")) << page;
    }
    // The measuring rule stands on the water where it was dropped, 1.8 m
    // high: above its base point only.
    auto background = testsupport::sampleBackground();
    auto view = picture(pictures + "/verify-view.png");
    ASSERT_TRUE(background && view);
    EXPECT_NE(pixel(*view, 239, 494), pixel(*background, 239, 494));
    EXPECT_EQ(pixel(*view, 239, 530), pixel(*background, 239, 530));
    EXPECT_EQ(pixel(*view, 300, 500), pixel(*background, 300, 500));
}

TEST(GunwaleHostSetup, BadArgumentsGiveTheUsage) {
    testsupport::TemporaryFolder scratch;
    const std::string steps = scratch.write("steps.txt", "move 1 1\n");
    const std::vector<std::vector<std::string>> cases = {
        {"host", "--setup"},
        {"host", "--setup", "--setup", "--input", steps},
        {"host", "--setup", "--input", steps, "--frames", scratch.path()},
        {"host", "--setup", "--input", steps, "--list"},
        {"host", "--setup", "--input", steps, sample, sample},
        {"host", "--setup", "--screenshot", scratch.path()},
        // Options are set, never read; no second instance.
        {"host", "--setup", "--input", steps, "--get-option", "subpage"},
        {"host", "--setup", "--input", steps, "--pair"},
        {"host", "--setup", "--input", steps, "--option", "applyOnClose"},
    };
    for (const auto& args : cases) {
        const testsupport::ProgramResult r = testsupport::runProgram(tool, args, scratch.path());
        EXPECT_EQ(r.exitCode, 2) << args.size();
        EXPECT_NE(r.standardError.find("usage: gunwale host"), std::string::npos);
    }
    // A capture that cannot be read: one line, exit 1; the dump is not made.
    const testsupport::ProgramResult missing = testsupport::runProgram(
        tool, {"host", "--setup", "--input", steps, "--dump-config", scratch / "out.bin", scratch / "none.pcap"},
        scratch.path());
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(scratch / "out.bin"));
    // An option the instance refuses: one line, exit 1, no dump.
    const testsupport::ProgramResult refused = testsupport::runProgram(
        tool, {"host", "--setup", "--input", steps, "--option", "noSuchKey=1", "--dump-config", scratch / "out.bin"},
        scratch.path());
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.standardError.find("refused the option noSuchKey=1"), std::string::npos)
        << refused.standardError;
    EXPECT_FALSE(std::filesystem::exists(scratch / "out.bin"));
}

}  // namespace
