// The bounded Levenberg-Marquardt fitter: options, input checks, the steps
// at the bounds, fixed parameters, stops, memory failure, the grid search
// and the status texts.
#include "common/calib3d/fit/bounded_lm_fitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "support/out_of_memory.h"

namespace {

// An evaluator of a residual function that records every point it is
// asked for and can ask to stop at a given call.
class Recorder : public LMEvaluate {
public:
    // n_ is the length of x. evaluate is told m but not n, so the number of parameters to copy has
    // to be known here, and it must equal the n given to fit.
    Recorder(int n, std::function<void(const double*, double*)> residuals) : n_(n), residuals_(std::move(residuals)) {}
    // The status must arrive as 0 on each call, and the user pointer must be the address of this
    // recorder's marker. A fit driven by a Recorder therefore has to be given &recorder.marker as
    // its last argument.
    void evaluate(const double* x, int, double* f, std::int32_t* status, void* user) override {
        EXPECT_EQ(*status, 0);
        EXPECT_EQ(user, &marker);
        points.emplace_back(x, x + n_);
        residuals_(x, f);
        // The point is stored and the residuals are written before the stop is asked for, so the
        // stopping call is counted in points too. Since size() is at least 1 here, the initial
        // stopAt of -1 never matches.
        if (static_cast<int>(points.size()) == stopAt) *status = -1;
    }
    // Points in the order of the calls: the start first, then difference points and trial points
    // as the fitter asks for them.
    std::vector<std::vector<double>> points;
    int stopAt = -1;
    int marker = 0;

private:
    int n_;
    std::function<void(const double*, double*)> residuals_;
};

void rosenbrock(const double* x, double* f) {
    f[0] = 10.0 * (x[1] - x[0] * x[0]);
    f[1] = 1.0 - x[0];
}

TEST(BoundedLMFitter, DefaultsAndOptions) {
    BoundedLMFitter fitter;
    Recorder recorder(2, rosenbrock);
    // These three are set to other values first, so that the checks below show setDefaults
    // overwriting them. It clears the evaluator as well, which is why the tests here assign the
    // evaluator after calling setDefaults.
    fitter.ftol = 1e-3;
    fitter.maxcall = 7;
    fitter.evaluator = &recorder;
    fitter.setDefaults();
    EXPECT_EQ(fitter.ftol, 1e-14);
    EXPECT_EQ(fitter.xtol, 1e-14);
    EXPECT_EQ(fitter.gtol, 1e-14);
    EXPECT_EQ(fitter.epsilon, 1e-14);
    EXPECT_EQ(fitter.stepbound, 100.0);
    EXPECT_EQ(fitter.maxcall, 100);
    EXPECT_EQ(fitter.evaluator, nullptr);

    BoundedLMFitter source;
    source.ftol = 1e-6;
    source.xtol = 1e-7;
    source.gtol = 1e-8;
    source.epsilon = 1e-9;
    source.stepbound = 10.0;
    source.maxcall = 3;
    // The evaluator is not among the options copied: source was never given this recorder, yet
    // fitter still holds it afterwards. A null source restores the default numbers and, unlike
    // setDefaults, also keeps the evaluator.
    fitter.evaluator = &recorder;
    fitter.setOptions(&source);
    EXPECT_EQ(fitter.ftol, 1e-6);
    EXPECT_EQ(fitter.xtol, 1e-7);
    EXPECT_EQ(fitter.gtol, 1e-8);
    EXPECT_EQ(fitter.epsilon, 1e-9);
    EXPECT_EQ(fitter.stepbound, 10.0);
    EXPECT_EQ(fitter.maxcall, 3);
    EXPECT_EQ(fitter.evaluator, &recorder);
    fitter.setOptions(nullptr);
    EXPECT_EQ(fitter.ftol, 1e-14);
    EXPECT_EQ(fitter.maxcall, 100);
    EXPECT_EQ(fitter.evaluator, &recorder);
}

TEST(BoundedLMFitter, RefusesImproperInputWithoutEvaluating) {
    Recorder recorder(2, rosenbrock);
    const double lower[2] = {-2, -2};
    const double upper[2] = {2, 2};
    // As a lower bound against upper = {2, 2} this leaves no admissible value, since 3 > 2.
    const double reversed[2] = {3, 3};
    struct Case {
        const char* what;
        int m;
        int n;
        const double* lower;
        const double* upper;
        // Applied to a fitter that is otherwise ready to run. An empty function means the fault
        // lies in the arguments; it has to be tested before the call, because calling an empty
        // std::function throws.
        std::function<void(BoundedLMFitter&)> change;
    };
    const Case cases[] = {
        {"m < n", 1, 2, nullptr, nullptr, {}},
        {"n = 0", 2, 0, nullptr, nullptr, {}},
        {"negative ftol", 2, 2, nullptr, nullptr, [](BoundedLMFitter& f) { f.ftol = -1; }},
        {"negative xtol", 2, 2, nullptr, nullptr, [](BoundedLMFitter& f) { f.xtol = -1; }},
        {"negative gtol", 2, 2, nullptr, nullptr, [](BoundedLMFitter& f) { f.gtol = -1; }},
        {"no calls", 2, 2, nullptr, nullptr, [](BoundedLMFitter& f) { f.maxcall = 0; }},
        {"zero factor", 2, 2, nullptr, nullptr, [](BoundedLMFitter& f) { f.stepbound = 0; }},
        // A lower bound needs an upper one, and the reverse.
        {"lower only", 2, 2, lower, nullptr, {}},
        {"upper only", 2, 2, nullptr, upper, {}},
        {"empty box", 2, 2, reversed, upper, {}},
        {"no evaluator", 2, 2, nullptr, nullptr, [](BoundedLMFitter& f) { f.evaluator = nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoundedLMFitter fitter;
        fitter.setDefaults();
        fitter.evaluator = &recorder;
        // The change comes after the evaluator is assigned, otherwise the "no evaluator" case
        // would be undone.
        if (c.change) c.change(fitter);
        double x[2] = {-1.2, 1.0};
        EXPECT_EQ(fitter.fit(c.m, c.n, x, c.lower, c.upper, &recorder.marker), kLMImproperInput);
        EXPECT_EQ(fitter.info, kLMImproperInput);
        EXPECT_EQ(fitter.nfev, 0);
        // n is stored even when the input is refused, while the evaluation count is 0 and the
        // parameters keep their values.
        EXPECT_EQ(fitter.n, c.n);
        EXPECT_TRUE(recorder.points.empty());
        EXPECT_EQ(x[0], -1.2);
        EXPECT_EQ(x[1], 1.0);
    }
}

TEST(BoundedLMFitter, CallLimitIsMaxcallTimesNPlusOne) {
    // f_i = x_i^10 shrinks by a constant factor a step: no tolerance is met.
    Recorder recorder(5, [](const double* x, double* f) {
        // A Gauss-Newton step on x^10 takes x to x - x / 10 = 0.9 x, so each full step multiplies
        // the residual by 0.9^10, about 0.35, and the relative reduction never fades.
        for (int i = 0; i < 5; ++i) f[i] = std::pow(x[i], 10);
    });
    BoundedLMFitter fitter;
    fitter.setDefaults();
    fitter.evaluator = &recorder;
    // 100 * (5 + 1) = 600.
    EXPECT_EQ(lmCallLimit(fitter.maxcall, 5), 600);
    std::vector<double> x(5, 1.0);
    EXPECT_EQ(fitter.fit(5, 5, x.data(), nullptr, nullptr, &recorder.marker), kLMCallLimit);
    // The count may pass the limit, but by no more than n + 1 = 6 calls, the size of one round of
    // five differences and a trial.
    EXPECT_GE(fitter.nfev, 600);
    EXPECT_LE(fitter.nfev, 606);
    EXPECT_EQ(fitter.nfev, static_cast<int>(recorder.points.size()));
    EXPECT_EQ(fitter.statusText(), "number of calls to fcn has reached or exceeded 100*(n+1)");

    // The count starts again with each fit. With maxcall at 7 the limit is 7 * 6 = 42, and the
    // same slack of 6 gives 48. The text names the factor 7, not the product.
    recorder.points.clear();
    fitter.maxcall = 7;
    x.assign(5, 1.0);
    EXPECT_EQ(fitter.fit(5, 5, x.data(), nullptr, nullptr, &recorder.marker), kLMCallLimit);
    EXPECT_GE(fitter.nfev, 42);
    EXPECT_LE(fitter.nfev, 48);
    EXPECT_EQ(fitter.statusText(), "number of calls to fcn has reached or exceeded 7*(n+1)");
}

TEST(BoundedLMFitter, StepsStayInsideTheBox) {
    // A linear residual whose minimum lies outside the box.
    struct Case {
        const char* what;
        double start;
        double target;
        double lower;
        double upper;
        double difference;  // where the first Jacobian column is taken
        double trial;       // the first trial point
    };
    // The difference step is the square root of the default epsilon times |x|. From 2 it reaches 2
    // + 2e-7; from -4 it reaches -4 + 4e-7, upward because the size of x is used and not its sign.
    const double h = 1e-7;  // sqrt(1e-14)
    const Case cases[] = {
        // At the upper bound the difference step goes downward.
        {"start at the upper bound", 4.0, 10.0, 0.0, 4.0, 4.0 - 4.0 * h, 4.0},
        // Above the upper bound: halfway between x and the bound.
        {"upper", 2.0, 10.0, 0.0, 4.0, 2.0 + 2.0 * h, 3.0},
        // Below the lower bound: halfway between x and the bound.
        {"lower", 2.0, -10.0, -4.0, 6.0, 2.0 + 2.0 * h, -1.0},
        // A start outside the box is clamped first.
        {"clamped start", -9.0, -10.0, -4.0, 6.0, -4.0 + 4.0 * h, -4.0},
    };
    // With one linear residual the full step would land on the target. In the "upper" case that is
    // 10, beyond the bound 4, so the first trial is (2 + 4) / 2 = 3; in the "lower" case it is (2
    // - 4) / 2 = -1. A start already on the bound gives a trial that stays there.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder recorder(1, [&](const double* x, double* f) { f[0] = x[0] - c.target; });
        BoundedLMFitter fitter;
        fitter.setDefaults();
        fitter.evaluator = &recorder;
        double x = c.start;
        // With n = 1 the addresses of single doubles serve as the arrays of parameters and bounds.
        const std::int32_t info = fitter.fit(1, 1, &x, &c.lower, &c.upper, &recorder.marker);
        EXPECT_GE(info, kLMSuccessF);
        // The codes up to three past the call limit are the "tolerance too small" ones, so this
        // range shuts out improper input, lack of memory and a user break.
        EXPECT_LE(info, kLMCallLimit + 3);
        // An ASSERT, because entries 0 to 2 are indexed next: the clamped start, the difference
        // point and the first trial.
        ASSERT_GE(recorder.points.size(), 3u);
        EXPECT_EQ(recorder.points[0][0], std::min(std::max(c.start, c.lower), c.upper));
        EXPECT_NEAR(recorder.points[1][0], c.difference, 1e-15);
        EXPECT_DOUBLE_EQ(recorder.points[2][0], c.trial);
        // No tolerance here: difference points count as well as trials, so an evaluator never sees
        // a value even slightly outside the box.
        for (const auto& p : recorder.points) {
            EXPECT_GE(p[0], c.lower);
            EXPECT_LE(p[0], c.upper);
        }
        // The fit ends on the bound nearest the target.
        EXPECT_NEAR(x, c.target > c.upper ? c.upper : c.lower, 1e-9);
        // The single residual is x - target, so its norm is the distance left over, for example |4
        // - 10| = 6 in the "upper" case.
        EXPECT_NEAR(fitter.fnorm, std::fabs(x - c.target), 1e-12);
    }
}

TEST(BoundedLMFitter, ParameterWithEqualBoundsStaysFixed) {
    Recorder recorder(2, rosenbrock);
    BoundedLMFitter fitter;
    fitter.setDefaults();
    fitter.evaluator = &recorder;
    double x[2] = {-1.2, 1.0};
    // The second parameter starts at 1.0 but its box is the single value 0.25, so clamping the
    // start moves it there before the first evaluation.
    const double lower[2] = {-5, 0.25};
    const double upper[2] = {5, 0.25};
    const std::int32_t info = fitter.fit(2, 2, x, lower, upper, &recorder.marker);
    EXPECT_GE(info, kLMSuccessF);
    // From kLMSuccessF to kLMDegenerate are the codes of a fit that ended by convergence, not by
    // the call limit or a failure.
    EXPECT_LE(info, kLMDegenerate);
    EXPECT_EQ(x[1], 0.25);
    // The free parameter is at the minimum of 100 (0.25 - x^2)^2 + (1 - x)^2.
    EXPECT_NEAR(-400.0 * x[0] * (0.25 - x[0] * x[0]) - 2.0 * (1.0 - x[0]), 0.0, 1e-6);
    // Compared exactly: neither a difference step nor a trial may shift the fixed parameter by
    // rounding.
    for (const auto& p : recorder.points) EXPECT_EQ(p[1], 0.25);
    // The width of the second range is zero, and this must not bring a NaN or an infinity into the
    // result.
    EXPECT_TRUE(std::isfinite(fitter.fnorm));
    // The fixed column is never differenced: one evaluation fewer a Jacobian.
    EXPECT_EQ(fitter.nfev, static_cast<int>(recorder.points.size()));
}

TEST(BoundedLMFitter, StopRequestGivesUserBreakAtTheLastAcceptedPoint) {
    // 1 stops at the start itself; 2 and 3 fall on the two differences of the first Jacobian,
    // where the evaluated point differs from the accepted one. The later values stop further along
    // the fit.
    for (int stopAt : {1, 2, 3, 5, 9, 20}) {
        SCOPED_TRACE(stopAt);
        Recorder reference(2, rosenbrock);
        Recorder recorder(2, rosenbrock);
        recorder.stopAt = stopAt;
        BoundedLMFitter fitter;
        fitter.setDefaults();
        fitter.evaluator = &recorder;
        double x[2] = {-1.2, 1.0};
        // The start -1.2 lies below -1.0 and is clamped, so the first recorded point is (-1, 1).
        // The parameters handed back are the clamped ones even after a stop at the first call.
        const double lower[2] = {-1.0, -2.0};
        const double upper[2] = {2.0, 2.0};
        EXPECT_EQ(fitter.fit(2, 2, x, lower, upper, &recorder.marker), kLMUserBreak);
        EXPECT_EQ(fitter.info, kLMUserBreak);
        EXPECT_EQ(fitter.nfev, stopAt);
        EXPECT_EQ(static_cast<int>(recorder.points.size()), stopAt);
        // The parameters are a point that was evaluated (the start or an
        // accepted trial), never a difference point.
        bool seen = false;
        for (int k = 0; k < stopAt; ++k) seen = seen || (recorder.points[k][0] == x[0] && recorder.points[k][1] == x[1]);
        EXPECT_TRUE(seen);
        EXPECT_GE(x[0], -1.0);
        double f[2];
        rosenbrock(x, f);
        // The norm is compared only where the evaluation of the start went through without a stop.
        // It must then belong to the parameters returned, not to the point at which the stop was
        // asked for.
        if (stopAt > 1) {
            EXPECT_DOUBLE_EQ(fitter.fnorm, enorm(2, f));
        }
    }
}

TEST(BoundedLMFitter, NoMemoryLeavesTheParameters) {
    Recorder recorder(2, rosenbrock);
    // The body returns false when the fit ran out of memory and true when it completed. Fitter and
    // parameters are built anew inside it, so a failed run leaves nothing behind for the next one.
    EXPECT_TRUE(oom::sweep([&] {
        BoundedLMFitter fitter;
        fitter.setDefaults();
        fitter.evaluator = &recorder;
        double x[2] = {-1.2, 1.0};
        const std::int32_t info = fitter.fit(2, 2, x, nullptr, nullptr, &recorder.marker);
        if (info == kLMNoMemory) {
            EXPECT_EQ(fitter.info, kLMNoMemory);
            EXPECT_EQ(x[0], -1.2);
            EXPECT_EQ(x[1], 1.0);
            return false;
        }
        // Reached only by a run that had its memory; it must still converge to the solution (1,
        // 1).
        EXPECT_NEAR(x[0], 1.0, 1e-12);
        return true;
    }));
    EXPECT_EQ(BoundedLMFitter::lmStatusText(kLMNoMemory, 100), "not enough memory");
}

// A grid-search evaluator whose norm at the start is given and which counts
// its calls.
class GridRecorder : public LMEvaluate {
public:
    GridRecorder(double startNorm, int n) : startNorm_(startNorm), n_(n) {}
    // The user pointer is ignored, so the grid searches below can pass nullptr.
    void evaluate(const double* x, int m, double* f, std::int32_t* status, void*) override {
        ++calls;
        visited.emplace_back(x, x + n_);
        for (int i = 0; i < m; ++i) f[i] = 0.0;
        // The first call of a search is at the start. The other residuals are zero, so the norm is
        // exactly startNorm_.
        if (calls == 1) {
            f[0] = startNorm_;
        } else {
            // Smallest at the grid point nearest (target...).
            double d = 0.0;
            for (int j = 0; j < n_; ++j) d += (x[j] - target) * (x[j] - target);
            // The floor of 6 keeps grid norms above 5, the norm at which a start is accepted
            // without a search. They also stay below the start norm of 12 used here: with five
            // parameters and target 0.52 the largest is 6 + 5 * 0.52^2 = 7.352.
            f[0] = 6.0 + scale * d;
        }
        *status = calls;  // written by the evaluator, returned at the end
    }
    int calls = 0;
    double target = 0.0;
    double scale = 1.0;
    std::vector<std::vector<double>> visited;

private:
    double startNorm_;
    int n_;
};

TEST(BoundedLMFitter, GridSearchVisitsEveryPointOfTheGrid) {
    struct Case {
        int n;
        int points;
    };
    // Each parameter gets 20 / n steps in integer division, hence (20 / n + 1)^n points: for n = 3
    // six steps and 7^3 = 343 points, for n = 5 four steps and 5^5 = 3125.
    for (const Case c : {Case{1, 21}, Case{2, 121}, Case{3, 343}, Case{4, 1296}, Case{5, 3125}}) {
        SCOPED_TRACE(c.n);
        GridRecorder recorder(12.0, c.n);
        // 0.52 avoids ties between neighbours: with the five steps of n = 4, a target of 0.5 would
        // lie equally far from 0.4 and 0.6.
        recorder.target = 0.52;
        BoundedLMFitter fitter;
        fitter.setDefaults();
        fitter.evaluator = &recorder;
        std::vector<double> x(static_cast<std::size_t>(c.n), 0.9);
        const std::vector<double> lower(x.size(), 0.0);
        const std::vector<double> upper(x.size(), 1.0);
        const std::int32_t status = fitter.gridSearch(2, c.n, x.data(), lower.data(), upper.data(), nullptr);
        // The extra call is the evaluation of the start. The recorder writes its call count as the
        // status, so the returned status is that of the last call, and a positive status does not
        // end the search.
        EXPECT_EQ(recorder.calls, c.points + 1);
        EXPECT_EQ(status, c.points + 1);
        // The best grid point: each coordinate the step nearest 0.52.
        const int s = 20 / c.n;
        // For n = 3, 0.52 * 6 = 3.12 rounds to 3 and gives 0.5; for n = 4, 0.52 * 5 = 2.6 rounds
        // to 3 and gives 0.6.
        const double best = std::round(0.52 * s) / s;
        for (double v : x) EXPECT_NEAR(v, best, 1e-12);
        // The last point has every parameter at its upper bound.
        for (double v : recorder.visited.back()) EXPECT_NEAR(v, 1.0, 1e-12);
    }
}

TEST(BoundedLMFitter, GridSearchShortCuts) {
    BoundedLMFitter fitter;
    fitter.setDefaults();
    double x[5] = {1, 2, 3, 4, 5};
    const double lower[5] = {0, 0, 0, 0, 0};
    const double upper[5] = {9, 9, 9, 9, 9};
    EXPECT_EQ(fitter.gridSearch(2, 5, x, lower, upper, nullptr), -1);  // no evaluator

    GridRecorder good(4.0, 5);
    fitter.evaluator = &good;
    // Without parameters the search returns 0 and does not even evaluate the start.
    EXPECT_EQ(fitter.gridSearch(2, 0, x, lower, upper, nullptr), 0);
    EXPECT_EQ(good.calls, 0);
    // The 1 is the status written by the single call at the start.
    EXPECT_EQ(fitter.gridSearch(2, 5, x, lower, upper, nullptr), 1);
    EXPECT_EQ(good.calls, 1);  // a norm of at most 5 is good enough
    EXPECT_EQ(x[4], 5.0);

    // More than 20 parameters leave no step: no search, the start stays.
    GridRecorder many(12.0, 21);
    fitter.evaluator = &many;
    std::vector<double> y(21, 0.5);
    const std::vector<double> lo(21, 0.0);
    const std::vector<double> hi(21, 1.0);
    // 20 / 21 is 0 in integer division. The start norm of 12 would otherwise have called for a
    // search, but only the start is evaluated.
    EXPECT_EQ(fitter.gridSearch(2, 21, y.data(), lo.data(), hi.data(), nullptr), 1);
    EXPECT_EQ(many.calls, 1);
    for (double v : y) EXPECT_EQ(v, 0.5);

    // A start the evaluator refuses counts as 9999: any grid point is better.
    class Refusing : public LMEvaluate {
    public:
        void evaluate(const double* x, int, double* f, std::int32_t* status, void*) override {
            f[0] = 100.0 + x[0];
            // Only the start is refused. Later calls leave the status as they receive it, so the
            // final 0 shows that the -1 is not carried on.
            if (++calls == 1) *status = -1;
        }
        int calls = 0;
    } refusing;
    fitter.evaluator = &refusing;
    double z = 0.5;
    const double zl = 0.0;
    const double zu = 1.0;
    EXPECT_EQ(fitter.gridSearch(1, 1, &z, &zl, &zu, nullptr), 0);
    // One call at the start and 21 grid points for a single parameter. The residual 100 + x is
    // smallest at the lower bound, so z ends at 0.
    EXPECT_EQ(refusing.calls, 22);
    EXPECT_EQ(z, 0.0);

    // The base evaluator only asks to stop.
    LMEvaluate base;
    fitter.evaluator = &base;
    EXPECT_EQ(fitter.gridSearch(1, 1, &z, &zl, &zu, nullptr), -1);
    double p[1] = {0.5};
    // The stop comes with the evaluation of the start, which still counts as one call.
    EXPECT_EQ(fitter.fit(1, 1, p, nullptr, nullptr, nullptr), kLMUserBreak);
    EXPECT_EQ(fitter.nfev, 1);
}

TEST(BoundedLMFitter, GridSearchWalksWideRangesGeometricallyToTheUpperBound) {
    // A distance in [0.1, 1000] with four steps: 0.1, 1, 10, 100, 1000.
    GridRecorder recorder(12.0, 5);
    recorder.target = 1000.0;
    // Unscaled, the four parameters in [0, 1] alone would add about 4e6 to the norm, far above the
    // start's 12, and no grid point would be taken. Scaled they add about 4e-6, still enough to
    // rank the points.
    recorder.scale = 1e-12;
    BoundedLMFitter fitter;
    fitter.setDefaults();
    fitter.evaluator = &recorder;
    double x[5] = {1, 0.5, 0.5, 0.5, 0.5};
    const double lower[5] = {0.1, 0, 0, 0, 0};
    const double upper[5] = {1000, 1, 1, 1, 1};
    (void)fitter.gridSearch(1, 5, x, lower, upper, nullptr);
    // The constant factor is (1000 / 0.1)^(1/4) = 10. A linear walk would have an increment of
    // about 250 and leave the small distances untried.
    const double expected[5] = {0.1, 1.0, 10.0, 100.0, 1000.0};
    // Entry 0 is the start, hence the offset of 1. The first parameter runs fastest: entries 1 to
    // 5 hold its five values, and the second one takes its first step of 0.25 at entry 6.
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(recorder.visited[static_cast<std::size_t>(k) + 1][0], expected[k],
                                            1e-9 * expected[k]);
    EXPECT_NEAR(x[0], 1000.0, 1e-9);
    // A small range (increment at most 5) or a lower bound at 0 stays linear.
    EXPECT_NEAR(recorder.visited[2 + 5 - 1][1], 0.25, 1e-15);
}

TEST(BoundedLMFitter, EuclideanNormGuards) {
    // The squares, 1e400 and 1e-400, lie outside the range of a double: a plain sum of squares
    // would give infinity for the one and 0 for the other.
    const double big = 1e200;
    const double tiny = 1e-200;
    struct Case {
        std::vector<double> v;
        double norm;
    };
    const Case cases[] = {
        {{}, 0.0},
        {{3, 4}, 5.0},
        {{0, 0, 0}, 0.0},
        {{big, big}, big * std::sqrt(2.0)},
        {{tiny, tiny, tiny, tiny}, 2 * tiny},
        {{tiny, 3, 4}, 5.0},
        {{big, 1.0, tiny}, big},
        {{-3e-170, 4e-170}, 5e-170},
        {{1e150 / 2, 1e150 / 2}, 1e150 / std::sqrt(2.0)},
    };
    // The tolerance is relative, so it becomes 0 for the norms of 0, which must be met exactly.
    // The empty vector calls enorm with n = 0, where data() may be null.
    for (const Case& c : cases)
        EXPECT_NEAR(enorm(static_cast<int>(c.v.size()), c.v.data()), c.norm, 1e-15 * c.norm) << c.norm;
}

TEST(BoundedLMFitter, StatusTexts) {
    // The place in the array is the status code: 0 is improper input, 5 the call limit, 10 the
    // user break. Both arrays must keep the same order.
    const char* const longTexts[] = {
        "improper input parameters",
        "the relative error in the sum of squares is at most tol",
        "the relative error between x and the solution is at most tol",
        "both errors are at most tol",
        "fvec is orthogonal to the columns of the jacobian to machine precision",
        "number of calls to fcn has reached or exceeded 100*(n+1)",
        "ftol is too small. no further reduction in the sum of squares is possible",
        "xtol too small. no further improvement in approximate solution x possible",
        "gtol too small. no further improvement in approximate solution x possible",
        "not enough memory",
        "break requested within function evaluation",
    };
    const char* const shortTexts[] = {"invalid input", "success (f)", "success (p)", "success (f,p)",
                                      "degenerate",    "call limit",  "failed (f)",  "failed (p)",
                                      "failed (o)",    "no memory",   "user break"};
    for (int code = 0; code <= 10; ++code) {
        EXPECT_EQ(BoundedLMFitter::lmStatusText(code, 100), longTexts[code]);
        // The short text is a C string, so the characters are compared and not the pointers.
        EXPECT_STREQ(BoundedLMFitter::lmStatusShortText(code), shortTexts[code]);
    }
    // The second argument is the maxcall factor, which appears in the call limit text in place of
    // the 100.
    EXPECT_EQ(BoundedLMFitter::lmStatusText(kLMCallLimit, 250),
              "number of calls to fcn has reached or exceeded 250*(n+1)");
    // 11 and -1 lie just outside the valid codes on either side and must not index past a table.
    EXPECT_STREQ(BoundedLMFitter::lmStatusShortText(11), "unknown status");
    EXPECT_STREQ(BoundedLMFitter::lmStatusShortText(-1), "unknown status");
}

}  // namespace
