/*
 * Supplies the plain data that the GDI+ classes pass around: numbered enumerations, a packed
 * colour, and integer and float geometry. Points and sizes feed one rectangle template, which is
 * instantiated once for INT and once for REAL, so both kinds follow the same edge rules. The
 * geometry works on bare numbers without range checks, and a rectangle may hold a negative width
 * or height until a caller asks whether it has area. LastStatus is the one stateful piece: derived
 * objects pass their results through it, and reading the stored status clears it.
 */
#pragma once
// The GDI+ value types: status codes, the enumerations, colours, points,
// sizes and rectangles. Plain C++ with no drawing behind it, so interfaces
// that only pass these values can include this header alone.

#include "platform/win32/base/types.h"

#include <algorithm>
#include <cstdint>

// Class ids name image encoders.
struct CLSID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
// Compares field by field, with all eight bytes of Data4, so two ids are equal only when all 16
// bytes agree.
inline bool operator==(const CLSID& a, const CLSID& b) {
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 && std::equal(a.Data4, a.Data4 + 8, b.Data4);
}

namespace Gdiplus {

using REAL = float;
using ARGB = DWORD;
using PixelFormat = INT;

// Every enumeration holds any int, so a value outside it can be passed in
// and refused.
enum Status : int {
    // Has to stay 0 and the only success value: LastStatus treats everything else as a failure
    // worth storing.
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
    FontFamilyNotFound = 14,
    FontStyleNotFound = 15,
    NotTrueTypeFont = 16,
    UnsupportedGdiplusVersion = 17,
    GdiplusNotInitialized = 18,
};

enum CompositingMode : int { CompositingModeSourceOver = 0, CompositingModeSourceCopy = 1 };

enum SmoothingMode : int {
    SmoothingModeInvalid = -1,
    SmoothingModeDefault = 0,
    SmoothingModeHighSpeed = 1,
    SmoothingModeHighQuality = 2,
    SmoothingModeNone = 3,
    SmoothingModeAntiAlias = 4,
};

enum CombineMode : int {
    CombineModeReplace = 0,
    CombineModeIntersect = 1,
    CombineModeUnion = 2,
    CombineModeXor = 3,
    // Exclude keeps the existing area minus the new one; Complement is the reverse, the new area
    // minus the existing one. Swapping the two operands therefore turns one into the other.
    CombineModeExclude = 4,
    CombineModeComplement = 5,
};

// Prepend makes the new transform act on a point before the existing one, Append after it. The two
// differ as soon as a scale meets a translation: x = 1 scaled by 2 and then moved by 10 gives 12,
// moved first it gives 22.
enum MatrixOrder : int { MatrixOrderPrepend = 0, MatrixOrderAppend = 1 };

enum CoordinateSpace : int { CoordinateSpaceWorld = 0, CoordinateSpacePage = 1, CoordinateSpaceDevice = 2 };

// Alternate counts crossings, so an area enclosed twice becomes a hole. Winding adds up
// directions, so the same area stays filled when both outlines run the same way round.
enum FillMode : int { FillModeAlternate = 0, FillModeWinding = 1 };

enum Unit : int {
    UnitWorld = 0,
    UnitDisplay = 1,
    UnitPixel = 2,
    UnitPoint = 3,
    UnitInch = 4,
    UnitDocument = 5,
    UnitMillimeter = 6,
};

// Styles are bits to be combined with |: bold and italic is 1 | 2 = 3, and a bold underlined font
// is 1 | 4 = 5. Test single bits rather than comparing the whole value.
enum FontStyle : int {
    FontStyleRegular = 0,
    FontStyleBold = 1,
    FontStyleItalic = 2,
    FontStyleBoldItalic = 3,
    FontStyleUnderline = 4,
    FontStyleStrikeout = 8,
};

enum HatchStyle : int {
    HatchStyleHorizontal = 0,
    HatchStyleVertical = 1,
    HatchStyleForwardDiagonal = 2,
    HatchStyleBackwardDiagonal = 3,
    HatchStyleCross = 4,
    HatchStyleDiagonalCross = 5,
    HatchStyle05Percent = 6,
    HatchStyle10Percent = 7,
    HatchStyle20Percent = 8,
    HatchStyle25Percent = 9,
    HatchStyle30Percent = 10,
    HatchStyle40Percent = 11,
    HatchStyle50Percent = 12,
    HatchStyle60Percent = 13,
    HatchStyle70Percent = 14,
    HatchStyle75Percent = 15,
    HatchStyle80Percent = 16,
    HatchStyle90Percent = 17,
    HatchStyleLightDownwardDiagonal = 18,
};

enum PathPointType : int {
    PathPointTypeStart = 0,
    PathPointTypeLine = 1,
    PathPointTypeBezier = 3,
    // Separates the kind of point from the flag bits above it. A line point that ends a closed
    // figure is 0x81: 0x81 & 7 = 1 gives the line, 0x81 & 0x80 gives the closing flag.
    PathPointTypePathTypeMask = 7,
    PathPointTypeDashMode = 0x10,
    PathPointTypePathMarker = 0x20,
    PathPointTypeCloseSubpath = 0x80,
};

enum DashStyle : int {
    DashStyleSolid = 0,
    DashStyleDash = 1,
    DashStyleDot = 2,
    DashStyleDashDot = 3,
    DashStyleDashDotDot = 4,
    DashStyleCustom = 5,
};

enum LineCap : int { LineCapFlat = 0, LineCapSquare = 1, LineCapRound = 2, LineCapTriangle = 3 };
// There is no value 1, because the numbers match those of LineCap, where 1 is the square cap.
enum DashCap : int { DashCapFlat = 0, DashCapRound = 2, DashCapTriangle = 3 };
enum LineJoin : int { LineJoinMiter = 0, LineJoinBevel = 1, LineJoinRound = 2, LineJoinMiterClipped = 3 };

enum InterpolationMode : int {
    InterpolationModeInvalid = -1,
    InterpolationModeDefault = 0,
    InterpolationModeLowQuality = 1,
    InterpolationModeHighQuality = 2,
    InterpolationModeBilinear = 3,
    InterpolationModeBicubic = 4,
    InterpolationModeNearestNeighbor = 5,
    InterpolationModeHighQualityBilinear = 6,
    InterpolationModeHighQualityBicubic = 7,
};

// Bits 8 to 15 of each format hold its bits per pixel, which GetPixelFormatSize extracts:
// 0x00021808 gives 0x18 = 24 and 0x0026200A gives 0x20 = 32. A format added here must keep that
// field right.
inline constexpr PixelFormat PixelFormat24bppRGB = 0x00021808;
inline constexpr PixelFormat PixelFormat32bppRGB = 0x00022009;
inline constexpr PixelFormat PixelFormat32bppARGB = 0x0026200A;
inline constexpr PixelFormat PixelFormat32bppPARGB = 0x000E200B;
// Bits per pixel of a format.
constexpr UINT GetPixelFormatSize(PixelFormat format) { return (static_cast<UINT>(format) >> 8) & 0xFF; }

// These are bits as well: a lock for both reading and writing is 1 | 2 = 3.
enum ImageLockMode : int { ImageLockModeRead = 1, ImageLockModeWrite = 2, ImageLockModeUserInputBuf = 4 };

enum ImageType : int { ImageTypeUnknown = 0, ImageTypeBitmap = 1, ImageTypeMetafile = 2 };

enum BrushType : int {
    BrushTypeSolidColor = 0,
    BrushTypeHatchFill = 1,
    BrushTypeTextureFill = 2,
    BrushTypePathGradient = 3,
    BrushTypeLinearGradient = 4,
};

enum PenType : int { PenTypeSolidColor = 0, PenTypeHatchFill = 1 };

// ---- Colour ------------------------------------------------------------------
// 0xAARRGGBB, not premultiplied.
class Color {
public:
    Color() = default;
    // Not explicit, so a bare ARGB number converts to a colour. The alpha must be part of it:
    // 0x00FF0000 is a fully transparent red, whereas the three-byte constructor below fills in
    // 255.
    Color(ARGB argb) : argb_(argb) {}
    Color(BYTE r, BYTE g, BYTE b) : argb_(MakeARGB(255, r, g, b)) {}
    Color(BYTE a, BYTE r, BYTE g, BYTE b) : argb_(MakeARGB(a, r, g, b)) {}

