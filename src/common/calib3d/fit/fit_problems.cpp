/*
 * Supplies least-squares problems to the fitter in two ways: a fixed table of test functions
 * looked up by name, and curve models filled from observation text. Both end in a FitProblem whose
 * residuals pointer writes m values for n parameters, so the evaluator at the end can run either
 * kind without telling them apart. The two text readers share a line reader, a field splitter and
 * a strict number parser. They collect values in locals and write their outputs once the whole
 * text has passed, so a failed read leaves the caller's problem or bounds as they were.
 */
#include "common/calib3d/fit/fit_problems.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;

using Residuals = void (*)(const FitProblem&, const double*, double*);

// Zero at (1, 1). At the table's start (-1.2, 1) the residuals are 10 * (1 - 1.44) = -4.4 and 2.2,
// a sum of squares of 24.2.
void rosenbrock(const FitProblem&, const double* x, double* f) {
    f[0] = 10.0 * (x[1] - x[0] * x[0]);
    f[1] = 1.0 - x[0];
}

// The cubics in x[1] are nested to save powers. At (5, 4) both vanish: -13 + 5 + (1 * 4 - 2) * 4 =
// 0 and -29 + 5 + (5 * 4 - 14) * 4 = 0.
void freudensteinRoth(const FitProblem&, const double* x, double* f) {
    f[0] = -13.0 + x[0] + ((5.0 - x[1]) * x[1] - 2.0) * x[1];
    f[1] = -29.0 + x[0] + ((x[1] + 1.0) * x[1] - 14.0) * x[1];
}

void powellBadlyScaled(const FitProblem&, const double* x, double* f) {
    f[0] = 1e4 * x[0] * x[1] - 1.0;
    f[1] = std::exp(-x[0]) + std::exp(-x[1]) - 1.0001;
}

// Zero at (1e6, 2e-6), so the two parameters differ by about twelve orders of magnitude at the
// solution.
void brownBadlyScaled(const FitProblem&, const double* x, double* f) {
    f[0] = x[0] - 1e6;
    f[1] = x[1] - 2e-6;
    f[2] = x[0] * x[1] - 2.0;
}

void beale(const FitProblem&, const double* x, double* f) {
    const double y[3] = {1.5, 2.25, 2.625};
    // The power is i + 1, so the three residuals use x[1], its square and its cube. At (3, 0.5)
    // the first is 1.5 - 3 * 0.5 = 0, and the other two vanish as well.
    for (int i = 0; i < 3; ++i) f[i] = y[i] - x[0] * (1.0 - std::pow(x[1], i + 1));
}

void jennrichSampson(const FitProblem& p, const double* x, double* f) {
    for (int i = 1; i <= p.m; ++i) f[i - 1] = 2.0 + 2.0 * i - (std::exp(i * x[0]) + std::exp(i * x[1]));
}

void helicalValley(const FitProblem&, const double* x, double* f) {
    // This value stands only when x[0] is exactly 0, where the quotient below cannot be formed; a
    // quarter turn up or down is then the angle.
    double theta = x[1] < 0.0 ? -0.25 : 0.25;
    if (x[0] > 0.0) theta = std::atan(x[1] / x[0]) / (2.0 * kPi);
    // atan covers just the right half plane, so the left half is shifted by half a turn. At the
    // start (-1, 0, 0) theta is 0.5 and f[0] = 10 * (0 - 5) = -50.
    if (x[0] < 0.0) theta = std::atan(x[1] / x[0]) / (2.0 * kPi) + 0.5;
    f[0] = 10.0 * (x[2] - 10.0 * theta);
    f[1] = 10.0 * (std::sqrt(x[0] * x[0] + x[1] * x[1]) - 1.0);
    f[2] = x[2];
}

void bard(const FitProblem&, const double* x, double* f) {
    const double y[15] = {0.14, 0.18, 0.22, 0.25, 0.29, 0.32, 0.35, 0.39,
                          0.37, 0.58, 0.73, 0.96, 1.34, 2.10, 4.39};
    for (int i = 1; i <= 15; ++i) {
        const double u = i;
        const double v = 16 - i;
        // w climbs from 1 to 8 at i = 8 and falls back to 1, because v counts down while u counts
        // up.
        const double w = std::min(u, v);
        f[i - 1] = y[i - 1] - (x[0] + u / (v * x[1] + w * x[2]));
    }
}

