#include "common/overlay/trajectory_drawing/trajectory_drawing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/overlay/sg_proxy/sg_builder_proxy.h"
#include "common/overlay/scene_nodes/scene_nodes.h"

namespace trajectorydrawing {

namespace {

using Gdiplus::PointF;

constexpr Time64 kTicksPerStep = 90000;

// The GDI+ polyline of a point list (at least two points).
void drawPolyline(Gdiplus::Graphics& g, std::uint32_t colour, float width,
                  const std::vector<C_VCDPolygonShape::FloatPoint>& points) {
    if (points.size() < 2) return;
    std::vector<PointF> p;
    p.reserve(points.size());
    for (const auto& q : points) p.emplace_back(q.x, q.y);
    Gdiplus::Pen pen{Gdiplus::Color(colour), width};
    g.DrawLines(&pen, p.data(), static_cast<INT>(p.size()));
}

std::vector<PointF>& scratch(DisplayVCD& display) {
    if (display.scratchPoints.size() < static_cast<std::size_t>(kMaxPoints)) {
        display.scratchPoints.resize(kMaxPoints);
    }
    return display.scratchPoints;
}

}  // namespace

int copyDistinct(const C_VCDPolygonShape::FloatPoint* points, std::size_t count, SG::PointF* out, int capacity) {
    int n = 0;
    for (std::size_t i = 0; i < count && n < capacity; ++i) {
        const SG::PointF p(points[i].x, points[i].y);
        if (n > 0 && out[n - 1].X == p.X && out[n - 1].Y == p.Y) continue;
        out[n++] = p;
    }
    return n;
}

float sceneLineWidth(const DisplayVCD& display) {
    const float width = display.canvas() != nullptr ? display.canvas()->widthF() : DisplayVCD::kDefaultWidth;
    return width * 0.3f / 176.0f;
}

float sizeUnit(const DisplayVCD& display) {
    return static_cast<float>(
        std::sqrt(static_cast<double>(display.imageWidth) * display.imageHeight / 25344.0));
}

void drawTrajectories(DisplayVCD& display) {
    Gdiplus::Graphics* g = display.graphics();
    if (g == nullptr) return;
    const unsigned flags = display.displayFlags();
    for (const auto& [id, history] : display.trajectoryHistories.histories()) {
        if (history.centrePoints.size() < 2 || display.objectPaths.count(id) != 0) continue;
        if ((flags & kBaryCenterTrajectories) != 0) {
            drawPolyline(*g, display.colour(DisplayVCD::kTrajectoryPen), 0.1f, history.centrePoints);
        }
        if ((flags & kTrajectories) != 0) {
            drawPolyline(*g, display.colour(DisplayVCD::kBaseTrajectoryPen), 0.2f, history.basePoints);
        }
    }
}

void drawObjectTrajectoryNodes(DisplayVCD& display, const ObjectRecord& object) {
    SG::Builder4* builder = display.builder;
    if (builder == nullptr) return;
    const auto& histories = display.trajectoryHistories.histories();
    const auto found = histories.find(static_cast<std::int32_t>(object.id));
    if (found == histories.end()) return;
    const TrajectoryHistory& history = found->second;
    if (history.centrePoints.size() < 2) return;
    const unsigned flags = display.displayFlags();
    const float dash = object.videoSource != 0 ? sizeUnit(display) : 0.0f;
    std::vector<PointF>& points = scratch(display);
    struct Pass {
        unsigned flag;
        const std::vector<C_VCDPolygonShape::FloatPoint>* list;
        DisplayVCD::ColourIndex colour;
    };
    const Pass passes[2] = {{kBaryCenterTrajectories, &history.centrePoints, DisplayVCD::kTrajectoryPen},
                            {kTrajectories, &history.basePoints, DisplayVCD::kBaseTrajectoryPen}};
    for (const Pass& pass : passes) {
        if ((flags & pass.flag) == 0) continue;
        const int n = copyDistinct(pass.list->data(), pass.list->size(), points.data(), kMaxPoints);
        if (n < 2) continue;
        SG::Node* style = overlaynodes::pen(*builder, display.colour(pass.colour), sceneLineWidth(display), dash);
        overlaynodes::addLines(*builder, points.data(), n, style);
        overlaynodes::drop(style);
    }
}

bool drawLingeringTrajectory(DisplayVCD& display, SG::Builder4* builder, const ObjectPath& path) {
    if (builder == nullptr) {
        if (display.graphics() != nullptr) {
            drawPolyline(*display.graphics(), display.colour(DisplayVCD::kTrajectoryPen), 0.1f, path.points);
        }
        return true;
    }
    const Time64 end = path.frameTime + static_cast<Time64>(std::max(path.remainingTicks, 0)) * kTicksPerStep;
    std::vector<PointF>& points = scratch(display);
    const int n = copyDistinct(path.points.data(), path.points.size(), points.data(), kMaxPoints);
    if (n >= 2) {
        SG::Node* style =
            overlaynodes::pen(*builder, display.colour(DisplayVCD::kTrajectoryPen), sceneLineWidth(display));
        SG::Node* line = nullptr;
        builder->polyline(&line, points.data(), points.data() + n, style);
        overlaynodes::drop(style);
        if (line != nullptr) {
            SG::Node* window = nullptr;
            builder->timeWindow(&window, path.frameTime, end, line);
            line->release();
            overlaynodes::addAndRelease(*builder, window);
        }
    }
    return end >= display.frameTime;
}

}  // namespace trajectorydrawing
