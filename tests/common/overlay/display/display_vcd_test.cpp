/*
 * Drives a DisplayVCD through its calls and checks the state it keeps between frames: the pending
 * redraw rectangle, colours, countdowns, object tables, maps, boxes and marks. Many tests go
 * through Harness, which puts the display on plane 0 of a canvas, feeds it object packets and
 * sends it frame ticks. Two clocks matter: ticks drive countdowns and fading, while the canvas
 * frame time, in units of 1/90000 s, drives time-outs. Order matters too: the canvas time is set
 * before the call that reads it, and endFrame swaps the object tables, so the data of a frame has
 * to arrive before it.
 */
#include "common/overlay/display/display_vcd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/overlay/objects/object_packets.h"
#include "common/overlay/sg_proxy/sg_builder_proxy.h"
#include "common/ui/style/style.h"
#include "common/ui/style/style_testing.h"
#include "host/sg/testhost/recording_host.h"
#include "platform/gdiplus/gdiplus.h"
#include "support/temporary_folder.h"
#include "support/vcd_packet_builder.h"
#include "common/share/vcd/metadata/layer_decoder_rtp.h"
#include "common/share/vcd/metadata/vcd_tags.h"

namespace {

using Gdiplus::Rect;
using overlaytest::Bytes;

// Prints position and size, not right and bottom. Comparing strings makes a failed check show the
// whole rectangle at once, as in "8,18,8,9".
std::string rectText(const Rect& r) {
    return std::to_string(r.X) + "," + std::to_string(r.Y) + "," + std::to_string(r.Width) + "," +
           std::to_string(r.Height);
}

// A display on a canvas without an image: the canvas keeps the union of
// what is invalidated in its dirty rectangle.
struct Harness {
    // The default 0xFF turns on the eight low display flags. Tests that need a feature off pass
    // another mask: 0xF7, for instance, leaves out 0x08, the flag of the status strips.
    explicit Harness(unsigned flags = 0xFF, int width = 176, int height = 144) : canvas(nullptr, nullptr) {
        canvas.setOutputSize(width, height);
        canvas.setDisplayFlags(flags);
        canvas.setPlane(0, &display);
    }
    // Members are destroyed in reverse order, so display goes before canvas. Taking it off the
    // plane first keeps the canvas from holding a pointer to a display that no longer exists.
    ~Harness() { canvas.setPlane(0, nullptr); }
    // Sends the frame tick message straight to the display, n times. The canvas frame time does
    // not move here; tests that need stream time to pass call setFrameTime themselves.
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) display.onMessage(Canvas::kFrameTick, 0, 0, Gdiplus::PointF());
    }
    // Builds one object packet and has the display parse it at once. The object lands in the
    // current table, so it becomes a previous object at the next endFrame. The packet bytes live
    // only for the length of this call.
    void object(std::uint32_t id, std::uint8_t flags, const VCDObjectProperties& shape,
                const std::vector<overlaytest::SubTag>& subTags = {}) {
        const Bytes p = overlaytest::objectPacket(id, flags, &shape, subTags);
        display.processObjects(p.data(), static_cast<std::uint32_t>(p.size()), 0, 0);
    }
    Canvas canvas;
    DisplayVCD display;
};

// Makes a map of 4 by 3 cells, each 8 by 8 in size, with one cell set in row 1, column 2. The
// caller's vector owns the map. The returned pointer stays valid when the vector grows, because
// only the unique_ptr moves, not the map it points to.
VCDMotionMap* motionMap(std::vector<std::unique_ptr<VCDMotionMap>>& keep, std::uint8_t longTerm) {
    keep.push_back(std::make_unique<VCDMotionMap>());
    VCDMotionMap& m = *keep.back();
    // With everything zero the grid starts at 0,0 and the other cells are empty, so a test sets
    // just the fields it is about.
    std::memset(&m, 0, sizeof m);
    m.width = 4;
    m.height = 3;
    m.extent1 = 8;
    m.extent2 = 8;
    m.longTerm = longTerm;
    m.cells[1][2] = 1;
    return &m;
}

TEST(DisplayVCD, ConstructionDefaults) {
    // Style is shared by the whole process. Without the reset, a style loaded by another test
    // would decide the colours and font sizes compared below.
    styleTesting::resetStyle();
    DisplayVCD d;
    EXPECT_EQ(d.resetCountdown, 20);
    EXPECT_EQ(d.selectionCountdown, -1);
    EXPECT_EQ(d.imageWidth, 176);
    EXPECT_EQ(d.imageHeight, 144);
    EXPECT_EQ(d.scaleX, 1.0f);
    EXPECT_TRUE(DisplayVCD::isEmpty(d.pendingRect));
    EXPECT_EQ(rectText(d.pendingRect), rectText(Canvas::emptyRect()));
    EXPECT_FLOAT_EQ(d.iconGlyphs().penWidth(0), 0.4025f);
    EXPECT_FLOAT_EQ(d.iconGlyphs().penWidth(1), 0.5075f);
    EXPECT_EQ(d.blockMap.magnitudeBits, 2);
    EXPECT_EQ(d.blockMap.angleBits, 5);
    EXPECT_EQ(d.blockMap.polarValue, 10);
    // The on-screen fonts follow min(176, 144) / 100.
    const float size = Style::fontSlot(9).spec.size;
    // The smaller side is 144, which gives the factor 1.44. It applies to the size alone; the
    // slot's maximum goes into p2 unscaled.
    EXPECT_FLOAT_EQ(d.labelFont.size, size * 1.44f);
    EXPECT_FLOAT_EQ(d.labelFont.p2, Style::fontSlot(9).spec.max);
    Gdiplus::Color area;
    ASSERT_EQ(d.sceneCache().alarmAreaBrush().GetColor(&area), Gdiplus::Ok);
    // The mask keeps the colour of the alarm pen and lets through just the top alpha bit, so an
    // opaque 0xFF becomes 0x80, about half transparent.
    EXPECT_EQ(area.GetValue(), d.colour(DisplayVCD::kAlarmPen) & 0x80FFFFFFu);
    EXPECT_EQ(d.grid.colorA(), d.colour(DisplayVCD::kMotionForeground));
    EXPECT_EQ(d.grid.colorC(), 0xFF484848u);
}

