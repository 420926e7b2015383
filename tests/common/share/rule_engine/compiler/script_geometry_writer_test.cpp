// The geometry writer: statement texts byte for byte in ranged and plain
// coordinates, and round trips through the syntax checker (a written record
// compiles back into the same record within the writer's precision, and is
// written again as the same text).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/evl/script_content.h"
#include "common/evl/script_geometry_writer.h"
#include "common/share/rule_engine/compiler/parser_alloc_evl.h"
#include "common/share/rule_engine/compiler/syntax_checker.h"

namespace {

// Checks the text that writeGeometryStatement produces for a record and a resolution, and that
// this text compiles back to the same record. Small builders make records in stored units, and
// written() runs the writer in a guarded buffer for the direct comparisons. The round trip instead
// writes into a model's frame, parses the result, writes the compiled record again and compares
// both texts and both records. Rounding in the text costs some precision, so tolerance() bounds
// the difference for each coordinate before snapPoints() removes it and the rest is compared
// bytewise.
ScriptResolution frame(int minX, int minY, int maxX, int maxY) {
    ScriptResolution r;
    r.setSize(176, 144);
    r.setMin(minX, minY);
    r.setMax(maxX, maxY);
    return r;
}

// -1..1 as the model writes it; the full frame; a custom range; Min = Max.
const ScriptResolution normalised = frame(-1, -1, 1, 1);
const ScriptResolution fullFrame = frame(0, 0, 176, 144);
const ScriptResolution percent = frame(0, 0, 100, 100);
const ScriptResolution collapsed = frame(5, 5, 5, 5);

// The number of points must fit the record's arrays, as nothing here checks it. Both point counts
// are set because the round trip compares the whole record; entries past the last point keep their
// initial values for the same reason.
ScriptGeometry line(int id, std::vector<std::pair<int, int>> points) {
    ScriptGeometry g;
    g.type = geometryLine;
    g.id = static_cast<std::uint16_t>(id);
    g.componentId = g.id;
    g.line.pointCount = g.line.pointCountCopy = static_cast<std::uint8_t>(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) g.line.x[i] = points[i].first, g.line.y[i] = points[i].second;
    return g;
}

ScriptGeometry field(int id, std::vector<std::pair<int, int>> points) {
    ScriptGeometry g;
    g.type = geometryField;
    g.id = static_cast<std::uint16_t>(id);
    g.componentId = g.id;
    g.field.pointCount = static_cast<std::uint8_t>(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) g.field.x[i] = points[i].first, g.field.y[i] = points[i].second;
    return g;
}

// Distance is in the same stored units as x, but is a length and not a position, so the frame's
// minimum is not added: 8192 is written as 0.500 in the -1..1 frame and as 44 in a picture 176
// wide, and 0 stays 0.
struct RoutePoint {
    int x;
    int y;
    int distance;
};

ScriptGeometry route(int id, std::vector<RoutePoint> points) {
    ScriptGeometry g;
    g.type = geometryRoute;
    g.id = static_cast<std::uint16_t>(id);
    g.componentId = g.id;
    g.route.pointCount = static_cast<std::uint8_t>(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        g.route.x[i] = points[i].x;
        g.route.y[i] = points[i].y;
        g.route.distance[i] = static_cast<std::uint16_t>(points[i].distance);
    }
    return g;
}

// Takes pixels, unlike the other builders: x 44 of 176 and y 36 of 144 are both a quarter of the
// way, -0.500 in the -1..1 frame.
ScriptGeometry counterPosition(int id, int x, int y) {
    ScriptGeometry g;
    g.type = geometryCounterPosition;
    g.id = static_cast<std::uint16_t>(id);
    g.componentId = g.id;
    g.counter.topLeftX = static_cast<std::uint16_t>(x);
    g.counter.topLeftY = static_cast<std::uint16_t>(y);
    return g;
}

// The record is taken by value, so one base such as diagonal can serve several cases without one
// change reaching the next.
template <typename F>
ScriptGeometry with(ScriptGeometry g, F change) {
    change(g);
    return g;
}

// Pan is stored as hundredths of a degree counted back from 36000: (36000 - 33000) / 100 is 30.00,
// and a stored 0 is written as 360.00. Tilt and zoom are plain hundredths.
const ScriptPtz ptz30 = {33000, 1000, 200};  // pan 30, tilt 10, zoom 2

// The buffer has one byte more than the writer is told of, and that byte must still be '#'
// afterwards. The returned length must equal the terminated text's length. The capacity has to be
// at least 1, because with 0 nothing is terminated and strlen would run on.
std::string written(const ScriptGeometry& g, const ScriptResolution& r, std::size_t capacity = 1024) {
    std::vector<char> buffer(capacity + 1, '#');
    const int n = writeGeometryStatement(g, r, buffer.data(), capacity);
    EXPECT_EQ(std::strlen(buffer.data()), static_cast<std::size_t>(n));
    EXPECT_EQ(buffer[capacity], '#') << "wrote past its capacity";
    return std::string(buffer.data(), static_cast<std::size_t>(n));
}

TEST(ScriptGeometryWriter, Statements) {
    const ScriptGeometry diagonal = line(1, {{0, 0}, {32768, 32768}});
    // In the full frame 16384 is 88 and 8192 is 44 of 176, and 24576 is 108 of 144. In the -1..1
    // frame the same numbers give 0.000, -0.500 and 0.500.
    const ScriptGeometry triangle = field(4, {{0, 0}, {16384, 0}, {8192, 24576}});
    // 1638 is not an exact fraction, so it shows the rounding: 0.09998 is written as 0.100, and
    // 8.80 pixels as 9.
    const ScriptGeometry walk = route(3, {{0, 0, 8192}, {16384, 16384, 1638}, {32768, 32768, 8192}});
    struct Case {
        const char* name;
        ScriptGeometry record;
        const ScriptResolution& resolution;
        const char* text;
    };
    // Options appear in a fixed order after the points, and one that is not set is left out. A
    // route breaks its line after every second point if another follows, so eight points give
    // three breaks and two points give none.
    const Case cases[] = {
        {"line with every option", with(diagonal, [](ScriptGeometry& g) {
             // The debounce time is stored in milliseconds and written in seconds with two
             // decimals, 1500 as 1.50. For a line, flag 4 gives the foot point as TriggerPoint and
             // flag 2 gives the bounding box as ObjectSet.
             g.debounceMs = 1500, g.line.direction = 2, g.line.flags = 4;
         }),
         normalised,
         "Line #1 := { Point(-1.000, -1.000) Point(1.000, 1.000) DebounceTime(1.50) Direction(2) "
         "TriggerPoint(FootPoint) };"},
        {"line plain", diagonal, fullFrame, "Line #1 := { Point(0, 0) Point(176, 144) };"},
        {"line plain when Min equals Max", diagonal, collapsed, "Line #1 := { Point(0, 0) Point(176, 144) };"},
        {"line in a custom range", line(7, {{16384, 8192}, {8192, 16384}}), percent,
         "Line #7 := { Point(50.000, 25.000) Point(25.000, 50.000) };"},
        {"line of a bounding box with a position", with(diagonal, [](ScriptGeometry& g) {
             g.line.flags = 2, g.line.ptz = ptz30, g.debounceMs = 40;
         }),
         normalised,
         "Line #1 := { Point(-1.000, -1.000) Point(1.000, 1.000) DebounceTime(0.04) ObjectSet(BoundingBox) "
         "PTZ(30.00, 10.00, 2.00) };"},
        {"no position without zoom", with(diagonal, [](ScriptGeometry& g) { g.line.ptz = {33000, 1000, 0}; }),
         normalised, "Line #1 := { Point(-1.000, -1.000) Point(1.000, 1.000) };"},
        {"field", triangle, normalised,
         "Field #4 := { Point(-1.000, -1.000) Point(0.000, -1.000) Point(-0.500, 0.500) };"},
        {"field plain", triangle, fullFrame, "Field #4 := { Point(0, 0) Point(88, 0) Point(44, 108) };"},
        {"field with debounce and position", with(triangle, [](ScriptGeometry& g) {
             // Flags 7 sets all three bits, and each has its own clause. A pan of 0 must still be
             // written, as 360.00; it is a zoom of 0 that suppresses the PTZ clause.
             g.debounceMs = 2250, g.field.objectSetFlags = 7, g.field.ptz = {0, 4550, 125};
         }),
         fullFrame,
         "Field #4 := { Point(0, 0) Point(88, 0) Point(44, 108) DebounceTime(2.25) ObjectSet(BoundingBox) "
         "SetRelation(Covering) ObjectSet(FootPoint) PTZ(360.00, 45.50, 1.25) };"},
        {"route", walk, normalised,
         "Route #3 := { Point(-1.000, -1.000) Distance(0.500) Point(0.000, 0.000) Distance(0.100)\n"
         "\t Point(1.000, 1.000) Distance(0.500) };"},
        {"route plain", walk, fullFrame,
         "Route #3 := { Point(0, 0) Distance(44) Point(88, 72) Distance(9)\n\t Point(176, 144) Distance(44) };"},
        {"route of eight points with every option",
         with(route(2, {{0, 0, 0}, {4096, 0, 0}, {8192, 0, 0}, {12288, 0, 0}, {16384, 0, 0}, {20480, 0, 0},
                        {24576, 0, 0}, {28672, 0, 0}}),
              [](ScriptGeometry& g) {
                  g.route.direction = 90, g.route.minPercentage = 60, g.route.maxGap = 5, g.route.flags = 4;
                  g.route.routePtz = ptz30;
                  g.debounceMs = 1000;  // a route statement has no debounce time
              }),
         normalised,
         "Route #2 := { Point(-1.000, -1.000) Distance(0.000) Point(-0.750, -1.000) Distance(0.000)\n"
         "\t Point(-0.500, -1.000) Distance(0.000) Point(-0.250, -1.000) Distance(0.000)\n"
         "\t Point(0.000, -1.000) Distance(0.000) Point(0.250, -1.000) Distance(0.000)\n"
         "\t Point(0.500, -1.000) Distance(0.000) Point(0.750, -1.000) Distance(0.000) Direction(90) "
         "MinPercentage(60) MaxGap(5) TriggerPoint(FootPoint) PTZ(30.00, 10.00, 2.00) };"},
        {"route of a bounding box", with(route(2, {{0, 0, 0}, {32768, 0, 0}}), [](ScriptGeometry& g) {
             g.route.flags = 2;
         }),
         fullFrame, "Route #2 := { Point(0, 0) Distance(0) Point(176, 0) Distance(0) ObjectSet(BoundingBox) };"},
        {"counter position", counterPosition(1, 44, 36), normalised, "TopLeft(-0.500,-0.500)"},
        {"counter position in the middle", counterPosition(1, 88, 72), normalised, "TopLeft(0.000,0.000)"},
        {"counter position over the full frame", counterPosition(1, 44, 36), fullFrame, "TopLeft(44.000,36.000)"},
        {"counter position without a valid range", counterPosition(1, 44, 36), collapsed, "TopLeft(44,36)"},
        {"flow field", with(field(1, {}), [](ScriptGeometry& g) { g.type = geometryFlow; }), normalised, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(written(c.record, c.resolution), c.text);
    }
}

TEST(ScriptGeometryWriter, FieldObjectSets) {
    // Every combination of the three bits is written, so none is lost when
    // a field is written back (a relation also without a bounding box).
    const char* suffixes[] = {
        "",
        " SetRelation(Covering)",
        " ObjectSet(BoundingBox)",
        " ObjectSet(BoundingBox) SetRelation(Covering)",
        " ObjectSet(FootPoint)",
        " SetRelation(Covering) ObjectSet(FootPoint)",
        " ObjectSet(BoundingBox) ObjectSet(FootPoint)",
        " ObjectSet(BoundingBox) SetRelation(Covering) ObjectSet(FootPoint)",
    };
    // The flags value is the index into suffixes. Bit 1 is the covering relation, bit 2 the
    // bounding box and bit 4 the foot point, so 5 gives the relation followed by the foot point.
    for (int flags = 0; flags < 8; ++flags) {
        ScriptGeometry g = field(2, {{0, 0}, {32768, 0}, {32768, 32768}});
        g.field.objectSetFlags = static_cast<std::uint8_t>(flags);
        EXPECT_EQ(written(g, fullFrame), std::string("Field #2 := { Point(0, 0) Point(176, 0) Point(176, 144)") +
                                             suffixes[flags] + " };")
            << flags;
    }
}

// The capacity includes the terminator, so a short buffer holds the first capacity - 1 characters.
// At 14 that is exactly "Line #1 := { ", at 15 the first letter of Point is added, and full.size()
// loses just the last character while one more fits everything.
TEST(ScriptGeometryWriter, BoundedByItsBuffer) {
    const ScriptGeometry g = line(1, {{0, 0}, {32768, 32768}});
    const std::string full = written(g, normalised);
    for (std::size_t capacity : {std::size_t{1}, std::size_t{2}, std::size_t{10}, std::size_t{14},
                                 std::size_t{15}, full.size(), full.size() + 1}) {
        EXPECT_EQ(written(g, normalised, capacity), full.substr(0, capacity - 1)) << capacity;
    }
    // Tested without written(), which needs a terminator to measure the text. With no room at all
    // even the terminator must not be stored.
    char none[1] = {'x'};
    EXPECT_EQ(writeGeometryStatement(g, normalised, none, 0), 0);
    EXPECT_EQ(none[0], 'x');
}

// The writer needs no checker, but compiling its text does, so the checker is installed around
// these tests alone.
class ScriptGeometryRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        installSyntaxChecker();
        ASSERT_TRUE(C_ParserAllocEvl::s_CreatedOwnMalloc());
    }
    void TearDown() override { uninstallSyntaxChecker(); }
};

