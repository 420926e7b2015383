#pragma once
// 2D and 3D vectors and 4x4 transforms of the world state's calibration.
// Matrices are row-major; a point is transformed as the column (x, y, z, 1).

#include <cstdint>

struct C_VCDVector2i {
    std::int32_t x;
    std::int32_t y;
};
struct C_VCDVector2s {
    std::int16_t x;
    std::int16_t y;
};
struct C_VCDVector2d {
    double x;
    double y;
};
struct C_VCDVector3f {
    float x;
    float y;
    float z;
};
struct C_VCDMatrix4f {
    float m[16];
};

C_VCDVector2d scaled(const C_VCDVector2d& v, double s);
C_VCDVector3f scaled(const C_VCDVector3f& v, float s);

// Doubles become integers by floor(v + 0.5), saturated to the type's range
// (NaN gives 0).
C_VCDVector2i toVector2i(const C_VCDVector2d& v);
C_VCDVector2s toVector2s(const C_VCDVector2d& v);
C_VCDVector2d toVector2d(const C_VCDVector2i& v);
C_VCDVector2d toVector2d(const C_VCDVector2s& v);
C_VCDVector3f vector3FromInts(std::int32_t x, std::int32_t y, std::int32_t z);
void vector3ToInts(const C_VCDVector3f& v, std::int32_t& x, std::int32_t& y, std::int32_t& z);

// a.x b.y - a.y b.x.
double cross(const C_VCDVector2d& a, const C_VCDVector2d& b);
C_VCDVector3f cross(const C_VCDVector3f& a, const C_VCDVector3f& b);
// 1 / sqrt(v); 0 for v <= 0.
float inverseSqrt(float v);
double squaredLength(const C_VCDVector2d& v);

C_VCDMatrix4f identityMatrix();
// Rotation by the angles a, b, c (degrees, times 0.017453292) with the
// translation (tx, ty, tz) in the fourth column:
// row 0 = (cos c cos a, sin c cos a, -sin a, tx)
// row 1 = (sin b sin a cos c - sin c cos b, sin b sin a sin c + cos c cos b, sin b cos a, ty)
// row 2 = (sin c sin b + sin a cos b cos c, sin a cos b sin c - sin b cos c, cos b cos a, tz)
// row 3 = (0, 0, 0, 1).
C_VCDMatrix4f rotation(float a, float b, float c, float tx, float ty, float tz);
// (m p) / (row 3 . p) for p = (x, y, z, 1); false, out untouched, when the
// divisor is 0.
[[nodiscard]] bool transformPoint(const C_VCDMatrix4f& m, const C_VCDVector3f& p, C_VCDVector3f& out);
// a = a b.
void multiplyInPlace(C_VCDMatrix4f& a, const C_VCDMatrix4f& b);
// The adjugate: the transposed matrix of signed 3x3 cofactors, so that
// m adjugate(m) = det(m) I.
C_VCDMatrix4f adjugate(const C_VCDMatrix4f& m);

// Even-odd crossing test of (x, y) against the closed polygon; fewer than 2
// points are never inside.
bool pointInPolygon(const std::int32_t* xs, const std::int32_t* ys, std::uint32_t count, std::int32_t x,
                    std::int32_t y);
