/*
 * Checks the letter marks that objects get from their flag bits, in two forms: GDI+ marks, which
 * count down steps and are then removed, and scene graph marks, built as one-second windows on the
 * stream clock. Object tables are filled through real object packets, and the resulting marks are
 * compared by letter, colour, time and rectangle. GDI+ drawings are probed pixel by pixel. Scene
 * graph drawings go through a builder proxy to a recording host, which is asked for the primitives
 * alive at a given time and must end with no live nodes.
 */
#include "common/overlay/marks/object_marks.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/overlay/glyphs/icon_glyphs.h"
#include "common/overlay/objects/object_packets.h"
#include "common/overlay/sg_cache/scene_cache.h"
#include "common/overlay/sg_proxy/sg_builder_proxy.h"
#include "host/sg/testhost/recording_host.h"
#include "host/sg/testhost/scene_render.h"
#include "platform/gdiplus/gdiplus.h"
#include "support/drawing.h"

namespace {

using overlaytest::Bytes;
using testsupport::clear;
using testsupport::exact;
using testsupport::failedProbes;

// The four colours differ, so a mark that takes the wrong one fails its comparison.
constexpr ObjectMarkColours kColours{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF777777};
constexpr ObjectColours kObjectColours{0xFF0000FF, 0xFFFF0000, 0xFF123456};

struct Rect {
    std::int32_t x, y, w, h;
    bool operator==(const Rect&) const = default;
};

// A table holding one object per flag byte, each with a box shape.
void fill(ObjectTable& table, const std::vector<std::uint8_t>& flags, std::int32_t x0 = 20) {
    // Ids count up from 1, and the objects of one call share the same box, 20 wide and 30 high;
    // only the flags differ. An ASSERT failure here leaves fill() alone, and the calling test goes
    // on.
    ObjectPaths paths;
    std::uint32_t id = 1;
    for (std::uint8_t f : flags) {
        const VCDObjectProperties shape = overlaytest::box(x0, 30, x0 + 20, 60);
        const Bytes p = overlaytest::objectPacket(id++, f, &shape);
        ASSERT_TRUE(processObjects(table, paths, p.data(), static_cast<std::uint32_t>(p.size()), 0, 0, kObjectColours, 0));
    }
}

// Joins the texts of the marks in their order with a space between marks, so an object with two
// marks reads "T P" and an empty list reads "".
std::string letters(const ObjectMarks& marks) {
    std::string s;
    for (const ObjectMark& m : marks.marks()) {
        if (!s.empty()) s += ' ';
        // The narrowing cast loses nothing, as the letters expected here are plain ASCII.
        for (const char16_t* c = m.text; *c != 0; ++c) s += static_cast<char>(*c);
    }
    return s;
}

TEST(ObjectMarks, LettersAndColoursByFlags) {
    // The builder colour is kept apart from the GDI+ one because the two forms differ without an
    // alarm: GDI+ marks use the text colour, while builder marks use the object colour except for
    // S.
    struct Case {
        std::uint8_t flags;
        bool staticIndicator;
        std::string letters;
        std::uint32_t gdiplusColour;
        std::uint32_t builderColour;  // of the first mark
    };
    // Bits add up: 0x38 has both 0x10 and 0x20 and so gives two marks, "T P", while 0x0C has
    // neither and gives none. Bit 0x04 turns the letter into S only with the static indicator on,
    // and then wins over 0x08, as 0x1C shows. Bit 0x40 moves both forms to the alarm colour.
    const Case cases[] = {
        {0x10, false, "X", kColours.text, kColours.object},
        {0x14, false, "X", kColours.text, kColours.object},
        {0x14, true, "S", kColours.text, kColours.text},
        {0x18, true, "T", kColours.text, kColours.object},
        {0x1C, true, "S", kColours.text, kColours.text},
        {0x20, false, "I", kColours.text, kColours.object},
        {0x28, true, "P", kColours.text, kColours.object},
        {0x38, true, "T P", kColours.text, kColours.object},
        {0x50, false, "X", kColours.alarm, kColours.alarm},
        {0x54, true, "S", kColours.alarm, kColours.alarm},
        {0x0C, true, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << int(c.flags) << " static " << c.staticIndicator);
        ObjectTable previous, current;
        fill(current, {c.flags});
        ObjectMarks gdiplus;
        gdiplus.makeGdiplus(previous, current, {}, c.staticIndicator, false, kColours, [](auto...) {});
        EXPECT_EQ(letters(gdiplus), c.letters);
        ObjectMarks builder;
        builder.makeBuilder(current, {}, c.staticIndicator, kColours, 12345);
        EXPECT_EQ(letters(builder), c.letters);
        // Without marks there is no front() to look at.
        if (c.letters.empty()) continue;
        EXPECT_EQ(gdiplus.marks().front().colour, c.gdiplusColour);
        // The GDI+ form lives by its step count and leaves the time at 0; the builder form below
        // carries the time it was given.
        EXPECT_EQ(gdiplus.marks().front().time, 0u);
        EXPECT_EQ(gdiplus.marks().front().steps, 7);
        EXPECT_EQ(builder.marks().front().colour, c.builderColour);
        EXPECT_EQ(builder.marks().front().time, 12345u);
    }
}

TEST(ObjectMarks, GdiplusFormInvalidatesOldAndNewShapes) {
    ObjectTable previous, current;
    // The old object stands 30 px to the right of the new one and has no mark flags, so its
    // rectangle can only come from the previous table.
    fill(previous, {0x00}, 50);
    fill(current, {0x10});
    std::vector<Rect> rects;
    ObjectMarks marks;
    marks.makeGdiplus(previous, current, {2.0f, 1.0f}, false, true, kColours,
                      [&](std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
                          rects.push_back({x, y, w, h});
                      });
    // Box (50, 30)-(70, 60) and (20, 30)-(40, 60), scaled by 2 in x.
    const std::vector<Rect> expected = {{96, 27, 48, 36}, {36, 27, 48, 36}, {38, 29, 44, 32}};
    // Scaled, the new box is (40, 30)-(80, 60). A margin of 4 and 3 gives (36, 27) with size 48 x
    // 36, and the mark's own margin of 2 and 1 gives (38, 29) with size 44 x 32. The old shape's
    // rectangle comes first. The count is asserted because the next lines index the vector.
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0], expected[0]);
    EXPECT_EQ(rects[1], expected[1]);
    EXPECT_EQ(rects[2], (Rect{38, 29, 15, 8}));  // the id area
    const ObjectMark& m = marks.marks().front();
    EXPECT_EQ((Rect{m.x, m.y, m.w, m.h}), expected[2]);
}

