#pragma once
// The overlay's trajectories: the centre-point and base-point paths of the
// tracked objects and, for a limited time, the object paths the metadata
// delivers, drawn with GDI+ or as scene nodes.

#include <cstdint>

#include "common/overlay/display/display_vcd.h"
#include "host/sg/sg.h"

namespace trajectorydrawing {

// Display flags.
constexpr unsigned kBaryCenterTrajectories = 0x10;
constexpr unsigned kTrajectories = 0x80;
// Points a scene-graph trajectory takes at most.
constexpr int kMaxPoints = 2048;

// GDI+: the paths of every history with at least two centre points whose
// object has no object path, centre points with the first flag, base points
// with the second.
void drawTrajectories(DisplayVCD& display);
// Scene graph: the object's histories as line or polyline nodes, dashed for
// an object of another video source.
void drawObjectTrajectoryNodes(DisplayVCD& display, const ObjectRecord& object);
// One object path: with a builder a polyline shown from the path's time for
// its remaining steps, true while that window has not ended; with a null
// builder a GDI+ polyline, always true.
[[nodiscard]] bool drawLingeringTrajectory(DisplayVCD& display, SG::Builder4* builder, const ObjectPath& path);

// Copies points into out without a point equal to the one before it, at
// most capacity of them; the number copied.
int copyDistinct(const C_VCDPolygonShape::FloatPoint* points, std::size_t count, SG::PointF* out, int capacity);
// The width of scene-graph trajectories and outlines: canvas width x 0.3 / 176.
float sceneLineWidth(const DisplayVCD& display);
// The dash unit sqrt(image width x image height / 25344).
float sizeUnit(const DisplayVCD& display);

}  // namespace trajectorydrawing
