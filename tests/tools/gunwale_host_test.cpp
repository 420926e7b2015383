// gunwale host from the outside: the library loaded with dlopen, its names,
// an instance made and ended with its log, and the exit codes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "platform/gdiplus/gdiplus.h"
#include "support/run_program.h"
#include "support/temporary_folder.h"

namespace {

// Runs the built gunwale program with the plug-in library and checks what can be seen from
// outside: output, exit codes, log files, dumped configurations and pictures. The early tests
// list, create and set options on an instance without a capture; the last two replay the sample.
// For the alarm test the expected time is taken from a second command, analyse, and the pictures
// are then searched for the alarm colour. Each test makes its own temporary folder, so they can
// run in any order.
const std::string tool = std::string(GUNWALE_BINARY_DIR) + "/tools/gunwale";
const std::string library = std::string(GUNWALE_BINARY_DIR) + "/plugin/libgunwale_ui.so";
const std::string sample = std::string(GUNWALE_SOURCE_DIR) + "/data/samples/mob-scene.pcap";
const std::string script = std::string(GUNWALE_SOURCE_DIR) + "/data/scripts/man-overboard.evl";
// Alpha, red, green, blue from the top byte down; the comparison below leaves the alpha out.
constexpr std::uint32_t kAlarmColour = 0xFFEA0016;

// Pixels of the alarm colour (each channel within 24) in the rectangle.
int alarmPixels(const std::string& png, int x0, int y0, int x1, int y1) {
    // Each byte becomes one 16-bit unit, which gives the right path for ASCII names only.
    const std::u16string wide(png.begin(), png.end());
    std::unique_ptr<Gdiplus::Bitmap> image(Gdiplus::Bitmap::FromFile(reinterpret_cast<const WCHAR*>(wide.c_str())));
    // -1 keeps a picture that cannot be read apart from one that has no alarm pixel, which gives
    // 0. Callers have to check for it before they read the count as yes or no.
    if (image == nullptr) return -1;
    int n = 0;
    // The right and lower bounds are exclusive, so 0, 0, 704, 576 covers a whole 704 x 576
    // picture.
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            Gdiplus::Color c;
            if (image->GetPixel(x, y, &c) != Gdiplus::Ok) return -1;
            const std::uint32_t p = c.GetValue();
            bool near = true;
            for (int shift : {0, 8, 16}) {
                // Both sides are made int before the subtraction, since an unsigned difference
                // would wrap below zero. With a tolerance of 24 a pixel passes with red from 210
                // to 255 (0xEA is 234), green up to 24 and blue up to 46 (0x16 is 22).
                if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((kAlarmColour >> shift) & 0xFF)) >
                    24) {
                    near = false;
                }
            }
            if (near) ++n;
        }
    }
    return n;
}

// Text without a line break comes back whole, because find then gives npos and substr takes
// everything.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST(GunwaleHost, ListsTheAlgorithmsAndTheirNames) {
    testsupport::TemporaryFolder scratch;
    // Two ids carry the same name, so the id is what tells the lines apart, and their order is
    // part of the check.
    const std::string names = "0x000E0F02 Man overboard\n0x000E0F01 Man overboard\n";
    // The library may be left out, or stand before or after --list, with the same result.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"host", "--list"}, {"host", "--list", library}, {"host", library, "--list"}}) {
        const testsupport::ProgramResult r = testsupport::runProgram(tool, args, scratch.path());
        EXPECT_EQ(r.exitCode, 0) << r.standardError;
        EXPECT_EQ(r.standardOutput, names);
        EXPECT_EQ(r.standardError, "");
    }
}

