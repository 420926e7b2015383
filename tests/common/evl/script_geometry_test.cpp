/*
 * Checks how sameGeometry compares two ScriptGeometry records, and that a new record is zero in
 * every byte. base() fills a record for one type; the table test copies it, lets a case alter the
 * copy and compares the two in both orders. The rows separate the members that decide equality
 * from those that are ignored, such as the span and the points past pointCount. A change to the
 * comparison rules therefore has to be matched by a change to the rows.
 */
#include "common/evl/script_geometry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// Coordinates are filled to the end of the arrays, not just up to pointCount, so x[3] of a field
// is 300 although only points 0 to 2 are in use. Types without a case here, such as geometryFlow,
// get the common members only.
ScriptGeometry base(std::uint16_t type) {
    ScriptGeometry g;
    g.type = type;
    g.id = 4;
    g.componentId = 4;
    g.debounceMs = 500;
    g.span = ScriptSpan{1, 1, 1, 9, 1, 9};
    switch (type) {
    case geometryField:
        g.field.pointCount = 3;
        for (int i = 0; i < 16; ++i) g.field.x[i] = g.field.y[i] = i * 100;
        g.field.ptz = {100, 200, 300};
        break;
    case geometryLine:
        g.line.pointCount = 2;
        g.line.pointCountCopy = 2;
        for (int i = 0; i < 16; ++i) g.line.x[i] = g.line.y[i] = i * 100;
        g.line.direction = 1;
        g.line.ptz = {100, 200, 300};
        break;
    case geometryRoute:
        g.route.pointCount = 3;
        for (int i = 0; i < 8; ++i) {
            g.route.x[i] = g.route.y[i] = i * 100;
            g.route.distance[i] = static_cast<std::uint16_t>(i * 10);
        }
        g.route.minPercentage = 50;
        g.route.maxGap = 2;
        g.route.routePtz = {1, 2, 3};
        break;
    case geometryCounterPosition:
        g.counter.parameter1 = 7;
        g.counter.parameter2 = 8;
        g.counter.topLeftX = 10;
        g.counter.topLeftY = 20;
        // Six bytes are the five letters and the terminating zero. The rest of the buffer stays as
        // the constructor left it.
        std::memcpy(g.counter.text, "count", 6);
        break;
    default:
        break;
    }
    return g;
}

TEST(ScriptGeometry, StartsAllZero) {
    ScriptGeometry g;
    // Going through unsigned char also covers padding between members, which a check of the
    // members one by one would miss.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&g);
    for (std::size_t i = 0; i < sizeof g; ++i) ASSERT_EQ(bytes[i], 0) << i;
}

TEST(ScriptGeometry, EqualityByType) {
    struct Case {
        const char* what;
        std::uint16_t type;
        // Receives the copy only; an empty body leaves the two records identical.
        std::function<void(ScriptGeometry&)> change;
        bool equal;
    };
    // The point rows sit on both sides of the count. A field uses 3 points, so y[2] matters and
    // x[3] does not; a line uses 2, so x[1] matters and x[2] does not. Counter text is compared
    // beyond its terminating zero, as text[63] shows. Flow and crowd field records are unequal
    // even to an exact copy of themselves.
    const Case cases[] = {
        {"field unchanged", geometryField, [](ScriptGeometry&) {}, true},
        {"field span", geometryField, [](ScriptGeometry& g) { g.span.endOffset = 99; }, true},
        {"field point in use", geometryField, [](ScriptGeometry& g) { g.field.y[2] = 1; }, false},
        {"field point beyond count", geometryField, [](ScriptGeometry& g) { g.field.x[3] = 1; }, true},
        {"field count", geometryField, [](ScriptGeometry& g) { g.field.pointCount = 4; }, false},
        {"field ptz", geometryField, [](ScriptGeometry& g) { g.field.ptz.zoom = 0; }, false},
        {"field debounce", geometryField, [](ScriptGeometry& g) { g.debounceMs = 0; }, false},
        {"field component", geometryField, [](ScriptGeometry& g) { g.componentId = 5; }, false},
        {"field id", geometryField, [](ScriptGeometry& g) { g.id = 5; }, false},
        {"field object set", geometryField, [](ScriptGeometry& g) { g.field.objectSetFlags = 3; }, true},
        {"line unchanged", geometryLine, [](ScriptGeometry&) {}, true},
        {"line direction", geometryLine, [](ScriptGeometry& g) { g.line.direction = 2; }, false},
        {"line point", geometryLine, [](ScriptGeometry& g) { g.line.x[1] = 7; }, false},
        {"line point beyond count", geometryLine, [](ScriptGeometry& g) { g.line.x[2] = 7; }, true},
        {"line ptz", geometryLine, [](ScriptGeometry& g) { g.line.ptz.tilt = 7; }, false},
        {"line flags", geometryLine, [](ScriptGeometry& g) { g.line.flags = 4; }, true},
        {"route unchanged", geometryRoute, [](ScriptGeometry&) {}, true},
        {"route distance", geometryRoute, [](ScriptGeometry& g) { g.route.distance[2] = 1; }, false},
        {"route distance beyond count", geometryRoute, [](ScriptGeometry& g) { g.route.distance[3] = 1; }, true},
        {"route min percentage", geometryRoute, [](ScriptGeometry& g) { g.route.minPercentage = 1; }, false},
        {"route max gap", geometryRoute, [](ScriptGeometry& g) { g.route.maxGap = 1; }, false},
        {"route direction", geometryRoute, [](ScriptGeometry& g) { g.route.direction = 1; }, false},
        {"route ptz", geometryRoute, [](ScriptGeometry& g) { g.route.routePtz.panCode = 9; }, false},
        {"counter unchanged", geometryCounterPosition, [](ScriptGeometry&) {}, true},
        {"counter parameter", geometryCounterPosition, [](ScriptGeometry& g) { g.counter.parameter2 = 1; }, false},
        {"counter top left", geometryCounterPosition, [](ScriptGeometry& g) { g.counter.topLeftY = 1; }, false},
        {"counter text end", geometryCounterPosition, [](ScriptGeometry& g) { g.counter.text[63] = 'z'; }, false},
        {"flow", geometryFlow, [](ScriptGeometry&) {}, false},
        {"crowd field", geometryCrowdField, [](ScriptGeometry&) {}, false},
    };
    for (const Case& c : cases) {
        const ScriptGeometry a = base(c.type);
        ScriptGeometry b = a;
        c.change(b);
        // Both orders are tried because a comparison that took its count or type from one argument
        // only could answer differently when they are swapped.
        EXPECT_EQ(sameGeometry(a, b), c.equal) << c.what;
        EXPECT_EQ(sameGeometry(b, a), c.equal) << c.what;
    }
    ScriptGeometry otherType = base(geometryField);
    // Only the type differs between the two records here, so the type alone has to make them
    // unequal.
    otherType.type = geometryLine;
    EXPECT_FALSE(sameGeometry(base(geometryField), otherType));
}

}  // namespace