    static constexpr ARGB MakeARGB(BYTE a, BYTE r, BYTE g, BYTE b) {
        // Each byte is widened to ARGB before the shift. A plain BYTE would be promoted to signed
        // int, and an alpha of 128 or more shifted by 24 does not fit there. Example: (255, 0x12,
        // 0x34, 0x56) gives 0xFF123456.
        return (ARGB{a} << 24) | (ARGB{r} << 16) | (ARGB{g} << 8) | ARGB{b};
    }

    ARGB GetValue() const { return argb_; }
    void SetValue(ARGB argb) { argb_ = argb; }
    BYTE GetA() const { return static_cast<BYTE>(argb_ >> 24); }
    // The cast keeps just the low eight bits, so no mask is needed: 0x80FF4020 >> 16 is 0x80FF,
    // and the BYTE is 0xFF.
    BYTE GetR() const { return static_cast<BYTE>(argb_ >> 16); }
    BYTE GetG() const { return static_cast<BYTE>(argb_ >> 8); }
    BYTE GetB() const { return static_cast<BYTE>(argb_); }
    BYTE GetAlpha() const { return GetA(); }
    BYTE GetRed() const { return GetR(); }
    BYTE GetGreen() const { return GetG(); }
    BYTE GetBlue() const { return GetB(); }
    // 0x00BBGGRR; alpha is dropped.
    COLORREF ToCOLORREF() const { return RGB(GetR(), GetG(), GetB()); }
    // Opaque colour of a COLORREF.
    void SetFromCOLORREF(COLORREF rgb) { argb_ = MakeARGB(255, GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)); }

private:
    // A default colour is opaque black, not transparent.
    ARGB argb_ = 0xFF000000;
};

