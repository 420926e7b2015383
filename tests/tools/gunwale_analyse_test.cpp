// gunwale analyse over the bundled sample recording, alone and through the
// rule-engine chain with the man-overboard task script of data/.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/config_blob_builder.h"
#include "support/run_program.h"
#include "support/temporary_folder.h"

namespace {

const std::string kGunwale = std::string(GUNWALE_BINARY_DIR) + "/tools/gunwale";
const std::string kRecording = std::string(GUNWALE_SOURCE_DIR) + "/data/samples/mob-scene.pcap";
const std::string kScript = std::string(GUNWALE_SOURCE_DIR) + "/data/scripts/man-overboard.evl";
const std::string kBrokenScript = std::string(GUNWALE_TEST_DATA_DIR) + "/script/errors.evl";

// What the world state raises over the sample, with or without the chain.
const std::vector<std::string> kWorldLines = {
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
};
// 750 frames at 25 a second are 30 s of recording; the ten events are the ten lines of
// kWorldLines.
const std::string kSummary = "frames 750, objects 4, events 10";

// One run of the analyse command, made in the constructor, so that `result` is complete as soon as
// the object exists. Every run has a temporary folder of its own.
struct AnalyseRun {
    testsupport::TemporaryFolder folder;
    testsupport::ProgramResult result;
    explicit AnalyseRun(const std::vector<std::string>& args) {
        std::vector<std::string> all = {"analyse"};
        all.insert(all.end(), args.begin(), args.end());
        result = testsupport::runProgram(kGunwale, all, folder.path());
    }
    // Standard output cut at its line ends; the last newline adds no empty entry. A run that
    // printed nothing gives an empty vector, so check the exit code or the size before using
    // back().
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

// Compares the whole output, so an extra line, a missing one or a changed order fails as well as a
// wrong text.
TEST(GunwaleAnalyse, TheSampleGivesThePeopleTheAlarmsAndTheLostTrack) {
    AnalyseRun run({kRecording});
    ASSERT_EQ(run.result.exitCode, 0) << run.result.standardError;
    std::vector<std::string> expected = kWorldLines;
    expected.push_back(kSummary);
    EXPECT_EQ(run.lines(), expected);
}

TEST(GunwaleAnalyse, AConfigurationIsReadFirst) {
    testsupport::TemporaryFolder folder;
    const std::string good = folder / "good.bin";
    const std::string bad = folder / "bad.bin";
    // A resolution, and one cut short.
    configtest::ContainerBuilder ok(200);
    // Width and height as big-endian 16-bit values: 0x02C0 is 704 and 0x0240 is 576.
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
    // Nothing on standard output means that the refusal comes before the first event line.
    EXPECT_EQ(withBad.result.standardOutput, "");
    EXPECT_NE(withBad.result.standardError.find("refuses this configuration"), std::string::npos);

    // A configuration of parts cut short inside its rule part is damaged,
    // not one without rules.
    const std::string cut = folder / "cut.bin";
    // Wraps a whole container as the payload of a tag 16, behind one zero byte.
    const auto inTag16 = [](const configtest::Bytes& part) {
        configtest::Bytes payload = {0x00};
        payload.insert(payload.end(), part.begin(), part.end());
        return payload;
    };
    const std::string rule = "Field #1 := { Point(0, 0) Point(100, 0) Point(100, 100) };\n";
    // Two parts inside one container: the first holds the resolution, the second the rule text in
    // its tag 17.
    configtest::Bytes cutBytes =
        configtest::ContainerBuilder(0x000E0F02)
            .tag(16, inTag16(configtest::ContainerBuilder(0x000E0F02).tag(75, {0x02, 0xC0, 0x02, 0x40}).end().bytes()))
            .tag(16, inTag16(configtest::ContainerBuilder(0x08000110)
                                 .tag(17, configtest::Bytes(rule.begin(), rule.end()))
                                 .end()
                                 .bytes()))
            .end()
            .bytes();
    // Twenty bytes reach past the end marks of the outer container and of the rule part, 4 bytes
    // each, and take the last 12 bytes of the rule text.
    cutBytes.resize(cutBytes.size() - 20);
    writeFile(cut, cutBytes);
    AnalyseRun withCut({"--config", cut, kRecording});
    EXPECT_EQ(withCut.result.exitCode, 1);
    EXPECT_EQ(withCut.result.standardOutput, "");
    // Offset 25 is the start of the second tag 16: 4 bytes of version, 4 of the first tag's
    // header, its zero byte and the 16 bytes of the resolution part (4 version, 8 for tag 75, 4
    // for the end).
    EXPECT_EQ(withCut.result.standardError,
              "gunwale analyse: " + cut + ": cut short: the tag at offset 25 is longer than the data behind it\n");
}

TEST(GunwaleAnalyse, BadArgumentsAndBadInput) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* error;  // a part of standard error
    };
    // Exit code 2 stands for a wrong command line, 1 for input or output that cannot be used. No
    // config.bin is written for the case that names it, so its code 2 also shows that the options
    // are checked before the file is opened.
    const Case cases[] = {
        {{}, 2, "usage: gunwale analyse"},
        {{"--config"}, 2, "--config takes a file"},
        {{"--frobnicate", kRecording}, 2, "unknown option"},
        {{kRecording, kRecording}, 2, "expected one CAPTURE"},
        {{"/nonexistent/capture.pcap"}, 1, "/nonexistent/capture.pcap"},
        {{"--config", "/nonexistent/config.bin", kRecording}, 1, "/nonexistent/config.bin"},
        {{"--script"}, 2, "--script takes a file"},
        {{"--script", kScript, "--script", kScript, kRecording}, 2, "--script given twice"},
        {{"--out"}, 2, "--out takes a file"},
        {{"--script", kScript, "--out", "a.pcap", "--out", "b.pcap", kRecording}, 2, "--out given twice"},
        {{"--out", "out.pcap", kRecording}, 2, "--out needs --config or --script"},
        {{"--config", "config.bin", "--script", kScript, kRecording}, 2, "--config and --script exclude each other"},
        {{"--script", "/nonexistent/task.evl", kRecording}, 1, "/nonexistent/task.evl"},
        {{"--script", kBrokenScript, kRecording}, 1, "errors.evl:7: syntax error: value of HSV is out of range"},
        {{"--script", kScript, "/nonexistent/capture.pcap"}, 1, "/nonexistent/capture.pcap"},
        {{"--script", kScript, "--out", "/nonexistent/out.pcap", kRecording}, 1, "/nonexistent/out.pcap"},
        {{"--script", kScript, "--out", kRecording, kRecording}, 1, "is the capture itself"},
    };
    for (const Case& c : cases) {
        AnalyseRun run(c.args);
        EXPECT_EQ(run.result.exitCode, c.exitCode) << c.error;
        EXPECT_NE(run.result.standardError.find(c.error), std::string::npos) << run.result.standardError;
        // Left out for code 2, where the usage text may take more lines.
        if (c.exitCode == 1) {
            // Bad input: one line.
            EXPECT_EQ(std::count(run.result.standardError.begin(), run.result.standardError.end(), '\n'), 1);
        }
    }
    AnalyseRun help({"--help"});
    EXPECT_EQ(help.result.exitCode, 0);
    // rfind with position 0 matches at the start alone, so this tests for a prefix.
    EXPECT_EQ(help.result.standardOutput.rfind("usage: gunwale analyse [--config FILE] CAPTURE\n", 0), 0u);
}

