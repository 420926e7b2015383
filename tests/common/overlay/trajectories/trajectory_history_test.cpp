/*
 * Checks how per-object trails are built, smoothed, bounded, expired and moved to a new camera
 * position. Most tests describe each video frame as a short list of boxes; the fixture turns that
 * into an object table, advances a shared clock by one frame and updates the histories. Tests then
 * read the centre, base and time lists of one object, or the rectangles collected through the
 * redraw callback. The clock and the histories carry over between frames, so the order of the
 * frame calls is part of each scenario. The border-crossing test fills a history by hand instead,
 * since it needs points outside the picture.
 */
#include "common/overlay/trajectories/trajectory_history.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/overlay/objects/object_packets.h"

namespace {

using overlaytest::box;

constexpr ObjectColours kColours{0xFF00FF00, 0xFFFF0000, 0xFF0000FF};
constexpr Time64 kFrame = 3600;  // 40 ms

// Tests fill this by position, so the member order matters: {1, 0, 0, 1} is a latched object and
// {2, 0, 0, 0, false} one without a valid shape.
struct Frame {
    std::uint32_t id;
    std::int32_t x;  // left edge of a 10 x 20 box
    std::int32_t y;
    std::uint8_t latch = 0;
    bool valid = true;
};

struct Fixture {
    ObjectTable table;
    TrajectoryHistories histories;
    Time64 time = 0;
    // Rectangles as {x, y, w, h}, gathered only from frames run with redraw set; they accumulate
    // and are not cleared between frames.
    std::vector<std::vector<std::int32_t>> rects;

