// The calibration editor: construction and reset, the commands and their
// limits, the menu, the camera state, and the import and export of the
// element block and list.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "common/calib3d/angle/calibration_angle.h"
#include "common/calib3d/cube/reference_cube.h"
#include "common/calib3d/grid/ground_grid.h"
#include "common/calib3d/horizon/horizon.h"
#include "common/calib3d/line/calibration_line.h"
#include "editor_scene.h"
#include "platform/win32/ui/menu_testing.h"
#include "support/plain_window.h"

using calib3d::Vec2;

namespace {

TEST(CalibrationEditor, ConstructionAndReset) {
    if (!Style::initialized()) Style::setBackgroundColor(0xFFFFFF);
    // Declared before the editor, which is given its address, so that it is destroyed after the
    // editor.
    ConfigDataBase config;
    SimpleCalibEditor editor(&config);
    const SimpleCalibEditor::CameraValues c = editor.camera();
    EXPECT_EQ(c.focal, 200.0);
    EXPECT_NEAR(c.aspect, 1.0909, 1e-9);
    EXPECT_NEAR(c.tilt, 45.0, 1e-4);
    EXPECT_NEAR(c.roll, 0.0, 1e-6);
    EXPECT_NEAR(c.height, 10.0, 1e-4);
    // 24 is 0x18, bits 3 and 4. The cubes' bit, 0x02, is not set, so a new editor starts without
    // them.
    EXPECT_EQ(editor.visibleKinds(), 24u);
    EXPECT_EQ(editor.activeKinds(), 24u);
    EXPECT_EQ(editor.listMode(), 2);
    EXPECT_FALSE(editor.modified());
    EXPECT_EQ(editor.size(), 1.0f);
    EXPECT_EQ(editor.cube(0)->position().x, 0.5f);
    EXPECT_EQ(editor.cube(1)->position().y, -2.5f);
    EXPECT_EQ(editor.cube(1)->edge(), 2.0f);
    EXPECT_EQ(editor.cube(0)->lineWidth(), 0.5f);
    EXPECT_EQ(editor.grid()->axisU().x, 7.5f);
    EXPECT_EQ(editor.grid()->lineWidth(), 0.7f);
    EXPECT_EQ(editor.grid()->colour(), 0xFF005691u);
    EXPECT_TRUE(editor.grid()->hasFlag(O3D::kHidden));
    EXPECT_EQ(editor.horizon()->parent(), &editor);
    EXPECT_EQ(editor.cube(0)->parent(), editor.grid());
    EXPECT_EQ(editor.fitter().epsilon, 1e-5);
    EXPECT_EQ(editor.fitter().stepbound, 1000.0);
    EXPECT_EQ(editor.fitter().maxcall, 100);
    EXPECT_EQ(editor.fitter().ftol, 1e-14);

    // Fixed parameters keep their values through a reset.
    editor.setParameterFixed(SimpleCalibEditor::kFocal, true, true);
    editor.setFocalLength(640.0);
    editor.setTiltRoll(30.0, 5.0);
    editor.reset();
    EXPECT_EQ(editor.camera().focal, 640.0);
    EXPECT_NEAR(editor.camera().tilt, 45.0, 1e-4);
    EXPECT_TRUE(editor.isParameterFixed(SimpleCalibEditor::kFocal));
    // The fixed mark is passed on to the cubes and the grid. CubeScene's corner drags show why:
    // the mark decides which parameter a drag changes.
    EXPECT_TRUE(editor.cube(1)->fixedParameter(SimpleCalibEditor::kFocal));
    EXPECT_TRUE(editor.grid()->fixedParameter(SimpleCalibEditor::kFocal));
    // With the last argument false the parameter is not reported as fixed, yet the reset below
    // still keeps the tilt at 30 while the roll goes back to 0.
    editor.setParameterFixed(SimpleCalibEditor::kTilt, true, false);
    EXPECT_FALSE(editor.isParameterFixed(SimpleCalibEditor::kTilt));
    editor.setTiltRoll(30.0, 5.0);
    editor.reset();
    EXPECT_NEAR(editor.camera().tilt, 30.0, 1e-4);
    EXPECT_NEAR(editor.camera().roll, 0.0, 1e-4);
}

TEST_F(EditorScene, LensDataOfTheConfiguration) {
    EXPECT_EQ(editor.principalX(), 352.0f);  // the picture's centre when attached
    EXPECT_EQ(editor.principalY(), 288.0f);
    // The lens record counts only while option 76 is on. Switching it off further down brings the
    // coefficients back to 0 although the record still holds its numbers.
    config.setOption(76, true);
    KIVConfigTag76& lens = config.tag76;
    lens.flag3 = true;
    lens.value0 = 6400;  // a 4:3 sensor, micrometres
    lens.value1 = 4800;
    lens.flag4 = true;
    lens.value2 = 4000;
    lens.flag5 = true;
    // Lens coefficients are integers in units of 1/65536: 32768 gives 0.5 and -65536 gives -1.
    lens.value3 = 32768;
    lens.value4 = -65536;
    editor.reset();
    EXPECT_NEAR(editor.camera().aspect, 576.0 / 704.0 * 4.0 / 3.0, 1e-9);
    // The computed aspect is 1.090909..., the value without lens data is 1.0909 itself. That is
    // why this check is looser than the one after the sensor size is cleared.
    EXPECT_NEAR(editor.camera().aspect, 1.0909, 1e-4);
    EXPECT_EQ(editor.camera().focal, 440.0);  // 4000 x 704 / 6400
    float a = 0, b = 0;
    editor.lensCoefficients(a, b);
    EXPECT_EQ(a, 0.5f);
    EXPECT_EQ(b, -1.0f);
    // A sensor size of 0 is no lens data.
    lens.value0 = 0;
    editor.reset();
    // The focal length of 4000 is still in the record, but without a sensor width it can't be
    // turned into pixels, so focal length and aspect both return to their starting values.
    EXPECT_EQ(editor.camera().focal, 200.0);
    EXPECT_NEAR(editor.camera().aspect, 1.0909, 1e-9);
    config.setOption(76, false);
    editor.reset();
    // a and b still hold 0.5 and -1 from the earlier call, so the check below proves that the
    // coefficients are written as 0 and not just left alone.
    editor.lensCoefficients(a, b);
    EXPECT_EQ(a, 0.0f);
}

TEST_F(EditorScene, CreationCommandsAndTheirLimit) {
    struct Case {
        unsigned command;
        std::int32_t kind;
        std::int32_t subtype;
    };
    // Subtypes don't follow the command numbers: 410 makes a line of subtype 3 and 411 one of
    // subtype 2. Lines and angles number their subtypes separately.
    const Case cases[] = {{409, O3D::kKindCalibrationLine, 1}, {410, O3D::kKindCalibrationLine, 3},
                          {411, O3D::kKindCalibrationLine, 2}, {413, O3D::kKindCalibrationAngle, 0},
                          {414, O3D::kKindMeasuringLine, 5},   {415, O3D::kKindMeasuringLine, 6},
                          {417, O3D::kKindMeasuringAngle, 1}};
    for (const Case& c : cases) {
        const std::uint32_t before = editor.elementCount();
        send(WM_COMMAND, c.command, {352, 500});
        ASSERT_EQ(editor.elementCount(), before + 1) << c.command;
        // Starts at -1 because 0 is a real subtype, that of the calibration angle.
        std::int32_t kind = 0, subtype = -1;
        ASSERT_TRUE(editor.selectedKind(kind, subtype));
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(subtype, c.subtype);
        EXPECT_TRUE(editor.changed());
    }
    // Commands 409, 410, 411 and 413 add to the calibration count. The three measuring elements
    // are in elementCount() alone.
    EXPECT_EQ(editor.calibrationCount(), 4u);
    EXPECT_TRUE(editor.modified());
    for (unsigned nothing : {408u, 412u, 416u}) send(WM_COMMAND, nothing, {352, 500});
    EXPECT_EQ(editor.elementCount(), 7u);
    // Measuring elements only on the visible ground; the horizon lies at
    // row 288 - 200 tan 45 = 88.
    for (unsigned c : {414u, 415u, 417u}) send(WM_COMMAND, c, {352, 40});
    EXPECT_EQ(editor.elementCount(), 7u);
    // A calibration line may start above the horizon, where the measuring commands were just
    // refused.
    send(WM_COMMAND, 409, {352, 40});
    EXPECT_EQ(editor.elementCount(), 8u);
    while (editor.elementCount() < 16) send(WM_COMMAND, 413, {300, 400});
    // The limit of 16 holds for calibration and measuring elements together, so both sorts are
    // refused from here on.
    for (unsigned c : {409u, 410u, 411u, 413u, 414u, 415u, 417u}) send(WM_COMMAND, c, {300, 400});
    EXPECT_EQ(editor.elementCount(), 16u);
    // The pending tool sizes.
    struct Tool {
        unsigned command;
        float size;
    };
    for (const Tool& t : {Tool{409, 2.0f}, Tool{411, 2.0f}, Tool{412, 1.7f}, Tool{413, 90.0f}, Tool{414, -1.0f}}) {
        editor.setTool(t.command, false);
        EXPECT_EQ(editor.toolSize(), t.size) << t.command;
    }
    // Clearing: calibration elements, then measuring ones.
    send(WM_COMMAND, 404, {0, 0});
    // Of the 16 elements 3 came from the measuring commands 414, 415 and 417. They survive this
    // command and go with 418.
    EXPECT_EQ(editor.calibrationCount(), 0u);
    EXPECT_EQ(editor.elementCount(), 3u);
    send(WM_COMMAND, 418, {0, 0});
    EXPECT_EQ(editor.elementCount(), 0u);
}

TEST_F(EditorScene, ToolsPlaceElementsByTheMouse) {
    drawLine(SimpleCalibEditor::kLineOnGround, {200, 400}, {400, 420});
    drawLine(SimpleCalibEditor::kVerticalLine, {500, 450}, {505, 300});
    drawAngle({100, 500}, {150, 450}, {220, 480});
    ASSERT_EQ(editor.elementCount(), 3u);
    EXPECT_EQ(editor.tool(), 0u);  // one-shot tools
    // The list is in order of creation, so the iterator meets the ground line, the vertical line
    // and then the angle.
    const auto elements = editor.elements();
    auto it = elements.begin();
    auto* line = dynamic_cast<O3D_Line*>(*it++);
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->creating());
    EXPECT_EQ(line->point(0).X, 200.0f);
    EXPECT_EQ(line->point(1).Y, 420.0f);
    // The length is the tool's preset of 2, the known size on the ground. It has nothing to do
    // with the drawn distance of about 201 pixels.
    EXPECT_EQ(line->length(), 2.0f);
    auto* post = dynamic_cast<O3D_Line*>(*it++);
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(post->lineKind(), O3D_Line::kVertical);
    EXPECT_EQ(post->point(1).Y, 300.0f);
    auto* angle = dynamic_cast<O3D_Angle*>(*it++);
    ASSERT_NE(angle, nullptr);
    EXPECT_FALSE(angle->creating());
    // Points are numbered in click order: 0 is the first arm end, 1 the vertex and 2 the second
    // arm end.
    EXPECT_EQ(angle->point(1).X, 150.0f);
    EXPECT_EQ(angle->point(2).X, 220.0f);
    EXPECT_EQ(angle->value(), 90.0f);
    EXPECT_TRUE(angle->hasFlag(O3D::kSelected));
    // The selected element's value.
    ASSERT_TRUE(editor.setSelectedValue(75.0f));
    float value = 0;
    bool isAngle = false;
    ASSERT_TRUE(editor.selectedValue(value, isAngle));
    EXPECT_EQ(value, 75.0f);
    EXPECT_TRUE(isAngle);
    // A listener hears of the edits as the mouse moves on.
    struct Counter : CalibrationEditorListener {
        int calls = 0;
        void changed(SimpleCalibEditor&) override { ++calls; }
    } counter;
    editor.setListener(&counter);
    // An edit marks the editor as changed, and the next mouse move tells the listener and clears
    // the mark. Code that reads changed() after a move therefore finds false.
    move({600, 100});
    EXPECT_GE(counter.calls, 1);
    EXPECT_FALSE(editor.changed());
    // The counter is a local and the editor belongs to the fixture, so the listener is taken out
    // before the counter goes.
    editor.setListener(nullptr);
}

