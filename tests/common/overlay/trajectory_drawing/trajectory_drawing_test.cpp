/*
 * Draws object trajectories into an overlay frame and checks what comes out, in two forms. In a
 * frame made with true, the drawing goes through the frame's proxy to a recording host, whose
 * calls, pens and held nodes are then examined; in one made with false it lands in a bitmap that
 * is probed for colours. A test sets the two pens with prepare(), supplies points, draws and
 * looks. A group that endGroup() hands out belongs to the test and must be released, or the count
 * of held nodes no longer matches.
 */
#include "common/overlay/trajectory_drawing/trajectory_drawing.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/overlay/objects/object_packets.h"
#include "common/ui/style/style.h"
#include "common/ui/style/style_testing.h"
#include "support/overlay_frames.h"

namespace {

using overlayframes::blank;
using overlayframes::Frame;
using overlayframes::showsColour;
using Points = std::vector<C_VCDPolygonShape::FloatPoint>;

constexpr unsigned kCentre = trajectorydrawing::kBaryCenterTrajectories;
constexpr unsigned kBase = trajectorydrawing::kTrajectories;
// The two colours differ, so a pen or a pixel tells the centre line from the base line.
constexpr std::uint32_t kCentreColour = 0xFF10A020;
constexpr std::uint32_t kBaseColour = 0xFF2040C0;

void prepare(Frame& f) {
    f.display.colours[DisplayVCD::kTrajectoryPen] = kCentreColour;
    f.display.colours[DisplayVCD::kBaseTrajectoryPen] = kBaseColour;
}

// The reference points into the frame's display, so it must not outlive the frame.
TrajectoryHistory& history(Frame& f, std::int32_t id, const Points& centre, const Points& base) {
    TrajectoryHistory& h = f.display.trajectoryHistories.histories()[id];
    h.centrePoints = centre;
    h.basePoints = base;
    return h;
}

ObjectRecord object(std::uint32_t id, std::uint8_t videoSource = 0) {
    ObjectRecord r;
    r.id = id;
    r.videoSource = videoSource;
    return r;
}

// The line and polyline calls of one object's trajectory nodes.
std::vector<sgtest::Call> trajectoryCalls(Frame& f, const ObjectRecord& r) {
    // Calls recorded by an earlier draw are dropped first, so the result holds this draw alone.
    f.host.clear();
    f.proxy.beginGroup();
    trajectorydrawing::drawObjectTrajectoryNodes(f.display, r);
    SG::Node* group = nullptr;
    f.proxy.endGroup(&group);
    // The group may be null; otherwise it is the caller's, and without this release heldByCaller()
    // would stay raised.
    if (group != nullptr) group->release();
    std::vector<sgtest::Call> out;
    for (const sgtest::Call& c : f.host.calls()) {
        if (c.op == 19 || c.op == 23) out.push_back(c);
    }
    return out;
}

TEST(TrajectoryNodes, PointsWithoutRepeatsUpTo2048) {
    styleTesting::resetStyle();
    Points many;
    // x runs from 0 to 169 and starts again one row lower: point 169 is (169, 0) and point 170 is
    // (0, 1). Neighbours therefore always differ, and the cut from 3000 to 2048 comes from the
    // limit alone.
    for (int i = 0; i < 3000; ++i) many.push_back({static_cast<float>(i % 170), static_cast<float>(i / 170)});
    struct Case {
        const char* name;
        Points points;
        int op;  // 0: nothing drawn
        std::size_t count;
    };
    const Case cases[] = {
        {"single point", {{5, 5}}, 0, 0},
        {"one point repeated", {{5, 5}, {5, 5}, {5, 5}}, 0, 0},
        {"repeat dropped", {{10, 10}, {10, 10}, {50, 40}}, 19, 2},
        {"three points", {{10, 10}, {20, 12}, {30, 30}}, 23, 3},
        {"repeats inside", {{10, 10}, {20, 12}, {20, 12}, {30, 30}, {30, 30}}, 23, 3},
        {"long", many, 23, 2048},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame f(true, kCentre);
        prepare(f);
        // Centre and base get the same points, but the frame's flag asks for the centre line, so a
        // single call is expected below.
        history(f, 8, c.points, c.points);
        const int held = f.host.heldByCaller();
        const std::vector<sgtest::Call> calls = trajectoryCalls(f, object(8));
        // Every node made was given back (the display keeps only its cache).
        EXPECT_EQ(f.host.heldByCaller(), held);
        if (c.op == 0) {
            EXPECT_TRUE(calls.empty());
            continue;
        }
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].op, c.op);
        EXPECT_EQ(calls[0].points.size(), c.count);
        for (std::size_t i = 1; i < calls[0].points.size(); ++i) {
            EXPECT_FALSE(calls[0].points[i].X == calls[0].points[i - 1].X &&
                         calls[0].points[i].Y == calls[0].points[i - 1].Y);
        }
    }
}

