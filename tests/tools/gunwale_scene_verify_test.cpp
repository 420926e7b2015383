// gunwale scene verify from the outside: configurations whose set-up
// allows 3D, only 2D or no processing, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/foundation/tracked_memory.h"
#include "common/share/vcd/config/config_data_base.h"
#include "support/command_sweep.h"
#include "support/run_program.h"
#include "support/ship_configuration.h"
#include "support/temporary_folder.h"

namespace {

// Builds configuration files, runs `gunwale scene verify` on them and checks the outcome line, the
// log below it and the exit code. shipConfiguration makes the bytes of a file from an edit
// function, so a case states just what differs from the common configuration. The memory test
// first checks that its configuration reaches 3D in a normal run and then hands the same command
// to the allocation sweep. The last test covers wrong arguments and unusable inputs.
const std::string tool = std::string(GUNWALE_BINARY_DIR) + "/tools/gunwale";

using testsupport::calibrate;
using testsupport::shipConfiguration;
using testsupport::unitPoint;

TEST(GunwaleSceneVerify, PrintsTheOutcomeAndTheLog) {
    testsupport::TemporaryFolder folder;
    struct Case {
        const char* name;
        // Changes the records for this case; an empty lambda leaves them as shipConfiguration sets
        // them up.
        std::function<void(ConfigDataBase&)> edit;
        const char* outcome;
        const char* line;
        // Cases that leave this out get true; just "no imager size" passes false.
        bool imager = true;
    };
    // The first and third cases use the same calibration and differ in the imager size alone, so
    // its absence is what lowers the outcome from 1 to 3.
    const Case cases[] = {
        {"calibrated", calibrate, "outcome: 1 (3D)\n", "Info: MOB: CALIBRATION VALID -> ACTIVATE 3D MOB\n"},
        {"not calibrated", [](ConfigDataBase&) {}, "outcome: 3 (only 2D)\n",
         "Info: MOB: CALIBRATION DATA NOT COMPLETE -> USE 2D MOB\n"},
        {"no imager size", calibrate, "outcome: 3 (only 2D)\n",
         "no imager size in the lens data -> calibration not complete\n", false},
        {"ship area removed", [](ConfigDataBase& r) { r.tag89.flag0 = false; }, "outcome: -1 (none)\n",
         "Warn: MOB: BASIC SETUP DATA NOT AVAILABLE -> DEACTIVATE MOB PROCESSING!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The name of the case is also its file name, so names have to stay unique and usable as
        // file names.
        const std::string path = folder.write(std::string(c.name) + ".cfg", shipConfiguration(c.edit, c.imager));
        const auto r = testsupport::runProgram(tool, {"scene", "verify", path}, folder.path());
        // Outcome -1 exits with 0 as well: the exit code tells whether the configuration could be
        // examined, not what the verdict was.
        EXPECT_EQ(r.exitCode, 0) << r.standardError;
        EXPECT_EQ(r.standardOutput.rfind(std::string(c.outcome) + "log:\n", 0), 0u) << r.standardOutput;
        EXPECT_NE(r.standardOutput.find(c.line), std::string::npos) << r.standardOutput;
        EXPECT_TRUE(r.standardError.empty());
    }
}

// A calibrated configuration with two zones, its records failing one by one.
TEST(GunwaleSceneVerify, RunsOutOfMemoryCleanly) {
    testsupport::TemporaryFolder folder, scratch;
    const std::string blob = shipConfiguration([](ConfigDataBase& r) {
        calibrate(r);
        for (int i = 0; i < 2; ++i) {
            void* block = trackedAlloc(KIVConfigRecordSource, __LINE__, sizeof(KIVConfigAttributedPolygon), 8);
            // A failed ASSERT returns from the lambda, not from the test; it can stand here
            // because the lambda returns nothing.
            ASSERT_NE(block, nullptr);
            // The memset clears the raw block, so fields that are not assigned below are 0.
            auto* zone = static_cast<KIVConfigAttributedPolygon*>(std::memset(block, 0, sizeof(KIVConfigAttributedPolygon)));
            zone->kind = 5;
            // The field holds the number of points less 3, so 1 stands for the four corners set
            // below.
            zone->pointCountMinus3 = 1;
            // The zones span x from 0.55 to 0.70 and from 0.75 to 0.90, so they lie side by side
            // with a gap of 0.05.
            const float x0 = 0.55f + 0.2f * float(i);
            zone->points[0] = unitPoint(x0, 0.35f), zone->points[1] = unitPoint(x0 + 0.15f, 0.35f);
            zone->points[2] = unitPoint(x0 + 0.15f, 0.52f), zone->points[3] = unitPoint(x0, 0.52f);
            zone->itemCount = 1;
            zone->items[0] = 0x24, zone->items[2] = 8;  // horizontal at 8 m
            // count is the index of the next free entry, so the zone is added behind whatever the
            // list already holds.
            r.tagFF11.entries[r.tagFF11.count++] = zone;
        }
    });
    const std::string in = folder.write("zones.cfg", blob);
    // The normal run has to succeed first: a configuration refused early would let the sweep pass
    // without reaching the 3D set-up.
    const auto clean = testsupport::runProgram(tool, {"scene", "verify", in}, scratch.path());
    ASSERT_EQ(clean.standardOutput.rfind("outcome: 1 (3D)\n", 0), 0u) << clean.standardOutput;
    EXPECT_NE(clean.standardOutput.find("Info: MOB: Loaded number of ship surfaces: 3\n"), std::string::npos);
    commandsweep::Command command;
    command.arguments = {"scene", "verify", in};
    commandsweep::Report report;
    EXPECT_TRUE(commandsweep::sweep(std::string(GUNWALE_BINARY_DIR) + "/tests/gunwale_allocation_sweep", command,
                                    scratch.path(), {}, &report));
    // Guards against a sweep that reports success without having made a single run fail.
    EXPECT_GT(report.failedRuns, 0u);
}

TEST(GunwaleSceneVerify, RefusesBadArgumentsAndInputs) {
    testsupport::TemporaryFolder folder;
    const std::string junk = folder.write("junk.cfg", "ab");
    // The unedited configuration is accepted by the first test, so where it appears below the
    // arguments are what is refused.
    const std::string good = folder.write("good.cfg", shipConfiguration([](ConfigDataBase&) {}));
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string err;
    };
    const Case cases[] = {
        {{"scene", "verify"}, 2, ""},
        {{"scene", "verify", good, good}, 2, ""},
        {{"scene", "verify", "--config", good}, 2, ""},
        {{"scene", "verify", folder / "none.cfg"}, 1, ""},
        {{"scene", "verify", junk}, 1, "gunwale scene: " + junk + ": not a configuration\n"},
    };
    for (const Case& c : cases) {
        const auto r = testsupport::runProgram(tool, c.args, folder.path());
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.back();
        if (!c.err.empty()) {
            EXPECT_EQ(r.standardError, c.err);
        }
        if (c.exitCode == 2) {
            EXPECT_EQ(r.standardError.rfind("usage: gunwale scene", 0), 0u);
        }
        // One newline means one line of message, also for the missing file, whose text is not
        // compared.
        if (c.exitCode == 1) {
            EXPECT_EQ(std::count(r.standardError.begin(), r.standardError.end(), '\n'), 1);
        }
        EXPECT_TRUE(r.standardOutput.empty());
    }
    const auto help = testsupport::runProgram(tool, {"scene", "verify", "--help"}, folder.path());
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.standardOutput.find("gunwale scene verify CONFIG\n"), std::string::npos);
}

}  // namespace
