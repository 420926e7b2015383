// The line element: its residual for the fit, hit tests, clipping, the
// measuring line's validation, the mouse and its drawing both ways.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "common/calib3d/grid/ground_grid.h"
#include "common/calib3d/line/calibration_line.h"
#include "common/overlay/canvas/canvas.h"
#include "common/ui/style/style.h"
#include "platform/win32/ui.h"
#include "support/calib3d_scene.h"
#include "support/drawing.h"

using calib3d::Vec2;
using calib3d::Vec3;
using testsupport::exact;
using testsupport::failedProbes;

namespace {

void useLightStyle() {
    if (!Style::initialized()) Style::setBackgroundColor(0xFFFFFF);
}

// Straight down from 10 with focal length 100: 10 px a unit, the origin at
// the centre (88, 72) of a 176 x 144 picture.
const testsupport::CameraSetting kDown{0.0f, 0.0f, 0.0f, 10.0f, 100.0, 1.0, 88.0f, 72.0f};
// Looking 10 degrees below the horizontal: the horizon near row 37.
const testsupport::CameraSetting kFlat{0.0f, -80.0f, 0.0f, 20.0f, 200.0, 1.0, 88.0f, 72.0f};

class LineScene : public ::testing::Test {
protected:
    void SetUp() override {
        useLightStyle();
        canvas.setOutputSize(176, 144);
        canvas.setPlane(1, &view);
        testsupport::setCamera(view, kDown);
        grid = new O3D_Grid(3);
        view.addChild(grid);
    }
    void TearDown() override { canvas.setPlane(1, nullptr); }

    O3D_Line* add(std::int32_t kind, Vec2 p0, Vec2 p1, float length) {
        auto* line = new O3D_Line(grid, kind, p0, p1, length, false);
        grid->addChild(line);
        return line;
    }

