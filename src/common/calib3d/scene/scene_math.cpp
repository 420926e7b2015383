/*
 * Does the matrix and vector arithmetic for placing points in space and on the picture. The
 * functions keep no state and report degenerate input through their results: an infinite z, a
 * status of -1 or an unchanged vector. Matrices are treated as homogeneous, so m[15] is a common
 * divisor that translation code has to respect.
 */
#include "common/calib3d/scene/scene_math.h"

#include <cmath>
#include <limits>

namespace calib3d {

int truncated(double v) {
    // Only NaN differs from itself. It and the range limits are handled first because converting a
    // double that does not fit an int is undefined.
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(v);
}

int nearestPoint(const Vec2& p, const Vec2* points, int count, int& below) {
    int nearest = -1;
    for (int i = 0; i < count; ++i) {
        // Compares whole pixels: 4.2 and 4.9 both count as 4, and the earlier point wins. Passing
        // the same `below` on to another call finds the nearest over several sets, where -1 means
        // the earlier result stands.
        const int d = truncated(distance(p, points[i]));
        if (d < below) {
            below = d;
            nearest = i;
        }
    }
    return nearest;
}

Vec3 mapPoint(const Matrix4& m, const Vec3& p) {
    Vec3 out{};
    if (!transformPoint(m, p, out)) return {0.0f, 0.0f, std::numeric_limits<float>::infinity()};
    return out;
}

Matrix4 product(const Matrix4& a, const Matrix4& b) {
    Matrix4 out{};
    HomoTransform::composeHomography(a.m, out.m, b.m);
    return out;
}

LinePlaneHit intersectLinePlane(const Vec3& a, const Vec3& b, const Vec3& p, const Vec3& u, const Vec3& v) {
    // k d - s u - t v = p - a, columns d, -u, -v.
    const double d[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
    const double mu[3] = {-double(u.x), -double(u.y), -double(u.z)};
    const double mv[3] = {-double(v.x), -double(v.y), -double(v.z)};
    const double r[3] = {double(p.x) - a.x, double(p.y) - a.y, double(p.z) - a.z};
    auto det = [](const double* c0, const double* c1, const double* c2) {
        return c0[0] * (c1[1] * c2[2] - c1[2] * c2[1]) - c1[0] * (c0[1] * c2[2] - c0[2] * c2[1]) +
               c2[0] * (c0[1] * c1[2] - c0[2] * c1[1]);
    };
    // Zero when the line is parallel to the plane, but also when a equals b or u is parallel to v.
    // k is not limited to the segment: from (0, 0, 4) through (0, 0, 2) to the plane z = 0 it is
    // 2, beyond b.
    const double D = det(d, mu, mv);
    LinePlaneHit hit;
    if (D == 0.0) return hit;
    hit.status = 0;
    hit.k = det(r, mu, mv) / D;
    hit.s = det(d, r, mv) / D;
    hit.t = det(d, mu, r) / D;
    return hit;
}

void multiplyVector(const Matrix4& m, const float in[4], float out[4]) {
    // Collected here first so that in and out may be the same array.
    float r[4];
    for (int i = 0; i < 4; ++i)
        r[i] = m.m[4 * i] * in[0] + m.m[4 * i + 1] * in[1] + m.m[4 * i + 2] * in[2] + m.m[4 * i + 3] * in[3];
    for (int i = 0; i < 4; ++i) out[i] = r[i];
}

Matrix4 withTranslationAdded(const Matrix4& m, const Vec3& v) {
    Matrix4 out = m;
    // Scaled by m[15] because the division by w undoes it: with a bottom row of (0, 0, 0, 2) and
    // v.x = 3, m[3] grows by 6 and the mapped x by 3.
    out.m[3] += m.m[15] * v.x;
    out.m[7] += m.m[15] * v.y;
    out.m[11] += m.m[15] * v.z;
    return out;
}

Matrix4 rotationPart(const Matrix4& m) {
    // The 3 x 3 block is copied as it is, neither divided by m[15] nor normalized.
    Matrix4 out = m;
    out.m[3] = out.m[7] = out.m[11] = 0.0f;
    out.m[12] = out.m[13] = out.m[14] = 0.0f;
    out.m[15] = 1.0f;
    return out;
}

void homogeneousOrigin(float out[4]) {
    out[0] = out[1] = out[2] = 0.0f;
    out[3] = 1.0f;
}

bool isFinite(const Matrix4& m) {
    for (float v : m.m)
        if (!std::isfinite(v)) return false;
    return true;
}

Vec3 add(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 subtract(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 scale(const Vec3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }

float length(const Vec2& v) { return std::sqrt(v.X * v.X + v.Y * v.Y); }
float distance(const Vec2& a, const Vec2& b) { return length(difference(a, b)); }
Vec2 difference(const Vec2& a, const Vec2& b) { return Vec2(a.X - b.X, a.Y - b.Y); }
Vec2 multiplied(const Vec2& v, float s) { return Vec2(v.X * s, v.Y * s); }
Vec2 multiplied(const Vec2& v, int s) { return multiplied(v, static_cast<float>(s)); }
Vec2 divided(const Vec2& v, float s) { return Vec2(v.X / s, v.Y / s); }
Vec2 divided(const Vec2& v, int s) { return divided(v, static_cast<float>(s)); }
Vec2 normalized(const Vec2& v) {
    const float l = length(v);
    return l == 0.0f ? v : divided(v, l);
}
Vec2 quarterTurn(const Vec2& v) { return Vec2(v.Y, -v.X); }

// The root is not negative, so the result stays within -90 to 90. A common positive factor in the
// matrix cancels out in all three angles.
float elevationOf(const Matrix4& m) {
    return static_cast<float>(toDegrees(std::atan2(-m.m[2], std::sqrt(m.m[0] * m.m[0] + m.m[1] * m.m[1]))));
}
float headingOf(const Matrix4& m) { return static_cast<float>(toDegrees(std::atan2(m.m[1], m.m[0]))); }
float tiltOf(const Matrix4& m) { return static_cast<float>(toDegrees(std::atan2(m.m[6], m.m[10]))); }

}  // namespace calib3d
