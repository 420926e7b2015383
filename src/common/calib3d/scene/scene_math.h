#pragma once
// Matrix and vector helpers of the 3D calibration view. Matrices are 4 x 4
// floats, row-major, mapping the column (x, y, z, 1); the rotation, product,
// point and adjugate functions shared with the world model and the PTZ
// transform are used from there (vector_math.h, homo_transform.h).

#include "common/share/vcd/geometry/homo_transform.h"
#include "common/share/vcd/geometry/vector_math.h"
#include "platform/gdiplus/gdiplus.h"

namespace calib3d {

using Matrix4 = C_VCDMatrix4f;
using Vec3 = C_VCDVector3f;
using Vec2 = Gdiplus::PointF;

// transformPoint; a point whose w is 0 maps infinitely far behind the eye
// (0, 0, +infinity), which every projection treats as unseen.
Vec3 mapPoint(const Matrix4& m, const Vec3& p);

// The inverse times det m: the transposed cofactors.
inline Matrix4 adjugate4(const Matrix4& m) { return adjugate(m); }

// R(a, b, c) in the upper-left 3 x 3 block of m (the rest of m stays):
// a = roll, b = tilt, c = pan, degrees.
inline void eulerRotationMatrix(Matrix4& m, float a, float b, float c) {
    HomoTransform::eulerRotationMatrix(m.m, a, b, c);
}
// a b.
Matrix4 product(const Matrix4& a, const Matrix4& b);

// A + k (B - A) = P + s u + t v, solved by Cramer's rule in double; status
// -1 (and zeros) when the line is parallel to the plane.
struct LinePlaneHit {
    int status = -1;
    double k = 0;
    double s = 0;
    double t = 0;
};
LinePlaneHit intersectLinePlane(const Vec3& a, const Vec3& b, const Vec3& p, const Vec3& u, const Vec3& v);

// m times the homogeneous (x, y, z, w).
void multiplyVector(const Matrix4& m, const float in[4], float out[4]);
// m with its translation column increased by m[15] times v.
Matrix4 withTranslationAdded(const Matrix4& m, const Vec3& v);
// m without translation and projection row, m[15] = 1.
Matrix4 rotationPart(const Matrix4& m);
// (0, 0, 0, 1).
void homogeneousOrigin(float out[4]);
bool isFinite(const Matrix4& m);

Vec3 add(const Vec3& a, const Vec3& b);
Vec3 subtract(const Vec3& a, const Vec3& b);
Vec3 scale(const Vec3& a, float s);

// 2D vectors (image points).
// Toward zero, saturated to the int range; 0 for NaN.
int truncated(double v);

// The first of count points whose truncated distance to p is below `below`
// and least, -1 for none; `below` becomes that distance.
int nearestPoint(const Vec2& p, const Vec2* points, int count, int& below);

float length(const Vec2& v);
float distance(const Vec2& a, const Vec2& b);
Vec2 difference(const Vec2& a, const Vec2& b);  // a - b
Vec2 multiplied(const Vec2& v, float s);
Vec2 multiplied(const Vec2& v, int s);
Vec2 divided(const Vec2& v, float s);
Vec2 divided(const Vec2& v, int s);
// Unit length; unchanged when the length is 0.
Vec2 normalized(const Vec2& v);
// (x, y) -> (y, -x).
Vec2 quarterTurn(const Vec2& v);

// Angles of a rotation built by eulerRotationMatrix, in degrees:
// elevationOf = atan2(-m[2], sqrt(m[0]^2 + m[1]^2)) (the roll a),
// headingOf = atan2(m[1], m[0]) (the pan c), tiltOf = atan2(m[6], m[10])
// (the tilt b).
float elevationOf(const Matrix4& m);
float headingOf(const Matrix4& m);
float tiltOf(const Matrix4& m);

inline constexpr double kPi = 3.14159265358979323846;
inline double toRadians(double degrees) { return degrees * kPi / 180.0; }
inline double toDegrees(double radians) { return radians * 180.0 / kPi; }

}  // namespace calib3d
