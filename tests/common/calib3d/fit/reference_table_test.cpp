// The fitter against the reference table of make_fit_table.py (scipy's
// least_squares on the same problems, starts, bounds and evaluation limits).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/calib3d/fit/bounded_lm_fitter.h"
#include "common/calib3d/fit/fit_problems.h"
#include "support/run_program.h"

namespace {

const std::string dataDir = GUNWALE_TEST_DATA_DIR;

struct Row {
    std::string name;
    std::string problem;
    double start = 1.0;
    std::string bounds;
    int limit = 0;
    std::string method;
    int status = 0;
    int nfev = 0;
    double norm = 0.0;
    std::vector<double> x;
};

std::vector<double> numbers(const std::string& text, char separator) {
    std::vector<double> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, separator)) out.push_back(std::stod(item));
    return out;
}

std::vector<Row> readTable() {
    std::vector<Row> rows;
    std::ifstream in(dataDir + "/fit_table.tsv");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        std::stringstream fields(line);
        std::string item;
        while (std::getline(fields, item, '\t')) f.push_back(item);
        if (f.size() != 11) {
            ADD_FAILURE() << "bad table line: " << line;
            continue;
        }
        Row r;
        r.name = f[0];
        r.problem = f[1];
        r.start = std::stod(f[2]);
        r.bounds = f[3];
        r.limit = std::stoi(f[4]);
        r.method = f[5];
        r.status = std::stoi(f[6]);
        r.nfev = std::stoi(f[7]);
        r.norm = std::stod(f[8]);
        r.x = numbers(f[9], ',');
        rows.push_back(r);
    }
    return rows;
}

// What a case allows. normTolerance is relative (absolute below 1e-10);
// xTolerance < 0: the parameters are not unique (a rank-deficient Jacobian)
// or have run off to infinity, and only the norm is compared.
struct Allowance {
    double normTolerance = 1e-9;
    double xTolerance = 1e-6;
    // The fit stops at the evaluation limit before the table's optimum.
    bool stopsShort = false;
};

const std::map<std::string, Allowance>& allowances() {
    static const std::map<std::string, Allowance> table = {
        // The zero residual is approached linearly (singular at the
        // solution): the limit comes first, far below any useful norm.
        {"powell-singular", {1e-20, 1e-5, true}},
        // scipy needs 485 and 1917 evaluations; the limit is 400 and 500.
        {"meyer", {0, 0, true}},
        {"brown-dennis", {0, 0, true}},
        // Both run off along a valley towards infinity.
        {"beale@10", {2e-3, -1, true}},
        {"kowalik-osborne@10", {1e-8, -1, true}},
        // Rank-deficient: a whole hyperplane of solutions.
        {"linear-rank-1", {1e-12, -1, false}},
        {"linear-rank-1-zero", {1e-12, -1, false}},
        {"linear-rank-1-bounded", {1e-12, -1, false}},
        // Ill-conditioned: the parameters agree to 5 or 6 digits.
        {"watson-9", {1e-9, 1e-5, false}},
        // The two minima are equal to within 1e-8.
        {"jennrich-sampson", {1e-9, 1e-5, false}},
        // Active bounds: the step is cut back at the bound and the fit stops
        // on the radius short of the constrained optimum.
        {"rosenbrock-upper", {1e-4, 2e-3, false}},
        {"rosenbrock-lower", {5e-4, 1e-3, true}},
        {"beale-upper", {1e-2, 3e-2, false}},
        {"powell-singular-lower", {1e-3, 0.1, false}},
        {"peak-bounded", {3e-3, 0.05, false}},
        // Stopped by the limit of the table.
        {"meyer-limit", {0, 0, true}},
        {"osborne-2-limit", {0, 0, true}},
    };
    return table;
}

bool loadProblem(const Row& row, FitProblem& problem) {
    if (findFitProblem(row.problem, problem)) return true;
    std::string error;
    const bool ok = readObservations(testsupport::readFile(dataDir + "/" + row.problem), problem, error);
    EXPECT_TRUE(ok) << row.problem << ": " << error;
    return ok;
}