void gaussian(const FitProblem&, const double* x, double* f) {
    const double y[15] = {0.0009, 0.0044, 0.0175, 0.0540, 0.1295, 0.2420, 0.3521, 0.3989,
                          0.3521, 0.2420, 0.1295, 0.0540, 0.0175, 0.0044, 0.0009};
    for (int i = 1; i <= 15; ++i) {
        // t runs from 3.5 at i = 1 through 0 at i = 8 to -3.5 at i = 15, which matches the
        // symmetry of the data about its eighth value.
        const double t = (8.0 - i) / 2.0;
        const double d = t - x[2];
        f[i - 1] = x[0] * std::exp(-x[1] * d * d / 2.0) - y[i - 1];
    }
}

void meyer(const FitProblem&, const double* x, double* f) {
    const double y[16] = {34780, 28610, 23650, 19630, 16370, 13720, 11540, 9744,
                          8261,  7030,  6005,  5147,  4427,  3820,  3307,  2872};
    for (int i = 1; i <= 16; ++i) {
        // t goes from 50 to 125 in steps of 5. With the start value x[2] = 250 the denominator
        // below begins at 300 and stays well away from zero.
        const double t = 45.0 + 5.0 * i;
        f[i - 1] = x[0] * std::exp(x[1] / (t + x[2])) - y[i - 1];
    }
}

// Zero at (1, 10, 1), and also wherever x[0] equals x[1] and x[2] is 0, so a fit may end at
// different parameters with the same residuals.
void box3d(const FitProblem& p, const double* x, double* f) {
    for (int i = 1; i <= p.m; ++i) {
        const double t = 0.1 * i;
        f[i - 1] = std::exp(-t * x[0]) - std::exp(-t * x[1]) - x[2] * (std::exp(-t) - std::exp(-10.0 * t));
    }
}

// Zero at the origin, where the squared terms f[2] and f[3] have zero derivatives too. The
// Jacobian therefore loses rank exactly at the solution.
void powellSingular(const FitProblem&, const double* x, double* f) {
    f[0] = x[0] + 10.0 * x[1];
    f[1] = std::sqrt(5.0) * (x[2] - x[3]);
    f[2] = (x[1] - 2.0 * x[2]) * (x[1] - 2.0 * x[2]);
    f[3] = std::sqrt(10.0) * (x[0] - x[3]) * (x[0] - x[3]);
}

void wood(const FitProblem&, const double* x, double* f) {
    f[0] = 10.0 * (x[1] - x[0] * x[0]);
    f[1] = 1.0 - x[0];
    f[2] = std::sqrt(90.0) * (x[3] - x[2] * x[2]);
    f[3] = 1.0 - x[2];
    f[4] = std::sqrt(10.0) * (x[1] + x[3] - 2.0);
    f[5] = (x[1] - x[3]) / std::sqrt(10.0);
}

void kowalikOsborne(const FitProblem&, const double* x, double* f) {
    const double y[11] = {0.1957, 0.1947, 0.1735, 0.1600, 0.0844, 0.0627, 0.0456, 0.0342, 0.0323, 0.0235, 0.0246};
    const double u[11] = {4.0, 2.0, 1.0, 0.5, 0.25, 0.167, 0.125, 0.1, 0.0833, 0.0714, 0.0625};
    for (int i = 0; i < 11; ++i)
        f[i] = y[i] - x[0] * (u[i] * u[i] + u[i] * x[1]) / (u[i] * u[i] + u[i] * x[2] + x[3]);
}

// Each residual is itself a sum of two squares, so none is negative and the fit generally ends
// with a nonzero remainder.
void brownDennis(const FitProblem& p, const double* x, double* f) {
    for (int i = 1; i <= p.m; ++i) {
        const double t = i / 5.0;
        const double a = x[0] + t * x[1] - std::exp(t);
        const double b = x[2] + x[3] * std::sin(t) - std::cos(t);
        f[i - 1] = a * a + b * b;
    }
}

