// gunwale search over the committed recording in the stored form: every
// search option, the results as lines, the final status, the refusals and
// the exit codes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "common/capture/capture_file.h"
#include "common/share/vcd/config/config_encoder.h"
#include "support/run_program.h"
#include "support/stored_recording_writer.h"
#include "support/temporary_folder.h"

namespace {

// Runs `gunwale search` and checks the result lines, the final status line, the statistics and the
// exit code. SearchRun carries one search: run() stores the program's result, and results() and
// status() split its standard output at the status line. The first tests use the committed
// recording, while the later ones also write captures of their own, where RecordingFile passes the
// packets of the stored form on to a capture writer. Two kinds of failure are kept apart: bad
// arguments, scripts or files print nothing on standard output, whereas a search that ran and
// ended badly prints a status other than 0. Both give a non-zero exit code.
const std::string kGunwale = std::string(GUNWALE_BINARY_DIR) + "/tools/gunwale";
const std::string kRecorded = std::string(GUNWALE_SOURCE_DIR) + "/data/samples/mob-scene-recorded.pcap";

// The water lies below y = 480 of 576, the deck above y = 300.
const std::string kWater = "0,54612,65535,65535";
// The values are X1,Y1,X2,Y2, with both axes running from 0 to 65535 whatever the size in pixels.
// 300 / 576 * 65535 is 34132.8, given here as 34133; 480 / 576 * 65535 is 54612.5, given as 54612
// in kWater.
const std::string kDeck = "0,0,65535,34133";
// In pixels of the 704 x 576 scene.
const std::string kWaterScript =
    "Resolution := { Min(0, 0) Max(704, 576) };\n"
    "Field #1 := { Point(0, 480) Point(704, 480) Point(704, 576) Point(0, 576) };\n"
    "external ObjectState #1 := InsideField #1;\n";

// One search with its own folder. run() has to come before results() and status(), which read what
// it stored; a second run() replaces the earlier result.
struct SearchRun {
    testsupport::TemporaryFolder folder;
    testsupport::ProgramResult result;
    void run(const std::vector<std::string>& args) {
        std::vector<std::string> all = {"search"};
        all.insert(all.end(), args.begin(), args.end());
        result = testsupport::runProgram(kGunwale, all, folder.path());
    }
    // The lines before the final status: the results.
    std::vector<std::string> results() const {
        std::vector<std::string> out;
        std::istringstream in(result.standardOutput);
        // Reading stops at the first status line, so the statistics printed after it do not count
        // as results. Without a status line, the whole output would be returned.
        for (std::string line; std::getline(in, line) && line.rfind("status ", 0) != 0;) out.push_back(line);
        return out;
    }
    std::string status() const {
        std::istringstream in(result.standardOutput);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("status ", 0) == 0) return line;
        }
        // No status line was printed. The empty text differs from each expected status, so the
        // comparison in the test fails.
        return "";
    }
};

std::string configurationWithScript(const std::string& script) {
    // Room for the encoder to write into; the unused rest is cut off at the end. A --config file
    // one byte longer than this buffer is refused in RefusalsAndExitCodes.
    std::vector<std::uint8_t> blob(2400);
    C_KIVConfigEncoder encoder{BitWriter(blob.data(), static_cast<std::uint32_t>(blob.size()))};
    // Starts with zeros, so the text behind the copied script is zero as well. The script passed
    // in has to fit into s.text.
    Script s{};
    s.language = 1;
    s.scriptVersion = 16;
    s.length = static_cast<std::uint16_t>(script.size());
    std::memcpy(s.text, script.data(), script.size());
    // Width and height as two bytes each, high byte first: 704 becomes 2 and 192, 576 becomes 2
    // and 64. They match the Resolution in kWaterScript, which gives its points in the same
    // pixels.
    const std::uint8_t resolution[4] = {704 >> 8, 704 & 0xFF, 576 >> 8, 576 & 0xFF};
    // begin() has to come first and finish() last. The chain stops at the first step that fails,
    // so nothing is encoded after an error.
    EXPECT_TRUE(encoder.begin(0x08000110) && encoder.putTagCopy(75, resolution, 4) && encoder.encodeScript(s) &&
                encoder.finish());
    return std::string(reinterpret_cast<const char*>(blob.data()), encoder.getWriter().byteLength());
}