// Loads a style in which each named colour has its own number, so that an entry wired to the wrong
// name shows up as a wrong value and not as a lucky match.
TEST(DisplayVCD, ColourTableFollowsTheStyle) {
    styleTesting::resetStyle();
    // Named colours get distinct values; the others are the style's indices.
    const char* named[][2] = {
        {"foreground", "GraphicMotion"}, {"pen", "GraphicAlarm"},  {"foreground", "GraphicFlow"},
        {"pen", "GraphicFlow"},          {"pen", "GraphicTrajectory"}, {"pen", "GraphicBaseTrajectory"},
        {"pen", "GraphicObject"},        {"pen", "GraphicText"},   {"pen", "OnScreenLabel"},
        {"pen", "OnScreenCounter"},      {"pen", "OnScreenText"},  {"pen", "GraphicObjectSelected"},
        {"foreground", "GraphicIcon"},   {"background", "GraphicIcon"}, {"pen", "GraphicIcon"},
        {"pen", "GraphicActive"},        {"pen", "GraphicFlame"},  {"pen", "GraphicSmoke"},
        {"pen", "GraphicInactive"},      {"pen", "GraphicFillInsensitive"},
    };
    std::string xml = "<s><color>";
    for (std::size_t i = 0; i < std::size(named); ++i) {
        char value[16];
        // Entry i gets 0x100000 + i, so the fourth name, with i = 3, is written as 0x100003. Once
        // loaded it is opaque, 0xFF100003, which is what v(3) returns below.
        std::snprintf(value, sizeof value, "0x%06zX", 0x100000 + i);
        xml += std::string("<") + named[i][0] + " id=\"" + named[i][1] + "\">" + value + "</" + named[i][0] + ">";
    }
    xml += "</color></s>";
    testsupport::TemporaryFolder folder;
    const std::string path = folder.write("style.xml", xml);
    ASSERT_TRUE(Style::loadXml(path.c_str()));
    auto v = [](std::size_t i) { return static_cast<std::uint32_t>(0xFF100000u + i); };
    // Has to be built after loadXml, since the test looks at the colours the display has right
    // after construction.
    DisplayVCD d;
    // Listed in the order of ColourIndex, while the argument of v is the position in named. The
    // two orders differ, and one name can serve several entries: v(15), the GraphicActive pen,
    // fills entries 22 and 25.
    const std::uint32_t expected[DisplayVCD::kColourCount] = {
        v(0),  v(1),  Style::color(81), v(2),  v(3),  v(4),  v(5),  v(6),  v(7),  v(8),
        v(9),  v(10), v(11), Style::color(104), Style::color(104), v(12), v(13), v(14), Style::color(63),
        Style::color(85), Style::color(87), Style::color(88), v(15), v(16), v(17), v(15), v(18), Style::color(93),
        v(19),
    };
    for (int i = 0; i < DisplayVCD::kColourCount; ++i) {
        EXPECT_EQ(d.colour(static_cast<DisplayVCD::ColourIndex>(i)), expected[i]) << "entry " << i;
    }
    // Puts the shared style back so that the test colours do not reach the tests that run later.
    styleTesting::resetStyle();
}