TEST_F(EditorScene, CutCopyPasteAndOrder) {
    ASSERT_TRUE(editor.addLine(1, {100, 400}, {200, 400}, 3.0f));
    O3D* line = editor.grid()->children().back();
    line->setSelected(true);
    line->setHovered(true);  // right-clicked: hovered as well
    send(WM_COMMAND, 403, {0, 0});  // copy
    ASSERT_NE(editor.clipboard(), nullptr);
    EXPECT_NE(editor.clipboard(), line);
    send(WM_COMMAND, 402, {0, 0});  // cut: the line itself is kept
    // Copying put a separate object on the clipboard. Cutting replaces it with the element itself,
    // taken off the grid without being deleted.
    EXPECT_EQ(editor.clipboard(), line);
    EXPECT_EQ(editor.elementCount(), 0u);
    EXPECT_EQ(editor.calibrationCount(), 0u);
    // The grid must forget the line as its selected and hovered child, or mouse messages would
    // still reach an element that is no longer on it.
    EXPECT_EQ(editor.grid()->selectedChild(), nullptr);
    EXPECT_EQ(editor.grid()->hoveredChild(), nullptr);
    // Paste at a point with a coordinate that is not positive: moved by (5, 5).
    send(WM_COMMAND, 405, {0, 300});
    EXPECT_EQ(editor.elementCount(), 1u);
    auto* pasted = dynamic_cast<O3D_Line*>(editor.grid()->children().back());
    ASSERT_NE(pasted, nullptr);
    // The x of the paste point is 0, so the point isn't used as a target and the line from (100,
    // 400) lands at (105, 405).
    EXPECT_EQ(pasted->point(0).X, 105.0f);
    EXPECT_EQ(pasted->point(0).Y, 405.0f);
    // At a point: its middle goes there; the clipboard holds a further copy.
    send(WM_COMMAND, 405, {400, 300});
    auto* second = dynamic_cast<O3D_Line*>(editor.grid()->children().back());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, pasted);
    // The line is 100 pixels long and its middle goes to x = 400, so it runs from 350 to 450.
    EXPECT_EQ(second->point(0).X, 350.0f);
    EXPECT_EQ(second->point(1).Y, 300.0f);
    EXPECT_EQ(editor.calibrationCount(), 2u);
    // Paste too stops at 16 elements.
    while (editor.elementCount() < 16) send(WM_COMMAND, 405, {300, 300});
    send(WM_COMMAND, 405, {300, 300});
    EXPECT_EQ(editor.elementCount(), 16u);
    // To background: the selected element goes to the front of the list.
    second->setSelected(true);
    send(WM_COMMAND, 419, {0, 0});
    EXPECT_EQ(editor.elements().front(), second);
    EXPECT_FALSE(second->hasFlag(O3D::kSelected));
}