TEST(GunwaleHost, CreatesAnInstanceThatWritesItsLog) {
    testsupport::TemporaryFolder scratch;
    const std::string logs = scratch.makeFolder("logs");
    const testsupport::ProgramResult r =
        testsupport::runProgram(tool, {"host", "--create", "--log", logs, library}, scratch.path());
    ASSERT_EQ(r.exitCode, 0) << r.standardError;
    std::smatch match;
    // The whole output has to match, so an extra line fails. The log's name holds the time of the
    // run, so only its shape is checked, and the first group takes the path for reading the file
    // below. The match points into r.standardOutput, which must outlive it.
    ASSERT_TRUE(std::regex_match(r.standardOutput, match,
                                 std::regex("created an instance\ndestroyed the instance\nlog: (.*/gunwale_ui-"
                                            R"(\d{4}-\d\d-\d\d-\d\d-\d\d-\d\d\.log)"
                                            ")\n")))
        << r.standardOutput;
    const std::string log = testsupport::readFile(match[1]);
    // The expected version is read from the file in the plug-in's build folder, so a new version
    // needs no change here. The log names the plug-in with the .dll ending although the library
    // loaded is the .so.
    const std::string version = firstLine(testsupport::readFile(GUNWALE_BINARY_DIR "/plugin/gunwale_ui.dll.version"));
    EXPECT_EQ(firstLine(log), "plugin path: " GUNWALE_BINARY_DIR "/plugin/gunwale_ui.dll, version: " + version);
    // Source line numbers in the log are left open as \d+, so edits to the plug-in's source do not
    // break the test. The three searches do not check the order between them, but the last one is
    // tied to the end of the text: the destructor's closing line must be the last in the log.
    EXPECT_TRUE(std::regex_search(log, std::regex(R"(\nmob_plugin\.cpp:\d+ Plugin end\n)"))) << log;
    EXPECT_TRUE(std::regex_search(log, std::regex(R"(\nmob_plugin\.cpp:\d+ ~Plugin start\n)"))) << log;
    EXPECT_TRUE(std::regex_search(log, std::regex(R"(\nmob_plugin\.cpp:\d+ ~Plugin end\n$)"))) << log;

    // Without --log the instance writes nothing there.
    const testsupport::ProgramResult plain = testsupport::runProgram(tool, {"host", "--create"}, scratch.path());
    EXPECT_EQ(plain.exitCode, 0) << plain.standardError;
    EXPECT_EQ(plain.standardOutput, "created an instance\ndestroyed the instance\n");
}

