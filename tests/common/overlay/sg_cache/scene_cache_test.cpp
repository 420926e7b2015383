/*
 * Checks the scene nodes that the cache prepares for labels, markers, arrows, palette boxes and
 * indicators. Once the cache has a builder it makes its nodes through the proxy on a recording
 * host, and the tests evaluate a node into a flat list of primitives to compare geometry, colours
 * and pen widths. Scale and label font are taken in when nodes are built, so a change shows only
 * after setBuilder or rebuildSizeDependent. The host also counts live nodes, which shows whether a
 * rebuild releases what it replaces. The last test uses only the GDI+ pens, brushes and paths,
 * which need no builder.
 */
#include "common/overlay/sg_cache/scene_cache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "common/overlay/sg_proxy/sg_builder_proxy.h"
#include "host/sg/testhost/recording_host.h"

namespace {

using Gdiplus::PointF;
using sgtest::Primitive;

// The colours differ from one another, so a node drawn with the wrong entry shows up in the
// comparisons.
SceneCacheColours testColours() {
    SceneCacheColours c;
    c.alarmPen = 0xFFFF0000;
    c.flowForeground = 0xFF00FF00;
    c.flowPen = 0xFF008000;
    c.objectPen = 0xFF0000FF;
    c.onScreenLabel = 0xFFFFFF00;
    c.iconForeground = 0xFF101010;
    c.iconBackground = 0xFFF0F0F0;
    c.iconPen = 0xFF202020;
    c.accent = 0xFF630063;
    c.mark = 0xFF850085;
    c.aux1 = 0xFF870087;
    c.aux2 = 0xFF880088;
    return c;
}

struct Fixture {
    // The order of the members matters: they are destroyed from the bottom up, so the cache goes
    // while its glyphs, the proxy and the host still exist.
    sgtest::RecordingHost host;
    SGBuilderProxy proxy;
    IconGlyphs glyphs{0xFF101010};
    std::unique_ptr<SceneCache> cache;
    Fixture() {
        host.offerAll();
        EXPECT_TRUE(proxy.bind(&host));
        cache = std::make_unique<SceneCache>(testColours(), glyphs);
        // The first number is the font size, 6 * 1.44 = 8.64, which the mark glyphs and number
        // texts are measured against below.
        cache->setLabelFont({6.0f * 1.44f, 0.0f, 1000.0f});
    }
    // Evaluates at time 0; the primitives are copies and stay usable after the cache rebuilds the
    // node.
    std::vector<Primitive> of(const SG::Node* n) const { return host.evaluate(n, 0); }
};

bool near(PointF a, PointF b) { return std::abs(a.X - b.X) < 1e-4f && std::abs(a.Y - b.Y) < 1e-4f; }

TEST(SceneCache, LabelPartsAndMarkers) {
    Fixture f;
    f.cache->setBuilder(&f.proxy);
    // Stops here on null, since the lines below evaluate the nodes.
    ASSERT_NE(f.cache->labelBox(), nullptr);

    std::vector<Primitive> box = f.of(f.cache->labelBox());
    ASSERT_EQ(box.size(), 2u);
    EXPECT_EQ(box[0].kind, Primitive::Kind::filledPolygon);
    EXPECT_EQ(box[0].fillColour, 0xFFF0F0F0u);
    ASSERT_EQ(box[0].points.size(), 4u);
    // y grows downwards, so the box stands above its origin with the upper edge at -22.
    EXPECT_TRUE(near(box[0].points[1], PointF(0, -22)));
    EXPECT_TRUE(near(box[0].points[2], PointF(10, -22)));
    EXPECT_EQ(box[1].kind, Primitive::Kind::polyline);
    EXPECT_EQ(box[1].penColour, 0xFF202020u);
    EXPECT_FLOAT_EQ(box[1].penWidth, 0.4f);
    EXPECT_EQ(box[1].points.size(), 5u);

    std::vector<Primitive> pole = f.of(f.cache->labelPole());
    ASSERT_EQ(pole.size(), 1u);
    EXPECT_EQ(pole[0].kind, Primitive::Kind::line);
    EXPECT_TRUE(near(pole[0].points[0], PointF(0, -1)));
    EXPECT_TRUE(near(pole[0].points[1], PointF(0, -11)));

    // The selection tip: a triangle pointing right from the label's edge.
    std::vector<Primitive> accent = f.of(f.cache->accentBox());
    ASSERT_EQ(accent.size(), 2u);
    EXPECT_EQ(accent[0].kind, Primitive::Kind::filledPolygon);
    EXPECT_EQ(accent[0].fillColour, 0xFF630063u);
    const PointF tip[3] = {PointF(0, -11), PointF(0, -22), PointF(10, -16)};
    ASSERT_EQ(accent[0].points.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(near(accent[0].points[i], tip[i])) << i;
    EXPECT_EQ(accent[1].kind, Primitive::Kind::polyline);
    EXPECT_EQ(accent[1].penColour, 0xFF202020u);
    EXPECT_FLOAT_EQ(accent[1].penWidth, 0.4f);
    ASSERT_EQ(accent[1].points.size(), 4u);
    // The outline has four points for three corners: i % 3 makes the last one the first corner
    // again, which closes it.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(near(accent[1].points[i], tip[i % 3])) << i;

    // Person marker: the box and two filled ellipses; eye marker: the box,
    // two eyes, the nose and the arc of the mouth.
    std::vector<Primitive> person = f.of(f.cache->personMarker());
    // Two primitives for the box come first in both markers: 2 + 2 ellipses make 4, and 2 + 2 eyes
    // + nose + mouth make 6.
    ASSERT_EQ(person.size(), 4u);
    EXPECT_EQ(person[2].kind, Primitive::Kind::filledArc);
    EXPECT_TRUE(near(person[3].points[0], PointF(0.8f, -16)));
    EXPECT_EQ(person[3].fillColour, 0xFF101010u);
    std::vector<Primitive> eye = f.of(f.cache->eyeMarker());
    ASSERT_EQ(eye.size(), 6u);
    EXPECT_EQ(eye[4].kind, Primitive::Kind::filledPolygon);
    EXPECT_EQ(eye[5].kind, Primitive::Kind::arc);
    EXPECT_EQ(eye[5].start, 140.0f);
    EXPECT_EQ(eye[5].sweep, 200.0f);
    EXPECT_FLOAT_EQ(eye[5].penWidth, 0.7f);
}

TEST(SceneCache, GlyphGroups) {
    Fixture f;
    f.cache->setBuilder(&f.proxy);
    EXPECT_EQ(f.of(f.cache->glyph(1)).size(), 4u);
    EXPECT_EQ(f.of(f.cache->personBox()).size(), 6u);
    EXPECT_EQ(f.of(f.cache->glyph(3)).size(), 10u);
    EXPECT_EQ(f.of(f.cache->glyph(5)).size(), 7u);
    EXPECT_EQ(f.of(f.cache->glyph(6)).size(), 8u);
    EXPECT_EQ(f.cache->glyph(2), nullptr);
    // The group glyph: the label box, then the person three times, moved in x.
    std::vector<Primitive> group = f.of(f.cache->glyph(4));
    // 2 primitives for the box and 3 times 4 for the persons make 14. The persons therefore start
    // at 2, 6 and 10, and transform[4] is the shift in x of each.
    ASSERT_EQ(group.size(), 14u);
    EXPECT_FLOAT_EQ(group[2].transform[4], -2.7125f);
    EXPECT_FLOAT_EQ(group[6].transform[4], 0.0f);
    EXPECT_FLOAT_EQ(group[10].transform[4], 2.7125f);
    std::vector<Primitive> square = f.of(f.cache->glyph(7));
    ASSERT_EQ(square.size(), 1u);
    EXPECT_EQ(square[0].points.size(), 5u);
    EXPECT_NEAR(square[0].penWidth, 0.4025f, 1e-6);
}

TEST(SceneCache, FlowArrowsFollowTheLengthCodeAndScale) {
    Fixture f;
    // Set before the builder, because the arrows are built with the scale that holds at that
    // moment.
    f.cache->setScale(2.0f, 1.0f);
    f.cache->setBuilder(&f.proxy);
    // Length codes run from 1 to 3; the values on either side have no arrow.
    EXPECT_EQ(f.cache->flowArrow(0, false), nullptr);
    EXPECT_EQ(f.cache->flowArrow(4, false), nullptr);
    for (int a = 1; a <= 3; ++a) {
        SCOPED_TRACE(a);
        const float len = static_cast<float>(4 << a) / 3.0f;  // 8/3, 16/3, 32/3
        for (bool alarm : {false, true}) {
            std::vector<Primitive> arrow = f.of(f.cache->flowArrow(a, alarm));
            ASSERT_EQ(arrow.size(), 2u);
            EXPECT_EQ(arrow[0].kind, Primitive::Kind::triangleStrip);
            EXPECT_EQ(arrow[0].fillColour, alarm ? 0xFFFF0000u : 0xFF00FF00u);
            ASSERT_EQ(arrow[0].points.size(), 7u);
            // The tip lies at the full length and the head begins 2 units before it, with x
            // doubled by the scale and y left alone. For code 1 the length is 8/3, so the tip is
            // at x 5.33 and the head starts at 1.33.
            EXPECT_TRUE(near(arrow[0].points[6], PointF(2 * len, 0)));
            EXPECT_TRUE(near(arrow[0].points[4], PointF(2 * (len - 2), -2)));
            // The alarm changes only the fill; the outline keeps flowPen in both cases.
            EXPECT_EQ(arrow[1].penColour, 0xFF008000u);
            EXPECT_FLOAT_EQ(arrow[1].penWidth, 0.5f);
        }
    }
    // No arrow while a scale is 0.
    f.cache->setScale(0.0f, 1.0f);
    // Setting the builder again rebuilds the nodes with the new scale.
    f.cache->setBuilder(&f.proxy);
    EXPECT_EQ(f.cache->flowArrow(1, false), nullptr);
}

TEST(SceneCache, PaletteBoxesClassTextsAndMarkGlyphs) {
    Fixture f;
    f.cache->setBuilder(&f.proxy);
    const float s = 6.0f * 1.44f;
    std::vector<Primitive> p0 = f.of(f.cache->paletteBox(0));
    // Box 0 has no number, so it lacks the text primitive that the others carry third.
    ASSERT_EQ(p0.size(), 2u);
    EXPECT_EQ(p0[0].fillColour, 0x9F75000Bu);
    // One-digit numbers are moved 2.5 to the right to sit in the middle; two-digit numbers start
    // at 0.
    const std::vector<std::tuple<int, float, std::uint32_t>> boxes = {
        {5, 2.5f, 0x9F40BEC4u}, {9, 2.5f, 0x9F8B0158u}, {10, 0.0f, 0x9F3C1A5Fu}, {16, 0.0f, 0x9FBD8311u}};
    for (auto [n, x, colour] : boxes) {
        SCOPED_TRACE(n);
        std::vector<Primitive> p = f.of(f.cache->paletteBox(n));
        ASSERT_EQ(p.size(), 3u);
        EXPECT_EQ(p[0].fillColour, colour);
        EXPECT_EQ(p[2].kind, Primitive::Kind::text);
        const std::string digits = std::to_string(n);
        // The digits are ASCII, so widening them one by one gives the right UTF-16 text.
        EXPECT_EQ(p[2].text, std::u16string(digits.begin(), digits.end()));
        EXPECT_FLOAT_EQ(p[2].transform[4], x);
        EXPECT_FLOAT_EQ(p[2].transform[5], -21.0f);
        EXPECT_FLOAT_EQ(p[2].fontSize, s);
        EXPECT_EQ(p[2].textColour, 0xFFFFFF00u);
    }
    EXPECT_EQ(f.cache->paletteBox(17), nullptr);

    EXPECT_EQ(f.cache->classText(SceneCache::kEmptyClassText), nullptr);
    std::vector<Primitive> person = f.of(f.cache->classText(0));
    ASSERT_EQ(person.size(), 3u);
    EXPECT_EQ(person[2].text, u"Person");
    const float w = SceneCache::textWidth(u"Person");
    EXPECT_GT(w, 5.0f);
    // The box is as wide as the measured text; this is its upper right corner.
    EXPECT_TRUE(near(person[0].points[2], PointF(w, -20)));
    EXPECT_EQ(f.of(f.cache->classText(15))[2].text, u"Bus");

    // In order, the alarmPen, mark and objectPen entries of testColours().
    const std::uint32_t markColours[3] = {0xFFFF0000, 0xFF850085, 0xFF0000FF};
    for (int i = 0; i < 3; ++i) {
        std::vector<Primitive> x = f.of(f.cache->markGlyphX(i));
        ASSERT_EQ(x.size(), 2u);
        EXPECT_EQ(x[0].penColour, markColours[i]);
        // Everything here scales with the font size s of 8.64: the pen is 0.3 s = 2.592 wide, the
        // X covers 2 s by 3 s, and the single stroke stands in the middle at x = s.
        EXPECT_FLOAT_EQ(x[0].penWidth, 0.3f * s);
        EXPECT_TRUE(near(x[0].points[1], PointF(2 * s, 3 * s)));
        EXPECT_TRUE(near(x[1].points[0], PointF(2 * s, 0)));
        std::vector<Primitive> l = f.of(f.cache->markGlyphI(i));
        ASSERT_EQ(l.size(), 1u);
        EXPECT_TRUE(near(l[0].points[0], PointF(s, 0)));
        EXPECT_TRUE(near(l[0].points[1], PointF(s, 3 * s)));
    }
    // A new label font size scales the mark glyphs when the size-dependent
    // nodes are rebuilt.
    f.cache->setLabelFont({12.0f, 0.0f, 1000.0f});
    f.cache->rebuildSizeDependent();
    // Fetched again, since the rebuild puts new nodes in place of the old. With size 12 the far
    // corner is (24, 36) and the pen 3.6.
    std::vector<Primitive> x = f.of(f.cache->markGlyphX(0));
    EXPECT_TRUE(near(x[0].points[1], PointF(24, 36)));
    EXPECT_FLOAT_EQ(x[0].penWidth, 3.6f);
    EXPECT_FLOAT_EQ(f.of(f.cache->paletteBox(3))[2].fontSize, 12.0f);
}

TEST(SceneCache, DomeIndicatorShapes) {
    Fixture f;
    f.cache->setBuilder(&f.proxy);
    // Compares pointers: 10 to 15 share the nodes of 9 down to 4, so 10 is 9 and 15 is 4.
    for (int i = 10; i < 16; ++i) EXPECT_EQ(f.cache->domeIndicator(i), f.cache->domeIndicator(19 - i)) << i;
    std::vector<Primitive> shape = f.of(f.cache->domeIndicator(2));
    ASSERT_EQ(shape.size(), 6u);
    EXPECT_EQ(shape[0].kind, Primitive::Kind::filledArc);
    EXPECT_EQ(shape[0].fillColour, 0x80808080u);
    EXPECT_EQ(shape[1].penColour, 0xFFFF00FFu);
    EXPECT_FLOAT_EQ(shape[1].penWidth, 0.7f);
    EXPECT_FLOAT_EQ(shape[5].penWidth, 1.0f);
    EXPECT_FLOAT_EQ(shape[0].opacity, 0.8f);
    // Turned by -15 degrees: the matrix holds cos and sin of it.
    EXPECT_NEAR(shape[0].transform[0], std::cos(15.0 * 3.14159265358979 / 180), 1e-5);
    // The absolute value leaves open which of the two sine entries carries the minus sign.
    EXPECT_NEAR(std::abs(shape[0].transform[1]), std::sin(15.0 * 3.14159265358979 / 180), 1e-5);
}

TEST(SceneCache, ASecondBuilderReplacesEveryNodeOnce) {
    Fixture f;
    EXPECT_EQ(f.cache->labelBox(), nullptr);
    f.cache->rebuildSizeDependent();  // no builder: nothing
    EXPECT_TRUE(f.host.calls().empty());
    f.cache->setBuilder(&f.proxy);
    const int live = f.host.liveNodes();
    EXPECT_GT(live, 0);
    // Kept only for comparing addresses; the second setBuilder releases the node, so it must not
    // be evaluated afterwards.
    const SG::Node* oldBox = f.cache->labelBox();
    f.cache->setBuilder(&f.proxy);
    EXPECT_NE(f.cache->labelBox(), oldBox);
    // The same number of live nodes means that the old set was released in full when the new one
    // was made.
    EXPECT_EQ(f.host.liveNodes(), live);
    f.cache->rebuildSizeDependent();
    EXPECT_EQ(f.host.liveNodes(), live);
    EXPECT_TRUE(f.host.errors().empty());
    // Destroying the cache has to release its remaining nodes while the host is still there to
    // count them.
    f.cache.reset();
    EXPECT_EQ(f.host.liveNodes(), 0);
    EXPECT_TRUE(f.host.balanced());
}

TEST(SceneCache, IndicatorPathAndItsPens) {
    IconGlyphs glyphs(0xFF101010);
    SceneCache cache(testColours(), glyphs);
    Gdiplus::Color c;
    ASSERT_EQ(cache.alarmAreaBrush().GetColor(&c), Gdiplus::Ok);
    EXPECT_EQ(c.GetValue(), 0x80FF0000u);
    EXPECT_FLOAT_EQ(cache.auxPen1().GetWidth(), 0.7f);
    ASSERT_EQ(cache.auxPen2().GetColor(&c), Gdiplus::Ok);
    EXPECT_EQ(c.GetValue(), 0xFF880088u);
    // Width 0: centred on (88, 5); the inner ring is a hole of the outline.
    auto ring = [](float cx) { return PointF(cx - 3.5f * 0.9659258f, 5 + 3.5f * 0.2588190f); };
    EXPECT_TRUE(cache.ptzIndicatorPath().IsVisible(ring(88)));
    EXPECT_FALSE(cache.ptzIndicatorPath().IsVisible(PointF(88, 5)));
    EXPECT_FALSE(cache.ptzIndicatorPath().IsVisible(PointF(95.5f, 5)));
    // It follows a new image width.
    cache.setImageWidth(352);
    EXPECT_TRUE(cache.ptzIndicatorPath().IsVisible(ring(176)));
    EXPECT_FALSE(cache.ptzIndicatorPath().IsVisible(ring(88)));
}

}  // namespace