// ---- Through the rule-engine chain ---------------------------------------------

// The sample's clock: frame 0 at 10:00:00.000, 25 frames a second.
std::string clockOfFrame(int frame, bool withDate = true) {
    // 40 ms a frame: frame 313 is 12520 ms, which gives 10:00:12.520. The hour is fixed, so this
    // holds for frames within the first hour, far more than the sample's 750.
    const int ms = frame * 40;
    char text[40];
    std::snprintf(text, sizeof text, "%s10:%02d:%02d.%03d", withDate ? "2024-06-01 " : "", ms / 60000, ms / 1000 % 60,
                  ms % 1000);
    return text;
}

// One tag of a stream dump: the RTP timestamp of its packet, its name and
// its payload bytes as the dump writes them.
struct DumpedTag {
    std::uint32_t timestamp;
    std::string name;
    std::string payload;
};

// Runs the dump command on `capture` and reads its text back. A line starting with "ssrc " opens a
// packet and sets the timestamp for the tags after it; a tag takes two lines, its header and then
// its payload.
std::vector<DumpedTag> dumpedTags(const std::string& capture, const testsupport::TemporaryFolder& folder) {
    const std::string text = folder / "dump.txt";
    const auto result = testsupport::runProgram(kGunwale, {"dump", capture, text}, folder.path());
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has one
    // to return.
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    std::vector<DumpedTag> tags;
    std::istringstream in(testsupport::readFile(text));
    std::uint32_t timestamp = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("ssrc ", 0) == 0) {
            // The text "ts: " is sought from the line's end and skipped with its 4 characters;
            // strtoul stops at the first character that is no digit.
            timestamp = static_cast<std::uint32_t>(std::strtoul(line.c_str() + line.rfind("ts: ") + 4, nullptr, 10));
            continue;
        }
        const std::size_t at = line.find(" Tag 0x");
        // Other lines of the dump, such as the decoded fields of an object, are passed over.
        if (line.rfind(" Layer", 0) != 0 || at == std::string::npos) continue;
        // Skips the 7 characters of " Tag 0x", which leaves the id's hex digits and then the name;
        // the id is read only to get past it.
        std::istringstream words(line.substr(at + 7));
        std::string id, name;
        words >> id >> name;
        std::string payload;
        // Takes the payload line out of the stream, so that the outer loop goes on with the line
        // behind it.
        std::getline(in, payload);
        while (!payload.empty() && payload.front() == ' ') payload.erase(payload.begin());
        while (!payload.empty() && payload.back() == ' ') payload.pop_back();
        tags.push_back({timestamp, name, payload});
    }
    return tags;
}

