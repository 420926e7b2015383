// Detector objects, routes and counter displays: identity, colours, the
// records they report, their script text through the syntax checker, and
// their alarm looks and pictures through both back ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/editor/graphic/detectors/counter_display.h"
#include "common/editor/graphic/detectors/detectors.h"
#include "common/editor/graphic/detectors/trajectory_detector.h"
#include "common/evl/script_content.h"
#include "common/evl/script_geometry_writer.h"
#include "common/overlay/canvas/canvas.h"
#include "common/overlay/sg_proxy/sg_builder_proxy.h"
#include "common/share/rule_engine/compiler/parser_alloc_evl.h"
#include "common/share/rule_engine/compiler/syntax_checker.h"
#include "common/ui/style/style.h"
#include "common/ui/style/style_colors.h"
#include "host/sg/testhost/recording_host.h"
#include "platform/gdiplus/image/image_testing.h"
#include "support/drawing.h"
#include "support/graphic_editor_fake.h"
#include "support/plain_window.h"

namespace {

using Gdiplus::Point;
using Gdiplus::PointF;
using plat::gdi::testing::pixelAt;
using testsupport::FakeEditor;

// Sets the background colour before the first test runs, so that colours looked up in test bodies
// are read after it. GoogleTest owns the object once it is registered through the static pointer
// below.
class DefaultStyle : public ::testing::Environment {
public:
    void SetUp() override { Style::setBackgroundColor(0x202020); }
};
::testing::Environment* const style = ::testing::AddGlobalTestEnvironment(new DefaultStyle);

// Gives the colour of a pen group from the style table. A group that is not found falls back to
// colour 0 rather than failing, so a mistyped name shows up as a colour mismatch in the caller.
std::uint32_t pen(const char* group) { return Style::color(styleColorIndex("pen", group).value_or(0)); }

// A translucent pixel read back from premultiplied storage: the alpha
// exact, the colour channels within rounding.
::testing::AssertionResult translucent(std::uint32_t got, std::uint32_t want) {
    // Premultiplying loses precision at low alpha, hence the tolerance of 4. At alpha 0x40 a
    // channel of 100 is stored as 100 x 64 / 255 = 25 and reads back as 25 x 255 / 64, a little
    // under 100.
    bool ok = (got >> 24) == (want >> 24);
    for (int shift : {0, 8, 16}) ok = ok && std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) <= 4;
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hex << got << " is not " << want;
}

// An editor on a canvas of the given size.
struct Editor {
    // The canvas is declared before the editor, so it is built first and destroyed last. The
    // canvas gets the address of the editor, so an Editor must stay where it was built.
    Canvas canvas{nullptr, nullptr};
    FakeEditor editor;
    // The size decides the unit the objects draw with: 176 x 144 gives 1, 352 x 288 gives 2 and
    // 704 x 576 gives 4.
    explicit Editor(int width = 176, int height = 144) {
        canvas.setOutputSize(width, height);
        canvas.setPlane(1, &editor);
    }
    // Takes the editor off plane 1 while both members still exist. The member destructors run
    // after this body, the editor's before the canvas's, so otherwise the canvas would be left
    // with a pointer to a dead editor.
    ~Editor() { canvas.setPlane(1, nullptr); }
};

// Turns points into text so that a failed comparison prints the coordinates. std::to_string writes
// six decimals, so two points compare equal when they agree to that precision.
std::string text(const std::vector<PointF>& points) {
    std::string s;
    for (const PointF& p : points) s += "(" + std::to_string(p.X) + "," + std::to_string(p.Y) + ")";
    return s;
}

// Converts pixels to the units in which nodes are stored, using the current output size of the
// canvas, which must be set before. The full width is 32768 units: x = 10 on a 176 pixel canvas
// becomes 10 x 32768 / 176, about 1862.
std::vector<Point> normalised(const Canvas& canvas, const std::vector<PointF>& pixels) {
    std::vector<Point> out;
    for (const PointF& p : pixels) out.push_back(canvas.pointToNormalized(p));
    return out;
}

// Pins what each kind of object starts with right after construction, before any points, tasks or
// alarms are set.
TEST(DetectorObjects, KindsCapacitiesAndDebounce) {
    Editor e;
    struct Case {
        const char* name;
        std::unique_ptr<GO_DetectorBase> object;
        std::int32_t kind;
        int capacity;
        int debounce;
        bool closed, filled, dashed;
    };
    // The table comes after the editor and is therefore destroyed before it, which matters because
    // detectors report their destruction to the editor they were given.
    Case cases[] = {
        {"field", std::make_unique<GO_AreaDetector>(&e.editor), 2, 16, 500, true, true, true},
        {"line", std::make_unique<GO_LineDetector>(&e.editor), 20, 16, 100, false, false, true},
        {"calibration line", std::make_unique<GO_LineDetector>(&e.editor, 0xFF10), 0xFF10, 2, 100, false, false, true},
        {"crowd field", std::make_unique<GO_CrowdLevelDetector>(&e.editor), 34, 16, 500, true, true, true},
        {"reference point", std::make_unique<GO_Point>(&e.editor, 0xFF0F), 0xFF0F, 1, 0, false, false, false},
        {"No-ROFO zone", std::make_unique<GO_SensitivePolygon>(&e.editor, 88, true), 88, 16, 500, true, true, true},
        {"ship area", std::make_unique<GO_SensitivePolygon>(&e.editor, 89, true), 89, 35, 500, true, true, true},
        {"ROFO zone", std::make_unique<GO_SensitivePolygon>(&e.editor, 0xFF11, false), 0xFF11, 16, 500, true, true,
         true},
        {"route", std::make_unique<GO_TrajectoryDetector>(&e.editor), 21, 8, 0, false, false, true},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.object->kind, c.kind);
        EXPECT_EQ(c.object->capacity(), c.capacity);
        EXPECT_EQ(c.object->debounceTime, c.debounce);
        EXPECT_EQ(c.object->closed(), c.closed);
        EXPECT_EQ(c.object->filled(), c.filled);
        EXPECT_EQ(c.object->dashed(), c.dashed);
        // No object in the table is handed to hold() and each kind occurs once, so each one starts
        // at index 0.
        EXPECT_EQ(c.object->index, 0);
        EXPECT_EQ(c.object->taskMask, 0u);
        EXPECT_EQ(c.object->editor(), &e.editor);
        EXPECT_FLOAT_EQ(c.object->sizeUnit(), 1.0f);
    }
    // A calibration line offers no node editing.
    GO_LineDetector calibration(&e.editor, 0xFF10);
    EXPECT_EQ(calibration.editCapabilities(-1, -1), 0u);
    // Attached to a 352 x 288 picture: unit 2, line width 0.6 units.
    Editor big(352, 288);
    GO_AreaDetector field(&big.editor);
    EXPECT_FLOAT_EQ(field.sizeUnit(), 2.0f);
    EXPECT_FLOAT_EQ(field.lineWidth(), 1.2f);
}

// The static function takes a mask with one bit for each index in use and returns the lowest clear
// bit. For 0b1011 the bits 0, 1 and 3 are set, so the answer is 2; with all 32 bits set it is 32,
// one past the last index.
TEST(DetectorObjects, LowestFreeIndex) {
    EXPECT_EQ(GO_ID::lowestFreeIndex(0b1011), 2);
    EXPECT_EQ(GO_ID::lowestFreeIndex(0b0111), 3);
    EXPECT_EQ(GO_ID::lowestFreeIndex(0), 0);
    EXPECT_EQ(GO_ID::lowestFreeIndex(0xFFFFFFFFu), 32);
    Editor e;
    std::vector<std::unique_ptr<GO_AreaDetector>> fields;
    // Leaves a gap at 2. Each new field has already picked an index in its constructor; that one
    // is overwritten before the field is held, since otherwise the three would be numbered 0, 1
    // and 2.
    for (int i : {0, 1, 3}) {
        fields.push_back(std::make_unique<GO_AreaDetector>(&e.editor));
        fields.back()->index = i;
        e.editor.hold(fields.back().get());
    }
    GO_LineDetector line(&e.editor);  // other kinds do not count
    EXPECT_EQ(line.index, 0);
    GO_AreaDetector next(&e.editor);
    // The next field fills the gap. Scripts count from 1, so index 2 is written as number 3.
    EXPECT_EQ(next.index, 2);
    EXPECT_EQ(next.scriptId(), 3);
    // Fills the remaining indices up to 31. Index 2 is included, because the object that took it
    // above was never held and so does not count as using it.
    for (int i = 0; i < 32; ++i) {
        if (i == 0 || i == 1 || i == 3) continue;
        fields.push_back(std::make_unique<GO_AreaDetector>(&e.editor));
        fields.back()->index = i;
        e.editor.hold(fields.back().get());
    }
    GO_AreaDetector full(&e.editor);
    // With 32 fields held a further one is still constructed, but it carries 32, the value that
    // says no index was free.
    EXPECT_EQ(full.index, 32);
    // The editor was given raw pointers while the vector owns the fields, so each one is taken out
    // before the vector destroys it.
    for (auto& f : fields) e.editor.drop(f.get());
}

