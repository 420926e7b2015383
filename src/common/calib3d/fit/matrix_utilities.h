#pragma once
// Small dense matrix helpers of the fitter's module. Matrices are
// column-major with a leading dimension.

#include <cstdint>
#include <string>

namespace lmMatrix {

// a := the n x n identity.
void identity(int n, double* a, int lda);
// The diagonal of the n x n matrix a := v; the rest stays.
void setDiagonal(int n, const double* v, double* a, int lda);
// out[i] := a[i] * b[i].
void elementProduct(int n, const double* a, const double* b, double* out);
// C := C + alpha op(A) op(B), with op(A) m x k, op(B) k x n and C m x n;
// op transposes when its flag is set.
void multiplyAdd(bool transposeA, bool transposeB, int m, int n, int k, double alpha, const double* a, int lda,
                 const double* b, int ldb, double* c, int ldc);
// The value as decimal text.
std::string integerText(std::int64_t value);
// Appends "name (rows x cols)" and the rows of a, one a line, to the text
// file at path. False when the file cannot be written.
[[nodiscard]] bool appendMatrix(const char* path, const char* name, int rows, int cols, const double* a, int lda);

}  // namespace lmMatrix