TEST_F(EditorScene, MasksHideAndDisplay) {
    ASSERT_TRUE(editor.addLine(1, {100, 400}, {200, 400}, 3.0f));
    ASSERT_TRUE(editor.addLine(2, {300, 400}, {300, 300}, 3.0f));
    O3D* first = editor.grid()->children().back();
    // children().back() is the element added last. The line at (300, 400) is thus the selected
    // one, which stays visible below while the front of the list is hidden.
    first->setSelected(true);
    editor.setVisibleKinds(0x19);
    editor.setActiveKinds(0x19);
    send(WM_COMMAND, 420, {0, 0});
    // Hiding the others sets the top bit in both masks and keeps the kinds below it: 0x19 becomes
    // 0x80000019. Command 421 clears that bit again, so the user's choice of kinds survives the
    // round trip.
    EXPECT_EQ(editor.visibleKinds(), 0x80000019u);
    EXPECT_EQ(editor.activeKinds(), 0x80000019u);
    const auto elements = editor.elements();
    EXPECT_TRUE(elements.front()->hasFlag(O3D::kHidden));
    EXPECT_FALSE(elements.back()->hasFlag(O3D::kHidden));
    send(WM_COMMAND, 421, {0, 0});
    EXPECT_EQ(editor.visibleKinds(), 0x19u);
    EXPECT_EQ(editor.activeKinds(), 0x19u);
    EXPECT_FALSE(elements.front()->hasFlag(O3D::kHidden));
    // Elements from data while the cubes show are hidden and inactive.
    editor.setVisibleKinds(0x1B);
    ASSERT_TRUE(editor.addLine(1, {10, 400}, {20, 400}, 1.0f));
    EXPECT_TRUE(editor.elements().back()->hasFlag(O3D::kHidden | O3D::kInactive));
    // The horizon slot of the node.
    editor.setMode(0);
    EXPECT_TRUE(editor.horizon()->hasFlag(O3D::kHidden));
    editor.setMode(1);
    EXPECT_FALSE(editor.horizon()->hasFlag(O3D::kHidden));
}