// Checks that the task mask is asked first and the alarm second: without a task a field stays
// inactive even with an alarm pending, and with one either the alarm flag or a running countdown
// gives the alarm colour.
TEST(DetectorObjects, ColoursByTaskAndAlarm) {
    // Pins palette entry 95, because the reference point is compared with this literal value
    // further on.
    EXPECT_EQ(Style::color(95), 0xFF50237Fu);
    Editor e;
    const std::vector<PointF> tri = {{10, 10}, {60, 10}, {30, 50}};
    GO_AreaDetector field(&e.editor);
    ASSERT_TRUE(field.setPoints(tri.data(), 3));
    struct Case {
        std::uint32_t mask;
        std::uint8_t alarm;
        int countdown;
        std::uint32_t line;
        std::uint32_t fill;
    };
    const std::uint32_t inactive = pen("GraphicInactive");
    // The expected fill is the line colour with its alpha replaced by 0x40; a line colour of
    // 0xFF50237F, for example, would give 0x4050237F.
    const Case cases[] = {
        {0, 0, 0, inactive, (inactive & 0x00FFFFFFu) | 0x40000000u},
        {0, 1, 3, inactive, (inactive & 0x00FFFFFFu) | 0x40000000u},
        {1, 0, 0, pen("GraphicActive"), (pen("GraphicActive") & 0x00FFFFFFu) | 0x40000000u},
        {1, 1, 0, pen("GraphicAlarm"), (pen("GraphicAlarm") & 0x00FFFFFFu) | 0x40000000u},
        {1, 0, 2, pen("GraphicAlarm"), (pen("GraphicAlarm") & 0x00FFFFFFu) | 0x40000000u},  // GDI+ highlight
    };
    for (const Case& c : cases) {
        field.taskMask = c.mask;
        field.alarm = c.alarm;
        field.alarmCountdown = c.countdown;
        // Drawing without a target still picks the colours for the current mask and alarm. Reading
        // them before this call would give those of the previous state.
        field.draw(nullptr, nullptr, nullptr);
        EXPECT_EQ(field.lineColor(), c.line) << c.mask << "/" << int(c.alarm) << "/" << c.countdown;
        EXPECT_EQ(field.effectiveFillColor(), c.fill) << c.mask << "/" << int(c.alarm) << "/" << c.countdown;
    }
    // The reference point keeps its own colour whatever its task mask.
    GO_Point point(&e.editor, 0xFF0F, 0xFF123456u);
    // The point was constructed with 0xFF123456, yet after drawing it reports palette entry 95,
    // both without a task and with the two task bits of mask 5.
    for (std::uint32_t mask : {0u, 5u}) {
        point.taskMask = mask;
        point.draw(nullptr, nullptr, nullptr);
        EXPECT_EQ(point.lineColor(), 0xFF50237Fu);
    }
    // Zones: fills by kind and sensitivity.
    struct Zone {
        std::int32_t kind;
        bool sensitive;
        std::uint32_t fill;
        bool filled;
    };
    // Masking with 0x3FFFFFFF keeps the colour and cuts the alpha to its lower six bits, so
    // 0xFF78BE20 becomes 0x3F78BE20. The insensitive kind 68 is masked with 0x80FFFFFF instead,
    // which keeps the top alpha bit alone.
    const Zone zones[] = {
        {88, true, 0xFF78BE20u & 0x3FFFFFFFu, true},
        {88, false, 0xFFDFDFE0u & 0x3FFFFFFFu, true},
        {89, true, pen("ShipArea") & 0x3FFFFFFFu, true},
        {0xFF11, true, pen("VerticalShipArea") & 0x3FFFFFFFu, true},
        {0xFF11, false, pen("HorizontalShipArea") & 0x3FFFFFFFu, true},
        {68, true, Style::color(*styleColorIndex("foreground", "GraphicMotion")) & 0x3FFFFFFFu, true},
        {68, false, pen("GraphicFillInsensitive") & 0x80FFFFFFu, true},
    };
    for (const Zone& z : zones) {
        GO_SensitivePolygon zone(&e.editor, z.kind, z.sensitive);
        EXPECT_EQ(zone.fillColor(), z.fill) << z.kind << " " << z.sensitive;
        EXPECT_EQ(zone.filled(), z.filled) << z.kind << " " << z.sensitive;
        // The outline depends on neither kind nor sensitivity; only the fill tells the zones
        // apart.
        EXPECT_EQ(zone.lineColor(), 0xFF005691u);
        EXPECT_FLOAT_EQ(zone.lineWidth(), 0.25f);
    }
    // An insensitive ship area keeps its fill at init, loses it when recoloured.
    GO_SensitivePolygon ship(&e.editor, 89, false);
    EXPECT_TRUE(ship.filled());
    // A fill of 0 is fully transparent, so at this stage the area counts as filled although its
    // fill adds nothing to the picture.
    EXPECT_EQ(ship.fillColor(), 0u);
    ship.setColorsByKind(false);
    EXPECT_FALSE(ship.filled());
    ship.setColorsByKind(true);
    EXPECT_TRUE(ship.filled());
}

// Follows edits from the object to the record the editor receives: creating adds to one list,
// changing to a second and removing to a third. The fake editor keeps them, so each step looks at
// the last entry of its list.
TEST(DetectorObjects, RecordsOfEdits) {
    Editor e;
    FakeEditor& ed = e.editor;
    // A field of two stored points is modified with three, the last repeated.
    GO_AreaDetector field(&ed);
    // Index 4 has to come out as id 5 in the records, as script numbers start at 1.
    field.index = 4;
    field.flags = GO_DetectorBase::kBoundingBox | GO_DetectorBase::kCovering;
    const std::vector<Point> two = normalised(e.canvas, {{10, 10}, {60, 10}});
    // Two points are fewer than a field needs, but they can be stored, which is how the padding of
    // the record is reached.
    ASSERT_TRUE(field.setStoredPoints(two.data(), 2));
    // The position (150, 130) lies well off the segment from (10, 10) to (60, 10). The edit
    // answers true and sends a modification, but no node is added: the record made on creation
    // below still counts two.
    EXPECT_TRUE(field.edit(GO_EditablePolygon::kInsertNode, 150, 130));
    ASSERT_EQ(ed.modified.size(), 1u);
    // This refers to an entry in the editor's list, so it is read completely before the next edit
    // appends to that list.
    const ScriptGeometry& m = ed.modified.back();
    EXPECT_EQ(m.type, 2);
    EXPECT_EQ(m.id, 5);
    EXPECT_EQ(m.componentId, 5);
    EXPECT_EQ(m.debounceMs, 500u);
    // The bounding box and covering flags make 1 + 2 = 3; the foot point, used for the line below,
    // is 4.
    EXPECT_EQ(m.field.objectSetFlags, 3);
    EXPECT_EQ(m.field.pointCount, 3);
    // The third point repeats the second because the record of a modified field is filled up to
    // three points.
    EXPECT_EQ(m.field.x[2], m.field.x[1]);
    EXPECT_EQ(m.field.y[2], m.field.y[1]);
    // Created: a new record; dragged: the second flag byte set; removed: the
    // task withdrawn and the index gone.
    field.edit(GO_EditablePolygon::kCreated, 0, 0);
    ASSERT_EQ(ed.added.size(), 1u);
    // A created record, unlike a modified one, is not filled up: it reports the two points that
    // are stored.
    EXPECT_EQ(ed.added.back().field.pointCount, 2);
    field.drag(5, 5);
    // A drag marks its record in this byte.
    EXPECT_EQ(ed.modified.back().field.spare, 1);
    field.edit(GO_EditablePolygon::kRemoved, 0, 0);
    ASSERT_EQ(ed.deleted.size(), 1u);
    // The withdrawal still names id 5, so the id is taken from the index before the index is set
    // to -1.
    EXPECT_EQ(ed.deleted.back().id, 5);
    EXPECT_EQ(ed.deleted.back().kind, 2);
    EXPECT_EQ(field.index, -1);

    // A line with its direction, flags and points.
    GO_LineDetector line(&ed);
    // Direction, flags and points are set before the created edit, because the record copies the
    // state the line has at that moment.
    line.direction = 2;
    line.flags = GO_DetectorBase::kFootPoint;
    const std::vector<Point> pts = normalised(e.canvas, {{10, 10}, {60, 10}, {60, 70}});
    ASSERT_TRUE(line.setStoredPoints(pts.data(), 3));
    line.edit(GO_EditablePolygon::kCreated, 0, 0);
    const ScriptGeometry& l = ed.added.back();
    EXPECT_EQ(l.type, 20);
    EXPECT_EQ(l.debounceMs, 100u);
    EXPECT_EQ(l.line.direction, 2);
    EXPECT_EQ(l.line.flags, 4);
    EXPECT_EQ(l.line.pointCount, 3);
    EXPECT_EQ(l.line.pointCountCopy, 3);
    // The record holds the stored units unchanged, so the points can be compared exactly and not
    // within a tolerance.
    EXPECT_EQ(l.line.x[2], pts[2].X);

    // A crowd field only hides when removed; its record stays.
    GO_CrowdLevelDetector crowd(&ed);
    crowd.shown = 1;
    // Counted beforehand, because the field removed earlier has already left one entry in this
    // list.
    const std::size_t deletions = ed.deleted.size();
    crowd.edit(GO_EditablePolygon::kRemoved, 0, 0);
    EXPECT_EQ(crowd.shown, 0);
    EXPECT_EQ(ed.deleted.size(), deletions);
    // Without an editor nothing is sent, and the object still edits itself.
    Canvas canvas(nullptr, nullptr);
    canvas.setOutputSize(176, 144);
    GO_AreaDetector alone;
    // With no editor to supply it, the canvas is handed over directly; the object needs it to
    // convert between pixels and stored units.
    alone.setCanvas(&canvas);
    const std::vector<PointF> sq = {{20, 20}, {120, 20}, {120, 120}, {20, 120}};
    ASSERT_TRUE(alone.setPoints(sq.data(), 4));
    const std::size_t before = ed.modified.size();
    // The position (70, 22) is 2 pixels off the top edge at y = 20, close enough to insert a node
    // there, so the four corners become five nodes.
    EXPECT_TRUE(alone.edit(GO_EditablePolygon::kInsertNode, 70, 22));
    EXPECT_EQ(alone.imageCount(), 5);
    EXPECT_EQ(ed.modified.size(), before);
}