// The first frame of the sample in which person 4's box reaches below the
// water line (y = 480), read from the stream dump of the capture.
int waterFrame(const testsupport::TemporaryFolder& folder) {
    // The frame comes from the dump and not from analyse, so the test has a figure for the water
    // that does not depend on the output it checks.
    const std::string text = folder / "sample.txt";
    const auto result = testsupport::runProgram(kGunwale, {"dump", kRecording, text}, folder.path());
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    std::istringstream in(testsupport::readFile(text));
    long first = -1;
    long timestamp = 0;
    bool victim = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("ssrc ", 0) == 0) {
            timestamp = std::strtol(line.c_str() + line.rfind("ts: ") + 4, nullptr, 10);
            // The first packet's timestamp is the zero point; the stream's own timestamps need not
            // start at 0.
            if (first < 0) first = timestamp;
        } else if (line.rfind(" Object id: ", 0) == 0) {
            // Every object line sets the flag anew, so a box is read only while the latest object
            // is number 4.
            victim = line == " Object id: 4";
        } else if (victim && line.rfind("    BoundingBox=(", 0) == 0) {
            // The blank at the start of the format matches any run of blanks, here the line's
            // four. All four numbers must be read before `bottom` counts.
            int left = 0, top = 0, right = 0, bottom = 0;
            if (std::sscanf(line.c_str(), " BoundingBox=(%d,%d;%d,%d)", &left, &top, &right, &bottom) == 4 &&
                bottom > 480) {
                // The RTP clock of 90 kHz at 25 frames a second gives 3600 ticks a frame: a
                // distance of 36000 ticks is frame 10.
                return static_cast<int>((timestamp - first) / 3600);
            }
            // Only the first box after the object's line belongs to this check.
            victim = false;
        }
    }
    // Person 4 never got below the line; the caller's check for a frame above 0 turns this into a
    // failure.
    return -1;
}

// Alarm and rule lines, by their time.
struct ChainLines {
    // Each alarm line as its time, date included, and the 32-bit alarm word. Rule and world lines
    // are kept whole.
    std::vector<std::pair<std::string, std::uint32_t>> alarms;
    std::vector<std::string> rules;
    std::vector<std::string> world;
};

ChainLines chainLines(const std::vector<std::string>& lines) {
    ChainLines out;
    for (const std::string& line : lines) {
        // A line starts with 23 characters of date and time and a blank, so its kind begins at 24.
        // The summary line has no time; what remains of it matches no kind and is dropped.
        const std::string rest = line.size() > 24 ? line.substr(24) : "";
        if (rest.rfind("alarm 0x", 0) == 0) {
            // Skips the 6 characters of "alarm "; strtoul in base 16 accepts the 0x that follows.
            out.alarms.emplace_back(line.substr(0, 23),
                                    static_cast<std::uint32_t>(std::strtoul(rest.c_str() + 6, nullptr, 16)));
        } else if (rest.rfind("rule ", 0) == 0) {
            out.rules.push_back(line);
        } else if (rest.rfind("world ", 0) == 0) {
            out.world.push_back(line);
        }
    }
    return out;
}

