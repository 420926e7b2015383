#pragma once
// One geometry statement of a task script as the model keeps it: a record of
// fixed size holding the fields of every geometry type, copied whole between
// models, the graphic editor and change lists. Points are stored in 0..32768
// over the script's coordinate system.

#include <cstdint>
#include <cstring>

#include "common/evl/script_span.h"

enum ScriptGeometryType : std::uint16_t {
    geometryField = 2,
    geometryLine = 20,
    geometryRoute = 21,
    geometryFlow = 29,
    geometryCrowdField = 34,
    geometryCounterPosition = 38,
};

// Pan, tilt and zoom times 100 (pan as 360 - pan); zoom 0: no position.
struct ScriptPtz {
    std::uint16_t panCode;
    std::uint16_t tilt;
    std::uint16_t zoom;
};

struct ScriptFieldShape {
    // Bit 0 SetRelation(Covering), bit 1 ObjectSet(BoundingBox), bit 2
    // ObjectSet(FootPoint).
    std::uint8_t objectSetFlags;
    std::uint8_t spare;
    std::uint8_t pointCount;  // 3..16
    std::int32_t x[16];
    std::int32_t y[16];
    ScriptPtz ptz;
};

struct ScriptLineShape {
    std::int32_t x[16];
    std::int32_t y[16];
    std::uint8_t flags;  // bit 2 TriggerPoint(FootPoint)
    std::uint8_t direction;
    std::uint8_t pointCountCopy;
    std::uint8_t pointCount;  // 2..16
    ScriptPtz ptz;
};

struct ScriptRouteShape {
    std::int32_t x[8];
    std::int32_t y[8];
    std::uint16_t distance[8];
    std::uint8_t flags;  // bit 2 TriggerPoint(FootPoint)
    std::uint8_t direction;
    std::uint8_t minPercentage;
    std::uint8_t maxGap;
    std::uint8_t pointCount;  // 2..8
    ScriptPtz routePtz;
};

// A counter position (its TopLeft clause) or a loitering detector.
struct ScriptCounterPosition {
    std::uint32_t parameter1;
    std::uint32_t parameter2;
    std::uint16_t topLeftX;  // in units of the resolution's width and height
    std::uint16_t topLeftY;
    char text[64];
};

struct ScriptGeometry {
    ScriptGeometry() noexcept { clear(); }
    // Every byte zero, padding included, so records compare and copy alike.
    void clear() { std::memset(static_cast<void*>(this), 0, sizeof *this); }

    std::uint16_t type;
    std::uint16_t id;  // 1..65535
    // The statement; for a counter position its TopLeft clause.
    ScriptSpan span;
    std::uint16_t componentId;  // equal to id
    std::uint32_t debounceMs;
    union {
        ScriptFieldShape field;
        ScriptLineShape line;
        ScriptRouteShape route;
        ScriptCounterPosition counter;
    };
};
static_assert(sizeof(ScriptFieldShape) == 140 && sizeof(ScriptLineShape) == 140);
static_assert(sizeof(ScriptRouteShape) == 92 && sizeof(ScriptCounterPosition) == 76);
static_assert(sizeof(ScriptGeometry) == 176);

// Equality of the fields that make up a statement of the record's type
// (records of other types, flow and crowd fields among them, never equal).
bool sameGeometry(const ScriptGeometry& a, const ScriptGeometry& b);
