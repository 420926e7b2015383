#include "common/share/vcd/geometry/vector_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(VectorMath, DoublesRoundHalfUpAndSaturate) {
    struct Case {
        double v;
        std::int32_t i;
        std::int16_t s;
    };
    for (const Case& c : {Case{2.5, 3, 3}, Case{-2.5, -2, -2}, Case{-2.51, -3, -3}, Case{0.49, 0, 0},
                          Case{1e20, std::numeric_limits<std::int32_t>::max(), 32767},
                          Case{-1e20, std::numeric_limits<std::int32_t>::min(), -32768}, Case{std::nan(""), 0, 0},
                          Case{40000.4, 40000, 32767}}) {
        EXPECT_EQ(toVector2i({c.v, c.v}).x, c.i) << c.v;
        EXPECT_EQ(toVector2s({c.v, 0}).x, c.s) << c.v;
    }
    std::int32_t x, y, z;
    vector3ToInts({1.5f, -1.5f, 7.49f}, x, y, z);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, -1);
    EXPECT_EQ(z, 7);
    const C_VCDVector3f v = vector3FromInts(3, -4, 5);
    EXPECT_EQ(v.y, -4.0f);
    EXPECT_EQ(toVector2d(C_VCDVector2s{-3, 4}).x, -3.0);
}

TEST(VectorMath, ProductsAndLengths) {
    EXPECT_EQ(cross(C_VCDVector2d{1, 0}, C_VCDVector2d{0, 1}), 1.0);
    const C_VCDVector3f c = cross(C_VCDVector3f{1, 0, 0}, C_VCDVector3f{0, 1, 0});
    EXPECT_EQ(c.z, 1.0f);
    EXPECT_EQ(c.x, 0.0f);
    EXPECT_EQ(squaredLength({3, 4}), 25.0);
    EXPECT_FLOAT_EQ(inverseSqrt(4), 0.5f);
    EXPECT_EQ(inverseSqrt(0), 0.0f);
    EXPECT_EQ(inverseSqrt(-1), 0.0f);
    EXPECT_EQ(scaled(C_VCDVector2d{1, -2}, 3).y, -6.0);
    EXPECT_EQ(scaled(C_VCDVector3f{1, -2, 4}, 0.5f).z, 2.0f);
}

TEST(VectorMath, RotationRowsFollowTheAngles) {
    // a = 0, b = 90, c = 0: row 1 = (0, 0, 1), row 2 = (0, -1, 0).
    const C_VCDMatrix4f m = rotation(0, 90, 0, 1, 2, 3);
    const float expected[16] = {1, 0, 0, 1, 0, 0, 1, 2, 0, -1, 0, 3, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], expected[i], 1e-6) << i;
    // A rotation is orthonormal for any angles.
    const C_VCDMatrix4f r = rotation(17, -35, 120, 0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            float dot = 0;
            for (int k = 0; k < 3; ++k) dot += r.m[i * 4 + k] * r.m[j * 4 + k];
            EXPECT_NEAR(dot, i == j ? 1.0f : 0.0f, 1e-6) << i << j;
        }
    }
}

TEST(VectorMath, TransformDividesByTheFourthRowAndRefusesZero) {
    C_VCDMatrix4f m = identityMatrix();
    m.m[3] = 5;
    m.m[15] = 2;
    C_VCDVector3f out{9, 9, 9};
    ASSERT_TRUE(transformPoint(m, {1, 2, 3}, out));
    EXPECT_EQ(out.x, 3.0f);
    EXPECT_EQ(out.y, 1.0f);
    EXPECT_EQ(out.z, 1.5f);
    m.m[14] = -2;  // w = -2 z + 2: 0 at z = 1
    out = {9, 9, 9};
    EXPECT_FALSE(transformPoint(m, {1, 2, 1}, out));
    EXPECT_EQ(out.x, 9.0f);
}

TEST(VectorMath, AdjugateTimesTheMatrixIsTheDeterminant) {
    const C_VCDMatrix4f m = {{2, -1, 0, 3, 1, 4, -2, 0, 0, 5, 1, -1, 3, 0, 2, 1}};
    const C_VCDMatrix4f adj = adjugate(m);
    C_VCDMatrix4f p = m;
    multiplyInPlace(p, adj);
    // m adj(m) is det(m) I only when every cofactor is right.
    const float det = p.m[0];
    EXPECT_NE(det, 0.0f);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(p.m[i * 4 + j], i == j ? det : 0.0f, 1e-3) << i << j;
    }
    EXPECT_NEAR(det, -103.0f, 1e-3);
    // Of a rotation, the adjugate is its transpose.
    const C_VCDMatrix4f r = rotation(10, 20, 30, 0, 0, 0);
    const C_VCDMatrix4f ra = adjugate(r);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(ra.m[i * 4 + j], r.m[j * 4 + i], 1e-6);
    }
}

TEST(VectorMath, PointsInPolygonsByTheEvenOddRule) {
    // A concave "U": the notch between x 4 and 6 above y 4 is outside.
    const std::int32_t xs[] = {0, 10, 10, 6, 6, 4, 4, 0};
    const std::int32_t ys[] = {0, 0, 10, 10, 4, 4, 10, 10};
    struct Case {
        std::int32_t x, y;
        bool inside;
    };
    for (const Case& c : {Case{2, 8, true}, Case{5, 8, false}, Case{5, 2, true}, Case{8, 8, true}, Case{11, 5, false},
                          Case{-1, 5, false}, Case{5, -1, false}, Case{5, 11, false},
                          // On the outline: lower and left edges count inside, upper and right ones outside.
                          Case{0, 5, true}, Case{10, 5, false}, Case{5, 0, true}, Case{0, 0, true},
                          Case{10, 10, false}, Case{0, 10, false}, Case{4, 4, false}, Case{6, 4, true},
                          Case{5, 4, false}, Case{4, 7, false}, Case{6, 7, true}}) {
        EXPECT_EQ(pointInPolygon(xs, ys, 8, c.x, c.y), c.inside) << c.x << "," << c.y;
    }
    EXPECT_FALSE(pointInPolygon(xs, ys, 1, 0, 0));
    // Coordinates near the limits do not overflow.
    const std::int32_t big = std::numeric_limits<std::int32_t>::max();
    const std::int32_t bx[] = {-big, big, big, -big};
    const std::int32_t by[] = {-big, -big, big, big};
    EXPECT_TRUE(pointInPolygon(bx, by, 4, 0, 0));
}

}  // namespace