TEST(GunwaleAnalyse, TheScriptRaisesTheAlarmWhenThePersonReachesTheWater) {
    testsupport::TemporaryFolder folder;
    const int water = waterFrame(folder);
    // Frame 0 is refused along with -1: the test needs frames before the water to show that no
    // alarm stands yet.
    ASSERT_GT(water, 0);
    const std::string out = folder / "out.pcap";
    AnalyseRun run({"--script", kScript, "--out", out, kRecording});
    ASSERT_EQ(run.result.exitCode, 0) << run.result.standardError;
    const std::vector<std::string> lines = run.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), kSummary);
    const ChainLines chain = chainLines(lines);
    EXPECT_EQ(chain.world, kWorldLines);

    // The man-overboard bit (31) and the script's object state (bit 0) come
    // with the water and stand until the person's track is lost; the
    // camera's own alarm at the fall does not pass.
    const std::string atWater = clockOfFrame(water);
    const std::string trackLost = "2024-06-01 10:00:26.960";
    bool raised = false;
    for (const auto& [time, word] : chain.alarms) {
        SCOPED_TRACE(time);
        // Both bits must be set, 31 and 0; one of them alone is no alarm here.
        const bool alarm = (word & 0x80000001u) == 0x80000001u;
        if (time < atWater) {
            // Bit 31 and the low 16 bits have to be clear before the water. Bits 16 to 30 are left
            // open.
            EXPECT_EQ(word & 0x8000FFFFu, 0u);
        }
        if (time == atWater) {
            EXPECT_TRUE(alarm);
            raised = true;
        }
        // Any alarm line strictly between the two times fails, whatever its word. A line at the
        // very moment the track is lost is accepted unchecked.
        if (time > atWater && time < trackLost) ADD_FAILURE() << "the alarm word changed while the person drifts";
        if (time > trackLost) {
            EXPECT_FALSE(alarm);
        }
    }
    // Without this flag a run with no alarm line at all would pass the loop.
    EXPECT_TRUE(raised) << "no alarm line at " << atWater;
    // The script's event: the person entering the water field.
    EXPECT_EQ(chain.rules, (std::vector<std::string>{atWater + " rule 0x020001 object 4 start " +
                                                     clockOfFrame(water, false)}));

    // The output capture dumps, with the chain's tags from the frame at the
    // water on: the object state of person 4 (state 1 in bit 15), the rule
    // event and the event states.
    const std::vector<DumpedTag> tags = dumpedTags(out, folder);
    std::map<std::string, int> counts;
    std::uint32_t firstObjectState = 0;
    for (const DumpedTag& t : tags) {
        ++counts[t.name];
        if (t.name == "ObjectState") {
            EXPECT_EQ(t.payload, "00 00 00 04 80 00");
            // Keeps the timestamp of the first ObjectState; 0 means that none has been seen yet.
            if (firstObjectState == 0) firstObjectState = t.timestamp;
        }
        if (t.name == "StdEvent1") {
            // Each dumped byte takes 3 characters, so 12 skips the first 4 bytes. The rest repeats
            // the rule line: 00 02 00 01 for rule 0x020001 and 00 00 00 04 for object 4.
            EXPECT_EQ(t.payload.substr(12), "00 02 00 01 00 00 00 04");
        }
    }
    EXPECT_EQ(counts["FrameInfo"], 750);
    EXPECT_EQ(counts["StdEvent1"], 1);
    // One EventState for each frame, while the single rule event gives a single StdEvent1.
    EXPECT_EQ(counts["EventState"], 750);
    EXPECT_GT(counts["ObjectState"], 0);
    const std::uint32_t firstFrame = tags.empty() ? 0 : tags.front().timestamp;
    // The first object state must be in the very frame that reached the water: for frame 400 the
    // distance would be 400 * 3600 = 1440000 ticks. Unsigned subtraction keeps the distance right
    // if the timestamp wraps.
    EXPECT_EQ(firstObjectState - firstFrame, 3600u * static_cast<std::uint32_t>(water));
}

