#include "common/overlay/trajectories/trajectory_history.h"

#include <algorithm>
#include <cmath>

namespace {

using Point = TrajectoryHistory::Point;
using Invalidate = TrajectoryHistories::Invalidate;

void segment(const Invalidate& redraw, const std::vector<Point>& points, std::size_t a, std::size_t b) {
    const Point p = points[a];
    const Point q = points[b];
    redraw(static_cast<std::int32_t>(std::min(p.x, q.x)), static_cast<std::int32_t>(std::min(p.y, q.y)),
           static_cast<std::int32_t>(std::fabs(p.x - q.x)), static_cast<std::int32_t>(std::fabs(p.y - q.y)));
}

void bothSegments(const Invalidate& redraw, const TrajectoryHistory& h, std::size_t a, std::size_t b) {
    if (redraw) {
        segment(redraw, h.centrePoints, a, b);
        segment(redraw, h.basePoints, a, b);
    }
}

void allSegments(const Invalidate& redraw, const std::vector<Point>& points) {
    for (std::size_t i = 1; i < points.size(); ++i) {
        segment(redraw, points, i - 1, i);
    }
}

Point mean3(const std::vector<Point>& p, std::size_t i) {
    return {(p[i - 1].x + p[i].x + p[i + 1].x) / 3.0f, (p[i - 1].y + p[i].y + p[i + 1].y) / 3.0f};
}

}  // namespace

void TrajectoryHistories::update(const ObjectTable& table, Time64 frameTime, const Invalidate& redraw) {
    for (auto& [id, h] : histories_) {
        if (h.seenThisFrame >= 1) {
            --h.seenThisFrame;
        }
    }
    const std::uint32_t objects = table.total();
    const std::size_t limit = pointBudget / (objects + 1);
    for (std::uint32_t i = 0; i < objects; ++i) {
        const ObjectRecord& r = *table.at(i);
        if (r.alarmLatch != 0) {
            continue;
        }
        TrajectoryHistory& h = histories_[static_cast<std::int32_t>(r.id)];
        if (!r.currentShape.isValid()) {
            continue;
        }
        const Point c{static_cast<float>(r.currentShape.center.x), static_cast<float>(r.currentShape.center.y)};
        const Point b{static_cast<float>(r.currentShape.base.x), static_cast<float>(r.currentShape.base.y)};
        std::size_t n = h.centrePoints.size();
        const bool still = n >= 3 && std::fabs(h.centrePoints[n - 1].x - h.centrePoints[n - 2].x) <= 2.0f &&
                           std::fabs(h.centrePoints[n - 1].y - h.centrePoints[n - 2].y) <= 2.0f;
        bool smooth = false;
        if (n > limit) {
            // With more than 1023 objects the limit is 0 and a list may hold
            // a single point, without a first segment.
            if (n >= 2) {
                bothSegments(redraw, h, 0, 1);
            }
            if (still) {
                h.centrePoints[n - 1] = c;
                h.basePoints[n - 1] = b;
                h.times[n - 1] = frameTime;
            } else {
                // Drop the oldest point and append the new one: the length
                // stays, and never runs past the lists.
                h.centrePoints.erase(h.centrePoints.begin());
                h.basePoints.erase(h.basePoints.begin());
                h.times.erase(h.times.begin());
                h.centrePoints.push_back(c);
                h.basePoints.push_back(b);
                h.times.push_back(frameTime);
                smooth = true;
            }
        } else if (still) {
            h.centrePoints[n - 1] = c;
            h.basePoints[n - 1] = b;
            h.times[n - 1] = frameTime;
        } else {
            h.centrePoints.push_back(c);
            h.basePoints.push_back(b);
            h.times.push_back(frameTime);
            n += 1;
            smooth = true;
        }
        if (smooth && n >= 3) {
            for (std::size_t k = 0; k < 4 && k + 2 < n; ++k) {
                const std::size_t d = n - k;
                bothSegments(redraw, h, d - 2, d - 3);
                bothSegments(redraw, h, d - 1, d - 2);
                h.centrePoints[d - 2] = mean3(h.centrePoints, d - 2);
                h.basePoints[d - 2] = mean3(h.basePoints, d - 2);
                bothSegments(redraw, h, d - 2, d - 3);
                bothSegments(redraw, h, d - 1, d - 2);
            }
        }
        h.seenThisFrame = 1;
        if (n >= 2) {
            bothSegments(redraw, h, n - 2, n - 1);
        }
    }
    for (auto it = histories_.begin(); it != histories_.end();) {
        TrajectoryHistory& h = it->second;
        bool keep = h.seenThisFrame != 0;
        if (!keep && !h.centrePoints.empty() && h.times.size() == h.centrePoints.size()) {
            keep = h.times.back() + lingerTicks >= frameTime;
            if (!keep && redraw) {
                allSegments(redraw, h.centrePoints);
            }
        }
        it = keep ? std::next(it) : histories_.erase(it);
    }
}

void TrajectoryHistories::reproject(const ptzPosition& from, const ptzPosition& to, std::int32_t width,
                                    std::int32_t height, HomoTransform& transform, const Invalidate& redraw) {
    if (from.zoom == 0 || from.samePlace(to)) {
        return;
    }
    (void)transform.prepare(width, height, from, to);
    const float w = static_cast<float>(width);
    const auto crosses = [w](float before, float after) {
        return (before > w && after < 0.0f) || (before < 0.0f && after > w);
    };
    for (auto& [id, h] : histories_) {
        if (redraw) {
            allSegments(redraw, h.centrePoints);
            allSegments(redraw, h.basePoints);
        }
        std::size_t cut = 0;  // points to drop from the front
        for (std::size_t i = 0; i < h.centrePoints.size(); ++i) {
            Point& c = h.centrePoints[i];
            Point& b = h.basePoints[i];
            const float cx = c.x;
            const float bx = b.x;
            (void)transform.mapPoint(c.x, c.y);
            (void)transform.mapPoint(b.x, b.y);
            if (crosses(cx, c.x) || crosses(bx, b.x)) {
                cut = i + 1;
            }
        }
        if (cut > 0) {
            h.centrePoints.erase(h.centrePoints.begin(), h.centrePoints.begin() + static_cast<std::ptrdiff_t>(cut));
            h.basePoints.erase(h.basePoints.begin(), h.basePoints.begin() + static_cast<std::ptrdiff_t>(cut));
            h.times.erase(h.times.begin(),
                          h.times.begin() + static_cast<std::ptrdiff_t>(std::min(cut, h.times.size())));
        }
        if (redraw) {
            allSegments(redraw, h.centrePoints);
            allSegments(redraw, h.basePoints);
        }
    }
}
