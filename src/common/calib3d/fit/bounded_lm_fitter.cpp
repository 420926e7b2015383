/*
 * Minimises a sum of squared residuals with a Levenberg-Marquardt loop in the style of MINPACK.
 * fit builds a difference Jacobian, qrfac factors it in place, and lmpar picks a damped step by
 * calling qrsolv with varying damping, until a stop test sets info or the evaluator asks to stop.
 * The Jacobian array changes meaning on the way: derivatives, then R with Householder vectors,
 * then R above the scratch triangle of qrsolv, so the order of these calls matters. gridSearch is
 * a separate pass that can improve the start values and leaves the result members of fit alone.
 */
#include "common/calib3d/fit/bounded_lm_fitter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "common/foundation/tracked_memory.h"

namespace {

constexpr const char* kSource = "src/common/calib3d/fit/bounded_lm_fitter";

using lmConstants::kMachinePrecision;

// Work arrays of one fit, taken in one block.
struct Work {
    double* fvec;  // m
    double* fjac;  // m x n, column-major
    double* diag;  // n
    double* qtf;   // n
    double* wa1;   // n
    double* wa2;   // n
    double* wa3;   // n
    double* wa4;   // m
    int* ipvt;     // n
    void* block = nullptr;

    bool take(int m, int n) {
        const std::size_t sm = static_cast<std::size_t>(m);
        const std::size_t sn = static_cast<std::size_t>(n);
        // The pieces handed out below must add up to this count: m each for fvec and wa4, m * n
        // for fjac, n each for diag, qtf, wa1, wa2 and wa3. With m = 8 and n = 3 that is 16 + 24 +
        // 15 = 55 doubles, then 3 ints. The ints come last so that the doubles stay aligned.
        const std::size_t doubles = 2 * sm + sm * sn + 5 * sn;
        block = trackedAlloc(kSource, __LINE__, doubles * sizeof(double) + sn * sizeof(int), alignof(double));
        if (block == nullptr) return false;
        double* p = static_cast<double*>(block);
        std::fill(p, p + doubles, 0.0);
        fvec = p;
        p += sm;
        fjac = p;
        p += sm * sn;
        diag = p;
        p += sn;
        qtf = p;
        p += sn;
        wa1 = p;
        p += sn;
        wa2 = p;
        p += sn;
        wa3 = p;
        p += sn;
        wa4 = p;
        p += sm;
        ipvt = reinterpret_cast<int*>(p);
        return true;
    }
    ~Work() {
        // The block is null when take failed or was not called. The returns of fit rely on this
        // destructor to release the memory.
        if (block != nullptr) trackedFree(kSource, __LINE__, block);
    }
};

// Clamps to the upper bound, then to the lower one.
double clampToBounds(double value, double lower, double upper) {
    if (value > upper) value = upper;
    if (value < lower) value = lower;
    return value;
}

// QR factorisation of the m x n matrix a with column pivoting: a * P = Q * R.
// On return the upper triangle of a holds R without its diagonal, the lower
// part the Householder vectors; rdiag the diagonal of R, acnorm the column
// norms of the input.
void qrfac(int m, int n, double* a, int lda, int* ipvt, double* rdiag, double* acnorm, double* wa) {
    for (int j = 0; j < n; ++j) {
        // acnorm stays in the original column order, while rdiag and wa follow the swaps below. A
        // caller that pairs these norms with columns of R has to go through ipvt.
        acnorm[j] = enorm(m, a + static_cast<std::ptrdiff_t>(j) * lda);
        rdiag[j] = acnorm[j];
        wa[j] = rdiag[j];
        ipvt[j] = j;
    }
    auto at = [&](int i, int j) -> double& { return a[static_cast<std::ptrdiff_t>(j) * lda + i]; };
    const int minmn = std::min(m, n);
    for (int j = 0; j < minmn; ++j) {
        int kmax = j;
        for (int k = j; k < n; ++k)
            if (rdiag[k] > rdiag[kmax]) kmax = k;
        if (kmax != j) {
            for (int i = 0; i < m; ++i) std::swap(at(i, j), at(i, kmax));
            // A one-way copy is enough: rdiag[j] is rewritten at the end of this pass and wa[j] is
            // not read again.
            rdiag[kmax] = rdiag[j];
            wa[kmax] = wa[j];
            std::swap(ipvt[j], ipvt[kmax]);
        }
        double ajnorm = enorm(m - j, &at(j, j));
        if (ajnorm != 0.0) {
            // The sign of the pivot is taken over so that adding 1 below cannot cancel. A column
            // (3, 4) has norm 5, becomes (0.6, 0.8) and then the Householder vector (1.6, 0.8),
            // and R gets -5 on its diagonal.
            if (at(j, j) < 0.0) ajnorm = -ajnorm;
            for (int i = j; i < m; ++i) at(i, j) /= ajnorm;
            at(j, j) += 1.0;
            for (int k = j + 1; k < n; ++k) {
                double sum = 0.0;
                for (int i = j; i < m; ++i) sum += at(i, j) * at(i, k);
                const double temp = sum / at(j, j);
                for (int i = j; i < m; ++i) at(i, k) -= temp * at(i, j);
                if (rdiag[k] != 0.0) {
                    const double ratio = at(j, k) / rdiag[k];
                    // The norm of the rest of column k is updated from its old value instead of
                    // being summed again, which is cheap but loses digits when most of the column
                    // has been removed.
                    rdiag[k] *= std::sqrt(std::max(0.0, 1.0 - ratio * ratio));
                    const double scaled = rdiag[k] / wa[k];
                    // Once the norm has shrunk to about 3.3e-8 of its last exact value, the
                    // updated figure is mostly rounding error, so it is computed afresh and
                    // becomes the new reference.
                    if (0.05 * scaled * scaled <= kMachinePrecision) {
                        rdiag[k] = enorm(m - j - 1, &at(j + 1, k));
                        wa[k] = rdiag[k];
                    }
                }
            }
        }
        rdiag[j] = -ajnorm;
    }
}

// Solves (R^T R + P D D P^T) z = R^T qtb in the least-squares sense, given
// the upper triangle R (n x n, leading dimension ldr). The strict lower
// triangle of r is overwritten; sdiag receives the diagonal of the
// triangular factor of the augmented system.
void qrsolv(int n, double* r, int ldr, const int* ipvt, const double* diag, const double* qtb, double* x,
            double* sdiag, double* wa) {
    auto at = [&](int i, int j) -> double& { return r[static_cast<std::ptrdiff_t>(j) * ldr + i]; };
    for (int j = 0; j < n; ++j) {
        // The rotations work on a transposed copy of R in the lower triangle, and x keeps the
        // diagonal meanwhile. The upper triangle is left intact, so lmpar can call again with
        // another damping on the same R.
        for (int i = j; i < n; ++i) at(i, j) = at(j, i);
        x[j] = at(j, j);
        wa[j] = qtb[j];
    }
    for (int j = 0; j < n; ++j) {
        const int l = ipvt[j];
        if (diag[l] != 0.0) {
            for (int k = j; k < n; ++k) sdiag[k] = 0.0;
            sdiag[j] = diag[l];
            // The entry of D forms an extra row below R whose right-hand side starts at zero. Each
            // rotation clears one element of that row and carries the remainder to the next
            // column.
            double qtbpj = 0.0;
            for (int k = j; k < n; ++k) {
                if (sdiag[k] == 0.0) continue;
                double sine;
                double cosine;
                // Dividing by the larger of the two keeps the ratio at 1 or below, so its square
                // cannot overflow. For 3 on the diagonal and 4 in the row, cotan is 0.75, sine 0.8
                // and cosine 0.6, and the new diagonal is 5.
                if (std::fabs(at(k, k)) < std::fabs(sdiag[k])) {
                    const double cotan = at(k, k) / sdiag[k];
                    sine = 0.5 / std::sqrt(0.25 + 0.25 * cotan * cotan);
                    cosine = sine * cotan;
                } else {
                    const double tangent = sdiag[k] / at(k, k);
                    cosine = 0.5 / std::sqrt(0.25 + 0.25 * tangent * tangent);
                    sine = cosine * tangent;
                }
                at(k, k) = cosine * at(k, k) + sine * sdiag[k];
                const double temp = cosine * wa[k] + sine * qtbpj;
                qtbpj = -sine * wa[k] + cosine * qtbpj;
                wa[k] = temp;
                for (int i = k + 1; i < n; ++i) {
                    const double t = cosine * at(i, k) + sine * sdiag[i];
                    sdiag[i] = -sine * at(i, k) + cosine * sdiag[i];
                    at(i, k) = t;
                }
            }
        }
        // The new diagonal moves to sdiag and R gets its own back. Later passes start at higher
        // columns and do not touch this entry.
        sdiag[j] = at(j, j);
        at(j, j) = x[j];
    }
    // From the first zero on the diagonal the unknowns are set to zero and only the leading block
    // is solved, which avoids a division by zero in a singular system.
    int nsing = n;
    for (int j = 0; j < n; ++j) {
        if (sdiag[j] == 0.0 && nsing == n) nsing = j;
        if (nsing < n) wa[j] = 0.0;
    }
    for (int k = 0; k < nsing; ++k) {
        const int j = nsing - 1 - k;
        double sum = 0.0;
        for (int i = j + 1; i < nsing; ++i) sum += at(i, j) * wa[i];
        wa[j] = (wa[j] - sum) / sdiag[j];
    }
    // The solution is in pivoted order and goes back to the caller's parameter order here.
    for (int j = 0; j < n; ++j) x[ipvt[j]] = wa[j];
}

// The Levenberg-Marquardt parameter: finds par such that the step x solving
// (J^T J + par D^T D) x = -J^T f has a scaled length close to delta (or par
// = 0 when the Gauss-Newton step is already short enough).
void lmpar(int n, double* r, int ldr, const int* ipvt, const double* diag, const double* qtb, double delta,
           double* par, double* x, double* sdiag, double* wa1, double* wa2) {
    constexpr double dwarf = lmConstants::kSmallest;
    auto at = [&](int i, int j) -> double& { return r[static_cast<std::ptrdiff_t>(j) * ldr + i]; };
    // First the Gauss-Newton step is solved by back substitution, with the unknowns from the first
    // zero pivot on set to zero. The result has the opposite sign of the step, and fit negates it.
    int nsing = n;
    for (int j = 0; j < n; ++j) {
        wa1[j] = qtb[j];
        if (at(j, j) == 0.0 && nsing == n) nsing = j;
        if (nsing < n) wa1[j] = 0.0;
    }
    for (int k = 0; k < nsing; ++k) {
        const int j = nsing - 1 - k;
        wa1[j] /= at(j, j);
        const double temp = wa1[j];
        for (int i = 0; i < j; ++i) wa1[i] -= at(i, j) * temp;
    }
    for (int j = 0; j < n; ++j) x[ipvt[j]] = wa1[j];

    int iter = 0;
    for (int j = 0; j < n; ++j) wa2[j] = diag[j] * x[j];
    double dxnorm = enorm(n, wa2);
    double fp = dxnorm - delta;
    // A step up to a tenth longer than the radius passes undamped: with delta = 5 a scaled length
    // of 5.4 gives fp = 0.4, below 0.5, and par becomes 0.
    if (fp <= 0.1 * delta) {
        *par = 0.0;
        return;
    }
    double parl = 0.0;
    // A Newton step from par = 0 gives a lower bound for par, but it divides by the diagonal of R.
    // With a rank-deficient Jacobian the bound stays 0.
    if (nsing >= n) {
        for (int j = 0; j < n; ++j) {
            const int l = ipvt[j];
            wa1[j] = diag[l] * (wa2[l] / dxnorm);
        }
        for (int j = 0; j < n; ++j) {
            double sum = 0.0;
            for (int i = 0; i < j; ++i) sum += at(i, j) * wa1[i];
            wa1[j] = (wa1[j] - sum) / at(j, j);
        }
        const double temp = enorm(n, wa1);
        parl = ((fp / delta) / temp) / temp;
    }
    for (int j = 0; j < n; ++j) {
        double sum = 0.0;
        for (int i = 0; i <= j; ++i) sum += at(i, j) * qtb[i];
        wa1[j] = sum / diag[ipvt[j]];
    }
    // The scaled gradient over delta is the upper bound for par, since that much damping makes the
    // step short enough. The value par brought along from the previous call is then forced between
    // the two bounds.
    const double gnorm = enorm(n, wa1);
    double paru = gnorm / delta;
    if (paru == 0.0) paru = dwarf / std::min(delta, 0.1);
    *par = std::max(*par, parl);
    *par = std::min(*par, paru);
    if (*par == 0.0) *par = gnorm / dxnorm;

    for (;;) {
        ++iter;
        // Zero would repeat the undamped step already found too long, so a small positive value
        // replaces it.
        if (*par == 0.0) *par = std::max(dwarf, 0.001 * paru);
        const double root = std::sqrt(*par);
        for (int j = 0; j < n; ++j) wa1[j] = root * diag[j];
        qrsolv(n, r, ldr, ipvt, wa1, qtb, x, sdiag, wa2);
        for (int j = 0; j < n; ++j) wa2[j] = diag[j] * x[j];
        dxnorm = enorm(n, wa2);
        const double previous = fp;
        fp = dxnorm - delta;
        // The search ends when the length is within 10 percent of delta, when there is no lower
        // bound and a step that was already too short does not grow, or after ten rounds. The par
        // then reached is used as it is.
        if (std::fabs(fp) <= 0.1 * delta || (parl == 0.0 && fp <= previous && previous < 0.0) || iter == 10) break;
        for (int j = 0; j < n; ++j) {
            const int l = ipvt[j];
            wa1[j] = diag[l] * (wa2[l] / dxnorm);
        }
        // Forward substitution with the factor that qrsolv left in the strict lower triangle and
        // sdiag. It yields the slope of the step length for the Newton correction parc.
        for (int j = 0; j < n; ++j) {
            wa1[j] /= sdiag[j];
            const double temp = wa1[j];
            for (int i = j + 1; i < n; ++i) wa1[i] -= at(i, j) * temp;
        }
        const double temp = enorm(n, wa1);
        const double parc = ((fp / delta) / temp) / temp;
        // A step still too long means par was too small and raises the lower bound; one too short
        // lowers the upper bound.
        if (fp > 0.0) parl = std::max(parl, *par);
        if (fp < 0.0) paru = std::min(paru, *par);
        *par = std::max(parl, *par + parc);
    }
}

struct Evaluation {
    LMEvaluate* evaluator;
    int m;
    void* user;
    std::int32_t status = 0;

