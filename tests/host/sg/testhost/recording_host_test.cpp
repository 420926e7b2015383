/*
 * Checks a recording scene host from both sides: builder calls go in, and the recorded calls, node
 * counts, errors, evaluated primitives and rendered pixels come out. Most tests first get the
 * newest builder, then create nodes bottom-up, since a style, child or base has to exist before it
 * is passed on. A created node belongs to the caller until its release, but nodes built on it, an
 * open group or the presented scene can keep it alive longer. Evaluation and rendering therefore
 * still work after the test has released its own references, until the presentation is dropped.
 */
#include "host/sg/testhost/recording_host.h"

#include <gtest/gtest.h>

#include <type_traits>

#include "host/sg/testhost/scene_render.h"
#include "support/drawing.h"

namespace {

using SG::Node;
using SG::PointF;
using sgtest::NodeKind;
using sgtest::Primitive;
using sgtest::RecordingHost;

// The inheritance chain runs 1, 2, 3, 5, 6, 4, not in numeric order. Builder4 is the most derived,
// so a pointer to it reaches the calls of all the others.
static_assert(std::is_base_of_v<SG::Interface, SG::Builder1>);
static_assert(std::is_base_of_v<SG::Builder1, SG::Builder2>);
static_assert(std::is_base_of_v<SG::Builder2, SG::Builder3>);
static_assert(std::is_base_of_v<SG::Builder3, SG::Builder5>);
static_assert(std::is_base_of_v<SG::Builder5, SG::Builder6>);
static_assert(std::is_base_of_v<SG::Builder6, SG::Builder4>);
static_assert(SG::builder1Version == 0x10005 && SG::builder2Version == 0x20001 && SG::builder3Version == 0x30001 &&
              SG::builder5Version == 0x50001 && SG::builder6Version == 0x60001 && SG::builder4Version == 0x40001);

// The version has to be offered before it is asked for. The cast gives the full builder only
// because the default offer hands out an object of the matching type.
SG::Builder4* newest(RecordingHost& host) {
    host.offer(SG::builder4Version);
    return dynamic_cast<SG::Builder4*>(host.interfaceOf(SG::builder4Version));
}

// A pen over a null base, the caller's references released but the last.
Node* pen(SG::Builder1& b, SG::ARGB colour, float width) {
    // The colour node is the base of the width node, which keeps it alive once the reference to it
    // is released here. One call therefore leaves two live nodes but only one reference for the
    // caller to release.
    Node* c = nullptr;
    b.penColour(&c, colour, nullptr);
    Node* w = nullptr;
    b.penWidth(&w, width, c);
    c->release();
    return w;
}

// Three kinds of offer are covered: a correct one, one whose object answers another version
// number, and one whose number is right but whose type is not.
TEST(RecordingHost, OffersTheChosenVersionsWithRightOrWrongAnswers) {
    RecordingHost host;
    host.offer(SG::builder2Version);
    host.offer(SG::builder6Version, 0x12345);
    host.offer(SG::builder4Version, SG::builder4Version, true);
    // This version was not offered, so the answer is null. The query is still logged, as the first
    // entry of queries(), but it does not count among the three interfaces handed out.
    EXPECT_EQ(host.query(SG::builder1Version), nullptr);
    SG::Interface* b2 = host.query(SG::builder2Version);
    ASSERT_NE(b2, nullptr);
    EXPECT_EQ(b2->version(), SG::builder2Version);
    EXPECT_NE(dynamic_cast<SG::Builder2*>(b2), nullptr);
    // The object offered for version 2 stops at Builder2, so a cast cannot reach newer calls than
    // the version promises.
    EXPECT_EQ(dynamic_cast<SG::Builder3*>(b2), nullptr);
    SG::Interface* b6 = host.query(SG::builder6Version);
    EXPECT_EQ(b6->version(), 0x12345);
    EXPECT_NE(dynamic_cast<SG::Builder6*>(b6), nullptr);
    // The wrong type: it answers the version but is only the oldest interface.
    SG::Interface* b4 = host.query(SG::builder4Version);
    EXPECT_EQ(b4->version(), SG::builder4Version);
    EXPECT_EQ(dynamic_cast<SG::Builder2*>(b4), nullptr);
    EXPECT_NE(dynamic_cast<SG::Builder1*>(b4), nullptr);
    EXPECT_EQ(host.queries(), (std::vector<int>{0x10005, 0x20001, 0x60001, 0x40001}));
    EXPECT_EQ(host.interfacesOut(), 3);
    host.release(b2);
    host.release(b6);
    host.release(b4);
    EXPECT_EQ(host.interfacesOut(), 0);
    EXPECT_TRUE(host.errors().empty());
    // b4 has already gone back, so this second release is recorded as an error; the three releases
    // before it left the error list empty.
    host.release(b4);
    EXPECT_EQ(host.errors(), (std::vector<std::string>{"release of an interface not handed out"}));
}

TEST(RecordingHost, RecordsCallsWithTheirArguments) {
    RecordingHost host;
    SG::Builder4* b = newest(host);
    PointF points[3] = {PointF(1, 2), PointF(3, 4), PointF(5, 6)};
    Node* style = pen(*b, 0xFF102030, 0.7f);
    Node* shape = nullptr;
    // Points are passed as a begin and end pair, so points + 3 is one past the last point.
    b->polyline(&shape, points, points + 3, style);
    points[0] = PointF(9, 9);  // the call keeps its own copy
    const float pattern[2] = {3, 3};
    Node* dashed = nullptr;
    b->dash(&dashed, 0.5f, pattern, 2, style);
    b->present(176, 144, shape);
    // The codes follow the order of the calls: pen() makes 11 (colour) and 12 (width), then come
    // 23 for the polyline, 16 for the dash and 2 for present.
    EXPECT_EQ(host.ops(), (std::vector<int>{11, 12, 23, 16, 2}));
    std::vector<sgtest::Call> polylines = host.callsOf(23);
    ASSERT_EQ(polylines.size(), 1u);
    EXPECT_EQ(polylines[0].name, "polyline");
    EXPECT_EQ(polylines[0].version, SG::builder4Version);
    ASSERT_EQ(polylines[0].points.size(), 3u);
    EXPECT_EQ(polylines[0].points[0].X, 1);
    EXPECT_EQ(polylines[0].nodes, (std::vector<const Node*>{style}));
    EXPECT_EQ(polylines[0].result, shape);
    EXPECT_EQ(host.calls()[0].numbers, (std::vector<double>{0xFF102030}));
    // A dash call is flattened into one list: the offset 0.5, the pattern length 2, then the
    // pattern's two entries 3 and 3.
    EXPECT_EQ(host.callsOf(16)[0].numbers, (std::vector<double>{0.5, 2, 3, 3}));
    EXPECT_EQ(host.callsOf(2)[0].numbers, (std::vector<double>{176, 144}));
    const sgtest::RecordedNode* recorded = host.node(shape);
    ASSERT_NE(recorded, nullptr);
    EXPECT_EQ(recorded->kind, NodeKind::polyline);
    // The base is a recorded node, not the handle the caller holds, so the handle goes through
    // host.node() before the comparison.
    EXPECT_EQ(recorded->base, host.node(style));
    // Clearing empties the call log only; the three nodes are still valid and are released
    // afterwards.
    host.clear();
    EXPECT_TRUE(host.calls().empty());
    for (Node* n : {style, shape, dashed}) n->release();
}

TEST(RecordingHost, LiveNodesComeBackToZeroOnceEverythingIsReleased) {
    RecordingHost host;
    SG::Builder4* b = newest(host);
    EXPECT_EQ(host.liveNodes(), 0);
    Node* style = pen(*b, 0xFFFF0000, 1);
    b->beginGroup();
    for (int i = 0; i < 3; ++i) {
        Node* l = nullptr;
        b->line(&l, PointF(0, static_cast<float>(i)), PointF(10, static_cast<float>(i)), style);
        // The open group takes its own hold on the line, so the caller's reference can go at once.
        b->add(l);
        l->release();
    }
    // The state applies to nodes created between push and pop. The line made here has no style of
    // its own and joins the group only after the pop.
    b->pushState(style);
    Node* inState = nullptr;
    b->line(&inState, PointF(0, 0), PointF(1, 1), nullptr);
    b->popState();
    b->add(inState);
    inState->release();
    Node* group = nullptr;
    b->endGroup(&group);
    Node* windowed = nullptr;
    b->timeWindow(&windowed, 0, 100, group);
    // 2 style nodes, 4 lines, the group and the window.
    EXPECT_EQ(host.liveNodes(), 8);
    // The three are style, group and windowed. The lines were released after being added, and the
    // colour node under style was released inside pen().
    EXPECT_EQ(host.heldByCaller(), 3);
    b->present(100, 100, windowed);
    style->release();
    group->release();
    windowed->release();
    // The presented scene keeps its nodes alive.
    EXPECT_EQ(host.liveNodes(), 8);
    // Balanced although eight nodes are still alive: it is the caller's references that have to be
    // settled, not the scene's.
    EXPECT_TRUE(host.balanced());
    // Dropping the root lets go of the whole tree: the window frees the group, the group its
    // lines, and the lines their styles.
    host.dropPresentation();
    EXPECT_EQ(host.liveNodes(), 0);
    EXPECT_TRUE(host.errors().empty());
}

TEST(RecordingHost, ReportsMisuse) {
    RecordingHost host;
    SG::Builder4* b = newest(host);
    // A non-null pointer that is no node of this host. With no group open, add reports the missing
    // group for it; the line call reports the node itself.
    Node* stray = reinterpret_cast<Node*>(&host);
    b->add(stray);
    Node* group = nullptr;
    b->endGroup(&group);
    b->popState();
    Node* l = nullptr;
    b->line(&l, PointF(0, 0), PointF(1, 0), stray);
    // Misused calls still hand back a node, for the line with the stray style as well as for the
    // group that was not begun. Both are released as usual, which brings the live count to zero.
    l->release();
    group->release();
    EXPECT_EQ(host.errors(), (std::vector<std::string>{"add without an open group", "endGroup without beginGroup",
                                                       "popState without pushState",
                                                       "line: a node that is not a live node of this host"}));
    EXPECT_EQ(host.liveNodes(), 0);
}

// A scene of a line visible in [100, 200), a state sequence and a rotated,
// translated, half-opaque polygon, as the times select them.
TEST(RecordingHost, EvaluationKeepsWhatTheTimeSelects) {
    RecordingHost host;
    SG::Builder4* b = newest(host);
    Node* red = pen(*b, 0xFFFF0000, 2);
    Node* blue = pen(*b, 0xFF0000FF, 3);
    Node* l = nullptr;
    b->line(&l, PointF(0, 0), PointF(10, 0), red);
    Node* window = nullptr;
    b->timeWindow(&window, 100, 200, l);
    Node* plain = nullptr;
    b->line(&plain, PointF(0, 5), PointF(10, 5), nullptr);
    // The offsets are end times relative to the start: red holds from 50 to 150 and blue from 150
    // to 350. Outside that span the sequence draws nothing.
    const SG::Time64 start = 50;
    const SG::Time64 offsets[2] = {100, 300};
    Node* states[2] = {red, blue};
    Node* sequence = nullptr;
    b->stateSequence(&sequence, &start, offsets, offsets + 2, states, states + 2, plain);
    const PointF square[4] = {PointF(0, 0), PointF(2, 0), PointF(2, 2), PointF(0, 2)};
    Node* fill = nullptr;
    b->fillColour(&fill, 0xFF00FF00, nullptr);
    Node* polygon = nullptr;
    b->filledPolygon(&polygon, square, square + 4, fill);
    Node* rotated = nullptr;
    // The inner node acts first: the square is turned about (1, 1) and then moved. In the other
    // order (0, 0) would be moved to (20, 30) and turned to (-28, 20).
    b->rotate(&rotated, PointF(1, 1), 90, polygon);
    Node* moved = nullptr;
    b->translate(&moved, PointF(20, 30), rotated);
    Node* faded = nullptr;
    b->opacity(&faded, 0.5f, moved);
    b->beginGroup();
    for (Node* n : {window, sequence, faded}) b->add(n);
    Node* root = nullptr;
    b->endGroup(&root);
    b->present(176, 144, root);
    for (Node* n : {red, blue, l, window, plain, sequence, fill, polygon, rotated, moved, faded, root}) n->release();

    struct Case {
        SG::Time64 t;
        std::vector<std::pair<int, SG::ARGB>> shapes;  // op and pen colour, in drawing order
    };
    // Ends are exclusive. At 150 the sequence has already changed to blue, at 200 the windowed
    // line is gone, and at 350 the sequence has ended. The polygon is present throughout and shows
    // the default black pen colour, as it has no pen.
    const Case cases[] = {
        {0, {{22, 0xFF000000}}},
        {60, {{19, 0xFFFF0000}, {22, 0xFF000000}}},
        {100, {{19, 0xFFFF0000}, {19, 0xFFFF0000}, {22, 0xFF000000}}},
        {150, {{19, 0xFFFF0000}, {19, 0xFF0000FF}, {22, 0xFF000000}}},
        {200, {{19, 0xFF0000FF}, {22, 0xFF000000}}},
        {350, {{22, 0xFF000000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        std::vector<Primitive> primitives = host.evaluate(c.t);
        std::vector<std::pair<int, SG::ARGB>> shapes;
        for (const Primitive& p : primitives) shapes.emplace_back(p.op, p.penColour);
        EXPECT_EQ(shapes, c.shapes);
    }
    // Primitives come in the order the nodes were added to the group: the windowed line, the line
    // of the sequence, the polygon.
    std::vector<Primitive> at150 = host.evaluate(150);
    EXPECT_EQ(at150[0].penWidth, 2);
    EXPECT_EQ(at150[1].penWidth, 3);  // the state's style, as the line has none
    const Primitive& square150 = at150[2];
    EXPECT_TRUE(square150.hasFill);
    EXPECT_FALSE(square150.hasPen);
    EXPECT_EQ(square150.fillColour, 0xFF00FF00u);
    EXPECT_FLOAT_EQ(square150.opacity, 0.5f);
    // Rotated a quarter turn about (1, 1) as GDI+ turns, then moved: (0, 0)
    // goes to (2, 0) + (20, 30).
    std::vector<PointF> out = square150.outputPoints();
    EXPECT_NEAR(out[0].X, 22, 1e-5);
    EXPECT_NEAR(out[0].Y, 30, 1e-5);
    // The second corner (2, 0) turns to (2, 2), and the move then takes it to (22, 32).
    EXPECT_NEAR(out[1].X, 22, 1e-5);
    EXPECT_NEAR(out[1].Y, 32, 1e-5);
}

TEST(RecordingHost, StylesResolveOutermostFirstThenPushedStates) {
    RecordingHost host;
    SG::Builder4* b = newest(host);
    Node* wide = nullptr;
    b->penWidth(&wide, 5, nullptr);
    Node* green = nullptr;
    b->penColour(&green, 0xFF00FF00, wide);
    Node* red = nullptr;
    b->penColour(&red, 0xFFFF0000, green);  // over green: red wins, width 5 comes from below
    Node* state = nullptr;
    b->penColour(&state, 0xFF0000FF, nullptr);
    Node* dashState = nullptr;
    const float pattern[2] = {1, 2};
    b->dash(&dashState, 0.25f, pattern, 2, state);
    // The pushed style carries a dash over a blue colour, but no width.
    b->pushState(dashState);
    Node* own = nullptr;
    b->line(&own, PointF(0, 0), PointF(1, 0), red);
    Node* bare = nullptr;
    b->line(&bare, PointF(0, 0), PointF(1, 0), nullptr);
    b->popState();
    Node* after = nullptr;
    b->line(&after, PointF(0, 0), PointF(1, 0), nullptr);
    // A single node can be evaluated without presenting a scene. The state was popped before this,
    // yet own and bare still show it, so a node keeps the states that were open when it was
    // created.
    std::vector<Primitive> p = host.evaluate(own, 0);
    ASSERT_EQ(p.size(), 1u);
    // The line's own style beats the pushed blue, while the dash, which the style does not set,
    // comes from the state.
    EXPECT_EQ(p[0].penColour, 0xFFFF0000u);
    EXPECT_EQ(p[0].penWidth, 5);
    EXPECT_EQ(p[0].dash, (std::vector<float>{1, 2}));
    EXPECT_EQ(p[0].dashOffset, 0.25f);
    p = host.evaluate(bare, 0);
    EXPECT_EQ(p[0].penColour, 0xFF0000FFu);
    // Neither the line nor the state sets a width, so the default of 1 applies.
    EXPECT_EQ(p[0].penWidth, 1);
    p = host.evaluate(after, 0);
    EXPECT_EQ(p[0].penColour, 0xFF000000u);
    EXPECT_TRUE(p[0].dash.empty());
    for (Node* n : {wide, green, red, state, dashState, own, bare, after}) n->release();
    EXPECT_EQ(host.liveNodes(), 0);
}

// Builder angles are counter-clockwise: an arc from 0 sweeping 90 is the
// upper right quarter on the screen.
TEST(RecordingHost, ArcsUseNegatedGdiplusAngles) {
    RecordingHost host;
    SG::Builder4* b = newest(host);
    Node* style = pen(*b, 0xFF000000, 3);
    Node* fill = nullptr;
    b->fillColour(&fill, 0xFFFF0000, nullptr);
    Node* arc = nullptr;
    // The box gives a centre of (50, 50) and a radius of 40. At 45 degrees the arc passes 40 *
    // 0.707, about 28, to the right of and above the centre, hence the probe at (78, 22).
    b->arc(&arc, PointF(10, 10), PointF(90, 90), 0, 90, 0, style);
    Node* pie = nullptr;
    b->filledArc(&pie, PointF(110, 10), PointF(190, 90), 180, 90, 0, fill);
    b->beginGroup();
    b->add(arc);
    b->add(pie);
    Node* root = nullptr;
    b->endGroup(&root);
    b->present(200, 100, root);
    std::unique_ptr<Gdiplus::Bitmap> image = sgtest::renderScene(host, 0, 200, 100);
    testsupport::keepDrawing(*image, "sg_testhost", "arcs");
    using testsupport::clear;
    using testsupport::covered;
    using testsupport::exact;
    // Had the pie followed the clockwise GDI+ direction, 180 to 270 would be the upper left
    // quarter and (130, 30) would be filled instead of (130, 70).
    EXPECT_EQ(testsupport::failedProbes(*image, {
                                                    covered(78, 22),   // 45 degrees, above the centre
                                                    clear(78, 78),     // -45 degrees
                                                    clear(22, 22),     // 135 degrees
                                                    exact(130, 70, 0xFFFF0000),  // the pie from 180 to 270: lower left
                                                    clear(170, 30),
                                                    clear(130, 30),
                                                }),
              std::vector<std::string>{});
    for (Node* n : {style, fill, arc, pie, root}) n->release();
}

// A hand-built scene seen at two times: the frame is always there, the
// marker only in its window.
TEST(RecordingHost, RendersAHandBuiltSceneAtTwoTimes) {
    RecordingHost host;
    SG::Builder4* b = newest(host);
    Node* frame = pen(*b, 0xFFFFFFFF, 2);
    const PointF box[5] = {PointF(10, 10), PointF(166, 10), PointF(166, 134), PointF(10, 134), PointF(10, 10)};
    Node* outline = nullptr;
    b->polyline(&outline, box, box + 5, frame);
    Node* yellow = nullptr;
    b->fillColour(&yellow, 0xFFFFFF00, nullptr);
    // The marker is drawn around the origin, so the translation places its middle at (88, 72), the
    // centre of the 176 by 144 scene.
    const PointF marker[3] = {PointF(-10, -10), PointF(10, -10), PointF(0, 10)};
    Node* triangle = nullptr;
    b->filledPolygon(&triangle, marker, marker + 3, yellow);
    Node* placed = nullptr;
    b->translate(&placed, PointF(88, 72), triangle);
    Node* shown = nullptr;
    b->timeWindow(&shown, 90000, 180000, placed);
    b->beginGroup();
    b->add(outline);
    b->add(shown);
    Node* root = nullptr;
    b->endGroup(&root);
    b->present(176, 144, root);
    for (Node* n : {frame, outline, yellow, triangle, placed, shown, root}) n->release();

    using testsupport::exact;
    // The image is twice the size of the presented scene, so probes are in doubled coordinates:
    // (176, 140) is scene point (88, 70) inside the marker, and (20, 100) is (10, 50) on the left
    // edge of the frame.
    std::unique_ptr<Gdiplus::Bitmap> before = sgtest::renderScene(host, 0, 352, 288);
    testsupport::keepDrawing(*before, "sg_testhost", "scene_t0");
    EXPECT_EQ(testsupport::failedProbes(*before, {exact(176, 140, 0), testsupport::covered(20, 100)}),
              std::vector<std::string>{});
    // 120000 lies within the window from 90000 to 180000, so the pixel that was transparent at
    // time 0 is now yellow.
    std::unique_ptr<Gdiplus::Bitmap> during = sgtest::renderScene(host, 120000, 352, 288);
    testsupport::keepDrawing(*during, "sg_testhost", "scene_t120000");
    EXPECT_EQ(testsupport::failedProbes(*during, {exact(176, 140, 0xFFFFFF00), testsupport::covered(20, 100)}),
              std::vector<std::string>{});
    host.dropPresentation();
    EXPECT_EQ(host.liveNodes(), 0);
}

}  // namespace
