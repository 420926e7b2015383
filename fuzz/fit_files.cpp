// Reads arbitrary bytes as an observation file and as a bounds file. What
// is read must be in the readers' limits; an observation file that reads
// is fitted briefly, and the fit stays inside the bounds read from the
// same bytes when they fit its parameter count.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "common/calib3d/fit/bounded_lm_fitter.h"
#include "common/calib3d/fit/fit_problems.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    FitProblem problem;
    std::string error;
    const bool observed = readObservations(text, problem, error);
    check(observed == error.empty());
    std::vector<double> lower;
    std::vector<double> upper;
    std::string boundsError;
    const int n = observed ? problem.n : 3;
    const bool bounded = readBounds(text, n, lower, upper, boundsError);
    check(bounded == boundsError.empty());
    if (bounded) {
        check(lower.size() == static_cast<std::size_t>(n) && upper.size() == lower.size());
        for (std::size_t j = 0; j < lower.size(); ++j)
            check(std::isfinite(lower[j]) && std::isfinite(upper[j]) && lower[j] <= upper[j]);
    }
    if (!observed) return 0;
    check(problem.m >= problem.n && static_cast<std::size_t>(problem.m) <= kMaxObservations);
    check(problem.xs.size() == static_cast<std::size_t>(problem.m) && problem.ys.size() == problem.xs.size());
    check(problem.start.size() == static_cast<std::size_t>(problem.n));
    for (std::size_t i = 0; i < problem.xs.size(); ++i) check(std::isfinite(problem.xs[i]) && std::isfinite(problem.ys[i]));

    FitProblemEvaluator evaluator(problem);
    BoundedLMFitter fitter;
    fitter.setDefaults();
    fitter.evaluator = &evaluator;
    fitter.maxcall = 5;
    std::vector<double> x = problem.start;
    const std::int32_t info = fitter.fit(problem.m, problem.n, x.data(), bounded ? lower.data() : nullptr,
                                         bounded ? upper.data() : nullptr, nullptr);
    check(info >= 1 && info <= 8);
    check(fitter.nfev == evaluator.calls());
    check(fitter.nfev <= 5 * (problem.n + 1) + problem.n + 1);
    if (bounded)
        for (std::size_t j = 0; j < x.size(); ++j) check(x[j] >= lower[j] && x[j] <= upper[j]);
    return 0;
}