TEST(GunwaleAnalyse, AConfigurationWithAScriptRunsThroughTheChainToo) {
    testsupport::TemporaryFolder folder;
    auto scriptPart = [](const std::string& script) {
        // The length 4 is needed because the prefix holds zero bytes; without it the string would
        // end after the first byte.
        const std::string payload = std::string("\x01\x00\x10\x00", 4) + script;  // task script, level 16, plain
        return configtest::ContainerBuilder(0x08000110).tag(17, configtest::Bytes(payload.begin(), payload.end())).end().bytes();
    };
    const std::string single = folder / "single.bin";
    const std::string broken = folder / "broken.bin";
    writeFile(single, scriptPart(testsupport::readFile(kScript)));
    writeFile(broken, scriptPart("Event #1 := Nonsense;\n"));
    // The same rule part joined with a main part that sets the resolution.
    const std::string parts = folder.makeFolder("parts");
    writeFile(parts + "/part1.bin", configtest::ContainerBuilder(0x000E0F02).tag(75, {0x02, 0xC0, 0x02, 0x40}).end().bytes());
    writeFile(parts + "/part2.bin", scriptPart(testsupport::readFile(kScript)));
    const std::string joined = folder / "joined.bin";
    // The joined file is made by the program's own config join, so this test also relies on that
    // command.
    ASSERT_EQ(testsupport::runProgram(kGunwale, {"config", "join", parts, joined}, folder.path()).exitCode, 0);

    AnalyseRun withScript({"--script", kScript, kRecording});
    const ChainLines fromScript = chainLines(withScript.lines());
    // Two empty lists would compare equal below, so the reference run has to have raised the rule.
    ASSERT_FALSE(fromScript.rules.empty());
    // The rule part alone and the joined configuration must both behave as the plain script does:
    // the same rules, the same alarm words at the same times, and the world lines untouched.
    for (const std::string& config : {single, joined}) {
        SCOPED_TRACE(config);
        AnalyseRun run({"--config", config, kRecording});
        ASSERT_EQ(run.result.exitCode, 0) << run.result.standardError;
        const ChainLines fromConfig = chainLines(run.lines());
        EXPECT_EQ(fromConfig.rules, fromScript.rules);
        EXPECT_EQ(fromConfig.alarms, fromScript.alarms);
        EXPECT_EQ(fromConfig.world, kWorldLines);
    }

    AnalyseRun refused({"--config", broken, kRecording});
    EXPECT_EQ(refused.result.exitCode, 1);
    // A script that does not compile stops the run before the first line of output.
    EXPECT_EQ(refused.result.standardOutput, "");
    EXPECT_NE(refused.result.standardError.find("the rule engine refuses this configuration: syntax error"),
              std::string::npos)
        << refused.result.standardError;
}

// The names in a folder, hidden ones included, without "." and "..". A folder that cannot be
// opened gives an empty list, which fails the comparisons with old.pcap.
std::vector<std::string> folderEntries(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* d = opendir(path.c_str())) {
        while (const dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(d);
    }
    // readdir gives no fixed order; sorting makes the lists comparable.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(GunwaleAnalyse, AFailedRunLeavesAnOlderOutputAsItWas) {
    testsupport::TemporaryFolder folder;
    // The older output lies alone in a subfolder, so that anything a failed run leaves beside it
    // shows in the listing. The cut capture is kept outside that folder.
    const std::string out = folder.write("out/old.pcap", "older output");
    const std::string truncated = folder / "cut.pcap";
    {
        // A capture cut in the middle of a packet record.
        const std::string whole = testsupport::readFile(kRecording);
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before a run reads it.
        std::ofstream(truncated, std::ios::binary) << whole.substr(0, whole.size() / 2 + 7);
    }
    struct Case {
        const char* what;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"a script that does not compile", {"--script", kBrokenScript, "--out", out, kRecording}},
        {"an unreadable capture", {"--script", kScript, "--out", out, "/nonexistent/capture.pcap"}},
        {"a capture cut short", {"--script", kScript, "--out", out, truncated}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnalyseRun run(c.args);
        EXPECT_EQ(run.result.exitCode, 1) << run.result.standardError;
        EXPECT_EQ(testsupport::readFile(out), "older output");
        // Besides the unchanged content, no partial or temporary file may stay next to the older
        // output.
        EXPECT_EQ(folderEntries(folder / "out"), std::vector<std::string>{"old.pcap"});
    }
}

