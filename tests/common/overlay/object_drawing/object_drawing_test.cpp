/*
 * Checks how object records become boxes, outlines, arrows, icons and labels, both in GDI+ and as
 * scene graph nodes. A drawing test loads the style, makes a Frame for one of the two forms with
 * the display flags it needs, adds objects through packets, changes their records in place and
 * then calls draw(). GDI+ results are probed as pixels, scene graph results as the calls and
 * primitives kept by the recording host. Records belong to the display's current table, so after
 * endFrame() the object has to be added or looked up again.
 */
#include "common/overlay/object_drawing/object_drawing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/overlay/objects/object_packets.h"
#include "common/ui/style/style.h"
#include "common/ui/style/style_testing.h"
#include "support/drawing.h"
#include "support/overlay_frames.h"

namespace {

using overlayframes::blank;
using overlayframes::Frame;
using overlayframes::showsColour;

constexpr unsigned kOutlines = objectdrawing::kObjectOutlines;
constexpr unsigned kBoxes = objectdrawing::kObjectBoundingBoxes;
constexpr unsigned kMarkers = objectdrawing::kObjectMarkers;
constexpr unsigned kIcons = objectdrawing::kObjectIcons;

// Resets first, so that a test does not build on the style an earlier one left. An ASSERT failure
// here only leaves this function; the calling test still runs on.
void loadStyle() {
    styleTesting::resetStyle();
    ASSERT_TRUE(Style::load(GUNWALE_SOURCE_DIR "/data"));
}

// One object with a box shape in the current table.
ObjectRecord& addObject(Frame& f, std::uint32_t id, int x0, int y0, int x1, int y1) {
    const VCDObjectProperties shape = overlaytest::box(x0, y0, x1, y1);
    // The packet carries flags 0; tests that need flags, a class or a latch set them on the
    // returned record before drawing.
    const overlaytest::Bytes p = overlaytest::objectPacket(id, 0, &shape);
    f.display.processObjects(p.data(), static_cast<std::uint32_t>(p.size()), 0, 0);
    ObjectRecord* r = f.display.currentObjects().find(id);
    // An ASSERT cannot be used here, since it needs a function that returns void.
    EXPECT_NE(r, nullptr);
    return *r;
}

TEST(ObjectDrawing, ClassLabelsPaletteAndColourIndex) {
    struct Case {
        std::uint8_t objectClass;
        std::uint8_t subclass;
        std::u16string text;
    };
    // An unknown subclass falls back to the general name of its class (33/9, 35/200), an unknown
    // class to its two hex digits (0x2A gives "2A"), and class 0 to no text at all.
    const Case cases[] = {
        {16, 3, u"Person"},      {32, 0, u"Vehicle"},           {33, 1, u"Bicycle"},   {33, 2, u"Motorcycle"},
        {33, 9, u"Two-wheeler"}, {34, 2, u"Sedan"},             {34, 0, u"Car"},       {35, 4, u"Box Truck"},
        {35, 6, u"Semi-trailer truck"}, {35, 200, u"Truck"},   {0x2A, 7, u"2A"},      {0xF0, 0, u"F0"},
        {0, 5, u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(objectdrawing::classLabelText(c.objectClass, c.subclass), c.text)
            << int(c.objectClass) << "/" << int(c.subclass);
    }
    ASSERT_EQ(objectdrawing::kObjectPalette.size(), 25u);
    // All entries share the alpha 0x9F and so are equally see-through.
    for (std::uint32_t c : objectdrawing::kObjectPalette) EXPECT_EQ(c >> 24, 0x9Fu);
    EXPECT_EQ(objectdrawing::kObjectPalette[0], 0x9F75000Bu);
    EXPECT_EQ(objectdrawing::kObjectPalette[24], 0x9F7E580Cu);
    // Index 17 and above count as 0; the class text colour of a subclass
    // beyond the palette falls back to entry 3.
    EXPECT_EQ(objectdrawing::paletteIndex(16u << 16), 16);
    // The index is taken from bit 16 upwards. Values past 16 become 0 and are not clamped to 16.
    EXPECT_EQ(objectdrawing::paletteIndex(17u << 16), 0);
    EXPECT_EQ(objectdrawing::paletteIndex(0xFFFFu << 16), 0);
    // The text colour of subclass n is palette entry n + 3: 21 gives 24, the last of the 25
    // entries, and 22 would give 25 and so falls back.
    EXPECT_EQ(objectdrawing::classTextColour(0), objectdrawing::kObjectPalette[3]);
    EXPECT_EQ(objectdrawing::classTextColour(21), objectdrawing::kObjectPalette[24]);
    EXPECT_EQ(objectdrawing::classTextColour(22), objectdrawing::kObjectPalette[3]);
    EXPECT_EQ(objectdrawing::classTextColour(255), objectdrawing::kObjectPalette[3]);
}

TEST(ObjectDrawing, GdiplusBoxesFollowTheObjectFlags) {
    loadStyle();
    struct Case {
        std::uint32_t objectFlags;
        bool selectedColour;
        bool diamond;
    };
    // Either of the two low flag bits brings the selected pen, but only bit 0 turns the box into a
    // diamond: flag 2 keeps the box, 1 and 3 do not.
    for (const Case& c : {Case{0, false, false}, Case{2, true, false}, Case{1, true, true}, Case{3, true, true}}) {
        SCOPED_TRACE(c.objectFlags);
        Frame f(false, kBoxes);
        ObjectRecord& r = addObject(f, 7, 40, 40, 100, 90);
        r.flags = c.objectFlags;
        const Gdiplus::Bitmap& image = f.draw();
        const std::uint32_t colour =
            c.selectedColour ? f.display.colour(DisplayVCD::kObjectSelectedPen) : r.colour;
        // A colour of 0 is fully transparent, and probing for it would prove nothing.
        ASSERT_NE(colour, 0u);
        // The middle of the top edge is on both figures; the corner only on the box.
        EXPECT_TRUE(showsColour(image, 70, 40, 1, colour));
        // The diamond joins the middles of the box's edges, (70, 40) at the top and (40, 65) on
        // the left, so the corner at (40, 40) stays empty.
        EXPECT_EQ(blank(image, 40, 40, 1), c.diamond);
        if (c.diamond) {
            EXPECT_TRUE(showsColour(image, 40, 65, 1, colour));
        }
    }
}

TEST(ObjectDrawing, LatchedObjectWithMarkersIsOnlyAPlainBox) {
    loadStyle();
    for (const bool latched : {false, true}) {
        SCOPED_TRACE(latched);
        // Outlines, boxes, markers and icons are all on, so that whatever the latch suppresses
        // would otherwise be drawn.
        Frame f(false, kOutlines | kBoxes | kMarkers | kIcons);
        f.display.showObjectIds = true;
        ObjectRecord& r = addObject(f, 5, 40, 60, 80, 120);
        r.objectClass = 1;
        r.alarmLatch = latched ? 1 : 0;
        const Gdiplus::Bitmap& image = f.draw();
        (void)testsupport::keepDrawing(image, "overlay-objects", latched ? "latched" : "classified");
        const std::uint32_t marked = f.display.colour(DisplayVCD::kColour104a);
        // (60, 60) is the middle of the box's top edge; this colour may show there only when the
        // object is latched.
        EXPECT_EQ(showsColour(image, 60, 60, 0, marked), latched);
        if (latched) {
            // No label was placed: its anchor was never computed.
            EXPECT_EQ(r.smoothX, 0);
            EXPECT_TRUE(blank(image, 84, 45, 3));
        } else {
            // An anchor still at 0 would mean that no label was placed, and the probe below would
            // look in the wrong spot.
            ASSERT_GT(r.smoothX, 0);
            // The label flag's box is filled above the anchor, beside the glyph.
            EXPECT_TRUE(showsColour(image, r.smoothX + 8, r.smoothY - 13, 1,
                                    f.display.colour(DisplayVCD::kIconBackground)));
        }
    }
}

TEST(ObjectDrawing, ObjectOutsideTheDirtyRectangleGetsNoLabel) {
    loadStyle();
    Frame f(false, kBoxes | kIcons);
    ObjectRecord& r = addObject(f, 9, 40, 60, 60, 80);
    r.objectClass = 2;
    const Gdiplus::Bitmap& image = f.draw();
    const int x = r.smoothX;
    const int y = r.smoothY;
    // The repaint below starts 22 px above the anchor and has to begin inside the image.
    ASSERT_GT(y - 22, 0);
    const std::uint32_t fill = f.display.colour(DisplayVCD::kIconBackground);
    EXPECT_TRUE(showsColour(image, x + 5, y - 13, 0, fill));
    // A repaint of the label alone: the box does not touch it, so the
    // object and its label are skipped and the area stays cleared.
    ASSERT_LT(y - 22 + 12, 60);
    // This strip covers the rows from y - 22 up to y - 10 and 14 columns from x - 1, which takes
    // in the probed point (x + 5, y - 13) but stays above the box's top edge at 60.
    f.drawRect(x - 1, y - 22, 14, 12);
    EXPECT_TRUE(blank(image, x + 5, y - 13, 0));
    // One that touches the box's top edge draws both again.
    f.drawRect(x - 1, y - 22, 14, 60 - (y - 22));
    EXPECT_TRUE(showsColour(image, x + 5, y - 13, 0, fill));
}

TEST(ObjectDrawing, LabelFollowsTheObjectFromFrameToFrame) {
    loadStyle();
    for (const bool scene : {false, true}) {
        SCOPED_TRACE(scene);
        // Where the label of an object first seen at the new place goes.
        Frame fresh(scene, kIcons);
        // This fresh frame gives the reference position, so the test needs no fixed label
        // coordinates.
        ObjectRecord& there = addObject(fresh, 9, 100, 90, 130, 120);
        there.objectClass = 2;
        (void)fresh.draw();
        // The old label must lie left of 60 and the new one right of it; otherwise a label stuck
        // at its old place could pass.
        ASSERT_GT(there.labelX, 60);

        Frame f(scene, kIcons);
        ObjectRecord& first = addObject(f, 9, 20, 60, 40, 80);
        first.objectClass = 2;
        (void)f.draw();
        ASSERT_GT(first.labelX, 0);
        ASSERT_LT(first.labelX, 60);
        const int firstX = first.labelX;
        const int firstY = first.labelY;

        // The next frame has the object far to the right and lower down.
        f.display.endFrame();
        // The same id in the new frame's table is what ties this record to the one drawn before.
        ObjectRecord& moved = addObject(f, 9, 100, 90, 130, 120);
        moved.objectClass = 2;
        const Gdiplus::Bitmap& image = f.draw();
        EXPECT_EQ(moved.labelX, there.labelX);
        EXPECT_EQ(moved.labelY, there.labelY);
        // The drawn anchor goes straight to the new label position and does not glide there from
        // the old one.
        EXPECT_EQ(moved.smoothX, there.labelX);
        // The image is only probed in the GDI+ form; for the scene graph the positions in the
        // record are enough.
        if (!scene) {
            const std::uint32_t fill = f.display.colour(DisplayVCD::kIconBackground);
            EXPECT_TRUE(showsColour(image, moved.smoothX + 5, moved.smoothY - 13, 0, fill));
            EXPECT_TRUE(blank(image, firstX + 5, firstY - 13, 0));
        }

        // A frame whose packet brings no shape keeps the label where it was.
        f.display.endFrame();
        // The packet has a class tag but no shape, so there is no box to work out an anchor from
        // and the position has to come from the previous frame.
        const overlaytest::Bytes p = overlaytest::objectPacket(9, 0, nullptr, {overlaytest::classTag(2)});
        f.display.processObjects(p.data(), static_cast<std::uint32_t>(p.size()), 0, 0);
        ObjectRecord* shapeless = f.display.currentObjects().find(9);
        ASSERT_NE(shapeless, nullptr);
        ASSERT_EQ(shapeless->hasShape, 0);
        (void)f.draw();
        EXPECT_EQ(shapeless->labelX, there.labelX);
        EXPECT_EQ(shapeless->labelY, there.labelY);
    }
}

TEST(ObjectDrawing, SelectionCountdownAndSelectedState) {
    loadStyle();
    Frame f(false, kBoxes);
    (void)addObject(f, 1, 10, 10, 30, 30);
    (void)addObject(f, 2, 60, 10, 80, 30);
    // Both records are looked up after the second add, so neither reference dates from before the
    // table grew.
    ObjectRecord& a = *f.display.currentObjects().find(1);
    ObjectRecord& b = *f.display.currentObjects().find(2);
    // Set by hand on an object that is not the selected one, to show what a draw does with
    // leftover state.
    b.selected = 1;
    f.display.selectedObjectId = 1;
    f.display.selectionCountdown = 3;
    (void)f.draw();
    EXPECT_EQ(a.selected, 1);
    // Drawing the selected object starts the countdown again from kSelectionFrames, whatever was
    // left of it (3 here).
    EXPECT_EQ(f.display.selectionCountdown, objectdrawing::kSelectionFrames);
    // b keeps its state while a selection runs.
    EXPECT_EQ(b.selected, 1);
    // At -1 no selection runs: the next draw clears the state of both objects, although
    // selectedObjectId still names the first.
    f.display.selectionCountdown = -1;
    (void)f.draw();
    EXPECT_EQ(a.selected, 0);
    EXPECT_EQ(b.selected, 0);
    EXPECT_EQ(f.display.selectionCountdown, -1);
}

TEST(ObjectDrawing, OffScreenArrowLeavesTheFlowPenAlone) {
    loadStyle();
    Frame f(false, kOutlines);
    // A box of another video source below the image: the frame skips it
    // (it lies outside every dirty rectangle), its outline alone draws the
    // arrow at the image's bottom edge.
    ObjectRecord& r = addObject(f, 3, 60, 170, 90, 200);
    r.videoSource = 1;
    Gdiplus::Color before;
    // Colour and width are noted before any drawing, as the arrow may borrow this shared pen but
    // has to leave it as it was.
    ASSERT_EQ(f.display.flowPen->GetColor(&before), Gdiplus::Ok);
    const float width = f.display.flowPen->GetWidth();
    const Gdiplus::Bitmap& image = f.draw();
    // Shows that draw() itself left the bottom edge empty, so the arrow found later comes from the
    // direct call alone.
    EXPECT_TRUE(blank(image, 75, 140, 4));
    objectdrawing::drawObjectOutline(f.display, r);
    (void)testsupport::keepDrawing(image, "overlay-objects", "border-arrow");
    bool arrow = false;
    // Scans a stretch of the bottom edge around the box's columns, 60 to 90, so the test does not
    // depend on the arrow's exact outline.
    for (int x = 50; x < 110 && !arrow; ++x) arrow = !blank(image, x, 140, 3);
    EXPECT_TRUE(arrow);
    Gdiplus::Color after;
    ASSERT_EQ(f.display.flowPen->GetColor(&after), Gdiplus::Ok);
    EXPECT_EQ(after.GetValue(), before.GetValue());
    EXPECT_FLOAT_EQ(f.display.flowPen->GetWidth(), width);
}

TEST(ObjectNodes, OffScreenArrowIsAPolygonInTheOutlineColour) {
    loadStyle();
    Frame f(true, kOutlines);
    // The box starts at y = 170, below the 144 rows of the image, so the object can only be hinted
    // at by an arrow.
    ObjectRecord& r = addObject(f, 3, 60, 170, 90, 200);
    r.videoSource = 1;
    (void)f.draw();
    bool arrow = false;
    bool dashed = false;
    for (const sgtest::Primitive& p : f.host.evaluate(f.display.frameTime)) {
        // The arrow is recognised as the filled polygon with eight points.
        if (p.kind == sgtest::Primitive::Kind::filledPolygon && p.points.size() == 8) {
            arrow = true;
            EXPECT_EQ(p.fillColour, r.colour);
            // The arrow must not reach past the bottom edge at 144; the 0.01 leaves room for float
            // rounding.
            for (const auto& q : p.outputPoints()) EXPECT_LE(q.Y, 144.01f);
        }
        if (p.kind == sgtest::Primitive::Kind::polyline && !p.dash.empty()) {
            dashed = true;
            EXPECT_FLOAT_EQ(p.dash[0], 1.0f);  // the size unit at 176 x 144
        }
    }
    EXPECT_TRUE(arrow);
    EXPECT_TRUE(dashed);
}

// --- Scene graph ---------------------------------------------------------

TEST(ObjectNodes, ClickableBoxWithItsTagAndFourPens) {
    loadStyle();
    Frame f(true, kBoxes | kOutlines);
    f.display.domeStateCode = 2;
    // Four different id bytes, so that the tag check below shows their order: high byte first, at
    // the end of the tag.
    ObjectRecord& r = addObject(f, 0x01020304, 20, 20, 60, 50);
    (void)f.draw();
    const std::vector<sgtest::Call> calls = f.host.callsOf(35);
    // The box and the outline.
    ASSERT_EQ(calls.size(), 2u);
    // The first two numbers of the call are not part of the tag and are skipped.
    const std::vector<double> tag(calls[0].numbers.begin() + 2, calls[0].numbers.end());
    EXPECT_EQ(tag, (std::vector<double>{0x0B, 0x2D, 0x08, 0x31, 1, 2, 3, 4}));
    ASSERT_EQ(calls[0].nodes.size(), 5u);  // hit shape and four states
    const std::uint32_t c = r.colour;
    const std::uint32_t s = f.display.colour(DisplayVCD::kObjectSelectedPen);
    // The second pen forces alpha to 0xAA and sets the 0x66 bits of blue, so a blue of 0x00
    // becomes 0x66 and 0xFF stays. The fourth is the selected colour with its alpha masked by
    // 0xAA: 0xFF becomes 0xAA.
    const std::uint32_t colours[4] = {c, (c & 0x00FFFF99u) | 0xAA000066u, s, s & 0xAAFFFFFFu};
    const float widths[4] = {0.3f, 0.9f, 0.3f, 0.9f};
    for (int i = 0; i < 4; ++i) {
        // Node 0 is the hit shape, so state i is node 1 + i. Each state must hold a single
        // polyline.
        const std::vector<sgtest::Primitive> p = f.host.evaluate(calls[0].nodes[1 + i], 0);
        ASSERT_EQ(p.size(), 1u);
        EXPECT_EQ(p[0].kind, sgtest::Primitive::Kind::polyline);
        EXPECT_EQ(p[0].penColour, colours[i]) << i;
        EXPECT_FLOAT_EQ(p[0].penWidth, widths[i]);
        // Four corners, with the first one repeated to close the box.
        EXPECT_EQ(p[0].points.size(), 5u);
    }
    EXPECT_TRUE(f.host.errors().empty());
}

TEST(ObjectNodes, OutlineNumberAndLabelNodes) {
    loadStyle();
    Frame f(true, kOutlines | kIcons, 352, 288);
    f.display.showObjectIds = true;
    // Only the last three digits of an id are shown, so 12345 must appear as "345".
    ObjectRecord& r = addObject(f, 12345, 20, 40, 60, 90);
    r.objectClass = 9;
    r.detectorInfo = 17u << 16;  // beyond the palette boxes: box 0
    (void)f.draw();
    std::vector<std::u16string> texts;
    for (const sgtest::Call& c : f.host.callsOf(24)) texts.push_back(c.text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), u"345"), texts.end());
    // The outline: a closed polyline of width W x 0.3 / 176.
    bool outline = false;
    for (const sgtest::Primitive& p : f.host.evaluate(f.display.frameTime)) {
        if (p.kind == sgtest::Primitive::Kind::polyline && p.penColour == r.colour) {
            outline = true;
            // The line width grows with the image: 352 x 0.3 / 176 = 0.6, twice that of an image
            // 176 wide.
            EXPECT_FLOAT_EQ(p.penWidth, 352 * 0.3f / 176);
            EXPECT_EQ(p.points.front().X, p.points.back().X);
        }
    }
    EXPECT_TRUE(outline);
    // The label: the palette box of index 0 placed at the anchor.
    bool box0 = false;
    for (const sgtest::Call& c : f.host.callsOf(6)) {
        // Compares node pointers: the label must place the cache's own box node and not an equal
        // copy.
        if (!c.nodes.empty() && c.nodes[0] == f.display.sceneCache().paletteBox(0)) box0 = true;
    }
    EXPECT_TRUE(box0);
    EXPECT_TRUE(f.host.errors().empty());
}