// A point's cross runs over the whole picture: moving the point repaints
// where the old cross was and draws the new one, not only the box around
// the point.
TEST(DetectorObjects, AMovedPointTakesItsWholeCrossAlong) {
    // The editor comes first and the bitmap after it, so the bitmap is destroyed before the
    // canvas. That is why the canvas is detached at the end and not left to its destructor.
    Editor e;
    HWND window = testsupport::createPlainWindow(WS_POPUP, 176, 144);
    Gdiplus::Bitmap picture(176, 144, Gdiplus::PixelFormat32bppARGB);
    e.canvas.attach(window, &picture, nullptr);
    GO_Point point(&e.editor, 0xFF0F);
    const PointF at(80, 60);
    ASSERT_TRUE(point.setPoints(&at, 1));
    e.editor.hold(&point);
    // The first picture is drawn in full. Nothing is invalidated by hand before the second redraw,
    // so there the drag itself has to mark both the old cross and the new one.
    e.canvas.invalidateAll();
    e.canvas.redraw(true);
    const std::uint32_t cross = Style::color(95);
    // The point is at (80, 60), so (80, 5) lies on the upright arm, far from the point itself. An
    // assertion is used because the erasure check below means nothing unless the arm was there
    // first.
    ASSERT_EQ(pixelAt(picture, 80, 5), cross);
    // Moves the point from (80, 60) to (110, 80). The first two probes lie on the old arms and
    // must be clear again; the other four are near the ends of the new arms, at x = 110 and y =
    // 80.
    point.drag(30, 20);
    e.canvas.redraw(true);
    testsupport::keepDrawing(picture, "detectors", "moved_point");
    const struct {
        int x, y;
        bool drawn;
    } probes[] = {{80, 5, false}, {5, 60, false}, {110, 5, true}, {5, 80, true}, {110, 140, true}, {170, 80, true}};
    for (const auto& p : probes) {
        const std::uint32_t got = pixelAt(picture, p.x, p.y);
        if (p.drawn)
            EXPECT_EQ(got, cross) << p.x << "," << p.y;
        else
            EXPECT_EQ(got >> 24, 0u) << p.x << "," << p.y;
    }
    // The order counts: the point leaves the editor, the canvas lets go of window and bitmap, and
    // only then is the window destroyed.
    e.editor.drop(&point);
    e.canvas.attach(nullptr, nullptr, nullptr);
    ::DestroyWindow(window);
}

TEST(DetectorObjects, ClonesReferencesAndDetaching) {
    Editor e;
    FakeEditor& ed = e.editor;
    auto line = std::make_unique<GO_LineDetector>(&ed);
    // Holding the line makes its index 0 count as taken, which is why the clone below receives 1.
    ed.hold(line.get());
    line->direction = 2;
    line->taskMask = 7;
    line->alarm = 1;
    line->alarmCountdown = 3;
    // Stored units run to 32768 across the picture, so 16384 is the middle: 88 of 176 pixels.
    const std::int32_t xs[] = {0, 16384, 32768}, ys[] = {0, 16384, 0};
    ASSERT_TRUE(line->setPointsXY(xs, ys, 3));
    EXPECT_EQ(line->imagePoint(1).X, 88);
    ptzPosition p1;
    // Pan is counted in hundredths of a degree, so 100 stands for one degree; the record below
    // uses the same unit with 36000 for the full circle.
    p1.pan = 100;
    p1.zoom = 150;
    ptzPosition p2 = p1;
    p2.pan = 200;
    line->setPtzReference(p1);
    line->setPtzReference(p2);  // an existing reference is kept
    EXPECT_EQ(line->storedPtz().pan, 100);
    // A clone: a new free index, the direction kept, task mask and alarm
    // cleared, no reference, the same editor.
    std::unique_ptr<GraphicObject> copy(line->clone());
    auto* c = dynamic_cast<GO_LineDetector*>(copy.get());
    // Checked before use, because clone() returns the base type and a null pointer here would mean
    // that the copy is not a line.
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->index, 1);
    EXPECT_EQ(c->direction, 2);
    EXPECT_EQ(c->taskMask, 0u);
    EXPECT_EQ(c->alarm, 0);
    // Only the alarm flag is cleared; the countdown travels with the copy. As seen in the colour
    // test for fields, a task mask of 0 outranks both.
    EXPECT_EQ(c->alarmCountdown, 3);
    EXPECT_FALSE(c->hasPtzReference());
    EXPECT_EQ(c->editor(), &ed);
    EXPECT_EQ(c->storedCount(), 3);
    // Modifications carry the reference, pan written as 360 - pan.
    line->edit(GO_EditablePolygon::kInsertNode, 150, 130);
    // One degree is reported as 36000 - 100 = 35900, while the zoom is passed on as it is.
    EXPECT_EQ(ed.modified.back().line.ptz.panCode, 36000 - 100);
    EXPECT_EQ(ed.modified.back().line.ptz.zoom, 150);
    // A default position clears the reference, whereas any ordinary second position was ignored
    // above. Clearing is thus the step needed before another reference can be set.
    line->setPtzReference(ptzPosition());
    EXPECT_FALSE(line->hasPtzReference());
    // Zones keep their flag and data in a copy.
    GO_SensitivePolygon zone(&ed, 88, false);
    // Set after construction, so the copy can only have them if clone() carries them over and does
    // not just construct a new zone of the same kind.
    zone.zoneData[5] = 42;
    zone.zoneFlag = 1;
    std::unique_ptr<GraphicObject> zoneCopy(zone.clone());
    auto* z = dynamic_cast<GO_SensitivePolygon*>(zoneCopy.get());
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->zoneData[5], 42);
    EXPECT_EQ(z->sensitive, 0);
    EXPECT_EQ(z->fillColor(), zone.fillColor());
    // Destroying a detector tells its editor.
    const int changes = ed.changes;
    ed.drop(line.get());
    line.reset();
    EXPECT_EQ(ed.changes, changes + 1);
    {
        // The inner scope ends the object's life before the next check. Constructing and
        // destroying it together raise the count by one.
        GO_CrowdLevelDetector crowd(&ed);
    }
    EXPECT_EQ(ed.changes, changes + 2);
    // A line modified with one image point reports two.
    GO_LineDetector stub(&ed);
    // One array serves for both x and y. A line needs two points, so its record repeats the only
    // one, just as a field is filled up to three.
    const std::int32_t one[] = {100};
    ASSERT_TRUE(stub.setPointsXY(one, one, 1));
    stub.edit(GO_EditablePolygon::kInsertNode, 150, 130);
    EXPECT_EQ(ed.modified.back().line.pointCount, 2);
    EXPECT_EQ(ed.modified.back().line.x[1], ed.modified.back().line.x[0]);
    copy.reset();
}

