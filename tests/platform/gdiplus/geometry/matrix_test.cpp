// Matrices: the order of operations, inversion and the rounding of integer
// points.
#include "platform/gdiplus/gdiplus.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace Gdiplus;

// Runs a point through a matrix built by a short chain of calls and compares it with a point
// worked out by hand; separate tests cover inversion, rounding of integer points and rejected
// arguments. Each table row pairs a build function, run on a fresh identity matrix, with an input
// and an expected output. A prepended step acts on the point before the steps already in the
// matrix, an appended one after them. The failure checks also look at the elements afterwards,
// since a refused call must not change them.
struct OrderCase {
    const char* name;
    std::function<void(Matrix&)> build;
    PointF in;
    PointF out;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// OrderCase.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class MatrixOrderTable : public ::testing::TestWithParam<OrderCase> {};

TEST_P(MatrixOrderTable, TransformsThePoint) {
    const OrderCase& c = GetParam();
    Matrix m;
    c.build(m);
    PointF p = c.in;
    ASSERT_EQ(m.TransformPoints(&p), Ok);
    // A quarter turn goes through rounded sines and cosines and need not give an exact 0, hence a
    // tolerance.
    EXPECT_NEAR(p.X, c.out.X, 1e-4);
    EXPECT_NEAR(p.Y, c.out.Y, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, MatrixOrderTable,
    ::testing::Values(
        // The canvas's world transform: reset, scale prepended, translate
        // prepended: device = (drawing + offset) x scale.
        OrderCase{"canvas_chain",
                  [](Matrix& m) {
                      m.Reset();
                      m.Scale(4, 4, MatrixOrderPrepend);
                      // The last call acts first: (1 + 10) x 4 = 44 and (1 + 20) x 4 = 84.
                      m.Translate(10, 20, MatrixOrderPrepend);
                  },
                  {1, 1}, {44, 84}},
        OrderCase{"translate_then_scale_appended",
                  [](Matrix& m) {
                      m.Translate(10, 20);
                      // Appended, the scale multiplies the offset as well: (1 + 10) x 2 = 22 and
                      // (1 + 20) x 3 = 63.
                      m.Scale(2, 3, MatrixOrderAppend);
                  },
                  {1, 1}, {22, 63}},
        OrderCase{"translate_then_scale_prepended",
                  [](Matrix& m) {
                      m.Translate(10, 20);
                      // Prepended, the scale reaches only the point: 1 x 2 + 10 = 12 and 1 x 3 +
                      // 20 = 23.
                      m.Scale(2, 3, MatrixOrderPrepend);
                  },
                  {1, 1}, {12, 23}},
        OrderCase{"rotation_is_clockwise_on_screen", [](Matrix& m) { m.Rotate(90); }, {1, 0}, {0, 1}},
        OrderCase{"rotate_then_translate_appended",
                  [](Matrix& m) {
                      m.Rotate(90);
                      m.Translate(5, 0, MatrixOrderAppend);
                  },
                  {1, 0}, {5, 1}},
        OrderCase{"rotate_then_translate_prepended",
                  [](Matrix& m) {
                      m.Rotate(90);
                      // The point moves to (6, 0) before the quarter turn takes it to (0, 6).
                      m.Translate(5, 0, MatrixOrderPrepend);
                  },
                  {1, 0}, {0, 6}},
        OrderCase{"rotate_at_a_centre", [](Matrix& m) { m.RotateAt(90, PointF(10, 10)); }, {11, 10}, {10, 11}},
        OrderCase{"minus_fifteen_degrees",
                  [](Matrix& m) {
                      m.Rotate(-15, MatrixOrderAppend);
                      m.Translate(88, 5, MatrixOrderAppend);
                  },
                  {5, 0}, {88 + 4.829629f, 5 - 1.294095f}},
        OrderCase{"shear", [](Matrix& m) { m.Shear(1, 0); }, {0, 1}, {1, 1}},
        OrderCase{"multiply_prepends_the_other",
                  [](Matrix& m) {
                      m.Scale(2, 2);
                      Matrix t(1, 0, 0, 1, 3, 4);
                      // t takes (0, 0) to (3, 4) before the scale doubles it; appended, as in the
                      // next row, the offset stays (3, 4).
                      m.Multiply(&t, MatrixOrderPrepend);
                  },
                  {0, 0}, {6, 8}},
        OrderCase{"multiply_appends_the_other",
                  [](Matrix& m) {
                      m.Scale(2, 2);
                      Matrix t(1, 0, 0, 1, 3, 4);
                      m.Multiply(&t, MatrixOrderAppend);
                  },
                  {0, 0}, {3, 4}}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

TEST(MatrixInvert, RoundTripAndSingularMatrix) {
    // Maps (10, 10) to (2 x 10 + 10, 4 x 10 + 20) = (30, 60), so the inverse must bring (30, 60)
    // back.
    Matrix m(2, 0, 0, 4, 10, 20);
    ASSERT_TRUE(m.IsInvertible());
    ASSERT_EQ(m.Invert(), Ok);
    PointF p(30, 60);
    m.TransformPoints(&p);
    EXPECT_FLOAT_EQ(p.X, 10);
    EXPECT_FLOAT_EQ(p.Y, 10);

    // The determinant is 1 x 4 - 2 x 2 = 0, so no inverse exists.
    Matrix singular(1, 2, 2, 4, 5, 6);
    EXPECT_FALSE(singular.IsInvertible());
    EXPECT_EQ(singular.Invert(), InvalidParameter);
    REAL e[6];
    singular.GetElements(e);
    EXPECT_EQ(e[0], 1);
    EXPECT_EQ(e[3], 4);
    EXPECT_EQ(e[4], 5);
    // The failure is still reported after the GetElements call in between.
    EXPECT_EQ(singular.GetLastStatus(), InvalidParameter);
}

// Integer points: floor(v + 0.5), halves towards +infinity.
TEST(MatrixIntegerPoints, RoundHalfUp) {
    Matrix half(0.5f, 0, 0, 0.5f, 0, 0);
    // Signs are mixed on purpose of the rule: rounding halves away from zero would turn -1.5 into
    // -2, and halves to even would turn 2.5 into 2.
    Point points[4] = {{3, -3}, {5, -5}, {1, -1}, {7, 2}};
    ASSERT_EQ(half.TransformPoints(points, 4), Ok);
    EXPECT_EQ(points[0].X, 2);   // 1.5
    EXPECT_EQ(points[0].Y, -1);  // -1.5
    EXPECT_EQ(points[1].X, 3);   // 2.5
    EXPECT_EQ(points[1].Y, -2);  // -2.5
    EXPECT_EQ(points[2].X, 1);   // 0.5
    EXPECT_EQ(points[2].Y, 0);   // -0.5
    EXPECT_EQ(points[3].X, 4);   // 3.5
    EXPECT_EQ(points[3].Y, 1);
    Point vector(3, 3);
    Matrix moved(1, 0, 0, 1, 100, 100);
    // Vectors take the linear part but not the offset, so 3 stays 3 instead of becoming 103.
    moved.TransformVectors(&vector);
    EXPECT_EQ(vector.X, 3);
    EXPECT_EQ(moved.TransformPoints(static_cast<Point*>(nullptr), 1), InvalidParameter);
}

TEST(MatrixValues, IdentityElementsAndBadArguments) {
    Matrix m;
    EXPECT_TRUE(m.IsIdentity());
    m.Translate(1, 0);
    EXPECT_FALSE(m.IsIdentity());
    EXPECT_EQ(m.OffsetX(), 1);
    // Clone returns a new object that the caller must delete, hence the unique_ptr.
    std::unique_ptr<Matrix> copy(m.Clone());
    EXPECT_TRUE(copy->Equals(&m));
    EXPECT_EQ(m.Multiply(nullptr), InvalidParameter);
    EXPECT_EQ(m.Translate(1, 1, static_cast<MatrixOrder>(7)), InvalidParameter);
    EXPECT_EQ(m.Rotate(std::numeric_limits<REAL>::infinity()), InvalidParameter);
    // Still 1: none of the three refused calls above moved the offset.
    EXPECT_EQ(m.OffsetX(), 1);
}

}  // namespace