    // False when the evaluator asked to stop.
    bool operator()(const double* x, double* residuals) {
        // Reset before each call, so an evaluator that does not write the status counts as
        // successful.
        status = 0;
        evaluator->evaluate(x, m, residuals, &status, user);
        return status >= 0;
    }
};

}  // namespace

// An evaluator that does not override this stops a fit at its first evaluation, and fit returns
// kLMUserBreak.
void LMEvaluate::evaluate(const double*, int, double*, std::int32_t* status, void*) { *status = -1; }

void BoundedLMFitter::setDefaults() {
    setOptions(nullptr);
    evaluator = nullptr;
}

void BoundedLMFitter::setOptions(const BoundedLMFitter* source) {
    // The member initialisers in the header are the single source of the defaults. The result
    // members are copied too, so a null source also clears an earlier info and nfev.
    const BoundedLMFitter defaults{};
    const BoundedLMFitter& from = source != nullptr ? *source : defaults;
    ftol = from.ftol;
    xtol = from.xtol;
    gtol = from.gtol;
    epsilon = from.epsilon;
    stepbound = from.stepbound;
    fnorm = from.fnorm;
    n = from.n;
    maxcall = from.maxcall;
    nfev = from.nfev;
    info = from.info;
}

double enorm(int count, const double* x) {
    // Squares are summed in three groups by size: large and small values are scaled by the
    // greatest of their group, the rest are squared directly. Dividing the limit by count keeps
    // the direct sum finite, at most about 1e300.
    const double agiant = lmConstants::kLargeComponent / (count > 0 ? count : 1);
    double s1 = 0.0;
    double s2 = 0.0;
    double s3 = 0.0;
    double x1max = 0.0;
    double x3max = 0.0;
    for (int i = 0; i < count; ++i) {
        const double xabs = std::fabs(x[i]);
        if (xabs > lmConstants::kSmallComponent && xabs < agiant) {
            s2 += xabs * xabs;
        } else if (xabs <= lmConstants::kSmallComponent) {
            if (xabs > x3max) {
                const double r = x3max / xabs;
                s3 = 1.0 + s3 * r * r;
                x3max = xabs;
            } else if (xabs != 0.0) {
                const double r = xabs / x3max;
                s3 += r * r;
            }
        } else if (xabs > x1max) {
            // A new maximum rescales the sum so far. For 3e200 and 4e200, s1 goes from 1 to 1 +
            // 0.75 * 0.75 = 1.5625 and the result is 4e200 * 1.25 = 5e200, although the squares
            // would overflow.
            const double r = x1max / xabs;
            s1 = 1.0 + s1 * r * r;
            x1max = xabs;
        } else {
            const double r = xabs / x1max;
            s1 += r * r;
        }
    }
    if (s1 != 0.0) return x1max * std::sqrt(s1 + (s2 / x1max) / x1max);
    if (s2 != 0.0) {
        if (s2 >= x3max) return std::sqrt(s2 * (1.0 + (x3max / s2) * (x3max * s3)));
        return std::sqrt(x3max * ((s2 / x3max) + (x3max * s3)));
    }
    // With no values, or only zeros, x3max and s3 are still zero and the norm is 0.
    return x3max * std::sqrt(s3);
}