// ---- Points and sizes ----------------------------------------------------------
class Point {
public:
    Point() = default;
    Point(INT x, INT y) : X(x), Y(y) {}
    Point operator+(const Point& o) const { return {X + o.X, Y + o.Y}; }
    Point operator-(const Point& o) const { return {X - o.X, Y - o.Y}; }
    BOOL Equals(const Point& o) const { return X == o.X && Y == o.Y; }
    INT X = 0;
    INT Y = 0;
};

class PointF {
public:
    PointF() = default;
    PointF(REAL x, REAL y) : X(x), Y(y) {}
    // Implicit, so integer points can be passed where float points are expected. A REAL holds
    // integers exactly up to 16777216 in magnitude; larger coordinates may be rounded.
    PointF(const Point& p) : X(static_cast<REAL>(p.X)), Y(static_cast<REAL>(p.Y)) {}
    PointF operator+(const PointF& o) const { return {X + o.X, Y + o.Y}; }
    PointF operator-(const PointF& o) const { return {X - o.X, Y - o.Y}; }
    // An exact comparison without tolerance: coordinates that come from different calculations can
    // differ in the last bit and compare unequal.
    BOOL Equals(const PointF& o) const { return X == o.X && Y == o.Y; }
    REAL X = 0;
    REAL Y = 0;
};

class Size {
public:
    Size() = default;
    Size(INT width, INT height) : Width(width), Height(height) {}
    // Empty only when both sides are 0; a size of 0 by 5 is not. This is a narrower test than
    // IsEmptyArea of a rectangle, which one side of 0 satisfies.
    BOOL Empty() const { return Width == 0 && Height == 0; }
    BOOL Equals(const Size& o) const { return Width == o.Width && Height == o.Height; }
    INT Width = 0;
    INT Height = 0;
};

class SizeF {
public:
    SizeF() = default;
    SizeF(REAL width, REAL height) : Width(width), Height(height) {}
    BOOL Empty() const { return Width == 0 && Height == 0; }
    BOOL Equals(const SizeF& o) const { return Width == o.Width && Height == o.Height; }
    REAL Width = 0;
    REAL Height = 0;
};

// ---- Rectangles ------------------------------------------------------------------
// {X, Y, Width, Height}; Right = X + Width and Bottom = Y + Height lie outside.
template <typename T, typename PointT, typename SizeT>
class BasicRect {
public:
    BasicRect() = default;
    BasicRect(T x, T y, T width, T height) : X(x), Y(y), Width(width), Height(height) {}
    BasicRect(const PointT& location, const SizeT& size)
        : X(location.X), Y(location.Y), Width(size.Width), Height(size.Height) {}

    T GetLeft() const { return X; }
    T GetTop() const { return Y; }
    T GetRight() const { return X + Width; }
    T GetBottom() const { return Y + Height; }
    // The three getters with an out pointer write through it unchecked, so it must not be null.
    void GetLocation(PointT* point) const { *point = PointT(X, Y); }
    void GetSize(SizeT* size) const { *size = SizeT(Width, Height); }
    void GetBounds(BasicRect* rect) const { *rect = *this; }
    // The copy comes from new and belongs to the caller, who has to delete it.
    BasicRect* Clone() const { return new BasicRect(*this); }

    // Negative sides count as empty too; Intersect relies on this to recognise rectangles that lie
    // apart.
    BOOL IsEmptyArea() const { return Width <= 0 || Height <= 0; }
    BOOL Equals(const BasicRect& o) const {
        return X == o.X && Y == o.Y && Width == o.Width && Height == o.Height;
    }
    // Left and top edges are inside, right and bottom edges are not: {0, 0, 10, 10} holds (9, 9)
    // but not (10, 10). Adjoining rectangles therefore never both claim a point on their common
    // edge.
    BOOL Contains(T x, T y) const { return x >= X && x < X + Width && y >= Y && y < Y + Height; }
    BOOL Contains(const PointT& p) const { return Contains(p.X, p.Y); }
    // Shared edges are allowed here, so a rectangle contains itself.
    BOOL Contains(const BasicRect& r) const {
        return X <= r.X && r.GetRight() <= GetRight() && Y <= r.Y && r.GetBottom() <= GetBottom();
    }
    BOOL IntersectsWith(const BasicRect& r) const {
        // The comparisons are strict, so rectangles that merely touch do not intersect: one
        // spanning 0 to 10 and one spanning 10 to 20 fail on 10 > 10.
        return GetLeft() < r.GetRight() && GetTop() < r.GetBottom() && GetRight() > r.GetLeft() &&
               GetBottom() > r.GetTop();
    }