// Gives the script tests a working syntax checker. GoogleTest skips the body when the assertion in
// SetUp fails but still calls TearDown, so the checker is uninstalled in that case too.
class FieldScript : public ::testing::Test {
protected:
    void SetUp() override {
        installSyntaxChecker();
        ASSERT_TRUE(C_ParserAllocEvl::s_CreatedOwnMalloc());
    }
    void TearDown() override { uninstallSyntaxChecker(); }
};

// Collects the text of syntax errors, run together without a separator, so an empty string means
// that none was reported. It is declared before the model that gets its address, so it outlives
// that model.
class Messages : public SyntaxCheckerCallback {
public:
    void onSyntaxError(std::int32_t, std::int32_t, const char* message) override { text += message; }
    void onErrorDetail(std::int32_t, std::int32_t, const char*) override {}
    std::string text;
};

// Writes fields as script text, compares it character by character, then has the parser read it
// back.
TEST_F(FieldScript, WrittenFieldsAreValidScript) {
    Editor e;
    struct Case {
        std::vector<PointF> points;
        const char* text;
    };
    // The text breaks after every second point that has another one following, and a number
    // carries only the decimals it needs: 30.5 and 0.25, but 20 for a whole one. The second case
    // puts corners on the outer edges at 176 and 144, which the syntax checker must accept.
    const Case cases[] = {
        {{{10, 20}, {30.5f, 20}, {30, 44}}, "Field #1 := { Point(10, 20) Point(30.5, 20)\r\n\t Point(30, 44) };"},
        {{{0, 0}, {176, 0}, {176, 144}, {0, 144}, {0.25f, 72}},
         "Field #1 := { Point(0, 0) Point(176, 0)\r\n\t Point(176, 144) Point(0, 144)\r\n\t Point(0.25, 72) };"},
    };
    for (const Case& c : cases) {
        // A new field on each pass that is never held, so each one is written as number 1.
        GO_AreaDetector field(&e.editor);
        ASSERT_TRUE(field.setPoints(c.points.data(), static_cast<int>(c.points.size())));
        char buffer[512];
        const int n = field.writeFieldScript(buffer, sizeof buffer);
        EXPECT_EQ(std::string(buffer), c.text);
        // The return value counts the characters without the terminating zero.
        EXPECT_EQ(n, static_cast<int>(std::string(c.text).size()));
        Messages messages;
        // The model gets the same 176 x 144 as the canvas, so that the pixel coordinates in the
        // text mean the same to both.
        ScriptContent model(176, 144, &messages);
        ASSERT_EQ(model.parse((std::string(buffer) + "\n").c_str(), false), 0) << messages.text;
        EXPECT_EQ(messages.text, "");
        ASSERT_EQ(model.geometryCount, 1);
        EXPECT_EQ(model.geometries[0].type, geometryField);
        EXPECT_EQ(model.geometries[0].id, 1);
        EXPECT_EQ(model.geometries[0].field.pointCount, c.points.size());
    }
    // Cut to the buffer, terminated.
    GO_AreaDetector field(&e.editor);
    // In full the text would begin with "Field #12". Nine bytes hold eight characters and the
    // terminator, so the cut falls inside the number and leaves "Field #1". The return value is
    // the 8 characters written, not the length the text would have had.
    field.index = 11;
    const std::vector<PointF> tri = {{10, 20}, {30, 20}, {30, 44}};
    ASSERT_TRUE(field.setPoints(tri.data(), 3));
    char small[9];
    EXPECT_EQ(field.writeFieldScript(small, sizeof small), 8);
    EXPECT_EQ(std::string(small), "Field #1");
}

// The records the objects report are statements of a valid script: written
// by the script model's writer, they compile back into the same geometry.
TEST_F(FieldScript, ReportedRecordsAreValidStatements) {
    // One object of each geometry type is created on the same editor, so the three records are
    // collected first and then checked in one loop.
    Editor e;
    FakeEditor& ed = e.editor;
    GO_AreaDetector field(&ed);
    field.flags = GO_DetectorBase::kFootPoint;
    // The vector returned by normalised() is a temporary that lives until the end of this
    // statement, which is long enough for data() to be used during the call.
    ASSERT_TRUE(field.setStoredPoints(normalised(e.canvas, {{10, 10}, {60, 10}, {60, 50}, {10, 50}}).data(), 4));
    field.edit(GO_EditablePolygon::kCreated, 0, 0);
    GO_LineDetector line(&ed);
    line.direction = 1;
    ASSERT_TRUE(line.setStoredPoints(normalised(e.canvas, {{0, 72}, {176, 72}}).data(), 2));
    line.edit(GO_EditablePolygon::kCreated, 0, 0);
    GO_TrajectoryDetector route(&ed);
    // The half widths are in stored units, 1862 being 10 pixels of 176. They are set before the
    // nodes, as in the other route tests, so they are already there when the nodes are stored.
    route.setHalfWidth(0, 1862);
    route.setHalfWidth(1, 1862);
    ASSERT_TRUE(route.setStoredPoints(normalised(e.canvas, {{20, 110}, {160, 110}}).data(), 2));
    route.edit(GO_EditablePolygon::kCreated, 0, 0);
    ASSERT_EQ(ed.added.size(), 3u);
    for (const ScriptGeometry& record : ed.added) {
        SCOPED_TRACE(record.type);
        Messages messages;
        // Each record gets a fresh model, so geometryCount must be exactly 1 and an error can be
        // traced to a single statement.
        ScriptContent model(176, 144, &messages);
        char statement[1024];
        // The writer works with the resolution of the model that will read the text, so that both
        // convert between pixels and stored units in the same way.
        ASSERT_GT(writeGeometryStatement(record, model.resolution, statement, sizeof statement), 0);
        ASSERT_EQ(model.parse((std::string(statement) + "\n").c_str(), false), 0) << statement;
        EXPECT_EQ(messages.text, "") << statement;
        ASSERT_EQ(model.geometryCount, 1) << statement;
        const ScriptGeometry& back = model.geometries[0];
        EXPECT_EQ(back.type, record.type);
        EXPECT_EQ(back.id, record.id);
        if (record.type == geometryRoute) {
            EXPECT_EQ(back.route.pointCount, record.route.pointCount);
            // The text holds rounded pixel values, so the numbers come back slightly off. One
            // pixel of 176 is 32768 / 176, about 186 units, so a tolerance of 200 allows roughly
            // one pixel.
            EXPECT_NEAR(back.route.distance[0], record.route.distance[0], 200);
        } else if (record.type == geometryLine) {
            EXPECT_EQ(back.line.direction, 1);
            EXPECT_NEAR(back.line.x[1], record.line.x[1], 200);
        } else {
            EXPECT_EQ(back.field.pointCount, 4);
            EXPECT_EQ(back.field.objectSetFlags, GO_DetectorBase::kFootPoint);
            EXPECT_NEAR(back.field.y[2], record.field.y[2], 250);
        }
    }
}