void osborne1(const FitProblem&, const double* x, double* f) {
    const double y[33] = {0.844, 0.908, 0.932, 0.936, 0.925, 0.908, 0.881, 0.850, 0.818, 0.784, 0.751,
                          0.718, 0.685, 0.658, 0.628, 0.603, 0.580, 0.558, 0.538, 0.522, 0.506, 0.490,
                          0.478, 0.467, 0.457, 0.448, 0.438, 0.431, 0.424, 0.420, 0.414, 0.411, 0.406};
    for (int i = 0; i < 33; ++i) {
        // The 33 samples lie at t = 0, 10, ..., 320, which is why the decay rates x[3] and x[4]
        // start as small as 0.01 and 0.02.
        const double t = 10.0 * i;
        f[i] = y[i] - (x[0] + x[1] * std::exp(-t * x[3]) + x[2] * std::exp(-t * x[4]));
    }
}

void biggsExp6(const FitProblem& p, const double* x, double* f) {
    for (int i = 1; i <= p.m; ++i) {
        const double t = 0.1 * i;
        // The target is computed from the same three-exponential form as the model, so the
        // residuals vanish at (1, 10, 1, 5, 4, 3) apart from rounding.
        const double y = std::exp(-t) - 5.0 * std::exp(-10.0 * t) + 3.0 * std::exp(-4.0 * t);
        f[i - 1] = x[2] * std::exp(-t * x[0]) - x[3] * std::exp(-t * x[1]) + x[5] * std::exp(-t * x[4]) - y;
    }
}

// One decaying exponential plus three bell curves centred at x[8], x[9] and x[10]; x[4] to x[7]
// are the decay rate and the widths' factors. The samples lie at t = 0 to 6.4.
void osborne2(const FitProblem&, const double* x, double* f) {
    const double y[65] = {1.366, 1.191, 1.112, 1.013, 0.991, 0.885, 0.831, 0.847, 0.786, 0.725, 0.746, 0.679, 0.608,
                          0.655, 0.616, 0.606, 0.602, 0.626, 0.651, 0.724, 0.649, 0.649, 0.694, 0.644, 0.624, 0.661,
                          0.612, 0.558, 0.533, 0.495, 0.500, 0.423, 0.395, 0.375, 0.372, 0.391, 0.396, 0.405, 0.428,
                          0.429, 0.523, 0.562, 0.607, 0.653, 0.672, 0.708, 0.633, 0.668, 0.645, 0.632, 0.591, 0.559,
                          0.597, 0.625, 0.739, 0.710, 0.729, 0.720, 0.636, 0.581, 0.428, 0.292, 0.162, 0.098, 0.054};
    for (int i = 0; i < 65; ++i) {
        const double t = i / 10.0;
        const double d9 = t - x[8];
        const double d10 = t - x[9];
        const double d11 = t - x[10];
        f[i] = y[i] - (x[0] * std::exp(-t * x[4]) + x[1] * std::exp(-d9 * d9 * x[5]) +
                       x[2] * std::exp(-d10 * d10 * x[6]) + x[3] * std::exp(-d11 * d11 * x[7]));
    }
}

// Treats x as the coefficients of a polynomial in t: sum1 is its derivative and sum2 its value at
// t = i / 29. The function works for different n, which is how the table can list it with 6 and
// with 9 parameters, but it writes 31 residuals whatever p.m says.
void watson(const FitProblem& p, const double* x, double* f) {
    for (int i = 1; i <= 29; ++i) {
        const double t = i / 29.0;
        double sum1 = 0.0;
        // The running power avoids pow() and starts at 1 for the constant term. It has to be reset
        // before the second sum, which begins again at the constant term.
        double power = 1.0;
        for (int j = 2; j <= p.n; ++j) {
            sum1 += (j - 1) * x[j - 1] * power;
            power *= t;
        }
        double sum2 = 0.0;
        power = 1.0;
        for (int j = 1; j <= p.n; ++j) {
            sum2 += x[j - 1] * power;
            power *= t;
        }
        f[i - 1] = sum1 - sum2 * sum2 - 1.0;
    }
    // The last two residuals tie down x[0] and x[1] directly and are not sampled over t.
    f[29] = x[0];
    f[30] = x[1] - x[0] * x[0] - 1.0;
}

