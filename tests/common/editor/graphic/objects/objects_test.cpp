// Graphic objects and editable polygons: points, path and box, hit test,
// translation, node edits, and their pictures through both back ends.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/editor/graphic/objects/editable_polygon.h"
#include "common/overlay/canvas/canvas.h"
#include "common/overlay/sg_proxy/sg_builder_proxy.h"
#include "host/sg/testhost/recording_host.h"
#include "common/ui/style/style.h"
#include "common/ui/style/style_colors.h"
#include "platform/gdiplus/image/image_testing.h"
#include "support/drawing.h"
#include "support/graphic_editor_fake.h"
#include "support/plain_window.h"

namespace {

using Gdiplus::Point;
using Gdiplus::PointF;
using plat::gdi::testing::pixelAt;

// A shape on a canvas of the given drawing size, from image points.
struct Shape {
    Canvas canvas{nullptr, nullptr};
    GO_EditablePolygon polygon;
    Shape(bool closed, std::vector<PointF> points, int width = 176, int height = 144) : polygon(0xFFFF0000u, closed) {
        canvas.setOutputSize(width, height);
        polygon.setCanvas(&canvas);
        EXPECT_TRUE(polygon.setPoints(points.data(), static_cast<int>(points.size())));
    }
};

// The reference position of a shape can only be set by derived classes.
class WithPtz : public GO_EditablePolygon {
public:
    using GO_EditablePolygon::GO_EditablePolygon;
    void reference(const ptzPosition& p) { setStoredPtz(p); }
};

const std::vector<PointF> square = {{20, 20}, {120, 20}, {120, 120}, {20, 120}};

// The style's dark defaults for every test.
class DefaultStyle : public ::testing::Environment {
public:
    void SetUp() override { Style::setBackgroundColor(0x202020); }
};
::testing::Environment* const style = ::testing::AddGlobalTestEnvironment(new DefaultStyle);

std::vector<PointF> imagePoints(const GO_Polygon& p) {
    std::vector<PointF> out;
    for (int i = 0; i < p.imageCount(); ++i) out.push_back(p.imagePoint(i));
    return out;
}

std::string text(const std::vector<PointF>& points) {
    std::ostringstream s;
    for (const PointF& p : points) s << "(" << p.X << "," << p.Y << ")";
    return s.str();
}

TEST(GraphicPolygon, HitTestDistances) {
    Shape closed(true, square);
    Shape open(false, {{20, 20}, {120, 20}, {120, 120}});
    struct Case {
        const char* name;
        GO_Polygon& shape;
        PointF at;
        int distance;
        int inside;
    };
    const Case cases[] = {
        {"3 px from an edge, 50 from the nodes", closed.polygon, {70, 23}, 3, 1},
        {"on a node", closed.polygon, {20, 20}, -5, 1},
        {"inside, far from the edges", closed.polygon, {70, 70}, 4, 1},
        {"outside the box", closed.polygon, {150, 130}, 999, 0},
        {"closing edge of a closed shape", closed.polygon, {20, 70}, 0, 1},
        {"an open polyline never measures its closing edge", open.polygon, {70, 70}, 65, 0},
        {"near the open polyline's first edge", open.polygon, {70, 22}, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int inside = 0;
        EXPECT_EQ(c.shape.hitTest(c.at, inside), c.distance);
        EXPECT_EQ(inside, c.inside);
    }
}

TEST(GraphicPolygon, SinglePointBoxAndTheBaseHitTest) {
    Shape dot(false, {{50, 50}});
    // No path; a square box of 20 + 2 trunc(2u) around the point.
    EXPECT_EQ(dot.polygon.path(), nullptr);
    const Gdiplus::Rect& box = dot.polygon.boundingBox();
    EXPECT_EQ(box.X, 38);
    EXPECT_EQ(box.Y, 38);
    EXPECT_EQ(box.Width, 24);
    EXPECT_EQ(box.Height, 24);
    int inside = 0;
    EXPECT_EQ(dot.polygon.hitTest(PointF(53, 54), inside), 0);  // vertex distance 5, minus 5
    EXPECT_EQ(inside, 0);
    // The root class measures against the box only.
    struct Case {
        PointF at;
        int distance;
        int inside;
    };
    for (const Case& c : {Case{{30, 50}, 8, 0}, Case{{40, 50}, -2, 1}, Case{{50, 50}, -12, 1}, Case{{61, 50}, -1, 1}}) {
        int n = 0;
        EXPECT_EQ(dot.polygon.GraphicObject::hitTest(c.at, n), std::min(c.distance, c.distance > 0 ? c.distance : 4))
            << c.at.X;
        EXPECT_EQ(n, c.inside) << c.at.X;
    }
}

TEST(GraphicPolygon, TranslationIsClampedWithoutPtzReference) {
    Shape s(true, square);
    s.polygon.translate(-1000, 0);
    EXPECT_EQ(s.polygon.pointBounds()[0], 0.0f);
    EXPECT_EQ(s.polygon.imagePoint(1).X, 100.0f);
    s.polygon.translate(0, 1000);
    EXPECT_EQ(s.polygon.pointBounds()[3], 144.0f);
    // Stored points follow: the right edge x = 100 px is 100 x 32768 / 176 units.
    EXPECT_EQ(s.polygon.storedPoint(1).X, 18618);

    Canvas canvas(nullptr, nullptr);
    canvas.setOutputSize(176, 144);
    WithPtz ptz(0xFFFF0000u, true);
    ptz.setCanvas(&canvas);
    ASSERT_TRUE(ptz.setPoints(square.data(), 4));
    ptzPosition where;
    where.pan = 1000;
    where.zoom = 200;
    ptz.reference(where);
    ptz.translate(-1000, 0);
    EXPECT_EQ(ptz.pointBounds()[0], -980.0f);
    // However far it goes, it stays within the coordinate limit.
    ptz.translate(-1e12f, 0);
    EXPECT_EQ(ptz.pointBounds()[0], -GO_Polygon::kCoordinateLimit);
    int inside = 0;
    EXPECT_EQ(ptz.hitTest(PointF(0, 0), inside), 999);
}

TEST(GraphicPolygon, SizeUnitFollowsTheCanvas) {
    Shape s(true, square, 352, 288);
    EXPECT_EQ(s.polygon.sizeUnit(), 1.0f);
    s.polygon.draw(nullptr, nullptr, nullptr);
    EXPECT_EQ(s.polygon.sizeUnit(), 2.0f);
    s.canvas.setOutputSize(176, 144);
    s.polygon.draw(nullptr, nullptr, nullptr);
    EXPECT_EQ(s.polygon.sizeUnit(), 1.0f);
}

TEST(GraphicPolygon, StoredPointsDropRepeatsAgainstTheLastKept) {
    const Point A(0, 0), B(1000, 0), C(1000, 1000), D(0, 1000), E(500, 500);
    struct Case {
        const char* name;
        bool closed;
        std::vector<Point> in;
        std::vector<Point> kept;
    };
    const Case cases[] = {
        {"a repeat in the middle keeps the final point", false, {A, B, C, C, D, C}, {A, B, C, D, C}},
        {"a repeat at index 1", false, {A, A, B, C}, {A, B, C}},
        {"runs of repeats", false, {A, B, B, B, C, C}, {A, B, C}},
        {"two points are kept as they are", false, {A, A}, {A, A}},
        {"a closed shape drops a last point equal to the first", true, {A, B, C, A}, {A, B, C}},
        {"nothing repeated", true, {A, B, C, D, E}, {A, B, C, D, E}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(nullptr, nullptr);
        canvas.setOutputSize(176, 144);
        GO_EditablePolygon p(0xFF00FF00u, c.closed);
        p.setCanvas(&canvas);
        ASSERT_TRUE(p.setStoredPoints(c.in.data(), static_cast<int>(c.in.size())));
        ASSERT_EQ(p.storedCount(), static_cast<int>(c.kept.size()));
        EXPECT_EQ(p.imageCount(), p.storedCount());
        for (std::size_t i = 0; i < c.kept.size(); ++i) {
            EXPECT_EQ(p.storedPoint(static_cast<int>(i)).X, c.kept[i].X) << i;
            EXPECT_EQ(p.storedPoint(static_cast<int>(i)).Y, c.kept[i].Y) << i;
        }
        EXPECT_EQ(p.storedPoint(p.storedCount()).X, c.kept[0].X);  // the first point repeated
    }
}

TEST(GraphicPolygon, CapacityAndTheLastSlot) {
    Canvas canvas(nullptr, nullptr);
    canvas.setOutputSize(176, 144);
    GO_EditablePolygon p(0xFF00FF00u, true);
    p.setCanvas(&canvas);
    std::vector<Point> many;
    for (int i = 0; i < 64; ++i) many.emplace_back(i * 500, (i % 2) * 16000 + i * 100);
    // Above the capacity of 16 and not the current count: refused, unchanged.
    ASSERT_TRUE(p.setStoredPoints(many.data(), 3));
    EXPECT_FALSE(p.setStoredPoints(many.data(), 17));
    EXPECT_EQ(p.storedCount(), 3);
    // 64 nodes fit, the first repeated in the slot after them.
    p.setCapacity(64);
    ASSERT_TRUE(p.setStoredPoints(many.data(), 64));
    EXPECT_EQ(p.storedCount(), 64);
    EXPECT_EQ(p.storedPoint(64).X, many[0].X);
    EXPECT_EQ(p.imagePoint(64).X, p.imagePoint(0).X);
    EXPECT_FALSE(p.setStoredPoints(many.data(), 65));
    // No canvas: nothing is projected, and it says so.
    GO_Polygon lone(0xFF00FF00u, true);
    testing::internal::CaptureStdout();
    lone.projectPoints();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Canvas not initialized\n");
}

TEST(GraphicPolygon, CopiesStartPlain) {
    Canvas canvas(nullptr, nullptr);
    canvas.setOutputSize(176, 144);
    WithPtz p(0xFF112233u, true);
    p.setCanvas(&canvas);
    ASSERT_TRUE(p.setPoints(square.data(), 4));
    ptzPosition where;
    where.zoom = 150;
    p.reference(where);
    p.setFillColor(0xFF445566u);
    p.setFill(true);
    p.setState(GraphicObject::kSelected);
    std::unique_ptr<GraphicObject> copy(p.clone());
    auto* c = dynamic_cast<GO_EditablePolygon*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->hasPtzReference());
    EXPECT_EQ(c->fillColor(), 0u);
    EXPECT_EQ(c->state(), 0);
    EXPECT_TRUE(c->filled());
    EXPECT_EQ(c->effectiveFillColor(), 0x40112233u);  // from the line colour until set again
    EXPECT_EQ(text(imagePoints(*c)), text(square));
    EXPECT_NE(c->path(), nullptr);
    EXPECT_EQ(c->currentNode(), -1);
}

TEST(GraphicPolygon, PtzReferenceProjectsThroughTheCameraMove) {
    Canvas canvas(nullptr, nullptr);
    canvas.setOutputSize(176, 144);
    WithPtz p(0xFFFF0000u, true);
    p.setCanvas(&canvas);
    const std::vector<PointF> centre = {{78, 62}, {98, 62}, {98, 82}, {78, 82}};
    ASSERT_TRUE(p.setPoints(centre.data(), 4));
    const std::vector<Point> stored = {p.storedPoint(0), p.storedPoint(1), p.storedPoint(2), p.storedPoint(3)};
    ptzPosition at;
    at.zoom = 100;  // a focal length of one image width
    p.reference(at);
    // The camera pans by 5 degrees: the shape moves sideways by about
    // 176 tan(5) = 15.4 pixels, all nodes the same way, the stored points stay.
    ptzPosition panned = at;
    panned.pan = 500;
    p.draw(nullptr, nullptr, &panned);
    ASSERT_EQ(p.imageCount(), 4);
    for (int i = 0; i < 4; ++i) {
        const float dx = p.imagePoint(i).X - centre[static_cast<std::size_t>(i)].X;
        EXPECT_GT(std::abs(dx), 13.0f) << i;
        EXPECT_LT(std::abs(dx), 18.0f) << i;
        EXPECT_EQ(dx > 0, p.imagePoint(0).X - centre[0].X > 0) << i;
        EXPECT_EQ(p.storedPoint(i).X, stored[static_cast<std::size_t>(i)].X) << i;
    }
    // Storing goes back through the inverse mapping, within the pixel the
    // forward mapping rounds to (186 units at 176 pixels).
    p.translate(0, 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(p.storedPoint(i).X, stored[static_cast<std::size_t>(i)].X, 120) << i;
        EXPECT_NEAR(p.storedPoint(i).Y, stored[static_cast<std::size_t>(i)].Y, 120) << i;
    }
    // Back at the stored position the shape is where it was drawn.
    p.draw(nullptr, nullptr, &at);
    EXPECT_NEAR(p.imagePoint(0).X, 78, 1);
    // Without a reference a position changes nothing.
    Shape plain(true, centre);
    plain.polygon.draw(nullptr, nullptr, &panned);
    EXPECT_EQ(plain.polygon.imagePoint(0).X, 78);
}

TEST(GraphicPolygon, AClippedProjectionIsNeverStoredBack) {
    Canvas canvas(nullptr, nullptr);
    canvas.setOutputSize(176, 144);
    WithPtz p(0xFFFF0000u, true);
    p.setCanvas(&canvas);
    const std::vector<PointF> wide = {{10, 10}, {166, 72}, {10, 134}};
    ASSERT_TRUE(p.setPoints(wide.data(), 3));
    const std::vector<Point> stored = {p.storedPoint(0), p.storedPoint(1), p.storedPoint(2), p.storedPoint(3)};
    ptzPosition at;
    at.zoom = 100;
    p.reference(at);
    ptzPosition panned = at;
    panned.pan = 3000;
    p.draw(nullptr, nullptr, &panned);
    ASSERT_NE(p.imageCount(), p.storedCount());  // the shape was cut at the view's edge
    // An edit that stores the image points leaves the stored shape whole.
    EXPECT_TRUE(p.edit(GO_EditablePolygon::kRemoved, 0, 0));
    ASSERT_EQ(p.storedCount(), 3);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p.storedPoint(i).X, stored[static_cast<std::size_t>(i)].X) << i;
        EXPECT_EQ(p.storedPoint(i).Y, stored[static_cast<std::size_t>(i)].Y) << i;
    }
}

