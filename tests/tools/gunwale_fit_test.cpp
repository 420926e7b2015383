// gunwale fit from the outside: a test function, a start factor, bounds,
// an observation file, and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temporary_folder.h"

namespace {

// Runs the gunwale program's fit command as a child process and compares what it prints. One test
// follows successful fits, from a built-in function with exact output to an observation file; the
// other goes through a table of refusals and then the help. Code 2 with the usage text stands for
// bad arguments, code 1 with one exact message for a file that cannot be used.
const std::string tool = std::string(GUNWALE_BINARY_DIR) + "/tools/gunwale";
const std::string data = std::string(GUNWALE_SOURCE_DIR) + "/tests/common/calib3d/fit/data";

TEST(GunwaleFit, PrintsTheFit) {
    testsupport::TemporaryFolder scratch;
    const auto r = testsupport::runProgram(tool, {"fit", "rosenbrock"}, scratch.path());
    EXPECT_EQ(r.exitCode, 0) << r.standardError;
    // The whole text is compared, so a change in the solver's arithmetic that still reaches (1, 1)
    // but takes another number of evaluations fails here. Status 4 counts as success: both
    // residuals are exactly 0 at the solution.
    EXPECT_EQ(r.standardOutput,
              "rosenbrock: n = 2, m = 2\n"
              "x[0] = 1\n"
              "x[1] = 1\n"
              "residual norm = 0\n"
              "evaluations = 56\n"
              "status 4 (degenerate): fvec is orthogonal to the columns of the jacobian to machine precision\n");

    // Meyer's function needs more than the 400 evaluations the limit allows.
    const auto meyer = testsupport::runProgram(tool, {"fit", "meyer"}, scratch.path());
    // Meyer's function has 3 parameters, so the limit is 100 * (3 + 1) = 400. The count of 403
    // shows that it may be passed slightly, and reaching it still exits with 0.
    EXPECT_EQ(meyer.exitCode, 0);
    EXPECT_NE(meyer.standardOutput.find("evaluations = 403\n"
                                        "status 5 (call limit): number of calls to fcn has reached or exceeded "
                                        "100*(n+1)\n"),
              std::string::npos)
        << meyer.standardOutput;

    const auto far = testsupport::runProgram(tool, {"fit", "helical-valley", "--start", "10"}, scratch.path());
    EXPECT_EQ(far.exitCode, 0);
    // The minimum lies at (1, 0, 0); only the first coordinate is compared as text.
    EXPECT_NE(far.standardOutput.find("x[0] = 1\n"), std::string::npos) << far.standardOutput;

    const auto bounded = testsupport::runProgram(
        tool, {"fit", "--bounds", data + "/box-3d-fixed.bounds", "box-3d"}, scratch.path());
    EXPECT_EQ(bounded.exitCode, 0);
    // This function is also zero at (10, 1, -1) and wherever x[0] equals x[1] and x[2] is 0, so a
    // zero residual alone would not tell which solution was found.
    EXPECT_NE(bounded.standardOutput.find("x[0] = 1\nx[1] = 10\nx[2] = 1\nresidual norm = 0\n"), std::string::npos)
        << bounded.standardOutput;

    const auto observed = testsupport::runProgram(tool, {"fit", data + "/decay.obs"}, scratch.path());
    EXPECT_EQ(observed.exitCode, 0) << observed.standardError;
    // The text stops in the middle of the number, which leaves its last digits free; the residual
    // norm below is matched in the same way.
    EXPECT_EQ(observed.standardOutput.rfind("exponential-decay: n = 3, m = 40\nx[0] = 4.99465601", 0), 0u)
        << observed.standardOutput;
    EXPECT_NE(observed.standardOutput.find("residual norm = 0.13191153674"), std::string::npos);
}

TEST(GunwaleFit, RefusesBadArgumentsAndFiles) {
    testsupport::TemporaryFolder scratch;
    const std::string bad = scratch.write("bad.obs", "model exponential-rise\nstart 1\n");
    const std::string three = scratch.write("three.bounds", "0 1\n0 1\n0 1\n");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        // Empty means that the full text is not compared; such cases are checked by the beginning
        // of the usage text.
        std::string err;
    };
    // A name that is no test function is tried as an observation file, which is why the message
    // for the missing file mentions both.
    const Case cases[] = {
        {{"fit"}, 2, ""},
        {{"fit", "rosenbrock", "beale"}, 2, ""},
        {{"fit", "rosenbrock", "--start"}, 2, ""},
        {{"fit", "rosenbrock", "--start", "0"}, 2, ""},
        {{"fit", "rosenbrock", "--start", "ten"}, 2, ""},
        {{"fit", "rosenbrock", "--start", "1", "--start", "2"}, 2, ""},
        {{"fit", "rosenbrock", "--tolerance", "1"}, 2, ""},
        {{"fit", scratch / "none.obs"}, 1,
         "gunwale fit: no test function '" + (scratch / "none.obs") +
             "', and cannot read it as an observation file (No such file or directory)\n"},
        {{"fit", bad}, 1, "gunwale fit: " + bad + ": line 2: the model has 2 parameters\n"},
        {{"fit", "rosenbrock", "--bounds", three}, 1, "gunwale fit: " + three + ": line 3: more bounds than the 2 parameters\n"},
        {{"fit", "rosenbrock", "--bounds", scratch / "none"}, 1,
         "gunwale fit: cannot read " + (scratch / "none") + " (No such file or directory)\n"},
    };
    for (const Case& c : cases) {
        const auto r = testsupport::runProgram(tool, c.args, scratch.path());
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.back();
        if (!c.err.empty()) {
            EXPECT_EQ(r.standardError, c.err);
        }
        if (c.exitCode == 2) {
            EXPECT_EQ(r.standardError.rfind("usage: gunwale fit", 0), 0u) << c.args.back();
        }
        EXPECT_TRUE(r.standardOutput.empty());
    }
    // Help wins even without a problem name. The first entry spells out its type because the
    // compiler cannot deduce the list's type from bare braces.
    for (const std::vector<std::string>& asked :
         {std::vector<std::string>{"fit", "--help"}, {"fit", "rosenbrock", "--help"}, {"fit", "--start", "10", "-h"}}) {
        const auto help = testsupport::runProgram(tool, asked, scratch.path());
        EXPECT_EQ(help.exitCode, 0) << asked.back();
        EXPECT_EQ(help.standardOutput.rfind("usage: gunwale fit PROBLEM [--start N] [--bounds FILE]\n", 0), 0u);
        // One function's name stands for the list of test functions in the help.
        EXPECT_NE(help.standardOutput.find("osborne-2"), std::string::npos);
    }
}

}  // namespace
