// gunwale analyse over the bundled sample recording.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/config_blob_builder.h"
#include "support/run_program.h"
#include "support/temporary_folder.h"

namespace {

const std::string kGunwale = std::string(GUNWALE_BINARY_DIR) + "/tools/gunwale";
const std::string kRecording = std::string(GUNWALE_SOURCE_DIR) + "/data/samples/mob-scene.pcap";

struct AnalyseRun {
    testsupport::TemporaryFolder folder;
    testsupport::ProgramResult result;
    explicit AnalyseRun(const std::vector<std::string>& args) {
        std::vector<std::string> all = {"analyse"};
        all.insert(all.end(), args.begin(), args.end());
        result = testsupport::runProgram(kGunwale, all, folder.path());
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        std::istringstream in(result.standardOutput);
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
};

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(GunwaleAnalyse, TheSampleGivesThePeopleTheAlarmsAndTheLostTrack) {
    AnalyseRun run({kRecording});
    ASSERT_EQ(run.result.exitCode, 0) << run.result.standardError;
    const std::vector<std::string> expected = {
        "2024-06-01 10:00:00.000 world object-created object 1 box 93,158-107,204",
        "2024-06-01 10:00:00.000 world object-created object 2 box 211,191-229,249",
        "2024-06-01 10:00:00.000 world object-created object 4 box 70,216-90,284",
        "2024-06-01 10:00:04.000 world object-created object 3 box 650,207-670,271",
        "2024-06-01 10:00:12.520 world alarm-flag bit 1 on",
        "2024-06-01 10:00:15.520 world alarm-flag bit 0 on",
        "2024-06-01 10:00:15.520 world alarm-flag bit 1 off",
        "2024-06-01 10:00:21.360 world object-removed object 3 box 23,207-49,271",
        "2024-06-01 10:00:25.400 world object-deleted object 3 box 23,207-49,271",
        "2024-06-01 10:00:26.960 world object-removed object 4 box 275,481-303,496",
        "frames 750, objects 4, events 10",
    };
    EXPECT_EQ(run.lines(), expected);
}

TEST(GunwaleAnalyse, AConfigurationIsReadFirst) {
    testsupport::TemporaryFolder folder;
    const std::string good = folder / "good.bin";
    const std::string bad = folder / "bad.bin";
    // A resolution, and one cut short.
    configtest::ContainerBuilder ok(200);
    ok.tag(75, {0x02, 0xC0, 0x02, 0x40}).end();
    writeFile(good, ok.bytes());
    configtest::ContainerBuilder refused(200);
    refused.tag(75, {0x02}).end();
    writeFile(bad, refused.bytes());

    AnalyseRun withGood({"--config", good, kRecording});
    EXPECT_EQ(withGood.result.exitCode, 0) << withGood.result.standardError;
    EXPECT_EQ(withGood.lines().back(), "frames 750, objects 4, events 10");

    AnalyseRun withBad({"--config", bad, kRecording});
    EXPECT_EQ(withBad.result.exitCode, 1);
    EXPECT_EQ(withBad.result.standardOutput, "");
    EXPECT_NE(withBad.result.standardError.find("refuses this configuration"), std::string::npos);
}

TEST(GunwaleAnalyse, BadArgumentsAndBadInput) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* error;  // a part of standard error
    };
    const Case cases[] = {
        {{}, 2, "usage: gunwale analyse"},
        {{"--config"}, 2, "--config takes a file"},
        {{"--frobnicate", kRecording}, 2, "unknown option"},
        {{kRecording, kRecording}, 2, "expected one CAPTURE"},
        {{"/nonexistent/capture.pcap"}, 1, "/nonexistent/capture.pcap"},
        {{"--config", "/nonexistent/config.bin", kRecording}, 1, "/nonexistent/config.bin"},
    };
    for (const Case& c : cases) {
        AnalyseRun run(c.args);
        EXPECT_EQ(run.result.exitCode, c.exitCode) << c.error;
        EXPECT_NE(run.result.standardError.find(c.error), std::string::npos) << run.result.standardError;
        if (c.exitCode == 1) {
            // Bad input: one line.
            EXPECT_EQ(std::count(run.result.standardError.begin(), run.result.standardError.end(), '\n'), 1);
        }
    }
    AnalyseRun help({"--help"});
    EXPECT_EQ(help.result.exitCode, 0);
    EXPECT_EQ(help.result.standardOutput.rfind("usage: gunwale analyse [--config FILE] CAPTURE\n", 0), 0u);
}

}  // namespace
