/*
 * Follows an object along a corridor drawn around a polyline and reports when it has travelled the
 * route. Settings or a rescale supply points and half widths, from which updateTrackGeometry
 * builds one convex quad per segment and a function giving progress from 0 to 100 inside it. Each
 * update clips the last movement to these quads, marks the percents passed in the object's state
 * and raises one event when the end is reached with enough percents covered. Nothing is tracked
 * while valid_ is false, and state bytes must first pass through resetObjectState.
 */
#include "common/share/vcd/detectors/route_detector.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <new>

#include "common/foundation/bit_reader.h"
#include "common/foundation/trace_log.h"
#include "common/share/vcd/config/config_scene_tags.h"
#include "common/share/vcd/scene/object_state.h"

namespace {

std::int64_t cross64(std::int64_t ux, std::int64_t uy, std::int64_t vx, std::int64_t vy) {
    return ux * vy - vx * uy;
}

std::int32_t roundToInt(double v) {
    // Halves go up, so -2.5 becomes -2. The clamp comes before the cast because converting a
    // double outside the integer's range is undefined.
    return static_cast<std::int32_t>(std::clamp(std::floor(v + 0.5), -2147483648.0, 2147483647.0));
}

// The linear form cross(b - a, X - a) as a row (x, y, 1).
void edgeRow(const C_VCDRoutePoint& a, const C_VCDRoutePoint& b, double (&row)[3]) {
    // The form is zero on the line through a and b, its sign tells the side, and its size is the
    // edge length times the distance. For a (0,0) and b (10,0) the point (3,4) gives 40.
    const double ex = static_cast<double>(b.x) - a.x, ey = static_cast<double>(b.y) - a.y;
    row[0] = -ey;
    row[1] = ex;
    row[2] = ey * a.x - ex * a.y;
}

double apply(const double (&row)[3], double x, double y) { return row[0] * x + row[1] * y + row[2]; }

void setMaskBit(C_VCDTrackDetector::State& s, std::uint32_t k) { s.mask[k / 32] |= 1u << (k % 32); }
bool maskBit(const C_VCDTrackDetector::State& s, std::uint32_t k) { return (s.mask[k / 32] >> (k % 32) & 1u) != 0; }

}  // namespace

// Accepts one orientation only: (0,0), (0,10), (10,10), (10,0) passes and the same corners in
// reverse fail. Self-crossing quads fail because their turns differ in sign, and equal or
// collinear neighbouring corners fail because zero is refused too.
bool isConvexQuad(const C_VCDRoutePoint& a, const C_VCDRoutePoint& b, const C_VCDRoutePoint& c,
                  const C_VCDRoutePoint& d) {
    const C_VCDRoutePoint p[4] = {a, b, c, d};
    for (int k = 0; k < 4; ++k) {
        // cross(P[k] - P[k+1], P[k+2] - P[k+1])
        const C_VCDRoutePoint& u = p[k];
        const C_VCDRoutePoint& v = p[(k + 1) % 4];
        const C_VCDRoutePoint& w = p[(k + 2) % 4];
        if (cross64(std::int64_t{u.x} - v.x, std::int64_t{u.y} - v.y, std::int64_t{w.x} - v.x,
                    std::int64_t{w.y} - v.y) <= 0) {
            return false;
        }
    }
    return true;
}

bool C_VCDTrackDetector::decodeSettings(const std::uint8_t* payload, std::uint32_t length) {
    if (payload == nullptr) return false;
    BitReader reader(payload, length);
    TrackSettings settings{};
    if (!decodeKIVConfigTrackSettings(reader, settings)) return false;
    // Everything is built in a copy and assigned at the end, so a failure at any step leaves this
    // detector as it was.
    C_VCDTrackDetector d(*this);
    const ptzPosition drawnAt{settings.tailA, settings.tailB, settings.tailC, 0};
    if (!d.geometry_.configure(settings.pointsX, settings.pointsY, settings.pointCount, drawnAt)) return false;
    std::copy(settings.pointsW, settings.pointsW + settings.pointCount, d.configuredWidths_);
    // The corridor in configured units decides whether the route is usable;
    // the first rescale then converts it to the frame.
    C_VCDRoutePoint points[maxPoints];
    for (std::uint32_t i = 0; i < settings.pointCount; ++i) points[i] = {settings.pointsX[i], settings.pointsY[i]};
    if (!d.setRoute(points, settings.pointsW, settings.pointCount)) return false;
    d.id_ = settings.id;
    d.debounce_ = settings.time;
    d.direction_ = settings.byteA;
    d.step_ = settings.byteB;
    d.minimumCoverage_ = settings.byteC;
    d.flags_ = settings.lastByte;
    *this = d;
    return true;
}