TEST(GunwaleSearch, EachSearchOptionFindsWhatTheRecordingHolds) {
    struct Case {
        const char* name;
        std::vector<std::string> args;  // before the recording; "@script" and "@config" name files
        std::vector<std::string> results;
    };
    // Object results are expected with falling object numbers, not in order of time: the field on
    // deck gives 4, 3, 2, 1, 0 although object 3 starts four seconds after object 4. --field and
    // --line also give an entry for object 0 with the box 0,0,255,255. The script and the
    // configuration hold just an InsideField rule for the same water and do not give that entry.
    const Case cases[] = {
        // The field rules' motion half reports the motion in the field as
        // an event state: the water's ripples, the walkers on deck, the fall
        // through the line.
        {"a field over the water",
         {"--field", kWater},
         {"2024-06-01 10:00:16.120 object 4 box 144,209,158,220", "2024-06-01 10:00:00.000 object 0 box 0,0,255,255"}},
        {"a script of the same field", {"--script", "@script"}, {"2024-06-01 10:00:16.120 object 4 box 144,209,158,220"}},
        {"a configuration of the same field", {"--config", "@config"},
         {"2024-06-01 10:00:16.120 object 4 box 144,209,158,220"}},
        {"a field on deck",
         {"--field", kDeck},
         {"2024-06-01 10:00:00.000 object 4 box 23,93,34,127", "2024-06-01 10:00:04.000 object 3 box 233,89,244,121",
          "2024-06-01 10:00:00.000 object 2 box 74,82,84,112", "2024-06-01 10:00:00.000 object 1 box 31,67,40,92",
          "2024-06-01 10:00:00.200 object 0 box 0,0,255,255"}},
        {"a line between rail and water", {"--line", "0,45000,65535,45000"},
         {"2024-06-01 10:00:15.840 object 4 box 153,168,174,184", "2024-06-01 10:00:15.800 object 0 box 0,0,255,255"}},
        // Texts of one time are searched as one.
        {"a text", {"--text", "man overboard"},
         {"2024-06-01 10:00:15.520 text \"man overboard alarm raisedrail crossing alarm cleared\""}},
        {"every alarm text",
         {"--alarm-text", ""},
         {"2024-06-01 10:00:12.520 alarm-text begin \"rail crossing\"",
          "2024-06-01 10:00:15.520 alarm-text begin \"man overboard\"",
          "2024-06-01 10:00:15.520 alarm-text end \"rail crossing\"",
          // Standing to the end of the recording.
          "2024-06-01 10:00:29.000 alarm-text end \"man overboard\""}},
        {"alarm texts by name",
         {"--alarm-text", "rail"},
         {"2024-06-01 10:00:12.520 alarm-text begin \"rail crossing\"",
          "2024-06-01 10:00:15.520 alarm-text end \"rail crossing\""}},
        {"a text the recording does not hold", {"--text", "fire"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchRun run;
        // A copy, since the placeholders are replaced by paths in this run's folder, which does
        // not exist before the run is set up.
        std::vector<std::string> args = c.args;
        for (std::string& a : args) {
            if (a == "@script") a = run.folder.write("water.evl", kWaterScript);
            if (a == "@config") a = run.folder.write("water.bin", configurationWithScript(kWaterScript));
        }
        args.push_back(kRecorded);
        run.run(args);
        EXPECT_EQ(run.result.exitCode, 0) << run.result.standardError;
        // Compares number, order and text of the lines. For the text "fire" the list is empty and
        // the status is still 0: finding nothing is not an error.
        EXPECT_EQ(run.results(), c.results);
        EXPECT_EQ(run.status(), "status 0 no error");
        // The leading newline makes sure that the heading starts a line of its own after the
        // results and the status.
        EXPECT_NE(run.result.standardOutput.find("\nStatistics of Forensic Search\n"), std::string::npos);
        // Standard error is no terminal here: no progress bar.
        EXPECT_EQ(run.result.standardError, "");
    }
}

TEST(GunwaleSearch, RefusalsAndExitCodes) {
    struct Case {
        const char* name;
        std::vector<std::string> args;  // "@..." names a file written first
        int exitCode;
        const char* standardError;  // a part of it
    };
    // The recording comes before --field in one case so that the option is the last argument and
    // has no value. 65536 is one above the largest coordinate. An empty --text is refused here,
    // although an empty --alarm-text is accepted in the test above and finds every alarm text.
    const Case cases[] = {
        {"no arguments", {}, 2, "expected a search option"},
        {"no recording", {"--text", "x"}, 2, "expected RECORDING"},
        {"two options", {"--text", "x", "--field", kWater, kRecorded}, 2, "expected exactly one search option"},
        {"an option without its value", {kRecorded, "--field"}, 2, "the option takes a value"},
        {"three coordinates", {"--field", "1,2,3", kRecorded}, 2, "X1,Y1,X2,Y2"},
        {"a coordinate too large", {"--line", "1,2,3,65536", kRecorded}, 2, "X1,Y1,X2,Y2"},
        {"a signed coordinate", {"--line", "1,-2,3,4", kRecorded}, 2, "X1,Y1,X2,Y2"},
        {"an empty search text", {"--text", "", kRecorded}, 2, "non-empty TEXT"},
        {"an unknown option", {"--fast", kRecorded}, 2, "unknown option"},
        {"two recordings", {"--text", "x", kRecorded, kRecorded}, 2, "expected one RECORDING"},
        {"no such recording", {"--text", "x", "/nonexistent/recording.pcap"}, 1, "/nonexistent/recording.pcap"},
        {"not a recording", {"--text", "x", "@notes.txt"}, 1, "notes.txt"},
        {"no such script", {"--script", "/nonexistent/script.evl", kRecorded}, 1, "/nonexistent/script.evl"},
        {"a script with an error", {"--script", "@bad.evl", kRecorded}, 1, "syntax error: unexpected ';' in line 1"},
        {"a script without rules", {"--script", "@empty.evl", kRecorded}, 1, "no rule selected"},
        {"a configuration too long", {"--config", "@long.bin", kRecorded}, 1, "script too long"},
        {"a configuration the rules refuse", {"--config", "@junk.bin", kRecorded}, 1,
         "rule engine configuration failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchRun run;
        std::vector<std::string> args = c.args;
        for (std::string& a : args) {
            if (a == "@notes.txt") a = run.folder.write("notes.txt", "not a capture\n");
            if (a == "@bad.evl") a = run.folder.write("bad.evl", "external SimpleState #1 := ;\n");
            if (a == "@empty.evl") a = run.folder.write("empty.evl", "// nothing\n");
            // 2401 bytes are refused for their length. The 64 bytes of junk.bin fit and are
            // refused for their content, which is why the two messages differ.
            if (a == "@long.bin") a = run.folder.write("long.bin", std::string(2401, '\0'));
            if (a == "@junk.bin") a = run.folder.write("junk.bin", std::string(64, '\xEE'));
        }
        run.run(args);
        EXPECT_EQ(run.result.exitCode, c.exitCode);
        EXPECT_NE(run.result.standardError.find(c.standardError), std::string::npos) << run.result.standardError;
        // The usage text follows a wrong command line; for a file that cannot be used, just the
        // named part of the message is checked.
        if (c.exitCode == 2) {
            EXPECT_NE(run.result.standardError.find("usage: gunwale search"), std::string::npos);
        }
        // No status line either: these runs end before a search has begun.
        EXPECT_EQ(run.result.standardOutput, "");
    }
}

TEST(GunwaleSearch, ARecordingWithoutMetadataEndsWithStatus7) {
    SearchRun run;
    const std::string empty = run.folder / "empty.pcap";
    {
        // A capture without packets, yet a proper capture file, so it is not turned down like
        // notes.txt. The search runs to its end and reports that it found no metadata.
        capture::CaptureWriter writer;
        ASSERT_TRUE(writer.open(empty)) << writer.error();
        // The file has to be complete before the program opens it, so closing is part of the
        // set-up and is checked.
        ASSERT_TRUE(writer.close());
    }
    run.run({"--field", kWater, empty});
    EXPECT_EQ(run.result.exitCode, 1);
    EXPECT_EQ(run.results(), std::vector<std::string>{});
    EXPECT_EQ(run.status(), "status 7 no meta data found");
}

// Packets of the stored form into a capture.
class RecordingFile final : public VCDPacketSink {
public:
    // Takes each packet that `stored` produces and writes it as one UDP packet. They carry the
    // same time, so their place in the file is the only order they have.
    void receivePacket(const std::uint8_t* bytes, std::uint32_t length) override {
        capture::UdpEndpoints endpoints;
        EXPECT_TRUE(writer_.writeUdp(1717236000, 0, endpoints, std::span<const std::uint8_t>(bytes, length)));
    }
    bool open(const std::string& path) { return writer_.open(path); }
    bool close() { return writer_.close(); }
    // Sends its packets back to receivePacket() of this object. It is constructed before writer_,
    // which is declared further down, so the tests call open() before they put anything into it.
    storedrec::Writer stored{*this};

    void configuration() {
        // The blob holds nothing between begin() and finish(), so 64 bytes are enough; it is cut
        // to the length written before it is stored.
        std::vector<std::uint8_t> blob(64);
        C_KIVConfigEncoder encoder{BitWriter(blob.data(), static_cast<std::uint32_t>(blob.size()))};
        EXPECT_TRUE(encoder.begin(0x00070003) && encoder.finish());
        blob.resize(encoder.getWriter().byteLength());
        EXPECT_TRUE(stored.beginGroup(storedrec::kConfigLayer, 9000) && stored.putConfiguration(blob) &&
                    stored.endGroup(storedrec::kConfigLayer));
    }
    // Writes one object group with `count` tracks, numbered from 1, each with a single point at
    // the same time and in the same box. The number of tracks is the one thing a caller varies.
    void tracks(std::uint32_t count) {
        EXPECT_TRUE(stored.beginGroup(storedrec::kObjectLayer, 90000));
        // The sync information goes into the open group ahead of the tracks. Time64 is applied
        // before the shift because bit 40 does not fit into a 32-bit integer.
        EXPECT_TRUE(stored.putSyncInfo(storedrec::kObjectLayer, 90000, Time64{1} << 40));
        for (std::uint32_t id = 1; id <= count; ++id) {
            storedrec::Track track;
            track.objectId = id;
            track.timeScale = 3600;
            storedrec::TrackPoint p;
            p.time = 90000;
            p.left = p.top = 10;
            p.right = p.bottom = 20;
            track.points.push_back(p);
            EXPECT_TRUE(stored.putTrack(track));
        }
        EXPECT_TRUE(stored.endGroup(storedrec::kObjectLayer));
    }

private:
    capture::CaptureWriter writer_;
};

TEST(GunwaleSearch, ASearchEndingWithAnyStatusButZeroExits1) {
    struct Case {
        const char* name;
        const char* status;
        // Also chooses the recording that is written: null gives the wrong order of groups, a text
        // gives too many tracks.
        const char* statistics;  // a line the statistics hold, or null
    };
    const Case cases[] = {
        {"live metadata", "status 8 meta data does not match rules", nullptr},
        {"object data before its configuration", "status 2 internal error", nullptr},
        {"more tracks than the unpacker holds", "status 10 stored metadata dropped",
         "\tStored data dropped    : 1 tracks, "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchRun run;
        std::string recording = run.folder / "recording.pcap";
        if (std::string(c.name) == "live metadata") {
            // The same scene as the committed recording, but not in the stored form, so the search
            // ends with status 8.
            recording = std::string(GUNWALE_SOURCE_DIR) + "/data/samples/mob-scene.pcap";
        } else {
            RecordingFile file;
            ASSERT_TRUE(file.open(recording));
            if (c.statistics == nullptr) {
                // Object data ahead of the configuration is the wrong order and leads to status 2;
                // the other branch writes the configuration first.
                file.tracks(1);
                file.configuration();
            } else {
                file.configuration();
                // One dropped track out of 2001 is expected in the statistics, so 2000 of them are
                // kept.
                file.tracks(2001);
            }
            ASSERT_TRUE(file.close());
        }
        // The rule holds for any object, so the script gives no cause for a bad ending; the status
        // comes from the recording.
        const std::string script = run.folder.write("any.evl", "external ObjectState #1 := true;\n");
        run.run({"--script", script, recording});
        EXPECT_EQ(run.result.exitCode, 1);
        EXPECT_EQ(run.status(), c.status);
        // "status " is 7 characters long, so the search for a space starts at the number and finds
        // the one behind it, also for two digits: "status 10 stored metadata dropped" gives
        // "stored metadata dropped".
        const std::string text = std::string(c.status).substr(std::string(c.status).find(' ', 7) + 1);
        // The text of the status is repeated on standard error, without its number and after the
        // path of the recording.
        EXPECT_EQ(run.result.standardError, "gunwale search: " + recording + ": " + text + "\n");
        if (c.statistics != nullptr) {
            EXPECT_NE(run.result.standardOutput.find(c.statistics), std::string::npos) << run.result.standardOutput;
        }
    }
}

TEST(GunwaleSearch, HelpAnswers) {
    SearchRun run;
    run.run({"--help"});
    EXPECT_EQ(run.result.exitCode, 0);
    EXPECT_EQ(run.result.standardOutput.rfind("usage: gunwale search", 0), 0u);
    EXPECT_NE(run.result.standardOutput.find("--alarm-text TEXT"), std::string::npos);
    const testsupport::ProgramResult listed = testsupport::runProgram(kGunwale, {"--help"}, run.folder.path());
    // The spaces around the word match its entry in the list of commands and not a mention in
    // running text.
    EXPECT_NE(listed.standardOutput.find("  search   "), std::string::npos);
}

}  // namespace
