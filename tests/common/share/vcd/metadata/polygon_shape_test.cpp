#include "common/share/vcd/metadata/polygon_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Fraction {
    long double value = 0;
    std::int64_t truncated = 0;
};

Fraction parseFraction(const std::string& s) {
    std::int64_t p = 0, q = 1;
    auto slash = s.find('/');
    p = std::stoll(s.substr(0, slash));
    if (slash != std::string::npos) q = std::stoll(s.substr(slash + 1));
    return {static_cast<long double>(p) / static_cast<long double>(q), p / q};
}

// A polygon of data/polygon_shapes.txt with its exact shoelace results.
struct Reference {
    std::string name;
    std::int64_t twiceArea = 0;
    bool degenerate = false;
    Fraction cx, cy;
    C_VCDPolygonShape::Box box{};
    std::vector<C_VCDPolygonShape::Point> points;
};

std::vector<Reference> references() {
    std::vector<Reference> out;
    std::ifstream in(std::string(GUNWALE_TEST_DATA_DIR) + "/polygon_shapes.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        Reference r;
        std::string cx, cy;
        std::size_t n = 0;
        s >> r.name >> r.twiceArea >> cx >> cy >> r.box.x0 >> r.box.y0 >> r.box.x1 >> r.box.y1 >> n;
        r.degenerate = cx == "-";
        if (!r.degenerate) {
            r.cx = parseFraction(cx);
            r.cy = parseFraction(cy);
        }
        for (std::size_t i = 0; i < n; ++i) {
            C_VCDPolygonShape::Point p{};
            s >> p.x >> p.y;
            r.points.push_back(p);
        }
        out.push_back(r);
    }
    return out;
}

C_VCDPolygonShape build(const std::vector<C_VCDPolygonShape::Point>& points) {
    C_VCDPolygonShape shape;
    EXPECT_TRUE(shape.begin(points[0].x, points[0].y));
    for (std::size_t i = 1; i < points.size(); ++i) {
        EXPECT_TRUE(shape.addPoint(points[i].x, points[i].y));
    }
    return shape;
}

TEST(PolygonShape, AreaAndCentroidAgreeWithExactShoelace) {
    const auto refs = references();
    ASSERT_GT(refs.size(), 40u);
    for (const Reference& r : refs) {
        SCOPED_TRACE(r.name);
        C_VCDPolygonShape shape = build(r.points);
        const bool closed = shape.close();
        EXPECT_EQ(closed, r.points.size() >= 2);
        EXPECT_EQ(shape.pointCount, r.points.size());
        EXPECT_EQ(shape.box.x0, r.box.x0);
        EXPECT_EQ(shape.box.y0, r.box.y0);
        EXPECT_EQ(shape.box.x1, r.box.x1);
        EXPECT_EQ(shape.box.y1, r.box.y1);
        EXPECT_EQ(shape.areaSum, r.twiceArea);
        const std::int64_t half = (r.twiceArea < 0 ? -r.twiceArea : r.twiceArea) / 2;
        EXPECT_EQ(shape.area, half);
        if (r.degenerate || half == 0) {
            EXPECT_EQ(shape.center.x, r.box.x0);
            EXPECT_EQ(shape.center.y, r.box.y0);
            EXPECT_FALSE(shape.isValid());
            continue;
        }
        EXPECT_EQ(shape.center.x, r.cx.truncated);
        EXPECT_EQ(shape.center.y, r.cy.truncated);
        EXPECT_EQ(shape.base.x, (r.box.x0 + r.box.x1) / 2);
        EXPECT_EQ(shape.base.y, r.box.y1);
        const bool inRange = r.box.x0 >= -32767 && r.box.y0 >= -32767 && r.box.x1 <= 32767 && r.box.y1 <= 32767;
        EXPECT_EQ(shape.isValid(), inRange);
    }
}