void C_VCDTrackDetector::rescale(std::uint16_t width, std::uint16_t height, const ptzPosition& camera,
                                 PTZ_TransformIfc* transform, bool force) {
    // False keeps the present points, widths and geometry.
    if (!geometry_.rescale(width, height, camera, transform, force, false)) return;
    count_ = std::min(geometry_.currentCount, maxCurrent);
    for (std::uint32_t i = 0; i < count_; ++i) {
        points_[i] = {geometry_.currentX[i], geometry_.currentY[i]};
        // A clipping transform may change the count: the last width goes on.
        const std::uint32_t k = std::min(i, geometry_.configuredCount == 0 ? 0 : geometry_.configuredCount - 1);
        // Half widths have no axis of their own and are scaled with the frame width alone.
        const std::int32_t w = rescaleCoordinate(configuredWidths_[k], width);
        widths_[i] = static_cast<std::uint16_t>(std::clamp(w, 0, 0xFFFF));
    }
    (void)updateTrackGeometry();  // valid_ tells
}

bool C_VCDTrackDetector::setRoute(const C_VCDRoutePoint* points, const std::uint16_t* halfWidths,
                                  std::uint32_t count) {
    // Too many points are refused before anything is overwritten. A later failure keeps the new
    // points but leaves valid_ false.
    if (count > maxPoints) return false;
    count_ = count;
    for (std::uint32_t i = 0; i < count; ++i) {
        points_[i] = points[i];
        widths_[i] = halfWidths[i];
    }
    return updateTrackGeometry();
}

// Finds the two corridor corners at point i, offset by w to either side. The end points use the
// normal of their single segment, inner points the meeting place of the offset lines. For (0,0),
// (10,0), (10,10) and w 2, the normals at the middle point are (0,1) and (-1,0), d is 1, and the
// corners are (8,2) and (12,-2). Equal neighbouring points have no normal and fail.
bool C_VCDTrackDetector::corners(std::uint32_t i, double w, C_VCDRoutePoint& left, C_VCDRoutePoint& right) const {
    if (i >= count_ || count_ < 2) return false;
    auto unitNormal = [this](std::uint32_t a, std::uint32_t b, double& nx, double& ny) {
        const double dx = static_cast<double>(points_[b].x) - points_[a].x, dy = static_cast<double>(points_[b].y) - points_[a].y;
        const double len = std::hypot(dx, dy);
        if (len == 0.0) return false;
        nx = -dy / len;
        ny = dx / len;
        return true;
    };
    double ox, oy;
    if (i == 0 || i == count_ - 1) {
        double nx, ny;
        if (!(i == 0 ? unitNormal(0, 1, nx, ny) : unitNormal(i - 1, i, nx, ny))) return false;
        ox = nx * w;
        oy = ny * w;
    } else {
        double n1x, n1y, n2x, n2y;
        if (!unitNormal(i - 1, i, n1x, n1y) || !unitNormal(i, i + 1, n2x, n2y)) return false;
        // Where the two lines parallel to the segments at distance w meet.
        const double d = 1.0 + n1x * n2x + n1y * n2y;
        // d nears 0 when the route turns straight back; the offset lines are then parallel and the
        // corner would run off to infinity.
        if (d < 1e-9) return false;
        ox = (n1x + n2x) * w / d;
        oy = (n1y + n2y) * w / d;
    }
    const double px = points_[i].x, py = points_[i].y;
    left = {roundToInt(px + ox), roundToInt(py + oy)};
    right = {roundToInt(px - ox), roundToInt(py - oy)};
    return true;
}

bool C_VCDTrackDetector::cornerPoints(std::uint32_t i, C_VCDRoutePoint& left, C_VCDRoutePoint& right) const {
    if (i >= count_ || widths_[i] == 0) return false;
    return corners(i, widths_[i], left, right);
}

