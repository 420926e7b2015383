#pragma once
// Small algebra and numeric helpers of the QX library: 3x3 float matrices
// (row-major), 2- and 3-vectors, tolerant comparisons, clamps and the
// saturating float-to-integer casts (rounding half away from zero).

#include <cstddef>
#include <cstdint>

namespace QXUT {

struct QXVec2 {
    float x = 0, y = 0;
};
struct QXVec3 {
    float x = 0, y = 0, z = 0;
};
struct QXMat33 {
    float m[3][3] = {};
};

void mulMat33(QXMat33& out, const QXMat33& a, const QXMat33& b);
void mulMat33Vec3(QXVec3& out, const QXMat33& m, const QXVec3& v);
// m is a row-major 4x4 matrix; the divisor (row 3 applied to (p, 1)) is not checked.
void transformPoint44(QXVec3& out, const float m[16], const QXVec3& p);
QXVec2 sub2(const QXVec2& a, const QXVec2& b);
QXVec3 sub3(const QXVec3& a, const QXVec3& b);
QXVec3 add3(const QXVec3& a, const QXVec3& b);
float detMat33(const QXMat33& m);
// Adjugate over determinant; callers test the determinant first.
void invMat33(QXMat33& out, const QXMat33& m);
void transposeMat33(QXMat33& out, const QXMat33& m);
QXMat33 identityMat33();
// out = Rz(c) * Ry(b) * Rx(a).
void rotationFromEulerAngles(QXMat33& out, double a, double b, double c);

bool approxEqualF(float a, float b);
bool approxEqualD(double a, double b);
inline bool notApproxEqualF(float a, float b) { return !approxEqualF(a, b); }
inline bool notApproxEqualD(double a, double b) { return !approxEqualD(a, b); }
bool nearZeroF(float x);
inline bool notNearZeroF(float x) { return !nearZeroF(x); }

inline std::int32_t absInt(std::int32_t v) { return v < 0 ? -v : v; }
inline float absFloat(float v) { return v < 0 ? -v : v; }
inline std::int32_t clampInt(std::int32_t lo, std::int32_t v, std::int32_t hi) { return v < lo ? lo : (v < hi ? v : hi); }
inline float clampFloat(float lo, float v, float hi) { return v < lo ? lo : (v < hi ? v : hi); }

// Plain block operations on byte ranges.
void fillBytes(void* destination, std::uint8_t value, std::size_t count);
void copyBytes(void* destination, const void* source, std::size_t count);

[[nodiscard]] std::uint8_t saturateRoundUInt8(float x);
[[nodiscard]] std::int8_t saturateRoundInt8(float x);
[[nodiscard]] std::uint16_t saturateRoundUInt16(float x);
[[nodiscard]] std::int16_t saturateRoundInt16(float x);
[[nodiscard]] std::uint32_t saturateRoundUInt32(float x);
[[nodiscard]] std::int32_t saturateRoundInt32(float x);

}  // namespace QXUT
