/*
 * Checks what one display frame draws and in which order, through GDI+ into a bitmap and through a
 * scene whose calls a test host records. A test sets fields of the display directly or feeds it
 * object packets, draws, then probes single pixels or searches the recorded primitives. The
 * display flags are kept on the canvas and decide which elements appear, though some appear
 * without any flag. Each test that draws loads the style first, because the expected colours are
 * read back from the display and not written out here.
 */
#include "common/overlay/frame/display_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "common/overlay/kiv_objects/display_kiv_objects.h"
#include "common/overlay/object_drawing/object_drawing.h"
#include "common/overlay/objects/object_packets.h"
#include "common/ui/style/style.h"
#include "common/ui/style/style_testing.h"
#include "support/drawing.h"
#include "support/overlay_frames.h"

namespace {

using overlayframes::blank;
using overlayframes::Frame;
using overlayframes::showsColour;
using sgtest::Primitive;

// Returns void because ASSERT_TRUE can only be used in a function without a result.
void loadStyle() {
    styleTesting::resetStyle();
    ASSERT_TRUE(Style::load(GUNWALE_SOURCE_DIR "/data"));
}

// Sends one box through the same packet path as real data, so the record gets its shape and colour
// from the display. The id has to be in the table afterwards, since the result of find is
// dereferenced at once. Callers then overwrite single fields of the returned record.
ObjectRecord& addObject(DisplayVCD& d, std::uint32_t id, int x0, int y0, int x1, int y1) {
    const VCDObjectProperties shape = overlaytest::box(x0, y0, x1, y1);
    const overlaytest::Bytes p = overlaytest::objectPacket(id, 0, &shape);
    d.processObjects(p.data(), static_cast<std::uint32_t>(p.size()), 0, 0);
    return *d.currentObjects().find(id);
}

TEST(DisplayFrame, DisplayFlagCommands) {
    // Indexed by command minus 33036, so 33040 is entry 4 with mask 0x400. The masks do not rise
    // with the commands.
    const unsigned masks[9] = {0x100, 0x1, 0x2, 0x200, 0x400, 0x10, 0x20, 0x40, 0x80};
    Frame f(false, 0);
    DisplayVCDFrame& d = f.display;
    unsigned all = 0;
    for (unsigned i = 0; i < 9; ++i) {
        SCOPED_TRACE(33036 + i);
        EXPECT_EQ(DisplayVCDFrame::kDisplayFlagTable[i], masks[i]);
        EXPECT_FALSE(d.isDisplayFlagSet(33036 + i));
        d.setDisplayFlag(33036 + i, true);
        // Collects the masks so far, so each step also proves that the earlier flags survive:
        // after three commands the canvas must hold 0x103, after all nine 0x7F3.
        all |= masks[i];
        EXPECT_EQ(f.canvas.displayFlags(), all);
        EXPECT_TRUE(d.isDisplayFlagSet(33036 + i));
    }
    d.setDisplayFlag(33040, false);
    EXPECT_EQ(f.canvas.displayFlags(), all & ~0x400u);
    EXPECT_FALSE(d.isDisplayFlagSet(33040));
    // Commands outside the table change nothing.
    for (unsigned command : {33035u, 33045u, 0u}) {
        // 33035 and 33045 are the direct neighbours of the valid range 33036 to 33044, where an
        // index one off would show.
        d.setDisplayFlag(command, false);
        EXPECT_FALSE(d.isDisplayFlagSet(command));
    }
    EXPECT_EQ(f.canvas.displayFlags(), all & ~0x400u);
    // Without a canvas.
    DisplayVCDFrame loose;
    // The flag word belongs to the canvas, so without one there is nowhere to store the flag:
    // setting it is ignored and reading it gives false.
    loose.setDisplayFlag(33037, true);
    EXPECT_FALSE(loose.isDisplayFlagSet(33037));
}

TEST(DisplayFrame, Command33040ChangesNothingDrawn) {
    loadStyle();
    Frame f(false, 0xFB);
    // The object and the flame box give the two drawings some content to compare. The starting
    // flags 0xFB do not include 0x400, so the command really changes the flag word.
    ObjectRecord& r = addObject(f.display, 2, 30, 30, 90, 100);
    r.objectClass = 1;
    ASSERT_TRUE(f.display.flameBoxes.resize(1));
    f.display.flameBoxes[0] = VCDBox{100, 20, 150, 60};
    const Gdiplus::Bitmap& image = f.draw();
    // Both drawings are read through the same image reference, so the first samples are copied out
    // before the second draw. Every third pixel in both directions gives 48 * 59 = 2832 samples.
    std::vector<std::uint32_t> before;
    for (int y = 0; y < 144; y += 3)
        for (int x = 0; x < 176; x += 3) before.push_back(overlayframes::pixel(image, x, y));
    f.display.setDisplayFlag(33040, true);
    (void)f.draw();
    std::vector<std::uint32_t> after;
    for (int y = 0; y < 144; y += 3)
        for (int x = 0; x < 176; x += 3) after.push_back(overlayframes::pixel(image, x, y));
    EXPECT_EQ(before, after);
}

TEST(DisplayFrame, WithoutFlagsTheFrameStillShowsItsElements) {
    loadStyle();
    Frame f(false, 0);
    DisplayVCDFrame& d = f.display;
    (void)addObject(d, 3, 30, 60, 70, 120);
    (void)addObject(d, 4, 100, 60, 140, 120);
    // Both records are looked up after both adds, so no reference is held while the table grows.
    ObjectRecord& classified = *d.currentObjects().find(3);
    ObjectRecord& selected = *d.currentObjects().find(4);
    classified.objectClass = 2;
    d.selectedObjectId = 4;
    d.selectionCountdown = 2;
    ASSERT_TRUE(d.flameBoxes.resize(1));
    d.flameBoxes[0] = VCDBox{100, 20, 150, 40};
    d.domeStateCode = 4;
    d.showCrowdLevel = true;
    d.crowdDensity = VCDCrowdDensity{1, {0}, {50}};
    const Gdiplus::Bitmap& image = f.draw();
    (void)testsupport::keepDrawing(image, "overlay-frame", "no-flags");
    EXPECT_TRUE(showsColour(image, 125, 20, 1, d.colour(DisplayVCD::kFlamePen)));
    // No boxes; the label of the selected object with its tip, none for the
    // classified one while neither markers nor icons are shown.
    EXPECT_TRUE(blank(image, 50, 120, 1));
    // The smoothed position is where the label was placed; zero would mean that none was drawn,
    // and the probe beside it would prove nothing.
    ASSERT_GT(selected.smoothX, 0);
    EXPECT_TRUE(showsColour(image, selected.smoothX + 5, selected.smoothY - 16, 1,
                            d.colour(DisplayVCD::kColour63)));
    EXPECT_TRUE(blank(image, 74, 45, 2));
    bool indicator = false;
    // The image is 176 wide, so the indicator is looked for around the centre at 88. A short
    // stretch is scanned because a single pixel could fall into a gap of the symbol.
    for (int x = 82; x <= 94 && !indicator; ++x) indicator = !blank(image, x, 5, 0);
    EXPECT_TRUE(indicator);
    bool text = false;
    for (int x = 4; x < 60 && !text; ++x) text = !blank(image, x, 29, 0);
    EXPECT_TRUE(text);
}

TEST(DisplayFrame, DomeFollowingASingleObjectOutlinesItSelected) {
    loadStyle();
    // The rule depends on the number of objects: with only object 11 the dome is taken to follow
    // it, so it becomes the tracked one and gets the selected pen. With a second object the target
    // is ambiguous, the tracked value stays 0 and the outline keeps its own colour.
    for (const int objects : {1, 2}) {
        SCOPED_TRACE(objects);
        Frame f(false, objectdrawing::kObjectOutlines);
        DisplayVCDFrame& d = f.display;
        d.domeStateCode = 3;
        (void)addObject(d, 11, 30, 30, 80, 100);
        if (objects == 2) (void)addObject(d, 12, 100, 30, 140, 100);
        const Gdiplus::Bitmap& image = f.draw();
        const std::uint32_t selected = d.colour(DisplayVCD::kObjectSelectedPen);
        // The probe below can tell the two cases apart only if the pens differ.
        ASSERT_NE(selected, d.currentObjects().find(11)->colour);
        EXPECT_EQ(d.trackingInfo.value, objects == 1 ? 11u : 0u);
        EXPECT_EQ(showsColour(image, 55, 30, 1, selected), objects == 1);
    }
}

TEST(DisplayFrame, SceneFrameInItsTimeWindowAndOrder) {
    loadStyle();
    Frame f(true, objectdrawing::kObjectBoundingBoxes | DisplayVCDFrame::kConfigurationShapes);
    DisplayVCDFrame& d = f.display;
    // The canvas gets its time before the display's call, which takes no argument. 4500000 ticks
    // are 50 s at 90000 a second.
    f.canvas.setFrameTime(4500000);
    d.setFrameTime();
    d.showCrowdLevel = true;
    d.crowdDensity = VCDCrowdDensity{1, {0}, {20}};
    d.faceBoxes[1] = FaceBox{0, 0, 10, 10, 30, 30};
    ObjectRecord& r = addObject(d, 5, 40, 40, 80, 90);
    ASSERT_TRUE(d.flameBoxes.resize(1));
    d.flameBoxes[0] = VCDBox{100, 60, 150, 100};
    (void)f.draw();
    const std::vector<sgtest::Call> windows = f.host.callsOf(30);
    ASSERT_FALSE(windows.empty());
    // The frame is shown from its own time for 1890000 ticks, which is 21 s.
    EXPECT_EQ(windows.back().numbers, (std::vector<double>{4500000.0, 4500000.0 + 1890000.0}));
    // The empty group of the configuration shapes: begun, ended and added
    // before the frame's group is begun.
    const std::vector<int> ops = f.host.ops();
    // Read in order: 3 begins the empty group, 5 ends it, 4 adds it, and the second 3 begins the
    // frame's group. The search wants these four next to each other, so anything drawn inside the
    // empty group breaks the match.
    const std::vector<int> empty = {3, 5, 4, 3};
    EXPECT_NE(std::search(ops.begin(), ops.end(), empty.begin(), empty.end()), ops.end());

    const std::vector<Primitive> shown = f.host.evaluate(4500000);
    // The end of the window is exclusive: at exactly that tick nothing is shown any more.
    EXPECT_TRUE(f.host.evaluate(4500000 + 1890000).empty());
    // Gives the position of the first match in drawing order, or -1 when nothing matches. Face,
    // object and flame are all polylines, so they are told apart by pen colour.
    const auto index = [&](auto match) {
        const auto it = std::find_if(shown.begin(), shown.end(), match);
        return it == shown.end() ? -1 : static_cast<int>(it - shown.begin());
    };
    const int crowd = index([](const Primitive& p) { return p.kind == Primitive::Kind::text; });
    const int face = index([&](const Primitive& p) {
        return p.kind == Primitive::Kind::polyline && p.penColour == d.colour(DisplayVCD::kColour104a);
    });
    const int object = index([&](const Primitive& p) {
        return p.kind == Primitive::Kind::polyline && p.penColour == r.colour;
    });
    const int flame = index([&](const Primitive& p) {
        return p.kind == Primitive::Kind::polyline && p.penColour == d.colour(DisplayVCD::kFlamePen);
    });
    // This one guard covers the whole chain. With crowd at 0 or more, each later index must be
    // larger still, so a missing element with its -1 fails its comparison.
    ASSERT_GE(crowd, 0);
    EXPECT_LT(crowd, face);
    EXPECT_LT(face, object);
    EXPECT_LT(object, flame);
    EXPECT_TRUE(f.host.errors().empty());
}

TEST(DisplayFrame, EndedObjectPathsLeaveTheSceneButNotGdiplus) {
    loadStyle();
    for (const bool scene : {false, true}) {
        SCOPED_TRACE(scene);
        Frame f(scene, 0x10);
        DisplayVCDFrame& d = f.display;
        ObjectPath& live = d.objectPaths[1];
        live.points = {{10, 10}, {60, 40}};
        live.frameTime = 900000;
        // Both paths are drawn two seconds after their own time and differ in what remains, 14
        // against 1. The second has run out by then, and only the scene back end takes it out of
        // the map.
        live.remainingTicks = 14;
        ObjectPath& ended = d.objectPaths[2];
        ended.points = {{10, 80}, {60, 100}};
        ended.frameTime = 900000;
        ended.remainingTicks = 1;
        f.canvas.setFrameTime(900000 + 2 * 90000);
        d.frameTime = 900000 + 2 * 90000;
        (void)f.draw();
        EXPECT_EQ(d.objectPaths.count(1), 1u);
        EXPECT_EQ(d.objectPaths.count(2), scene ? 0u : 1u);
    }
}

TEST(DisplayFrame, PluginDisplayDrawsItsObjects) {
    loadStyle();
    Canvas canvas(nullptr, nullptr);
    canvas.setOutputSize(176, 144);
    Gdiplus::Bitmap image(176, 144, Gdiplus::PixelFormat32bppARGB);
    canvas.attach(nullptr, &image, nullptr);
    canvas.setDisplayFlags(objectdrawing::kObjectBoundingBoxes);
    DisplayKIVObjects display;
    canvas.setPlane(0, &display);
    const VCDObjectProperties shape = overlaytest::box(20, 20, 60, 60);
    const overlaytest::Bytes p = overlaytest::objectPacket(1, 0, &shape);
    display.processObjectPacket(p.data(), static_cast<std::uint32_t>(p.size()));
    // Nothing else here asks for a drawing: this call repaints the plane into the attached image,
    // which is probed right after.
    canvas.invalidateAll();
    EXPECT_TRUE(showsColour(image, 40, 20, 1, display.colour(DisplayVCD::kObjectPen)));
    // The display is declared after the canvas and so destroyed before it. Taking it off the plane
    // keeps the canvas from holding a pointer to a dead object.
    canvas.setPlane(0, nullptr);
}

}  // namespace