TEST(GunwaleHost, RefusesBadArgumentsAndReportsFailuresInOneLine) {
    testsupport::TemporaryFolder scratch;
    const std::string missing = scratch / "missing.so";
    // A file that exists but is no library, beside one that does not exist: two different ways for
    // loading to fail.
    const std::string notLibrary = scratch.write("plain.so", "not a library");
    const std::string steps = scratch.write("steps.txt", "wait 10\n");
    const std::string emptyFile = scratch.write("empty.bin", "");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string errorStart;
    };
    // Only the start of the error is given, as the rest may be a reason worded by the system. The
    // same file is refused differently by its role: plain.so after --create is a library that
    // cannot be loaded, while alone after "host" it is taken as a capture, whatever its ending.
    const Case cases[] = {
        {{"host"}, 2, "usage: gunwale host"},
        {{"host", "--list", "--create"}, 2, "usage: gunwale host"},
        {{"host", "--list", "--log", scratch.path()}, 2, "usage: gunwale host"},
        {{"host", "--create", "--log"}, 2, "usage: gunwale host"},
        {{"host", "--list", library, library}, 2, "usage: gunwale host"},
        {{"host", "--frames", "x", "--list"}, 2, "usage: gunwale host"},
        {{"host", "--list", missing}, 1, "gunwale host: cannot load " + missing + ": "},
        {{"host", "--create", notLibrary}, 1, "gunwale host: cannot load " + notLibrary + ": "},
        {{"host", "--create", "--log", scratch / "absent", library}, 1,
         "gunwale host: " + (scratch / "absent") + " is not a folder\n"},
        {{"host", "--every", "0", sample}, 2, "usage: gunwale host"},
        {{"host", "--every", "-5", sample}, 2, "usage: gunwale host"},
        {{"host", "--config", "a", "--script", "b", sample}, 2, "usage: gunwale host"},
        {{"host", library, library, sample}, 2, "usage: gunwale host"},
        {{"host", scratch / "absent.pcap"}, 1, "gunwale host: " + (scratch / "absent.pcap") + ": "},
        {{"host", "--frames", scratch / "absent", sample}, 1,
         "gunwale host: " + (scratch / "absent") + " is not a folder\n"},
        {{"host", "--script", scratch / "absent.evl", sample}, 1, "gunwale host: " + (scratch / "absent.evl") + ": "},
        {{"host", "--background", notLibrary, sample}, 1, "gunwale host: " + notLibrary + ": not a readable PNG"},
        // An empty file is no configuration: the instance would run its default task.
        {{"host", "--config", emptyFile, sample}, 1, "gunwale host: " + emptyFile + ": empty, no configuration\n"},
        {{"host", "--input", steps, "--config", emptyFile}, 1,
         "gunwale host: " + emptyFile + ": empty, no configuration\n"},
        {{"host", "--setup", "--input", steps, "--config", emptyFile}, 1,
         "gunwale host: " + emptyFile + ": empty, no configuration\n"},
        // The capture's name once, before the reason.
        {{"host", notLibrary}, 1, "gunwale host: " + notLibrary + ": not a readable capture file"},
        {{"host", "--setup", "--input", steps, notLibrary}, 1,
         "gunwale host: " + notLibrary + ": not a readable capture file"},
    };
    for (const Case& c : cases) {
        // The first row holds "host" alone, so args[1] may be read only after the size is checked.
        SCOPED_TRACE(c.args.size() > 1 ? c.args[1] + " " + c.args.back() : c.args[0]);
        const testsupport::ProgramResult r = testsupport::runProgram(tool, c.args, scratch.path());
        EXPECT_EQ(r.exitCode, c.exitCode);
        // rfind with position 0 looks at the very start only, so this is a test for a prefix.
        EXPECT_EQ(r.standardError.rfind(c.errorStart, 0), 0u) << r.standardError;
        if (c.exitCode == 1) {
            // The first line break must be the last character, which means exactly one line. For
            // an empty text both sides would be npos and compare equal; the prefix check above
            // rules that case out.
            EXPECT_EQ(r.standardError.find('\n'), r.standardError.size() - 1) << r.standardError;
            EXPECT_EQ(r.standardOutput, "");
        }
    }
    // --help after the options of any form of the command, not as an option's value.
    for (const std::vector<std::string>& asked :
         {std::vector<std::string>{"--help"}, {"--list", "--help"}, {"--create", "--log", scratch.path(), "-h"},
          {"--setup", "--help"}, {"--calib", "--input", "steps.txt", "--help"}, {"--script-editor", "-h"}}) {
        std::vector<std::string> args = {"host"};
        args.insert(args.end(), asked.begin(), asked.end());
        const testsupport::ProgramResult help = testsupport::runProgram(tool, args, scratch.path());
        EXPECT_EQ(help.exitCode, 0) << asked[0];
        EXPECT_EQ(help.standardOutput.rfind("usage: gunwale host", 0), 0u) << asked[0];
    }
    // Straight after --get-option the word is that option's value, so the instance is made and
    // asked for a key named --help, which reads as empty.
    const testsupport::ProgramResult value =
        testsupport::runProgram(tool, {"host", "--create", "--get-option", "--help", library}, scratch.path());
    EXPECT_EQ(value.standardOutput, "created an instance\n--help=\ndestroyed the instance\n") << value.standardError;
}