bool C_VCDTrackDetector::quadConvex(std::uint32_t s) const {
    // This corner order gives the orientation isConvexQuad accepts. A half width of 0 makes left
    // and right coincide, so it is refused here and the whole route becomes invalid.
    return isConvexQuad(left_[s], left_[s + 1], right_[s + 1], right_[s]);
}

bool C_VCDTrackDetector::updateTrackGeometry() {
    // Cleared first, so that every early return below leaves the detector idle rather than working
    // on half-built arrays.
    valid_ = false;
    if (count_ < 2) return false;
    for (std::uint32_t i = 0; i < count_; ++i) {
        // All corners come before the quad test because each quad needs those of both its end
        // points.
        if (!corners(i, widths_[i], left_[i], right_[i])) return false;
    }
    for (std::uint32_t s = 0; s + 1 < count_; ++s) {
        if (!quadConvex(s)) return false;
    }
    double cumulative[maxCurrent] = {};
    for (std::uint32_t i = 1; i < count_; ++i) {
        const double len = std::hypot(static_cast<double>(points_[i].x) - points_[i - 1].x, static_cast<double>(points_[i].y) - points_[i - 1].y);
        if (len == 0.0) return false;
        cumulative[i] = cumulative[i - 1] + len;
    }
    for (std::uint32_t i = 0; i < count_; ++i) {
        // Progress goes by length along the centre line: segments of 30 and 10 give the points 0,
        // 75 and 100. The divisor is positive, since there are at least two points and zero
        // lengths were refused.
        progress_[i] = static_cast<std::uint8_t>(std::floor(100.0 * cumulative[i] / cumulative[count_ - 1] + 0.5));
    }
    // Segment s: g0 vanishes on the entry edge, g1 on the exit edge, and
    // progress = (p1 g0 - p0 g1) / (g0 - g1) runs from p0 to p1 between them.
    for (std::uint32_t s = 0; s + 1 < count_; ++s) {
        double g0[3], g1[3];
        edgeRow(left_[s], right_[s], g0);
        edgeRow(left_[s + 1], right_[s + 1], g1);
        const double p0 = progress_[s], p1 = progress_[s + 1];
        for (int k = 0; k < 3; ++k) {
            // For a straight segment from x = 0 to x = 10 with half width 2 and progress 0 to 100,
            // g0 is 4x and g1 is 4x - 40. The numerator is then 400x and the denominator 40, which
            // gives 50 at x = 5.
            numerator_[s][k] = p1 * g0[k] - p0 * g1[k];
            denominator_[s][k] = g0[k] - g1[k];
        }
    }
    valid_ = true;
    return true;
}

double C_VCDTrackDetector::segmentProgress(std::uint32_t s, double x, double y) const {
    if (s + 1 >= count_) return 0.0;
    const double den = apply(denominator_[s], x, y);
    // The two edge forms are equal here, so the quotient has no value; the progress at the
    // segment's start stands in.
    if (den == 0.0) return progress_[s];
    return apply(numerator_[s], x, y) / den;
}

// Takes the distance from point i to the handle as its new half width, at least 1: point (100,100)
// with handle (103,104) gives 5. The return value is the width in force afterwards, hence the old
// one when the change is refused, and 0 for an index out of range.
std::uint16_t C_VCDTrackDetector::setPointWidth(std::uint32_t i, std::int32_t handleX, std::int32_t handleY,
                                                std::int32_t minX, std::int32_t minY, std::int32_t maxX,
                                                std::int32_t maxY) {
    if (i >= count_) return 0;
    const std::uint16_t old = widths_[i];
    const double distance = std::hypot(static_cast<double>(handleX) - points_[i].x, static_cast<double>(handleY) - points_[i].y);
    const auto width = static_cast<std::uint16_t>(std::clamp(std::floor(distance + 0.5), 1.0, 65535.0));
    C_VCDRoutePoint l, r;
    if (!corners(i, width, l, r)) return old;
    auto within = [&](const C_VCDRoutePoint& p) {
        // A limit of 0 or less means no limit on that side.
        return (minX <= 0 || p.x >= minX) && (minY <= 0 || p.y >= minY) && (maxX <= 0 || p.x <= maxX) &&
               (maxY <= 0 || p.y <= maxY);
    };
    if (!within(l) || !within(r)) return old;
    // Either assignment of left and right (the quad in either orientation).
    auto convex = [](const C_VCDRoutePoint& a, const C_VCDRoutePoint& b, const C_VCDRoutePoint& c,
                     const C_VCDRoutePoint& d) { return isConvexQuad(a, b, c, d) || isConvexQuad(d, c, b, a); };
    C_VCDRoutePoint nl, nr;
    bool ok = true;
    // A point's corners depend on its own width only, so just the quads before and after point i
    // can change.
    if (i > 0) ok = corners(i - 1, widths_[i - 1], nl, nr) && convex(nl, l, r, nr);
    if (ok && i + 1 < count_) ok = corners(i + 1, widths_[i + 1], nl, nr) && convex(l, nl, nr, r);
    if (!ok) {
        if (traceLogEnabled()) traceLogPuts("Quad is not convex!\n");
        return old;
    }
    widths_[i] = width;
    // The rebuild accepts a single orientation, so it can still refuse what passed the check
    // above. The old width must then go back and the geometry be built again, or the route would
    // stay invalid.
    if (!updateTrackGeometry()) {
        widths_[i] = old;
        (void)updateTrackGeometry();  // it built with the old width
        return old;
    }
    return width;
}

