/*
 * Does small-vector and 4 x 4 matrix arithmetic in free functions that keep no state. Real results
 * become integers through one rounding helper, so every conversion rounds and saturates alike.
 * rotation builds a transform, multiplyInPlace chains two of them and transformPoint applies one
 * with the perspective divide. adjugate serves as an inverse there: it is the inverse times the
 * determinant, and the divide cancels that factor when it is not 0. The polygon test stays in
 * integers and is therefore exact.
 */
#include "common/share/vcd/geometry/vector_math.h"

#include <cmath>
#include <limits>

namespace {

// Halves go towards positive infinity: 2.5 gives 3 and -2.5 gives -2.
template <typename Int>
Int roundToInt(double v) {
    // NaN fails both comparisons below and would reach the cast, where its result is undefined.
    if (std::isnan(v)) return 0;
    const double r = std::floor(v + 0.5);
    // The limits are compared as doubles before the cast, because casting a value out of range is
    // undefined; 40000.0 as a 16-bit integer gives 32767.
    if (r <= static_cast<double>(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
    if (r >= static_cast<double>(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
    return static_cast<Int>(r);
}

constexpr float degrees = 0.017453292f;

}  // namespace

C_VCDVector2d scaled(const C_VCDVector2d& v, double s) { return {v.x * s, v.y * s}; }
C_VCDVector3f scaled(const C_VCDVector3f& v, float s) { return {v.x * s, v.y * s, v.z * s}; }

C_VCDVector2i toVector2i(const C_VCDVector2d& v) {
    return {roundToInt<std::int32_t>(v.x), roundToInt<std::int32_t>(v.y)};
}
C_VCDVector2s toVector2s(const C_VCDVector2d& v) {
    return {roundToInt<std::int16_t>(v.x), roundToInt<std::int16_t>(v.y)};
}
C_VCDVector2d toVector2d(const C_VCDVector2i& v) { return {static_cast<double>(v.x), static_cast<double>(v.y)}; }
C_VCDVector2d toVector2d(const C_VCDVector2s& v) { return {static_cast<double>(v.x), static_cast<double>(v.y)}; }

C_VCDVector3f vector3FromInts(std::int32_t x, std::int32_t y, std::int32_t z) {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

void vector3ToInts(const C_VCDVector3f& v, std::int32_t& x, std::int32_t& y, std::int32_t& z) {
    x = roundToInt<std::int32_t>(v.x);
    y = roundToInt<std::int32_t>(v.y);
    z = roundToInt<std::int32_t>(v.z);
}

double cross(const C_VCDVector2d& a, const C_VCDVector2d& b) { return a.x * b.y - a.y * b.x; }

C_VCDVector3f cross(const C_VCDVector3f& a, const C_VCDVector3f& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float inverseSqrt(float v) { return v > 0 ? 1.0f / std::sqrt(v) : 0.0f; }

double squaredLength(const C_VCDVector2d& v) { return v.x * v.x + v.y * v.y; }

C_VCDMatrix4f identityMatrix() { return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }

C_VCDMatrix4f rotation(float a, float b, float c, float tx, float ty, float tz) {
    const float ca = std::cos(a * degrees), sa = std::sin(a * degrees);
    const float cb = std::cos(b * degrees), sb = std::sin(b * degrees);
    const float cc = std::cos(c * degrees), sc = std::sin(c * degrees);
    // With a = b = 0 and c = 90 the point (1, 0, 0) goes to (0, -1, 0) before the translation is
    // added.
    return {{cc * ca, sc * ca, -sa, tx,                                    //
             sb * sa * cc - sc * cb, sb * sa * sc + cc * cb, sb * ca, ty,  //
             sc * sb + sa * cb * cc, sa * cb * sc - sb * cc, cb * ca, tz,  //
             0, 0, 0, 1}};
}

bool transformPoint(const C_VCDMatrix4f& m, const C_VCDVector3f& p, C_VCDVector3f& out) {
    const float* r = m.m;
    const float w = r[12] * p.x + r[13] * p.y + r[14] * p.z + r[15];
    // Only an exact 0 is refused; a negative or tiny divisor still divides.
    if (w == 0) return false;
    out = {(r[0] * p.x + r[1] * p.y + r[2] * p.z + r[3]) / w, (r[4] * p.x + r[5] * p.y + r[6] * p.z + r[7]) / w,
           (r[8] * p.x + r[9] * p.y + r[10] * p.z + r[11]) / w};
    return true;
}

void multiplyInPlace(C_VCDMatrix4f& a, const C_VCDMatrix4f& b) {
    // The product is gathered apart because a is still being read; b may even be a itself.
    C_VCDMatrix4f p{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[i * 4 + k] * b.m[k * 4 + j];
            p.m[i * 4 + j] = s;
        }
    }
    a = p;
}

C_VCDMatrix4f adjugate(const C_VCDMatrix4f& m) {
    // Cofactor (i, j): the determinant of m without row i and column j,
    // signed by (-1)^(i+j); the adjugate is its transpose.
    auto minor3 = [&](int row, int column) {
        // The nine elements left, in row order, so s[0..2] is the row the expansion runs along.
        float s[9];
        int n = 0;
        for (int i = 0; i < 4; ++i) {
            if (i == row) continue;
            for (int j = 0; j < 4; ++j) {
                if (j != column) s[n++] = m.m[i * 4 + j];
            }
        }
        return s[0] * (s[4] * s[8] - s[5] * s[7]) - s[1] * (s[3] * s[8] - s[5] * s[6]) +
               s[2] * (s[3] * s[7] - s[4] * s[6]);
    };
    C_VCDMatrix4f out{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            const float c = minor3(i, j);
            // The swapped indices do the transposing: cofactor (0, 1) is negated and stored in row
            // 1, column 0.
            out.m[j * 4 + i] = (i + j) % 2 == 0 ? c : -c;
        }
    }
    return out;
}

bool pointInPolygon(const std::int32_t* xs, const std::int32_t* ys, std::uint32_t count, std::int32_t x,
                    std::int32_t y) {
    if (count < 2) return false;
    bool inside = false;
    // k trails j and starts at the last point, so the closing edge is tested first.
    for (std::uint32_t j = 0, k = count - 1; j < count; k = j++) {
        const std::int64_t yj = ys[j], yk = ys[k];
        // An end exactly at y counts as not above, so a corner on the scan line is not crossed
        // twice by a passing outline. Horizontal edges drop out here, which keeps d from being 0.
        if ((yj > y) == (yk > y)) continue;
        // x < xj + (xk - xj) (y - yj) / (yk - yj), without the division.
        const std::int64_t d = yk - yj;
        // Differences of 32-bit values need 33 bits, so their product can exceed 64.
        const __int128 lhs = static_cast<__int128>(std::int64_t{x} - xs[j]) * d;
        const __int128 rhs = static_cast<__int128>(std::int64_t{xs[k]} - xs[j]) * (std::int64_t{y} - yj);
        // Multiplying by a negative d turns the comparison round. For (5, 5) and the edge from
        // (10, 10) to (10, 0), d = -10, lhs = 50 and rhs = 0, so the edge counts.
        if (d > 0 ? lhs < rhs : lhs > rhs) inside = !inside;
    }
    return inside;
}