TEST(PolygonShape, OrientationDoesNotChangeTheResult) {
    const std::vector<C_VCDPolygonShape::Point> ccw{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<C_VCDPolygonShape::Point> cw{{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    C_VCDPolygonShape a = build(ccw), b = build(cw);
    ASSERT_TRUE(a.close());
    ASSERT_TRUE(b.close());
    EXPECT_EQ(a.area, 100);
    EXPECT_EQ(b.area, 100);
    EXPECT_EQ(a.center.x, b.center.x);
    EXPECT_EQ(a.center.y, b.center.y);
    EXPECT_EQ(a.center.x, 5);
    EXPECT_TRUE(a.isValid());
    EXPECT_TRUE(b.isValid());
}

TEST(PolygonShape, HoldsAtMostOneHundredPoints) {
    C_VCDPolygonShape shape;
    EXPECT_TRUE(shape.begin(0, 0));
    for (int i = 1; i <= 100; ++i) ASSERT_TRUE(shape.addPoint(i, (i * i) % 17));
    const C_VCDPolygonShape before = shape;
    EXPECT_FALSE(shape.addPoint(500, 500));
    EXPECT_FALSE(shape.addRelativePoint(1, 1));
    EXPECT_EQ(shape.pointCount, 100u);
    EXPECT_EQ(shape.box.x1, before.box.x1);
    EXPECT_EQ(shape.areaSum, before.areaSum);
    EXPECT_EQ(shape.last.x, 100);
    // Closing a full store still finishes the shape but reports false.
    EXPECT_FALSE(shape.close());
    EXPECT_EQ(shape.valid, 1);
    EXPECT_EQ(shape.pointCount, 100u);
    EXPECT_GT(shape.area, 0);
}

TEST(PolygonShape, FinishAndRelativePoints) {
    C_VCDPolygonShape shape;
    EXPECT_TRUE(shape.begin(5, 5));
    EXPECT_TRUE(shape.addRelativePoint(10, 0));
    EXPECT_TRUE(shape.addRelativePoint(0, 10));
    EXPECT_FALSE(shape.finish());  // two points
    EXPECT_EQ(shape.valid, 0);
    EXPECT_TRUE(shape.addRelativePoint(-10, -10));  // back at the start
    EXPECT_TRUE(shape.finish());
    EXPECT_EQ(shape.pointCount, 3u);
    EXPECT_EQ(shape.area, 50);
    EXPECT_EQ(shape.center.x, 11);  // (5 + 15 + 15) / 3, truncated
    EXPECT_EQ(shape.center.y, 8);
    EXPECT_TRUE(shape.isValid());

    // begin forgets everything.
    EXPECT_TRUE(shape.begin(1, 2));
    EXPECT_EQ(shape.pointCount, 0u);
    EXPECT_EQ(shape.areaSum, 0);
    EXPECT_EQ(shape.valid, 0);
    EXPECT_EQ(shape.center.x, 1);
    EXPECT_FALSE(shape.close());
}

TEST(PolygonShape, Validity) {
    struct Case {
        const char* name;
        std::vector<C_VCDPolygonShape::Point> points;
        bool valid;
    };
    const Case cases[] = {
        {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true},
        {"edge of the range", {{-32767, -32767}, {32767, -32767}, {32767, 32767}}, true},
        {"below the range", {{-32768, 0}, {0, 0}, {0, 10}}, false},
        {"above the range", {{0, 0}, {32768, 0}, {0, 10}}, false},
        {"collinear", {{0, 0}, {5, 5}, {10, 10}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        C_VCDPolygonShape shape = build(c.points);
        EXPECT_TRUE(shape.close());
        EXPECT_EQ(shape.isValid(), c.valid);
    }
    C_VCDPolygonShape shape = build({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_TRUE(shape.close());
    shape.center.x = 11;
    EXPECT_FALSE(shape.isValid());
    shape.center.x = 5;
    shape.start.y = -1;
    EXPECT_FALSE(shape.isValid());
    shape.start.y = 0;
    shape.area = 101;
    EXPECT_FALSE(shape.isValid());
    shape.area = 100;
    shape.valid = 0;
    EXPECT_FALSE(shape.isValid());
}

TEST(PolygonShape, BoxTests) {
    C_VCDPolygonShape shape = build({{10, 10}, {20, 10}, {20, 30}});
    EXPECT_TRUE(shape.close());
    EXPECT_TRUE(shape.boxOverlaps(0, 10, 0, 10));    // touching corner
    EXPECT_TRUE(shape.boxOverlaps(15, 16, 15, 16));  // inside
    EXPECT_FALSE(shape.boxOverlaps(0, 9, 0, 100));
    EXPECT_FALSE(shape.boxOverlaps(21, 30, 0, 100));
    EXPECT_FALSE(shape.boxOverlaps(0, 100, 31, 40));
    EXPECT_FALSE(shape.boxOverlaps(0, 100, 0, 9));
    EXPECT_TRUE(shape.sumsFit());
    C_VCDPolygonShape big = build({{0, 0}, {32768, 0}, {32768, 32768}, {0, 32768}});
    EXPECT_TRUE(big.close());
    EXPECT_FALSE(big.sumsFit());
    EXPECT_EQ(big.area, 1 << 30);  // the 64-bit sums do not wrap
    EXPECT_EQ(big.center.x, 16384);
}

TEST(PolygonShape, ConnectorArrowPointsFromTheLabelBoxAtTheShape) {
    // The shape lies right of the image; the arrow sits at the right edge.
    C_VCDPolygonShape shape = build({{200, 40}, {220, 40}, {220, 60}, {200, 60}});
    EXPECT_TRUE(shape.close());
    C_VCDPolygonShape::FloatPoint arrow[8];
    ASSERT_TRUE(shape.connectorToBox(0, 176, 0, 144, arrow));
    const float e = 144.0f / 12.0f;
    // The line from (88, 72) to (210, 50) leaves the box at x = 176.
    const float t = (176.0f - 88.0f) / (210.0f - 88.0f);
    const float py = 72.0f + t * (50.0f - 72.0f);
    const float len = std::sqrt(122.0f * 122.0f + 22.0f * 22.0f);
    const float ux = 122.0f / len, uy = -22.0f / len;
    EXPECT_NEAR(arrow[0].x, 176.0f - 0.05f * e * ux, 1e-3);
    EXPECT_NEAR(arrow[0].y, py - 0.05f * e * uy, 1e-3);
    EXPECT_NEAR(arrow[3].x, 176.0f - e * ux - 0.1f * e * uy, 1e-3);
    EXPECT_NEAR(arrow[4].y, py - e * uy - 0.1f * e * ux, 1e-3);
    EXPECT_EQ(arrow[7].x, arrow[0].x);
    EXPECT_EQ(arrow[7].y, arrow[0].y);
    for (const auto& p : arrow) {
        EXPECT_LE(p.x, 176.0f);
        EXPECT_GE(p.x, 150.0f);
    }
    EXPECT_EQ(shape.pointCount, 4u);  // the shape itself is left alone

    C_VCDPolygonShape inside = build({{10, 10}, {20, 10}, {20, 20}});
    EXPECT_TRUE(inside.close());
    EXPECT_FALSE(inside.connectorToBox(0, 176, 0, 144, arrow));
    C_VCDPolygonShape overlapping = build({{170, 10}, {190, 10}, {190, 20}});
    EXPECT_TRUE(overlapping.close());
    EXPECT_FALSE(overlapping.connectorToBox(0, 176, 0, 144, arrow));
}

}  // namespace
