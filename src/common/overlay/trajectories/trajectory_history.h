#pragma once
// The overlay's trajectory histories: per tracked object the recent path of
// the centre and base points of its shape, extended, thinned and smoothed
// from the object table of each frame, kept 2 s after the object's last
// frame, and re-projected when a dome camera moves.

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "common/foundation/time64.h"
#include "common/overlay/objects/object_table.h"
#include "common/share/vcd/geometry/homo_transform.h"

struct TrajectoryHistory {
    using Point = C_VCDPolygonShape::FloatPoint;
    std::int32_t seenThisFrame = 0;
    std::vector<Point> centrePoints;
    std::vector<Point> basePoints;
    std::vector<Time64> times;
};

class TrajectoryHistories {
public:
    // Receives a screen rectangle {x, y, w, h} to redraw.
    using Invalidate = std::function<void(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h)>;
    // Ticks a history outlives its object's last frame.
    static constexpr Time64 lingerTicks = 180000;
    // Points kept over all histories, about.
    static constexpr std::uint32_t pointBudget = 1024;

    // One update from the current table. With a redraw function every
    // changed segment is passed to it.
    void update(const ObjectTable& table, Time64 frameTime, const Invalidate& redraw = {});
    // Maps every point from the camera position `from` to `to` for an image
    // of width x height; nothing happens when from has zoom 0 or both are at
    // the same place. A redraw function gets every segment before and after.
    void reproject(const ptzPosition& from, const ptzPosition& to, std::int32_t width, std::int32_t height,
                   HomoTransform& transform, const Invalidate& redraw = {});
    void clear() { histories_.clear(); }

    const std::map<std::int32_t, TrajectoryHistory>& histories() const { return histories_; }
    std::map<std::int32_t, TrajectoryHistory>& histories() { return histories_; }

private:
    std::map<std::int32_t, TrajectoryHistory> histories_;
};
