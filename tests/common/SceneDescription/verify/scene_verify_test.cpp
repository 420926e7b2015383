/*
 * Checks the polygon outline, the scan filler and the verify scene that rasterises polygons into a
 * bit mask. The fill tests build outlines with outlineOf, paint them into a small Mask and compare
 * the returned pixel count with the bytes really painted. The scene tests read the finished mask
 * through ownParameters(), where a polygon's place in the array picks its bit. The last test puts
 * a counting allocator under the scenes, so its order matters: the scenes must be gone before the
 * allocator is taken out again.
 */
#include "common/SceneDescription/verify/scene_verify.h"
#include "common/SceneDescription/verify/scene_verify_adapter.h"

#include "common/SceneDescription/base/qx_log.h"
#include "common/SceneDescription/base/qx_memory_allocator.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/qx_counting_allocator.h"
#include "support/qx_log_capture.h"

namespace {

using namespace QXSD;

using LogCapture = testsupport::QXLogCapture;

// The view holds a raw pointer into the buffer of pixels, so it is good as long as this object
// lives and the vector is not resized. Stride equals width here, which is why at() may step rows
// by view.width.
struct Mask {
    std::vector<std::uint8_t> pixels;
    QXImageView view;
    Mask(int w, int h, std::uint8_t fill = 0) : pixels(std::size_t(w) * h, fill) { view = {pixels.data(), w, h, w}; }
    std::uint8_t at(int x, int y) const { return pixels[std::size_t(y) * view.width + x]; }
};

// The check is an EXPECT because gtest's ASSERT macros need a function returning void. A refused
// vertex is reported and the outline built so far is still returned.
PolygonOutline outlineOf(std::initializer_list<QXPoint> points) {
    PolygonOutline o;
    for (const QXPoint& p : points) EXPECT_TRUE(o.addVertex(p.x, p.y));
    return o;
}

TEST(PolygonOutline, BoxAndCentreFollowTheVertices) {
    PolygonOutline o;
    EXPECT_EQ(o.box().width, 0);
    ASSERT_TRUE(o.addVertex(4, 7));
    EXPECT_EQ(o.box().width, 1);
    EXPECT_EQ(o.box().height, 1);
    ASSERT_TRUE(o.addVertex(13, 2));
    ASSERT_TRUE(o.addVertex(8, 12));
    EXPECT_EQ(o.box().x, 4);
    EXPECT_EQ(o.box().y, 2);
    // The box counts pixels with both ends included: x runs from 4 to 13, which is 10 wide, and y
    // from 2 to 12, which is 11 high. A single vertex therefore gives 1 x 1 and not 0.
    EXPECT_EQ(o.box().width, 10);
    EXPECT_EQ(o.box().height, 11);
    EXPECT_EQ(o.centre().x, 4 + 9 / 2);
    EXPECT_EQ(o.centre().y, 2 + 10 / 2);
    // Starts at 3 because three vertices are in already. Once the outline is full, a further
    // vertex is refused and the count stays at capacity.
    for (int i = 3; i < PolygonOutline::capacity; ++i) ASSERT_TRUE(o.addVertex(i, i));
    EXPECT_FALSE(o.addVertex(0, 0));
    EXPECT_EQ(o.count(), PolygonOutline::capacity);
    o.clear();
    EXPECT_EQ(o.count(), 0);
    EXPECT_EQ(o.box().height, 0);
    ASSERT_TRUE(o.addVertex(1, 1));  // the nodes are back in the pool
}

TEST(ScanFill, ShapesFillTheirPixels) {
    struct Case {
        const char* name;
        PolygonOutline outline;
        int pixels;
        std::vector<QXPoint> set, clear;
    };
    // The L has 5 rows of 10 and 5 rows of 5, so 75 pixels. The diamond's rows add up to 61, less
    // the two clear tips, so 59.
    const Case cases[] = {
        {"10x10 square", outlineOf({{0, 0}, {9, 0}, {9, 9}, {0, 9}}), 100, {{0, 0}, {9, 9}, {5, 5}}, {{10, 5}, {5, 10}}},
        {"L shape", outlineOf({{0, 0}, {9, 0}, {9, 4}, {4, 4}, {4, 9}, {0, 9}}), 75,
         {{9, 4}, {7, 4}, {4, 9}, {2, 7}}, {{5, 5}, {9, 9}, {6, 8}}},
        // The single top and bottom vertices turn, so they stay clear.
        {"diamond", outlineOf({{5, 0}, {10, 5}, {5, 10}, {0, 5}}), 59, {{0, 5}, {10, 5}, {5, 5}, {5, 1}},
         {{5, 0}, {5, 10}, {0, 0}, {1, 2}}},
        {"one row", outlineOf({{2, 3}, {8, 3}}), 0, {}, {{2, 3}, {5, 3}}},
        {"no vertices", PolygonOutline{}, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mask mask(16, 16);
        EXPECT_EQ(CMobBaseSceneVerify::scanFillPolygon(c.outline, mask.view, 0x04, true), c.pixels);
        // Counted from the mask itself, so a wrong return value and a wrong fill can't hide each
        // other.
        int counted = 0;
        for (std::uint8_t v : mask.pixels) counted += v == 0x04;
        EXPECT_EQ(counted, c.pixels);
        for (const QXPoint& p : c.set) EXPECT_EQ(mask.at(p.x, p.y), 0x04) << p.x << "," << p.y;
        for (const QXPoint& p : c.clear) EXPECT_EQ(mask.at(p.x, p.y), 0) << p.x << "," << p.y;
    }
}

TEST(ScanFill, OtherBitsKeptOrReplaced) {
    const PolygonOutline square = outlineOf({{2, 2}, {5, 2}, {5, 5}, {2, 5}});
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        Mask mask(8, 8, 0x02);
        EXPECT_EQ(CMobBaseSceneVerify::scanFillPolygon(square, mask.view, 0x01, keep), 16);
        // The square covers columns and rows 2 to 5, 16 pixels. Keeping the other bits gives 0x02
        // | 0x01 = 0x03, replacing them leaves 0x01.
        const std::uint8_t inside = keep ? 0x03 : 0x01;
        EXPECT_EQ(mask.at(2, 2), inside);  // a border pixel
        EXPECT_EQ(mask.at(3, 4), inside);
        EXPECT_EQ(mask.at(1, 3), 0x02);
        EXPECT_EQ(mask.at(6, 6), 0x02);
    }
}

TEST(SceneVerify, RasterisesPolygonsIntoTheirBits) {
    LogCapture log;
    CMobBaseSceneVerify scene;
    ASSERT_EQ(scene.initialize(352, 288, 999), 0);
    SetupPolygon polygons[2];
    // The right half: 0.5 x 352 - 0.5 = 175.5 rounds away from zero to 176.
    polygons[0].pointCount = 4;
    polygons[0].points[0] = {0.5f, 0}, polygons[0].points[1] = {1, 0};
    polygons[0].points[2] = {1, 1}, polygons[0].points[3] = {0.5f, 1};
    polygons[1].pointCount = 4;
    polygons[1].points[0] = {0, 0}, polygons[1].points[1] = {0.75f, 0};
    polygons[1].points[2] = {0.75f, 0.25f}, polygons[1].points[3] = {0, 0.25f};
    scene.rasterizePatchPolygons(polygons, 2);
    const QXImageView& m = scene.ownParameters().patchMaskParImgRes_imgViewUi8;
    ASSERT_NE(m.data, nullptr);
    EXPECT_EQ(m.stride, 352);  // the stride argument is not used
    int ship = 0;
    for (int i = 0; i < 352 * 288; ++i) ship += (m.data[i] & 1) != 0;
    EXPECT_EQ(ship, 176 * 288);
    // Captures the view by reference, so the checks after the second pass read the mask as it is
    // then.
    auto px = [&](int x, int y) { return m.data[y * 352 + x]; };
    EXPECT_EQ(px(175, 100), 0);
    EXPECT_EQ(px(176, 100), 1);
    EXPECT_EQ(px(351, 287), 1);
    EXPECT_EQ(px(200, 10), 3);  // both polygons
    EXPECT_EQ(px(10, 10), 2);
    EXPECT_EQ(px(10, 80), 0);
    // A second pass starts from a clear mask.
    scene.rasterizePatchPolygons(polygons + 1, 1);
    EXPECT_EQ(px(300, 200), 0);
    // The bit follows the position in the array passed in: this shape was second and set 2, now it
    // comes first and sets 1.
    EXPECT_EQ(px(10, 10), 1);
}

using testsupport::CountingAllocator;

TEST(SceneVerify, MasksAreFreedAndRefusedAllocationsReported) {
    CountingAllocator counting;
    // Set before the first scene exists, so that the blocks freed later are the ones counted here.
    QXBA::setQXAllocator(&counting);
    {
        LogCapture log;
        {
            CMobBaseSceneVerify scene;
            ASSERT_EQ(scene.initialize(200, 100, 200), 0);
            EXPECT_EQ(counting.live, 2);  // its own mask and the base's
            ASSERT_EQ(scene.initialize(300, 100, 300), 0);
            EXPECT_EQ(counting.live, 2);
        }
        EXPECT_EQ(counting.live, 0);  // the destructor releases both

        CMobBaseSceneVerify scene;
        counting.failing = true;
        EXPECT_EQ(scene.initialize(200, 100, 200), 1);
        EXPECT_NE(log.out.str().find("Error: CMobBaseSceneVerify::initialize: can't allocate "
                                     "'m_patchMaskParImgRes_imgViewUi8'\n"),
                  std::string::npos);
        counting.failing = false;
        // A scene whose allocation was refused stays usable: the same object can be initialised
        // again.
        EXPECT_EQ(scene.initialize(200, 100, 200), 0);
        scene.release();
        EXPECT_EQ(counting.live, 0);

        // The bridge makes a new scene at each init and lets the old one go.
        const KIVConfig_FrameResolutionTag size{200, 100};
        SceneVerifyAdapter bridge;
        for (int i = 0; i < 3; ++i) {
            // The result is -1 here and also below, where the allocation is refused, so the live
            // count is what shows that a scene was made and its forerunner freed.
            EXPECT_EQ(bridge.init(&size, nullptr, nullptr, nullptr, nullptr), -1);
            EXPECT_EQ(counting.live, 2);
        }
        bridge.reset();
        EXPECT_EQ(counting.live, 0);
        // A scene whose masks cannot be had gives no set-up.
        counting.failing = true;
        EXPECT_EQ(bridge.init(&size, nullptr, nullptr, nullptr, nullptr), -1);
        counting.failing = false;
    }
    // The counting allocator is a local of this test and must not stay installed after it. The
    // block above has ended, so the scenes and the bridge are destroyed by now.
    QXBA::setQXAllocator(nullptr);
}

}  // namespace