TEST(ObjectNodes, PersonIconsSitInTheLabelBoxAsInGdiplus) {
    loadStyle();
    // Classes 1 and 4: a person and a group of persons in the label box.
    for (const std::uint8_t objectClass : {1, 4}) {
        for (const bool scene : {false, true}) {
            SCOPED_TRACE(testing::Message() << int(objectClass) << (scene ? " scene" : " gdiplus"));
            Frame f(scene, kIcons);
            (void)addObject(f, 6, 40, 60, 80, 120);
            // The class is set on the record after the packet, before the first draw, since
            // addObject() sends none.
            ObjectRecord& r = *f.display.currentObjects().find(6);
            r.objectClass = objectClass;
            const Gdiplus::Bitmap& image = f.draw();
            // Ensures that a label was placed at all before its pixels are probed.
            ASSERT_GT(r.smoothX, 0);
            // Above the glyph, inside the box.
            EXPECT_TRUE(showsColour(image, r.smoothX + 8, r.smoothY - 21, 0,
                                    f.display.colour(DisplayVCD::kIconBackground)));
        }
    }
}

TEST(ObjectNodes, ClassTextsFollowTheLabelFontAfterASizeChange) {
    loadStyle();
    Frame f(true, kIcons);
    // Class 35: subclass 4 has the text made on first use, subclass 5 one
    // that the cache holds from the start.
    (void)addObject(f, 1, 20, 40, 50, 70);
    (void)addObject(f, 2, 90, 40, 120, 70);
    // The class sits in the top byte of detectorInfo and the subclass in the byte below, so (35 <<
    // 24) | (4 << 16) is labelled "Box Truck".
    auto classify = [&] {
        ObjectTable& table = f.display.currentObjects();
        table.find(1)->objectClass = 10;
        table.find(1)->detectorInfo = (35u << 24) | (4u << 16);
        table.find(2)->objectClass = 10;
        table.find(2)->detectorInfo = (35u << 24) | (5u << 16);
    };
    classify();
    const std::u16string made = objectdrawing::classLabelText(35, 4);
    const std::u16string cached = objectdrawing::classLabelText(35, 5);
    for (const int width : {176, 704}) {
        SCOPED_TRACE(width);
        if (width != 176) {
            // The height keeps the proportions: 704 x 144 / 176 = 576.
            f.display.setImageSize(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(width * 144 / 176));
            // Sets the class fields again, so that both sizes are drawn from the same input.
            classify();
        }
        (void)f.draw();
        int seen = 0;
        for (const sgtest::Primitive& p : f.host.evaluate(f.display.frameTime)) {
            if (p.kind != sgtest::Primitive::Kind::text || (p.text != made && p.text != cached)) continue;
            ++seen;
            // A text node kept from the first size would still have the old font size and fail
            // here on the second pass.
            EXPECT_FLOAT_EQ(p.fontSize, f.display.labelFont.size) << std::string(p.text.begin(), p.text.end());
        }
        // One text for each object: neither may be missing or drawn twice.
        EXPECT_EQ(seen, 2);
    }
    EXPECT_TRUE(f.host.errors().empty());
}

TEST(ObjectNodes, UnboundedChainCodeStaysWithinTheScratchPoints) {
    loadStyle();
    for (const bool scene : {false, true}) {
        Frame f(scene, kOutlines);
        ObjectRecord& r = addObject(f, 4, 20, 20, 40, 40);
        // A count far beyond the codes the record holds, alternating
        // directions so that every code is a corner.
        r.currentShape.codeCount = 1u << 20;
        // Fills every code the record really holds, so the count of 1048576 above is the only
        // thing out of range.
        for (std::uint8_t& b : r.currentShape.codes) b = 0x06;
        r.currentShape.start = {30, 30};
        (void)f.draw();
        // The GDI+ pass only has to finish without overrunning its points; in the scene graph the
        // number of points handed over can be checked as well.
        if (scene) {
            for (const sgtest::Call& c : f.host.callsOf(23)) EXPECT_LE(c.points.size(), 2048u);
        }
    }
}

}  // namespace
