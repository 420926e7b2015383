// The dense helpers of the fitter's module.
#include "common/calib3d/fit/matrix_utilities.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/run_program.h"
#include "support/temporary_folder.h"

namespace {

TEST(LmMatrix, IdentityDiagonalAndProduct) {
    // Each column takes four elements and the matrix uses the first three. The fourth keeps its 7,
    // which shows whether a helper writes past the rows it was given.
    std::vector<double> a(3 * 4, 7.0);  // 3 x 3 in a leading dimension of 4
    lmMatrix::identity(3, a.data(), 4);
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) EXPECT_EQ(a[static_cast<std::size_t>(j * 4 + i)], i == j ? 1.0 : 0.0);
        EXPECT_EQ(a[static_cast<std::size_t>(j * 4 + 3)], 7.0);  // outside the matrix
    }
    const double v[3] = {2, -3, 5};
    lmMatrix::setDiagonal(3, v, a.data(), 4);
    // Storage is column by column, so diagonal element k sits at k * (4 + 1), that is at 0, 5 and
    // 10. a[1] is off the diagonal and must keep the 0 from identity.
    EXPECT_EQ(a[0], 2.0);
    EXPECT_EQ(a[5], -3.0);
    EXPECT_EQ(a[10], 5.0);
    EXPECT_EQ(a[1], 0.0);

    const double b[3] = {4, 0.5, -1};
    double out[3];
    lmMatrix::elementProduct(3, v, b, out);
    EXPECT_EQ(out[0], 8.0);
    EXPECT_EQ(out[1], -1.5);
    EXPECT_EQ(out[2], -5.0);
}

TEST(LmMatrix, MultiplyAddWithTranspositions) {
    // A = [1 2 3; 4 5 6] (2 x 3), B = [1 0; 2 1; 0 3] (3 x 2), column-major.
    const double a[6] = {1, 4, 2, 5, 3, 6};
    // With the flag set the stored matrix is transposed back on use, so all four cases form the
    // same product A B. The leading dimension is that of the matrix as stored: 2 for a, 3 for at.
    const double at[6] = {1, 2, 3, 4, 5, 6};  // A^T stored (3 x 2)
    const double b[6] = {1, 2, 0, 0, 1, 3};
    const double bt[6] = {1, 0, 2, 1, 0, 3};  // B^T stored (2 x 3)
    // A B = [5 11; 14 23].
    const double expected[4] = {5, 14, 11, 23};
    struct Case {
        bool ta;
        bool tb;
        const double* a;
        int lda;
        const double* b;
        int ldb;
    };
    for (const Case& c : {Case{false, false, a, 2, b, 3}, Case{true, false, at, 3, b, 3},
                          Case{false, true, a, 2, bt, 2}, Case{true, true, at, 3, bt, 2}}) {
        // Starting from ones shows that the scaled product is added and does not replace the
        // content: the first element becomes 1 + 2 * 5 = 11.
        double product[4] = {1, 1, 1, 1};
        lmMatrix::multiplyAdd(c.ta, c.tb, 2, 2, 3, 2.0, c.a, c.lda, c.b, c.ldb, product, 2);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(product[k], 1.0 + 2.0 * expected[k]) << c.ta << c.tb << k;
    }
    // A factor of 0 must leave the target as it is.
    double untouched[4] = {1, 2, 3, 4};
    lmMatrix::multiplyAdd(false, false, 2, 2, 3, 0.0, a, 2, b, 3, untouched, 2);
    EXPECT_EQ(untouched[3], 4.0);
}

TEST(LmMatrix, IntegerTextAndMatrixFile) {
    EXPECT_EQ(lmMatrix::integerText(0), "0");
    // The smallest 32-bit integer has no positive counterpart in 32 bits, so its sign cannot be
    // handled by negating it in that width.
    EXPECT_EQ(lmMatrix::integerText(-2147483648LL), "-2147483648");
    EXPECT_EQ(lmMatrix::integerText(600), "600");

    testsupport::TemporaryFolder scratch;
    const std::string path = scratch / "matrix.txt";
    // Stored by columns but written by rows: the file's first row is 1 0.5, taken from elements 0
    // and 2.
    const double m[4] = {1, 3, 0.5, -2};
    ASSERT_TRUE(lmMatrix::appendMatrix(path.c_str(), "J", 2, 2, m, 2));
    // The second call adds to the file of the first. With one row and one column only m[0] is
    // written, whatever the leading dimension.
    ASSERT_TRUE(lmMatrix::appendMatrix(path.c_str(), "d", 1, 1, m, 2));
    EXPECT_EQ(testsupport::readFile(path), "J (2 x 2)\n1 0.5\n3 -2\nd (1 x 1)\n1\n");
    // A file in a folder that does not exist cannot be opened, and this is reported by the return
    // value.
    EXPECT_FALSE(lmMatrix::appendMatrix((scratch / "none/matrix.txt").c_str(), "J", 2, 2, m, 2));
}

}  // namespace
