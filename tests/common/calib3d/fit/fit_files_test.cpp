// The observation and bounds files of the fit, and the named test functions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/calib3d/fit/fit_problems.h"

namespace {

TEST(FitFiles, ReadsObservations) {
    FitProblem p;
    std::string error;
    // One text mixes the forms that are accepted: comments on their own line or after a value,
    // leading blanks, a CRLF ending, an empty line, a tab as separator, an exponent, a plus sign
    // and a number without a leading digit.
    ASSERT_TRUE(readObservations("# rise\n  model exponential-rise  # the model\r\nstart 500 1e-4\n\n"
                                 "1 2\n2.5\t-3e1\n+4 .5\n",
                                 p, error))
        << error;
    EXPECT_EQ(p.name, "exponential-rise");
    // n is the model's number of parameters; m is the number of observation lines.
    EXPECT_EQ(p.n, 2);
    EXPECT_EQ(p.m, 3);
    EXPECT_EQ(p.start, (std::vector<double>{500, 1e-4}));
    EXPECT_EQ(p.xs, (std::vector<double>{1, 2.5, 4}));
    EXPECT_EQ(p.ys, (std::vector<double>{2, -30, 0.5}));
    double f[3];
    const double b[2] = {10, 1};
    // The problem is passed to its own residual function, which takes the observations from it. A
    // residual is the model minus y, so the observed -30 shows up below as + 30.
    p.residuals(p, b, f);
    EXPECT_DOUBLE_EQ(f[0], 10 * (1 - std::exp(-1.0)) - 2);
    EXPECT_DOUBLE_EQ(f[1], 10 * (1 - std::exp(-2.5)) + 30);
}

TEST(FitFiles, RefusesBadObservationFiles) {
    struct Case {
        std::string text;
        std::string error;
    };
    // A fault found in a line is reported with that line's number. Those that concern the whole
    // text, such as a missing line or too few observations, have none. The NUL case gives the
    // length 37 explicitly, because a string built from the bare literal would end before the NUL.
    const Case cases[] = {
        {"", "no model line"},
        {"model exponential-rise\n", "no start line"},
        {"model exponential-rise\nstart 1 2\n1 2\n", "fewer observations than the model's 2 parameters"},
        {"model spline\n", "line 1: unknown model 'spline'"},
        {"model exponential-rise extra\n", "line 1: a model line names one model"},
        {"model exponential-rise\nmodel exponential-decay\n", "line 2: a second model line"},
        {"start 1 2\n", "line 1: the start line comes before the model line"},
        {"model exponential-rise\nstart 1\n", "line 2: the model has 2 parameters"},
        {"model exponential-rise\nstart 1 2\nstart 1 2\n", "line 3: a second start line"},
        {"model exponential-rise\nstart 1 nan\n", "line 2: 'nan' is not a finite number"},
        {"model exponential-rise\n1 2\n", "line 2: observations come after the model and start lines"},
        {"model exponential-rise\nstart 1 2\n1 2 3\n", "line 3: an observation is two numbers, x and y"},
        {"model exponential-rise\nstart 1 2\n1 1e999\n", "line 3: '1e999' is not a finite number"},
        {"model exponential-rise\nstart 1 2\n0x10 2\n", "line 3: '0x10' is not a finite number"},
        {"model exponential-rise\nstart 1 2\ninf 2\n", "line 3: 'inf' is not a finite number"},
        {"model exponential-rise\nstart 1 2\n1 2-\n", "line 3: '2-' is not a finite number"},
        {"model exponential-rise\n" + std::string(5000, ' ') + "\n", "line 2: longer than 4096 bytes"},
        {std::string("model exponential-rise\nstart 1 2\n1 2\0", 37) + "\n", "line 3: holds a NUL byte"},
        {std::string(kMaxFitFileBytes + 1, '#'), "larger than 1048576 bytes"},
    };
    for (const Case& c : cases) {
        FitProblem p;
        // A name set beforehand shows that a refused text leaves the caller's problem as it was,
        // even when the fault comes after valid model and start lines.
        p.name = "kept";
        std::string error;
        EXPECT_FALSE(readObservations(c.text, p, error)) << c.error;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(p.name, "kept");
    }
    std::string many = "model exponential-rise\nstart 1 2\n";
    for (std::size_t i = 0; i <= kMaxObservations; ++i) many += "1 2\n";
    FitProblem p;
    std::string error;
    EXPECT_FALSE(readObservations(many, p, error));
    EXPECT_EQ(error, "line 10003: more than 10000 observations");
}

TEST(FitFiles, ReadsAndRefusesBounds) {
    std::vector<double> lower;
    std::vector<double> upper;
    std::string error;
    // Equal bounds are accepted, which is how a parameter is held fixed; only a lower bound above
    // the upper one is an error.
    ASSERT_TRUE(readBounds("# box\n-1 1\n\n2 2 # fixed\n", 2, lower, upper, error)) << error;
    EXPECT_EQ(lower, (std::vector<double>{-1, 2}));
    EXPECT_EQ(upper, (std::vector<double>{1, 2}));
    struct Case {
        std::string text;
        std::string error;
    };
    // Too many bounds are noticed at the first surplus line and carry its number, whereas too few
    // are known only at the end of the text.
    const Case cases[] = {
        {"-1 1\n", "1 bounds for 2 parameters"},
        {"-1 1\n0 1\n0 1\n", "line 3: more bounds than the 2 parameters"},
        {"1 -1\n0 1\n", "line 1: the lower bound is above the upper one"},
        {"-1\n0 1\n", "line 1: a bound is two numbers, lower and upper"},
        {"-inf 1\n0 1\n", "line 1: '-inf' is not a finite number"},
        {"0 1\n0 x\n", "line 2: 'x' is not a finite number"},
    };
    for (const Case& c : cases) {
        std::vector<double> lo{9};
        std::vector<double> hi{9};
        // Cleared each time, so that a message left by the case before cannot pass for this one's.
        error.clear();
        EXPECT_FALSE(readBounds(c.text, 2, lo, hi, error)) << c.error;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(lo, std::vector<double>{9});
    }
}

TEST(FitFiles, TestFunctionsAtTheirPublishedStarts) {
    // The sum of squares at the start point, as published with the functions.
    struct Case {
        const char* name;
        int n;
        int m;
        double startSumOfSquares;
    };
    const Case cases[] = {
        {"rosenbrock", 2, 2, 24.2},
        {"freudenstein-roth", 2, 2, 400.5},
        {"powell-badly-scaled", 2, 2, 1.1352617},  // 1 + (exp(0) + exp(-1) - 1.0001)^2
        {"beale", 2, 3, 14.203125},
        {"helical-valley", 3, 3, 2500.0},
        {"wood", 4, 6, 19192.0},
        {"powell-singular", 4, 4, 215.0},
        {"linear-rank-1-zero", 5, 10, 15886.0},
    };
    for (const Case& c : cases) {
        FitProblem p;
        // An ASSERT, because the residual function and the start of p are used right after.
        ASSERT_TRUE(findFitProblem(c.name, p)) << c.name;
        EXPECT_EQ(p.n, c.n);
        EXPECT_EQ(p.m, c.m);
        // The residual function writes m values, which can be more than n: 10 for the 5 parameters
        // of the last case.
        std::vector<double> f(static_cast<std::size_t>(p.m));
        p.residuals(p, p.start.data(), f.data());
        double sum = 0.0;
        for (double v : f) sum += v * v;
        // The tolerance is relative, 0.00242 for the 24.2 of the first case, since some of the
        // sums are given rounded.
        EXPECT_NEAR(sum, c.startSumOfSquares, 1e-4 * c.startSumOfSquares) << c.name;
    }
    FitProblem p;
    // A name has to match exactly; a near miss is not resolved to the closest function.
    EXPECT_FALSE(findFitProblem("rosenbrok", p));
    EXPECT_EQ(fitProblemNames().size(), 24u);
}

}  // namespace
