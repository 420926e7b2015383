// The geometry helpers against the table of make_geometry_tables.py (exact
// rational arithmetic in plain Python), and the cases the editor relies on.
#include "common/editor/graphic/geometry/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Gdiplus::PointF;

// One table line of the form "helper number number ... = result". The result stays text because
// its meaning depends on the helper: an integer, a 1 or 0 flag, "none", or two coordinates.
struct Row {
    std::string helper;
    std::vector<float> args;
    std::string result;
    std::string text;
};

std::vector<Row> table() {
    std::ifstream in(GUNWALE_TEST_DATA_DIR "/geometry_tables.txt");
    std::vector<Row> rows;
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find(" = ");
        // Lines without the separator, such as blank ones, are skipped rather than reported.
        if (eq == std::string::npos) continue;
        Row r;
        r.text = line;
        // Only the text before the separator is streamed, so the number loop stops at its end and
        // can't read into the result.
        std::istringstream head(line.substr(0, eq));
        head >> r.helper;
        float v;
        while (head >> v) r.args.push_back(v);
        r.result = line.substr(eq + 3);
        rows.push_back(r);
    }
    return rows;
}

// Arguments are flat x, y pairs: at(r, 2) reads args[4] and args[5]. The index is not checked, so
// a row must hold every point its helper takes.
PointF at(const Row& r, int i) { return PointF(r.args[2 * i], r.args[2 * i + 1]); }

TEST(Geometry, HelpersMatchTheIndependentTable) {
    const std::vector<Row> rows = table();
    // A file that can't be opened gives no rows, and the loop below would then pass without
    // testing anything.
    ASSERT_FALSE(rows.empty());
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        if (r.helper == "distanceToSegment") {
            EXPECT_EQ(distanceToSegment(at(r, 0), at(r, 1), at(r, 2)), std::stoi(r.result));
        } else if (r.helper == "segmentsCross") {
            EXPECT_EQ(segmentsCross(at(r, 0), at(r, 1), at(r, 2), at(r, 3)), r.result == "1");
            // Crossing does not depend on the order of the segments or their ends.
            EXPECT_EQ(segmentsCross(at(r, 3), at(r, 2), at(r, 1), at(r, 0)), r.result == "1");
        } else if (r.helper == "isPointInsideSegment") {
            EXPECT_EQ(isPointInsideSegment(at(r, 0), at(r, 1), at(r, 2)), r.result == "1");
        } else if (r.helper == "intersectLines") {
            // The start value marks the output as untouched: when the lines don't meet, both
            // coordinates must still be -7.
            PointF out(-7, -7);
            const bool met = intersectLines(at(r, 0), at(r, 1), at(r, 2), at(r, 3), out);
            if (r.result == "none") {
                EXPECT_FALSE(met);
                EXPECT_EQ(out.X, -7);
                EXPECT_EQ(out.Y, -7);
            } else {
                ASSERT_TRUE(met);
                std::istringstream want(r.result);
                double x, y;
                want >> x >> y;
                // The tolerance grows with the coordinate to allow for float rounding: 0.001 near
                // zero, 0.002 at 1000.
                EXPECT_NEAR(out.X, x, 1e-3 + std::abs(x) * 1e-6);
                EXPECT_NEAR(out.Y, y, 1e-3 + std::abs(y) * 1e-6);
            }
        }
    }
}

TEST(Geometry, TruncatedDifferencesAndSigns) {
    // Differences are truncated toward zero before they are multiplied.
    EXPECT_EQ(orientation(PointF(5, 5), PointF(0, 0), PointF(10, 0)), 1);  // below the line: clockwise on screen
    EXPECT_EQ(orientation(PointF(5, -5), PointF(0, 0), PointF(10, 0)), -1);
    EXPECT_EQ(orientation(PointF(5, 0.9f), PointF(0, 0), PointF(10, 0)), 0);
    EXPECT_EQ(distanceToLine(PointF(5, 7), PointF(0, 0), PointF(10, 0)), 7);
    // The sign tells the side of the line, and -7.9 becomes -7, where rounding down would give -8.
    EXPECT_EQ(distanceToLine(PointF(5, -7.9f), PointF(0, 0), PointF(10, 0)), -7);
    EXPECT_EQ(distanceToLine(PointF(3, 4), PointF(0, 0), PointF(0, 0)), 5);  // a = b: to the point
    EXPECT_EQ(pointDistance(PointF(0.9f, 0.9f), PointF(3.9f, 4.9f)), 5);   // int(3.0), int(4.0)
    // Here the fractions count: the root of 12.25 + 24.01 is about 6.02, cut to 6. Truncating the
    // differences first would give 5.
    EXPECT_EQ(pointDistanceF(PointF(0, 0), PointF(3.5f, 4.9f)), 6);
    EXPECT_DOUBLE_EQ(squaredDistance(PointF(1, 2), PointF(4, 6)), 25.0);
    // Results beyond 32 bits saturate instead of wrapping.
    EXPECT_EQ(pointDistanceF(PointF(0, 0), PointF(3e9f, 0)), 2147483647);
    EXPECT_EQ(pointDistance(PointF(-3e9f, 0), PointF(3e9f, 0)), 2147483647);
    // The lowest int is written as a subtraction because 2147483648 doesn't fit an int literal.
    EXPECT_EQ(truncSaturated(-1e20), -2147483647 - 1);
    EXPECT_EQ(truncSaturated(-2.9), -2);
    const PointF s = scalePoint(PointF(2, -3), 1.5f);
    EXPECT_EQ(s.X, 3.0f);
    EXPECT_EQ(s.Y, -4.5f);
}

}  // namespace
