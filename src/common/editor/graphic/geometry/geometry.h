#pragma once
// Plane geometry on image-pixel points for the graphic objects: hit tests,
// node insertion, self-intersection and convexity. Most helpers truncate
// coordinate differences to int32 before multiplying, which keeps them exact
// on pixel coordinates and gives whole-pixel results.

#include <cstdint>

#include "platform/gdiplus/types/types.h"

// Perpendicular distance from p to the line through a and b, counted only
// inside the segment's box grown by 5 pixels (999 outside it). For a = b the
// distance to that point, within the same window.
std::int32_t distanceToSegment(const Gdiplus::PointF& p, const Gdiplus::PointF& a, const Gdiplus::PointF& b);
// Signed distance to the infinite line a-b (positive when p lies clockwise of
// a-b on the screen); for a = b the distance to that point.
std::int32_t distanceToLine(const Gdiplus::PointF& p, const Gdiplus::PointF& a, const Gdiplus::PointF& b);
// a1 and a2 strictly on opposite sides of the line b1-b2, and b1 and b2 of
// the line a1-a2; touching and collinear segments do not cross.
bool segmentsCross(const Gdiplus::PointF& a1, const Gdiplus::PointF& a2, const Gdiplus::PointF& b1,
                   const Gdiplus::PointF& b2);
// p collinear with a-b, beyond a towards b and strictly closer to a than b
// is; never true at a or at b.
bool isPointInsideSegment(const Gdiplus::PointF& p, const Gdiplus::PointF& a, const Gdiplus::PointF& b);
// Sign of int(b.x - a.x) int(p.y - a.y) - int(p.x - a.x) int(b.y - a.y).
int orientation(const Gdiplus::PointF& p, const Gdiplus::PointF& a, const Gdiplus::PointF& b);
// The meeting point of the infinite lines p1-p2 and p3-p4 (double
// precision); false, out unchanged, for parallel lines.
bool intersectLines(const Gdiplus::PointF& p1, const Gdiplus::PointF& p2, const Gdiplus::PointF& p3,
                    const Gdiplus::PointF& p4, Gdiplus::PointF& out);
// int(sqrt(int(dy)² + int(dx)²)).
std::int32_t pointDistance(const Gdiplus::PointF& a, const Gdiplus::PointF& b);
// int(sqrt(dy² + dx²)) in floating point.
std::int32_t pointDistanceF(const Gdiplus::PointF& a, const Gdiplus::PointF& b);
double squaredDistance(const Gdiplus::PointF& a, const Gdiplus::PointF& b);
Gdiplus::PointF scalePoint(const Gdiplus::PointF& p, float f);
// Truncation toward zero, saturated to the int32 range (0 for NaN).
std::int32_t truncSaturated(double v);
