// gunwale dump from the outside: arguments, inputs and outputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "common/capture/capture_file.h"
#include "support/run_program.h"
#include "support/temporary_folder.h"

namespace {

const std::string kGunwale = std::string(GUNWALE_BINARY_DIR) + "/tools/gunwale";
const std::string kRecording = std::string(GUNWALE_SOURCE_DIR) + "/data/samples/mob-scene.pcap";

class GunwaleDump : public testing::Test {
protected:
    testsupport::ProgramResult dump(const std::vector<std::string>& arguments) {
        std::vector<std::string> all = {"dump"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return testsupport::runProgram(kGunwale, all, folder.path());
    }
    // A capture of one RTP packet on the given port.
    std::string smallCapture(std::uint16_t port, std::uint8_t payloadType) {
        const std::string path = folder / ("small" + std::to_string(port) + ".pcap");
        capture::CaptureWriter writer;
        EXPECT_TRUE(writer.open(path));
        capture::UdpEndpoints endpoints;
        endpoints.destinationPort = port;
        const std::vector<std::uint8_t> packet = {0x80, payloadType, 0, 7, 0, 0, 0, 9, 1, 2, 3, 4};
        EXPECT_TRUE(writer.writeUdp(1, 0, endpoints, packet));
        EXPECT_TRUE(writer.close());
        return path;
    }
    static int lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

    testsupport::TemporaryFolder folder;
};

TEST_F(GunwaleDump, BadArgumentsPrintUsage) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--port"},
        {"--port", "70000", kRecording},
        {"--port", "x", kRecording},
        {"--format-id", "-1", kRecording},
        {"--format-id", "0x100000000", kRecording},
        {"--colour", kRecording},
        {kRecording, "a", "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.empty() ? std::string("(none)") : c.front());
        const auto run = dump(c);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.standardError.find("usage: gunwale dump"), std::string::npos) << run.standardError;
        EXPECT_TRUE(run.standardOutput.empty());
    }
    const auto help = dump({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.standardOutput.find("usage: gunwale dump"), std::string::npos);
}

TEST_F(GunwaleDump, BadInputGivesOneLineAndFails) {
    const std::string text = folder.write("notes.txt", "not a capture at all\n");
    const std::string full = testsupport::readFile(kRecording);
    const std::string truncated = folder.write("truncated.pcap", full.substr(0, full.size() / 2 + 7));
    const std::string other = smallCapture(6000, 96);  // no RTP of type 98
    const std::string empty = folder.write("empty.pcap", "");
    for (const std::string& path : {text, truncated, other, empty, folder / "missing.pcap"}) {
        SCOPED_TRACE(path);
        const auto run = dump({path});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(lines(run.standardError), 1) << run.standardError;
        EXPECT_EQ(run.standardError.rfind("gunwale dump: ", 0), 0u) << run.standardError;
        EXPECT_TRUE(run.standardOutput.empty());
    }
    EXPECT_NE(dump({other}).standardError.find("no metadata packets"), std::string::npos);
}

TEST_F(GunwaleDump, WritesToStandardOutputOrToOut) {
    const std::string out = folder / "dump.txt";
    const auto toFile = dump({kRecording, out});
    ASSERT_EQ(toFile.exitCode, 0) << toFile.standardError;
    EXPECT_TRUE(toFile.standardOutput.empty());
    const std::string written = testsupport::readFile(out);
    EXPECT_NE(written.find("ssrc 0xffffffff, seq 1 M ts: 305397760\n"), std::string::npos);
    // A second run replaces the file.
    ASSERT_EQ(dump({kRecording, out}).exitCode, 0);
    EXPECT_EQ(testsupport::readFile(out).size(), written.size());

    const auto toStdout = dump({kRecording});
    ASSERT_EQ(toStdout.exitCode, 0);
    EXPECT_TRUE(toStdout.standardOutput == written);

    EXPECT_EQ(dump({kRecording, folder / "no/such/folder/dump.txt"}).exitCode, 1);
}

TEST_F(GunwaleDump, PortAndFormatIdOptions) {
    const std::string capture = smallCapture(6000, 96);
    // By port the packet is taken whatever its payload type; the decoder
    // then refuses type 96, and the dump shows the header line alone.
    const auto byPort = dump({"--port", "6000", capture});
    ASSERT_EQ(byPort.exitCode, 0) << byPort.standardError;
    EXPECT_EQ(byPort.standardOutput, std::string(60, '-') + "\nssrc 0x1020304, seq 7 ts: 9\nsmall packet\n");
    EXPECT_EQ(dump({"--port", "6001", capture}).exitCode, 1);
    const auto withFormat = dump({"--format-id", "0x70003", kRecording});
    EXPECT_EQ(withFormat.exitCode, 0);
    EXPECT_EQ(withFormat.standardOutput, dump({kRecording}).standardOutput);
}

}  // namespace