TEST(GraphicPolygon, AShapeCutIntoMoreCornersKeepsItsNodesWhenDragged) {
    // Cut at two edges of the view, a corner becomes two: the image list
    // has more points than the shape has nodes, and none of them is a node.
    Canvas canvas(nullptr, nullptr);
    canvas.setOutputSize(704, 576);
    WithPtz p(0xFFFF0000u, true);
    p.setCanvas(&canvas);
    const std::vector<PointF> corners = {{5, 5}, {300, 5}, {300, 300}, {5, 300}};
    ASSERT_TRUE(p.setPoints(corners.data(), 4));
    const std::vector<Point> stored = {p.storedPoint(0), p.storedPoint(1), p.storedPoint(2), p.storedPoint(3)};
    ptzPosition at;
    at.zoom = 100;
    p.reference(at);
    ptzPosition turned = at;
    turned.pan = 34000;
    turned.tilt = 500;
    p.draw(nullptr, nullptr, &turned);
    ASSERT_GT(p.imageCount(), p.storedCount());
    p.setState(GraphicObject::kSelected);
    for (int i = 0; i < p.imageCount(); ++i) {
        SCOPED_TRACE(i);
        p.hover(p.imagePoint(i));
        EXPECT_EQ(p.currentNode(), -1);
        p.drag(10, 10);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(p.storedPoint(k).X, stored[static_cast<std::size_t>(k)].X) << k;
            EXPECT_EQ(p.storedPoint(k).Y, stored[static_cast<std::size_t>(k)].Y) << k;
        }
    }
}