// The masks the editor sets leave the grid inactive; the elements on it
// still take the mouse while their own kind is active.
TEST_F(EditorScene, ElementsTakeTheMouseUnderEveryMaskTheEditorSets) {
    struct Case {
        const char* name;
        unsigned command;  // 0: the masks of construction
    };
    // The order matters: the masks carry over from one round to the next, so the round that relies
    // on those of construction must come first.
    for (const Case c : {Case{"fresh", 0u}, Case{"display all", 421u}, Case{"hide others", 420u}}) {
        SCOPED_TRACE(c.name);
        send(WM_COMMAND, SimpleCalibEditor::kClearAll, {0, 0});
        drawLine(SimpleCalibEditor::kLineOnGround, {300, 450}, {420, 450});
        ASSERT_EQ(editor.elementCount(), 1u);
        O3D_CalibrationElement* line = editor.elements().back();
        if (c.command != 0) send(WM_COMMAND, c.command, {0, 0});
        // A drag of the shaft moves the whole line.
        move({600, 100});
        // (360, 450) is midway between the ends at 300 and 420, well away from both, so the press
        // takes the shaft and not an end.
        move({360, 450});
        send(WM_LBUTTONDOWN, MK_LBUTTON, {360, 450});
        send(WM_MOUSEMOVE, MK_LBUTTON, {380, 430});
        send(WM_LBUTTONUP, 0, {380, 430});
        // The mouse went from (360, 450) to (380, 430), a shift of (20, -20), which takes the
        // first end from (300, 450) to (320, 430).
        EXPECT_EQ(line->point(0).X, 320.0f);
        EXPECT_EQ(line->point(0).Y, 430.0f);
        // A new line's second end follows the mouse.
        editor.setTool(SimpleCalibEditor::kLineOnGround, true);
        click({200, 500});
        move({260, 520});
        click({260, 520});
        ASSERT_EQ(editor.elementCount(), 2u);
        EXPECT_EQ(editor.elements().back()->point(1).X, 260.0f);
    }
}

