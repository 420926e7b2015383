/*
 * Checks the overlay's frame elements on two back ends: pixels drawn by GDI+ into a bitmap, and
 * scene graph nodes recorded by a test host. The first argument of Frame picks the back end, true
 * for nodes and false for the bitmap. A test loads the style, fills fields of the frame's display,
 * runs a draw function and then reads pixels, evaluated primitives or the recorded calls. Calls
 * are looked up by operation number, so the host's log is cleared just before a drawing whose
 * calls are counted.
 */
#include "common/overlay/frame_elements/frame_elements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "common/share/vcd/metadata/direction_code.h"
#include "common/ui/style/style.h"
#include "common/ui/style/style_testing.h"
#include "support/drawing.h"
#include "support/overlay_frames.h"

namespace {

using overlayframes::blank;
using overlayframes::Frame;
using overlayframes::showsColour;
using sgtest::Primitive;

// Resets before loading, so a test does not start from the style state another one left behind. A
// failed ASSERT_TRUE leaves this helper and marks the test as failed, but does not end the test
// that called it.
void loadStyle() {
    styleTesting::resetStyle();
    ASSERT_TRUE(Style::load(GUNWALE_SOURCE_DIR "/data"));
}

// The nodes one element adds, as a group of its own.
template <typename Draw>
std::vector<Primitive> nodesOf(Frame& f, Time64 t, Draw draw) {
    // The drawing has to happen between beginGroup and endGroup, which hands the finished group
    // back through its argument. The group is evaluated while this function still holds it and
    // released afterwards; a null group is evaluated too but not released.
    f.proxy.beginGroup();
    draw();
    SG::Node* group = nullptr;
    f.proxy.endGroup(&group);
    std::vector<Primitive> p = f.host.evaluate(group, t);
    if (group != nullptr) group->release();
    return p;
}

// Keeps the order of the input, so index i of the result is the i-th primitive of that kind in the
// evaluated list. The tests rely on this to match texts and lines with their source data.
std::vector<Primitive> ofKind(const std::vector<Primitive>& all, Primitive::Kind kind) {
    std::vector<Primitive> out;
    for (const Primitive& p : all)
        if (p.kind == kind) out.push_back(p);
    return out;
}

TEST(FrameElements, CrowdLevels) {
    loadStyle();
    // The level index counts from 0 and the text from 1. A value of 255 is printed as it stands,
    // not capped at 100.
    EXPECT_EQ(frameelements::crowdLevelText(0, 40), u"Crowd level 1: 40%");
    EXPECT_EQ(frameelements::crowdLevelText(2, 255), u"Crowd level 3: 255%");
    struct Case {
        bool show;
        std::uint8_t count;
        std::size_t texts;
    };
    // Covers two of three levels, no level, the switch turned off, and a count of 9, which is held
    // to the three levels that the density data has.
    for (const Case& c : {Case{true, 2, 2}, Case{true, 0, 0}, Case{false, 2, 0}, Case{true, 9, 3}}) {
        // The number tells the cases apart: 102 means shown with a count of 2, and 2 means hidden
        // with the same count.
        SCOPED_TRACE(c.count + (c.show ? 100 : 0));
        Frame f(true, 0);
        f.display.showCrowdLevel = c.show;
        f.display.crowdDensity = VCDCrowdDensity{c.count, {0, 0, 0}, {40, 75, 10}};
        const auto texts = ofKind(nodesOf(f, 0, [&] { frameelements::drawCrowdLevelNodes(f.display); }),
                                  Primitive::Kind::text);
        ASSERT_EQ(texts.size(), c.texts);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(texts[i].text, frameelements::crowdLevelText(static_cast<int>(i), f.display.crowdDensity.levels[i]));
            // Elements 4 and 5 of the transform are the x and y offsets. The lines start at (4,
            // 25) and step by 10, so the third level stands at y 35 + 10 = 45.
            EXPECT_FLOAT_EQ(texts[i].transform[4], 4.0f);
            EXPECT_FLOAT_EQ(texts[i].transform[5], 25.0f + 10.0f * i);
            EXPECT_EQ(texts[i].textColour, f.display.colour(DisplayVCD::kOnScreenLabelPen));
        }
        Frame g(false, 0);
        g.display.showCrowdLevel = c.show;
        g.display.crowdDensity = f.display.crowdDensity;
        frameelements::drawCrowdLevels(g.display);
        bool ink = false;
        // Looks along one row through the first text line, which starts at y 25. A single pixel
        // could fall into a gap between letters, so any ink from x 4 to 59 counts.
        for (int x = 4; x < 60 && !ink; ++x) ink = !blank(*g.image, x, 29, 0);
        EXPECT_EQ(ink, c.texts > 0);
    }
}

