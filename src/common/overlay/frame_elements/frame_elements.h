#pragma once
// The elements of an overlay frame that belong to the whole picture: the
// crowd-level texts, the outlines of the motion regions, the face boxes,
// the flow arrows of the block map, the two status strips, the flame and
// smoke boxes and the dome-state indicator, each with GDI+ into the
// display's Graphics or as scene nodes through its builder.

#include <cstdint>

#include "common/overlay/display/display_vcd.h"

namespace frameelements {

// Display flag of the status strips.
constexpr unsigned kStatusStrips = 0x8;
// The dome state times out after 5 s without a new record.
constexpr Time64 kDomeStateLife = 450000;
constexpr Time64 kPulsePeriodTracking = 15000;  // state code 1
constexpr Time64 kPulsePeriodSearching = 5000;  // state code 3
// Nodes of the pulsing indicator: three cycles of 12 steps.
constexpr int kPulseNodes = 36;

void drawCrowdLevels(DisplayVCD& display);
void drawCrowdLevelNodes(DisplayVCD& display);
// The outlines of the motion regions (the grid draws itself apart).
void drawRegionOutlines(DisplayVCD& display);
// The grid's nodes and the region outlines, while the grid has content.
void drawRegionOutlineNodes(DisplayVCD& display);
void drawFaceBoxes(DisplayVCD& display);
void drawFaceBoxNodes(DisplayVCD& display);
void drawFlowArrows(DisplayVCD& display);
void drawFlowArrowNodes(DisplayVCD& display);
// GDI+: a strip is drawn when its rectangle touches the dirty rectangle.
void drawStatusStrips(DisplayVCD& display, const Gdiplus::Rect& dirty);
void drawStatusStripNodes(DisplayVCD& display);
// Flame boxes, then the smoke boxes of the current table.
void drawFireBoxes(DisplayVCD& display);
void drawFireBoxNodes(DisplayVCD& display);
void drawDomeIndicator(DisplayVCD& display);
void drawDomeIndicatorNodes(DisplayVCD& display);
// The GDI+ blink step of the frame tick.
void blinkDomeIndicator(DisplayVCD& display, std::uint32_t counter);

// The crowd-level text of entry i (0-based).
std::u16string crowdLevelText(int i, std::uint8_t level);
// The GDI+ flow arrow of a cell centre and vector, 7 points; false for a
// zero vector.
[[nodiscard]] bool flowArrowPolygon(float centreX, float centreY, std::int32_t dx, std::int32_t dy, Gdiplus::PointF (&out)[7]);

}  // namespace frameelements