TEST(GunwaleAnalyse, AnOutputThatCannotBeWrittenFailsTheRunAndLeavesTheOlderOne) {
    testsupport::TemporaryFolder folder;
    const std::string out = folder.write("out/old.pcap", "older output");
    struct Case {
        const char* what;
        std::string out;
        const char* prefix;  // the command runs through the shell with this first
        const char* error;
    };
    // A full disk as a limit on the size of the files the command writes
    // (100 blocks: the capture takes about 390 kB; the signal the limit
    // raises is ignored, so the write fails instead).
    const Case cases[] = {
        {"a full device", "/dev/full", "", "/dev/full: cannot write the capture file (No space left on device)"},
        {"a full disk", out, "trap '' XFSZ; ulimit -f 100; ", ": cannot write the capture file (File too large)"},
    };
    // The first case writes to /dev/full, which opens normally and fails each write for want of
    // space. There old.pcap is not the target, so the checks on it and its folder bear mainly on
    // the second case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // sh takes the word after the -c text as $0 and the rest as "$@", so paths need no quoting
        // of their own. exec puts the program in the shell's place, and the size limit and the
        // ignored signal stay in force for it. In blocks of 512 bytes, 100 blocks are 51200 bytes,
        // far less than the capture needs.
        const testsupport::ProgramResult r = testsupport::runProgram(
            "/bin/sh",
            {"-c", std::string(c.prefix) + "exec \"$0\" \"$@\"", kGunwale, "analyse", "--script", kScript, "--out",
             c.out, kRecording},
            folder.path());
        EXPECT_EQ(r.exitCode, 1) << r.standardError;
        EXPECT_NE(r.standardError.find(c.error), std::string::npos) << r.standardError;
        EXPECT_EQ(std::count(r.standardError.begin(), r.standardError.end(), '\n'), 1) << r.standardError;
        // Compares inside EXPECT_TRUE, so a failure prints the short message and not a whole
        // capture.
        EXPECT_TRUE(testsupport::readFile(out) == "older output") << "the older output was replaced";
        EXPECT_EQ(folderEntries(folder / "out"), std::vector<std::string>{"old.pcap"});
    }
}

}  // namespace

// The sample with one more UDP datagram after the 300th record: a copy of
// that record's frame (Ethernet, IPv4, UDP) carrying what `payload` makes
// of its RTP packet instead.
template <typename Payload>
std::string sampleWithDatagram(Payload&& makePayload) {
    const std::string whole = testsupport::readFile(kRecording);
    // The pcap magic number 0xA1B2C3D4 starts with the byte D4 when the file is little-endian. The
    // fields of the file and record headers follow that order, those of the network headers are
    // big-endian in either case.
    const bool little = static_cast<unsigned char>(whole[0]) == 0xD4;
    auto load32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            // Byte i of the value, counted from the lowest, lies at `at + i` in a little-endian
            // file and at `at + 3 - i` in a big-endian one.
            const auto byte = static_cast<std::uint32_t>(static_cast<unsigned char>(whole[at + (little ? i : 3 - i)]));
            v |= byte << (8 * i);
        }
        return v;
    };
    auto store32 = [&](std::string& s, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) s[at + (little ? i : 3 - i)] = static_cast<char>(v >> (8 * i));
    };
    auto store16be = [](std::string& s, std::size_t at, std::uint32_t v) {
        s[at] = static_cast<char>(v >> 8);
        s[at + 1] = static_cast<char>(v);
    };
    // The file header takes 24 bytes. Each record has a 16-byte header with the stored length at
    // offset 8, so a record of 100 bytes moves `at` on by 116. After 300 steps `at` is at the
    // record numbered 300 from 0.
    std::size_t at = 24;
    for (int i = 0; i < 300; ++i) at += 16 + load32(at + 8);
    const std::string record = whole.substr(at, 16 + load32(at + 8));
    // Behind the record's 16-byte header and the Ethernet header of 14 bytes; there is no room
    // here for a VLAN tag.
    const std::size_t ip = 16 + 14;
    // The low four bits of the first byte give the header's length in 32-bit words: 0x45 means 5 *
    // 4 = 20 bytes.
    const std::size_t ipLength = (static_cast<unsigned char>(record[ip]) & 15u) * 4;
    // The UDP header takes 8 bytes; what follows is the RTP packet handed to `makePayload`.
    const std::string payload = makePayload(record.substr(ip + ipLength + 8));
    std::string frame = record.substr(0, ip + ipLength + 8) + payload;
    // The stored length and the length on the wire, both without the record header. The record's
    // time stays that of the copied one.
    store32(frame, 8, static_cast<std::uint32_t>(frame.size() - 16));
    store32(frame, 12, static_cast<std::uint32_t>(frame.size() - 16));
    // The IPv4 total length: its own header, the UDP header and the new payload.
    store16be(frame, ip + 2, static_cast<std::uint32_t>(ipLength + 8 + payload.size()));
    // The checksum field is part of the sum, so it has to be zero while the sum is taken.
    store16be(frame, ip + 10, 0);
    std::uint32_t sum = 0;
    // Adds the header as big-endian 16-bit words; its length is a multiple of 4, so i + 1 stays
    // inside. The carries are then folded back in: 0x2FFFD becomes 0xFFFD + 2 = 0xFFFF.
    for (std::size_t i = 0; i < ipLength; i += 2) {
        sum += (static_cast<std::uint32_t>(static_cast<unsigned char>(frame[ip + i])) << 8) |
               static_cast<unsigned char>(frame[ip + i + 1]);
    }
    while (sum > 0xFFFF) sum = (sum & 0xFFFF) + (sum >> 16);
    store16be(frame, ip + 10, ~sum & 0xFFFF);
    // The UDP length counts its own 8-byte header too.
    store16be(frame, ip + ipLength + 4, static_cast<std::uint32_t>(8 + payload.size()));
    // Over IPv4 a UDP checksum of 0 means that the sender computed none, so the new payload needs
    // no sum.
    store16be(frame, ip + ipLength + 6, 0);
    // The new record goes in behind the one it was copied from, and all the original records stay.
    return whole.substr(0, at + record.size()) + frame + whole.substr(at + record.size());
}