void extendedRosenbrock(const FitProblem& p, const double* x, double* f) {
    // Works on independent pairs (x[0], x[1]), (x[2], x[3]) and so on, so n has to be even and
    // equal to m for each residual to be written.
    for (int i = 0; i + 1 < p.n; i += 2) {
        f[i] = 10.0 * (x[i + 1] - x[i] * x[i]);
        f[i + 1] = 1.0 - x[i];
    }
}

void linearFullRank(const FitProblem& p, const double* x, double* f) {
    double sum = 0.0;
    for (int j = 0; j < p.n; ++j) sum += x[j];
    const double s = 2.0 * sum / p.m + 1.0;
    // Residuals from index n on have no parameter of their own and hold just -s. With n = 5, m =
    // 10 and every x at 1, s = 2 * 5 / 10 + 1 = 2, giving five residuals of -1 and five of -2.
    for (int i = 0; i < p.m; ++i) f[i] = (i < p.n ? x[i] : 0.0) - s;
}

// All residuals depend on x through one weighted sum, so the Jacobian has rank 1 and many
// parameter vectors give the same minimum.
void linearRank1(const FitProblem& p, const double* x, double* f) {
    double sum = 0.0;
    for (int j = 0; j < p.n; ++j) sum += (j + 1) * x[j];
    for (int i = 0; i < p.m; ++i) f[i] = (i + 1) * sum - 1.0;
}

void linearRank1ZeroColumns(const FitProblem& p, const double* x, double* f) {
    double sum = 0.0;
    // Skips the first and last parameter, so their Jacobian columns are zero and a fitter gets no
    // information about them. For n = 5 the sum is 2 x[1] + 3 x[2] + 4 x[3].
    for (int j = 1; j + 1 < p.n; ++j) sum += (j + 1) * x[j];
    for (int i = 0; i < p.m; ++i) f[i] = i * sum - 1.0;
    // Overwrites the last value from the loop so that this residual is constant, like the first
    // one, where i = 0 cancels the sum.
    f[p.m - 1] = -1.0;
}

// One row of the table. start must hold n values, and m must equal the number of residuals the
// function writes, because several functions loop over their own data and ignore m.
struct Entry {
    const char* name;
    int n;
    int m;
    std::vector<double> start;
    Residuals residuals;
};

const std::vector<Entry>& entries() {
    // Built once on the first call and kept for the life of the program, so references to it stay
    // valid. The row order is also the order fitProblemNames() returns.
    static const std::vector<Entry> table = {
        {"rosenbrock", 2, 2, {-1.2, 1.0}, rosenbrock},
        {"freudenstein-roth", 2, 2, {0.5, -2.0}, freudensteinRoth},
        {"powell-badly-scaled", 2, 2, {0.0, 1.0}, powellBadlyScaled},
        {"brown-badly-scaled", 2, 3, {1.0, 1.0}, brownBadlyScaled},
        {"beale", 2, 3, {1.0, 1.0}, beale},
        {"jennrich-sampson", 2, 10, {0.3, 0.4}, jennrichSampson},
        {"helical-valley", 3, 3, {-1.0, 0.0, 0.0}, helicalValley},
        {"bard", 3, 15, {1.0, 1.0, 1.0}, bard},
        {"gaussian", 3, 15, {0.4, 1.0, 0.0}, gaussian},
        {"meyer", 3, 16, {0.02, 4000.0, 250.0}, meyer},
        {"box-3d", 3, 10, {0.0, 10.0, 20.0}, box3d},
        {"powell-singular", 4, 4, {3.0, -1.0, 0.0, 1.0}, powellSingular},
        {"wood", 4, 6, {-3.0, -1.0, -3.0, -1.0}, wood},
        {"kowalik-osborne", 4, 11, {0.25, 0.39, 0.415, 0.39}, kowalikOsborne},
        {"brown-dennis", 4, 20, {25.0, 5.0, -5.0, -1.0}, brownDennis},
        {"osborne-1", 5, 33, {0.5, 1.5, -1.0, 0.01, 0.02}, osborne1},
        {"biggs-exp6", 6, 13, {1.0, 2.0, 1.0, 1.0, 1.0, 1.0}, biggsExp6},
        {"osborne-2", 11, 65, {1.3, 0.65, 0.65, 0.7, 0.6, 3.0, 5.0, 7.0, 2.0, 4.5, 5.5}, osborne2},
        {"watson-6", 6, 31, std::vector<double>(6, 0.0), watson},
        {"watson-9", 9, 31, std::vector<double>(9, 0.0), watson},
        {"extended-rosenbrock", 10, 10, {-1.2, 1.0, -1.2, 1.0, -1.2, 1.0, -1.2, 1.0, -1.2, 1.0}, extendedRosenbrock},
        {"linear-full-rank", 5, 10, std::vector<double>(5, 1.0), linearFullRank},
        {"linear-rank-1", 5, 10, std::vector<double>(5, 1.0), linearRank1},
        {"linear-rank-1-zero", 5, 10, std::vector<double>(5, 1.0), linearRank1ZeroColumns},
    };
    return table;
}

