/*
 * Compares two geometry records field by field. The type and id decide first, then the type
 * selects which member of the union is read, and small helpers compare the camera position and the
 * points. The span is left out, so the same geometry at another place in the text still counts as
 * equal.
 */
#include "common/evl/script_geometry.h"

namespace {

bool samePtz(const ScriptPtz& a, const ScriptPtz& b) {
    return a.panCode == b.panCode && a.tilt == b.tilt && a.zoom == b.zoom;
}

bool samePoints(const std::int32_t* ax, const std::int32_t* ay, const std::int32_t* bx, const std::int32_t* by,
                int count, int capacity) {
    // The limit keeps a count above the array size from reading past the arrays. One count serves
    // both records because the callers compare the two counts first.
    if (count > capacity) count = capacity;
    for (int i = 0; i < count; ++i) {
        if (ax[i] != bx[i] || ay[i] != by[i]) return false;
    }
    return true;
}

}  // namespace

bool sameGeometry(const ScriptGeometry& a, const ScriptGeometry& b) {
    if (a.type != b.type || a.id != b.id) return false;
    bool common = a.componentId == b.componentId && a.debounceMs == b.debounceMs;
    switch (a.type) {
    case geometryLine: {
        const ScriptLineShape& p = a.line;
        const ScriptLineShape& q = b.line;
        return common && samePtz(p.ptz, q.ptz) && p.direction == q.direction && p.pointCount == q.pointCount &&
               samePoints(p.x, p.y, q.x, q.y, p.pointCount, 16);
    }
    case geometryField: {
        const ScriptFieldShape& p = a.field;
        const ScriptFieldShape& q = b.field;
        return common && samePtz(p.ptz, q.ptz) && p.pointCount == q.pointCount &&
               samePoints(p.x, p.y, q.x, q.y, p.pointCount, 16);
    }
    case geometryRoute: {
        const ScriptRouteShape& p = a.route;
        const ScriptRouteShape& q = b.route;
        if (!common || !samePtz(p.routePtz, q.routePtz) || p.minPercentage != q.minPercentage ||
            p.maxGap != q.maxGap || p.direction != q.direction || p.pointCount != q.pointCount ||
            !samePoints(p.x, p.y, q.x, q.y, p.pointCount, 8))
            return false;
        for (int i = 0; i < p.pointCount && i < 8; ++i) {
            if (p.distance[i] != q.distance[i]) return false;
        }
        return true;
    }
    case geometryCounterPosition: {
        const ScriptCounterPosition& p = a.counter;
        const ScriptCounterPosition& q = b.counter;
        // Compares all 64 bytes, also those after the terminator. Texts that read alike are equal
        // only if their remaining bytes match, which the zero fill of a new record provides for.
        return common && p.parameter1 == q.parameter1 && p.parameter2 == q.parameter2 && p.topLeftX == q.topLeftX &&
               p.topLeftY == q.topLeftY && std::memcmp(p.text, q.text, sizeof p.text) == 0;
    }
    default:
        return false;
    }
}