// Draws objects in alarm through the builder and reads the time windows it was told. The alarm
// starts at the frame time of 1000; 270000 ticks are 3 seconds, so a second has 90000.
TEST(DetectorObjects, BuilderAlarmWindows) {
    sgtest::RecordingHost host;
    host.offerAll();
    SGBuilderProxy proxy;
    ASSERT_TRUE(proxy.bind(&host));
    Editor e;
    e.canvas.setFrameTime(1000);
    GO_AreaDetector field(&e.editor);
    GO_LineDetector line(&e.editor);
    const std::vector<PointF> tri = {{10, 10}, {60, 10}, {30, 50}};
    ASSERT_TRUE(field.setPoints(tri.data(), 3));
    ASSERT_TRUE(line.setPoints(tri.data(), 2));
    // The casts give both list entries the same pointer type, without which the initialiser list
    // could not be deduced.
    for (GO_DetectorBase* d : {static_cast<GO_DetectorBase*>(&field), static_cast<GO_DetectorBase*>(&line)}) {
        d->taskMask = 1;
        d->alarm = 1;
    }
    // Draws one detector in a group of its own and returns the begin and end of each window, which
    // the host records as the two numbers of call 30. Clearing the host first keeps earlier draws
    // out of the result.
    auto windows = [&](GO_DetectorBase& d) {
        host.clear();
        proxy.beginGroup();
        d.draw(nullptr, &proxy, nullptr);
        SG::Node* root = nullptr;
        proxy.endGroup(&root);
        // endGroup() hands over a reference to the root that has to be released here, or the host
        // would not be balanced at the end.
        if (root != nullptr) root->release();
        std::vector<std::pair<double, double>> out;
        for (const sgtest::Call& c : host.callsOf(30)) out.emplace_back(c.numbers[0], c.numbers[1]);
        return out;
    };
    // The host records numbers as doubles, so the largest 64 bit value is converted as well; it
    // rounds to the same double on both sides.
    const double forever = static_cast<double>(~std::uint64_t{0});
    // The field looks normal up to 1000, alarmed until 1000 + 21 x 90000 = 1891000 and normal
    // again from there on.
    EXPECT_EQ(windows(field), (std::vector<std::pair<double, double>>{{0, 1000}, {1000, 1891000}, {1891000, forever}}));
    EXPECT_EQ(field.alarmEnd, 1891000u);
    EXPECT_EQ(field.builderAlarm, 1);
    // A line has a window for the alarm alone, lasting 3 seconds: 1000 + 3 x 90000 = 271000.
    EXPECT_EQ(windows(line), (std::vector<std::pair<double, double>>{{1000, 271000}}));
    line.alarm = 0;
    // Without the alarm no window is written at all, and the mark that the builder showed an alarm
    // is taken back.
    EXPECT_TRUE(windows(line).empty());
    EXPECT_EQ(line.builderAlarm, 0);
    // A route: normal, 3 s of alarm, normal.
    GO_TrajectoryDetector route(&e.editor);
    route.setHalfWidth(0, 1862);
    route.setHalfWidth(1, 1862);
    const std::vector<Point> r = {e.canvas.pixelsToNormalized(20, 110), e.canvas.pixelsToNormalized(160, 110)};
    ASSERT_TRUE(route.setStoredPoints(r.data(), 2));
    route.taskMask = 1;
    route.alarm = 1;
    EXPECT_EQ(windows(route), (std::vector<std::pair<double, double>>{{0, 1000}, {1000, 271000}, {271000, forever}}));
    EXPECT_EQ(route.builderAlarm, 1);
    EXPECT_TRUE(host.balanced());
}

// A field in alarm and a line with arrows over a 176 x 144 space.
std::vector<std::unique_ptr<GraphicObject>> alarmScene(FakeEditor& editor) {
    // The vector owns the objects and the editor holds raw pointers to them. The pointer is passed
    // on before the unique_ptr is moved; moving it does not change the object's address.
    std::vector<std::unique_ptr<GraphicObject>> out;
    auto field = std::make_unique<GO_AreaDetector>(&editor);
    const std::vector<PointF> sq = {{20, 20}, {80, 20}, {80, 80}, {20, 80}};
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns one.
    EXPECT_TRUE(field->setPoints(sq.data(), 4));
    field->taskMask = 1;
    field->alarm = 1;
    field->setDashed(false);
    editor.hold(field.get());
    out.push_back(std::move(field));
    auto line = std::make_unique<GO_LineDetector>(&editor);
    const std::vector<PointF> l = {{100, 40}, {160, 40}};
    EXPECT_TRUE(line->setPoints(l.data(), 2));
    line->taskMask = 1;
    line->direction = 1;
    editor.hold(line.get());
    out.push_back(std::move(line));
    auto point = std::make_unique<GO_Point>(&editor, 0xFF0F);
    const PointF at(170, 120);
    EXPECT_TRUE(point->setPoints(&at, 1));
    editor.hold(point.get());
    out.push_back(std::move(point));
    return out;
}

TEST(DetectorObjects, AlarmLooksAndArrowsInPictures) {
    const std::uint32_t active = pen("GraphicActive");
    const std::uint32_t alarmed = pen("GraphicAlarm");
    // Frame time 90000: before it the normal look, within 21 s the alarm.
    const auto before = testsupport::drawEditorBothWays(176, 144, alarmScene, 45000, 90000);
    // Both pictures share the frame time and differ in the time shown. 45000 lies before the alarm
    // begins at 90000; 100000 lies after it and well before its end at 90000 + 1890000 = 1980000.
    const auto during = testsupport::drawEditorBothWays(176, 144, alarmScene, 100000, 90000);
    ASSERT_NE(before.builder, nullptr);
    ASSERT_NE(during.builder, nullptr);
    EXPECT_TRUE(before.balanced);
    EXPECT_TRUE(during.balanced);
    testsupport::keepDrawing(*during.gdiplus, "editor_detectors", "alarm_gdiplus");
    testsupport::keepDrawing(*during.builder, "editor_detectors", "alarm_builder");
    testsupport::keepDrawing(*before.builder, "editor_detectors", "normal_builder");
    // Inside the field: its fill from the line colour with alpha 0x40.
    EXPECT_TRUE(translucent(pixelAt(*during.gdiplus, 200, 200), (alarmed & 0x00FFFFFFu) | 0x40000000u));
    // Pictures are four times the editor's size, so (200, 200) is (50, 50) in the scene, the
    // middle of the square from 20 to 80.
    EXPECT_TRUE(translucent(pixelAt(*during.builder, 200, 200), (alarmed & 0x00FFFFFFu) | 0x40000000u));
    EXPECT_TRUE(translucent(pixelAt(*before.builder, 200, 200), (active & 0x00FFFFFFu) | 0x40000000u));
    for (const auto* image : {during.gdiplus.get(), during.builder.get()}) {
        SCOPED_TRACE(image == during.gdiplus.get() ? "GDI+" : "builder");
        // Direction 1 points to the right-hand side walking from first to
        // last node: below a line drawn to the right. The arrow's tip is 2
        // units below the midpoint (130, 40), its base 2 units above.
        EXPECT_EQ(pixelAt(*image, 4 * 130, 157), active);
        // In picture pixels the arrow reaches from 4 x 38 = 152 to 4 x 42 = 168. The check above
        // at 157 is inside it, and 4 x 37 = 148 is already clear of its base.
        EXPECT_EQ(pixelAt(*image, 4 * 130, 4 * 37), 0u);
        // The reference point's crosshair in its own colour over the whole image.
        EXPECT_EQ(pixelAt(*image, 8, 4 * 120), 0xFF50237Fu);
        // The point is at (170, 120). The probe above lies on its horizontal arm near the left
        // edge; this one is on the upright arm near the bottom of the 576 pixel high picture.
        EXPECT_EQ(pixelAt(*image, 4 * 170, 570), 0xFF50237Fu);
    }
}

// ---- routes ----

// A crowd field (drawn only while shown, with a thick outline), a mask zone
// and a route with its corridor and arrows.
std::vector<std::unique_ptr<GraphicObject>> zoneScene(FakeEditor& editor, bool shown) {
    // As in the alarm scene, the returned vector owns the objects and the editor only refers to
    // them.
    std::vector<std::unique_ptr<GraphicObject>> out;
    auto crowd = std::make_unique<GO_CrowdLevelDetector>(&editor);
    const std::vector<PointF> a = {{10, 10}, {60, 10}, {60, 60}, {10, 60}};
    EXPECT_TRUE(crowd->setPoints(a.data(), 4));
    crowd->taskMask = 1;
    // The only difference between the two scenes, so any change at the crowd field's place comes
    // from this flag.
    crowd->shown = shown ? 1 : 0;
    editor.hold(crowd.get());
    out.push_back(std::move(crowd));
    auto mask = std::make_unique<GO_SensitivePolygon>(&editor, 68, true);
    const std::vector<PointF> b = {{80, 10}, {160, 10}, {120, 60}};
    EXPECT_TRUE(mask->setPoints(b.data(), 3));
    editor.hold(mask.get());
    out.push_back(std::move(mask));
    auto route = std::make_unique<GO_TrajectoryDetector>(&editor);
    route->setHalfWidth(0, 1862);  // 10 px
    route->setHalfWidth(1, 1862);
    route->direction = 1;
    route->taskMask = 1;
    // The nodes are converted with the canvas of the editor passed in, so the scene can only be
    // built once that canvas has its size.
    const std::vector<Point> r = {editor.canvas()->pixelsToNormalized(20, 110),
                                  editor.canvas()->pixelsToNormalized(160, 110)};
    EXPECT_TRUE(route->setStoredPoints(r.data(), 2));
    editor.hold(route.get());
    out.push_back(std::move(route));
    return out;
}

