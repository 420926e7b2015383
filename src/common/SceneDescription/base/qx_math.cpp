/*
 * Computes small matrix and vector results component by component, compares floats with a
 * tolerance and rounds them to integers with saturation. Functions that write through out first
 * build the result in a local, so out may be the same object as an input. No divisor is tested
 * here: a zero determinant or a zero w gives infinities or NaN, not an error.
 */
#include "common/SceneDescription/base/qx_math.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace QXUT {

void mulMat33(QXMat33& out, const QXMat33& a, const QXMat33& b) {
    QXMat33 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    out = r;
}

void mulMat33Vec3(QXVec3& out, const QXMat33& m, const QXVec3& v) {
    QXVec3 r{m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z, m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
             m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z};
    out = r;
}

void transformPoint44(QXVec3& out, const float m[16], const QXVec3& p) {
    float w = m[12] * p.x + m[13] * p.y + m[14] * p.z + m[15];
    QXVec3 r{(m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3]) / w, (m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7]) / w,
             (m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]) / w};
    out = r;
}

QXVec2 sub2(const QXVec2& a, const QXVec2& b) { return {a.x - b.x, a.y - b.y}; }
QXVec3 sub3(const QXVec3& a, const QXVec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
QXVec3 add3(const QXVec3& a, const QXVec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// Expansion along row 0. A matrix with 2, 3 and 4 on the diagonal and zeros elsewhere gives 2 * (3
// * 4 - 0) = 24.
float detMat33(const QXMat33& a) {
    const auto& m = a.m;
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

void invMat33(QXMat33& out, const QXMat33& a) {
    const auto& m = a.m;
    float d = detMat33(a);
    QXMat33 r;
    r.m[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / d;
    // The indices are those of the transposed cofactors: the entry at row 0, column 1 comes from
    // the minor that leaves out row 1 and column 0. Swapping them would give the inverse's
    // transpose.
    r.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / d;
    r.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / d;
    r.m[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / d;
    r.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / d;
    r.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / d;
    r.m[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / d;
    r.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / d;
    r.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / d;
    out = r;
}

void transposeMat33(QXMat33& out, const QXMat33& a) {
    QXMat33 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = a.m[j][i];
    out = r;
}

QXMat33 identityMat33() {
    QXMat33 r;
    r.m[0][0] = r.m[1][1] = r.m[2][2] = 1;
    return r;
}

// Angles are in radians. The products are formed in double and narrowed once at the end. With a =
// pi/2 and b = c = 0, the y axis turns onto the z axis.
void rotationFromEulerAngles(QXMat33& out, double a, double b, double c) {
    double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b), cc = std::cos(c), sc = std::sin(c);
    double r[3][3] = {{cc * cb, cc * sb * sa - sc * ca, cc * sb * ca + sc * sa},
                      {sc * cb, sc * sb * sa + cc * ca, sc * sb * ca - cc * sa},
                      {-sb, cb * sa, cb * ca}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out.m[i][j] = static_cast<float>(r[i][j]);
}

// The tolerance is absolute up to magnitude 1 and relative above it. Near 1000 it is about
// 0.00012, so neighbouring floats there, 0.00006 apart, still compare equal. A NaN operand makes
// the difference NaN and the result false.
bool approxEqualF(float a, float b) {
    float m = std::fmax(std::fabs(a), std::fabs(b));
    float d = std::fabs(a - b);
    return m <= 1 ? d < FLT_EPSILON : d < m * FLT_EPSILON;
}

bool approxEqualD(double a, double b) {
    double m = std::fmax(std::fabs(a), std::fabs(b));
    double d = std::fabs(a - b);
    return m <= 1 ? d < DBL_EPSILON : d < m * DBL_EPSILON;
}

bool nearZeroF(float x) { return std::fabs(x) < FLT_EPSILON; }

void fillBytes(void* destination, std::uint8_t value, std::size_t count) {
    // The count test lets a null pointer go with an empty range, which memset and memmove do not
    // allow even for zero bytes.
    if (count) std::memset(destination, value, count);
}

void copyBytes(void* destination, const void* source, std::size_t count) {
    // memmove, so the two ranges may overlap.
    if (count) std::memmove(destination, source, count);
}

namespace {
// Half away from zero; NaN and values beyond the range saturate.
template <class T>
T saturateSigned(float x) {
    constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
    constexpr double hi = static_cast<double>(std::numeric_limits<T>::max());
    if (std::isnan(x)) return std::numeric_limits<T>::min();
    // The sum is formed in double, which holds the 32-bit limits exactly where float does not. 2.5
    // becomes 3 and -2.5 becomes -3.
    double r = x > 0 ? std::trunc(double{x} + 0.5) : std::trunc(double{x} - 0.5);
    // The limits are compared before the cast, because converting an out-of-range value to an
    // integer is undefined.
    if (r >= hi) return std::numeric_limits<T>::max();
    if (r <= lo) return std::numeric_limits<T>::min();
    return static_cast<T>(r);
}
template <class T>
T saturateUnsigned(float x) {
    constexpr double hi = static_cast<double>(std::numeric_limits<T>::max());
    // The negated test also catches NaN, so NaN, zero and negative values give 0. For eight bits,
    // 254.5 gives 255 and so does 300.
    if (!(x > 0)) return 0;
    double r = std::trunc(double{x} + 0.5);
    if (r >= hi) return std::numeric_limits<T>::max();
    return static_cast<T>(r);
}
}  // namespace

std::uint8_t saturateRoundUInt8(float x) { return saturateUnsigned<std::uint8_t>(x); }
std::int8_t saturateRoundInt8(float x) { return saturateSigned<std::int8_t>(x); }
std::uint16_t saturateRoundUInt16(float x) { return saturateUnsigned<std::uint16_t>(x); }
std::int16_t saturateRoundInt16(float x) { return saturateSigned<std::int16_t>(x); }
std::uint32_t saturateRoundUInt32(float x) { return saturateUnsigned<std::uint32_t>(x); }
std::int32_t saturateRoundInt32(float x) { return saturateSigned<std::int32_t>(x); }

}  // namespace QXUT
