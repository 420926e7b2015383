// Time of one bounded fit per case of the reference table; the counter
// scipy_ms is the time scipy's least_squares took for the same case.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/calib3d/fit/bounded_lm_fitter.h"
#include "common/calib3d/fit/fit_problems.h"

namespace {

// Defined above the constant at the end of the file on purpose: within one source file,
// namespace-scope objects are initialised in order of definition, and registerCases() reads this
// string during that phase.
const std::string dataDir = std::string(GUNWALE_SOURCE_DIR) + "/tests/common/calib3d/fit/data/";

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One row of the table, ready to run. Empty lower and upper vectors mean an unbounded fit, and
// maxcall stays at 100 unless the row gives a positive budget.
struct Case {
    FitProblem problem;
    std::vector<double> start;
    std::vector<double> lower;
    std::vector<double> upper;
    int maxcall = 100;
    double scipyMs = 0.0;
};

// The evaluator and the fitter are built once, outside the timed loop, and serve every iteration.
// The vector x is reloaded from the start values each time, so that no fit begins at the result of
// the one before.
void runCase(benchmark::State& state, const Case& c) {
    FitProblemEvaluator evaluator(c.problem);
    BoundedLMFitter fitter;
    fitter.setDefaults();
    fitter.evaluator = &evaluator;
    fitter.maxcall = c.maxcall;
    std::vector<double> x;
    for (auto _ : state) {
        x = c.start;
        const std::int32_t info = fitter.fit(c.problem.m, c.problem.n, x.data(),
                                             c.lower.empty() ? nullptr : c.lower.data(),
                                             c.upper.empty() ? nullptr : c.upper.data(), nullptr);
        benchmark::DoNotOptimize(info);
        benchmark::DoNotOptimize(x.data());
    }
    // Read after the loop, so this is the evaluation count of the last fit, not a sum over the
    // iterations.
    state.counters["nfev"] = fitter.nfev;
    state.counters["scipy_ms"] = c.scipyMs;
}

// Rows that do not have 11 fields, or whose problem or bounds cannot be read, are skipped without
// a message. A missing table reads as an empty string and so registers nothing.
bool registerCases() {
    std::istringstream table(readAll(dataDir + "fit_table.tsv"));
    std::string line;
    while (std::getline(table, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        std::istringstream fields(line);
        std::string item;
        while (std::getline(fields, item, '\t')) f.push_back(item);
        if (f.size() != 11) continue;
        Case c;
        std::string error;
        // The second column is first tried as the name of a built-in problem, and only when that
        // fails as an observation file in dataDir.
        if (!findFitProblem(f[1], c.problem) && !readObservations(readAll(dataDir + f[1]), c.problem, error)) continue;
        if (f[3] != "-" && !readBounds(readAll(dataDir + f[3]), c.problem.n, c.lower, c.upper, error)) continue;
        c.start = c.problem.start;
        for (double& v : c.start) v *= std::stod(f[2]);
        // Integer division by the number of parameters plus one: a table value of 400 with n = 3
        // gives maxcall 100.
        if (std::stoi(f[4]) > 0) c.maxcall = std::stoi(f[4]) / (c.problem.n + 1);
        c.scipyMs = std::stod(f[10]);
        // The lambda holds its own copy of c, because the benchmark runs long after this loop's c
        // is gone.
        benchmark::RegisterBenchmark(("BoundedLMFit/" + f[0]).c_str(),
                                     [c](benchmark::State& state) { runCase(state, c); })
            ->Unit(benchmark::kMicrosecond);
    }
    return true;
}

// Exists for its initialiser, which registers the cases before main starts, as the BENCHMARK macro
// does elsewhere.
const bool registered = registerCases();

}  // namespace