namespace {

// A sheet of objects of every label kind, selected, latched and followed,
// with the dome indicator, drawn through both back ends.
TEST(DisplayFrame, SyntheticObjectSheet) {
    loadStyle();
    struct Kind {
        std::uint8_t objectClass;
        std::uint32_t detectorInfo;
        std::uint8_t alarmLatch;
        std::uint8_t extensionLatch;
    };
    const Kind kinds[] = {
        {1, 0, 0, 0},           {3, 0, 0, 0}, {4, 0, 0, 0},  {5, 0, 0, 0},
        {6, 0, 0, 0},           {7, 0, 0, 0}, {2, 0, 1, 0},  {8, 0, 0, 1},
        {9, 5u << 16, 0, 0},    {9, 12u << 16, 0, 0},        {10, (34u << 24) | (2u << 16), 0, 0},
        {10, (0x2Au << 24), 0, 0},
    };
    for (const bool scene : {false, true}) {
        SCOPED_TRACE(scene);
        Frame f(scene, 0xFB, 352, 288);
        DisplayVCDFrame& d = f.display;
        std::uint32_t id = 1;
        for (std::size_t i = 0; i < std::size(kinds); ++i) {
            // Six objects to a row, 55 pixels apart, rows 120 apart. Number 7 starts the second
            // row at 20, 180, and number 12 ends at 325, 240, inside the 352 by 288 frame.
            const int x = 20 + static_cast<int>((id - 1) % 6) * 55;
            const int y = 60 + static_cast<int>((id - 1) / 6) * 120;
            (void)addObject(d, id++, x, y, x + 30, y + 60);
        }
        // Pairs the kinds with the records by table index, so the table has to keep the order of
        // adding and hold no more records than there are kinds. Object 3, selected below, thus has
        // class 4.
        for (std::uint32_t i = 0; i < d.currentObjects().total(); ++i) {
            ObjectRecord& r = *d.currentObjects().at(i);
            const Kind& k = kinds[i];
            r.objectClass = k.objectClass;
            r.detectorInfo = k.detectorInfo;
            r.alarmLatch = k.alarmLatch;
            r.extensionShapeLatch = k.extensionLatch;
        }
        d.selectedObjectId = 3;
        d.selectionCountdown = 5;
        d.replayMode = true;
        d.domeStateCode = 4;
        d.domeStateTime = d.frameTime;
        const Gdiplus::Bitmap& image = f.draw();
        EXPECT_FALSE(testsupport::keepDrawing(image, "overlay-frame", scene ? "sheet-scene" : "sheet-gdiplus").empty());
        const std::uint32_t back = d.colour(DisplayVCD::kIconBackground);
        for (std::uint32_t i = 0; i < d.currentObjects().total(); ++i) {
            const ObjectRecord& r = *d.currentObjects().at(i);
            SCOPED_TRACE(i);
            const int X = r.smoothX;
            const int Y = r.smoothY;
            if (r.alarmLatch != 0) {
                // The latched box in colour 104; in GDI+ alone, in the scene
                // under the outline (the same points) and with its label.
                const std::uint32_t marked = d.colour(DisplayVCD::kColour104a);
                // In the scene the outline hides the latched box, so a pixel would show the wrong
                // colour. The recorded primitives are searched instead, by colour and pen width.
                if (scene) {
                    const std::vector<Primitive> shown = f.host.evaluate(d.frameTime);
                    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const Primitive& p) {
                        return p.kind == Primitive::Kind::polyline && p.penColour == marked && p.penWidth == 0.3f;
                    }));
                } else {
                    EXPECT_TRUE(showsColour(image, (r.currentShape.box.x0 + r.currentShape.box.x1) / 2,
                                            r.currentShape.box.y0, 1, marked));
                }
                // The latched object gets a label in the scene alone, so under GDI+ its label
                // position stays 0 and the label probes below do not apply.
                EXPECT_EQ(X == 0, !scene);
                continue;
            }
            ASSERT_GT(X, 0);
            if (r.objectClass == 9) {
                // For class 9 the detector info picks the palette entry, so the two objects of
                // this class are each checked against their own colour.
                const int n = objectdrawing::paletteIndex(r.detectorInfo);
                EXPECT_TRUE(showsColour(image, X + 8, Y - 13, 1, objectdrawing::kObjectPalette[n]));
            } else if (r.objectClass == 10) {
                EXPECT_TRUE(showsColour(image, X + 1, Y - 12, 1, back));
            } else {
                EXPECT_FALSE(blank(image, X + 5, Y - 16, 2));
            }
        }
        // The selected object's tip beside its label.
        const ObjectRecord& selected = *d.currentObjects().find(3);
        // The tip starts one pixel further left in the scene, so the probe is at 12 there and at
        // 13 under GDI+.
        EXPECT_TRUE(showsColour(image, selected.smoothX + (scene ? 9 : 10) + 3, selected.smoothY - 16, 1,
                                d.colour(DisplayVCD::kColour63)));
        // The dome indicator at the top centre.
        bool indicator = false;
        // Half of the width 352 is 176, with six pixels to either side.
        for (int x = 170; x <= 182 && !indicator; ++x) indicator = !blank(image, x, 5, 0);
        EXPECT_TRUE(indicator);
    }
}

}  // namespace