TEST_F(EditorScene, TheContextMenu) {
    using namespace plat::win32::testing;
    HWND window = testsupport::createPlainWindow();
    Gdiplus::Bitmap image(704, 576, Gdiplus::PixelFormat32bppARGB);
    canvas.attach(window, &image, nullptr);
    canvas.setPlane(1, &editor);
    MenuLog log;
    // Answers the menu with id 0, which is none of its commands, so opening it changes nothing and
    // the test doesn't wait for a user. The log and this responder must both exist before the
    // right click.
    ScopedMenuResponder dismiss(chooseById(0));
    send(WM_RBUTTONDOWN, MK_RBUTTON, {300, 300});
    // With nothing selected and the masks of construction, the menu offers the display command and
    // three creation commands.
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(formatMenu(log.entries()[0].request.items),
              "Display All Elements #421\n-\nCreate Line on Ground #409\nCreate Vertical Line #411\n"
              "Create Angle on Ground #413\n");
    ASSERT_TRUE(editor.addLine(1, {100, 400}, {200, 400}, 3.0f));
    editor.grid()->children().back()->setSelected(true);
    // Fills the clipboard, which the pastes in the next loop need to reach the limit of 16.
    send(WM_COMMAND, 403, {0, 0});
    while (editor.elementCount() < 16) send(WM_COMMAND, 405, {300, 300});
    editor.setVisibleKinds(0x1A);
    editor.setActiveKinds(0xF8);
    editor.grid()->children().back()->setSelected(true);
    // Drops the first menu's entry, so that entry 0 is the menu opened next.
    log.clear();
    send(WM_RBUTTONDOWN, MK_RBUTTON, {300, 300});
    ASSERT_EQ(log.entries().size(), 1u);
    // At 16 elements Paste and the three Create entries are still listed, but grayed. The cube
    // entries and the measuring entries appear because of the wider masks set above.
    EXPECT_EQ(formatMenu(log.entries()[0].request.items),
              "Reset #406\nCenter Cubes #407\nCut #402\nCopy #403\nPaste #405 grayed\nClear All #404\n-\n"
              "To Background #419\nHide Other Elements #420\nDisplay All Elements #421\n-\n"
              "Create Line on Ground #409 grayed\nCreate Vertical Line #411 grayed\n"
              "Create Angle on Ground #413 grayed\nDelete #402\nClear All #418\n-\n"
              "Measuring Line on Ground #414\nMeasuring Vertical Line #415\nMeasuring Angle on Ground #417\n");
    // The canvas lets go of the editor, the window and the image before the window is destroyed
    // and the local bitmap ends.
    canvas.setPlane(1, nullptr);
    canvas.attach(nullptr, nullptr, nullptr);
    DestroyWindow(window);
}

TEST_F(EditorScene, StateIsSavedAndRestored) {
    // The arguments are the principal point, focal length, height, tilt, roll and pixel aspect, as
    // the checks after the restore confirm.
    editor.setCamera(352, 288, 700.0, 14.0, 30.0, 4.0, 1.0909);
    editor.saveState();
    editor.setTiltRoll(50.0, -3.0);
    editor.setFocalLength(300.0);
    editor.cube(0)->setPosition({3, 3, 0});
    editor.restoreState();
    const SimpleCalibEditor::CameraValues c = editor.camera();
    EXPECT_NEAR(c.tilt, 30.0, 1e-3);
    EXPECT_NEAR(c.roll, 4.0, 1e-3);
    EXPECT_NEAR(c.height, 14.0, 1e-3);
    EXPECT_EQ(c.focal, 700.0);
    EXPECT_EQ(editor.cube(0)->position().x, 0.5f);
    // Cancel restores and gives the canvas its first plane back.
    editor.setTiltRoll(50.0, -3.0);
    send(WM_COMMAND, 401, {0, 0});
    // This is the second restore from one saveState(): restoring doesn't use the saved state up.
    EXPECT_NEAR(editor.camera().tilt, 30.0, 1e-3);
    EXPECT_EQ(canvas.plane(1), canvas.plane(0));
    // Reset and centre by command.
    canvas.setPlane(1, &editor);
    editor.cube(1)->setPosition({3, 3, 0});
    send(WM_COMMAND, 406, {0, 0});
    EXPECT_EQ(editor.camera().focal, 200.0);
    EXPECT_EQ(editor.cube(1)->position().x, -2.5f);
}

