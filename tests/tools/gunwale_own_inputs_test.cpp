// No gunwale command writes over one of its own inputs, however the output's
// path is spelled: through "..", a symbolic link or a hard link.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temporary_folder.h"

namespace {

// Each case runs the built program with an output path that reaches one of its own inputs by
// another name, and expects a refusal that leaves the input's bytes alone. The table holds
// arguments with "@" tokens; a fresh folder per case is filled with every input, then the tokens
// become real paths and the links they ask for are created. The input is read under its plain name
// before and after the run, so a write through any of the spellings would show.
const std::string kGunwale = std::string(GUNWALE_BINARY_DIR) + "/tools/gunwale";
const std::string kSampleCapture = std::string(GUNWALE_SOURCE_DIR) + "/data/samples/mob-scene.pcap";
const std::string kSampleBackground = std::string(GUNWALE_SOURCE_DIR) + "/data/samples/mob-scene-background.png";
const std::string kSampleScript = std::string(GUNWALE_SOURCE_DIR) + "/data/scripts/man-overboard.evl";

// A mob configuration with one tag; a single container, so its split is one
// part 1 of the same bytes.
const std::string kConfig("\x00\x0e\x0f\x01\x00\x25\x00\x01\x01\x00\x00\x00\x00", 13);
// A frame resolution the world state takes.
const std::string kWorldConfig("\x00\x00\x00\xc8\x00\x4b\x00\x04\x02\xc0\x02\x40\x00\x00\x00\x00", 16);

TEST(GunwaleOwnInputs, NoCommandWritesOverOneOfItsInputsWhateverThePathsSpelling) {
    struct Case {
        const char* name;
        // "@x" is the folder's file x; "@dots:x", "@symlink:x" and "@hardlink:x"
        // name it another way.
        std::vector<std::string> args;
        // Relative to the case's folder and written without "@", because it is joined to the
        // folder directly and not expanded like the arguments.
        const char* input;  // the file that must stay as it was
        const char* error;
    };
    // In the split case the output is a folder: the clash is with the part1.bin that the split
    // would write into "parts", which is also its input. In the join case it is the other way
    // round, the folder is the input and the output names a part in it.
    const Case cases[] = {
        {"analyse: the script", {"analyse", "--script", "@s.evl", "--out", "@dots:s.evl", "@cap.pcap"}, "s.evl",
         "is the script itself"},
        {"analyse: the configuration", {"analyse", "--config", "@w.bin", "--out", "@hardlink:w.bin", "@cap.pcap"},
         "w.bin", "is the configuration itself"},
        {"analyse: the capture", {"analyse", "--script", "@s.evl", "--out", "@symlink:cap.pcap", "@cap.pcap"},
         "cap.pcap", "is the capture itself"},
        {"dump: the capture", {"dump", "@cap.pcap", "@hardlink:cap.pcap"}, "cap.pcap", "is the capture itself"},
        {"config check", {"config", "check", "@c.bin", "@symlink:c.bin"}, "c.bin", "is the input itself"},
        {"config roundtrip", {"config", "roundtrip", "@c.bin", "@hardlink:c.bin"}, "c.bin", "is the input itself"},
        {"config convert", {"config", "convert", "--to", "0x000E0F02", "@c.bin", "@hardlink:c.bin"}, "c.bin",
         "is the input itself"},
        {"config check, by its parent folder", {"config", "check", "@c.bin", "@dots:c.bin"}, "c.bin",
         "is the input itself"},
        {"config join", {"config", "join", "@parts", "@dots:parts/part1.bin"}, "parts/part1.bin",
         "is the input itself"},
        {"config split", {"config", "split", "@dots:parts/part1.bin", "@parts"}, "parts/part1.bin",
         "is the input itself"},
        {"host: the answers",
         {"host", "--input", "@steps.txt", "--answers", "@answers.txt", "--dump-config", "@hardlink:answers.txt"},
         "answers.txt", "is the answers itself"},
        {"host --setup: the answers",
         {"host", "--setup", "--input", "@steps.txt", "--answers", "@answers.txt", "--dump-config",
          "@symlink:answers.txt"},
         "answers.txt", "is the answers itself"},
        {"host: the background of a capture run",
         {"host", "--script", "@s.evl", "--background", "@bg.png", "--dump-config", "@dots:bg.png", "@cap.pcap"},
         "bg.png", "is the background itself"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TemporaryFolder folder;
        testsupport::TemporaryFolder scratch;
        folder.write("s.evl", testsupport::readFile(kSampleScript));
        folder.write("cap.pcap", testsupport::readFile(kSampleCapture));
        folder.write("c.bin", kConfig);
        folder.write("w.bin", kWorldConfig);
        folder.write("parts/part1.bin", kConfig);
        folder.write("steps.txt", "wait 10\n");
        folder.write("answers.txt", "box ok\n");
        folder.write("bg.png", testsupport::readFile(kSampleBackground));
        // "sub/../x" is resolved by walking through "sub", so the folder has to exist or the path
        // would name nothing.
        folder.makeFolder("sub");
        std::vector<std::string> args;
        for (const std::string& a : c.args) {
            // rfind with position 0 tests for a prefix, and the substr offsets below are the
            // prefix lengths: 6, 9 and 10. The bare "@" branch must stay after these three, since
            // their tokens begin with "@" too.
            if (a.rfind("@dots:", 0) == 0) {
                args.push_back(folder / ("sub/../" + a.substr(6)));
            } else if (a.rfind("@symlink:", 0) == 0) {
                args.push_back(folder / "link");
                // The link is made at the very path just pushed, so the program receives the link
                // and not its target.
                ASSERT_EQ(symlink((folder / a.substr(9)).c_str(), args.back().c_str()), 0);
            } else if (a.rfind("@hardlink:", 0) == 0) {
                args.push_back(folder / "hard");
                ASSERT_EQ(link((folder / a.substr(10)).c_str(), args.back().c_str()), 0);
            } else if (a[0] == '@') {
                args.push_back(folder / a.substr(1));
            } else {
                args.push_back(a);
            }
        }
        const std::string before = testsupport::readFile(folder / c.input);
        const testsupport::ProgramResult r = testsupport::runProgram(kGunwale, args, scratch.path());
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.standardError.find(c.error), std::string::npos) << r.standardError;
        // The refusal is a single line, with no usage text after it.
        EXPECT_EQ(std::count(r.standardError.begin(), r.standardError.end(), '\n'), 1) << r.standardError;
        EXPECT_TRUE(testsupport::readFile(folder / c.input) == before) << c.input << " was written over";
        struct stat linkStat;
        // lstat looks at the link itself, not at its target. A program that replaced the link with
        // a regular file would leave the input's bytes intact and pass the comparison above, but
        // fail here. Cases without a symbolic link skip the check.
        if (lstat((folder / "link").c_str(), &linkStat) == 0) {
            EXPECT_TRUE(S_ISLNK(linkStat.st_mode));
        }
    }
}

}  // namespace