double exponentialRise(const double* b, double x) { return b[0] * (1.0 - std::exp(-b[1] * x)); }
double exponentialDecay(const double* b, double x) { return b[0] * std::exp(-b[1] * x) + b[2]; }
// The offset is divided by b[2] and then squared, so the sign of b[2] has no effect on the curve.
double gaussianPeak(const double* b, double x) {
    const double d = (x - b[1]) / b[2];
    return b[0] * std::exp(-0.5 * d * d);
}

// Model minus observation, for each stored pair. The loop follows xs and not m, so it relies on
// readObservations() setting m to the number of pairs and keeping ys equally long.
void curveResiduals(const FitProblem& p, const double* x, double* f) {
    for (std::size_t i = 0; i < p.xs.size(); ++i) f[i] = p.curve(x, p.xs[i]) - p.ys[i];
}

// Line-by-line reading with the number of each line.
class Lines {
public:
    // Keeps a view, not a copy: the text has to outlive this object and the lines taken from it.
    explicit Lines(std::string_view text) : text_(text) {}
    // The next line that is neither blank nor a comment; false at the end or
    // when a line is too long (error set then).
    bool next(std::string_view& line, std::string& error) {
        // The end of the text returns false without touching error, while a bad line sets it.
        // Callers tell the two apart by error being empty, so it must be empty when reading
        // begins.
        while (position_ < text_.size()) {
            const std::size_t end = text_.find('\n', position_);
            const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
            std::string_view raw = text_.substr(position_, stop - position_);
            // Moves past the newline before any check, so a final newline does not produce an
            // extra empty line.
            position_ = end == std::string_view::npos ? text_.size() : end + 1;
            // Counts blank and comment lines too, so messages give the line number an editor
            // shows, starting at 1.
            ++number_;
            // Measured on the raw line, comment and carriage return included: 4096 bytes pass and
            // 4097 fail.
            if (raw.size() > kMaxFitLine) {
                error = "line " + std::to_string(number_) + ": longer than " + std::to_string(kMaxFitLine) + " bytes";
                return false;
            }
            // Has to come before the trimming, since strchr() also finds the terminating NUL of
            // its search string and would treat a NUL byte as white space.
            if (raw.find('\0') != std::string_view::npos) {
                error = "line " + std::to_string(number_) + ": holds a NUL byte";
                return false;
            }
            // A '#' ends the line wherever it stands, so "1 2 # note" is read as "1 2".
            const std::size_t hash = raw.find('#');
            if (hash != std::string_view::npos) raw = raw.substr(0, hash);
            while (!raw.empty() && std::strchr(" \t\r", raw.back()) != nullptr) raw.remove_suffix(1);
            while (!raw.empty() && std::strchr(" \t", raw.front()) != nullptr) raw.remove_prefix(1);
            if (raw.empty()) continue;
            line = raw;
            return true;
        }
        return false;
    }
    int number() const { return number_; }

private:
    std::string_view text_;
    std::size_t position_ = 0;
    int number_ = 0;
};