TEST(ObjectMarks, FadeRemovesAMarkAtItsEighthStep) {
    ObjectTable previous, current;
    fill(current, {0x10});
    ObjectMarks marks;
    marks.makeGdiplus(previous, current, {}, false, false, kColours, [](auto...) {});
    int invalidated = 0;
    // A new mark has 7 steps, so seven fades bring it to 0 and it is still in the list; only the
    // next fade takes it out.
    for (int step = 1; step <= 7; ++step) {
        marks.fade([&](auto...) { ++invalidated; });
        ASSERT_EQ(marks.size(), 1u) << step;
        EXPECT_EQ(marks.marks().front().steps, 7 - step);
    }
    marks.fade([&](auto...) { ++invalidated; });
    EXPECT_EQ(marks.size(), 0u);
    // Each fade invalidates the mark's area once, including the one that removes it: 7 + 1 = 8.
    EXPECT_EQ(invalidated, 8);
}

TEST(ObjectMarks, GdiplusBracketsBlinkWithTheSteps) {
    const auto font = std::make_unique<Gdiplus::Font>(u"Arial", 6.0f, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    // One step count of each parity: odd draws in the mark's own colour, even in the blink colour
    // passed as the last argument.
    for (int steps : {7, 6}) {
        Gdiplus::Bitmap bitmap(80, 80, Gdiplus::PixelFormat32bppARGB);
        Gdiplus::Graphics g(&bitmap);
        ObjectMark mark;
        mark.x = 10;
        mark.y = 10;
        // The right edge falls at 10 + 41 = 51 and the bottom edge at 10 + 43 = 53, which are the
        // coordinates probed below.
        mark.w = 41;
        mark.h = 43;
        mark.colour = 0xFFFF0000;
        mark.steps = steps;
        mark.text[0] = u'I';
        ASSERT_TRUE(ObjectMarks::drawGdiplus(g, mark, *font, 0xFF0000FF));
        testsupport::keepDrawing(bitmap, "overlay_marks", "gdiplus_steps_" + std::to_string(steps));
        const std::uint32_t c = steps % 2 == 1 ? 0xFFFF0000 : 0xFF0000FF;
        // Brackets: 10 px (41 / 4) along the top and bottom, 10 (43 / 4)
        // down the sides; nothing between them.
        EXPECT_EQ(failedProbes(bitmap, {exact(15, 10, c), exact(10, 15, c), exact(45, 10, c), exact(51, 15, c),
                                        exact(15, 53, c), exact(10, 48, c), exact(48, 53, c), exact(51, 48, c),
                                        clear(30, 10), clear(10, 30), clear(30, 53), clear(30, 30)}),
                  std::vector<std::string>{});
    }
    Gdiplus::Bitmap bitmap(20, 20, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics g(&bitmap);
    ObjectMark empty;
    // A mark without width is refused, and the return value says that nothing was drawn.
    empty.w = 0;
    empty.h = 10;
    EXPECT_FALSE(ObjectMarks::drawGdiplus(g, empty, *font, 0xFF0000FF));
}

// The polylines and texts of a mark's nodes at time t.
struct Evaluated {
    std::map<std::uint32_t, int> polylines;  // by pen colour
    int texts = 0;
    int lines = 0;  // of the X and I glyphs
};

// Counts what the host reports as alive under root at time t. Reading a missing colour with []
// adds an entry of 0 to the map, so a check of the map's size needs a result that has not been
// indexed before.
Evaluated evaluate(const sgtest::RecordingHost& host, const SG::Node* root, SG::Time64 t) {
    // Every colour counted, so that absent ones read 0.
    Evaluated e;
    for (const sgtest::Primitive& p : host.evaluate(root, t)) {
        if (p.kind == sgtest::Primitive::Kind::polyline) ++e.polylines[p.penColour];
        if (p.kind == sgtest::Primitive::Kind::text) ++e.texts;
        if (p.kind == sgtest::Primitive::Kind::line) ++e.lines;
    }
    return e;
}

TEST(ObjectMarks, BuilderFormLivesInOneSecondWindows) {
    sgtest::RecordingHost host;
    host.offerAll();
    SGBuilderProxy proxy;
    ASSERT_TRUE(proxy.bind(&host));
    {
        // This inner scope ends the cache, the glyphs and whatever nodes they hold before the
        // host's live nodes are counted at the end.
        IconGlyphs glyphs(0xFFFFFFFF);
        SceneCacheColours cc;
        cc.alarmPen = kColours.alarm;
        cc.mark = kColours.blink;
        cc.objectPen = kColours.object;
        SceneCache cache(cc, glyphs);
        cache.setLabelFont(OverlayFont{8.64f, 0, 1000});
        cache.setBuilder(&proxy);
        const OverlayFont font{8.64f, 0, 1000};
        // 10 s on the 90 kHz clock.
        const Time64 t0 = 900000;
        struct Case {
            char16_t letter;
            std::uint32_t colour;
            int glyphLines;  // lines of the letter's glyph in each window
            int texts;
        };
        const Case cases[] = {{u'T', kColours.object, 0, 1}, {u'X', kColours.alarm, 2, 0}, {u'I', kColours.object, 1, 0}};
        for (const Case& c : cases) {
            SCOPED_TRACE(static_cast<char>(c.letter));
            ObjectMark mark;
            mark.x = 10;
            mark.y = 20;
            mark.w = 40;
            mark.h = 40;
            mark.colour = c.colour;
            mark.text[0] = c.letter;
            mark.time = t0;
            // What drawBuilder() adds is gathered in this group; endGroup() hands over its root,
            // which the test must release.
            proxy.beginGroup();
            // Built at t0 + 2.5 s: windows 0 and 1 have ended.
            ASSERT_TRUE(ObjectMarks::drawBuilder(proxy, mark, font, kColours, cache, t0 + 225000));
            SG::Node* root = nullptr;
            proxy.endGroup(&root);
            ASSERT_NE(root, nullptr);
            // Window k is number 7 - k: k = 2 (5, odd) in the mark's colour, k =
            // 3 (4, even) in the blink colour.
            Evaluated w2 = evaluate(host, root, t0 + 2 * 90000 + 10);
            // One polyline for each corner bracket.
            EXPECT_EQ(w2.polylines[c.colour], 4);
            EXPECT_EQ(w2.polylines[kColours.blink], 0);
            EXPECT_EQ(w2.lines, c.glyphLines);
            EXPECT_EQ(w2.texts, c.texts);
            Evaluated w3 = evaluate(host, root, t0 + 3 * 90000 + 10);
            EXPECT_EQ(w3.polylines[c.colour], 0);
            EXPECT_EQ(w3.polylines[kColours.blink], 4);
            EXPECT_EQ(w3.lines, c.glyphLines);
            // Ended windows were not built.
            // The brackets as pixels: corners in the window's colour, nothing
            // between them.
            const auto picture = sgtest::renderPrimitives(host.evaluate(root, t0 + 3 * 90000 + 10), 80, 80);
            testsupport::keepDrawing(*picture, "overlay_marks", std::string("builder_window3_") +
                                                                    static_cast<char>(c.letter));
            const std::uint32_t b = kColours.blink;
            // The mark is 40 x 40 at (10, 20), so its brackets are 40 / 4 = 10 px long and its
            // right edge is at x = 50. (30, 20) and (10, 40) are the middles of the top and left
            // edges, between the brackets.
            EXPECT_EQ(failedProbes(*picture, {exact(15, 20, b), exact(10, 25, b), exact(50, 55, b), clear(30, 20),
                                              clear(10, 40)}),
                      std::vector<std::string>{});
            const Evaluated w1 = evaluate(host, root, t0 + 90000 + 10);
            // Holds because w1 was never indexed by colour; a lookup would have added an entry.
            EXPECT_EQ(w1.polylines.size(), 0u);
            EXPECT_EQ(w1.texts, c.texts);  // the letter spans the whole life
            // Seven windows of one second end at t0 + 630000, and the letter ends with them.
            EXPECT_EQ(evaluate(host, root, t0 + 7 * 90000 + 10).texts, 0);
            root->release();
        }
        // Every window ended: the mark has expired.
        ObjectMark old;
        old.w = old.h = 10;
        old.text[0] = u'X';
        old.time = t0;
        proxy.beginGroup();
        // The limit itself still counts: at exactly t0 + 630000 the mark is drawn, one tick later
        // it is refused.
        EXPECT_FALSE(ObjectMarks::drawBuilder(proxy, old, font, kColours, cache, t0 + 7 * 90000 + 1));
        EXPECT_TRUE(ObjectMarks::drawBuilder(proxy, old, font, kColours, cache, t0 + 7 * 90000));
        SG::Node* root = nullptr;
        proxy.endGroup(&root);
        // The group may come back without a root, hence the check before the release.
        if (root != nullptr) root->release();
    }
    // Every root was released above, so a node left here means that a reference was kept somewhere
    // in drawing, cache or proxy.
    EXPECT_EQ(host.liveNodes(), 0);
    EXPECT_TRUE(host.errors().empty());
}

}  // namespace