TEST(DetectorObjects, ZonesCrowdFieldsAndRoutesInPictures) {
    // The lambdas fix the second argument, as the drawing helper calls a scene with the editor
    // alone.
    const auto shown = testsupport::drawEditorBothWays(176, 144, [](FakeEditor& e) { return zoneScene(e, true); });
    const auto hidden = testsupport::drawEditorBothWays(176, 144, [](FakeEditor& e) { return zoneScene(e, false); });
    ASSERT_NE(shown.builder, nullptr);
    ASSERT_NE(hidden.builder, nullptr);
    EXPECT_TRUE(shown.balanced);
    testsupport::keepDrawing(*shown.gdiplus, "editor_detectors", "zones_gdiplus");
    testsupport::keepDrawing(*shown.builder, "editor_detectors", "zones_builder");
    const std::uint32_t active = pen("GraphicActive");
    const std::uint32_t motion = Style::color(*styleColorIndex("foreground", "GraphicMotion"));
    for (const auto* image : {shown.gdiplus.get(), shown.builder.get()}) {
        SCOPED_TRACE(image == shown.gdiplus.get() ? "GDI+" : "builder");
        // The crowd field: its fill with alpha 0x40 inside.
        EXPECT_TRUE(translucent(pixelAt(*image, 140, 140), (active & 0x00FFFFFFu) | 0x40000000u));
        // The mask: its fill colour with alpha 0x3F, OR-ed with 0x40.
        EXPECT_TRUE(translucent(pixelAt(*image, 480, 100), (motion & 0x00FFFFFFu) | 0x7F000000u));
        // The route's corridor 10 px each side (filled from the line colour,
        // alpha 0x40) and its arrow on the line.
        EXPECT_TRUE(translucent(pixelAt(*image, 4 * 50, 4 * 104), (active & 0x00FFFFFFu) | 0x40000000u));
        // The route runs at y = 110 and its corridor from 100 to 120. The check above at 104 is
        // inside and off the line itself, while 125 is below the border and must stay empty.
        EXPECT_EQ(pixelAt(*image, 4 * 50, 4 * 125), 0u);
    }
    // Hidden, the crowd field draws nothing.
    EXPECT_EQ(pixelAt(*hidden.gdiplus, 140, 140), 0u);
    // The position (140, 140) is (35, 35) in the scene, the middle of the crowd field, where the
    // other picture showed its fill.
    EXPECT_EQ(pixelAt(*hidden.builder, 140, 140), 0u);
}



// A route on a 704 x 576 canvas with its nodes given in pixels and its half widths in stored
// units, one width for each node. The route is declared after the editor it refers to and is thus
// destroyed first.
struct RouteSetup {
    Editor e{704, 576};
    GO_TrajectoryDetector route{&e.editor};
    RouteSetup(const std::vector<PointF>& pixels, const std::vector<std::uint32_t>& widths) {
        // The widths go in before the nodes, since the corridor is already there when
        // setStoredPoints() has taken the nodes.
        for (std::size_t i = 0; i < widths.size(); ++i) route.setHalfWidth(static_cast<int>(i), widths[i]);
        const std::vector<Point> stored = normalised(e.canvas, pixels);
        EXPECT_TRUE(route.setStoredPoints(stored.data(), static_cast<int>(stored.size())));
    }
};

TEST(RouteDetector, CorridorFromTheTrackDetector) {
    // No corridor before two nodes: hit test 65535.
    Editor e(704, 576);
    // A route without nodes has no corridor to be hit, so the test gets the value for a miss. Its
    // line width is 0.6 units at unit 4.
    GO_TrajectoryDetector lone(&e.editor);
    int inside = 0;
    EXPECT_EQ(lone.hitTest(PointF(10, 10), inside), 65535);
    EXPECT_EQ(lone.capacity(), 8);
    EXPECT_FLOAT_EQ(lone.lineWidth(), 0.6f * 4);

    RouteSetup r({{100, 300}, {600, 300}}, {931, 931});  // 20 px at 704
    ASSERT_NE(r.route.corridor(), nullptr);
    EXPECT_EQ(r.route.corridorValid, 1);
    const GO_TrajectoryArea& c = *r.route.corridor();
    // Two route nodes give four corridor nodes, one on each side of each node.
    ASSERT_EQ(c.imageCount(), 4);
    // Left border points in node order, then the right ones backwards.
    EXPECT_EQ(c.imagePoint(0).X, 100);
    EXPECT_EQ(c.imagePoint(1).X, 600);
    EXPECT_EQ(c.imagePoint(2).X, 600);
    EXPECT_EQ(c.imagePoint(3).X, 100);
    // Only the distance of 20 pixels is fixed, not which side comes first. The sum below then
    // places the two borders evenly about y = 300, as in 280 + 320 = 600.
    EXPECT_EQ(std::abs(c.imagePoint(0).Y - 300), 20);
    EXPECT_EQ(c.imagePoint(0).Y + c.imagePoint(3).Y, 600);
    // The route reports the box of its corridor, which is wider than the bare line.
    EXPECT_EQ(r.route.boundingBox().Width, c.boundingBox().Width);
    EXPECT_LE(r.route.hitTest(PointF(350, 300), inside), 4);
    // At most 8 nodes.
    std::vector<Point> nine;
    // The nine nodes, 60 pixels apart, are one more than the capacity. The refusal must leave the
    // two nodes stored before untouched.
    for (int i = 0; i < 9; ++i) nine.push_back(r.e.canvas.pixelsToNormalized(50 + 60.0f * i, 300));
    EXPECT_FALSE(r.route.setStoredPoints(nine.data(), 9));
    EXPECT_EQ(r.route.storedCount(), 2);
}

// Widths are kept by node number, so an insertion has to shift those behind it. Between 100 and
// 300 the new node gets (100 + 300) / 2 = 200, and the old second width moves to place 2.
TEST(RouteDetector, InsertedNodesTakeTheMeanWidthAndAreWritten) {
    RouteSetup r({{100, 300}, {600, 300}}, {100, 300});
    ASSERT_NE(r.route.corridor(), nullptr);
    r.route.setState(GraphicObject::kSelected);
    // The position is 2 pixels off the line, halfway between the nodes.
    EXPECT_TRUE(r.route.edit(GO_EditablePolygon::kInsertNode, 350, 302));
    ASSERT_EQ(r.route.storedCount(), 3);
    EXPECT_EQ(r.route.halfWidth(0), 100u);
    EXPECT_EQ(r.route.halfWidth(1), 200u);
    EXPECT_EQ(r.route.halfWidth(2), 300u);
    // The new node reaches the task script at once.
    ASSERT_FALSE(r.e.editor.modified.empty());
    const ScriptGeometry& m = r.e.editor.modified.back();
    EXPECT_EQ(m.type, 21);
    EXPECT_EQ(m.route.pointCount, 3);
    EXPECT_EQ(m.route.distance[1], 200);
    EXPECT_EQ(m.debounceMs, 0u);
}

TEST(RouteDetector, RefusedDeletionKeepsTheWidths) {
    RouteSetup r({{100, 300}, {600, 300}}, {3724, 5586});
    // Deleting one of two nodes would leave no route. The edit still answers true and sends a
    // modification, so the widths in that record have to be the old ones.
    r.route.setState(GraphicObject::kSelected);
    EXPECT_TRUE(r.route.edit(GO_EditablePolygon::kDeleteNode, 100, 300));
    EXPECT_EQ(r.route.storedCount(), 2);
    EXPECT_EQ(r.route.halfWidth(0), 3724u);
    EXPECT_EQ(r.route.halfWidth(1), 5586u);
    ASSERT_FALSE(r.e.editor.modified.empty());
    EXPECT_EQ(r.e.editor.modified.back().route.distance[0], 3724);
    EXPECT_EQ(r.e.editor.modified.back().route.distance[1], 5586);
    // A deletion that is allowed removes the node's width.
    RouteSetup three({{100, 300}, {350, 250}, {600, 300}}, {3724, 4655, 5586});
    // Removing the middle of three nodes closes the gap in the widths: 4655 goes, and 5586 moves
    // from place 2 to place 1.
    three.route.setState(GraphicObject::kSelected);
    EXPECT_TRUE(three.route.edit(GO_EditablePolygon::kDeleteNode, 350, 250));
    EXPECT_EQ(three.route.storedCount(), 2);
    EXPECT_EQ(three.route.halfWidth(1), 5586u);
}

TEST(RouteDetector, DraggingARightCorridorNodeSetsThatNodesWidth) {
    RouteSetup r({{100, 300}, {350, 300}, {600, 300}}, {3724, 3724, 3724});
    ASSERT_NE(r.route.corridor(), nullptr);
    const int n = 3;
    // Corridor node 2n - 1 - 1 = 4 is the right border point of route node 1.
    r.route.corridor()->setCurrentNode(2 * n - 1 - 1);
    // Corridor nodes 0 to 2 follow one border and 3 to 5 come back along the other, so node k on
    // the way back belongs to route node 5 - k. Node 4 is therefore route node 1 at (350, 300),
    // and its distance to the pointer becomes the half width.
    r.route.dragTo(350, 340);  // 40 px from the node
    EXPECT_EQ(r.route.halfWidth(1), static_cast<std::uint32_t>(r.e.canvas.pixelsToNormalizedX(40)));
    EXPECT_EQ(r.route.halfWidth(0), 3724u);
    EXPECT_EQ(r.route.halfWidth(2), 3724u);
    ASSERT_FALSE(r.e.editor.modified.empty());
    EXPECT_EQ(r.e.editor.modified.back().route.distance[1], r.route.halfWidth(1));
    // While a corridor node is current, dragging leaves the route alone.
    const PointF before = r.route.imagePoint(1);
    r.route.drag(10, 10);
    EXPECT_EQ(r.route.imagePoint(1).X, before.X);
}

