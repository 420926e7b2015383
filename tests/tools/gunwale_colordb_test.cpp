// gunwale colordb from the outside: the reports of the sample database, the
// files it refuses and exit codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temporary_folder.h"

namespace {

// Runs the built gunwale program and judges it by exit code, standard output, standard error and
// the files it leaves. The one test first makes a good text report and a good HTML report of the
// sample, then works through a table of bad calls and help calls. The page read after the good run
// is the yardstick at the end, so that run has to stay ahead of the table.
const std::string tool = std::string(GUNWALE_BINARY_DIR) + "/tools/gunwale";
const std::string sample = std::string(GUNWALE_SOURCE_DIR) + "/data/samples/colour-images.txt";

TEST(GunwaleColordb, ReportsTheSampleDatabase) {
    testsupport::TemporaryFolder scratch;
    const auto text = testsupport::runProgram(tool, {"colordb", "report", "--text", sample}, scratch.path());
    EXPECT_EQ(text.exitCode, 0) << text.standardError;
    // rfind with position 0 can match only at the very start, so a result of 0 means that the
    // output begins with this text.
    EXPECT_EQ(text.standardOutput.rfind("Method\t\tMin/Median/Mean/Max (best=100)", 0), 0u);
    EXPECT_NE(text.standardOutput.find("\nemd\t\t"), std::string::npos);
    EXPECT_NE(text.standardOutput.find("\nintersection\t\t"), std::string::npos);

    const std::string html = scratch / "report.html";
    const auto written = testsupport::runProgram(tool, {"colordb", "report", sample, html}, scratch.path());
    EXPECT_EQ(written.exitCode, 0) << written.standardError;
    const std::string page = testsupport::readFile(html);
    EXPECT_NE(page.find("<title>HSV ColorImage Database</title>"), std::string::npos);
    EXPECT_NE(page.find("18. Object ID 8"), std::string::npos);

    // One case names the database as its own output, so it works on a copy: a failure there must
    // not damage the sample in the source tree.
    const std::string copy = scratch.write("db.txt", testsupport::readFile(sample));
    const std::string empty = scratch.write("empty.txt", "# nothing\n");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string err;
    };
    const Case cases[] = {
        {{"colordb", "report", scratch / "none.txt", html}, 1,
         "gunwale colordb: cannot read " + (scratch / "none.txt") + " (No such file or directory)\n"},
        {{"colordb", "report", empty, html}, 1, "gunwale colordb: " + empty + " holds no colour image records\n"},
        {{"colordb", "report", copy, copy}, 1, ""},
        {{"colordb", "report"}, 2, ""},
        {{"colordb", "list", sample, html}, 2, ""},
        {{"colordb", "report", "--x", sample}, 2, ""},
        {{"colordb", "report", scratch.path(), html}, 1,
         "gunwale colordb: cannot read " + scratch.path() + " (Is a directory)\n"},
        {{"colordb", "report", "--help"}, 0, ""},
        {{"colordb", "report", "--text", "-h"}, 0, ""},
    };
    for (const Case& c : cases) {
        const auto r = testsupport::runProgram(tool, c.args, scratch.path());
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.back();
        // An empty err leaves the wording open: for copy onto copy the exit code and the unchanged
        // file are what count.
        if (!c.err.empty()) {
            EXPECT_EQ(r.standardError, c.err);
        }
        if (c.exitCode == 2) {
            EXPECT_EQ(r.standardError.rfind("usage: gunwale colordb", 0), 0u);
        }
        if (c.exitCode == 0) {
            EXPECT_EQ(r.standardOutput.rfind("usage: gunwale colordb", 0), 0u);
        }
    }
    // The database given as its own output stays as it was.
    EXPECT_EQ(testsupport::readFile(copy), testsupport::readFile(sample));
    // The refused inputs above were all given html as their output, so an equal page shows that
    // none of them emptied or replaced it.
    EXPECT_EQ(testsupport::readFile(html), page);
}

}  // namespace
