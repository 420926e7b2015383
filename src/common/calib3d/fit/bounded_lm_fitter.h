#pragma once
// Bounded Levenberg-Marquardt least-squares fitter: a forward-difference
// Jacobian, QR with column pivoting and the trust-region step, with a lower
// and an upper bound for each parameter, and a coarse grid search that can
// run before the fit.

#include <cstdint>
#include <string>

// Supplies the m residuals at the n parameters. The fitter sets *status to
// 0 before each call; a negative status asks it to stop.
class LMEvaluate {
public:
    virtual ~LMEvaluate() = default;
    virtual void evaluate(const double* parameters, int m, double* residuals, std::int32_t* status, void* user);
};

// Status codes of a fit.
enum LMStatus : std::int32_t {
    kLMImproperInput = 0,
    kLMSuccessF = 1,
    kLMSuccessP = 2,
    kLMSuccessFP = 3,
    kLMDegenerate = 4,
    kLMCallLimit = 5,
    kLMFailedF = 6,
    kLMFailedP = 7,
    kLMFailedO = 8,
    kLMNoMemory = 9,
    kLMUserBreak = 10,
};

struct BoundedLMFitter {
    // The options block: setDefaults and setOptions write these ten members.
    double ftol = 1e-14;       // relative tolerance on the sum of squares
    double xtol = 1e-14;       // relative tolerance on the parameters
    double gtol = 1e-14;       // orthogonality tolerance
    double epsilon = 1e-14;    // relative step of the forward differences
    double stepbound = 100.0;  // factor of the initial trust-region radius
    double fnorm = 0.0;        // result: norm of the residuals at the end
    std::int32_t n = 0;        // parameters of the last call
    std::int32_t maxcall = 100;  // the evaluation limit is maxcall * (n + 1)
    std::int32_t nfev = 0;     // result: evaluations made
    std::int32_t info = 0;     // result: status code
    LMEvaluate* evaluator = nullptr;

    // Writes the defaults and clears the evaluator.
    void setDefaults();
    // Copies the options block of `source` (the evaluator stays); with no
    // source, writes the defaults and keeps the evaluator.
    void setOptions(const BoundedLMFitter* source);

    // Fits the n parameters to the m residuals. Bounds are given for all
    // parameters (both arrays) or not at all; a parameter whose two bounds
    // are equal stays fixed. Returns `info`.
    [[nodiscard]] std::int32_t fit(int m, int n, double* parameters, const double* lower, const double* upper,
                                   void* user);
    // Coarse search of the box before a fit: -1 without an evaluator (or when
    // it cannot run), 0 for n = 0, else the status last written by the
    // evaluator.
    [[nodiscard]] std::int32_t gridSearch(int m, int n, double* parameters, const double* lower, const double* upper,
                                          void* user);

    // The long and the short text of the last run's status; the call limit
    // names this fitter's maxcall.
    std::string statusText() const { return lmStatusText(info, maxcall); }
    static std::string lmStatusText(std::int32_t info, std::int32_t maxcall);
    static const char* lmStatusShortText(std::int32_t info);
};

// Evaluation limit of a fit with n parameters.
inline std::int64_t lmCallLimit(std::int32_t maxcall, std::int32_t n) {
    return static_cast<std::int64_t>(maxcall) * (static_cast<std::int64_t>(n) + 1);
}

// Euclidean norm of `count` values, safe from underflow and overflow.
[[nodiscard]] double enorm(int count, const double* vector);

namespace lmConstants {
constexpr double kMachinePrecision = 5.55e-17;
constexpr double kSmallest = 9.9e-324;
constexpr double kSmallComponent = 1e-160;
constexpr double kLargeComponent = 1e150;
constexpr double kGridGoodEnough = 5.0;
constexpr double kGridFailedNorm = 9999.0;
}  // namespace lmConstants
