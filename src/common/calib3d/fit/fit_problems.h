#pragma once
// Named least-squares problems for trying the fitter: the standard
// unconstrained test functions with their published starting points, and
// curve models fitted to observation files.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/calib3d/fit/bounded_lm_fitter.h"

struct FitProblem {
    std::string name;
    int n = 0;  // parameters
    int m = 0;  // residuals
    std::vector<double> start;
    // Fills the m residuals at the n parameters.
    void (*residuals)(const FitProblem& problem, const double* x, double* f) = nullptr;
    // Observations of a curve model (empty for the test functions).
    std::vector<double> xs;
    std::vector<double> ys;
    double (*curve)(const double* b, double x) = nullptr;
};

// The names of the test functions, in their usual order.
std::vector<std::string> fitProblemNames();
// The test function of that name at its published start, or false.
[[nodiscard]] bool findFitProblem(std::string_view name, FitProblem& problem);

// The curve models an observation file may name, with their parameter
// counts and formulas.
struct CurveModel {
    const char* name;
    int parameters;
    const char* formula;
    double (*value)(const double* b, double x);
};
const std::vector<CurveModel>& curveModels();

// Limits of the readers.
constexpr std::size_t kMaxFitFileBytes = 1u << 20;
constexpr std::size_t kMaxObservations = 10000;
constexpr std::size_t kMaxFitLine = 4096;

// Reads an observation file: '#' comments and blank lines, one "model NAME"
// line, one "start" line with the model's parameter count of numbers, then
// rows of "x y". False with a one-line reason naming the line.
[[nodiscard]] bool readObservations(std::string_view text, FitProblem& problem, std::string& error);
// Reads a bounds file: '#' comments and blank lines, then one "lower upper"
// row per parameter (finite, lower <= upper), exactly n rows.
[[nodiscard]] bool readBounds(std::string_view text, int n, std::vector<double>& lower, std::vector<double>& upper,
                              std::string& error);

// The evaluator of a problem for the fitter; counts its calls.
class FitProblemEvaluator : public LMEvaluate {
public:
    explicit FitProblemEvaluator(const FitProblem& problem) : problem_(problem) {}
    void evaluate(const double* parameters, int m, double* residuals, std::int32_t* status, void* user) override;
    std::int64_t calls() const { return calls_; }

private:
    const FitProblem& problem_;
    std::int64_t calls_ = 0;
};
