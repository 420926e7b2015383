#pragma once
// The zones of one editor kind as the configuration holds them: the shapes
// built from the editor's objects, compared with a configuration list and
// written into it.
//
// Every object of the kind takes part, in id order, whatever its style
// flag; at most 16, each cut to 16 points; an object with fewer than three
// points is left out. A list is replaced only once every new record has
// been made, so a failed allocation leaves it as it was.

#include <cstdint>

#include "common/editor/graphic/editor/graphic_editor.h"
#include "common/share/vcd/config/zone_attributes.h"
#include "common/share/vcd/metadata/kavrel_format.h"

namespace zones {

struct ZoneShape {
    std::int32_t id = 0;
    std::uint8_t styleFlag = 0;
    std::uint8_t pointCode = 0;  // points minus 3
    KIVConfigPoint points[zoneRecord::kMaxPoints] = {};
    std::uint8_t attributeCount = 0;
    std::uint8_t attributes[ZoneAttributes::kAreaSize] = {};

    std::uint32_t pointCount() const { return std::uint32_t{pointCode} + 3; }
};

struct ZoneShapes {
    std::uint32_t count = 0;
    ZoneShape shapes[zoneRecord::kMaxZones];
};

// A pixel coordinate of the editor in 1/32768 units: trunc(v + 0.5).
KIVConfigPoint toUnits(const KavrelFormat& format, const Gdiplus::PointF& pixel);
// False for fewer than three points.
[[nodiscard]] bool shapeOf(const GO_SensitivePolygon& zone, const KavrelFormat& format, ZoneShape& shape);
void collectShapes(const GraphicEditorBase& editor, int kind, const KavrelFormat& format, ZoneShapes& out);

// ROFO zones: points and attribute blocks (their used bytes).
bool differs(const ZoneShapes& shapes, const RofoZones& list);
// No-ROFO zones and masks: style flags and points.
bool differs(const ZoneShapes& shapes, const KIVConfigPolygonList& list);

// False, the list unchanged, when memory runs out.
[[nodiscard]] bool replace(RofoZones& list, const ZoneShapes& shapes);
[[nodiscard]] bool replace(KIVConfigPolygonList& list, const ZoneShapes& shapes);

}  // namespace zones