    // The table is rebuilt from scratch each time, so an object left out of the list counts as
    // gone in that frame. A failed ASSERT here leaves only this helper: the clock and the
    // histories then stay as they were while the calling test goes on.
    void frame(const std::vector<Frame>& objects, bool redraw = false) {
        table.clear();
        for (const Frame& o : objects) {
            ObjectRecord* r = table.appendObject(o.id, 0, 0, kColours);
            ASSERT_NE(r, nullptr);
            r->currentShape = box(o.x, o.y, o.x + 10, o.y + 20);
            if (!o.valid) {
                // Applied after the box is assigned, so that it overrides the coordinates just
                // set.
                initVCDObjectProperties(r->currentShape);
            }
            r->alarmLatch = o.latch;
        }
        time += kFrame;
        if (redraw) {
            histories.update(table, time, [this](std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
                rects.push_back({x, y, w, h});
            });
        } else {
            histories.update(table, time);
        }
    }
    // Looks up with find, so asking for an unknown id gives nullptr and does not create an entry.
    // The pointer refers to the stored history, which a later frame may change or remove, so fetch
    // it again after each one.
    const TrajectoryHistory* history(std::int32_t id) const {
        auto it = histories.histories().find(id);
        return it == histories.histories().end() ? nullptr : &it->second;
    }
};

TEST(TrajectoryHistory, PointsAreTheShapesCentreAndBase) {
    Fixture f;
    f.frame({{1, 10, 10}});
    const TrajectoryHistory* h = f.history(1);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(h->centrePoints.size(), 1u);
    EXPECT_FLOAT_EQ(h->centrePoints[0].x, 15.0f);
    EXPECT_FLOAT_EQ(h->centrePoints[0].y, 20.0f);
    EXPECT_FLOAT_EQ(h->basePoints[0].x, 15.0f);
    EXPECT_FLOAT_EQ(h->basePoints[0].y, 30.0f);
    EXPECT_EQ(h->times[0], f.time);
    EXPECT_EQ(h->seenThisFrame, 1);
}

// Only the middle point is averaged with its neighbours; the first and the newest keep their raw
// centres, 5 and 95.
TEST(TrajectoryHistory, ThreePointsAreSmoothed) {
    Fixture f;
    f.frame({{1, 0, 0}});
    f.frame({{1, 30, 0}});
    f.frame({{1, 90, 0}});
    const TrajectoryHistory* h = f.history(1);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(h->centrePoints.size(), 3u);
    EXPECT_FLOAT_EQ(h->centrePoints[0].x, 5.0f);
    EXPECT_FLOAT_EQ(h->centrePoints[1].x, 45.0f);  // (5 + 35 + 95) / 3
    EXPECT_FLOAT_EQ(h->centrePoints[2].x, 95.0f);
    EXPECT_FLOAT_EQ(h->basePoints[1].x, 45.0f);
}

TEST(TrajectoryHistory, AStillObjectOnlyMovesItsLastPoint) {
    Fixture f;
    f.frame({{1, 0, 0}});
    // Identical positions still add points until three are held; only from then on is the last one
    // overwritten.
    f.frame({{1, 0, 0}});
    f.frame({{1, 0, 0}});
    ASSERT_EQ(f.history(1)->centrePoints.size(), 3u);
    // Each step is judged by the last two kept centres, 2.0 apart at most.
    const Frame still[] = {{1, 1, 0}, {1, 2, 2}, {1, 1, 1}, {1, 0, 0}, {1, 30, 0}};
    for (const Frame& o : still) {
        f.frame({o});
        const TrajectoryHistory* h = f.history(1);
        ASSERT_EQ(h->centrePoints.size(), 3u) << o.x;
        EXPECT_FLOAT_EQ(h->centrePoints.back().x, static_cast<float>(o.x + 5));
        EXPECT_FLOAT_EQ(h->centrePoints.back().y, static_cast<float>(o.y + 10));
        EXPECT_EQ(h->times.back(), f.time);
    }
    // The jump to x = 30 above still overwrote the last point, because the two centres kept before
    // it were close together. The movement shows one frame later, when a fourth point is added.
    f.frame({{1, 60, 0}});  // 35 vs 5: moving again
    EXPECT_EQ(f.history(1)->centrePoints.size(), 4u);
}

TEST(TrajectoryHistory, TheLengthIsBoundedByTheObjectCount) {
    // 7 objects: L = 1024 / 8 = 128; one more point than L is kept before the
    // oldest is dropped for each new one.
    Fixture f;
    for (int step = 0; step < 200; ++step) {
        std::vector<Frame> objects;
        for (std::uint32_t id = 1; id <= 7; ++id) {
            // Five pixels a step exceeds the 2.0 limit for a still object, so every frame adds a
            // point. The cast is needed because braces reject narrowing the unsigned product to a
            // signed field.
            objects.push_back({id, 5 * step, static_cast<std::int32_t>(30 * id)});
        }
        f.frame(objects);
        for (std::uint32_t id = 1; id <= 7; ++id) {
            const TrajectoryHistory* h = f.history(static_cast<std::int32_t>(id));
            ASSERT_NE(h, nullptr);
            ASSERT_LE(h->centrePoints.size(), 129u);
            ASSERT_EQ(h->basePoints.size(), h->centrePoints.size());
            ASSERT_EQ(h->times.size(), h->centrePoints.size());
        }
    }
    const TrajectoryHistory* h = f.history(1);
    EXPECT_EQ(h->centrePoints.size(), 129u);
    // 129 points span 128 frame intervals, so the oldest kept time lies 128 frames back.
    EXPECT_EQ(h->times.front(), f.time - 128 * kFrame);
    EXPECT_EQ(h->times.back(), f.time);
    EXPECT_FLOAT_EQ(h->centrePoints.back().x, 5.0f * 199 + 5);
}

TEST(TrajectoryHistory, AHistoryLingersTwoSecondsAfterItsObject) {
    Fixture f;
    f.frame({{1, 0, 0}, {2, 50, 50}});
    f.frame({{1, 20, 0}, {2, 70, 50}});
    const Time64 last = f.time;
    // 50 frames of 3600 ticks: 180000 ticks after the last sight.
    for (int i = 0; i < 50; ++i) {
        f.frame({{2, 90 + 20 * i, 50}});
        ASSERT_NE(f.history(1), nullptr) << i;
    }
    // At exactly the linger time the history is still there; it goes one frame later, at 183600
    // ticks.
    ASSERT_EQ(f.time, last + TrajectoryHistories::lingerTicks);
    f.frame({{2, 0, 50}}, true);
    EXPECT_EQ(f.history(1), nullptr);
    EXPECT_NE(f.history(2), nullptr);
    // Its one segment was redrawn on removal: (5, 10)-(25, 10).
    const std::vector<std::int32_t> segment{5, 10, 20, 0};
    bool found = false;
    for (const auto& r : f.rects) {
        // Object 2 adds rectangles too, so the list is searched rather than indexed. Its centres
        // lie at y = 60 and its bases at y = 70, so it cannot produce this match.
        found = found || r == segment;
    }
    EXPECT_TRUE(found);
}

TEST(TrajectoryHistory, LatchedAndShapelessObjectsAreNotAdded) {
    Fixture f;
    f.frame({{1, 0, 0, 1}, {2, 0, 0, 0, false}});
    EXPECT_EQ(f.history(1), nullptr);
    EXPECT_EQ(f.history(2), nullptr);
    // An object seen before whose shape turns invalid is not marked seen: it lingers.
    f.frame({{3, 0, 0}});
    f.frame({{3, 20, 0, 0, false}});
    const TrajectoryHistory* h = f.history(3);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->seenThisFrame, 0);
    EXPECT_EQ(h->centrePoints.size(), 1u);
}

