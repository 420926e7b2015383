// gunwale dump from the outside: arguments, inputs and outputs.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/capture/capture_file.h"
#include "support/run_program.h"
#include "support/temporary_folder.h"

namespace {

// Runs the gunwale program as a child process with its dump command and judges each run by exit
// code, standard output, standard error and the files left behind. The expected codes are 0 for
// success, 1 for an input or output that fails and 2 for bad arguments. The fixture owns a
// temporary folder and passes its path to each run. Several tests take the account of the sample
// recording from standard output as the reference and compare other ways of running against it, so
// the sample must stay readable and is never given as the output.
const std::string kGunwale = std::string(GUNWALE_BINARY_DIR) + "/tools/gunwale";
const std::string kRecording = std::string(GUNWALE_SOURCE_DIR) + "/data/samples/mob-scene.pcap";
// The line that opens each packet's part of the account; it serves to build expected text and to
// find where a packet starts.
const std::string kDashes(60, '-');

class GunwaleDump : public testing::Test {
protected:
    testsupport::ProgramResult dump(const std::vector<std::string>& arguments) {
        std::vector<std::string> all = {"dump"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return testsupport::runProgram(kGunwale, all, folder.path());
    }
    // With files limited to 256 KiB: less than the sample's account, more
    // than a run's messages.
    testsupport::ProgramResult dumpPastAFileSizeLimit(const std::vector<std::string>& arguments) {
        // The file size limit and an ignored signal both pass to child processes, so they are set
        // here, around the run, and not in the program.
        rlimit saved;
        EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // Only the soft limit goes down. The hard one stays, so an ordinary user can raise the
        // soft limit again afterwards.
        rlimit limited = saved;
        limited.rlim_cur = 256 * 1024;
        // By default SIGXFSZ kills a process that writes past the limit. Ignored, it lets the
        // write fail with EFBIG, which the program can report.
        const auto previous = signal(SIGXFSZ, SIG_IGN);
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        auto run = dump(arguments);
        // Both settings belong to the whole test process, so they go back before anything else
        // writes a file.
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, previous);
        return run;
    }
    // A capture of `count` RTP packets of a header alone on the given port.
    std::string smallCapture(std::uint16_t port, std::uint8_t payloadType, std::uint32_t count = 1) {
        // The name holds port and count but not the payload type: two captures of one folder that
        // differ in type alone would share a path.
        const std::string path = folder / ("small" + std::to_string(port) + "-" + std::to_string(count) + ".pcap");
        capture::CaptureWriter writer;
        EXPECT_TRUE(writer.open(path));
        capture::UdpEndpoints endpoints;
        endpoints.destinationPort = port;
        // Twelve bytes of RTP header: version 2 without padding, extension or CSRCs, then the
        // payload type with the marker bit clear for values below 128, sequence number, timestamp
        // 9 and SSRC 0x01020304. The loop overwrites the sequence number, so the first packet has
        // 0, not 7.
        std::vector<std::uint8_t> packet = {0x80, payloadType, 0, 7, 0, 0, 0, 9, 1, 2, 3, 4};
        for (std::uint32_t i = 0; i < count; ++i) {
            // The sequence number is the low 16 bits of i, high byte first: packet 258 gets the
            // bytes 1 and 2, and packet 65536 starts again at 0.
            packet[2] = static_cast<std::uint8_t>(i >> 8);
            packet[3] = static_cast<std::uint8_t>(i);
            EXPECT_TRUE(writer.writeUdp(1, 0, endpoints, packet));
        }
        EXPECT_TRUE(writer.close());
        return path;
    }
    // The files of the folder other than the outputs of the runs.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            const std::string name = entry.path().filename().string();
            // Matches at position 0 only. A test that names its own file "run..." would not see it
            // in this list.
            if (name.rfind("run", 0) != 0) names.push_back(name);
        }
        // Directory order is unspecified; sorting lets the tests compare with a fixed list.
        // Folders and links are listed too, by their own names.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Counts newlines, so a message without a final newline counts as no line and fails the
    // one-line check.
    static int lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }
    static void expectOneLineError(const testsupport::ProgramResult& run, const std::string& part) {
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(lines(run.standardError), 1) << run.standardError;
        EXPECT_EQ(run.standardError.rfind("gunwale dump: ", 0), 0u) << run.standardError;
        EXPECT_NE(run.standardError.find(part), std::string::npos) << run.standardError;
    }

    testsupport::TemporaryFolder folder;
};