TEST(GunwaleHost, SetsAndReadsOptionsOfTheInstance) {
    testsupport::TemporaryFolder scratch;
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string output;
        std::string error;
    };
    // Each row is put between "host --create" and the library. Keys are read in the order given,
    // and a read sees what was set before: searchlayer=7 shows up in info as layer='7'. Two names
    // joined by a bar give a mask with two bits set, 0x00000006. An unknown key reads as empty,
    // but setting one is refused with exit code 1.
    const Case cases[] = {
        {{"--option", "searchlayer=7", "--get-option", "searchlayer", "--get-option", "info"},
         0,
         "created an instance\nsearchlayer=7\ninfo=<info><search layer='7' pre='20' post='20'/></info>\n"
         "destroyed the instance\n",
         ""},
        {{"--option", "mergenames=Tasks|Metadata Generation", "--get-option", "mergemask", "--get-option", "none"},
         0,
         "created an instance\nmergemask=0x00000006\nnone=\ndestroyed the instance\n",
         ""},
        {{"--pair", "--get-option", "propertyPanel"},
         0,
         "created an instance\npaired a second instance through the exchange object\n"
         "propertyPanel=<panel><width>315</width><height>680</height></panel>\ndestroyed the instance\n",
         ""},
        {{"--option", "popupPosition=7"}, 1, "created an instance\n",
         "gunwale host: the instance refused the option popupPosition=7\n"},
        {{"--option", "noSuchKey="}, 1, "created an instance\n",
         "gunwale host: the instance refused the option noSuchKey=\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"host", "--create"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(library);
        const testsupport::ProgramResult r = testsupport::runProgram(tool, args, scratch.path());
        // The second argument names the failing row, so each row needs at least two.
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[1];
        EXPECT_EQ(r.standardOutput, c.output) << c.args[1];
        EXPECT_EQ(r.standardError, c.error) << c.args[1];
    }
    // The options are traced in the instance's log.
    const std::string logs = scratch.makeFolder("logs");
    const testsupport::ProgramResult traced = testsupport::runProgram(
        tool, {"host", "--create", "--log", logs, "--option", "searchlayer=5", "--get-option", "searchlayer", library},
        scratch.path());
    ASSERT_EQ(traced.exitCode, 0) << traced.standardError;
    std::smatch match;
    // A search is enough here, as just the path is wanted; the dot does not match a line break, so
    // the group ends with the line.
    ASSERT_TRUE(std::regex_search(traced.standardOutput, match, std::regex("log: (.*)\n"))) << traced.standardOutput;
    const std::string log = testsupport::readFile(match[1]);
    // Setting an option leaves a line at its start and one at its end, both with the key and the
    // value; the test wants both.
    EXPECT_TRUE(std::regex_search(log, std::regex(R"(\nmob_options\.cpp:\d+ setOption searchlayer 5 start\n)"))) << log;
    EXPECT_TRUE(std::regex_search(log, std::regex(R"(\nmob_options\.cpp:\d+ searchlayer 5 end\n)"))) << log;

    // These are refused as wrong usage before an option is tried: no equals sign, no key before
    // it, no name to read, or a form that makes no instance. An empty value is different:
    // noSuchKey= above is well formed and fails with exit code 1 because the instance refuses it.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"host", "--list", "--option", "a=b"}, {"host", "--create", "--option", "novalue"},
          {"host", "--create", "--option", "=x"}, {"host", "--create", "--get-option"},
          {"host", "--create", "--get-option", ""}, {"host", "--list", "--pair"}}) {
        const testsupport::ProgramResult r = testsupport::runProgram(tool, bad, scratch.path());
        EXPECT_EQ(r.exitCode, 2) << bad.back();
        EXPECT_EQ(r.standardError.rfind("usage: gunwale host", 0), 0u) << bad.back();
    }
}

// The sample with the man-overboard script: the alarm callbacks come at the
// rule alarm's time that gunwale analyse gives for the same script, and the
// pictures show the alarm colour only once it stands, on the person in the
// water.
// Without a configuration the instance runs the default task over the
// sample, and that is the configuration it hands out at the end.
TEST(GunwaleHost, AnUnconfiguredInstanceDumpsItsDefaultTask) {
    testsupport::TemporaryFolder scratch;
    // The dump is binary, so it is read back through config show and checked as text, down to the
    // condition of the task and not just its name.
    const std::string dump = scratch / "current.bin";
    const testsupport::ProgramResult r =
        testsupport::runProgram(tool, {"host", "--dump-config", dump, sample}, scratch.path());
    ASSERT_EQ(r.exitCode, 0) << r.standardError;
    const testsupport::ProgramResult shown = testsupport::runProgram(tool, {"config", "show", dump}, scratch.path());
    ASSERT_EQ(shown.exitCode, 0) << shown.standardError;
    EXPECT_NE(shown.standardOutput.find("//@Task T:1 V:0 I:1 \"Detect any object\" {"), std::string::npos)
        << shown.standardOutput;
    EXPECT_NE(shown.standardOutput.find("external ObjectState #1 := true;"), std::string::npos);
}