TEST_F(EditorScene, CancelTakesBackANewScaleOfTheScene) {
    editor.setCamera(352, 288, 700.0, 14.0, 30.0, 4.0, 1.0909);
    editor.saveState();
    // The cubes are given 3 m: the scene's scale, and with it the height,
    // grows by half.
    editor.setActiveKinds(0x02);
    // With 0x02 as both masks, the selected value is the size of the cubes and no element has to
    // be selected.
    editor.setVisibleKinds(0x02);
    (void)editor.setSelectedValue(3.0f);
    // The cubes were 2 in size, so a value of 3 scales the scene by 1.5, and the height goes from
    // 14 to 21.
    ASSERT_NEAR(editor.camera().height, 21.0, 1e-3);
    send(WM_COMMAND, SimpleCalibEditor::kCancel, {0, 0});
    EXPECT_NEAR(editor.camera().height, 14.0, 1e-3);
    EXPECT_EQ(editor.size(), 1.0f);
    EXPECT_EQ(editor.cube(0)->size(), 2.0f);
    EXPECT_EQ(editor.cube(1)->size(), 2.0f);
    EXPECT_EQ(editor.cube(1)->edge(), 2.0f);
}

TEST_F(EditorScene, ANewTiltKeepsTheHeightTheCameraHasNow) {
    // The height changes without a new tilt: the cubes' size value rescales
    // the scene, a zoom at the grid's corner moves the camera.
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table can't capture and work on the
        // editor passed to them.
        void (*change)(SimpleCalibEditor&);
    };
    const Case cases[] = {
        {"cube size", [](SimpleCalibEditor& e) {
             e.setActiveKinds(0x02);
             e.setVisibleKinds(0x02);
             (void)e.setSelectedValue(3.0f);
         }},
        {"grid zoom", [](SimpleCalibEditor& e) {
             O3D_Grid* grid = e.grid();
             // Takes a grid point to its pixel through the camera as it is now, so the drag below
             // starts exactly on the drawn corner.
             auto seen = [&](double i, double j) { return e.projectToImage(e.toCamera(grid, grid->gridPoint(i, j))); };
             const Vec2 corner = seen(2, 2), origin = seen(0, 0);
             grid->handleMessage(WM_MOUSEMOVE, 0, corner);
             grid->handleMessage(WM_LBUTTONDOWN, MK_LBUTTON, corner);
             // Pulls the corner to 0.9 of its horizontal distance from the grid's origin and
             // leaves the row alone.
             grid->handleMessage(WM_MOUSEMOVE, MK_LBUTTON, Vec2(origin.X + 0.9f * (corner.X - origin.X), corner.Y));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new editor for each case, so that one change of height doesn't carry over into the
        // next.
        SimpleCalibEditor e(&config);
        canvas.setPlane(1, &e);
        e.setCamera(352, 288, 700.0, 14.0, 30.0, 4.0, 1.0909);
        c.change(e);
        const float height = e.V3D::height();
        // Guards the test itself: had the height stayed at 14, the checks below would pass without
        // proving that the new height is kept.
        EXPECT_GT(std::fabs(height - 14.0f), 1.0f);
        e.setTilt(40.0);
        EXPECT_NEAR(e.camera().height, height, 1e-3 * height);
        EXPECT_NEAR(e.camera().tilt, 40.0, 1e-3);
        e.setTiltRoll(50.0, -2.0);
        EXPECT_NEAR(e.camera().height, height, 1e-3 * height);
        // The local editor ends with this round, so the canvas gets the fixture's editor back
        // first.
        canvas.setPlane(1, &editor);
    }
}

TEST_F(EditorScene, CubeSizeAsTheSelectedValue) {
    editor.setActiveKinds(0x02);
    editor.setVisibleKinds(0x02);
    float value = 0;
    bool isAngle = true;
    ASSERT_TRUE(editor.selectedValue(value, isAngle));
    EXPECT_EQ(value, 2.0f);
    EXPECT_FALSE(isAngle);
    // False doesn't mean that the value was refused: the size is now 3 and the scene's scale 3 / 2
    // = 1.5. Sizes of 0 or less also return false, so a caller must read the size to tell the two
    // apart.
    EXPECT_FALSE(editor.setSelectedValue(3.0f));
    EXPECT_EQ(editor.cube(1)->size(), 3.0f);
    EXPECT_EQ(editor.size(), 1.5f);
    // Sizes that are not positive are refused.
    for (float bad : {0.0f, -2.0f}) {
        EXPECT_FALSE(editor.setSelectedValue(bad));
        EXPECT_EQ(editor.cube(0)->size(), 3.0f);
        EXPECT_EQ(editor.size(), 1.5f);
    }
    // 5 is a marker that the call must overwrite with 0. The kind reported for the cubes, 1,
    // matches their mask bit, 1 << 1 = 0x02.
    std::int32_t kind = 0, subtype = 5;
    ASSERT_TRUE(editor.selectedKind(kind, subtype));
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(subtype, 0);
}

TEST(CalibrationEditorAngles, BinaryAngles) {
    struct Case {
        double degrees;
        std::uint32_t value;
    };
    // Angles are first brought into one turn: 450 becomes 90, -90 becomes 270 and 360 becomes 0. A
    // full turn is close to 2^32, but 90 degrees gives 1073741780, 44 less than 2^30, so the
    // numbers are compared exactly and must not be rounded to powers of two.
    for (const Case& c : {Case{90.0, 1073741780u}, Case{450.0, 1073741780u}, Case{270.0, 3221225342u},
                          Case{0.0, 0u}, Case{-90.0, 3221225342u}, Case{360.0, 0u}}) {
        EXPECT_EQ(SimpleCalibEditor::binaryAngle(c.degrees), c.value) << c.degrees;
    }
    EXPECT_NEAR(SimpleCalibEditor::degreesOfBinaryAngle(1073741780u), 90.0, 1e-4);
    EXPECT_NEAR(SimpleCalibEditor::degreesOfBinaryAngle(3221225342u), 270.0, 1e-4);
    // NaN has no place in a turn and gives 0.
    EXPECT_EQ(SimpleCalibEditor::binaryAngle(std::nan("")), 0u);
}

// Puts the bytes together with the lowest first, whatever the machine's own order. The top byte is
// cast before the shift because a byte of 0x80 or more would otherwise run into the sign bit of an
// int.
std::uint32_t read32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
// The counterpart of read32: 65536 is written as 00 00 01 00.
void write32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

TEST_F(EditorScene, ElementBlockExportAndImport) {
    ASSERT_TRUE(editor.addLine(2, {352, 288}, {176, 144}, 1.5f));
    ASSERT_TRUE(editor.addLineAt(5, {300, 500}, 1.0f));  // measuring: not written
    ASSERT_TRUE(editor.addAngle(O3D_Angle::kCalibration, {100, 400}, {200, 400}, {100, 300}, 450.0f));
    std::uint8_t block[SimpleCalibEditor::kBlockCapacity];
    // The filler makes bytes that the export leaves alone recognisable, such as those after the
    // count.
    std::memset(block, 0xEE, sizeof block);
    // 36 bytes hold the 4-byte header and one record of 32. The export then returns 0 and doesn't
    // report a shortened list.
    EXPECT_EQ(editor.exportElementBlock(block, 4 + 32), 0u);  // too small for two records
    ASSERT_EQ(editor.exportElementBlock(block, sizeof block), 4u + 2 * 32u);
    EXPECT_EQ(block[0], 2);
    EXPECT_EQ(block[1], 0xEE);  // not written
    const std::uint8_t* line = block + 4;
    EXPECT_EQ(line[0], 2);
    // Positions are stored as parts of the picture, with 32768 for its full width or height: 352 /
    // 704 and 288 / 576 both give 16384, and 176 / 704 gives 8192. The block thus doesn't depend
    // on the picture's size in pixels.
    EXPECT_EQ(read32(line + 4), 16384u);  // 352 of 704
    EXPECT_EQ(read32(line + 8), 16384u);
    EXPECT_EQ(read32(line + 12), 8192u);
    EXPECT_EQ(read32(line + 28), 98304u);  // 1.5 x 65536
    const std::uint8_t* angle = block + 36;
    // In the block, type 5 is an angle. The measuring line added above as kind 5 isn't exported,
    // so the two can't be confused here.
    EXPECT_EQ(angle[0], 5);
    EXPECT_EQ(read32(angle + 4), 9309u);  // the first arm end: 200 x 32768 / 704, rounded
    EXPECT_EQ(read32(angle + 28), 1073741780u);

    // Importing replaces the calibration elements, so their count stays at 2 and doesn't grow to
    // 4. It also leaves the editor unmodified.
    ASSERT_TRUE(editor.importElementBlock(block, 4 + 2 * 32));
    EXPECT_FALSE(editor.modified());
    EXPECT_EQ(editor.calibrationCount(), 2u);
    EXPECT_EQ(editor.elementCount(), 3u);  // the measuring line stays
    const auto elements = editor.elements();
    auto* imported = dynamic_cast<O3D_Angle*>(elements.back());
    ASSERT_NE(imported, nullptr);
    // The angle went in as 450 degrees and was stored as one turn's 90, so 90 is what comes back.
    EXPECT_NEAR(imported->value(), 90.0f, 1e-4f);
    EXPECT_NEAR(imported->point(1).X, 100.0f, 0.51f);
    EXPECT_NEAR(imported->point(0).X, 200.0f, 0.51f);

    // Records of unknown types are skipped, at most 16 are taken, a count
    // beyond the buffer is refused.
    std::vector<std::uint8_t> many(4 + 20 * 32, 0);
    many[0] = 20;
    for (int i = 0; i < 20; ++i) {
        std::uint8_t* r = many.data() + 4 + 32 * i;
        // Types run from 0 to 5 in turn. Among 20 records, 0 occurs four times and 4 three times,
        // which leaves 13 to be taken.
        r[0] = static_cast<std::uint8_t>(i % 6);  // 0 and 4 are no line types
        write32(r + 4, 1000);
        write32(r + 12, 20000);
        write32(r + 20, 9000);
        write32(r + 28, 65536);
    }
    ASSERT_TRUE(editor.importElementBlock(many.data(), many.size()));
    EXPECT_EQ(editor.calibrationCount(), 13u);  // 20 records, 7 of the types 0 and 4
    // The count asks for 20 records and the last is one byte short. The whole block is refused,
    // and the 13 elements already there stay untouched.
    EXPECT_FALSE(editor.importElementBlock(many.data(), many.size() - 1));
    EXPECT_FALSE(editor.importElementBlock(many.data(), 3));
    EXPECT_EQ(editor.calibrationCount(), 13u);
    // The first 16 records get a usable type throughout: 0, 4, 6, 10 and 12 are the ones that held
    // type 0 or 4.
    many[0] = 16;
    many[4 + 32 * 0] = 1;
    many[4 + 32 * 4] = 1;
    many[4 + 32 * 6] = 1;
    many[4 + 32 * 10] = 1;
    many[4 + 32 * 12] = 1;
    ASSERT_TRUE(editor.importElementBlock(many.data(), many.size()));
    EXPECT_EQ(editor.elementCount(), 16u);
    // The measuring line from the start of the test still takes one of the 16 places, so 15 of the
    // 16 good records fit.
    EXPECT_EQ(editor.calibrationCount(), 15u);
}

TEST_F(EditorScene, ElementListExportAndImport) {
    ASSERT_TRUE(editor.addLine(1, {100.3f, 400}, {200, 400.6f}, 2.25f));
    ASSERT_TRUE(editor.addAngle(O3D_Angle::kCalibration, {100, 400}, {200, 400}, {100, 300}, 270.0f));
    CalibrationElements list{};
    list.leading = 0x12;
    ASSERT_TRUE(editor.exportElementList(list));
    ASSERT_EQ(list.count, 2);
    // The trailing field carries the list mode in both directions: 2, the editor's default, goes
    // out here, and the 7 set below comes back through listMode().
    EXPECT_EQ(list.trailing, 2);
    EXPECT_EQ(list.leading, 0x12);  // the fixed mask is not written
    const CalibrationElement* l = list.elements[0];
    EXPECT_EQ(l->kind, 1);
    EXPECT_EQ(l->p0.x, 401);  // quarter pixels: 100.3 x 4 + 0.5
    // Half a quarter pixel is added and the fraction dropped: 400.6 x 4 + 0.5 = 1602.9 gives 1602.
    EXPECT_EQ(l->p1.y, 1602);
    EXPECT_EQ(l->p2.x, 0);
    // 2.25 x 65536. For an angle the same field holds the binary angle, as the last check on the
    // second record shows.
    EXPECT_EQ(l->value, 147456u);
    const CalibrationElement* a = list.elements[1];
    EXPECT_EQ(a->kind, 5);
    EXPECT_EQ(a->p1.x, 400);  // the vertex
    EXPECT_EQ(a->p2.y, 1200);
    EXPECT_EQ(a->value, 3221225342u);

    list.leading = 0x12;  // roll and the pixel aspect fixed
    list.trailing = 7;
    editor.importElementList(list);
    EXPECT_EQ(editor.listMode(), 7);
    EXPECT_TRUE(editor.isParameterFixed(SimpleCalibEditor::kRoll));
    EXPECT_TRUE(editor.isParameterFixed(SimpleCalibEditor::kAspect));
    EXPECT_FALSE(editor.isParameterFixed(SimpleCalibEditor::kTilt));
    EXPECT_EQ(editor.calibrationCount(), 2u);
    auto* angle = dynamic_cast<O3D_Angle*>(editor.elements().back());
    ASSERT_NE(angle, nullptr);
    EXPECT_NEAR(angle->value(), 270.0f, 1e-3f);
    EXPECT_EQ(angle->point(2).Y, 300.0f);
    // Records of type 0 and 4 and null ones are skipped.
    list.elements[0]->kind = 4;
    list.elements[1]->kind = 0;
    editor.importElementList(list);
    // An import without one usable record still clears the calibration elements that were there.
    EXPECT_EQ(editor.calibrationCount(), 0u);
    // The list holds pointers to its records, so they are released before the same list is filled
    // again.
    releaseKIVConfigCalibrationElements(list);

    // A resolution-independent format writes 1/32768 units of the picture.
    config.format = KavrelFormat(KavrelFormat::kDefaultFormatId);
    config.format.resolutionIndependent = true;
    ASSERT_TRUE(editor.addLine(1, {352, 144}, {704, 576}, 1.0f));
    ASSERT_TRUE(editor.exportElementList(list));
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.elements[0]->p0.x, 16384);
    EXPECT_EQ(list.elements[0]->p0.y, 8192);
    // The right edge, x = 704, gives the full 32768, so the stored range includes both borders of
    // the picture.
    EXPECT_EQ(list.elements[0]->p1.x, 32768);
    releaseKIVConfigCalibrationElements(list);
}

}  // namespace