// A block map with cells of 16 x 16 from (0, 0).
std::unique_ptr<VCDPolarMap> blockMap() {
    // With every byte zero no cell asks for an arrow, so a test sets just the cells it wants to
    // see. The map covers 8 x 16 = 128 by 6 x 16 = 96 pixels.
    auto m = std::make_unique<VCDPolarMap>();
    std::memset(m.get(), 0, sizeof *m);
    m->width = 8;
    m->height = 6;
    m->extent1 = 16;
    m->extent2 = 16;
    return m;
}

TEST(FrameElements, FlowArrowsPointAlongTheirDirection) {
    loadStyle();
    // Direction 0 points to +x in both back ends.
    std::int32_t dx = 0, dy = 0;
    directionToVector(0, 2, dx, dy);
    Gdiplus::PointF arrow[7];
    // Point 3 is the tip, a third of the vector's length ahead of the centre. Points 0 and 6 are
    // the two ends of the tail, 1 apart, and their order flips with the sign of dx. A vector of no
    // length has no direction, so the function returns false.
    ASSERT_TRUE(frameelements::flowArrowPolygon(40, 24, dx, dy, arrow));
    const float L = std::sqrt(static_cast<float>(dx * dx + dy * dy));
    EXPECT_NEAR(arrow[3].X, 40 + L / 3, 1e-4);
    EXPECT_NEAR(arrow[3].Y, 24, 1e-4);
    EXPECT_NEAR(arrow[0].Y - arrow[6].Y, dx < 0 ? -1.0f : 1.0f, 1e-4);
    EXPECT_FALSE(frameelements::flowArrowPolygon(40, 24, 0, 0, arrow));

    // A cell byte holds a validity bit 0x80, a length class in bits 5 and 6, and a direction in
    // the low five bits. For example 0x80 | 0x60 | 0 is class 3 in direction 0. Class 0 draws
    // nothing, and neither does 0x60 without the top bit.
    struct Case {
        std::uint8_t cell;
        bool alarm;
        bool drawn;
    };
    for (const Case& c : {Case{0x80 | 0x60 | 0, false, true}, Case{0x80 | 0x60 | 0, true, true},
                          Case{0x80 | 0x00 | 0, false, false}, Case{0x60, false, false}}) {
        SCOPED_TRACE(int(c.cell) + (c.alarm ? 1000 : 0));
        Frame f(false, 0);
        auto m = blockMap();
        // Row 1, column 2: the cell starts at (32, 16), which puts its centre at (40, 24).
        m->cells[1][2] = c.cell;
        // The alarm map has one bit per cell: row 1, byte 0, bit 2 belongs to column 2, the same
        // cell as above.
        if (c.alarm) m->alarmBits[1][0] = 1 << 2;
        f.display.blockMap = *m;
        // The outline hidden: the head is too small to show its fill beside it.
        f.display.flowPen->SetColor(Gdiplus::Color(0));
        frameelements::drawFlowArrows(f.display);
        const std::uint32_t fill =
            f.display.colour(c.alarm ? DisplayVCD::kAlarmPen : DisplayVCD::kFlowForeground);
        // Centre (40, 24); length class 3 reaches 32 / 3 ahead of it.
        EXPECT_EQ(!blank(*f.image, 46, 24, 1), c.drawn);
        if (c.drawn) {
            EXPECT_TRUE(showsColour(*f.image, 48, 24, 1, fill));
        }
        // Six pixels behind the centre stay empty, so an arrow pointing the wrong way would be
        // noticed here.
        EXPECT_TRUE(blank(*f.image, 34, 24, 1));

        Frame s(true, 0);
        s.display.blockMap = *m;
        s.host.clear();
        const auto p = nodesOf(s, 0, [&] { frameelements::drawFlowArrowNodes(s.display); });
        // Operation 31 places an arrow: its first node is the arrow shape and its first number the
        // angle. Counting these calls needs the clear above, or earlier ones could be included.
        const std::vector<sgtest::Call> placed = s.host.callsOf(31);
        ASSERT_EQ(placed.size(), c.drawn ? 1u : 0u);
        if (c.drawn) {
            // The shape comes from the scene cache, chosen by length class and alarm state. The
            // direction is not part of that key; it is applied as a rotation when the arrow is
            // placed.
            EXPECT_EQ(placed[0].nodes[0], s.display.sceneCache().flowArrow(3, c.alarm));
            EXPECT_EQ(placed[0].numbers[0], 0.0);  // direction 0 x 11.25 degrees
        }
    }
    // Direction 8 turns by 90 degrees.
    Frame s(true, 0);
    auto m = blockMap();
    // Class 1 in direction 8. One direction step is 11.25 degrees, so 8 x 11.25 = 90, and 32 steps
    // make a full turn.
    m->cells[0][0] = 0x80 | 0x20 | 8;
    s.display.blockMap = *m;
    s.host.clear();
    (void)nodesOf(s, 0, [&] { frameelements::drawFlowArrowNodes(s.display); });
    ASSERT_EQ(s.host.callsOf(31).size(), 1u);
    EXPECT_DOUBLE_EQ(s.host.callsOf(31)[0].numbers[0], 90.0);
}