// Splits a line at spaces and tabs.
std::vector<std::string> fields(std::string_view line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    // Runs of separators count as one, so no empty field is produced. Lines::next() returns only
    // lines with some text left, so the readers can use f[0] without a check.
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
        if (j > i) out.emplace_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// A finite decimal number, the whole field.
bool number(const std::string& field, double& value) {
    if (field.empty()) return false;
    const char c = field[0];
    // strtod() would skip leading white space and accept words such as "inf" and "nan"; looking at
    // the first character stops those. The cast matters because isdigit() is undefined for
    // negative char values.
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.')) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(field.c_str(), &end);
    // The end pointer has to reach the end of the field, so "1.5x" fails. An overflow such as
    // "1e999" comes back as infinity and fails here, as does "-inf".
    if (end != field.c_str() + field.size() || !std::isfinite(value)) return false;
    // Hexadecimal forms and the like are not observations.
    for (char ch : field)
        if (!(std::isdigit(static_cast<unsigned char>(ch)) || std::strchr("+-.eE", ch) != nullptr)) return false;
    return true;
}

// Takes the number of the line last read, so it has to be called before the next call of
// lines.next().
std::string at(const Lines& lines, const std::string& what) { return "line " + std::to_string(lines.number()) + ": " + what; }

}  // namespace

std::vector<std::string> fitProblemNames() {
    std::vector<std::string> names;
    for (const Entry& e : entries()) names.emplace_back(e.name);
    return names;
}

bool findFitProblem(std::string_view name, FitProblem& problem) {
    for (const Entry& e : entries()) {
        if (name != e.name) continue;
        // Resets the whole problem first, so observations and a curve left from an earlier use do
        // not survive. When no name matches, problem is not touched.
        problem = FitProblem{};
        problem.name = e.name;
        problem.n = e.n;
        problem.m = e.m;
        problem.start = e.start;
        problem.residuals = e.residuals;
        return true;
    }
    return false;
}

// The parameter count has to cover the highest b index its function reads, since
// readObservations() sizes the start values by it.
const std::vector<CurveModel>& curveModels() {
    static const std::vector<CurveModel> models = {
        {"exponential-rise", 2, "y = b1 (1 - exp(-b2 x))", exponentialRise},
        {"exponential-decay", 3, "y = b1 exp(-b2 x) + b3", exponentialDecay},
        {"gaussian-peak", 3, "y = b1 exp(-((x - b2) / b3)^2 / 2)", gaussianPeak},
    };
    return models;
}