TEST(TrajectoryHistory, RedrawCoversTheNewSegment) {
    Fixture f;
    f.frame({{1, 0, 0}}, true);
    // A single point has no segment, hence nothing to redraw.
    EXPECT_TRUE(f.rects.empty());
    f.frame({{1, 30, 40}}, true);
    ASSERT_FALSE(f.rects.empty());
    const std::vector<std::int32_t> centre{5, 10, 30, 40};
    const std::vector<std::int32_t> base{5, 20, 30, 40};
    // The centre segment is reported before the base one. The centre goes from (5, 10) to (35,
    // 50), giving width 30 and height 40.
    EXPECT_EQ(f.rects[0], centre);
    EXPECT_EQ(f.rects[1], base);
}

ptzPosition at(std::uint16_t pan, std::uint16_t tilt, std::uint16_t zoom) {
    ptzPosition p;
    p.pan = pan;
    p.tilt = tilt;
    p.zoom = zoom;
    return p;
}

TEST(TrajectoryHistory, ReprojectionMapsEveryPoint) {
    Fixture f;
    f.frame({{1, 40, 40}});
    f.frame({{1, 80, 40}});
    // A copy, because reprojection rewrites the stored points in place.
    const std::vector<TrajectoryHistory::Point> before = f.history(1)->centrePoints;
    HomoTransform transform;
    // No cached position, or the same place: nothing moves.
    f.histories.reproject(at(0, 0, 0), at(100, 0, 200), 176, 144, transform);
    f.histories.reproject(at(100, 0, 200), at(100, 0, 200), 176, 144, transform);
    EXPECT_FLOAT_EQ(f.history(1)->centrePoints[1].x, before[1].x);

    std::vector<std::vector<std::int32_t>> rects;
    f.histories.reproject(at(100, 0, 200), at(1100, 0, 200), 176, 144, transform,
                          [&](std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
                              rects.push_back({x, y, w, h});
                          });
    HomoTransform expected;
    ASSERT_TRUE(expected.prepare(176, 144, at(100, 0, 200), at(1100, 0, 200)));
    const TrajectoryHistory* h = f.history(1);
    ASSERT_EQ(h->centrePoints.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        float x = before[i].x;
        float y = before[i].y;
        ASSERT_TRUE(expected.mapPoint(x, y));
        EXPECT_FLOAT_EQ(h->centrePoints[i].x, x);
        EXPECT_FLOAT_EQ(h->centrePoints[i].y, y);
    }
    // Guards against a transform that leaves points where they are, which would satisfy the
    // comparisons above without proving anything.
    EXPECT_NE(h->centrePoints[1].x, before[1].x);
    EXPECT_EQ(rects.size(), 4u);  // one segment a list, before and after
}

}  // namespace