// Keeps the error messages, so a statement that compiles with a complaint is noticed even when the
// parse returns 0.
class Silent : public SyntaxCheckerCallback {
public:
    void onSyntaxError(std::int32_t, std::int32_t, const char* message) override { messages += message; }
    void onErrorDetail(std::int32_t, std::int32_t, const char*) override {}
    std::string messages;
};

// The largest difference in stored units that one step of the written
// number makes on each axis.
int tolerance(const ScriptResolution& r, bool yAxis) {
    const double range = yAxis ? r.rangeY : r.rangeX;
    const bool ranged = r.isCustomRange() && r.isRanged();
    if (ranged) {
        // The division is reached only for a valid custom range; the plain branch uses the picture
        // size instead.
        const double span = yAxis ? r.maxY - r.minY : r.maxX - r.minX;
        return static_cast<int>(range / (span * r.decimals) / 2.0) + 1;
    }
    return static_cast<int>(range / (yAxis ? r.height : r.width)) + 1;
}

// Each coordinate is checked against its tolerance and then overwritten with the wanted value, so
// that the bytewise comparison afterwards is not upset by rounding. The count comes from the
// original record; a compiled record with another count is still caught by that comparison.
void snapPoints(std::int32_t* x, std::int32_t* y, const std::int32_t* wantX, const std::int32_t* wantY, int count,
                const ScriptResolution& r) {
    for (int i = 0; i < count; ++i) {
        EXPECT_LE(std::abs(x[i] - wantX[i]), tolerance(r, false)) << "x of point " << i;
        EXPECT_LE(std::abs(y[i] - wantY[i]), tolerance(r, true)) << "y of point " << i;
        x[i] = wantX[i];
        y[i] = wantY[i];
    }
}