TEST_F(GunwaleDump, BadArgumentsPrintUsage) {
    // The numbers sit just past their ranges: 65536 and 0x10000 are one above the highest port,
    // 4294967296 and 0x100000000 one above the highest 32-bit value, and the longest does not fit
    // in 64 bits either. The signs and the leading space are forms that strtoul would accept, so a
    // bare call to it would not pass. The last case has one positional argument too many.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--port"},
        {"--port", "70000", kRecording},
        {"--port", "65536", kRecording},
        {"--port", "0x10000", kRecording},
        {"--port", "x", kRecording},
        {"--port", "", kRecording},
        {"--port", "0x", kRecording},
        {"--port", "1e3", kRecording},
        {"--port", "+8", kRecording},
        {"--port", " 8", kRecording},
        {"--format-id", "-1", kRecording},
        {"--format-id", "0x100000000", kRecording},
        {"--format-id", "4294967296", kRecording},
        {"--format-id", "99999999999999999999999", kRecording},
        {"--format-id", "0x7g", kRecording},
        {"--colour", kRecording},
        {kRecording, "a", "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.empty() ? std::string("(none)") : c.front() + " " + (c.size() > 1 ? c[1] : ""));
        const auto run = dump(c);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.standardError.find("usage: gunwale dump"), std::string::npos) << run.standardError;
        // Usage after a mistake goes to standard error and leaves standard output empty; asked for
        // with --help, it goes to standard output with code 0.
        EXPECT_TRUE(run.standardOutput.empty());
    }
    const auto help = dump({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.standardOutput.find("usage: gunwale dump"), std::string::npos);
}

TEST_F(GunwaleDump, BadInputGivesOneLineAndFails) {
    const std::string text = folder.write("notes.txt", "not a capture at all\n");
    const std::string other = smallCapture(6000, 96);  // no RTP of type 98
    const std::string empty = folder.write("empty.pcap", "");
    // Four ways to have nothing to dump: no capture format, a valid capture without a matching
    // packet, an empty file and no file. Each message must name the path.
    for (const std::string& path : {text, other, empty, folder / "missing.pcap"}) {
        SCOPED_TRACE(path);
        const auto run = dump({path});
        expectOneLineError(run, path);
        EXPECT_TRUE(run.standardOutput.empty());
    }
    EXPECT_NE(dump({other}).standardError.find("no metadata packets"), std::string::npos);
    // No OUT is made for them.
    EXPECT_EQ(dump({other, folder / "out.txt"}).exitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(folder / "out.txt"));
}

TEST_F(GunwaleDump, CaptureCutShortGivesTheAccountOfItsPacketsThenFails) {
    const std::string full = testsupport::readFile(kRecording);
    // The cut must fall inside a packet record, since a capture cut between two records is
    // complete and would give no error. Another sample may need another offset than 7.
    const std::string truncated = folder.write("truncated.pcap", full.substr(0, full.size() / 2 + 7));
    const std::string account = dump({kRecording}).standardOutput;
    const auto run = dump({truncated});
    expectOneLineError(run, "truncated.pcap");
    // Whole packets, as the full account has them.
    const std::string& out = run.standardOutput;
    // Half the bytes should give roughly half the account. The lower bound of a third shows that
    // the packets before the cut were printed, not dropped with the error.
    ASSERT_GT(out.size(), account.size() / 3);
    EXPECT_LT(out.size(), account.size());
    // Compared within EXPECT_TRUE, so that a mismatch does not print both long texts.
    EXPECT_TRUE(account.compare(0, out.size(), out) == 0);
    // The full account goes on with a dashed line exactly where the short one stops, so no packet
    // was printed in part.
    EXPECT_EQ(account.substr(out.size(), kDashes.size()), kDashes);
    // OUT holds the same account.
    const auto toFile = dump({truncated, folder / "out.txt"});
    EXPECT_EQ(toFile.exitCode, 1);
    EXPECT_TRUE(testsupport::readFile(folder / "out.txt") == out);
}