namespace {

// If the centre or the base of an entry goes from outside one side to outside the other, that
// entry and all older ones are dropped from the three lists together. In the first case the centre
// at index 1 crosses, so indices 2 and 3 remain.
TEST(TrajectoryHistory, APairCrossingTheSideBordersCutsTheHistory) {
    // A pan of 70 degrees at zoom 100 takes x = -30 beyond the right border
    // and x = 206 beyond the left one; x = -500 lands inside.
    const ptzPosition from = at(18000, 0, 100);
    const ptzPosition to = at(25000, 0, 100);
    struct Case {
        const char* name;
        std::vector<float> centreXs;
        std::vector<float> baseXs;
        std::size_t kept;
    };
    const Case cases[] = {
        {"centre crosses left to right", {10, -30, 100, 120}, {10, 10, 100, 120}, 2},
        {"base crosses right to left", {10, 20, 100, 120}, {10, 20, 206, 120}, 1},
        {"outside, mapped inside", {10, 20, 100, 120}, {10, -500, 100, 120}, 4},
    };
    HomoTransform expected;
    ASSERT_TRUE(expected.prepare(176, 144, from, to));
    for (const Case& c : cases) {
        TrajectoryHistories histories;
        TrajectoryHistory& h = histories.histories()[1];
        for (std::size_t i = 0; i < c.centreXs.size(); ++i) {
            h.centrePoints.push_back({c.centreXs[i], 72.0f});
            h.basePoints.push_back({c.baseXs[i], 72.0f});
            // Times count from 1, so the first time left shows how many entries were cut: 3 means
            // two are gone.
            h.times.push_back(i + 1);
        }
        HomoTransform transform;
        histories.reproject(from, to, 176, 144, transform);
        ASSERT_EQ(h.centrePoints.size(), c.kept) << c.name;
        ASSERT_EQ(h.basePoints.size(), c.kept) << c.name;
        ASSERT_EQ(h.times.size(), c.kept) << c.name;
        const std::size_t first = c.centreXs.size() - c.kept;
        EXPECT_EQ(h.times.front(), first + 1) << c.name;
        float x = c.centreXs[first];
        float y = 72.0f;
        // The survivor must also have been mapped, not merely kept.
        ASSERT_TRUE(expected.mapPoint(x, y));
        EXPECT_FLOAT_EQ(h.centrePoints.front().x, x) << c.name;
    }
}

}  // namespace

namespace {

TEST(TrajectoryHistory, MoreThanAThousandObjectsKeepOnePointEach) {
    // L = 1024 / 1101 = 0: every history holds its newest point only, and
    // redrawing never reads a segment a one-point list does not have.
    Fixture f;
    for (int step = 0; step < 3; ++step) {
        std::vector<Frame> objects;
        for (std::uint32_t id = 1; id <= 1100; ++id) {
            objects.push_back({id, 10 * step, static_cast<std::int32_t>(id % 100)});
        }
        // Redraw is on in every frame so that the one-point lists go through the segment code as
        // well.
        f.frame(objects, true);
    }
    const TrajectoryHistory* h = f.history(1100);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(h->centrePoints.size(), 1u);
    // The last step puts the left edge at 20, so the centre is at 25: the point kept is the
    // newest.
    EXPECT_FLOAT_EQ(h->centrePoints[0].x, 25.0f);
    for (const auto& r : f.rects) {
        ASSERT_GE(r[2], 0);
        ASSERT_LE(r[2], 10);  // segments of one object step, never of a stray point
    }
}

}  // namespace