    // Moves all four edges outwards, hence twice the amount on the sides: {10, 10, 20, 20}
    // inflated by (5, 5) becomes {5, 5, 30, 30}. Negative amounts shrink it, and nothing stops the
    // sides from falling below 0.
    void Inflate(T dx, T dy) {
        X -= dx;
        Y -= dy;
        Width += 2 * dx;
        Height += 2 * dy;
    }
    void Inflate(const PointT& p) { Inflate(p.X, p.Y); }
    void Offset(T dx, T dy) {
        X += dx;
        Y += dy;
    }
    void Offset(const PointT& p) { Offset(p.X, p.Y); }

    // The common part; FALSE (and an empty c) when they do not overlap.
    static BOOL Intersect(BasicRect& c, const BasicRect& a, const BasicRect& b) {
        // All four edges are computed before c is written, because c may be the same object as a
        // or b. {0, 0, 10, 10} with {6, 6, 10, 10} gives {6, 6, 4, 4}. With {20, 0, 5, 10}
        // instead, right is 10 and left is 20, so the width is -10 and the result FALSE.
        T right = std::min(a.GetRight(), b.GetRight());
        T bottom = std::min(a.GetBottom(), b.GetBottom());
        T left = std::max(a.GetLeft(), b.GetLeft());
        T top = std::max(a.GetTop(), b.GetTop());
        c.X = left;
        c.Y = top;
        c.Width = right - left;
        c.Height = bottom - top;
        return !c.IsEmptyArea();
    }
    // Replaces this rectangle by the common part even when the answer is FALSE; keep a copy if the
    // old value is still needed.
    BOOL Intersect(const BasicRect& r) { return Intersect(*this, *this, r); }
    // The smallest rectangle holding both; FALSE when it has no area.
    static BOOL Union(BasicRect& c, const BasicRect& a, const BasicRect& b) {
        // An input without area is not skipped; its position still stretches the result. {0, 0,
        // 10, 10} with {20, 5, 10, 10} gives {0, 0, 30, 15}, gap included.
        T right = std::max(a.GetRight(), b.GetRight());
        T bottom = std::max(a.GetBottom(), b.GetBottom());
        T left = std::min(a.GetLeft(), b.GetLeft());
        T top = std::min(a.GetTop(), b.GetTop());
        c.X = left;
        c.Y = top;
        c.Width = right - left;
        c.Height = bottom - top;
        return !c.IsEmptyArea();
    }

    T X = 0;
    T Y = 0;
    T Width = 0;
    T Height = 0;
};

using Rect = BasicRect<INT, Point, Size>;

using RectF = BasicRect<REAL, PointF, SizeF>;

// Another data member or a virtual function in BasicRect would change the size and stop the build
// here.
static_assert(sizeof(Rect) == 16, "Rect crosses the exported interface as four INT");

// Pixels of a locked bitmap.
struct BitmapData {
    UINT Width;
    UINT Height;
    // Signed, since GDI+ describes a bottom-up bitmap by a negative step from one row to the next.
    INT Stride;
    ::Gdiplus::PixelFormat PixelFormat;
    void* Scan0;
    UINT_PTR Reserved;
};

}  // namespace Gdiplus

namespace plat::gdi {

// The last-status word every GDI+ object keeps: a failed call stores its
// status, GetLastStatus hands it out once and goes back to Ok.
class LastStatus {
public:
    // Reading changes the object although the method is const: after one failure the first call
    // gives its status and the second gives Ok.
    Gdiplus::Status GetLastStatus() const {
        Gdiplus::Status status = last_;
        last_ = Gdiplus::Ok;
        return status;
    }

protected:
    Gdiplus::Status keep(Gdiplus::Status status) const {
        // A later success does not erase an earlier failure, which waits until it is read; a later
        // failure replaces it. The status is also passed back, so a method can end in "return
        // keep(...)".
        if (status != Gdiplus::Ok) last_ = status;
        return status;
    }

private:
    // Mutable so that const methods can record a failure too. Copying an object copies its pending
    // status along with it.
    mutable Gdiplus::Status last_ = Gdiplus::Ok;
};

}  // namespace plat::gdi