TEST_F(ScriptGeometryRoundTrip, WrittenRecordsCompileBackAndWriteAlike) {
    const std::vector<std::pair<const char*, std::string>> frames = {
        {"normalised", "Resolution := { Min(-1, -1) Max(1, 1) };\n"},
        {"custom", "Resolution := { Min(0, 0) Max(100, 100) };\n"},
        {"full frame", ""},
    };
    const std::vector<std::pair<int, int>> zigzag = {{0, 0},         {5000, 30000}, {10000, 1000},
                                                     {15000, 29000}, {20000, 2000}, {32768, 32768}};
    const std::vector<std::pair<int, int>> hexagon = {{0, 0},         {16000, 0},     {32768, 10000},
                                                      {32768, 32768}, {10000, 32768}, {0, 20000}};
    std::vector<ScriptGeometry> records = {
        with(line(1, zigzag), [](ScriptGeometry& g) {
            // Values without a tolerance must survive the text exactly. Debounce times are
            // therefore multiples of 10 ms, the smallest step that two decimals of a second can
            // express.
            g.debounceMs = 1500, g.line.direction = 2, g.line.flags = 4, g.line.ptz = ptz30;
        }),
        with(line(2, {{100, 200}, {32000, 31000}}), [](ScriptGeometry& g) { g.line.flags = 2; }),
        with(line(3, {{0, 32768}, {32768, 0}}), [](ScriptGeometry& g) { g.debounceMs = 10; }),
        with(route(5, {{0, 0, 1000}, {8000, 9000, 2000}, {16000, 15000, 3000}, {24000, 25000, 2500},
                       {30000, 31000, 1500}}),
             [](ScriptGeometry& g) {
                 g.route.direction = 45, g.route.minPercentage = 60, g.route.maxGap = 3, g.route.flags = 4;
                 g.route.routePtz = {34000, 500, 150};
             }),
        with(route(6, {{1000, 1000, 500}, {30000, 30000, 500}}), [](ScriptGeometry& g) { g.route.flags = 2; }),
    };
    // Adds fields 10 to 17, one for each combination of the three object set bits, with debounce
    // times from 0 to 1750 ms. Number 15 also carries a position, so both clauses are tried
    // together.
    for (int flags = 0; flags < 8; ++flags) {
        records.push_back(with(field(10 + flags, hexagon), [flags](ScriptGeometry& g) {
            g.field.objectSetFlags = static_cast<std::uint8_t>(flags);
            g.debounceMs = flags * 250u;
            if (flags == 5) g.field.ptz = ptz30;
        }));
    }
    for (const auto& [frameName, resolutionText] : frames) {
        for (const ScriptGeometry& record : records) {
            SCOPED_TRACE(std::string(frameName) + " " + std::to_string(record.type) + " #" +
                         std::to_string(record.id));
            // Declared before the model that holds its address, so it is destroyed after it.
            Silent messages;
            ScriptContent model(176, 144, &messages);
            model.scriptText.languageLevel = 261;
            // Parsing the Resolution alone gives the model the frame that the writer needs. The
            // text with the statement is then parsed under the same Resolution, so writing and
            // reading agree on the coordinates.
            ASSERT_EQ(model.parse(resolutionText.c_str(), false), 0);
            char statement[1024];
            const int n = writeGeometryStatement(record, model.resolution, statement, sizeof statement);
            ASSERT_GT(n, 0);
            const std::string text = resolutionText + statement + "\n";
            ASSERT_EQ(model.parse(text.c_str(), false), 0);
            EXPECT_EQ(messages.messages, "") << text;
            ASSERT_EQ(model.geometryCount, 1) << text;
            ScriptGeometry back = model.geometries[0];
            // The statement begins right behind the Resolution text, at offset 0 in the full
            // frame, where that text is empty.
            EXPECT_EQ(back.span.startOffset, static_cast<std::int32_t>(resolutionText.size()));
            char again[1024];
            // Has to come before the snapping below: it writes the coordinates as compiled,
            // rounding included, and so proves that a second pass does not drift. With the
            // original values restored the texts would match trivially.
            writeGeometryStatement(back, model.resolution, again, sizeof again);
            EXPECT_EQ(std::string(again), std::string(statement));
            // The original record was never part of a text, so its span says nothing about this
            // one and would spoil the comparison of the bytes.
            back.span = record.span;
            switch (record.type) {
            case geometryLine:
                snapPoints(back.line.x, back.line.y, record.line.x, record.line.y, record.line.pointCount,
                           model.resolution);
                break;
            case geometryField:
                snapPoints(back.field.x, back.field.y, record.field.x, record.field.y, record.field.pointCount,
                           model.resolution);
                break;
            case geometryRoute:
                snapPoints(back.route.x, back.route.y, record.route.x, record.route.y, record.route.pointCount,
                           model.resolution);
                // Distances are scaled along the x axis, hence its tolerance, and are snapped like
                // the points.
                for (int i = 0; i < record.route.pointCount; ++i) {
                    EXPECT_LE(std::abs(back.route.distance[i] - record.route.distance[i]),
                              tolerance(model.resolution, false))
                        << "distance " << i;
                    back.route.distance[i] = record.route.distance[i];
                }
                break;
            default:
                break;
            }
            // Compares every byte, so it covers what was not snapped: type, id, component id,
            // point counts, flags, options, PTZ values and the unused array entries. A field that
            // the compiler fills in differently shows up here even if no check names it.
            EXPECT_EQ(std::memcmp(&back, &record, sizeof back), 0) << text;
        }
    }
}

}  // namespace