TEST(RouteDetector, DrawingHoverAndRollBack) {
    RouteSetup r({{100, 300}, {400, 300}}, {931, 931});
    GO_TrajectoryDetector& route = r.route;
    // Each click while drawing appends a copy of the last node with its
    // width. Until it moves, the copy makes a segment of length 0, which the
    // track detector refuses: the node is there, the answer is false.
    EXPECT_FALSE(route.duplicateLastNode());
    // The copy is stored although the call answered false, so the return value tells of the
    // corridor and not of the node.
    EXPECT_EQ(route.storedCount(), 3);
    EXPECT_EQ(route.halfWidth(2), 931u);
    EXPECT_FALSE(route.isSimple());
    // With node 2 current the drag moves that node alone, from (400, 300) to (600, 350). The
    // current node is cleared afterwards so that the hover checks start without one.
    route.setCurrentNode(2);
    route.drag(200, 50);
    route.setCurrentNode(-1);
    EXPECT_EQ(text({route.imagePoint(2)}), text({{600, 350}}));
    EXPECT_EQ(route.corridorValid, 1);
    EXPECT_TRUE(route.isSimple());
    // Three route nodes give three corridor nodes on each border.
    EXPECT_EQ(route.corridor()->imageCount(), 6);
    // Hover: the nearer current node wins between route and corridor.
    route.setState(GraphicObject::kSelected);
    // One pixel from route node 1, while the corridor's border is 20 pixels away. The route takes
    // the node and the corridor must have none, so that a later drag has a single target.
    route.hover(PointF(401, 300));
    EXPECT_EQ(route.currentNode(), 1);
    EXPECT_EQ(route.corridor()->currentNode(), -1);
    const PointF corner = route.corridor()->imagePoint(0);
    route.hover(corner);
    EXPECT_EQ(route.currentNode(), -1);
    EXPECT_EQ(route.corridor()->currentNode(), 0);
    // Not selected: nothing is tracked.
    route.setState(GraphicObject::kNormal);
    // Cleared by hand, so that the corridor's node from the last hover cannot influence the check
    // that follows.
    route.corridor()->setCurrentNode(-1);
    route.hover(PointF(401, 300));
    EXPECT_EQ(route.currentNode(), -1);
    // An edit the track detector refuses is undone from the record kept.
    const ScriptGeometry kept = route.routeRecord();
    // Puts all three nodes on the first one. Both segments then have length 0, which gives no
    // corridor, so the update is refused and the kept record brings back nodes and corridor.
    ScriptGeometry folded = kept;
    folded.route.x[2] = folded.route.x[0];
    folded.route.y[2] = folded.route.y[0];
    folded.route.x[1] = folded.route.x[0];
    folded.route.y[1] = folded.route.y[0];
    EXPECT_FALSE(route.updateCorridor(folded));
    route.restoreFromRecord(kept);
    EXPECT_EQ(route.corridorValid, 1);
    EXPECT_EQ(text({route.imagePoint(2)}), text({{600, 350}}));
    // A clone copies direction and widths and gets a new index.
    r.e.editor.hold(&route);
    std::unique_ptr<GraphicObject> copy(route.clone());
    auto* c = dynamic_cast<GO_TrajectoryDetector*>(copy.get());
    ASSERT_NE(c, nullptr);
    // The route is held by the editor, so its own index counts as taken and the clone gets the
    // next one.
    EXPECT_EQ(c->index, route.index + 1);
    EXPECT_EQ(c->halfWidth(2), route.halfWidth(2));
    EXPECT_EQ(c->corridorValid, 1);
    EXPECT_NE(c->corridor(), nullptr);
    // The route leaves the editor before it is removed; its records still arrive, because it goes
    // on knowing its editor.
    r.e.editor.drop(&route);
    // Removed: the task withdrawn.
    route.edit(GO_EditablePolygon::kRemoved, 0, 0);
    ASSERT_FALSE(r.e.editor.deleted.empty());
    EXPECT_EQ(r.e.editor.deleted.back().kind, 21);
    EXPECT_EQ(route.index, -1);
}

// A route from (200, 300) to (500, 300) with its corridor, stored for a
// camera at zoom 100; that position.
ptzPosition placeRoute(Editor& e, GO_TrajectoryDetector& route) {
    // The reference is set before the nodes, so the stored nodes belong to this camera position.
    // Drawing with another position then projects them from here.
    ptzPosition drawnAt;
    drawnAt.zoom = 100;
    route.setPtzReference(drawnAt);
    route.setHalfWidth(0, 931);
    route.setHalfWidth(1, 931);
    const std::vector<Point> stored = normalised(e.canvas, {{200, 300}, {500, 300}});
    EXPECT_TRUE(route.setStoredPoints(stored.data(), 2));
    return drawnAt;
}

TEST(RouteDetector, CorridorFollowsTheRouteWhenTheCameraTurns) {
    Editor e(704, 576);
    GO_TrajectoryDetector route(&e.editor);
    const ptzPosition drawnAt = placeRoute(e, route);
    // Drawn at its own position, the route stays where it was stored, at x = 200. This is the
    // baseline for the turn below.
    route.draw(nullptr, nullptr, &drawnAt);
    ASSERT_NE(route.corridor(), nullptr);
    EXPECT_EQ(route.corridor()->imagePoint(0).X, 200);
    // Panned by 5 degrees the route is shown further right; its corridor,
    // hit test and bounding box go with it.
    ptzPosition turned = drawnAt;
    turned.pan = 500;
    route.draw(nullptr, nullptr, &turned);
    // The nodes as projected for the turned camera. They are the reference for the corridor
    // checks, so no exact projection result has to be written down here.
    const PointF a = route.imagePoint(0), b = route.imagePoint(1);
    ASSERT_GT(a.X, 250);
    const GO_TrajectoryArea& c = *route.corridor();
    ASSERT_EQ(c.imageCount(), 4);
    // The corridor runs out along one border and back along the other, so its nodes 0 and 3 belong
    // to route node a and 1 and 2 to node b.
    EXPECT_NEAR(c.imagePoint(0).X, a.X, 1);
    EXPECT_NEAR(c.imagePoint(1).X, b.X, 1);
    EXPECT_NEAR(c.imagePoint(2).X, b.X, 1);
    EXPECT_NEAR(c.imagePoint(3).X, a.X, 1);
    int inside = 0;
    EXPECT_LE(route.hitTest(PointF(b.X - 10, b.Y), inside), 4);
    EXPECT_EQ(route.boundingBox().X, c.boundingBox().X);
    EXPECT_GE(route.boundingBox().X + route.boundingBox().Width, static_cast<int>(b.X));
}

TEST(RouteDetector, ANodeInsertedWhileTheCameraIsTurnedStaysWhereItWasPut) {
    Editor e(704, 576);
    GO_TrajectoryDetector route(&e.editor);
    const ptzPosition drawnAt = placeRoute(e, route);
    // Pan and tilt both change, so a new node stored without converting back to the route's own
    // position would be off in both directions.
    ptzPosition turned = drawnAt;
    turned.pan = 500;
    turned.tilt = 300;
    route.draw(nullptr, nullptr, &turned);
    route.setState(GraphicObject::kSelected);
    const PointF a = route.imagePoint(0), b = route.imagePoint(1);
    // The position is the midpoint of the nodes as shown, not as stored, because edits arrive in
    // the coordinates of the current view.
    ASSERT_TRUE(route.edit(GO_EditablePolygon::kInsertNode, (a.X + b.X) / 2, (a.Y + b.Y) / 2));
    ASSERT_EQ(route.storedCount(), 3);
    // Noted before the empty drag below, which moves nothing but projects the stored nodes anew.
    const PointF put = route.imagePoint(1);
    // The next gesture projects the stored nodes again: the new one is
    // stored for the route's own position, so it stays.
    route.drag(0, 0);
    EXPECT_NEAR(route.imagePoint(1).X, put.X, 1);
    EXPECT_NEAR(route.imagePoint(1).Y, put.Y, 1);
}