TEST_F(GunwaleDump, WritesToStandardOutputOrToOut) {
    const std::string out = folder / "dump.txt";
    const auto toFile = dump({kRecording, out});
    ASSERT_EQ(toFile.exitCode, 0) << toFile.standardError;
    EXPECT_TRUE(toFile.standardOutput.empty());
    const std::string written = testsupport::readFile(out);
    // One line known in advance ties the text to the recording; the later comparisons only show
    // that the outputs agree with each other.
    EXPECT_NE(written.find("ssrc 0xffffffff, seq 1 M ts: 305397760\n"), std::string::npos);
    // A new OUT gets the mode any new file gets.
    const mode_t mask = umask(0);
    // The mask can be read only by setting it, so it is put back at once. With a mask of 022 the
    // expected mode is 0644.
    umask(mask);
    struct stat made;
    ASSERT_EQ(stat(out.c_str(), &made), 0);
    EXPECT_EQ(made.st_mode & 07777, 0666 & ~mask);

    // A second run replaces the file, keeping its mode.
    ASSERT_EQ(chmod(out.c_str(), 0640), 0);
    // The old text is the new account with a line in front. Writing over it without cutting the
    // file would leave a tail.
    folder.write("dump.txt", "an older and much longer account than this one could ever be\n" + written);
    ASSERT_EQ(dump({kRecording, out}).exitCode, 0);
    EXPECT_TRUE(testsupport::readFile(out) == written);
    ASSERT_EQ(stat(out.c_str(), &made), 0);
    EXPECT_EQ(made.st_mode & 07777, 0640u);

    const auto toStdout = dump({kRecording});
    ASSERT_EQ(toStdout.exitCode, 0);
    EXPECT_TRUE(toStdout.standardOutput == written);

    // Through a symbolic link the target is replaced; the link stays.
    folder.write("dump-1.txt", "old\n");
    std::filesystem::create_symlink(folder / "dump-1.txt", folder / "latest.txt");
    ASSERT_EQ(dump({kRecording, folder / "latest.txt"}).exitCode, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "latest.txt"));
    EXPECT_TRUE(testsupport::readFile(folder / "dump-1.txt") == written);

    // A device is written as it is.
    EXPECT_EQ(dump({kRecording, "/dev/null"}).exitCode, 0);

    EXPECT_EQ(dump({kRecording, folder / "no/such/folder/dump.txt"}).exitCode, 1);
    // The exact list also shows that no run left a partial or temporary file.
    EXPECT_EQ(files(), (std::vector<std::string>{"dump-1.txt", "dump.txt", "latest.txt"}));
}

TEST_F(GunwaleDump, RefusesToWriteOverTheCapture) {
    // Works on a copy, so that a failure of this check cannot destroy the sample.
    const std::string capture = folder.write("scene.pcap", testsupport::readFile(kRecording));
    std::filesystem::create_symlink(capture, folder / "alias.pcap");
    std::filesystem::create_hard_link(capture, folder / "hard.pcap");
    // This is only text so far; the folder made on the next line lets the path resolve. The four
    // names lead to one file, and three differ from the input's path as text, so comparing the
    // strings would not be enough.
    const std::string relative = folder / "sub/../scene.pcap";
    folder.makeFolder("sub");
    for (const std::string& out : {capture, folder / "alias.pcap", folder / "hard.pcap", relative}) {
        SCOPED_TRACE(out);
        const auto run = dump({capture, out});
        expectOneLineError(run, "is the capture itself");
        EXPECT_TRUE(run.standardOutput.empty());
    }
    EXPECT_TRUE(testsupport::readFile(capture) == testsupport::readFile(kRecording));
    EXPECT_EQ(files(), (std::vector<std::string>{"alias.pcap", "hard.pcap", "scene.pcap", "sub"}));
}

// A full disk, as a file size limit: the write fails part way.
TEST_F(GunwaleDump, FailedWriteLeavesTheOldOutAsItWas) {
    const std::string out = folder.write("dump.txt", "the old account\n");
    const auto run = dumpPastAFileSizeLimit({kRecording, out});
    expectOneLineError(run, "dump.txt: write failed");
    EXPECT_EQ(testsupport::readFile(out), "the old account\n");
    EXPECT_EQ(files(), std::vector<std::string>{"dump.txt"});

    // Linux's /dev/full fails each write with "no space left". It takes the path for devices,
    // where there is no old file to keep.
    expectOneLineError(dump({kRecording, "/dev/full"}), "/dev/full: write failed");
}

// The runs on one processor or on all the process may use: with another
// free, the account is written on a thread of its own.
class GunwaleDumpWriter : public GunwaleDump {
protected:
    // A child inherits the processor set of this process, so the tests steer the program by
    // changing their own set. It is saved here and restored in TearDown, as later tests share the
    // process.
    void SetUp() override { ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0); }
    void TearDown() override { sched_setaffinity(0, sizeof all, &all); }
    void runOn(bool oneProcessor) {
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int i = 0; i < CPU_SETSIZE; ++i) {
            // Takes the lowest processor in the saved set, because processor 0 may not be allowed.
            if (CPU_ISSET(i, &all)) {
                CPU_SET(i, &one);
                break;
            }
        }
        ASSERT_EQ(sched_setaffinity(0, sizeof(cpu_set_t), oneProcessor ? &one : &all), 0);
    }
    cpu_set_t all;
};

