#pragma once
// Walks over the points of a trajectory record, shared by the post-read steps
// and the editing operations.

#include <cstdint>

#include "common/share/vcd/metadata/trajectory.h"

namespace trajectoryPoints {

template <typename Point, typename F>
void forEach(List<Point>& points, F f) {
    for (auto* item = points.head; item != nullptr; item = item->next) f(item->value);
}

// Per-point motion deltas into accumulated displacements; 16-bit wrap.
inline void accumulateMotion(List<C_VCDTrajectoryControlPoint>& points) {
    std::int16_t sumX = 0;
    std::int16_t sumY = 0;
    forEach(points, [&](C_VCDTrajectoryControlPoint& p) {
        sumX = static_cast<std::int16_t>(sumX + p.motionX);
        sumY = static_cast<std::int16_t>(sumY + p.motionY);
        p.motionX = sumX;
        p.motionY = sumY;
    });
}

// The reverse of accumulateMotion.
inline void differenceMotion(List<C_VCDTrajectoryControlPoint>& points) {
    std::int16_t lastX = 0;
    std::int16_t lastY = 0;
    forEach(points, [&](C_VCDTrajectoryControlPoint& p) {
        const std::int16_t x = p.motionX;
        const std::int16_t y = p.motionY;
        p.motionX = static_cast<std::int16_t>(x - lastX);
        p.motionY = static_cast<std::int16_t>(y - lastY);
        lastX = x;
        lastY = y;
    });
}

}  // namespace trajectoryPoints