TEST(GunwaleHost, RunsTheSampleWithTheScriptAndDrawsTheAlarm) {
    testsupport::TemporaryFolder scratch;
    // The folder has to exist beforehand, since --frames with a missing one ends with exit code 1.
    const std::string frames = scratch.makeFolder("frames");
    const testsupport::ProgramResult r = testsupport::runProgram(
        tool, {"host", "--script", script, "--frames", frames, "--every", "1000", sample}, scratch.path());
    ASSERT_EQ(r.exitCode, 0) << r.standardError;
    const testsupport::ProgramResult analysed =
        testsupport::runProgram(tool, {"analyse", "--script", script, sample}, scratch.path());
    ASSERT_EQ(analysed.exitCode, 0) << analysed.standardError;
    std::smatch rule;
    // The time of object 4's alarm comes from analyse over the same script and sample, so the two
    // commands are held to agree to the millisecond without a time written down here.
    ASSERT_TRUE(std::regex_search(analysed.standardOutput, rule,
                                  std::regex(R"((\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}) rule 0x020001 object 4)")))
        << analysed.standardOutput;
    const std::string at = rule[1];
    // The rule alarm as the event comes, then at the end of the replay the
    // object's event state from the alarm to its last frame, reported once.
    std::smatch lines;
    // The whole output must match, so the order and number of callbacks are fixed. The alarm goes
    // on and off at the same time with a record of 0 ms, then on again at that time until the
    // object's state ends, with a second record. The first group is the time of the last "off",
    // the second that record's duration in milliseconds.
    ASSERT_TRUE(std::regex_match(
        r.standardOutput, lines,
        std::regex("2000-01-01 00:00:00\\.000 alarm off\n" + at + " alarm on\n" + at + " alarm off\n" + at +
                   " alarm-record event 1 object 4 duration-ms 0 task \"\"\n" + at +
                   " alarm on\n(2024-06-01 10:00:2\\d\\.\\d{3}) alarm off\n" + at +
                   " alarm-record event 1 object 4 duration-ms (\\d+) task \"\"\n")))
        << r.standardOutput;
    // The track is lost at 27 s.
    EXPECT_GT(std::stoi(lines[2]), 10000);
    // Together with the line above, the alarm lasts between 10 and 11 s. Counted back from the
    // loss of the track at 27 s, it begins between 16 and 17 s, which is why the picture at 12 s
    // below has no alarm and the one at 18 s has.
    EXPECT_LT(std::stoi(lines[2]), 11000);

    // The same through the recording scene-graph host. (An instance without
    // a configuration runs the default task, which marks every object.)
    const std::string sceneFrames = scratch.makeFolder("scene-frames");
    const testsupport::ProgramResult scene = testsupport::runProgram(
        tool, {"host", "--script", script, "--builder", "--frames", sceneFrames, "--every", "1000", sample},
        scratch.path());
    ASSERT_EQ(scene.exitCode, 0) << scene.standardError;

    // Both ways of drawing are held to the same checks.
    for (const std::string& folder : {frames, sceneFrames}) {
        SCOPED_TRACE(folder);
        // One complete picture a second of the thirty, nothing else.
        int pictures = 0;
        // The name check and the count work together: a stray file fails the pattern, and a
        // missing picture fails the count of thirty.
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            EXPECT_TRUE(std::regex_match(entry.path().filename().string(), std::regex(R"(frame-\d{6}\.png)")))
                << entry.path();
            ++pictures;
        }
        EXPECT_EQ(pictures, 30);
        struct Moment {
            const char* name;
            bool alarm;
        } moments[] = {{"frame-005000.png", false}, {"frame-012000.png", false}, {"frame-018000.png", true},
                       {"frame-022000.png", true}};
        // With a picture every 1000 ms the number in the name is the time in the replay, so
        // frame-018000.png is the one at 18 s.
        for (const Moment& m : moments) {
            SCOPED_TRACE(m.name);
            // The water below the hull, where the person drifts.
            const int n = alarmPixels(folder + "/" + m.name, 0, 470, 704, 576);
            // Without this an unreadable picture would give -1, and n > 0 would be false just as
            // it is for a picture without the alarm, so the first two moments would pass.
            ASSERT_GE(n, 0);
            // How many pixels match is left open; what counts is whether there are any, and the
            // number is printed on failure.
            EXPECT_EQ(n > 0, m.alarm) << n;
            // The deck and the hull never.
            EXPECT_EQ(alarmPixels(folder + "/" + m.name, 0, 0, 704, 300), 0);
        }
    }
}

}  // namespace
