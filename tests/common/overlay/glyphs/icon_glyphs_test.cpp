/*
 * Checks the icon glyphs through both of their outputs, GDI+ drawing and scene graph nodes built
 * through a proxy. Most tests build a glyph in a recording host and examine the calls and the
 * evaluated primitives: their number, pens, coordinates and angles. The others cover the GDI+
 * side, including its refusals, and finally draw all five glyphs both ways and probe the two
 * images at the same pixels.
 */
#include "common/overlay/glyphs/icon_glyphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/overlay/sg_proxy/sg_builder_proxy.h"
#include "host/sg/testhost/recording_host.h"
#include "host/sg/testhost/scene_render.h"
#include "support/drawing.h"

namespace {

using Gdiplus::PointF;
using testsupport::clear;
using testsupport::covered;
using testsupport::failedProbes;

constexpr std::uint32_t kForeground = 0xFF20C040;

// Holds copies that outlive the host and the group they came from. Both flags start as false, so a
// proxy that cannot be bound makes the checks on them fail.
struct Built {
    std::vector<sgtest::Call> calls;
    std::vector<sgtest::Primitive> primitives;
    bool drew = false;
    bool balanced = false;
};

// The glyph of the kind built as a group through a bound proxy, its calls
// and the group's primitives.
Built buildGlyph(int kind, float x, float y) {
    Built out;
    sgtest::RecordingHost host;
    host.offerAll();
    SGBuilderProxy proxy;
    if (!proxy.bind(&host)) return out;
    IconGlyphs glyphs(kForeground);
    // Drops what binding recorded, so that the calls kept below belong to the group and its glyph.
    host.clear();
    proxy.beginGroup();
    out.drew = glyphs.drawGlyph(proxy, kind, x, y);
    SG::Node* group = nullptr;
    proxy.endGroup(&group);
    out.calls = host.calls();
    out.primitives = host.evaluate(group, 0);
    if (group != nullptr) group->release();
    // Counted after the release above, since a group still held would be a live node. The proxy
    // remains bound at this point, so a node it kept for itself would count as well.
    out.balanced = host.balanced() && host.errors().empty() && host.liveNodes() == 0;
    return out;
}

std::vector<sgtest::Call> callsOf(const Built& b, int op) {
    std::vector<sgtest::Call> out;
    for (const sgtest::Call& c : b.calls)
        if (c.op == op) out.push_back(c);
    return out;
}

TEST(IconGlyphs, EachKindIsBuiltFromItsPrimitivesWithTheIconPens) {
    struct Case {
        int kind;
        int arcs;       // ellipses included
        int polylines;
        int thickPrimitives;
    };
    // Kind 4 has three times the arcs and polylines of kind 1, all with the thick pen: 6 + 6 = 12.
    // Kinds 3 and 6 use the thin pen throughout, while kind 5 mixes both.
    const Case cases[] = {{1, 2, 2, 4}, {3, 5, 5, 0}, {4, 6, 6, 12}, {5, 4, 3, 2}, {6, 4, 4, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.kind);
        Built b = buildGlyph(k.kind, 10, 30);
        EXPECT_TRUE(b.drew);
        EXPECT_TRUE(b.balanced);
        EXPECT_EQ(static_cast<int>(callsOf(b, 20).size()), k.arcs);
        EXPECT_EQ(static_cast<int>(callsOf(b, 23).size()), k.polylines);
        // Operation 4 occurs once for each arc or polyline, so its count is the sum of the two.
        EXPECT_EQ(static_cast<int>(callsOf(b, 4).size()), k.arcs + k.polylines);
        for (const sgtest::Call& c : callsOf(b, 11)) EXPECT_EQ(c.numbers.at(0), kForeground);
        int thick = 0;
        for (const sgtest::Call& c : callsOf(b, 12)) {
            const double w = c.numbers.at(0);
            // The two widths are 1.15 x 0.35 = 0.4025 and 1.45 x 0.35 = 0.5075. The tolerance
            // absorbs the rounding of float values, which are recorded here as double.
            EXPECT_TRUE(std::abs(w - 0.4025) < 1e-6 || std::abs(w - 0.5075) < 1e-6) << w;
            if (std::abs(w - 0.5075) < 1e-6) ++thick;
        }
        EXPECT_EQ(thick, k.thickPrimitives);
        EXPECT_EQ(static_cast<int>(b.primitives.size()), k.arcs + k.polylines);
    }
}

TEST(IconGlyphs, CoordinatesAreRelativeToTheGlyphOrigin) {
    // Anchor (10, 30): origin (10.75, 10).
    Built b = buildGlyph(1, 10, 30);
    const std::vector<sgtest::Call> arcs = callsOf(b, 20);
    ASSERT_EQ(arcs.size(), 2u);
    // The head, a full ellipse; the shoulders, the upper half of theirs.
    ASSERT_EQ(arcs[0].points.size(), 2u);
    // An arc is given by two opposite corners of its rectangle. Here both sides measure 1.4875,
    // for example 4.94375 - 3.45625, so the head is a circle.
    EXPECT_FLOAT_EQ(arcs[0].points[0].X, 10.75f + 3.45625f);
    EXPECT_FLOAT_EQ(arcs[0].points[0].Y, 10.0f + 0.30625f);
    EXPECT_FLOAT_EQ(arcs[0].points[1].X, 10.75f + 4.94375f);
    EXPECT_FLOAT_EQ(arcs[0].points[1].Y, 10.0f + 1.79375f);
    EXPECT_EQ(arcs[0].numbers.at(1), 360.0);
    // Number 0 is the start angle and number 1 the sweep. From 0 through 180 is the upper half
    // here, so builder angles run counterclockwise, whereas GDI+ measures them clockwise.
    EXPECT_EQ(arcs[1].numbers.at(0), 0.0);
    EXPECT_EQ(arcs[1].numbers.at(1), 180.0);
    // Builder angles are handed over as the tables give them.
    const std::vector<sgtest::Call> carArcs = callsOf(buildGlyph(3, 0, 0), 20);
    ASSERT_EQ(carArcs.size(), 5u);
    EXPECT_EQ(carArcs[0].numbers.at(0), -5.0);
    EXPECT_EQ(carArcs[0].numbers.at(1), 80.0);
    EXPECT_EQ(carArcs[2].numbers.at(0), 112.0);
    EXPECT_EQ(carArcs[2].numbers.at(1), 70.0);
}

TEST(IconGlyphs, GroupAndTruckExtents) {
    auto span = [](const Built& b) {
        // The limits start out crossed so that the first point replaces both. A glyph without
        // points would keep them and fail the checks below.
        float lo = 1e9f, hi = -1e9f;
        for (const sgtest::Primitive& p : b.primitives)
            for (const PointF& q : p.points) {
                lo = std::min(lo, q.X);
                hi = std::max(hi, q.X);
            }
        return std::pair<float, float>(lo, hi);
    };
    const float ox = 0.75f;
    auto [lo4, hi4] = span(buildGlyph(4, 0, 0));
    // The group is the person glyph repeated with sideways shifts of up to 2.7125 either way. Its
    // left limit is 0.75 - 2.7125 + 2.96625 = 1.00375 and its right one 8.89625.
    EXPECT_NEAR(lo4, ox - 2.7125f + 2.96625f, 1e-5);
    EXPECT_NEAR(hi4, ox + 2.7125f + 5.43375f, 1e-5);
    // The truck runs from its rear to the cab arc's rectangle.
    auto [lo6, hi6] = span(buildGlyph(6, 0, 0));
    EXPECT_NEAR(lo6, ox + 0.3325f, 1e-5);
    EXPECT_NEAR(hi6, ox + 8.05875f, 1e-5);
    const std::vector<sgtest::Call> wheels = callsOf(buildGlyph(6, 0, 0), 20);
    ASSERT_EQ(wheels.size(), 4u);
    // A wheel's rectangle is inset by 0.20125, half the thin pen's width of 0.4025, so that the
    // outer edge of the stroke falls on the nominal outline. For this left edge that gives 0.75 +
    // 0.20125 + 0.9275 = 1.87875.
    EXPECT_NEAR(wheels[1].points[0].X, ox + 0.20125f + 0.35f * 2.65f, 1e-5);
    EXPECT_NEAR(wheels[2].points[1].X, ox + 0.35f * 10.8f - 0.20125f, 1e-5);
    EXPECT_NEAR(wheels[3].points[1].X, ox + 0.35f * 21.3f - 0.20125f, 1e-5);
}

TEST(IconGlyphs, WithoutAGraphicsNothingIsDrawn) {
    // No setGraphics call comes before the drawing calls, so the GDI+ forms have no target and
    // have to report false.
    IconGlyphs glyphs(kForeground);
    const PointF rect[2] = {PointF(0, 0), PointF(4, 4)};
    EXPECT_FALSE(glyphs.emitArc(rect, 0, 0, 360));
    EXPECT_FALSE(glyphs.emitArc(rect, 1, 10, 90));
    EXPECT_FALSE(glyphs.emitPolyline(rect, 2, 0));
    for (int kind : {1, 3, 4, 5, 6}) EXPECT_FALSE(glyphs.drawGlyph(kind, 20, 30)) << kind;
    EXPECT_FALSE(glyphs.drawGlyph(2, 20, 30));
}

TEST(IconGlyphs, PolylinesOfMoreThan27PointsAreRefused) {
    Gdiplus::Bitmap image(64, 64, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics g(&image);
    IconGlyphs glyphs(kForeground);
    glyphs.setGraphics(&g);
    std::vector<PointF> points;
    // A zigzag with even points at y 30 and odd ones at y 10. The last x is 2 x 27 = 54, so all
    // points fit into the image of 64 pixels.
    for (int i = 0; i < 28; ++i) points.emplace_back(static_cast<float>(2 * i), static_cast<float>(i % 2 ? 10 : 30));
    EXPECT_FALSE(glyphs.emitPolyline(points.data(), 28, 1));
    // An empty list means that every probe held. The first two points are still clear, so the
    // refusal came before any part of the line was drawn.
    EXPECT_EQ(failedProbes(image, {clear(0, 30), clear(2, 10)}), std::vector<std::string>{});
    EXPECT_TRUE(glyphs.emitPolyline(points.data(), 27, 1));
    EXPECT_EQ(failedProbes(image, {covered(0, 30)}), std::vector<std::string>{});
    EXPECT_EQ(glyphs.pen(0).GetWidth(), 1.15f * 0.35f);
    EXPECT_EQ(glyphs.pen(1).GetWidth(), 1.45f * 0.35f);
}

// The five glyphs side by side at anchors (4 + 12 i, 20), drawn 20 times
// enlarged both ways.
TEST(IconGlyphs, TheGlyphSheetIsTheSameBothWays) {
    constexpr float kScale = 20;
    const int kinds[] = {1, 3, 4, 5, 6};
    // At 20 pixels per unit the sheet is 64 by 10 units. The last anchor is 4 + 48 = 52, and the
    // truck ends near 52.75 + 8.06 = 60.81, inside the image.
    Gdiplus::Bitmap gdi(1280, 200, Gdiplus::PixelFormat32bppARGB);
    {
        // The inner block ends the life of the Graphics, and of the glyphs that refer to it,
        // before the bitmap is saved and probed.
        Gdiplus::Graphics g(&gdi);
        g.ScaleTransform(kScale, kScale);
        IconGlyphs glyphs(kForeground);
        glyphs.setGraphics(&g);
        for (int i = 0; i < 5; ++i) EXPECT_TRUE(glyphs.drawGlyph(kinds[i], 4.0f + 12 * i, 20));
    }
    sgtest::RecordingHost host;
    host.offerAll();
    SGBuilderProxy proxy;
    ASSERT_TRUE(proxy.bind(&host));
    std::unique_ptr<Gdiplus::Bitmap> sg;
    {
        IconGlyphs glyphs(kForeground);
        proxy.beginGroup();
        for (int i = 0; i < 5; ++i) EXPECT_TRUE(glyphs.drawGlyph(proxy, kinds[i], 4.0f + 12 * i, 20));
        SG::Node* group = nullptr;
        proxy.endGroup(&group);
        sg = sgtest::renderPrimitives(host.evaluate(group, 0), 1280, 200, kScale, kScale);
        // The primitives have been rendered by now, so the group can go; the balance check after
        // the block needs it released.
        group->release();
    }
    EXPECT_TRUE(host.balanced());
    testsupport::keepDrawing(gdi, "glyphs", "sheet_gdiplus");
    testsupport::keepDrawing(*sg, "glyphs", "sheet_builder");
    // Person at origin (4.75, 0): head outline and hollow, shoulders' upper
    // half only, a leg and the gap between the legs; truck at (52.75, 0):
    // the first wheel's left edge and hollow.
    const std::vector<testsupport::Probe> probes = {
        covered(179, 7),  clear(179, 21), covered(179, 41),  clear(179, 78), covered(164, 130),
        clear(179, 130),  covered(1078, 118), clear(1086, 118), clear(640, 190),
    };
    EXPECT_EQ(failedProbes(gdi, probes), std::vector<std::string>{});
    EXPECT_EQ(failedProbes(*sg, probes), std::vector<std::string>{});
}

}  // namespace