TEST(FitReferenceTable, AgreesWithTheIndependentTable) {
    const std::vector<Row> rows = readTable();
    ASSERT_FALSE(rows.empty());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FitProblem problem;
        if (!loadProblem(row, problem)) continue;
        std::vector<double> lower;
        std::vector<double> upper;
        if (row.bounds != "-") {
            std::string error;
            ASSERT_TRUE(readBounds(testsupport::readFile(dataDir + "/" + row.bounds), problem.n, lower, upper, error))
                << error;
        }
        std::vector<double> x = problem.start;
        for (double& v : x) v *= row.start;
        FitProblemEvaluator evaluator(problem);
        BoundedLMFitter fitter;
        fitter.setDefaults();
        fitter.evaluator = &evaluator;
        if (row.limit > 0) fitter.maxcall = row.limit / (problem.n + 1);
        const std::int32_t info = fitter.fit(problem.m, problem.n, x.data(), lower.empty() ? nullptr : lower.data(),
                                             upper.empty() ? nullptr : upper.data(), nullptr);
        EXPECT_EQ(fitter.nfev, evaluator.calls());
        EXPECT_EQ(fitter.n, problem.n);
        ASSERT_EQ(x.size(), row.x.size());

        // The norm reported is the norm at the parameters returned.
        std::vector<double> f(static_cast<std::size_t>(problem.m));
        problem.residuals(problem, x.data(), f.data());
        EXPECT_DOUBLE_EQ(fitter.fnorm, enorm(problem.m, f.data()));

        const auto found = allowances().find(row.name);
        const Allowance allow = found == allowances().end() ? Allowance{} : found->second;
        const bool limited = row.limit > 0 || (allow.stopsShort && allow.normTolerance == 0);
        if (limited) {
            // Neither reaches the optimum: ours stops at its limit, above
            // the best norm the table knows for the problem.
            EXPECT_EQ(info, kLMCallLimit);
            EXPECT_GE(fitter.nfev, lmCallLimit(fitter.maxcall, problem.n));
            EXPECT_LT(fitter.nfev, lmCallLimit(fitter.maxcall, problem.n) + problem.n + 2);
            if (row.limit > 0) {
                EXPECT_EQ(row.status, 0);  // scipy: the limit was reached
                const Row* best = nullptr;
                for (const Row& r : rows)
                    if (r.name == row.problem) best = &r;
                ASSERT_NE(best, nullptr);
                EXPECT_GT(fitter.fnorm, best->norm * 1.01);
            } else {
                EXPECT_GT(fitter.fnorm, row.norm * 1.01);
                EXPECT_GT(row.nfev, lmCallLimit(fitter.maxcall, problem.n));
            }
            continue;
        }
        if (allow.stopsShort) {
            EXPECT_EQ(info, kLMCallLimit);
        } else {
            EXPECT_TRUE(info >= kLMSuccessF && info <= kLMDegenerate) << info;
        }

        if (row.norm < 1e-10) {
            EXPECT_LT(fitter.fnorm, std::max(1e-10, allow.normTolerance));
        } else {
            EXPECT_NEAR(fitter.fnorm, row.norm, allow.normTolerance * row.norm);
        }
        // No fit ends below the constrained optimum.
        if (!lower.empty()) {
            EXPECT_GE(fitter.fnorm, row.norm * (1 - 1e-12));
        }

        for (std::size_t j = 0; j < x.size(); ++j) {
            if (!lower.empty()) {
                EXPECT_GE(x[j], lower[j]);
                EXPECT_LE(x[j], upper[j]);
                // A bound active at the optimum is met exactly.
                if (std::fabs(row.x[j] - lower[j]) < 1e-9) {
                    EXPECT_NEAR(x[j], lower[j], 1e-12) << j;
                }
                if (std::fabs(row.x[j] - upper[j]) < 1e-9) {
                    EXPECT_NEAR(x[j], upper[j], 1e-12) << j;
                }
            }
            if (allow.xTolerance >= 0) {
                EXPECT_NEAR(x[j], row.x[j], allow.xTolerance * std::max(1e-3, std::fabs(row.x[j]))) << j;
            }
        }
    }
}

}  // namespace