TEST(RouteDetector, ACopyMadeWhileTheCameraIsTurnedStartsWhereTheOriginalIsShown) {
    Editor e(704, 576);
    ptzPosition drawnAt;
    drawnAt.zoom = 100;
    ptzPosition turned = drawnAt;
    turned.pan = 500;
    GO_TrajectoryDetector route(&e.editor);
    route.setHalfWidth(0, 931);
    route.setHalfWidth(1, 931);
    GO_AreaDetector field(&e.editor);
    // The same steps run for a route, which has a corridor to carry along, and for a plain field.
    for (GO_DetectorBase* original : {static_cast<GO_DetectorBase*>(&route), static_cast<GO_DetectorBase*>(&field)}) {
        SCOPED_TRACE(original->kind);
        original->setPtzReference(drawnAt);
        const std::vector<Point> stored = normalised(e.canvas, {{200, 300}, {500, 300}, {350, 400}});
        // The route takes the first two points and the field all three, as a field needs three for
        // an area.
        ASSERT_TRUE(original->setStoredPoints(stored.data(), original == &route ? 2 : 3));
        // The turned view must be drawn before cloning, because the copy takes over the nodes as
        // last projected.
        original->draw(nullptr, nullptr, &turned);
        // A copy has no camera position of its own: it takes the nodes as
        // they are shown.
        std::unique_ptr<GraphicObject> copy(original->clone());
        auto* shape = dynamic_cast<GO_DetectorBase*>(copy.get());
        ASSERT_NE(shape, nullptr);
        EXPECT_FALSE(shape->hasPtzReference());
        shape->edit(GO_EditablePolygon::kCreated, -1, -1);
        // The copy has no reference, so drawing it with the turned position must not shift it a
        // second time.
        shape->draw(nullptr, nullptr, &turned);
        EXPECT_NEAR(shape->imagePoint(0).X, original->imagePoint(0).X, 1);
        EXPECT_NEAR(shape->imagePoint(1).X, original->imagePoint(1).X, 1);
    }
}

// ---- counter displays ----

TEST(CounterDisplay, LayoutTextAndDrag) {
    // The style table is shared by all tests, so the font slot is saved here and put back at the
    // end. Size 5 is a percentage of the picture height: 288 / 100 x 5 = 14.4.
    const StyleFontSpec saved = Style::fontSlot(8).spec;
    Style::fontSlot(8).set(5, "", 400);
    Editor e(352, 288);
    GO_CounterDisplay counter(&e.canvas, 40, 30, 2, "People");
    counter.attach(&e.editor);
    EXPECT_FLOAT_EQ(counter.fontSize(), 14.4f);
    ASSERT_EQ(counter.imageCount(), 4);
    // The width follows from the caption and the font size: 20 x 14.4 / 3 = 96. The height is the
    // font size plus 2.
    EXPECT_FLOAT_EQ(counter.imagePoint(1).X - counter.imagePoint(0).X, 96.0f);
    EXPECT_NEAR(counter.imagePoint(3).Y - counter.imagePoint(0).Y, 16.4f, 1e-5);
    EXPECT_EQ(counter.text(), u"People");
    // Zero is a value like any other and is shown; before the first setValue() the text is the
    // caption alone.
    counter.setValue(0);
    EXPECT_EQ(counter.text(), u"People 0");
    counter.setValue(12345);
    counter.draw(nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(counter.imagePoint(1).X - counter.imagePoint(0).X, 96.0f);  // not wider for the value
    EXPECT_EQ(counter.editCapabilities(-1, -1), 0u);
    // Far to the left: the box stops 12 px beyond the edge, and the record
    // holds position 0, not a wrapped negative value.
    counter.drag(-1000, 0);
    // The drag by -1000 would put the box far outside. It stops at -12, and a negative left edge
    // is written to the record as 0, while the untouched top stays at 30.
    EXPECT_EQ(counter.boundingBox().X, -12);
    ASSERT_FALSE(e.editor.modified.empty());
    const ScriptGeometry& m = e.editor.modified.back();
    EXPECT_EQ(m.type, 38);
    EXPECT_EQ(m.id, 3);
    EXPECT_EQ(m.counter.topLeftX, 0);
    EXPECT_EQ(m.counter.topLeftY, 30);
    counter.drag(2000, 2000);
    // On the other side the box may also reach 12 pixels past the edge: 352 + 12 = 364, which puts
    // its left edge at 364 - 96 = 268.
    EXPECT_EQ(counter.boundingBox().X + counter.boundingBox().Width, 352 + 12);
    EXPECT_LE(counter.boundingBox().Y + counter.boundingBox().Height, 288 + 12);
    EXPECT_GE(counter.boundingBox().Y + counter.boundingBox().Height, 288 + 12 - 1);  // a fractional height
    EXPECT_EQ(e.editor.modified.back().counter.topLeftX, static_cast<int>(counter.imagePoint(0).X));
    Style::fontSlot(8).spec = saved;
}

TEST(CounterDisplay, TextNodeThroughTheBuilder) {
    const StyleFontSpec saved = Style::fontSlot(8).spec;
    Style::fontSlot(8).set(5, "", 400);
    sgtest::RecordingHost host;
    host.offerAll();
    SGBuilderProxy proxy;
    ASSERT_TRUE(proxy.bind(&host));
    Editor e(176, 144);
    GO_CounterDisplay counter(&e.canvas, 20, 20, 0, "MMMM");
    // Set before drawing, so that the text node carries the caption, a space and the value.
    counter.setValue(88);
    proxy.beginGroup();
    counter.draw(nullptr, &proxy, nullptr);
    SG::Node* root = nullptr;
    proxy.endGroup(&root);
    // Maximum, minimum and font size in that order, the text, placed at node 0.
    EXPECT_EQ(host.ops(), (std::vector<int>{3, 38, 37, 14, 24, 6, 4, 5}));
    // Asserted first, because the lines below index into the recorded calls. The font size
    // expected there is 5 percent of the height 144, that is 7.2.
    ASSERT_EQ(host.callsOf(24).size(), 1u);
    EXPECT_EQ(host.callsOf(24)[0].text, u"MMMM 88");
    EXPECT_FLOAT_EQ(static_cast<float>(host.callsOf(14)[0].numbers[0]), 144 / 100.0f * 5);
    EXPECT_EQ(host.callsOf(38)[0].numbers[0], 1000);
    // The root must be released before the balance is checked, or its reference would still be
    // open.
    releaseNode(root);
    EXPECT_TRUE(host.balanced());
    Style::fontSlot(8).spec = saved;
}

TEST(CounterDisplay, DrawnBothWays) {
    const StyleFontSpec saved = Style::fontSlot(8).spec;
    Style::fontSlot(8).set(5, "", 400);
    const auto pictures = testsupport::drawEditorBothWays(176, 144, [](FakeEditor& editor) {
        std::vector<std::unique_ptr<GraphicObject>> out;
        auto counter = std::make_unique<GO_CounterDisplay>(editor.canvas(), 20, 20, 0, "MMMM");
        counter->attach(&editor);
        counter->setValue(88);
        // Selection gives the box its shade, the only part of the counter that can be looked for
        // in the builder's picture.
        counter->setState(GraphicObject::kSelected);
        editor.hold(counter.get());
        out.push_back(std::move(counter));
        return out;
    });
    ASSERT_NE(pictures.builder, nullptr);
    EXPECT_TRUE(pictures.balanced);
    testsupport::keepDrawing(*pictures.gdiplus, "editor_detectors", "counter_gdiplus");
    testsupport::keepDrawing(*pictures.builder, "editor_detectors", "counter_builder");
    // GDI+: the text inside the box (font 7.2 px from (20, 20)) in colour
    // 65. The builder: the selected box's shade (the test host renders no
    // text; the text node is checked by its calls).
    int inked = 0;
    // Scans scene rows 21 to 27 and columns 21 to 55, inside the box that starts at (20, 20). A
    // minimum number of pixels in the exact colour is asked for, since glyph edges are blended and
    // shapes depend on the font.
    for (int y = 4 * 21; y < 4 * 27; ++y)
        for (int x = 4 * 21; x < 4 * 55; ++x) inked += pixelAt(*pictures.gdiplus, x, y) == Style::color(65) ? 1 : 0;
    EXPECT_GT(inked, 100);
    EXPECT_EQ(pixelAt(*pictures.builder, 4 * 40, 4 * 24), 0x80000000u);
    EXPECT_EQ(pixelAt(*pictures.builder, 4 * 70, 4 * 24), 0u);  // the box ends at 20 + trunc(16 x 7.2 / 3) = 58
    // The position (600, 500) is (150, 125) in the scene, far from the counter, so neither back
    // end may have painted there.
    EXPECT_EQ(pixelAt(*pictures.gdiplus, 600, 500), 0u);
    EXPECT_EQ(pixelAt(*pictures.builder, 600, 500), 0u);
    Style::fontSlot(8).spec = saved;
}

}  // namespace