bool readObservations(std::string_view text, FitProblem& problem, std::string& error) {
    if (text.size() > kMaxFitFileBytes) {
        error = "larger than " + std::to_string(kMaxFitFileBytes) + " bytes";
        return false;
    }
    Lines lines(text);
    std::string_view line;
    const CurveModel* model = nullptr;
    std::vector<double> start;
    bool haveStart = false;
    std::vector<double> xs;
    std::vector<double> ys;
    // The order model, start, observations is enforced by model and haveStart. A line with an
    // unknown first word is taken as an observation and gets that step's messages.
    while (lines.next(line, error)) {
        const std::vector<std::string> f = fields(line);
        if (f[0] == "model") {
            if (model != nullptr) return error = at(lines, "a second model line"), false;
            if (f.size() != 2) return error = at(lines, "a model line names one model"), false;
            for (const CurveModel& c : curveModels())
                if (f[1] == c.name) model = &c;
            if (model == nullptr) return error = at(lines, "unknown model '" + f[1] + "'"), false;
            continue;
        }
        if (f[0] == "start") {
            // The model has to be known first, because its parameter count decides how many
            // numbers the start line needs.
            if (model == nullptr) return error = at(lines, "the start line comes before the model line"), false;
            if (haveStart) return error = at(lines, "a second start line"), false;
            // The extra one is the word "start" itself: exponential-decay with 3 parameters needs
            // 4 fields.
            if (f.size() != static_cast<std::size_t>(model->parameters) + 1)
                return error = at(lines, "the model has " + std::to_string(model->parameters) + " parameters"), false;
            for (std::size_t i = 1; i < f.size(); ++i) {
                double v = 0.0;
                if (!number(f[i], v)) return error = at(lines, "'" + f[i] + "' is not a finite number"), false;
                start.push_back(v);
            }
            haveStart = true;
            continue;
        }
        // haveStart can be true only after a model was accepted, so this one test covers both
        // lines.
        if (!haveStart) return error = at(lines, "observations come after the model and start lines"), false;
        if (f.size() != 2) return error = at(lines, "an observation is two numbers, x and y"), false;
        double x = 0.0;
        double y = 0.0;
        if (!number(f[0], x)) return error = at(lines, "'" + f[0] + "' is not a finite number"), false;
        if (!number(f[1], y)) return error = at(lines, "'" + f[1] + "' is not a finite number"), false;
        // Tested before the values are stored, so 10000 observations are accepted and the next one
        // fails.
        if (xs.size() >= kMaxObservations)
            return error = at(lines, "more than " + std::to_string(kMaxObservations) + " observations"), false;
        xs.push_back(x);
        ys.push_back(y);
    }
    // The loop ends the same way at the end of the text and at a bad line; this keeps the specific
    // message from being replaced by the ones below.
    if (!error.empty()) return false;
    if (model == nullptr) return error = "no model line", false;
    if (!haveStart) return error = "no start line", false;
    // With fewer residuals than parameters the data could not determine the fit; an equal number
    // is allowed.
    if (xs.size() < static_cast<std::size_t>(model->parameters))
        return error = "fewer observations than the model's " + std::to_string(model->parameters) + " parameters",
               false;
    problem = FitProblem{};
    problem.name = model->name;
    problem.n = model->parameters;
    // Must come before xs is moved below, which empties the source. The cap on observations keeps
    // the count within an int.
    problem.m = static_cast<int>(xs.size());
    problem.start = std::move(start);
    problem.residuals = curveResiduals;
    problem.curve = model->value;
    problem.xs = std::move(xs);
    problem.ys = std::move(ys);
    return true;
}

bool readBounds(std::string_view text, int n, std::vector<double>& lower, std::vector<double>& upper,
                std::string& error) {
    if (text.size() > kMaxFitFileBytes) {
        error = "larger than " + std::to_string(kMaxFitFileBytes) + " bytes";
        return false;
    }
    Lines lines(text);
    std::string_view line;
    std::vector<double> lo;
    std::vector<double> hi;
    while (lines.next(line, error)) {
        const std::vector<std::string> f = fields(line);
        if (f.size() != 2) return error = at(lines, "a bound is two numbers, lower and upper"), false;
        double a = 0.0;
        double b = 0.0;
        if (!number(f[0], a)) return error = at(lines, "'" + f[0] + "' is not a finite number"), false;
        if (!number(f[1], b)) return error = at(lines, "'" + f[1] + "' is not a finite number"), false;
        // Equal bounds pass, which leaves a parameter a single value.
        if (a > b) return error = at(lines, "the lower bound is above the upper one"), false;
        // Stops at the first surplus row, so the message names that row; too few rows can only be
        // noticed after the loop.
        if (lo.size() >= static_cast<std::size_t>(n))
            return error = at(lines, "more bounds than the " + std::to_string(n) + " parameters"), false;
        lo.push_back(a);
        hi.push_back(b);
    }
    if (!error.empty()) return false;
    if (lo.size() != static_cast<std::size_t>(n))
        return error = std::to_string(lo.size()) + " bounds for " + std::to_string(n) + " parameters", false;
    lower = std::move(lo);
    upper = std::move(hi);
    return true;
}

// The count argument, status and user pointer are not used. The residual functions take their size
// from the problem or their own constants, so the buffer must hold problem_.m values.
void FitProblemEvaluator::evaluate(const double* parameters, int, double* residuals, std::int32_t*, void*) {
    ++calls_;
    problem_.residuals(problem_, parameters, residuals);
}
