/*
 * Small loops over column-major matrices in plain arrays owned by the caller, plus a text dump
 * that appends to a file. The matrix functions find their entries through one index helper.
 */
#include "common/calib3d/fit/matrix_utilities.h"

#include <cstddef>
#include <cstdio>

namespace lmMatrix {

namespace {
// Widens before multiplying, so a large matrix does not overflow int. Row 2, column 3 with ld = 10
// is element 32.
std::ptrdiff_t index(int i, int j, int ld) { return static_cast<std::ptrdiff_t>(j) * ld + i; }
}  // namespace

void identity(int n, double* a, int lda) {
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) a[index(i, j, lda)] = i == j ? 1.0 : 0.0;
}

void setDiagonal(int n, const double* v, double* a, int lda) {
    for (int i = 0; i < n; ++i) a[index(i, i, lda)] = v[i];
}

void elementProduct(int n, const double* a, const double* b, double* out) {
    for (int i = 0; i < n; ++i) out[i] = a[i] * b[i];
}

void multiplyAdd(bool transposeA, bool transposeB, int m, int n, int k, double alpha, const double* a, int lda,
                 const double* b, int ldb, double* c, int ldc) {
    // Nothing would be added, so a and b are not read at all.
    if (alpha == 0.0) return;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < m; ++i) {
            double sum = 0.0;
            for (int l = 0; l < k; ++l) {
                // A transposed operand just swaps its indices. c must not overlap a or b, because
                // its entries change while they are still being read.
                const double av = transposeA ? a[index(l, i, lda)] : a[index(i, l, lda)];
                const double bv = transposeB ? b[index(j, l, ldb)] : b[index(l, j, ldb)];
                sum += av * bv;
            }
            c[index(i, j, ldc)] += alpha * sum;
        }
    }
}

std::string integerText(std::int64_t value) { return std::to_string(value); }

bool appendMatrix(const char* path, const char* name, int rows, int cols, const double* a, int lda) {
    std::FILE* file = std::fopen(path, "a");
    if (file == nullptr) return false;
    bool ok = std::fprintf(file, "%s (%d x %d)\n", name, rows, cols) >= 0;
    for (int i = 0; i < rows && ok; ++i) {
        // 17 significant digits let a double be read back exactly.
        for (int j = 0; j < cols && ok; ++j) ok = std::fprintf(file, j == 0 ? "%.17g" : " %.17g", a[index(i, j, lda)]) >= 0;
        if (ok) ok = std::fputc('\n', file) != EOF;
    }
    // fclose() comes first so the file is closed after a failed write too; it also reports errors
    // from flushing buffered text.
    return std::fclose(file) == 0 && ok;
}

}  // namespace lmMatrix