TEST(GunwaleAnalyse, WithAScriptTheWorldLinesFollowPacketsTheChainDoesNotTake) {
    testsupport::TemporaryFolder folder;
    // The packet's header with the marker, some 186 s on: the tracks age out.
    auto headerAlone = [](const std::string& rtp) {
        // The 12 bytes of the fixed RTP header, so no tag follows.
        std::string header = rtp.substr(0, 12);
        // The top bit of the second byte is the marker; the payload type in the other seven bits
        // stays.
        header[1] = static_cast<char>(header[1] | 0x80);
        // Bytes 4 to 7 hold the timestamp, highest byte first.
        header[4] = static_cast<char>(header[4] + 1);  // 2^24 ticks of 90 kHz later
        return header;
    };
    // The packet with an Ignore tag of 1600 bytes behind its tags.
    auto overlong = [](const std::string& rtp) {
        // The tag header word: id 9 and length 0x0640, which is 1600. The explicit 4 keeps the
        // leading zero byte from ending the string.
        return rtp + std::string("\x00\x09\x06\x40", 4) + std::string(1600, '\0');
    };
    struct Case {
        const char* what;
        std::string capture;
    };
    const Case cases[] = {
        {"a header alone, with the marker and a later time", sampleWithDatagram(headerAlone)},
        {"a packet longer than the chain takes", sampleWithDatagram(overlong)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string capture = folder / "capture.pcap";
        // Both cases use the same file name; trunc drops the earlier content, and the temporary
        // stream is closed before the runs start.
        std::ofstream(capture, std::ios::binary | std::ios::trunc) << c.capture;
        AnalyseRun plain({capture});
        AnalyseRun withScript({"--script", kScript, capture});
        ASSERT_EQ(plain.result.exitCode, 0) << plain.result.standardError;
        ASSERT_EQ(withScript.result.exitCode, 0) << withScript.result.standardError;
        // Only the world lines are compared, since the run with the script may print alarm and
        // rule lines as well.
        EXPECT_EQ(chainLines(withScript.lines()).world, chainLines(plain.lines()).world);
        EXPECT_EQ(withScript.lines().back(), plain.lines().back());
    }
    // The header alone changes what the world state raises.
    std::ofstream(folder / "capture.pcap", std::ios::binary | std::ios::trunc) << cases[0].capture;
    // Shows that the added header has an effect at all; had both runs ignored it, the comparison
    // in the loop would prove nothing.
    EXPECT_NE(chainLines(AnalyseRun({folder / "capture.pcap"}).lines()).world, kWorldLines);
}
