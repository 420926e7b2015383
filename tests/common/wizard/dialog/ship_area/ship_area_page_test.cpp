/*
 * Tests the page that sets the ship area, following the data between the page's buttons, the
 * graphic editor and the configuration record. A preset or a removal changes the record and the
 * editor's polygon; an edited polygon comes back through changed(), which converts its nodes to
 * units and stores them if something differs. The owner's log counts the resulting notices, so
 * tests clear it just before the step they measure. The fixture joins the page to the editor
 * through activate(true), and storing edits needs that link. The last test compares layout and
 * button colours on window snapshots.
 */
#include "common/wizard/dialog/ship_area/ship_area_page.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/editor/graphic/editor/graphic_editor.h"
#include "common/overlay/canvas/canvas.h"
#include "common/ui/style/style.h"
#include "common/ui/style/style_testing.h"
#include "common/wizard/dialog/mob/main_menu_mob.h"
#include "platform/win32/ui/input_testing.h"
#include "platform/win32/ui/screen/screen_testing.h"
#include "platform/win32/ui/window_testing.h"
#include "support/drawing.h"
#include "support/host_dialog.h"
#include "support/mob_editor.h"
#include "support/setup_windows.h"

namespace {

using Gdiplus::PointF;
using plat::win32::testing::pumpUntilIdle;
using Log = std::vector<std::string>;

constexpr UINT kHostTemplate = 4812;
// The record's format and the canvas both get this size, so expected values may be computed from
// either. One test shrinks the canvas to tell the two apart.
constexpr int kWidth = 704;
constexpr int kHeight = 576;

using EditorSide = testsupport::RecordOwner;

struct Point {
    std::uint16_t x, y;
    // Lets whole outlines be compared as vectors, corner by corner and in order.
    bool operator==(const Point&) const = default;
};

class ShipAreaPageTest : public ::testing::Test {
protected:
    // The model gets its canvas and editor before the page is activated, because activation
    // attaches to the editor found there. The log is cleared last, so that notices from the setup
    // do not count in a test.
    void SetUp() override {
        ASSERT_TRUE(testsupport::loadDataStyle());
        host = testsupport::makeHostDialog(kHostTemplate, 210, 340);
        ASSERT_TRUE(host);
        host->SetWindowPos(nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        tabs.place(host.get());
        tabs.show(true);

        model.setAlgorithm(MainMenuMOB::kMobAlgorithm);
        model.record().format.width = kWidth;
        model.record().format.height = kHeight;
        model.canvas = &canvas;
        model.planes[0] = &editor;
        canvas.setOutputSize(kWidth, kHeight);
        canvas.setDisplayFlags(GraphicEditorBase::kItemsDisplay | GraphicEditorBase::kMaskDisplay);
        editor.setOwner(&side);

        page = new CManOverboardSettingsDialog(&tabs, &model);
        ASSERT_TRUE(page->create());
        page->ShowWindow(SW_SHOW);
        page->activate(true);
        ownerLog.clear();
    }
    // The page goes first, while the editor and canvas it is joined to still exist; it is null if
    // SetUp stopped early. The canvas and the model then drop their pointers before the host is
    // destroyed.
    void TearDown() override {
        if (page != nullptr) page->DestroyWindow();
        canvas.setPlane(1, nullptr);
        model.planes[0] = nullptr;
        model.canvas = nullptr;
        host->DestroyWindow();
        host.reset();
        pumpUntilIdle();
        styleTesting::resetStyle();
    }

    ShipArea& area() { return model.record().tag89; }
    // Copies the stored corners, so a result taken before an edit can be compared afterwards. The
    // second bound keeps the index inside the array even if the stored count is too large.
    std::vector<Point> points() {
        std::vector<Point> out;
        for (std::uint32_t i = 0; i < area().pointCount() && i < ShipArea::maxPoints; ++i)
            out.push_back({area().points[i].x, area().points[i].y});
        return out;
    }
    // Counts the notices that reached the model's owner, the sign that a change was reported.
    int changes() const { return static_cast<int>(std::count(ownerLog.begin(), ownerLog.end(), "editor callback")); }
    // Looked up on each call, because removing the area deletes the polygon; null then means that
    // the editor has none.
    GO_DetectorBase* object() { return editor.findObjectByKind(objectKind::kShipArea, 1); }
    // Sends the notice straight to the page, without pointer input or a check that the button is
    // enabled.
    void click(mui::Button& button) {
        page->SendMessage(WM_COMMAND, MAKEWPARAM(button.tabOrder, BN_CLICKED),
                          reinterpret_cast<LPARAM>(button.m_hWnd));
    }
    bool enabled(const mui::Button& b) const { return b.IsWindowEnabled() != FALSE; }
    void send(unsigned message, float x, float y) { editor.onMessage(message, 0, 0, PointF(x, y)); }

    Log ownerLog;
    testsupport::LoggingOwner owner{&ownerLog};
    // Holds raw pointers to canvas and editor, which are declared after it and so are destroyed
    // earlier. TearDown clears both pointers for that reason.
    MainMenuMOB model{&owner, nullptr, nullptr};
    Canvas canvas{nullptr, nullptr};
    // The editor's owner outlives the editor, which tells it that it goes.
    EditorSide side{&model.record()};
    GraphicEditor editor;
    std::unique_ptr<mui::Dialog> host;
    mui::TabControl tabs;
    CManOverboardSettingsDialog* page = nullptr;
};

// 0x8000 is the full width or height of the picture, so 0x4000 is the middle: the left half spans
// 0 to 0x4000 across and the full height.
const std::vector<Point> kLeft = {{0, 0}, {0x4000, 0}, {0x4000, 0x8000}, {0, 0x8000}};
const std::vector<Point> kRight = {{0x4000, 0}, {0x8000, 0}, {0x8000, 0x8000}, {0x4000, 0x8000}};

TEST_F(ShipAreaPageTest, ActivationJoinsTheEditorAndSetsButtonsHelpAndToolMode) {
    EXPECT_EQ(page->attachedEditor(), &editor);
    EXPECT_EQ(editor.listener(), page);
    EXPECT_EQ(editor.toolMode(), CManOverboardSettingsDialog::kToolMode);
    EXPECT_EQ(canvas.plane(1), &editor);
    EXPECT_EQ(std::u16string(model.helpTarget.topic.c_str()), u"Step1_ship_area_tab.html");
    EXPECT_FALSE(enabled(page->removeButton));
    EXPECT_TRUE(enabled(page->leftButton));
    EXPECT_TRUE(enabled(page->rightButton));
    // Switching off breaks the link on both sides: the page forgets the editor and the editor
    // forgets its listener.
    page->activate(false);
    EXPECT_EQ(page->attachedEditor(), nullptr);
    EXPECT_EQ(editor.listener(), nullptr);
    // With a ship area present the buttons turn round.
    area().flag0 = true;
    page->activate(true);
    EXPECT_TRUE(enabled(page->removeButton));
    EXPECT_FALSE(enabled(page->leftButton));
    EXPECT_FALSE(enabled(page->rightButton));
}

TEST_F(ShipAreaPageTest, PresetsWriteTheHalfOnlyWithoutAShipArea) {
    struct Case {
        const char* name;
        mui::Button CManOverboardSettingsDialog::*button;
        std::vector<Point> expected;
    };
    const Case cases[] = {{"Left", &CManOverboardSettingsDialog::leftButton, kLeft},
                          {"Right", &CManOverboardSettingsDialog::rightButton, kRight}};
    for (const Case& c : cases) {
        // Takes the record and the editor back to having no area. The flag alone would leave the
        // previous case's polygon in the editor.
        area().flag0 = false;
        editor.updateShipArea(area());
        model.record().setOption(CManOverboardSettingsDialog::kShipAreaOption, false);
        ownerLog.clear();
        click(page->*c.button);
        EXPECT_TRUE(area().flag0) << c.name;
        EXPECT_EQ(area().pointCountMinus3, 1) << c.name;
        EXPECT_EQ(points(), c.expected) << c.name;
        EXPECT_TRUE(model.record().getOption(CManOverboardSettingsDialog::kShipAreaOption)) << c.name;
        EXPECT_EQ(changes(), 1) << c.name;
        ASSERT_NE(object(), nullptr) << c.name;
        EXPECT_EQ(object()->imageCount(), 4) << c.name;
        EXPECT_FALSE(enabled(page->leftButton)) << c.name;
        EXPECT_FALSE(enabled(page->rightButton)) << c.name;
        EXPECT_TRUE(enabled(page->removeButton)) << c.name;
        // A second preset changes nothing.
        ownerLog.clear();
        page->onLeft();
        // The area from the click is present, so neither call has an effect. In the Left case this
        // one would otherwise have replaced the left half with the right.
        page->onRight();
        EXPECT_EQ(points(), c.expected) << c.name;
        EXPECT_EQ(changes(), 0) << c.name;
    }
}

TEST_F(ShipAreaPageTest, APresetWithoutAnEditorIsStoredToo) {
    // With no editor attached, the preset writes the outline, the flag and the option directly to
    // the record.
    page->activate(false);
    model.record().setOption(CManOverboardSettingsDialog::kShipAreaOption, false);
    page->onRight();
    EXPECT_TRUE(area().flag0);
    EXPECT_EQ(points(), kRight);
    EXPECT_TRUE(model.record().getOption(CManOverboardSettingsDialog::kShipAreaOption));
    EXPECT_EQ(changes(), 0) << "the model hears of it through the editor";
}

TEST_F(ShipAreaPageTest, RemoveClearsThePresentFlagAndKeepsThePoints) {
    // No area is present yet, so this must pass without a notice.
    page->onRemove();
    EXPECT_EQ(changes(), 0) << "nothing to remove";
    page->onLeft();
    ownerLog.clear();
    click(page->removeButton);
    // Presence is held in flag0 alone. The points and their count stay in the record, so a reader
    // must test the flag before using them.
    EXPECT_FALSE(area().flag0);
    EXPECT_EQ(area().pointCountMinus3, 1);
    EXPECT_EQ(points(), kLeft);
    EXPECT_EQ(object(), nullptr);
    EXPECT_EQ(changes(), 1);
    EXPECT_TRUE(enabled(page->leftButton));
    EXPECT_FALSE(enabled(page->removeButton));
    // An editor that drops the polygon by itself clears the flag as well.
    page->onRight();
    // The polygon is deleted without going through the page. The page learns of it in changed(),
    // finds no object and clears the flag; a repeated notice finds it already clear.
    editor.deleteObjectsOfKind(objectKind::kShipArea);
    ownerLog.clear();
    page->changed(&editor);
    EXPECT_FALSE(area().flag0);
    EXPECT_EQ(changes(), 1);
    page->changed(&editor);
    EXPECT_EQ(changes(), 1) << "no second change";
}

// A node is rounded to a whole pixel, kept within the frame and scaled so that the full size is
// 32768. For 100: 100 * 32768 / 704 = 4654.5, stored as 4655, and 100 * 32768 / 576 = 5688.9,
// stored as 5689. 99.6 and 100.4 both round to 100 and give the same units. 703 is inside the
// width but past the height of 576, so only y ends at 32768.
TEST_F(ShipAreaPageTest, NodesBecomeUnitsOfTheAnalysisImage) {
    page->onLeft();
    struct Case {
        float pixel;
        std::uint16_t x;
        std::uint16_t y;
    };
    const Case cases[] = {{-3.f, 0, 0},          {0.f, 0, 0},           {1.f, 47, 57},
                          {100.f, 4655, 5689},  {352.f, 16384, 20025}, {703.f, 32721, 32768},
                          {800.f, 32768, 32768}, {99.6f, 4655, 5689},   {100.4f, 4655, 5689}};
    for (const Case& c : cases) {
        // Only the first node varies; the other three stay fixed, so points()[0] shows the
        // conversion alone.
        const PointF nodes[4] = {{c.pixel, c.pixel}, {400, 10}, {400, 300}, {10, 300}};
        ASSERT_TRUE(object()->setPoints(nodes, 4));
        page->changed(&editor);
        EXPECT_EQ(points()[0], (Point{c.x, c.y})) << c.pixel;
    }
}

TEST_F(ShipAreaPageTest, TheEditorsFrameDecidesTheUnits) {
    // The stream's frame (the canvas) is smaller than the record's format.
    canvas.setOutputSize(176, 144);
    page->onLeft();
    // (88, 72) is the middle of a 176 x 144 frame and must give 16384 on both axes. Scaled by the
    // record's width of 704 it would give 4096 across.
    const PointF nodes[4] = {{88, 72}, {176, 0}, {176, 144}, {0, 144}};
    ASSERT_TRUE(object()->setPoints(nodes, 4));
    page->changed(&editor);
    EXPECT_EQ(points(), (std::vector<Point>{{16384, 16384}, {32768, 0}, {32768, 32768}, {0, 32768}}));
}

TEST_F(ShipAreaPageTest, PointCountFollowsTheNodesWithinItsRange) {
    page->onLeft();
    struct Case {
        int nodes;
        int code;
        int changes;
    };
    // Fewer than 3 nodes are no area yet; more than 35 keep the first 35.
    const Case cases[] = {{5, 2, 1}, {3, 0, 1}, {2, 0, 0}, {35, 32, 1}, {40, 32, 1}, {40, 32, 0}};
    // The cases build on one another. Two nodes store nothing, so code 0 is still that of the
    // three before. Going from 35 to 40 nodes keeps code 32 but moves the points, hence one
    // notice; the same 40 again change nothing.
    for (const Case& c : cases) {
        std::vector<PointF> nodes;
        for (int i = 0; i < c.nodes; ++i) {
            // A convex outline: points on a circle.
            const double a = 6.283185307179586 * i / c.nodes;
            // The circle has radius 200 around (352, 288), so its nodes stay inside the 704 x 576
            // frame and are not cut off at an edge.
            nodes.push_back(PointF(static_cast<float>(352 + 200 * std::cos(a)), static_cast<float>(288 + 200 * std::sin(a))));
        }
        // The capacity is raised first so that the polygon accepts 40 nodes, more than the record
        // keeps.
        object()->setCapacity(GO_Polygon::kMaxPoints);
        ASSERT_TRUE(object()->setPoints(nodes.data(), c.nodes)) << c.nodes;
        ownerLog.clear();
        page->changed(&editor);
        EXPECT_EQ(area().pointCountMinus3, c.code) << c.nodes;
        EXPECT_EQ(changes(), c.changes) << c.nodes;
        EXPECT_TRUE(area().flag0) << c.nodes;
    }
    // The 35 points are those of the first 35 nodes.
    EXPECT_EQ(points()[34].x, model.record().format.toUnitX(static_cast<int>(std::trunc(object()->imagePoint(34).X + 0.5f))));
}

TEST_F(ShipAreaPageTest, MovingOneNodeChangesThatPointWithOneNotice) {
    page->onLeft();
    const std::vector<Point> before = points();
    editor.setToolMode(CManOverboardSettingsDialog::kToolMode);
    // The node is dragged on a selected polygon, with the tool mode set just before.
    ASSERT_TRUE(editor.selectObject(objectKind::kShipArea, 1));
    // Node 1 of the left half sits at (352, 0); taken a pixel below, it goes
    // to (300, 100).
    const PointF node = object()->imagePoint(1);
    ownerLog.clear();
    send(WM_MOUSEMOVE, node.X, node.Y + 1);
    send(WM_LBUTTONDOWN, node.X, node.Y + 1);
    // Moves with the button down cause no notice of their own; the whole drag must count as one
    // change, whatever the number of steps.
    send(WM_MOUSEMOVE, 320, 60);
    send(WM_MOUSEMOVE, 300, 101);
    send(WM_LBUTTONUP, 300, 101);
    EXPECT_EQ(changes(), 1);
    std::vector<Point> expected = before;
    // The node was taken one pixel below its position and keeps that offset, so releasing at y 101
    // puts it at y 100.
    expected[1] = {static_cast<std::uint16_t>(model.record().format.toUnitX(300)),
                   static_cast<std::uint16_t>(model.record().format.toUnitY(100))};
    EXPECT_EQ(points(), expected);
}

TEST_F(ShipAreaPageTest, NothingIsStoredWhileBusyOrWithoutAnEditor) {
    page->onLeft();
    const PointF nodes[4] = {{10, 10}, {400, 10}, {400, 300}, {10, 300}};
    ASSERT_TRUE(object()->setPoints(nodes, 4));
    // The moved nodes wait in the editor, so a store that slipped through would show as points
    // other than kLeft.
    page->busy = 1;
    ownerLog.clear();
    page->changed(&editor);
    EXPECT_EQ(points(), kLeft);
    page->busy = 0;
    page->activate(false);
    page->changed(&editor);
    // Asking for a sync directly must not store either while the page is detached.
    page->syncShipArea(true);
    EXPECT_EQ(points(), kLeft);
    EXPECT_EQ(changes(), 0);
    // The editor letting go of its listener detaches the page.
    page->activate(true);
    editor.clearHoverObject(nullptr);
    EXPECT_EQ(page->attachedEditor(), nullptr);
}

std::uint32_t pixel(cairo_surface_t* s, int x, int y) {
    // Cairo may hold drawing back, so the surface is flushed before its memory is read. The stride
    // is in bytes, which is why the row is found on the byte pointer before the cast to 32-bit
    // pixels.
    cairo_surface_flush(s);
    const unsigned char* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
    return reinterpret_cast<const std::uint32_t*>(row)[x];
}

TEST_F(ShipAreaPageTest, ThePageShowsItsHeaderTextAndButtons) {
    ASSERT_NE(page->title, nullptr);
    EXPECT_EQ(page->title->title.text, u"Draw the ship area");
    EXPECT_EQ(page->title->description.text,
              u"Mark the ship area with the yellow field. Follow the ship outline as close as possible.");
    EXPECT_EQ(page->hint.text, u"Preselect the ship area side.");
    RECT header{};
    page->title->GetWindowRect(&header);
    page->ScreenToClient(&header);
    // Text below the header, the side buttons below it, Remove in the
    // right column below them.
    EXPECT_GE(page->hint.rect.top, header.bottom);
    // Checks are made against the neighbouring control's edge plus a gap in dialog units, not
    // against fixed pixels, so they hold when the header's height changes.
    EXPECT_GE(page->leftButton.rect.top, page->hint.rect.bottom + mui::units(1.5));
    EXPECT_EQ(page->rightButton.rect.top, page->leftButton.rect.top);
    EXPECT_GT(page->rightButton.rect.left, page->leftButton.rect.right);
    EXPECT_GE(page->removeButton.rect.top, page->leftButton.rect.bottom + mui::units(1.5));
    EXPECT_GE(page->removeButton.rect.left, page->rightButton.rect.left - mui::units(1));

    // The colour of the button's frame: the first pixel of its middle row
    // that is not the page's white.
    auto probe = [&](const mui::Button& b, cairo_surface_t* s) {
        const int y = (b.rect.top + b.rect.bottom) / 2;
        for (int x = b.rect.left; x < b.rect.right; ++x)
            if (pixel(s, x, y) != 0xFFFFFFFFu) return pixel(s, x, y);
        // Reached when the whole row is white, meaning that no frame was drawn.
        return 0xFFFFFFFFu;
    };
    // Painting is completed before each snapshot, so that the picture shows the current button
    // states.
    plat::win32::testing::Screen::paintAll();
    auto before = plat::win32::testing::Screen::snapshotWindow(page->m_hWnd, false);
    page->onLeft();
    plat::win32::testing::Screen::paintAll();
    auto after = plat::win32::testing::Screen::snapshotWindow(page->m_hWnd, false);
    testsupport::keepDrawing(after.get(), "ship_area", "ship_area_page");
    // Enabled and disabled buttons are drawn differently, and they swap.
    EXPECT_NE(probe(page->leftButton, before.get()), probe(page->removeButton, before.get()));
    // Crosswise comparison: the enabled Left before the preset must match the enabled Remove after
    // it, and the next line does the same for the disabled look.
    EXPECT_EQ(probe(page->leftButton, before.get()), probe(page->removeButton, after.get()));
    EXPECT_EQ(probe(page->removeButton, before.get()), probe(page->leftButton, after.get()));
}

}  // namespace