// Invalidate moves left and top out by 2 and adds 3 to width and height, then fits the result to
// the canvas. Rect(1, 2, 4, 4) would start at -1,0 with size 7 by 7; the start moves to 0 and the
// width stays 7. Rect(170, 140, 20, 20) starts at 168,138, which leaves 8 by 6 before the edge of
// 176 by 144.
TEST(DisplayVCD, InvalidateGrowsThePendingRectangle) {
    struct Case {
        const char* name;
        std::vector<Rect> rects;
        std::string pending;
    };
    // In the last case the pending 8,18,8,9 is first joined with the bare 40,50,2,2 to 8,18,34,34,
    // and the union is then widened to 6,16,37,37. Earlier margins therefore grow again with each
    // call. The case far beyond both sides uses values near the limits of 32 bits, where the
    // margins must not overflow.
    const std::vector<Case> cases = {
        {"inside: 2 left and top, 1 right and bottom", {Rect(10, 20, 5, 6)}, "8,18,8,9"},
        {"touching 0", {Rect(1, 2, 4, 4)}, "0,0,7,7"},
        {"crossing the right and bottom", {Rect(170, 140, 20, 20)}, "168,138,8,6"},
        {"far beyond both sides", {Rect(-2000000000, 10, 2100000000, 5)}, "0,8,176,8"},
        // The second grows the first, margins and all.
        {"a union", {Rect(10, 20, 5, 6), Rect(40, 50, 2, 2)}, "6,16,37,37"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        for (const Rect& r : c.rects) h.display.invalidate(r);
        EXPECT_EQ(rectText(h.display.pendingRect), c.pending);
    }
    // Without a canvas nothing is collected.
    DisplayVCD alone;
    alone.invalidate(10, 10, 5, 5);
    EXPECT_TRUE(DisplayVCD::isEmpty(alone.pendingRect));
}

// The countdown starts at 20, and reaching its end clears the status word and the motion grid. It
// then runs from 2000, so a stream that stays silent is cleared far less often. Setting a status
// word does not restart it, but endFrame does.
TEST(DisplayVCD, ResetCountdownClearsTheAlarmStateAtTheTwentiethTick) {
    Harness h;
    std::vector<std::unique_ptr<VCDMotionMap>> maps;
    h.display.setStatusWord(0x9E);
    h.display.setMotionMap(*motionMap(maps, 0));
    h.display.endFrame();
    EXPECT_FALSE(h.display.gridHasContent);  // a frame end clears it
    // Set again because the frame end above has just dropped the grid. The 20 ticks count from
    // that endFrame, so 19 leave everything in place and the next one clears it.
    h.display.setMotionMap(*motionMap(maps, 0));
    ASSERT_EQ(h.display.statusWord, 0x9Eu);
    h.tick(19);
    EXPECT_EQ(h.display.statusWord, 0x9Eu);
    EXPECT_TRUE(h.display.gridHasContent);
    h.tick();
    EXPECT_EQ(h.display.statusWord, 0u);
    EXPECT_EQ(h.display.statusBits, 0u);
    EXPECT_FALSE(h.display.gridHasContent);
    EXPECT_EQ(h.display.resetCountdown, 2000);
    // The strips are drawn again without the alarm.
    EXPECT_EQ(rectText(h.display.pendingRect), "138,0,36,14");
    h.display.setStatusWord(0x02);
    h.tick(1999);
    EXPECT_EQ(h.display.statusWord, 0x02u);
    h.tick();
    EXPECT_EQ(h.display.statusWord, 0u);
    // A completed frame starts the 20 ticks again.
    h.display.setStatusWord(0x02);
    h.display.endFrame();
    h.tick(19);
    EXPECT_EQ(h.display.statusWord, 0x02u);
}

// With a builder bound, a tick must not touch any counter: 40 ticks would otherwise run through
// both the reset countdown of 20 and the selection countdown of 3. Once the builder is taken away,
// the next tick counts as the first.
TEST(DisplayVCD, TickIsIgnoredWithABuilderOrWithoutACanvas) {
    sgtest::RecordingHost host;
    host.offerAll();
    SGBuilderProxy proxy;
    ASSERT_TRUE(proxy.bind(&host));
    {
        // The inner scope ends the harness before the host's live nodes are counted, so nodes
        // still held by the display or canvas would show up in that count.
        Harness h;
        h.display.setBuilder(&proxy);
        h.display.selectionCountdown = 3;
        h.tick(40);
        EXPECT_EQ(h.display.frameCounter, 0u);
        EXPECT_EQ(h.display.resetCountdown, 20);
        EXPECT_EQ(h.display.selectionCountdown, 3);
        h.display.setBuilder(nullptr);
        h.tick();
        EXPECT_EQ(h.display.frameCounter, 1u);
    }
    EXPECT_EQ(host.liveNodes(), 0);
    DisplayVCD alone;
    alone.onMessage(Canvas::kFrameTick, 0, 0, Gdiplus::PointF());
    EXPECT_EQ(alone.frameCounter, 0u);
    EXPECT_EQ(alone.resetCountdown, 20);
}

// While the countdown runs, the tick marks the object whose id is selectedObjectId. From 2, the
// first tick gives 1 with object 7 selected, and two more bring it to -1 and take the mark away.
// At -1 it rests, and further ticks leave it there.
TEST(DisplayVCD, SelectionCountsDownAndStays) {
    Harness h;
    const VCDObjectProperties shape = overlaytest::box(20, 30, 40, 60);
    h.object(7, 0, shape);
    h.object(8, 0, shape);
    h.display.selectedObjectId = 7;
    h.display.selectionCountdown = 2;
    h.tick();
    EXPECT_EQ(h.display.selectionCountdown, 1);
    EXPECT_EQ(h.display.currentObjects().at(0)->selected, 1);
    EXPECT_EQ(h.display.currentObjects().at(1)->selected, 0);
    h.tick(2);
    EXPECT_EQ(h.display.selectionCountdown, -1);
    EXPECT_EQ(h.display.currentObjects().at(0)->selected, 0);
    h.tick(3);
    EXPECT_EQ(h.display.selectionCountdown, -1);
}

// Marks and paths fade one step on every 8th tick, but with different lives: a mark goes at the
// 8th step, after 64 ticks, and a path at the 15th, after 120. The tick counts below stop one step
// before each limit and then cross it.
TEST(DisplayVCD, MarksPathsAndCrowdDensityFadeWithTheTicks) {
    Harness h;
    const VCDObjectProperties shape = overlaytest::box(20, 30, 40, 60);
    // A path sub-tag of two points, (10, 10) and (30, 40), keeps the path:
    // time, precision 1 with 8-bit steps, start, one more point.
    const Bytes path = {0, 0, 0, 0, 0x5C, 10, 10, 0x00, 0x01, 20, 30};
    h.object(5, 0x10, shape, {{VCD_ObjectPathTag, path}});
    ASSERT_EQ(h.display.objectPaths.count(5), 1u);
    // Objects do not become marks as they arrive; this call makes one for the object above, which
    // carries flag 0x10.
    h.display.updateObjectMarks();
    ASSERT_EQ(h.display.objectMarks.size(), 1u);
    h.display.crowdDensity = VCDCrowdDensity{2, {1, 0, 0}, {40, 50, 0}};
    h.tick(8 * 7);
    EXPECT_EQ(h.display.objectMarks.size(), 1u);  // 7 fades
    EXPECT_EQ(h.display.crowdDensity.count, 0);   // cleared at the 32nd tick
    h.tick(8);
    EXPECT_EQ(h.display.objectMarks.size(), 0u);  // the 8th fade
    EXPECT_EQ(h.display.objectPaths.count(5), 1u);
    h.tick(8 * 6);
    EXPECT_EQ(h.display.objectPaths.count(5), 1u);  // 14 fades
    h.tick(8);
    EXPECT_EQ(h.display.objectPaths.count(5), 0u);  // the 15th
}

// Bits 1 to 4 of the word become bits 0 to 3, and bit 7 becomes bit 4; the rest are dropped. So
// 0x1E gives 0x0F, 0x80 gives 0x10, and 0x61, which has just bits 0, 5 and 6, gives 0. The whole
// word is still kept in statusWord.
TEST(DisplayVCD, StatusWordGivesFiveBitsAndItsStrips) {
    struct Case {
        std::uint32_t word;
        std::uint32_t bits;
    };
    const Case cases[] = {{0x80, 0x10}, {0x1E, 0x0F}, {0x61, 0}, {0xFF, 0x1F}, {0xFF00, 0}};
    for (const Case& c : cases) {
        Harness h;
        h.display.setStatusWord(c.word);
        EXPECT_EQ(h.display.statusWord, c.word);
        EXPECT_EQ(h.display.statusBits, c.bits) << std::hex << c.word;
        EXPECT_EQ(rectText(h.display.stripRectLarge), "142,8,30,4");
        if (c.bits != 0) {
            EXPECT_EQ(rectText(h.display.stripRectSmall), "164,2,8,4");
        }
    }
    // Words that differ only in bits 0, 5, 6 and from 8 up: only the large
    // strip is drawn again.
    Harness h;
    h.display.setStatusWord(0x02);
    // The frame end empties the pending rectangle, so what is found there afterwards comes from
    // the second status word alone: the large strip 142,8,30,4, widened to 140,6,33,7.
    h.display.endFrame();
    h.display.setStatusWord(0x02 | 0x01 | 0x20 | 0x40 | 0x100);
    EXPECT_EQ(h.display.statusBits, 0x01u);
    EXPECT_EQ(rectText(h.display.pendingRect), "140,6,33,7");
    // Without the strips' display flag nothing happens.
    Harness off(0xF7);
    off.display.setStatusWord(0x1E);
    EXPECT_EQ(off.display.statusWord, 0u);
}

// Each case starts from the same cached record and applies a second one at a later time. A record
// with zoom 0 changes the state code but leaves the cached position and bit 5 alone. A repeated
// position with a code also keeps the cache, while code 0 or a new position replaces it.
TEST(DisplayVCD, DomeStates) {
    struct Case {
        const char* name;
        VCDDomeInfo record;
        std::int32_t code;
        bool moved;  // the cached position follows the record
        bool bit5;
    };
    const VCDDomeInfo start{100, 200, 300, 0x20, 7, 2};
    const Case cases[] = {
        {"zoom 0 with a state code: click mode", {0, 0, 0, 0, 0, 3}, 5, false, true},
        {"zoom 0 without: none", {0, 0, 0, 0, 0, 0}, 0, false, true},
        {"the same position", {100, 200, 300, 0x20, 7, 2}, 2, false, true},
        {"the same position, code 0", {100, 200, 300, 0x20, 7, 0}, 0, true, true},
        {"a new position", {110, 200, 300, 0x00, 7, 1}, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.canvas.setFrameTime(9000);
        h.display.setDomeState(start);
        ASSERT_EQ(h.display.domeState.pan, 100);
        ASSERT_TRUE(h.display.domeFlagBit5);
        // The first record has already set this flag. Clearing it shows whether the second record
        // sets it again, which it does unless its state equals the cached 2.
        h.display.viewChanged = false;
        h.canvas.setFrameTime(18000);
        h.display.setDomeState(c.record);
        EXPECT_EQ(h.display.domeStateCode, c.code);
        EXPECT_EQ(h.display.domeState.pan, c.moved ? c.record.pan : 100);
        EXPECT_EQ(h.display.domeState.domeState, c.moved ? c.record.domeState : 2);
        EXPECT_EQ(h.display.domeFlagBit5, c.bit5);
        EXPECT_EQ(h.display.viewChanged, c.record.domeState != 2);
        // The time is that of the second record, except where a record with a real zoom brings
        // code 0: then it is 0. A zoom of 0 without a state code still stores the time.
        EXPECT_EQ(h.display.domeStateTime, c.code == 0 && c.record.zoom != 0 ? 0u : 18000u);
    }
}

// The indicator is 12 wide and centred, so centre 88 puts its left edge at 82. Widening {82, 1,
// 12, 8} gives 80,-1,15,11, and the top is moved to 0 with the height kept at 11.
TEST(DisplayVCD, DomeIndicatorAreaInReplayMode) {
    Harness h;
    h.display.replayMode = true;
    h.display.imageWidth = 0;  // 88 is the centre then
    h.display.setDomeState(VCDDomeInfo{100, 200, 300, 0, 0, 1});
    // A new position redraws everything, the indicator area included.
    EXPECT_EQ(rectText(h.canvas.dirty()), "0,0,176,144");
    EXPECT_EQ(rectText(h.display.pendingRect), "80,0,15,11");  // {82, 1, 12, 8}, widened
    EXPECT_TRUE(h.display.viewChanged);
    // The tick redraws the area while the view has changed; with code 0 it
    // does so once more and stops.
    h.display.pendingRect = DisplayVCD::emptyRect();
    h.tick();
    EXPECT_EQ(rectText(h.display.pendingRect), "80,0,15,11");
    h.display.domeStateCode = 0;
    h.tick();
    EXPECT_FALSE(h.display.viewChanged);
    h.display.pendingRect = DisplayVCD::emptyRect();
    h.tick();
    EXPECT_TRUE(DisplayVCD::isEmpty(h.display.pendingRect));
    // Outside replay mode the area is left alone.
    Harness live;
    live.display.setDomeState(VCDDomeInfo{100, 200, 300, 0, 0, 1});
    EXPECT_TRUE(DisplayVCD::isEmpty(live.display.pendingRect));
    EXPECT_TRUE(live.display.viewChanged);
}

// The two kinds of boxes end differently: smoke boxes belong to an object table and go when that
// table comes round again, while flame boxes go by stream time. At 90000 units a second, 4.8 s is
// 432000; exactly that age is still kept, and one unit more is not.
TEST(DisplayVCD, BoxesAndTheirTimeOuts) {
    Harness h;
    SmallIdList boxes;
    ASSERT_TRUE(boxes.resize(20));
    for (std::uint32_t i = 0; i < 20; ++i) boxes[i] = VCDBox{static_cast<std::uint16_t>(i), 1, 2, 3};
    h.canvas.setFrameTime(1000000);
    h.display.setFlameBoxes(boxes);
    h.display.setSmokeBoxes(boxes);
    ASSERT_EQ(h.display.flameBoxes.count(), 20u);
    EXPECT_EQ(h.display.flameBoxes[19].x0, 19);
    // Smoke boxes go at the second frame end, with their table.
    h.display.endFrame();
    // After one frame end table 0 is the previous table, so its smoke boxes are still there. The
    // second swap makes it current again and empties it.
    EXPECT_EQ(h.display.smokeBoxes[0].count(), 20u);
    h.display.endFrame();
    EXPECT_EQ(h.display.smokeBoxes[0].count(), 0u);
    // Flame boxes stay 4.8 s.
    h.canvas.setFrameTime(1000000 + 432000);
    h.display.endFrame();
    EXPECT_EQ(h.display.flameBoxes.count(), 20u);
    h.canvas.setFrameTime(1000000 + 432001);
    h.display.endFrame();
    EXPECT_EQ(h.display.flameBoxes.count(), 0u);
    // ... and not beyond a step back in time.
    h.display.setFlameBoxes(boxes);
    // The boxes were set at 1432001, so this time lies before them. Their age cannot be measured
    // then, and they are dropped.
    h.canvas.setFrameTime(500000);
    h.display.endFrame();
    EXPECT_EQ(h.display.flameBoxes.count(), 0u);
    // ... nor beyond a break in the stream.
    h.display.setFlameBoxes(boxes);
    h.display.clearHistory();
    EXPECT_EQ(h.display.flameBoxes.count(), 0u);
}

// The boxes of a tag as the stream's decoder has it go to the flame or the
// smoke list by the tag; a tag that does not read leaves both as they were.
TEST(DisplayVCD, FireBoxesFromTheirTags) {
    // Four 16-bit values, high byte first: x0 is 7, followed by 1, 2 and 3. The boxes set
    // beforehand have an x0 of 9, which tells the two sources apart.
    const vcdtest::Bytes box{0, 7, 0, 1, 0, 2, 0, 3};
    auto join = [](vcdtest::Bytes head, const vcdtest::Bytes& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // This tag has 20 bytes before a 16-bit box count, here 2. The variants ending in Info2 have a
    // single count byte in front of the boxes.
    vcdtest::Bytes flame1(20, 0);
    flame1 = join(join(flame1, {0, 2}), join(box, box));
    // Both lists hold five boxes before: five is a list left alone.
    const struct {
        std::uint16_t tag;
        vcdtest::Bytes payload;
        std::uint32_t flames, smokes;
    } cases[] = {
        {VCD_FlameDetectionInfoTag, flame1, 2, 5},
        {VCD_SmokeDetectionInfoTag, join({0x80}, box), 5, 1},
        {VCD_FlameDetectionInfo2Tag, join({1}, box), 1, 5},
        {VCD_SmokeDetectionInfo2Tag, join({2}, join(box, box)), 5, 2},
        {VCD_SmokeDetectionInfo2Tag, join({3}, box), 5, 5},  // three boxes announced, one there
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        Harness h;
        SmallIdList five;
        ASSERT_TRUE(five.resize(5));
        // Five boxes with an x0 of 9 stand for the old content. A list that still has count 5 and
        // starts with 9 was not touched, and one that was replaced starts with 7.
        for (std::uint32_t i = 0; i < 5; ++i) five[i] = VCDBox{9, 0, 0, 0};
        h.display.setFlameBoxes(five);
        h.display.setSmokeBoxes(five);
        std::uint8_t buffer[512];
        BitWriter w(buffer, sizeof buffer);
        C_VCDLayerDecoder_RTP decoder(w);
        const vcdtest::Bytes packet = vcdtest::PacketBuilder(vcdtest::RtpHeader{}).tag(c.tag, c.payload).bytes();
        // The decoder must stand on the tag before takeFireBoxes is called, since that call takes
        // both the tag id and the payload from the decoder.
        decoder.decodePacket(packet.data(), static_cast<std::uint32_t>(packet.size()));
        ASSERT_TRUE(decoder.hasTag());
        ASSERT_EQ(decoder.getTagId(), c.tag);
        h.display.takeFireBoxes(decoder);
        const SmallIdList& smokes = h.display.smokeBoxes[h.display.currentTable];
        ASSERT_EQ(h.display.flameBoxes.count(), c.flames);
        ASSERT_EQ(smokes.count(), c.smokes);
        EXPECT_EQ(h.display.flameBoxes[0].x0, c.flames == 5 ? 9 : 7);
        EXPECT_EQ(smokes[0].x0, c.smokes == 5 ? 9 : 7);
    }
}

// A new size resets the scale, resizes the canvas and scales the fonts by the smaller side over
// 100: min(704, 576) gives 5.76. The cached label font and indicator path have to follow, or the
// drawing would keep the old size. If one side is 0, both fall back, so 0 by 10 becomes 176 by
// 144.
TEST(DisplayVCD, ImageSize) {
    Harness h;
    h.display.setImageSize(0, 0);  // 176 x 144 already
    EXPECT_EQ(h.canvas.width(), 176);
    h.display.scaleX = 2.0f;
    h.display.setImageSize(704, 576);
    EXPECT_EQ(h.display.imageWidth, 704);
    EXPECT_EQ(h.canvas.width(), 704);
    EXPECT_EQ(h.canvas.height(), 576);
    EXPECT_EQ(h.display.scaleX, 1.0f);
    EXPECT_FLOAT_EQ(h.display.labelFont.size, Style::fontSlot(9).spec.size * 5.76f);
    EXPECT_FLOAT_EQ(h.display.counterFont.size, Style::fontSlot(8).spec.size * 5.76f);
    EXPECT_FLOAT_EQ(h.display.sceneCache().labelFont().size, h.display.labelFont.size);
    // The dome indicator moves to the new centre.
    Gdiplus::RectF bounds;
    ASSERT_EQ(h.display.sceneCache().ptzIndicatorPath().GetBounds(&bounds), Gdiplus::Ok);
    EXPECT_NEAR(bounds.X + bounds.Width / 2, 352.0f, 1.5f);
    h.display.setImageSize(0, 10);
    EXPECT_EQ(h.display.imageWidth, 176);
    EXPECT_EQ(h.display.imageHeight, 144);
}

// Covers three cases: a map with longTerm set, which is ignored; a plain map, which fills the
// grid; and a polar map, which makes the whole picture dirty.
TEST(DisplayVCD, MotionAndBlockMaps) {
    std::vector<std::unique_ptr<VCDMotionMap>> maps;
    {
        Harness h;
        VCDMotionMap* m = motionMap(maps, 1);
        m->cells[0][0] = 9;
        h.display.setMotionMap(*m);
        EXPECT_FALSE(h.display.gridHasContent);
        EXPECT_EQ(h.display.motionMap[0], 0);  // a map of one byte a cell is not shown
        EXPECT_TRUE(DisplayVCD::isEmpty(h.display.pendingRect));
    }
    {
        Harness h;
        VCDMotionMap* m = motionMap(maps, 0);
        // A grid that starts left of and above the picture stays there.
        m->extent3 = static_cast<std::uint32_t>(-16);
        m->extent4 = static_cast<std::uint32_t>(-8);
        h.display.setMotionMap(*m);
        EXPECT_TRUE(h.display.gridHasContent);
        // Rows in the display's copy are 128 cells apart whatever the width of the map, so row 1,
        // column 2 is at index 130.
        EXPECT_EQ(h.display.motionMap[1 * 128 + 2], 1);
        EXPECT_EQ(h.display.grid.right(), -16 + 4 * 8);
        EXPECT_EQ(h.display.grid.bottom(), -8 + 3 * 8);
    }
    {
        Harness h;
        auto polar = std::make_unique<VCDPolarMap>();
        std::memset(polar.get(), 0, sizeof *polar);
        polar->width = 3;
        polar->cells[0][1] = 0x85;
        polar->alarmBits[0][0] = 2;
        h.display.setBlockMap(*polar);
        EXPECT_EQ(h.display.blockMap.cells[0][1], 0x85);
        EXPECT_EQ(rectText(h.canvas.dirty()), "0,0,176,144");
        // The frame end clears the cells and keeps the header.
        h.display.endFrame();
        EXPECT_EQ(h.display.blockMap.cells[0][1], 0);
        EXPECT_EQ(h.display.blockMap.alarmBits[0][0], 0);
        EXPECT_EQ(h.display.blockMap.width, 3u);
    }
}

// Two tables take turns. Each frame end makes the filled one the previous table and empties the
// other for the next frame, so objects 1 to 3 are gone after the second swap and only object 4 is
// left as previous. Flag 0x80 picks the alarm colour and 0x40 the second colour.
TEST(DisplayVCD, FrameEndSwapsTheObjectTables) {
    Harness h;
    const VCDObjectProperties shape = overlaytest::box(20, 30, 40, 60);
    h.object(1, 0, shape);
    h.object(2, 0x40, shape);
    h.object(3, 0x80, shape);
    EXPECT_EQ(h.display.currentObjects().total(), 3u);
    EXPECT_EQ(h.display.currentObjects().at(2)->colour, h.display.colour(DisplayVCD::kAlarmPen));
    EXPECT_EQ(h.display.currentObjects().at(1)->colour, h.display.colour(DisplayVCD::kSecondColour));
    h.display.endFrame();
    EXPECT_EQ(h.display.currentTable, 1);
    EXPECT_EQ(h.display.currentObjects().total(), 0u);
    EXPECT_EQ(h.display.previousObjects().total(), 3u);
    h.object(4, 0, shape);
    h.display.endFrame();
    EXPECT_EQ(h.display.currentTable, 0);
    EXPECT_EQ(h.display.currentObjects().total(), 0u);
    EXPECT_EQ(h.display.previousObjects().at(0)->id, 4u);
    // Without a canvas objects are not taken.
    DisplayVCD alone;
    const Bytes p = overlaytest::objectPacket(9, 0, &shape);
    alone.processObjects(p.data(), static_cast<std::uint32_t>(p.size()), 0, 0);
    EXPECT_EQ(alone.currentObjects().total(), 0u);
}

TEST(DisplayVCD, FacePackets) {
    Harness h;
    // Face record: id, flags, box left, top, right, bottom, three values.
    const Bytes face = {0, 0, 0, 42, 0, 0, 10, 0, 20, 0, 30, 0, 40, 0, 1, 0, 2, 0, 3};
    h.display.processFacePacket(face.data(), static_cast<std::uint32_t>(face.size()));
    // Too short for even an id. It must add nothing and also leave the face that is already there.
    const Bytes broken = {0, 0};
    h.display.processFacePacket(broken.data(), static_cast<std::uint32_t>(broken.size()));
    ASSERT_EQ(h.display.faceBoxes.size(), 1u);
    const FaceBox& f = h.display.faceBoxes.begin()->second;
    EXPECT_EQ(f.objectId, 42u);
    EXPECT_EQ(f.left, 10);
    EXPECT_EQ(f.bottom, 40);
    h.display.endFrame();
    EXPECT_TRUE(h.display.faceBoxes.empty());
}

// The grid holds its own pointer to the graphics. Each attach gives the canvas a new target, and a
// grid that was not told would go on drawing to the old one.
TEST(DisplayVCD, TheGridFollowsTheCanvasGraphics) {
    Harness h;
    Gdiplus::Bitmap first(176, 144, Gdiplus::PixelFormat32bppARGB);
    h.canvas.attach(nullptr, &first, nullptr);
    EXPECT_EQ(h.display.grid.graphics(), h.canvas.graphics());
    Gdiplus::Bitmap second(176, 144, Gdiplus::PixelFormat32bppARGB);
    h.canvas.attach(nullptr, &second, nullptr);
    EXPECT_EQ(h.display.grid.graphics(), h.canvas.graphics());
    EXPECT_EQ(h.display.graphics(), h.canvas.graphics());
}

// The object is last seen at 907200, and the two seconds are 180000 units from there. The loop's
// last frame is at 1083600, still within them; the final frame at 1090800 is 183600 after the
// object, and the history goes.
TEST(DisplayVCD, HistoriesLiveTwoSecondsOfStreamTimeAfterTheirObject) {
    Harness h(0x90);
    const VCDObjectProperties shape = overlaytest::box(20, 30, 40, 60);
    Time64 t = 900000;
    for (int frame = 0; frame < 3; ++frame) {
        h.canvas.setFrameTime(t);
        h.object(6, 0, shape);
        // The tick runs before endFrame, while the object is still in the current table.
        h.tick();
        h.display.endFrame();
        t += 3600;
    }
    ASSERT_EQ(h.display.trajectoryHistories.histories().count(6), 1u);
    // The object is gone; frames go on.
    for (; t < 900000 + 2 * 3600 + 180000; t += 3600) {
        h.canvas.setFrameTime(t);
        h.display.endFrame();
        h.tick();
    }
    EXPECT_EQ(h.display.trajectoryHistories.histories().count(6), 1u);
    h.canvas.setFrameTime(t + 3600);
    h.display.endFrame();
    h.tick();
    EXPECT_EQ(h.display.trajectoryHistories.histories().count(6), 0u);
}

// Label 1 is at 50,40, so its area is 49,18,14,23. The first call widens it to 47,16,17,26; the
// second adds the same area and widens again to 45,14,20,29. Object 2 has its label at 90,40 and
// would stretch the rectangle to the right if it were drawn.
TEST(DisplayVCD, TickRedrawsTheLabelsOfMarkedObjects) {
    Harness h;
    const VCDObjectProperties shape = overlaytest::box(20, 30, 40, 60);
    h.object(1, 0, shape, {overlaytest::classTag(5)});
    h.object(2, 0, shape);  // neither classified nor selected
    for (std::uint32_t i = 0; i < 2; ++i) {
        h.display.currentObjects().at(i)->labelX = 50 + 40 * static_cast<std::int32_t>(i);
        h.display.currentObjects().at(i)->labelY = 40;
    }
    h.display.pendingRect = DisplayVCD::emptyRect();
    h.tick();
    // {labelX - 1, labelY - 22, 14, 23}, before and after the labels are
    // drawn: widened twice.
    EXPECT_EQ(rectText(h.display.pendingRect), "45,14,20,29");
}

// The back end decides what a mark looks like: without a builder it has the text pen's colour and
// time 0, with one the object pen's colour and the time of the frame. That time lets drawMark tell
// when a mark has expired.
TEST(DisplayVCD, PausedRefreshMakesMarksInTheBoundBackEnd) {
    const VCDObjectProperties shape = overlaytest::box(20, 30, 40, 60);
    {
        Harness h;
        h.object(1, 0x10, shape);
        h.canvas.setFrameTime(777);
        // Takes no argument: the time comes from the canvas, so it has to be set there first. The
        // call also turns the flagged object into a mark.
        h.display.setFrameTime();
        EXPECT_EQ(h.display.frameTime, 777u);
        ASSERT_EQ(h.display.objectMarks.size(), 1u);
        const ObjectMark& m = h.display.objectMarks.marks().front();
        EXPECT_EQ(m.colour, h.display.colour(DisplayVCD::kTextPen));
        EXPECT_EQ(m.time, 0u);
        // The box from 20,30 to 40,60 is 20 by 30, and the mark lies one pixel outside it on each
        // side.
        EXPECT_EQ(rectText(Rect(m.x, m.y, m.w, m.h)), "19,29,22,32");
        EXPECT_FALSE(DisplayVCD::isEmpty(h.display.pendingRect));
        // Without objects flags nothing is marked.
        Harness off(0x100);
        off.object(1, 0x10, shape);
        off.display.setFrameTime();
        EXPECT_EQ(off.display.objectMarks.size(), 0u);
    }
    sgtest::RecordingHost host;
    host.offerAll();
    SGBuilderProxy proxy;
    ASSERT_TRUE(proxy.bind(&host));
    {
        Harness h;
        h.canvas.setProxy(&proxy);
        h.display.setBuilder(&proxy);
        h.object(1, 0x10, shape);
        h.canvas.setFrameTime(900000);
        h.display.setFrameTime();
        ASSERT_EQ(h.display.objectMarks.size(), 1u);
        const ObjectMark& m = h.display.objectMarks.marks().front();
        EXPECT_EQ(m.colour, h.display.colour(DisplayVCD::kObjectPen));
        EXPECT_EQ(m.time, 900000u);
        // Nodes made by drawMark go into the open group, so it is opened before the first draw and
        // closed after the last.
        proxy.beginGroup();
        EXPECT_TRUE(h.display.drawMark(m));
        // One unit beyond seven seconds, at 90000 units a second.
        h.canvas.setFrameTime(900000 + 7 * 90000 + 1);
        h.display.setFrameTime();
        EXPECT_FALSE(h.display.drawMark(m));  // expired: the caller removes it
        SG::Node* root = nullptr;
        proxy.endGroup(&root);
        // The caller owns the root that endGroup hands out, and without the release the live node
        // count at the end would not be 0.
        if (root != nullptr) root->release();
        // The display leaves the plane, and the canvas lets go of the proxy, before the harness is
        // destroyed. The count below then shows that no node outlives them.
        h.canvas.setPlane(0, nullptr);
        h.canvas.setProxy(nullptr);
    }
    EXPECT_EQ(host.liveNodes(), 0);
}

// Under flags 0x90, clearing the history drops the trajectories and the motion grid together.
TEST(DisplayVCD, ClearHistory) {
    Harness h(0x90);
    std::vector<std::unique_ptr<VCDMotionMap>> maps;
    const VCDObjectProperties shape = overlaytest::box(20, 30, 40, 60);
    h.object(3, 0, shape);
    // The history of object 3 is there once a tick has run with the object in the current table.
    h.tick();
    ASSERT_EQ(h.display.trajectoryHistories.histories().size(), 1u);
    h.display.setMotionMap(*motionMap(maps, 0));
    h.display.clearHistory();
    EXPECT_TRUE(h.display.trajectoryHistories.histories().empty());
    EXPECT_FALSE(h.display.gridHasContent);
    // The grid is kept without the trajectory flags.
    Harness quiet(0x01);
    quiet.display.setMotionMap(*motionMap(maps, 0));
    quiet.display.clearHistory();
    EXPECT_TRUE(quiet.display.gridHasContent);
}

}  // namespace