TEST(TrajectoryNodes, PensByFlagAndVideoSource) {
    styleTesting::resetStyle();
    struct Case {
        unsigned flags;
        std::uint8_t videoSource;
        std::vector<std::uint32_t> colours;  // centre first
    };
    const Case cases[] = {
        {kCentre, 0, {kCentreColour}},
        {kBase, 0, {kBaseColour}},
        {kCentre | kBase, 0, {kCentreColour, kBaseColour}},
        {kCentre | kBase, 2, {kCentreColour, kBaseColour}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags + 1000 * c.videoSource);
        Frame f(true, c.flags, 352, 288);
        prepare(f);
        history(f, 3, {{10, 10}, {40, 20}, {60, 50}}, {{10, 30}, {40, 40}, {60, 70}});
        const ObjectRecord r = object(3, c.videoSource);
        (void)trajectoryCalls(f, r);
        // trajectoryCalls() releases its group, so the nodes are drawn once more to get a group
        // that can be evaluated.
        f.proxy.beginGroup();
        trajectorydrawing::drawObjectTrajectoryNodes(f.display, r);
        SG::Node* group = nullptr;
        f.proxy.endGroup(&group);
        const std::vector<sgtest::Primitive> p = f.host.evaluate(group, 0);
        ASSERT_EQ(p.size(), c.colours.size());
        for (std::size_t i = 0; i < p.size(); ++i) {
            EXPECT_EQ(p[i].penColour, c.colours[i]);
            // The width is 0.3 size units, the unit being the frame width over 176: 352 / 176 = 2,
            // which gives 0.6.
            EXPECT_FLOAT_EQ(p[i].penWidth, 352 * 0.3f / 176);
            if (c.videoSource != 0) {
                // The size unit at 352 x 288.
                ASSERT_EQ(p[i].dash.size(), 2u);
                EXPECT_FLOAT_EQ(p[i].dash[0], 2.0f);
            } else {
                EXPECT_TRUE(p[i].dash.empty());
            }
        }
        if (group != nullptr) group->release();
    }
}

TEST(TrajectoryDrawing, GdiplusLinesByFlagUnlessTheObjectHasAPath) {
    styleTesting::resetStyle();
    struct Case {
        unsigned flags;
        bool path;
        bool centre;
        bool base;
    };
    for (const Case& c : {Case{kCentre, false, true, false}, Case{kBase, false, false, true},
                          Case{kCentre | kBase, false, true, true}, Case{kCentre | kBase, true, false, false}}) {
        SCOPED_TRACE(c.flags + (c.path ? 1000 : 0));
        Frame f(false, c.flags);
        prepare(f);
        history(f, 6, {{10, 20}, {80, 20}, {150, 20}}, {{10, 60}, {80, 60}, {150, 60}});
        // A history of one point is never drawn.
        history(f, 7, {{10, 100}}, {{10, 110}});
        // The path lies at y 130, away from the probes at y 20 and 60, which must find neither
        // trajectory colour once the object has a path.
        if (c.path) f.display.objectPaths[6].points = {{10, 130}, {150, 130}};
        trajectorydrawing::drawTrajectories(f.display);
        const Gdiplus::Bitmap& image = *f.image;
        EXPECT_EQ(showsColour(image, 80, 20, 1, kCentreColour), c.centre);
        EXPECT_EQ(showsColour(image, 80, 60, 1, kBaseColour), c.base);
        EXPECT_TRUE(blank(image, 10, 100, 2));
        EXPECT_TRUE(blank(image, 10, 110, 2));
    }
}

TEST(TrajectoryDrawing, LingeringPathsByTimeWindow) {
    styleTesting::resetStyle();
    ObjectPath path;
    path.frameTime = 900000;
    path.remainingTicks = 3;
    path.points = {{10, 10}, {10, 10}, {60, 40}, {90, 20}};
    // Three ticks of 90000 after 900000 put the end of the window at 1170000.
    const Time64 end = 900000 + 3 * 90000;
    struct Case {
        Time64 frameTime;
        bool stays;
    };
    // At the end itself the path still stays; one time unit later it does not.
    for (const Case& c : {Case{900000, true}, Case{end, true}, Case{end + 1, false}}) {
        Frame f(true, kCentre);
        prepare(f);
        f.display.frameTime = c.frameTime;
        f.host.clear();
        const int held = f.host.heldByCaller();
        f.proxy.beginGroup();
        // The result says whether the path stays. Even when it is false the path is drawn with its
        // window, as the calls counted below show.
        EXPECT_EQ(trajectorydrawing::drawLingeringTrajectory(f.display, &f.proxy, path), c.stays);
        SG::Node* group = nullptr;
        f.proxy.endGroup(&group);
        const std::vector<sgtest::Call> windows = f.host.callsOf(30);
        ASSERT_EQ(windows.size(), 1u);
        EXPECT_EQ(windows[0].numbers, (std::vector<double>{900000.0, static_cast<double>(end)}));
        const std::vector<sgtest::Call> lines = f.host.callsOf(23);
        ASSERT_EQ(lines.size(), 1u);
        // Four points went in, and the second repeats the first, so three are left.
        EXPECT_EQ(lines[0].points.size(), 3u);
        // Shown inside its window only.
        EXPECT_EQ(f.host.evaluate(group, 900000).size(), 1u);
        // At the end time the window is already closed, although the function still returns true
        // for that time.
        EXPECT_TRUE(f.host.evaluate(group, end).empty());
        if (group != nullptr) group->release();
        EXPECT_EQ(f.host.heldByCaller(), held);
    }
    // Without a builder it is drawn and always stays.
    Frame g(false, kCentre);
    prepare(g);
    // A hundred ticks past the end, where the builder case would return false.
    g.display.frameTime = end + 90000 * 100;
    EXPECT_TRUE(trajectorydrawing::drawLingeringTrajectory(g.display, nullptr, path));
    EXPECT_TRUE(showsColour(*g.image, 60, 40, 1, kCentreColour));
}

}  // namespace