TEST(GraphicPolygon, DashesAndOutlinesThroughTheBuilder) {
    sgtest::RecordingHost host;
    host.offerAll();
    SGBuilderProxy proxy;
    ASSERT_TRUE(proxy.bind(&host));
    Shape s(false, {{0, 0}, {30, 40}, {60, 0}});  // total length 100
    GO_EditablePolygon& p = s.polygon;
    p.setDashed(true);
    p.setDashCount(5);
    p.setThickOutline(true);
    p.setSecondColor(0xFF0000FFu);
    proxy.beginGroup();
    p.draw(nullptr, &proxy, nullptr);
    SG::Node* root = nullptr;
    proxy.endGroup(&root);
    releaseNode(root);
    // Dash length = total length / (2 x dash count) = 10.
    const auto dashes = host.callsOf(16);
    ASSERT_EQ(dashes.size(), 1u);
    EXPECT_EQ(dashes[0].numbers, (std::vector<double>{0, 2, 10, 10}));  // offset, count, pattern
    // The thick outline (2 x width) and the under-line in the second colour,
    // the dashed line in the line colour.
    std::vector<double> widths;
    for (const auto& c : host.callsOf(12)) widths.push_back(c.numbers[0]);
    EXPECT_EQ(widths, (std::vector<double>{2 * 0.7f, 0.7f, 0.7f}));
    std::vector<double> colours;
    for (const auto& c : host.callsOf(11)) colours.push_back(c.numbers[0]);
    EXPECT_EQ(colours, (std::vector<double>{0xFF0000FF, 0xFF0000FF, 0xFFFF0000}));
    EXPECT_TRUE(host.balanced());
    // Without a dash count the length is 3 units over the state factor.
    host.clear();
    p.setDashCount(0);
    p.setState(GraphicObject::kSelected);
    proxy.beginGroup();
    p.draw(nullptr, &proxy, nullptr);
    proxy.endGroup(&root);
    releaseNode(root);
    ASSERT_EQ(host.callsOf(16).size(), 1u);
    EXPECT_FLOAT_EQ(static_cast<float>(host.callsOf(16)[0].numbers[1]), 3 / 1.5f);
}

