/*
 * Implements the 3 x 2 matrix operations on six stored REAL values, and the double-precision
 * Affine and rounding used with them. Each building operation forms its own small matrix and hands
 * it to combine(), which multiplies in double and rounds back to REAL once. Arguments are checked
 * before the matrix is touched, so a rejected call leaves the elements as they were. Point
 * transforms go through Affine, while vector transforms use the four linear elements directly.
 */
#include "platform/gdiplus/geometry/matrix.h"

#include <cmath>
#include <limits>
#include <new>
#include <numbers>

namespace Gdiplus {

namespace {

// a x b in the row-vector convention (a applies first).
void product(const double* a, const double* b, double* out) {
    // The third column is implied as (0, 0, 1), so a's offset passes through b's linear part
    // before b's offset is added. A translation by 10 followed by a scale of 2 gives dx = 10 * 2 +
    // 0 = 20.
    out[0] = a[0] * b[0] + a[1] * b[2];
    out[1] = a[0] * b[1] + a[1] * b[3];
    out[2] = a[2] * b[0] + a[3] * b[2];
    out[3] = a[2] * b[1] + a[3] * b[3];
    out[4] = a[4] * b[0] + a[5] * b[2] + b[4];
    out[5] = a[4] * b[1] + a[5] * b[3] + b[5];
}

bool finite(std::initializer_list<REAL> values) {
    for (REAL v : values) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

// Exact values at multiples of 90 degrees.
void sinCos(double degrees, double& s, double& c) {
    // fmod keeps the sign, so negative angles are lifted into one turn: -90 becomes 270 and meets
    // an exact case below.
    double turns = std::fmod(degrees, 360.0);
    if (turns < 0) turns += 360.0;
    // std::sin and std::cos of a rounded pi leave tiny residues; fixed values keep right-angle
    // rotations free of them.
    if (turns == 0) { s = 0; c = 1; return; }
    if (turns == 90) { s = 1; c = 0; return; }
    if (turns == 180) { s = 0; c = -1; return; }
    if (turns == 270) { s = -1; c = 0; return; }
    double r = degrees * std::numbers::pi / 180.0;
    s = std::sin(r);
    c = std::cos(r);
}

}  // namespace

// Returns null when memory runs out.
Matrix* Matrix::Clone() const { return new (std::nothrow) Matrix(m_[0], m_[1], m_[2], m_[3], m_[4], m_[5]); }

Status Matrix::GetElements(REAL* m) const {
    if (m == nullptr) return keep(InvalidParameter);
    for (int i = 0; i < 6; ++i) m[i] = m_[i];
    return Ok;
}

Status Matrix::SetElements(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy) {
    m_[0] = m11;
    m_[1] = m12;
    m_[2] = m21;
    m_[3] = m22;
    m_[4] = dx;
    m_[5] = dy;
    return Ok;
}

Status Matrix::Reset() { return SetElements(1, 0, 0, 1, 0, 0); }

void Matrix::combine(const REAL* other, MatrixOrder order) {
    double a[6], b[6], out[6];
    for (int i = 0; i < 6; ++i) {
        // The left factor reaches the point first, so the new operation goes into a for prepend
        // and into b for append. Both operands are copied before m_ is written, so other may point
        // at this matrix's own elements.
        a[i] = order == MatrixOrderPrepend ? other[i] : m_[i];
        b[i] = order == MatrixOrderPrepend ? m_[i] : other[i];
    }
    product(a, b, out);
    for (int i = 0; i < 6; ++i) m_[i] = static_cast<REAL>(out[i]);
}

Status Matrix::Multiply(const Matrix* other, MatrixOrder order) {
    if (other == nullptr || (order != MatrixOrderPrepend && order != MatrixOrderAppend)) return keep(InvalidParameter);
    REAL copy[6];
    for (int i = 0; i < 6; ++i) copy[i] = other->m_[i];
    combine(copy, order);
    return Ok;
}

Status Matrix::Translate(REAL dx, REAL dy, MatrixOrder order) {
    if (!finite({dx, dy}) || (order != MatrixOrderPrepend && order != MatrixOrderAppend)) return keep(InvalidParameter);
    const REAL t[6] = {1, 0, 0, 1, dx, dy};
    combine(t, order);
    return Ok;
}

Status Matrix::Scale(REAL sx, REAL sy, MatrixOrder order) {
    if (!finite({sx, sy}) || (order != MatrixOrderPrepend && order != MatrixOrderAppend)) return keep(InvalidParameter);
    const REAL s[6] = {sx, 0, 0, sy, 0, 0};
    combine(s, order);
    return Ok;
}

Status Matrix::Rotate(REAL angle, MatrixOrder order) {
    if (!finite({angle}) || (order != MatrixOrderPrepend && order != MatrixOrderAppend)) return keep(InvalidParameter);
    double s, c;
    sinCos(angle, s, c);
    // At 90 degrees s = 1 and c = 0, so the point (1, 0) becomes (0, 1), which is downwards on a
    // y-down screen.
    const REAL r[6] = {static_cast<REAL>(c), static_cast<REAL>(s), static_cast<REAL>(-s), static_cast<REAL>(c), 0, 0};
    combine(r, order);
    return Ok;
}

Status Matrix::RotateAt(REAL angle, const PointF& centre, MatrixOrder order) {
    if (!finite({angle, centre.X, centre.Y}) || (order != MatrixOrderPrepend && order != MatrixOrderAppend)) {
        return keep(InvalidParameter);
    }
    // Move the centre to the origin, rotate, move back: as one operation.
    Matrix op;
    // These three steps are appended whatever order the caller chose; order only places the
    // finished op. With centre (10, 0) and 180 degrees, x = 12 goes to 2, then -2, then 8.
    op.Translate(-centre.X, -centre.Y, MatrixOrderAppend);
    op.Rotate(angle, MatrixOrderAppend);
    op.Translate(centre.X, centre.Y, MatrixOrderAppend);
    combine(op.m_, order);
    return Ok;
}

Status Matrix::Shear(REAL shearX, REAL shearY, MatrixOrder order) {
    if (!finite({shearX, shearY}) || (order != MatrixOrderPrepend && order != MatrixOrderAppend)) {
        return keep(InvalidParameter);
    }
    // x' = x + y * shearX and y' = y + x * shearY, which is why shearY comes before shearX in the
    // array.
    const REAL s[6] = {1, shearY, shearX, 1, 0, 0};
    combine(s, order);
    return Ok;
}

Status Matrix::Invert() {
    double m11 = m_[0], m12 = m_[1], m21 = m_[2], m22 = m_[3], dx = m_[4], dy = m_[5];
    double det = m11 * m22 - m12 * m21;
    // Must come before the divisions: a zero or non-finite determinant would spoil the elements.
    if (!IsInvertible()) return keep(InvalidParameter);
    double i11 = m22 / det, i12 = -m12 / det, i21 = -m21 / det, i22 = m11 / det;
    // The inverse offset is the old one sent through the inverse linear part and negated. For
    // scale 2 and dx 10, i11 is 0.5 and idx is -5, so x = 1 maps to 12 and back to 12 * 0.5 - 5 =
    // 1.
    double idx = -(dx * i11 + dy * i21);
    double idy = -(dx * i12 + dy * i22);
    SetElements(static_cast<REAL>(i11), static_cast<REAL>(i12), static_cast<REAL>(i21), static_cast<REAL>(i22),
                static_cast<REAL>(idx), static_cast<REAL>(idy));
    return Ok;
}

Status Matrix::TransformPoints(PointF* points, INT count) const {
    // A count of zero is an error too, so callers with possibly empty arrays must test first, as
    // GraphicsPath::Transform does.
    if (points == nullptr || count <= 0) return keep(InvalidParameter);
    plat::gdi::Affine a = plat::gdi::Affine::of(*this);
    for (INT i = 0; i < count; ++i) {
        // Both coordinates are read before either is written, since the new Y still needs the old
        // X.
        double x = points[i].X, y = points[i].Y;
        points[i].X = static_cast<REAL>(a.x(x, y));
        points[i].Y = static_cast<REAL>(a.y(x, y));
    }
    return Ok;
}

Status Matrix::TransformPoints(Point* points, INT count) const {
    if (points == nullptr || count <= 0) return keep(InvalidParameter);
    plat::gdi::Affine a = plat::gdi::Affine::of(*this);
    for (INT i = 0; i < count; ++i) {
        double x = points[i].X, y = points[i].Y;
        points[i].X = plat::gdi::roundHalfUp(a.x(x, y));
        points[i].Y = plat::gdi::roundHalfUp(a.y(x, y));
    }
    return Ok;
}

Status Matrix::TransformVectors(PointF* points, INT count) const {
    if (points == nullptr || count <= 0) return keep(InvalidParameter);
    for (INT i = 0; i < count; ++i) {
        double x = points[i].X, y = points[i].Y;
        points[i].X = static_cast<REAL>(x * m_[0] + y * m_[2]);
        points[i].Y = static_cast<REAL>(x * m_[1] + y * m_[3]);
    }
    return Ok;
}

Status Matrix::TransformVectors(Point* points, INT count) const {
    if (points == nullptr || count <= 0) return keep(InvalidParameter);
    for (INT i = 0; i < count; ++i) {
        double x = points[i].X, y = points[i].Y;
        points[i].X = plat::gdi::roundHalfUp(x * m_[0] + y * m_[2]);
        points[i].Y = plat::gdi::roundHalfUp(x * m_[1] + y * m_[3]);
    }
    return Ok;
}

BOOL Matrix::IsInvertible() const {
    // Widened before multiplying, because float products could underflow: a scale of 1e-30 on both
    // axes has determinant 1e-60, which double still holds. There is no tolerance, so a tiny
    // determinant counts as invertible.
    double det = static_cast<double>(m_[0]) * m_[3] - static_cast<double>(m_[1]) * m_[2];
    return std::isfinite(det) && det != 0.0;
}

BOOL Matrix::IsIdentity() const {
    return m_[0] == 1 && m_[1] == 0 && m_[2] == 0 && m_[3] == 1 && m_[4] == 0 && m_[5] == 0;
}

BOOL Matrix::Equals(const Matrix* other) const {
    if (other == nullptr) return FALSE;
    for (int i = 0; i < 6; ++i) {
        // Compared exactly, without tolerance; a NaN element makes a matrix unequal even to
        // itself.
        if (m_[i] != other->m_[i]) return FALSE;
    }
    return TRUE;
}

}  // namespace Gdiplus

namespace plat::gdi {

Affine Affine::of(const Gdiplus::Matrix& m) {
    const Gdiplus::REAL* e = m.elements();
    return {e[0], e[1], e[2], e[3], e[4], e[5]};
}

double Affine::axisScale() const {
    // Row one is the image of the unit x axis and row two that of the unit y axis, so a scale by 2
    // and 3 gives 3.
    return std::max(std::hypot(m11, m12), std::hypot(m21, m22));
}

INT roundHalfUp(double v) {
    // Halves go towards positive infinity: 2.5 gives 3 and -2.5 gives -2.
    double r = std::floor(v + 0.5);
    // The negated comparison also catches NaN, which ends up as the smallest INT. Casting NaN or
    // an out-of-range double to INT would be undefined.
    if (!(r >= std::numeric_limits<INT>::min())) return std::numeric_limits<INT>::min();
    if (r > std::numeric_limits<INT>::max()) return std::numeric_limits<INT>::max();
    return static_cast<INT>(r);
}

}  // namespace plat::gdi