TEST(FrameElements, StatusStrips) {
    loadStyle();
    // The small strip spans x 164 to 172 and y 2 to 6, the large one x 142 to 172 and y 8 to 12.
    // The dirty rectangles of the cases are chosen around these edges.
    const Gdiplus::Rect small(164, 2, 8, 4);
    const Gdiplus::Rect large(142, 8, 30, 4);
    struct Case {
        const char* name;
        unsigned flags;
        Gdiplus::Rect dirty;
        bool drawn;
    };
    // Touching counts as overlapping: the rectangle from (172, 0) to (176, 2) meets the small
    // strip in the corner (172, 2) alone and still gets it drawn. The one at (173, 13) lies one
    // pixel beyond both strips.
    const Case cases[] = {
        {"inside", frameelements::kStatusStrips, {0, 0, 176, 144}, true},
        {"edges touching", frameelements::kStatusStrips, {172, 0, 4, 2}, true},
        {"apart", frameelements::kStatusStrips, {173, 13, 3, 3}, false},
        {"flag off", 0, {0, 0, 176, 144}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame f(false, c.flags);
        f.display.stripRectSmall = small;
        f.display.stripRectLarge = large;
        f.display.statusBits = 0x01;    // bar at x 172 set, 170 clear
        // Bars run from right to left, bit k at x 172 - 2k. Bit 15 therefore lies at 172 - 30 =
        // 142, and the clear bit 14 at 144.
        f.display.statusWord = 0x8000;  // bar at x 172 - 30 set
        frameelements::drawStatusStrips(f.display, c.dirty);
        const std::uint32_t set = f.display.colour(DisplayVCD::kAlarmPen);
        const std::uint32_t clear = f.display.colour(DisplayVCD::kActivePen);
        EXPECT_EQ(showsColour(*f.image, 172, 4, 0, set), c.drawn);
        EXPECT_EQ(showsColour(*f.image, 170, 4, 0, clear), c.drawn);
        // The large strip is checked just for the dirty rectangle that covers the whole image; the
        // touching case reaches the small strip only.
        if (c.drawn && c.dirty.Width == 176) {
            EXPECT_TRUE(showsColour(*f.image, 142, 10, 0, set));
            EXPECT_TRUE(showsColour(*f.image, 144, 10, 0, clear));
        }
    }
    Frame s(true, frameelements::kStatusStrips);
    s.display.stripRectSmall = small;
    s.display.stripRectLarge = Gdiplus::Rect(142, 8, 30, 0);  // no height: not drawn
    s.display.statusBits = 0x05;
    const auto lines = ofKind(nodesOf(s, 0, [&] { frameelements::drawStatusStripNodes(s.display); }),
                              Primitive::Kind::line);
    // Five bars fill the width of 8, from x 172 down to 164, and the flat large strip adds none.
    // 0x05 has bits 0 and 2 set, so the bars at 172 and 168 take the alarm pen and those at 170,
    // 166 and 164 the active pen.
    ASSERT_EQ(lines.size(), 5u);
    for (int k = 0; k < 5; ++k) {
        EXPECT_FLOAT_EQ(lines[k].transform[4], 172.0f - 2 * k);
        EXPECT_FLOAT_EQ(lines[k].penWidth, 0.5f);
        EXPECT_EQ(lines[k].penColour, s.display.colour(((0x05 >> k) & 1) != 0 ? DisplayVCD::kAlarmPen
                                                                               : DisplayVCD::kActivePen));
    }
}

TEST(FrameElements, FaceFlameAndSmokeBoxes) {
    loadStyle();
    for (const bool scene : {false, true}) {
        SCOPED_TRACE(scene);
        Frame f(scene, 0);
        f.display.showObjectIds = true;
        f.display.faceBoxes[1] = FaceBox{7, 3, 20, 20, 60, 50};
        f.display.faceBoxes[2] = FaceBox{8, 4, 90, 20, 90, 50};  // no width
        ASSERT_TRUE(f.display.flameBoxes.resize(1));
        f.display.flameBoxes[0] = VCDBox{100, 60, 150, 100};
        // There is one smoke list for each of two object tables, and the drawing takes the list of
        // the current table. The other list gets a box too, so that mixing them up would show.
        SmallIdList& smoke = f.display.smokeBoxes[f.display.currentTable];
        ASSERT_TRUE(smoke.resize(1));
        smoke[0] = VCDBox{20, 90, 60, 130};
        // The other table's smoke boxes are not this frame's.
        ASSERT_TRUE(f.display.smokeBoxes[1 - f.display.currentTable].resize(1));
        f.display.smokeBoxes[1 - f.display.currentTable][0] = VCDBox{120, 110, 170, 140};
        const std::uint32_t face = f.display.colour(DisplayVCD::kColour104a);
        const std::uint32_t flame = f.display.colour(DisplayVCD::kFlamePen);
        const std::uint32_t smokeColour = f.display.colour(DisplayVCD::kSmokePen);
        if (!scene) {
            frameelements::drawFaceBoxes(f.display);
            frameelements::drawFireBoxes(f.display);
            // The probes lie on box edges: the top of the face box, the top of the flame box and
            // the bottom of the smoke box. The last probe is on the bottom edge of the other
            // table's box and has to stay empty.
            EXPECT_TRUE(showsColour(*f.image, 40, 20, 1, face));
            EXPECT_TRUE(showsColour(*f.image, 125, 60, 1, flame));
            EXPECT_TRUE(showsColour(*f.image, 40, 130, 1, smokeColour));
            EXPECT_TRUE(blank(*f.image, 145, 140, 2));
            continue;
        }
        const auto faces = nodesOf(f, 0, [&] { frameelements::drawFaceBoxNodes(f.display); });
        const auto faceLines = ofKind(faces, Primitive::Kind::polyline);
        // The box without width is left out. The remaining one is a closed outline: four corners
        // and the first again make five points.
        ASSERT_EQ(faceLines.size(), 1u);
        EXPECT_EQ(faceLines[0].points.size(), 5u);
        EXPECT_FLOAT_EQ(faceLines[0].penWidth, 1.0f);
        const auto texts = ofKind(faces, Primitive::Kind::text);
        ASSERT_EQ(texts.size(), 2u);
        // The first two numbers of the face box become two labels, placed 8 and 16 below the box's
        // top at y 20.
        EXPECT_EQ(texts[0].text, u"7");
        EXPECT_FLOAT_EQ(texts[0].transform[5], 28.0f);
        EXPECT_EQ(texts[1].text, u"3");
        EXPECT_FLOAT_EQ(texts[1].transform[5], 36.0f);
        const auto fire = ofKind(nodesOf(f, 0, [&] { frameelements::drawFireBoxNodes(f.display); }),
                                 Primitive::Kind::polyline);
        // Flame boxes come before smoke boxes in the group, which the two colour checks below
        // depend on.
        ASSERT_EQ(fire.size(), 2u);
        EXPECT_EQ(fire[0].penColour, flame);
        EXPECT_EQ(fire[1].penColour, smokeColour);
        EXPECT_FLOAT_EQ(fire[0].penWidth, 0.6f);
    }
}

TEST(FrameElements, RegionOutlines) {
    loadStyle();
    auto map = std::make_unique<VCDMotionMap>();
    std::memset(map.get(), 0, sizeof *map);
    map->width = 10;
    map->height = 8;
    map->extent1 = 10;
    map->extent2 = 10;
    // Cells are indexed by row, then column. Neighbouring cells join into one region, so these two
    // and the separate alarmed cell give a count of 2.
    map->cells[2][2] = map->cells[2][3] = 1;  // a region at (20, 20)-(40, 30)
    map->cells[5][7] = 0x81;                  // an alarmed one at (70, 50)-(80, 60)
    Frame f(false, 0);
    f.display.cellRegions.build(*map);
    ASSERT_EQ(f.display.cellRegions.count(), 2);
    frameelements::drawRegionOutlines(f.display);
    EXPECT_TRUE(showsColour(*f.image, 30, 20, 1, f.display.colour(DisplayVCD::kMotionForeground)));
    EXPECT_TRUE(showsColour(*f.image, 75, 50, 1, f.display.colour(DisplayVCD::kAlarmPen)));
    // This point lies inside the first region, on the border between its two cells. It is blank
    // because the region is not filled and the inner border is not drawn.
    EXPECT_TRUE(blank(*f.image, 30, 25, 2));

    Frame s(true, 0);
    s.display.cellRegions.build(*map);
    // The regions stay the same in both rounds; gridHasContent alone decides whether the outline
    // nodes appear, one operation 48 call for each region.
    for (const bool content : {false, true}) {
        s.display.gridHasContent = content;
        s.host.clear();
        (void)nodesOf(s, 0, [&] { frameelements::drawRegionOutlineNodes(s.display); });
        const std::vector<sgtest::Call> outlines = s.host.callsOf(48);
        ASSERT_EQ(outlines.size(), content ? 2u : 0u);
    }
}

TEST(FrameElements, DomeIndicatorNodes) {
    loadStyle();
    constexpr Time64 kNow = 9000000;
    struct Case {
        const char* name;
        int code;
        bool statik;
        Time64 age;
        int nodes;  // placed indicator nodes, -1: the state is cleared
        int slot;   // first slot shown
        Time64 period;
    };
    // Slots 0 to 3 are fixed pictures and 4 to 15 the steps of the pulse. The static indicator
    // maps the codes to slots differently: code 4 gives slot 0 normally but slot 3 when static.
    // The last two cases pin the time limit: an age of 450000 is still shown, 450001 clears the
    // state.
    const Case cases[] = {
        {"tracking pulses", 1, false, 0, 36, 4, 15000},
        {"searching pulses", 3, false, 1000, 36, 4, 5000},
        {"code 2", 2, false, 0, 1, 1, 0},
        {"code 4", 4, false, 0, 1, 0, 0},
        {"other code", 6, false, 0, 1, 3, 0},
        {"static 3", 3, true, 0, 1, 0, 0},
        {"static 2", 2, true, 0, 1, 1, 0},
        {"static 4", 4, true, 0, 1, 3, 0},
        {"static 1", 1, true, 0, 1, 2, 0},
        {"click mode", 5, false, 0, 0, 0, 0},
        {"timed out", 1, false, 450001, -1, 0, 0},
        {"not yet timed out", 4, false, 450000, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame f(true, 0);
        DisplayVCD& d = f.display;
        d.replayMode = true;
        d.staticIndicator = c.statik;
        d.domeStateCode = c.code;
        d.frameTime = kNow;
        d.domeStateTime = kNow - c.age;
        // 12345 is a multiple of neither period, so the code has to move the base for the checks
        // below to hold.
        d.indicatorPhaseBase = kNow - 12345;
        f.host.clear();
        (void)nodesOf(f, kNow, [&] { frameelements::drawDomeIndicatorNodes(d); });
        std::vector<const SG::Node*> shown;
        for (const sgtest::Call& call : f.host.callsOf(6)) shown.push_back(call.nodes[0]);
        if (c.nodes < 0) {
            EXPECT_TRUE(shown.empty());
            EXPECT_EQ(d.domeStateCode, 0);
            EXPECT_EQ(d.domeStateTime, 0u);
            continue;
        }
        ASSERT_EQ(shown.size(), static_cast<std::size_t>(c.nodes));
        if (c.nodes == 0) continue;
        const std::vector<sgtest::Call> windows = f.host.callsOf(30);
        if (c.period == 0) {
            EXPECT_EQ(shown[0], d.sceneCache().domeIndicator(c.slot));
            EXPECT_TRUE(windows.empty());
            continue;
        }
        // Twelve steps from black to white and back, three times, each in
        // its window; the phase base lies a whole number of periods back.
        ASSERT_EQ(windows.size(), 36u);
        const Time64 p = c.period;
        EXPECT_EQ((kNow - d.indicatorPhaseBase) % p, 0u);
        // The base moves forward by the remainder. With a period of 5000 it moves by 2345 to kNow
        // - 10000; with 15000 it moves by the full 12345 to kNow itself.
        EXPECT_EQ(d.indicatorPhaseBase, kNow - 12345 + 12345 % p);
        const Time64 s = (kNow - d.indicatorPhaseBase) / p;
        const Time64 t = d.indicatorPhaseBase + s * p;
        for (int i = 0; i < 36; ++i) {
            // s is the number of periods since the base, which fixes the step to begin with.
            // Searching has s = 10000 / 5000 = 2 and starts at slot 6; tracking has s = 0 and
            // starts at slot 4. After slot 15 the sequence wraps to slot 4.
            EXPECT_EQ(shown[i], d.sceneCache().domeIndicator(4 + static_cast<int>((s % 12 + i) % 12)));
            EXPECT_EQ(windows[i].numbers[0], static_cast<double>(t + i * p));
            EXPECT_EQ(windows[i].numbers[1], static_cast<double>(t + (i + 1) * p));
        }
        // Flag 0 belongs to tracking and flag 1 to searching; the mode being shown sets its own
        // flag and leaves the other at 0.
        EXPECT_EQ(d.indicatorPhaseFlags[c.code == 1 ? 0 : 1], 1);
        EXPECT_EQ(d.indicatorPhaseFlags[c.code == 1 ? 1 : 0], 0);
    }
}

TEST(FrameElements, DomeIndicatorBlink) {
    loadStyle();
    struct Case {
        int code;
        std::uint32_t counter;
        std::uint32_t before;
        std::uint32_t index;
        bool drawn;
    };
    // Code 1 switches pens at counters 20 and 40, code 3 at 7 and 14. Code 1 at counter 0 keeps
    // pen 1. Codes 4 and 2 draw with pens 1 and 0, here starting from the opposite one. Codes 0
    // and 5 draw nothing and leave the index alone.
    const Case cases[] = {
        {1, 20, 0, 1, true}, {1, 40, 1, 0, true}, {1, 0, 1, 1, true}, {3, 7, 0, 1, true},  {3, 14, 1, 0, true},
        {4, 0, 0, 1, true},  {2, 99, 1, 0, true}, {0, 20, 1, 1, false}, {5, 20, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code * 1000 + c.counter);
        Frame f(false, 0);
        f.display.domeStateCode = c.code;
        f.display.indicatorPenIndex = c.before;
        frameelements::blinkDomeIndicator(f.display, c.counter);
        EXPECT_EQ(f.display.indicatorPenIndex, c.index);
        // The indicator sits at the top centre.
        bool ink = false;
        for (int x = 82; x <= 94 && !ink; ++x) ink = !blank(*f.image, x, 5, 0);
        EXPECT_EQ(ink, c.drawn);
    }
}

}  // namespace