// ---- node edits ----

TEST(EditablePolygon, Capabilities) {
    struct Case {
        const char* name;
        bool closed;
        std::vector<PointF> points;
        int capacity;
        int x, y;
        unsigned caps;
    };
    const std::vector<PointF> triangle = {{20, 20}, {120, 20}, {70, 100}};
    const Case cases[] = {
        {"square, no position", true, square, 16, -1, -1, 0x1D},
        {"triangle, no position", true, triangle, 16, -1, -1, 0x19},
        {"square at its capacity", true, square, 4, -1, -1, 0x15},
        {"triangle at its capacity", true, triangle, 3, -1, -1, 0x11},
        {"unselected triangle 30 px from every edge", true, triangle, 16, 70, 55, 0x11},
        {"near an edge", true, triangle, 16, 70, 25, 0x19},
        {"open line of three nodes, no position", false, triangle, 16, -1, -1, 0x1D},
        {"open line of two nodes", false, {{0, 0}, {50, 0}}, 16, -1, -1, 0x19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shape s(c.closed, c.points);
        s.polygon.setCapacity(c.capacity);
        EXPECT_EQ(s.polygon.editCapabilities(c.x, c.y), c.caps);
    }
    // A current node of a deletable shape adds the delete bit at a position.
    Shape s(true, square);
    s.polygon.hover(PointF(21, 21));
    ASSERT_EQ(s.polygon.currentNode(), 0);
    EXPECT_EQ(s.polygon.editCapabilities(21, 21), 0x1Du);
}

TEST(EditablePolygon, HoverThresholds) {
    struct Case {
        PointF at;
        int node;
        int edge;
    };
    // Node markers count below 7 px, edges below 5 px (closed shapes only).
    const Case cases[] = {{{26, 20}, 0, -1}, {{27, 20}, -1, 0},  {{24, 24}, 0, -1},  {{25, 25}, -1, -1},
                          {{70, 24}, -1, 0}, {{70, 25}, -1, -1},
                          {{124, 70}, -1, 1}, {{20, 70}, -1, 3}, {{120, 126}, 2, -1}};
    for (const Case& c : cases) {
        Shape s(true, square);
        s.polygon.hover(c.at);
        EXPECT_EQ(s.polygon.currentNode(), c.node) << c.at.X << "," << c.at.Y;
        EXPECT_EQ(s.polygon.hoverEdge(), c.edge) << c.at.X << "," << c.at.Y;
    }
    Shape open(false, square);
    open.polygon.hover(PointF(70, 24));
    EXPECT_EQ(open.polygon.hoverEdge(), -1);
    // Markers of nodes outside the image sit 3 px inside it.
    Shape out(true, {{-40, 50}, {60, 20}, {60, 80}});
    const PointF m = out.polygon.markerPosition(0);
    EXPECT_FLOAT_EQ(m.X, 3);
    EXPECT_FLOAT_EQ(m.Y, 50);
}

TEST(EditablePolygon, DrawingANewShape) {
    // The editor makes the shape with its first node current; each click is
    // event 32 at the node following the pointer, which then moves on.
    Shape s(true, {{10, 10}});
    GO_EditablePolygon& p = s.polygon;
    p.setCurrentNode(0);
    auto click = [&](PointF at) { return p.edit(GO_EditablePolygon::kAddNode, at.X, at.Y); };
    auto follow = [&](PointF at) { return p.moveLastNode(at); };
    EXPECT_TRUE(click({10, 10}));
    EXPECT_EQ(p.imageCount(), 2);
    EXPECT_FLOAT_EQ(p.imagePoint(1).X, 10.1f);  // a copy of its predecessor moves by 0.1
    EXPECT_TRUE(follow({60, 10}));
    EXPECT_TRUE(click({60, 10}));
    EXPECT_TRUE(follow({60, 60}));
    EXPECT_TRUE(click({60, 60}));
    EXPECT_EQ(p.imageCount(), 4);
    EXPECT_TRUE(follow({13, 12}));
    // Within 5 px of the first node: the drawing ends, the follower goes.
    EXPECT_FALSE(click({13, 12}));
    EXPECT_EQ(text(imagePoints(p)), text({{10, 10}, {60, 10}, {60, 60}}));
    EXPECT_EQ(p.storedCount(), 3);
    EXPECT_TRUE(p.finishDrawing());
    EXPECT_EQ(p.currentNode(), -1);

    // Two clicks at the same place end it the same way.
    Shape d(false, {{10, 10}});
    d.polygon.setCurrentNode(0);
    for (PointF at : {PointF(10, 10), PointF(80, 10), PointF(80, 80)}) {
        d.polygon.moveLastNode(at);
        EXPECT_TRUE(d.polygon.edit(GO_EditablePolygon::kAddNode, at.X, at.Y));
    }
    d.polygon.moveLastNode(PointF(82, 81));
    EXPECT_FALSE(d.polygon.edit(GO_EditablePolygon::kAddNode, 82, 81));
    EXPECT_EQ(text(imagePoints(d.polygon)), text({{10, 10}, {80, 10}, {80, 80}}));
}

TEST(EditablePolygon, FinishDrawingRefusals) {
    struct Case {
        const char* name;
        bool closed;
        std::vector<PointF> points;
        bool kept;
    };
    const Case cases[] = {
        {"a good triangle", true, {{10, 10}, {60, 10}, {30, 50}}, true},
        {"first three nodes within 5 px", true, {{10, 10}, {13, 10}, {11, 13}}, false},
        {"nodes 0 and 1 less than 6 px apart", true, {{10, 10}, {15, 10}, {30, 50}}, false},
        {"nodes 1 and 2 5 px apart", true, {{10, 10}, {60, 10}, {60, 15}, {10, 60}}, false},
        {"nodes 0 and 2 5 px apart", false, {{10, 10}, {60, 10}, {13, 14}}, false},
        {"a closed shape of two nodes", true, {{10, 10}, {60, 10}}, false},
        {"an open line of two nodes", false, {{10, 10}, {60, 10}}, true},
        {"one node", false, {{10, 10}}, false},
        {"a crossing last node is dropped", true, {{10, 10}, {60, 10}, {60, 60}, {10, 60}, {70, 30}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shape s(c.closed, c.points);
        EXPECT_EQ(s.polygon.finishDrawing(), c.kept);
    }
    Shape crossing(true, {{10, 10}, {60, 10}, {60, 60}, {10, 60}, {70, 30}});
    EXPECT_TRUE(crossing.polygon.finishDrawing());
    EXPECT_EQ(crossing.polygon.imageCount(), 4);
}

TEST(EditablePolygon, DeletingAndInsertingNodes) {
    // A triangle keeps its three nodes.
    Shape triangle(true, {{20, 20}, {120, 20}, {70, 100}});
    EXPECT_EQ(triangle.polygon.deleteNode(1), -1);
    EXPECT_FALSE(triangle.polygon.edit(GO_EditablePolygon::kDeleteNode, 120, 20));
    EXPECT_EQ(triangle.polygon.imageCount(), 3);
    // A square loses the node under the pointer.
    Shape sq(true, square);
    EXPECT_TRUE(sq.polygon.edit(GO_EditablePolygon::kDeleteNode, 121, 119));
    EXPECT_EQ(text(imagePoints(sq.polygon)), text({{20, 20}, {120, 20}, {20, 120}}));
    // The end nodes of an open line go without a test; an inner node whose
    // removal would run the line through another node is refused.
    Shape line(false, {{10, 10}, {50, 50}, {90, 10}, {50, 30}});
    EXPECT_EQ(line.polygon.deleteNode(3), 3);
    EXPECT_EQ(line.polygon.deleteNode(0), 0);
    EXPECT_EQ(line.polygon.deleteNode(0), -1);  // two nodes are the least
    Shape zig(false, {{0, 50}, {50, 100}, {100, 50}, {50, 30}, {50, 70}});
    EXPECT_EQ(zig.polygon.deleteNode(1), -1);  // the new edge would cross the last one
    // Inserting on the closing edge of a closed shape inserts at index 0.
    Shape closing(true, square);
    EXPECT_TRUE(closing.polygon.edit(GO_EditablePolygon::kInsertNode, 22, 70));
    EXPECT_EQ(closing.polygon.imageCount(), 5);
    EXPECT_EQ(text({closing.polygon.imagePoint(0)}), text({{20, 70}}));
    EXPECT_EQ(closing.polygon.storedPoint(0).X, closing.canvas.pixelsToNormalized(20, 70).X);
    // ... and at the foot of the perpendicular on an inner edge.
    Shape inner(true, square);
    EXPECT_EQ(inner.polygon.findInsertEdge(70, 24), 1);
    EXPECT_EQ(inner.polygon.findInsertEdge(70, 26), -1);  // only within 5 px of an edge's box
    EXPECT_TRUE(inner.polygon.insertNode(1, 70, 24));
    EXPECT_EQ(text({inner.polygon.imagePoint(1)}), text({{70, 20}}));
    // Refused at the capacity and for a point no edge is near.
    Shape full(true, square);
    full.polygon.setCapacity(4);
    EXPECT_FALSE(full.polygon.edit(GO_EditablePolygon::kInsertNode, 70, 22));
    EXPECT_EQ(full.polygon.findInsertEdge(70, 70), -1);
}

// The node markers of a selected shape reach beyond its box: a move
// repaints them away at the old place, on a picture with a window too.
TEST(EditablePolygon, AMovedSelectedShapeLeavesNoMarkersBehind) {
    Canvas canvas(nullptr, nullptr);
    canvas.setOutputSize(704, 576);
    testsupport::FakeEditor editor;
    canvas.setPlane(1, &editor);
    HWND window = testsupport::createPlainWindow(WS_POPUP, 704, 576);
    Gdiplus::Bitmap picture(704, 576, Gdiplus::PixelFormat32bppARGB);
    canvas.attach(window, &picture, nullptr);
    GO_EditablePolygon shape(0xFFFF0000u, true);
    shape.setCanvas(&canvas);
    const std::vector<PointF> corners = {{100, 100}, {300, 100}, {300, 300}, {100, 300}};
    ASSERT_TRUE(shape.setPoints(corners.data(), 4));
    shape.setState(GraphicObject::kSelected);
    editor.hold(&shape);
    canvas.invalidateAll();
    canvas.redraw(true);
    // Size unit 4: the corner's marker square reaches 4.8 pixels out.
    ASSERT_NE(pixelAt(picture, 96, 96) >> 24, 0u);
    for (int step = 0; step < 2; ++step) {
        shape.drag(25, 0);
        canvas.redraw(true);
    }
    testsupport::keepDrawing(picture, "objects", "moved_selected_shape");
    for (const PointF& gone : {PointF(96, 96), PointF(121, 303), PointF(304, 96)})
        EXPECT_EQ(pixelAt(picture, static_cast<int>(gone.X), static_cast<int>(gone.Y)) >> 24, 0u) << gone.X << "," << gone.Y;
    EXPECT_NE(pixelAt(picture, 146, 96) >> 24, 0u);
    editor.drop(&shape);
    canvas.attach(nullptr, nullptr, nullptr);
    canvas.setPlane(1, nullptr);
    ::DestroyWindow(window);
}

TEST(EditablePolygon, DraggingNodesEdgesAndTheWhole) {
    Shape s(true, square);
    GO_EditablePolygon& p = s.polygon;
    // Onto its predecessor: 6 px to the right of it.
    p.setCurrentNode(1);
    p.drag(-100, 0);
    EXPECT_EQ(text({p.imagePoint(1)}), text({{26, 20}}));
    // Onto its successor: ignored.
    Shape t(true, square);
    t.polygon.setCurrentNode(1);
    t.polygon.drag(0, 100);
    EXPECT_EQ(text({t.polygon.imagePoint(1)}), text({{120, 20}}));
    // Kept within the image.
    t.polygon.drag(500, -500);
    EXPECT_EQ(text({t.polygon.imagePoint(1)}), text({{176, 0}}));
    EXPECT_EQ(t.polygon.storedPoint(1).X, 32768);
    // An edge moves both its nodes.
    Shape e(true, square);
    e.polygon.setHoverEdge(1);
    e.polygon.drag(10, 5);
    EXPECT_EQ(text(imagePoints(e.polygon)), text({{20, 20}, {130, 25}, {130, 125}, {20, 120}}));
    // A hover edge left over on a shape without nodes moves nothing.
    Shape empty(true, {});
    empty.polygon.setHoverEdge(1);
    empty.polygon.drag(3, 3);
    EXPECT_EQ(empty.polygon.imageCount(), 0);
    // Neither: the whole shape.
    Shape w(true, square);
    w.polygon.drag(-5, 3);
    EXPECT_EQ(text(imagePoints(w.polygon)), text({{15, 23}, {115, 23}, {115, 123}, {15, 123}}));
}

TEST(EditablePolygon, LastNodeOperationsAndOutsideNodes) {
    // Moving the last node so that the shape would cross itself is undone.
    Shape s(true, {{20, 20}, {120, 20}, {120, 120}, {20, 120}});
    EXPECT_FALSE(s.polygon.moveLastNode(PointF(140, 60)));
    EXPECT_EQ(text({s.polygon.imagePoint(3)}), text({{20, 120}}));
    EXPECT_TRUE(s.polygon.moveLastNode(PointF(10, 110)));
    // Duplicating it appends it to both lists, up to the capacity.
    EXPECT_TRUE(s.polygon.duplicateLastNode());
    EXPECT_EQ(s.polygon.imageCount(), 5);
    EXPECT_EQ(s.polygon.storedCount(), 5);
    EXPECT_EQ(s.polygon.storedPoint(4).X, s.polygon.storedPoint(3).X);
    s.polygon.setCapacity(5);
    EXPECT_FALSE(s.polygon.duplicateLastNode());
    // The current node may be placed outside the image while the pointer is
    // outside it; node edits are then refused while the counts differ.
    Shape t(false, {{20, 20}, {120, 20}});
    t.polygon.setCurrentNode(1);
    t.polygon.dragTo(190, 30);
    EXPECT_EQ(text({t.polygon.imagePoint(1)}), text({{190, 30}}));
    EXPECT_EQ(t.polygon.storedPoint(1).X, t.canvas.pixelsToNormalized(190, 30).X);
    t.polygon.dragTo(100, 30);  // inside: left to drag
    EXPECT_EQ(text({t.polygon.imagePoint(1)}), text({{190, 30}}));
    // Past the last node of a full shape: nothing, the repeated first point stays.
    t.polygon.setCapacity(2);
    t.polygon.setCurrentNode(2);
    t.polygon.dragTo(-5, -5);
    EXPECT_EQ(t.polygon.storedCount(), 2);
    EXPECT_EQ(text({t.polygon.imagePoint(2)}), text({t.polygon.imagePoint(0)}));
    // The convex option refuses a node that would make a dent.
    Shape c(true, {{20, 20}, {120, 20}, {120, 120}});
    c.polygon.setConvexOption(true);
    const PointF dent(100, 40);
    EXPECT_FALSE(c.polygon.isConvex(&dent));
    const PointF fine(20, 120);
    EXPECT_TRUE(c.polygon.isConvex(&fine));
    c.polygon.setCurrentNode(2);
    EXPECT_FALSE(c.polygon.addNode(PointF(100, 40)));
    EXPECT_EQ(c.polygon.imageCount(), 3);
    // With the rectangle option, edits do nothing and succeed.
    Shape r(true, square);
    r.polygon.setRectangleOption(true);
    EXPECT_TRUE(r.polygon.edit(GO_EditablePolygon::kDeleteNode, 20, 20));
    EXPECT_EQ(r.polygon.imageCount(), 4);
    EXPECT_EQ(r.polygon.editCapabilities(-1, -1), 0x19u);  // deletable only above 4 nodes
}

TEST(EditablePolygon, NodeEditsWaitWhileTheListsDiffer) {
    // A node placed outside the image past the last one runs the stored
    // list ahead of the image list; node edits refuse until they agree.
    Shape s(false, {{20, 20}, {120, 20}});
    GO_EditablePolygon& p = s.polygon;
    p.setCurrentNode(2);
    p.dragTo(-10, 50);
    ASSERT_EQ(p.storedCount(), 3);
    ASSERT_EQ(p.imageCount(), 2);
    // The node counted in the stored list is where it was placed.
    EXPECT_EQ(p.storedPoint(2).X, s.canvas.pixelsToNormalized(-10, 50).X);
    EXPECT_EQ(p.storedPoint(3).X, p.storedPoint(0).X);
    EXPECT_FALSE(p.addNode(PointF(60, 60)));
    EXPECT_FALSE(p.insertNode(1, 70, 20));
    EXPECT_EQ(p.deleteNode(0), -1);
    EXPECT_FALSE(p.duplicateLastNode());
    EXPECT_FALSE(p.moveLastNode(PointF(60, 60)));
    EXPECT_EQ(p.editCapabilities(-1, -1), 0x11u);
    EXPECT_FALSE(p.finishDrawing());
    EXPECT_EQ(p.imageCount(), 2);
    EXPECT_EQ(p.storedCount(), 3);
}

// The closed-polygon rows of the geometry table: the simple ones, and which
// of those are convex.
TEST(EditablePolygon, SimpleAndConvexMatchTheIndependentTable) {
    std::ifstream in(GUNWALE_SOURCE_DIR "/tests/common/editor/graphic/geometry/data/geometry_tables.txt");
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        const bool simple = line.rfind("isSimple ", 0) == 0;
        const bool convex = line.rfind("isConvex ", 0) == 0;
        if (!simple && !convex) continue;
        SCOPED_TRACE(line);
        std::istringstream s(line.substr(9));
        int n;
        s >> n;
        std::vector<PointF> points(static_cast<std::size_t>(n));
        for (PointF& p : points) s >> p.X >> p.Y;
        std::string eq;
        int want;
        s >> eq >> want;
        Shape shape(true, points);
        ASSERT_EQ(shape.polygon.imageCount(), n);
        if (simple) {
            EXPECT_EQ(shape.polygon.isSimple(), want == 1);
        } else {
            shape.polygon.setConvexOption(true);
            EXPECT_EQ(shape.polygon.isConvex(nullptr), want == 1);
        }
        ++rows;
    }
    EXPECT_GT(rows, 0);
}

// ---- pictures ----

std::uint32_t pen(const char* group) { return Style::color(styleColorIndex("pen", group).value_or(0)); }

TEST(EditablePolygon, DrawnAlikeThroughBothBackEnds) {
    EXPECT_EQ(Style::color(83), 0xFFEFEFF0u);
    auto pictures = testsupport::drawEditorBothWays(176, 144, [](testsupport::FakeEditor& editor) {
        std::vector<std::unique_ptr<GraphicObject>> out;
        auto filled = std::make_unique<GO_EditablePolygon>(0xFFFF0000u, true);
        filled->setCanvas(editor.canvas());
        filled->setFill(true);
        EXPECT_TRUE(filled->setPoints(square.data(), 4));
        filled->setState(GraphicObject::kSelected);
        filled->setCurrentNode(2);
        editor.hold(filled.get());
        out.push_back(std::move(filled));
        auto line = std::make_unique<GO_EditablePolygon>(0xFF00FF00u, false);
        line->setCanvas(editor.canvas());
        line->setLineWidth(1.0f);
        const std::vector<PointF> l = {{140, 10}, {140, 130}};
        EXPECT_TRUE(line->setPoints(l.data(), 2));
        editor.hold(line.get());
        out.push_back(std::move(line));
        return out;
    });
    ASSERT_NE(pictures.builder, nullptr);
    EXPECT_TRUE(pictures.balanced);
    testsupport::keepDrawing(*pictures.gdiplus, "editor_objects", "polygon_gdiplus");
    testsupport::keepDrawing(*pictures.builder, "editor_objects", "polygon_builder");
    for (const auto* image : {pictures.gdiplus.get(), pictures.builder.get()}) {
        SCOPED_TRACE(image == pictures.gdiplus.get() ? "GDI+" : "builder");
        // Inside: the line colour with alpha 0x50 (selected).
        EXPECT_EQ(pixelAt(*image, 280, 280), 0x50FF0000u);
        // Node markers: square markers of the node colours, the current one
        // in the hover colour.
        EXPECT_EQ(pixelAt(*image, 80, 80), pen("GraphicNode"));
        EXPECT_EQ(pixelAt(*image, 480, 480), pen("GraphicNodeHover"));
        // The open line, and nothing far outside the shapes.
        EXPECT_EQ(testsupport::failedProbes(*image, {testsupport::covered(560, 280), testsupport::clear(620, 280),
                                        testsupport::clear(40, 540)}),
                  std::vector<std::string>{});
        EXPECT_EQ(pixelAt(*image, 560, 280) & 0x00FFFFFFu, 0x00FF00u);
    }
}


// The dash count sets how many dash pairs the outline holds, through either
// back end (GDI+ dash lengths are multiples of the drawn width).
TEST(GraphicPolygon, DashCountGivesThatManyDashesThroughBothBackEnds) {
    for (const int count : {3, 7}) {
        SCOPED_TRACE(count);
        auto pictures = testsupport::drawEditorBothWays(176, 144, [count](testsupport::FakeEditor& editor) {
            std::vector<std::unique_ptr<GraphicObject>> out;
            auto line = std::make_unique<GO_EditablePolygon>(0xFFFF0000u, false);
            line->setCanvas(editor.canvas());
            line->setLineWidth(1.0f);
            line->setDashed(true);
            line->setDashCount(count);
            line->setSecondColor(0xFF0000FFu);
            const std::vector<PointF> l = {{10, 20}, {80, 20}, {150, 20}};  // length 140
            EXPECT_TRUE(line->setPoints(l.data(), 3));
            editor.hold(line.get());
            out.push_back(std::move(line));
            return out;
        });
        ASSERT_NE(pictures.builder, nullptr);
        for (const auto* image : {pictures.gdiplus.get(), pictures.builder.get()}) {
            SCOPED_TRACE(image == pictures.gdiplus.get() ? "GDI+" : "builder");
            // Runs of the line colour along the line (drawn 4 times larger).
            int runs = 0;
            bool inDash = false;
            for (int x = 44; x < 596; ++x) {
                const std::uint32_t c = pixelAt(*image, x, 80);
                const bool dash = ((c >> 16) & 0xFF) > (c & 0xFF);
                if (dash && !inDash) ++runs;
                inDash = dash;
            }
            EXPECT_EQ(runs, count);
        }
    }
}

}  // namespace