std::int32_t BoundedLMFitter::fit(int m, int nParameters, double* x, const double* lower, const double* upper,
                                  void* user) {
    // The result members are reset before the input test, so a rejected call does not show the
    // figures of an earlier fit.
    n = nParameters;
    nfev = 0;
    fnorm = 0.0;
    info = kLMImproperInput;
    const bool bounded = lower != nullptr && upper != nullptr;
    const std::int64_t limit = lmCallLimit(maxcall, n);
    // Input test: a lower bound needs an upper one, and a box must not be
    // empty; no evaluation is made.
    if (evaluator == nullptr || x == nullptr || n <= 0 || m < n || ftol < 0.0 || xtol < 0.0 || gtol < 0.0 ||
        limit <= 0 || stepbound <= 0.0 || (lower != nullptr) != (upper != nullptr))
        return info;
    if (bounded) {
        // The comparison is negated so that a NaN bound is rejected as well.
        for (int j = 0; j < n; ++j)
            if (!(lower[j] <= upper[j])) return info;
    }

    Work work;
    if (!work.take(m, n)) {
        info = kLMNoMemory;
        return info;
    }
    double* const fvec = work.fvec;
    double* const fjac = work.fjac;
    double* const diag = work.diag;
    double* const qtf = work.qtf;
    double* const wa1 = work.wa1;
    double* const wa2 = work.wa2;
    double* const wa3 = work.wa3;
    double* const wa4 = work.wa4;
    int* const ipvt = work.ipvt;
    auto col = [&](int j) { return fjac + static_cast<std::ptrdiff_t>(j) * m; };
    auto at = [&](int i, int j) -> double& { return fjac[static_cast<std::ptrdiff_t>(j) * m + i]; };
    // Without a box the bounds are infinite, and the comparisons further down need no separate
    // unbounded case.
    const double lo = -HUGE_VAL;
    const double hi = HUGE_VAL;
    auto lowerOf = [&](int j) { return bounded ? lower[j] : lo; };
    auto upperOf = [&](int j) { return bounded ? upper[j] : hi; };

    Evaluation evaluate{evaluator, m, user};
    bool stopped = false;
    // The value 0 now means still running, though it equals kLMImproperInput. The loops below end
    // only with another code or with stopped set.
    info = 0;
    for (int j = 0; j < n; ++j) x[j] = clampToBounds(x[j], lowerOf(j), upperOf(j));

    double xnorm = 0.0;
    double delta = 0.0;
    double par = 0.0;
    double currentNorm = 0.0;
    int iter = 1;
    // The step is the square root of the option, which balances truncation against rounding:
    // epsilon 1e-14 gives 1e-7, so a parameter of 2 is moved by 2e-7.
    const double eps = std::sqrt(std::max(epsilon, kMachinePrecision));

    nfev = 1;
    if (!evaluate(x, fvec)) {
        stopped = true;
    } else {
        currentNorm = enorm(m, fvec);
    }

    while (!stopped) {
        // Forward-difference Jacobian, each step kept inside the box.
        for (int j = 0; j < n && !stopped; ++j) {
            const double temp = x[j];
            double* column = col(j);
            // Equal bounds would leave a step of zero to divide by. The zero column costs no
            // evaluation and gives this parameter no influence on the step.
            if (lowerOf(j) == upperOf(j)) {
                // A fixed parameter.
                for (int i = 0; i < m; ++i) column[i] = 0.0;
                continue;
            }
            double h = eps * std::fabs(temp);
            if (h == 0.0) h = eps;
            double trial = temp + h;
            // At the upper bound the difference is taken backwards. For x = 0 in the box 0 to
            // 1e-8, both 1e-7 and -1e-7 fall outside, so the trial goes to the farther bound and h
            // is 1e-8.
            if (trial > upperOf(j)) {
                h = -h;
                trial = temp + h;
                if (trial < lowerOf(j)) {
                    // The box is narrower than the step: the farther bound.
                    trial = upperOf(j) - temp >= temp - lowerOf(j) ? upperOf(j) : lowerOf(j);
                    h = trial - temp;
                }
            } else if (trial < lowerOf(j)) {
                trial = 0.5 * (lowerOf(j) + upperOf(j));
                h = trial - temp;
            }
            // The evaluator sees the caller's own array with one value changed. The value is put
            // back before the stop test, so a break leaves the parameters of the last accepted
            // point.
            x[j] = trial;
            const bool ok = evaluate(x, wa4);
            x[j] = temp;
            ++nfev;
            if (!ok) {
                stopped = true;
                break;
            }
            for (int i = 0; i < m; ++i) column[i] = (wa4[i] - fvec[i]) / h;
        }
        if (stopped) break;

        // From here wa1 holds the diagonal of R in pivoted order and wa2 the column norms in
        // parameter order. fjac no longer holds derivatives.
        qrfac(m, n, fjac, m, ipvt, wa1, wa2, wa3);

        if (iter == 1) {
            for (int j = 0; j < n; ++j) {
                // Column norms scale the parameters, so that those in different units share one
                // radius; a zero column gets scale 1. If the parameters are all zero, the radius
                // falls back to stepbound itself.
                diag[j] = wa2[j] == 0.0 ? 1.0 : wa2[j];
                wa3[j] = diag[j] * x[j];
            }
            xnorm = enorm(n, wa3);
            delta = stepbound * xnorm;
            if (delta == 0.0) delta = stepbound;
        }

        // qtf := the first n components of Q^T fvec.
        for (int i = 0; i < m; ++i) wa4[i] = fvec[i];
        // The Householder vectors are applied to a copy of the residuals. The diagonal entry is
        // first needed as the divisor of its vector and only then replaced by the diagonal of R,
        // so these two steps cannot change places.
        for (int j = 0; j < n; ++j) {
            if (at(j, j) != 0.0) {
                double sum = 0.0;
                for (int i = j; i < m; ++i) sum += at(i, j) * wa4[i];
                const double temp = -sum / at(j, j);
                for (int i = j; i < m; ++i) wa4[i] += at(i, j) * temp;
            }
            at(j, j) = wa1[j];
            qtf[j] = wa4[j];
        }

        // Scaled gradient norm.
        double gnorm = 0.0;
        // A residual norm of zero leaves gnorm at 0, which passes the test against gtol and ends
        // the fit. The divisions by currentNorm further down rely on this.
        if (currentNorm != 0.0) {
            for (int j = 0; j < n; ++j) {
                const int l = ipvt[j];
                if (wa2[l] != 0.0) {
                    double sum = 0.0;
                    for (int i = 0; i <= j; ++i) sum += at(i, j) * (qtf[i] / currentNorm);
                    gnorm = std::max(gnorm, std::fabs(sum / wa2[l]));
                }
            }
        }
        if (gnorm <= gtol) info = kLMDegenerate;
        if (info != 0) break;

        // The scales only grow, so a column that becomes small for one iteration does not suddenly
        // allow a huge step in its parameter.
        for (int j = 0; j < n; ++j) diag[j] = std::max(diag[j], wa2[j]);

        // Inner loop: shrink the trust region until a step is accepted.
        for (;;) {
            // This overwrites the Householder vectors below the diagonal, so qtf has to be ready
            // before. The upper triangle survives and serves each further round of this loop.
            lmpar(n, fjac, m, ipvt, diag, qtf, delta, &par, wa1, wa2, wa3, wa4);
            for (int j = 0; j < n; ++j) {
                const double step = -wa1[j];
                double trial = x[j] + step;
                // A step that would leave the box goes half of the way to the bound: from x = 4
                // with an upper bound of 10, a trial of 14 becomes 7. wa1 then holds the shortened
                // step, on which the length and the predicted reduction below must be based.
                if (trial > upperOf(j)) trial = 0.5 * (x[j] + upperOf(j));
                else if (trial < lowerOf(j)) trial = 0.5 * (x[j] + lowerOf(j));
                if (lowerOf(j) == upperOf(j)) trial = x[j];
                wa2[j] = trial;
                wa1[j] = trial - x[j];
                wa3[j] = diag[j] * wa1[j];
            }
            const double pnorm = enorm(n, wa3);
            // Early on the radius is only a guess from stepbound, so it is cut to the length of
            // the step really taken.
            if (nfev <= n + 1) delta = std::min(delta, pnorm);

            ++nfev;
            if (!evaluate(wa2, wa4)) {
                stopped = true;
                break;
            }
            const double fnorm1 = enorm(m, wa4);

            double actred = -1.0;
            // A norm ten times the current one or more counts as plain failure with -1, and its
            // ratio is not squared.
            if (0.1 * fnorm1 < currentNorm) {
                const double q = fnorm1 / currentNorm;
                actred = 1.0 - q * q;
            }
            // Predicted reduction and directional derivative.
            for (int j = 0; j < n; ++j) {
                // Multiplies R by the step to get the change of the linear model. ipvt brings the
                // step into the column order of R.
                wa3[j] = 0.0;
                const double temp = wa1[ipvt[j]];
                for (int i = 0; i <= j; ++i) wa3[i] += at(i, j) * temp;
            }
            const double temp1 = enorm(n, wa3) / currentNorm;
            const double temp2 = (std::sqrt(par) * pnorm) / currentNorm;
            const double prered = temp1 * temp1 + temp2 * temp2 / 0.5;
            const double dirder = -(temp1 * temp1 + temp2 * temp2);
            const double ratio = prered != 0.0 ? actred / prered : 0.0;

            // On poor agreement the radius shrinks by a factor from 0.1 to 0.5, and par grows by
            // its inverse. If the residual norm doubles, actred is -3, and with dirder = -1 the
            // factor is 0.5 / 2.5 = 0.2.
            if (ratio <= 0.25) {
                double temp = actred >= 0.0 ? 0.5 : 0.5 * dirder / (dirder + 0.5 * actred);
                if (0.1 * fnorm1 >= currentNorm || temp < 0.1) temp = 0.1;
                delta = temp * std::min(delta, pnorm / 0.1);
                par /= temp;
            } else if (par == 0.0 || ratio >= 0.75) {
                delta = pnorm / 0.5;
                par *= 0.5;
            }

            // Either test is enough: a fall of the squares by 0.01 percent is taken even when a
            // far greater one was predicted. After a rejection x and fvec stay, and the loop
            // retries with the new radius on the same R.
            const bool accepted = ratio >= 1e-4 || actred >= 1e-4;
            if (accepted) {
                for (int j = 0; j < n; ++j) {
                    x[j] = wa2[j];
                    wa2[j] = diag[j] * x[j];
                }
                for (int i = 0; i < m; ++i) fvec[i] = wa4[i];
                xnorm = enorm(n, wa2);
                currentNorm = fnorm1;
                ++iter;
            }

            // The limit on ratio withholds success when the squares fell by more than twice the
            // prediction, because the model is then not yet reliable.
            if (std::fabs(actred) <= ftol && prered <= ftol && 0.5 * ratio <= 1.0) info = kLMSuccessF;
            if (delta <= xtol * xnorm) info = info == kLMSuccessF ? kLMSuccessFP : kLMSuccessP;
            if (info != 0) break;
            // Reached only without success. The later tests overwrite earlier codes, so kLMFailedO
            // wins over the others. The limit is checked after a step, not within a Jacobian, so
            // nfev can pass it.
            if (nfev >= limit) info = kLMCallLimit;
            if (std::fabs(actred) <= kMachinePrecision && prered <= kMachinePrecision && 0.5 * ratio <= 1.0)
                info = kLMFailedF;
            if (delta <= kMachinePrecision * xnorm) info = kLMFailedP;
            if (gnorm <= kMachinePrecision) info = kLMFailedO;
            if (info != 0) break;
            if (accepted) break;
        }
        if (stopped || info != 0) break;
    }

    for (int j = 0; j < n; ++j) x[j] = clampToBounds(x[j], lowerOf(j), upperOf(j));
    // fvec belongs to the last accepted point, not to a rejected trial, so fnorm matches the
    // returned parameters.
    fnorm = enorm(m, fvec);
    if (stopped) info = kLMUserBreak;
    return info;
}