C_VCDTrackDetector::State C_VCDTrackDetector::loadState(const std::uint8_t* state) {
    State s;
    std::memcpy(&s, state, sizeof s);
    return s;
}

std::uint32_t C_VCDTrackDetector::coveredBits(const State& s) {
    std::uint32_t n = 0;
    for (std::uint32_t k = 0; k < percentBits; ++k) n += maskBit(s, k) ? 1 : 0;
    return n;
}

void C_VCDTrackDetector::update(C_VCDObjectState& object, std::uint8_t* state, C_EventSink* sink) {
    // A movement needs two points, and the corridor arrays are meaningful only while valid_ is
    // set.
    if (!valid_ || object.trajectoryCount < 2) return;
    const C_VCDTrajectoryPoint& newest = object.lastPoint();
    const C_VCDTrajectoryPoint& previous =
        object.trajectory[(static_cast<std::uint32_t>(object.trajectoryHead) + C_VCDObjectState::ringSize - 1) %
                          C_VCDObjectState::ringSize];
    const bool base = (flags_ & FLAG_BASE_POINT) != 0;
    const double x0 = base ? previous.x2 : previous.x, y0 = base ? previous.y2 : previous.y;
    const double x1 = base ? newest.x2 : newest.x, y1 = base ? newest.y2 : newest.y;
    const std::uint32_t now = newest.time;

    State s = loadState(state);
    // The working copy moves on while s.reached keeps the value from before this movement, which
    // the completion test compares against.
    std::uint32_t reached = s.reached;
    bool hit = false;
    for (std::uint32_t seg = 0; seg + 1 < count_; ++seg) {
        const C_VCDRoutePoint quad[4] = {left_[seg], left_[seg + 1], right_[seg + 1], right_[seg]};
        // The inside of every edge lies on the side of the quad's centre.
        double cx = 0, cy = 0;
        for (const C_VCDRoutePoint& p : quad) {
            cx += p.x / 4.0;
            cy += p.y / 4.0;
        }
        double tEnter = 0.0, tExit = 1.0;
        bool touches = true;
        for (int k = 0; k < 4 && touches; ++k) {
            double row[3];
            edgeRow(quad[k], quad[(k + 1) % 4], row);
            // Taking the sign from the centre makes positive mean inside for each edge, whichever
            // way the quad runs.
            const double sign = apply(row, cx, cy) >= 0 ? 1.0 : -1.0;
            const double f0 = sign * apply(row, x0, y0);
            const double f1 = sign * apply(row, x1, y1);
            if (f0 < 0 && f1 < 0) {
                touches = false;
            } else if (f0 < 0) {
                // The fraction of the movement at which it crosses the edge: values of -2 and 6
                // enter at 0.25, and 6 and -2 leave at 0.75. The latest entry and the earliest
                // exit bound the part inside the quad.
                tEnter = std::max(tEnter, f0 / (f0 - f1));
            } else if (f1 < 0) {
                tExit = std::min(tExit, f0 / (f0 - f1));
            }
        }
        // Entering after leaving means the movement crosses the edge lines but passes beside the
        // quad.
        if (!touches || tEnter > tExit) continue;
        auto progressAt = [&](double t) {
            const double p = segmentProgress(seg, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t);
            return static_cast<std::int32_t>(std::floor(std::clamp(p, 0.0, 100.0) + 0.5));
        };
        std::int32_t entry = progressAt(tEnter);
        std::int32_t exit = progressAt(tExit);
        std::int32_t from, to;
        if (direction_ == DIRECTION_EITHER) {
            from = std::min(entry, exit);
            to = std::max(entry, exit);
        } else {
            if (direction_ == DIRECTION_BACKWARD) {
                // Mirroring the progress lets the forward rules below serve both directions; the
                // mask bits are then mirrored too.
                entry = 100 - entry;
                exit = 100 - exit;
            }
            // Only forward movement that starts no farther than reached counts. With reached 20
            // and step 10, a move from 15 to 30 raises reached to 40, and a later one from 45 to
            // 50 is refused. After a reset reached is 0, so the first move must enter at progress
            // 0.
            if (exit <= entry || entry > static_cast<std::int32_t>(reached)) continue;
            // Kept at most 100: a byte would wrap for exit + step above 255.
            reached = std::max<std::uint32_t>(reached, std::min<std::uint32_t>(exit + step_, 100));
            from = entry;
            to = exit;
        }
        // The end is exclusive: 15 to 30 sets bits 15 to 29, so adjoining movements do not count a
        // percent twice.
        for (std::int32_t k = from; k < to && k < static_cast<std::int32_t>(percentBits); ++k) setMaskBit(s, k);
        // Without a direction, reached is the end of the unbroken run of bits from 0. With 0 to 29
        // and 40 to 59 set it is 30; filling 30 to 39 takes it to 60.
        if (direction_ == DIRECTION_EITHER) {
            while (reached < percentBits && maskBit(s, reached)) ++reached;
        }
        hit = true;
    }
    if (!hit) return;
    // The route's start time is the first movement that counted, not the object's first
    // appearance.
    if (s.firstHit != 0) {
        s.firstHit = 0;
        s.startTime = now;
    }
    const std::uint32_t n = coveredBits(s);
    if (traceLogEnabled()) {
        char bits[percentBits + 1];
        for (std::uint32_t k = 0; k < percentBits; ++k) bits[k] = maskBit(s, k) ? '1' : '0';
        bits[percentBits] = '\0';
        traceLogPrintf("Track #%d objId #%d progress %d perc %d %s\n", id_, object.id, reached, n, bits);
    }
    // Both cases need a change in this movement: either the coverage reaches its minimum with the
    // end already attained, or the end is attained with the coverage met. With a minimum of 80,
    // going from reached 95 and 82 covered to 100 and 85 completes by the second case.
    const bool completed = (reached > 99 && s.covered < minimumCoverage_ && n >= minimumCoverage_) ||
                           (n >= minimumCoverage_ && s.reached < 100 && reached > 99);
    if (completed) {
        C_EventKIV event;
        event.type = EVENT_ROUTE_COMPLETED + id_;
        event.time = now;
        event.startTime = s.startTime;
        event.objectId = object.id;
        event.box[0] = object.left;
        event.box[1] = object.top;
        event.box[2] = object.right;
        event.box[3] = object.bottom;
        event.objectFlags = object.flags;
        event.classMask = object.classMask;
        // The event took its start time from the local copy, so the stored state can be cleared
        // before the sink runs; the object may then travel the route again.
        resetObjectState(state);
        if (sink != nullptr) sink->processEvent(&event);
        return;
    }
    s.reached = static_cast<std::uint8_t>(reached);
    s.covered = static_cast<std::uint8_t>(n);
    std::memcpy(state, &s, sizeof s);
}

void C_VCDTrackDetector::updateObject(C_VCDObjectState& object, std::uint8_t* state, C_EventSink* sink) {
    update(object, state, sink);
}

void C_VCDTrackDetector::updateFace(C_VCDObjectState& face, std::uint8_t* state, C_EventSink* sink) {
    update(face, state, sink);
}

void C_VCDTrackDetector::resetObjectState(std::uint8_t* state) {
    State s{};
    // Memory that is merely zeroed is not a reset state: without this flag no start time would be
    // taken.
    s.firstHit = 1;
    std::memcpy(state, &s, sizeof s);
}

