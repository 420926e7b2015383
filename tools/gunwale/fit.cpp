// gunwale fit: the bounded least-squares fit of a named test function or of
// a curve model to an observation file.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands.h"
#include "common/calib3d/fit/bounded_lm_fitter.h"
#include "common/calib3d/fit/fit_problems.h"
#include "input_file.h"

void fitUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: gunwale fit PROBLEM [--start N] [--bounds FILE]\n"
                 "\n"
                 "Fits the parameters of PROBLEM with the bounded Levenberg-Marquardt fitter and\n"
                 "prints the parameters, the residual norm, the number of evaluations and the\n"
                 "status. PROBLEM is a test function at its published starting point:\n");
    // Names are gathered into lines of at most 78 characters, indented by two spaces: one from the
    // start of the line, one before the name. A line of 70 characters still takes a name of 7 (70
    // + 7 + 1 = 78); one of 8 starts a new line.
    std::string line = " ";
    for (const std::string& name : fitProblemNames()) {
        if (line.size() + name.size() + 1 > 78) {
            std::fprintf(out, "%s\n", line.c_str());
            line = " ";
        }
        line += " " + name;
    }
    // The loop prints a line when the next name does not fit, so the last one is still pending
    // here.
    std::fprintf(out, "%s\n", line.c_str());
    std::fprintf(out,
                 "or an observation file: '#' comments, a \"model NAME\" line, a \"start\" line with\n"
                 "the model's parameters, then one \"x y\" observation a line. Models:\n");
    for (const CurveModel& model : curveModels()) std::fprintf(out, "  %-18s %s\n", model.name, model.formula);
    std::fprintf(out,
                 "\n"
                 "  --start N      start from N times the starting point (N > 0; the usual\n"
                 "                 choices are 1, 10 and 100)\n"
                 "  --bounds FILE  a \"lower upper\" line for each parameter; a parameter with\n"
                 "                 equal bounds stays fixed\n");
}

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "gunwale fit: %s\n", message.c_str());
    return 1;
}

// On failure text keeps its old content and error says why.
bool readText(const char* path, std::string& text, std::string& error) {
    std::vector<std::uint8_t> bytes;
    if (!readWholeFile(path, bytes, error)) return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}

}  // namespace

int runFit(int argc, char** argv) {
    // Help is looked for in a pass of its own, so it wins over mistakes elsewhere on the command
    // line.
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            fitUsage(stdout);
            return 0;
        }
    }
    const char* problemName = nullptr;
    const char* boundsPath = nullptr;
    double factor = 1.0;
    bool haveStart = false;
    for (int i = 0; i < argc; ++i) {
        const char* arg = argv[i];
        // A second --start, or one without a value, fails this test, falls through to the last
        // branch because of its dash, and gives the usage with status 2. --bounds works the same
        // way.
        if (std::strcmp(arg, "--start") == 0 && i + 1 < argc && !haveStart) {
            char* end = nullptr;
            factor = std::strtod(argv[++i], &end);
            // Refuses text without a number, trailing characters as in "10x", infinities and NaN,
            // and factors of zero or less.
            if (end == argv[i] || *end != '\0' || !std::isfinite(factor) || factor <= 0.0) {
                fitUsage(stderr);
                return 2;
            }
            haveStart = true;
        } else if (std::strcmp(arg, "--bounds") == 0 && i + 1 < argc && boundsPath == nullptr) {
            boundsPath = argv[++i];
        } else if (arg[0] != '-' && problemName == nullptr) {
            problemName = arg;
        } else {
            fitUsage(stderr);
            return 2;
        }
    }
    if (problemName == nullptr) {
        fitUsage(stderr);
        return 2;
    }

    FitProblem problem;
    std::string error;
    // The built-in names are tried first, so a file named like a test function is not read under
    // that bare name.
    if (!findFitProblem(problemName, problem)) {
        std::string text;
        if (!readText(problemName, text, error))
            return fail(std::string("no test function '") + problemName +
                        "', and cannot read it as an observation file (" + error + ")");
        if (!readObservations(text, problem, error)) return fail(std::string(problemName) + ": " + error);
    }
    // Both stay empty without --bounds, and the fitter then gets null pointers in place of bounds.
    std::vector<double> lower;
    std::vector<double> upper;
    if (boundsPath != nullptr) {
        std::string text;
        if (!readText(boundsPath, text, error)) return fail(std::string("cannot read ") + boundsPath + " (" + error + ")");
        if (!readBounds(text, problem.n, lower, upper, error)) return fail(std::string(boundsPath) + ": " + error);
    }

    std::vector<double> x = problem.start;
    // Scales the start, not the bounds: with --start 10 a start of (-1.2, 1) becomes (-12, 10),
    // while a component of 0 stays 0.
    for (double& v : x) v *= factor;
    FitProblemEvaluator evaluator(problem);
    BoundedLMFitter fitter;
    fitter.setDefaults();
    // The fitter holds a plain pointer, so the evaluator has to live until fit() has returned.
    fitter.evaluator = &evaluator;
    // x carries the starting point in and the fitted parameters out.
    const std::int32_t info = fitter.fit(problem.m, problem.n, x.data(), lower.empty() ? nullptr : lower.data(),
                                         upper.empty() ? nullptr : upper.data(), nullptr);
    // These two codes mean there is no fit to print. Other codes are printed with the parameters
    // and end with status 0, so a caller judges the fit by the status line.
    if (info == kLMImproperInput || info == kLMNoMemory) return fail(fitter.statusText());

    std::printf("%s: n = %d, m = %d\n", problem.name.c_str(), problem.n, problem.m);
    for (int j = 0; j < problem.n; ++j) std::printf("x[%d] = %.15g\n", j, x[static_cast<std::size_t>(j)]);
    std::printf("residual norm = %.15g\n", fitter.fnorm);
    std::printf("evaluations = %d\n", fitter.nfev);
    std::printf("status %d (%s): %s\n", info, BoundedLMFitter::lmStatusShortText(info), fitter.statusText().c_str());
    return 0;
}