std::int32_t BoundedLMFitter::gridSearch(int m, int nParameters, double* x, const double* lower, const double* upper,
                                         void* user) {
    if (evaluator == nullptr) return -1;
    // Zero parameters succeed before the pointers are tested, so null arrays are accepted in that
    // case.
    if (nParameters == 0) return 0;
    if (nParameters < 0 || m < 0 || x == nullptr || lower == nullptr || upper == nullptr) return -1;
    const int count = nParameters;
    const std::size_t sm = static_cast<std::size_t>(m);
    const std::size_t sn = static_cast<std::size_t>(count);
    void* block = trackedAlloc(kSource, __LINE__, (sm + 4 * sn) * sizeof(double) + sn * sizeof(int), alignof(double));
    if (block == nullptr) return -1;
    double* residuals = static_cast<double*>(block);
    std::fill(residuals, residuals + sm, 0.0);
    double* point = residuals + sm;
    double* best = point + sn;
    double* increment = best + sn;
    double* factor = increment + sn;
    int* counter = reinterpret_cast<int*>(factor + sn);

    std::int32_t status = 0;
    evaluator->evaluate(x, m, residuals, &status, user);
    // A failed start gets a fixed norm instead of one from its residuals, so a grid point with a
    // smaller norm can replace it.
    double bestNorm = status < 0 ? lmConstants::kGridFailedNorm : enorm(m, residuals);
    // More than 20 parameters leave no step per parameter: no search then.
    const int steps = 20 / count;
    // A start with a norm of 5 or less is kept as it is. Otherwise the steps per parameter shrink
    // as parameters are added: 2 parameters get 10 steps, thus 11 values each and 121 grid points.
    if (bestNorm > lmConstants::kGridGoodEnough && steps > 0) {
        for (int j = 0; j < count; ++j) {
            // With 2 parameters and a range from 1 to 1024 the increment is 102.3, so the factor
            // becomes 2 and the walk is 1, 2, 4 up to 1024. A factor of 0 marks a linear walk.
            increment[j] = (upper[j] - lower[j]) / steps;
            // A wide range with a positive lower bound is walked geometrically
            // from the lower to the upper bound.
            factor[j] = increment[j] > 5.0 && lower[j] > 0.0 ? std::pow(upper[j] / lower[j], 1.0 / steps) : 0.0;
            point[j] = lower[j];
            counter[j] = 0;
            // The start competes with the grid points, so the parameters stay unchanged if no
            // point has a smaller norm.
            best[j] = x[j];
        }
        for (;;) {
            status = 0;
            evaluator->evaluate(point, m, residuals, &status, user);
            const double norm = enorm(m, residuals);
            if (norm < bestNorm) {
                bestNorm = norm;
                std::copy(point, point + count, best);
            }
            int j = 0;
            // Counts like an odometer: the first parameter moves fastest, and one past its last
            // step returns to its lower bound and carries to the next. A carry out of the last
            // parameter ends the search.
            for (; j < count; ++j) {
                if (++counter[j] <= steps) {
                    point[j] = factor[j] != 0.0 ? point[j] * factor[j] : point[j] + increment[j];
                    break;
                }
                counter[j] = 0;
                point[j] = lower[j];
            }
            if (j == count) break;
        }
        std::copy(best, best + count, x);
    }
    trackedFree(kSource, __LINE__, block);
    return status;
}

