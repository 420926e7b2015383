#pragma once
// The 3 x 2 affine matrix of GDI+ in the row-vector convention: a point
// becomes p x M, so x' = x m11 + y m21 + dx and y' = x m12 + y m22 + dy.
// Prepend puts a new operation before the matrix (it applies to the point
// first), Append after it.

#include "platform/gdiplus/types/types.h"

namespace Gdiplus {

class Matrix : public plat::gdi::LastStatus {
public:
    Matrix() = default;
    Matrix(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy) : m_{m11, m12, m21, m22, dx, dy} {}
    Matrix(const Matrix&) = delete;
    Matrix& operator=(const Matrix&) = delete;
    // A copy the caller deletes.
    Matrix* Clone() const;

    // m11, m12, m21, m22, dx, dy.
    Status GetElements(REAL* m) const;
    Status SetElements(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy);
    REAL OffsetX() const { return m_[4]; }
    REAL OffsetY() const { return m_[5]; }

    Status Reset();
    Status Multiply(const Matrix* other, MatrixOrder order = MatrixOrderPrepend);
    Status Translate(REAL dx, REAL dy, MatrixOrder order = MatrixOrderPrepend);
    Status Scale(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend);
    // Degrees, clockwise on the y-down screen.
    Status Rotate(REAL angle, MatrixOrder order = MatrixOrderPrepend);
    Status RotateAt(REAL angle, const PointF& centre, MatrixOrder order = MatrixOrderPrepend);
    Status Shear(REAL shearX, REAL shearY, MatrixOrder order = MatrixOrderPrepend);
    // InvalidParameter (and no change) when the matrix has no inverse.
    Status Invert();

    // Points in float; integer points rounded to nearest, halves up
    // (floor(v + 0.5)).
    Status TransformPoints(PointF* points, INT count = 1) const;
    Status TransformPoints(Point* points, INT count = 1) const;
    // Without the translation.
    Status TransformVectors(PointF* points, INT count = 1) const;
    Status TransformVectors(Point* points, INT count = 1) const;

    BOOL IsInvertible() const;
    BOOL IsIdentity() const;
    BOOL Equals(const Matrix* other) const;

    const REAL* elements() const { return m_; }

private:
    void combine(const REAL* other, MatrixOrder order);
    REAL m_[6] = {1, 0, 0, 1, 0, 0};
};

}  // namespace Gdiplus

namespace plat::gdi {

// A matrix in double precision for the drawing code.
struct Affine {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
    static Affine of(const Gdiplus::Matrix& m);
    double x(double px, double py) const { return px * m11 + py * m21 + dx; }
    double y(double px, double py) const { return px * m12 + py * m22 + dy; }
    // The larger of the lengths the matrix gives the two unit axes: what a
    // pen width is scaled by.
    double axisScale() const;
};

// floor(v + 0.5) into the INT range.
INT roundHalfUp(double v);

}  // namespace plat::gdi