TEST_F(GunwaleDumpWriter, TheAccountAndItsFailuresAreTheSameOnOneProcessorOrMore) {
    const std::string account = dump({kRecording}).standardOutput;
    // More than four times the 256 KiB limit, so the limited runs below surely fail part way.
    ASSERT_GT(account.size(), 1024u * 1024);  // many blocks
    // The first round creates dump.txt and the second replaces it.
    for (const bool oneProcessor : {true, false}) {
        SCOPED_TRACE(oneProcessor ? "one processor" : "all processors");
        runOn(oneProcessor);
        const std::string out = folder / "dump.txt";
        const auto written = dump({kRecording, out});
        ASSERT_EQ(written.exitCode, 0) << written.standardError;
        EXPECT_TRUE(testsupport::readFile(out) == account);

        // Past a file size limit the write fails part way, and the file
        // written before stays.
        const auto failed = dumpPastAFileSizeLimit({kRecording, out});
        // The reason in brackets is the text for EFBIG, which must reach the message whichever
        // thread made the write.
        expectOneLineError(failed, "dump.txt: write failed (File too large)");
        EXPECT_TRUE(testsupport::readFile(out) == account);
        EXPECT_EQ(files(), std::vector<std::string>{"dump.txt"});
    }
}

TEST_F(GunwaleDump, PortAndFormatIdOptions) {
    const std::string capture = smallCapture(6000, 96);
    // By port the packet is taken whatever its payload type; the decoder
    // then refuses type 96, and the dump shows the header line alone.
    const auto byPort = dump({"--port", "6000", capture});
    ASSERT_EQ(byPort.exitCode, 0) << byPort.standardError;
    // The SSRC bytes 1, 2, 3, 4 print as 0x1020304, without the leading zero.
    EXPECT_EQ(byPort.standardOutput, kDashes + "\nssrc 0x1020304, seq 0 ts: 9\nsmall packet\n");
    EXPECT_EQ(dump({"--port", "6001", capture}).exitCode, 1);
    // Numbers are decimal, leading zeros and all, or 0x-hexadecimal.
    EXPECT_EQ(dump({"--port", "08", smallCapture(8, 96)}).exitCode, 0);
    const std::string account = dump({kRecording}).standardOutput;
    // 0xC352 is 50002, the port of the sample's packets. Either case of the x and of the digits is
    // taken.
    for (const char* port : {"50002", "050002", "0xC352", "0Xc352"}) {
        SCOPED_TRACE(port);
        const auto run = dump({"--port", port, kRecording});
        EXPECT_EQ(run.exitCode, 0) << run.standardError;
        EXPECT_TRUE(run.standardOutput == account);
    }
    // 0x70003 is 7 * 65536 + 3 = 458755. With this id the account equals the one without the
    // option.
    for (const char* id : {"0x70003", "458755", "0458755"}) {
        SCOPED_TRACE(id);
        const auto withFormat = dump({"--format-id", id, kRecording});
        EXPECT_EQ(withFormat.exitCode, 0);
        EXPECT_TRUE(withFormat.standardOutput == account);
    }
}

// Packets are read and dumped one by one: a million of them take no more
// memory than a few.
TEST_F(GunwaleDump, MemoryStaysFlatWhateverTheSizeOfTheCapture) {
    const std::string few = smallCapture(50002, 98, 100);
    const std::string many = smallCapture(50002, 98, 1000000);
    // The peak is the largest of any child waited for so far, not a sum, and it never falls. The
    // small capture must therefore run first: after the large one, its own peak would be hidden
    // and the difference would be 0.
    const auto peakOfChildren = [] {
        rusage usage{};
        getrusage(RUSAGE_CHILDREN, &usage);
        return static_cast<std::int64_t>(usage.ru_maxrss);  // KiB
    };
    ASSERT_EQ(dump({few, "/dev/null"}).exitCode, 0);
    const std::int64_t before = peakOfChildren();
    ASSERT_EQ(dump({many, "/dev/null"}).exitCode, 0);
    const std::int64_t after = peakOfChildren();
    const auto captureKiB = static_cast<std::int64_t>(std::filesystem::file_size(many) / 1024);
    // The capture is some 70 MB; holding it would take more than that.
    EXPECT_LT(after - before, 8 * 1024) << "peak " << after << " KiB after " << before << " KiB; capture "
                                        << captureKiB << " KiB";
}

}  // namespace