// The second argument is the factor maxcall, not the number of evaluations made: 100 gives the
// text 100*(n+1).
std::string BoundedLMFitter::lmStatusText(std::int32_t code, std::int32_t calls) {
    switch (code) {
    case kLMImproperInput: return "improper input parameters";
    case kLMSuccessF: return "the relative error in the sum of squares is at most tol";
    case kLMSuccessP: return "the relative error between x and the solution is at most tol";
    case kLMSuccessFP: return "both errors are at most tol";
    case kLMDegenerate: return "fvec is orthogonal to the columns of the jacobian to machine precision";
    case kLMCallLimit:
        return "number of calls to fcn has reached or exceeded " + std::to_string(calls) + "*(n+1)";
    case kLMFailedF: return "ftol is too small. no further reduction in the sum of squares is possible";
    case kLMFailedP: return "xtol too small. no further improvement in approximate solution x possible";
    case kLMFailedO: return "gtol too small. no further improvement in approximate solution x possible";
    case kLMNoMemory: return "not enough memory";
    case kLMUserBreak: return "break requested within function evaluation";
    default: return "unknown status";
    }
}

const char* BoundedLMFitter::lmStatusShortText(std::int32_t code) {
    static const char* const texts[] = {"invalid input", "success (f)", "success (p)", "success (f,p)",
                                        "degenerate",    "call limit",  "failed (f)",  "failed (p)",
                                        "failed (o)",    "no memory",   "user break"};
    // The table is indexed by the status code, so its order must follow LMStatus, and a new code
    // needs an entry here and a higher limit.
    if (code < 0 || code > 10) return "unknown status";
    return texts[code];
}