    Canvas canvas{nullptr, nullptr};
    V3D view;
    O3D_Grid* grid = nullptr;
};

TEST_F(LineScene, ResidualsUnderTheCamera) {
    struct Case {
        const char* what;
        std::int32_t kind;
        Vec2 p0, p1;
        float length;
        float residual;
    };
    const float slanted = std::sqrt(25.0f + 64.0f), far = std::sqrt(25.0f + 324.0f);
    const Case cases[] = {
        {"ground line of its true length", O3D_Line::kGround, {78, 72}, {98, 72}, 2.0f, 0.0f},
        {"ground line drawn twice too long", O3D_Line::kGround, {78, 72}, {98, 72}, 1.0f, 10.0f},
        {"command line as a ground line", O3D_Line::kGroundCommand, {78, 72}, {98, 72}, 1.0f, 10.0f},
        {"ground line drawn too short", O3D_Line::kGroundSpare, {83, 72}, {93, 72}, 2.0f, 10.0f},
        {"coinciding ground points", O3D_Line::kGround, {90, 60}, {90, 60}, 3.0f, 0.0f},
        // The top of a post of 5 on (1, 0) is seen at (108, 72).
        {"vertical line off its post", O3D_Line::kVertical, {98, 72}, {103, 80}, 5.0f, 8.0f + slanted},
        {"vertical line far off: the normal term stops at 10", O3D_Line::kVertical, {98, 72}, {103, 90}, 5.0f,
         10.0f + far},
        {"vertical line on its post", O3D_Line::kVertical, {98, 72}, {108, 72}, 5.0f, 0.0f},
        {"measuring line", O3D_Line::kMeasuringGround, {20, 20}, {150, 130}, 1.0f, 0.0f},
        {"measuring vertical line", O3D_Line::kMeasuringVertical, {20, 20}, {20, 130}, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        O3D_Line* line = add(c.kind, c.p0, c.p1, c.length);
        EXPECT_NEAR(line->residual(&view), c.residual, 1e-3f) << c.what;
    }
    O3D_Line orphan(nullptr, O3D_Line::kGround, {78, 72}, {98, 72}, 1.0f, false);
    EXPECT_EQ(orphan.residual(&view), 0.0f);
    // A post of length 0 has no image line: only the point distances count.
    O3D_Line* flat = add(O3D_Line::kVertical, {98, 72}, {98, 80}, 0.0f);
    EXPECT_NEAR(flat->residual(&view), 8.0f, 1e-3f);
}

TEST_F(LineScene, TheResidualFollowsTheGridPlane) {
    // A grid lifted by 5 halves the pixels of a unit for the far endpoint.
    // p0's ground point is the origin; p1's ray meets the grid lifted to
    // z = 5 at (1, 0, 5), sqrt(26) away, and the ground at (2, 0, 0).
    O3D_Line* line = add(O3D_Line::kGround, {88, 72}, {108, 72}, std::sqrt(26.0f));
    EXPECT_GT(line->residual(&view), 1.0f);
    grid->setPosition({0.0f, 0.0f, 5.0f});
    EXPECT_NEAR(line->residual(&view), 0.0f, 1e-3f);
}

TEST_F(LineScene, HitTestsOfEndpointsAndShaft) {
    O3D_Line* line = add(O3D_Line::kGround, {40, 72}, {120, 72}, 8.0f);
    struct Case {
        Vec2 at;
        std::uint8_t handle;
    };
    const Case cases[] = {
        {{40, 75.9f}, 0}, {{40, 76}, O3D_Line::kNone},  // 4 px from the end, 4 px from the shaft
        {{124, 72}, O3D_Line::kWhole},                 // 4 px beyond the end, on the line's axis
        {{80, 74.9f}, O3D_Line::kWhole}, {{80, 75}, O3D_Line::kNone},
        {{123.9f, 72}, 1},
    };
    for (const Case& c : cases) {
        line->handleMessage(WM_MOUSEMOVE, 0, c.at);
        EXPECT_EQ(line->activeHandle(), c.handle) << c.at.X << ", " << c.at.Y;
        EXPECT_EQ(line->hasFlag(O3D::kHovered), c.handle != O3D_Line::kNone);
    }
    EXPECT_EQ(line->distanceToLine({80, 77}), 5.0f);
    EXPECT_EQ(line->distanceToLine({80, 77.1f}), 1000.0f);
    EXPECT_EQ(line->distanceToLine({34.9f, 72}), 1000.0f);
}

TEST_F(LineScene, DraggingEndpointsAndTheWholeLine) {
    O3D_Line* line = add(O3D_Line::kGround, {40, 72}, {120, 72}, 8.0f);
    line->handleMessage(WM_MOUSEMOVE, 0, {80, 73});  // the shaft
    ASSERT_TRUE(line->handleMessage(WM_LBUTTONDOWN, MK_LBUTTON, {80, 73}));
    EXPECT_TRUE(line->hasFlag(O3D::kSelected));
    EXPECT_EQ(grid->selectedChild(), line);
    EXPECT_TRUE(line->handleMessage(WM_MOUSEMOVE, MK_LBUTTON, {90, 83}));
    EXPECT_EQ(line->point(0).X, 50.0f);
    EXPECT_EQ(line->point(1).Y, 82.0f);
    EXPECT_EQ(calib3d::lastElementCursor(), O3D_CalibrationElement::kCursorMove);
    line->handleMessage(WM_LBUTTONUP, 0, {90, 83});
    EXPECT_EQ(line->activeHandle(), O3D_Line::kWhole);  // released over the shaft: hovered again

    line->handleMessage(WM_MOUSEMOVE, 0, {130, 83});
    EXPECT_EQ(line->activeHandle(), 1);
    EXPECT_EQ(calib3d::lastElementCursor(), O3D_CalibrationElement::kCursorPoint);
    line->handleMessage(WM_LBUTTONDOWN, MK_LBUTTON, {130, 83});
    line->handleMessage(WM_MOUSEMOVE, MK_LBUTTON, {200, 83});  // beyond the picture: clipped
    EXPECT_EQ(line->point(1).X, 176.0f);
    EXPECT_NEAR(line->point(1).Y, 82.84f, 1e-4f);  // moved along the line onto the edge

    // A line that is not hovered gives up its selection on a click.
    EXPECT_FALSE(line->handleMessage(WM_LBUTTONUP, 0, {10, 10}));
    EXPECT_FALSE(line->handleMessage(WM_LBUTTONDOWN, MK_LBUTTON, {10, 10}));
    EXPECT_FALSE(line->hasFlag(O3D::kSelected));
    line->setFlags(line->flags() | O3D::kInactive);
    EXPECT_FALSE(line->handleMessage(WM_MOUSEMOVE, 0, {130, 83}));
}

TEST_F(LineScene, CreationFollowsTheMouseUntilTheNextClick) {
    auto* line = new O3D_Line(grid, O3D_Line::kGround, Vec2(50, 100), 2.0f);
    grid->addChild(line);
    line->setSelected(true);
    EXPECT_TRUE(line->creating());
    EXPECT_EQ(calib3d::lastElementCursor(), O3D_CalibrationElement::kCursorPoint);
    EXPECT_TRUE(line->handleMessage(WM_MOUSEMOVE, 0, {120, 110}));  // no button needed
    EXPECT_EQ(line->point(1).X, 120.0f);
    EXPECT_EQ(line->point(0).X, 50.0f);
    EXPECT_TRUE(line->handleMessage(WM_LBUTTONDOWN, MK_LBUTTON, {120, 110}));
    EXPECT_FALSE(line->creating());
    line->handleMessage(WM_LBUTTONUP, 0, {120, 110});
    EXPECT_NE(line->activeHandle(), 0);
    line->handleMessage(WM_MOUSEMOVE, 0, {60, 60});
    EXPECT_EQ(line->activeHandle(), O3D_Line::kNone);
    EXPECT_EQ(line->point(1).X, 120.0f);  // no longer follows
}

TEST_F(LineScene, MovesClipToThePicture) {
    O3D_Line* line = add(O3D_Line::kGround, {40, 72}, {120, 72}, 8.0f);
    EXPECT_TRUE(line->moveTo(88, 50));
    EXPECT_EQ(line->point(0).X, 48.0f);
    EXPECT_EQ(line->point(0).Y, 50.0f);
    EXPECT_FALSE(line->moveTo(150, 50));  // the right end crosses x = 176
    EXPECT_EQ(line->point(1).X, 176.0f);
    EXPECT_EQ(line->point(0).X, 110.0f);
    // A slanted end is moved along the line onto the edge.
    O3D_Line* slanted = add(O3D_Line::kGround, {100, 100}, {200, 150}, 1.0f);
    EXPECT_TRUE(slanted->clipToImage());
    EXPECT_EQ(slanted->point(1).X, 176.0f);
    EXPECT_FLOAT_EQ(slanted->point(1).Y, 138.0f);
    EXPECT_TRUE(slanted->moveBy({-10, 0}));
    EXPECT_FALSE(slanted->moveBy({-100, 0}));
    EXPECT_EQ(slanted->point(0).X, 0.0f);
    // Without a picture nothing clips.
    O3D_Line loose(nullptr, O3D_Line::kGround, {0, 0}, {10, 0}, 1.0f, false);
    EXPECT_TRUE(loose.moveTo(-100, -100));
    EXPECT_EQ(loose.point(0).X, -105.0f);
}

TEST_F(LineScene, CloneAndConstruction) {
    O3D_Line* line = add(O3D_Line::kMeasuringVertical, {40, 72}, {120, 72}, 8.0f);
    line->setSelected(true);
    line->setHovered(true);
    line->setLineWidth(3.0f);
    line->handleMessage(WM_MOUSEMOVE, 0, {40, 72});
    std::unique_ptr<O3D> copy(line->clone());
    auto* c = dynamic_cast<O3D_Line*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->hasFlag(O3D::kSelected));
    EXPECT_FALSE(c->hasFlag(O3D::kHovered));
    EXPECT_EQ(c->activeHandle(), O3D_Line::kWhole);
    EXPECT_FALSE(c->creating());
    EXPECT_EQ(c->lineWidth(), 3.0f);
    EXPECT_EQ(c->lineKind(), O3D_Line::kMeasuringVertical);
    EXPECT_EQ(c->point(1).X, 120.0f);
    grid->removeChild(copy.get());

    struct Kind {
        std::int32_t line;
        std::int32_t object;
        std::uint32_t colour;
    };
    for (const Kind& k : {Kind{1, 3, 0xFF005691u}, Kind{2, 3, 0xFF005691u}, Kind{3, 3, 0xFF005691u},
                          Kind{4, 3, 0xFF005691u}, Kind{5, 5, 0xFFFDD78Bu}, Kind{6, 5, 0xFFFDD78Bu}}) {
        O3D_Line l(nullptr, k.line, {0, 0}, {1, 1}, 1.0f, true);
        EXPECT_EQ(l.kind(), k.object) << k.line;
        EXPECT_EQ(l.colour(), k.colour) << k.line;
        EXPECT_TRUE(l.hasFlag(O3D::kSelected | O3D::kHovered));
    }
    O3D_Line empty;
    EXPECT_EQ(empty.kind(), O3D::kKindCalibrationLine);
    EXPECT_EQ(empty.length(), 0.0f);
}

TEST_F(LineScene, MeasuringLinesStayOnTheVisibleGround) {
    testsupport::setCamera(view, kFlat);
    O3D_Line* line = add(O3D_Line::kMeasuringGround, {60, 120}, {120, 120}, 1.0f);
    line->measure();
    EXPECT_GT(line->length(), 0.5f);
    EXPECT_TRUE(line->validate());
    EXPECT_NEAR(line->point(0).X, 60.0f, 0.05f);
    const float length = line->length();
    // Up to the horizon and beyond: refused, the endpoints stay.
    EXPECT_FALSE(line->moveBy({0, -100}));
    EXPECT_NEAR(line->point(0).Y, 120.0f, 0.05f);
    // A move on the ground keeps the 3D length, so the line shortens in
    // the picture as it moves away.
    EXPECT_TRUE(line->moveBy({0, -30}));
    EXPECT_LT(line->point(1).X - line->point(0).X, 60.0f);
    EXPECT_NEAR(line->length(), length, 1e-4f);
    // Shorter than 10 px: invalid.
    O3D_Line* tiny = add(O3D_Line::kMeasuringGround, {80, 120}, {85, 120}, 1.0f);
    tiny->measure();
    EXPECT_FALSE(tiny->validate());
    // Calibration lines are always valid, even in the sky.
    EXPECT_TRUE(add(O3D_Line::kGround, {80, 5}, {85, 5}, 1.0f)->validate());

    // The measured height of a vertical line: a post of 2 on the ground
    // point at row 120 measured by its top.
    O3D_Line* post = add(O3D_Line::kMeasuringVertical, {88, 120}, {88, 120}, 1.0f);
    Vec3 g{};
    ASSERT_TRUE(view.imageToGround({88, 120}, view.inverseCamera(), g));
    const Vec2 top = view.projectToImage(view.toCamera(grid, {g.x, g.y, g.z + 2.0f}));
    post->setEndpoints({88, 120}, {top.X + 3.0f, top.Y});  // off the vertical: its foot counts
    post->measure();
    EXPECT_NEAR(post->length(), 2.0f, 1e-3f);
}

// The pixel's colour channels against limits: -1 for no limit.
std::string channels(Gdiplus::Bitmap& bitmap, int x, int y, int minRed, int maxRed, int minBlue) {
    Gdiplus::Color c;
    if (bitmap.GetPixel(x, y, &c) != Gdiplus::Ok) return "no pixel";
    char text[80];
    std::snprintf(text, sizeof text, "(%d, %d): 0x%08X", x, y, c.GetValue());
    if (c.GetAlpha() < 0xC0) return text;
    if (minRed >= 0 && c.GetRed() < minRed) return text;
    if (maxRed >= 0 && c.GetRed() > maxRed) return text;
    if (minBlue >= 0 && c.GetBlue() < minBlue) return text;
    return "";
}

// 704 x 576 (pixel scale 4), straight down, 40 px a unit.
const testsupport::CameraSetting kDownLarge{0.0f, 0.0f, 0.0f, 10.0f, 400.0, 1.0, 352.0f, 288.0f};

TEST(LineDrawing, ShaftModelAndHandlesBothWays) {
    useLightStyle();
    auto build = [](V3D& view) {
        testsupport::setCamera(view, kDownLarge);
        // 8 units drawn, 4 known: the model runs over the middle half.
        view.addChild(new O3D_Line(&view, O3D_Line::kGround, {192, 160.5f}, {512, 160.5f}, 4.0f, false));
        // Drawn 4 long and known as 8: the model runs on beyond both ends,
        // at alpha 0xB4, or 0x5A while selected with the button held.
        view.addChild(new O3D_Line(&view, O3D_Line::kGround, {192, 260.5f}, {352, 260.5f}, 8.0f, false));
        auto* held = new O3D_Line(&view, O3D_Line::kGround, {192, 330.5f}, {352, 330.5f}, 8.0f, false);
        view.addChild(held);
        held->setSelected(true);
        // A measuring line, not selected: its colours at alpha 0xB4.
        view.addChild(new O3D_Line(&view, O3D_Line::kMeasuringGround, {192, 400.5f}, {512, 400.5f}, 8.0f, false));
    };
    testsupport::ScenePictures pictures = testsupport::drawSceneBothWays(704, 576, build);
    ASSERT_NE(pictures.builder, nullptr);
    EXPECT_TRUE(pictures.balanced);
    testsupport::keepDrawing(*pictures.gdiplus, "calib3d", "line_gdiplus");
    testsupport::keepDrawing(*pictures.builder, "calib3d", "line_builder");
    for (Gdiplus::Bitmap* b : {pictures.gdiplus.get(), pictures.builder.get()}) {
        // The shaft outside the model in the calibration colour.
        EXPECT_EQ(failedProbes(*b, {exact(220, 160, 0xFF005691u), testsupport::clear(220, 175),
                                    testsupport::clear(352, 300), testsupport::covered(352, 400),
                                    testsupport::clear(352, 412)}),
                  std::vector<std::string>{});
        // The model line over it, light; the far handle's base outline.
        EXPECT_EQ(channels(*b, 352, 160, 0x60, -1, 0xC0), "");
        EXPECT_EQ(channels(*b, 496, 157, -1, 0x20, 0x60), "");
    }
    EXPECT_EQ(failedProbes(*pictures.gdiplus, {exact(400, 260, 0xB4FFFFFFu), exact(400, 330, 0x5AFFFFFFu)}),
              std::vector<std::string>{});
    EXPECT_EQ(failedProbes(*pictures.builder, {exact(400, 260, 0xB4A0A0FFu)}), std::vector<std::string>{});
    Gdiplus::Color held;
    ASSERT_EQ(pictures.builder->GetPixel(400, 330, &held), Gdiplus::Ok);
    EXPECT_EQ(held.GetAlpha(), 0x5A);
    EXPECT_NEAR(held.GetRed(), 0xA0, 2);  // rounded through the premultiplied form
    EXPECT_EQ(held.GetBlue(), 0xFF);
    // White through GDI+, 0xA0A0FF through the builder.
    EXPECT_EQ(channels(*pictures.gdiplus, 352, 160, 0xA0, -1, -1), "");
    EXPECT_EQ(channels(*pictures.builder, 352, 160, -1, 0x90, -1), "");
}

}  // namespace
