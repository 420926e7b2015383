// The calibration page over a real set-up model, graphic editor and record,
// driven by injected input: lines added through the list's glyph, values
// typed into the boxes, the lens chosen with the keyboard; the header hint,
// the calibration block and the page's picture beside the editor's.
#include "common/wizard/dialog/calibration/calibration_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/editor/graphic/editor/graphic_editor.h"
#include "common/overlay/canvas/canvas.h"
#include "common/ui/style/style.h"
#include "common/ui/style/style_testing.h"
#include "common/wizard/dialog/mob/main_menu_mob.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/win32/base/message_box_testing.h"
#include "platform/win32/ui/input_testing.h"
#include "platform/win32/ui/screen/screen_testing.h"
#include "platform/win32/ui/window_testing.h"
#include "support/drawing.h"
#include "support/host_dialog.h"
#include "support/setup_windows.h"
#include "support/toolkit_dialog.h"

namespace {

using namespace calibration;
using plat::win32::testing::Input;
using plat::win32::testing::pumpUntilIdle;
using testsupport::pumpThroughObjects;

// SetUp() registers a template under this id before Parent creates its window from it.
constexpr UINT kHostTemplate = 4861;
constexpr int kLine = objectKind::kCalibrationLine;
constexpr int kPoint = objectKind::kReferencePoint;
// The list's add glyph, enabled and disabled, in the style of data/.
constexpr std::uint32_t kGlyph = 0xFF005691;
constexpr std::uint32_t kGreyGlyph = 0xFFBFC0C2;

// Gives the editor the model's current configuration, read anew on each call, and ignores its
// change notices. It keeps a reference, so the model must outlive it.
class Owner : public EditorOwner {
public:
    explicit Owner(MainMenu& model) : model_(model) {}
    ConfigDataBase* configuration() override { return model_.configuration; }
    void changed() override {}
    void editChanged() override {}

private:
    MainMenu& model_;
};

// Counts the configuration notices the model sends its parent.
class Parent : public mui::Dialog {
public:
    Parent() : mui::Dialog(static_cast<mui::Dialog*>(nullptr), kHostTemplate) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Counts the notice and still passes the message on to the dialog.
        if (message == setupmsg::kChanged && wParam == 0) ++notices;
        return mui::Dialog::WindowProc(message, wParam, lParam);
    }
    int notices = 0;
};

// Builds what the page needs around it: a parent window with a tab control, a model with its
// record, a canvas and an editor. Tests call open(), act through injected input and then compare
// three places that must agree: the page's header and boxes, the record's calibration block and
// the editor's objects.
class CalibrationPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::loadDataStyle());
        testsupport::registerHostTemplate(kHostTemplate, 246, 340);
        parent = std::make_unique<Parent>();
        ASSERT_TRUE(parent->create());
        // The page area of the set-up window.
        parent->SetWindowPos(nullptr, 20, 20, 315, 680, SWP_NOZORDER);
        tabs.place(parent.get());
        tabs.show(true);
        // Answers each message box at once and notes its text, so that no modal box stops a test
        // and a test can check which ones appeared.
        plat::win32::setMessageBoxResponder([this](const plat::win32::MessageBoxRequest& r) {
            boxes.push_back(r.caption + u": " + r.text);
            return IDOK;
        });

        model.setAlgorithm(ConfigDataBase::mobVersion);
        // The record and the canvas get the same size, so the pixel positions used in the tests
        // and the stored coordinates refer to one picture.
        record().format.width = 704;
        record().format.height = 576;
        canvas.setOutputSize(704, 576);
        canvas.setDisplayFlags(GraphicEditorBase::kItemsDisplay);
        editor.setOwner(&editorOwner);
        model.canvas = &canvas;
        // The editor is plane 0 of the model; activating the page puts it on plane 1 of the
        // canvas.
        model.planes[0] = &editor;
        model.parentWindow = parent.get();
    }
    void TearDown() override {
        // The page goes first, while the model, canvas and editor it refers to are still there. A
        // test that destroys the page itself sets page to null, so it is not touched again here.
        if (page != nullptr && page->m_hWnd != nullptr) page->DestroyWindow();
        plat::win32::setMessageBoxResponder({});
        model.parentWindow = nullptr;
        canvas.setPlane(1, nullptr);
        model.planes[0] = nullptr;
        if (parent->m_hWnd != nullptr) parent->DestroyWindow();
        parent.reset();
        mui::destroyToolTips();
        pumpUntilIdle();
        styleTesting::resetStyle();
    }
    ConfigDataBase& record() { return *model.configuration; }
    // A reference into the live record: tests read what the page has just written, and can also
    // change the block behind the page's back.
    CalibrationLines& block() { return record().tagFF10; }

    // With false the page is created and shown but not yet attached to the editor.
    void open(bool activate = true) {
        page = new ManOverBoardCameraSettingsDialog(&tabs, &model);
        ASSERT_TRUE(page->create());
        page->ShowWindow(SW_SHOW);
        if (activate) page->activate(true);
        pumpThroughObjects();
    }
    std::u16string header() const { return page->title->description.text; }
    // The header is the fixed introduction followed by the text of the next step, so tests name
    // just the step.
    std::u16string hint(const char16_t* step) const { return std::u16string(kIntroText) + step; }
    static POINT centreOf(CWnd& w) {
        RECT r{};
        w.GetWindowRect(&r);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void click(CWnd& w) {
        Input::click(centreOf(w));
        pumpThroughObjects();
    }
    // Replaces the content of the box the way a user would: click, select all, delete, type. An
    // empty text therefore just clears the box.
    void type(mui::Valuebox& box, std::u16string_view text) {
        Input::click(centreOf(box));
        pumpThroughObjects();
        box.SetSel(0, -1);
        Input::key(VK_DELETE);
        Input::type(text);
        pumpThroughObjects();
    }
    // Steps through the rows with the arrow keys, so the page sees the same notices as from a
    // user. From row 0 to row 2 this is two Downs; for the current row no key is sent.
    void chooseLens(int row) {
        lensFocus();
        const int from = page->lens.GetCurSel();
        for (int i = from; i < row; ++i) Input::key(VK_DOWN);
        for (int i = row; i < from; ++i) Input::key(VK_UP);
        pumpThroughObjects();
    }
    void lensFocus() {
        page->lens.SetFocus();
        pumpThroughObjects();
    }
    // A line of the editor moved to the given pixels, as a drag would leave it.
    void moveLine(int id, Gdiplus::PointF a, Gdiplus::PointF b) {
        GO_DetectorBase* line = editor.findObject(id, kLine);
        ASSERT_NE(line, nullptr);
        // Takes canvas pixels and stores normalized coordinates, as the editor's objects keep
        // them.
        const Gdiplus::Point p[2] = {canvas.pointToNormalized(a), canvas.pointToNormalized(b)};
        ASSERT_TRUE(line->setStoredPoints(p, 2));
        // Setting the points tells nobody, so the listener is called by hand. The page must be
        // active, since otherwise the editor has no listener to call.
        editor.listener()->changed(&editor);
        pumpThroughObjects();
    }
    static bool enabled(CWnd& w) { return IsWindowEnabled(w.m_hWnd) != FALSE; }
    // A click on a row of the line list; at its end, on the row's action
    // glyph (the row must be selected first).
    void clickRow(int row, bool atEnd) {
        RECT item{};
        page->lineList.GetItemRect(row, &item);
        RECT client{};
        page->lineList.GetClientRect(&client);
        POINT p{atEnd ? client.right - 20 : (item.left + item.right) / 2, (item.top + item.bottom) / 2};
        page->lineList.ClientToScreen(&p);
        // The move is handled before the button goes down, so the list already knows the pointer's
        // position when the press arrives.
        Input::moveTo(p);
        pumpThroughObjects();
        Input::press();
        Input::release();
        pumpThroughObjects();
    }
    std::u16string row(int i) {
        char16_t text[64]{};
        page->lineList.GetText(i, text);
        return text;
    }
    // Two lines through the glyph, moved to cross at (50, 50).
    void crossingLines() {
        // Needs an active page without lines: the two new lines then get the ids 1 and 2 that
        // moveLine() looks for.
        click(page->lineList.button);
        click(page->lineList.button);
        moveLine(1, {0, 0}, {100, 100});
        moveLine(2, {0, 100}, {100, 0});
    }
    // The page as the screen shows it, kept under the build folder.
    plat::gdi::SurfaceRef pageShot(const char* name) {
        // Pending messages are handled before painting; otherwise the shot could show the state
        // before the last input.
        pumpUntilIdle();
        plat::win32::testing::Screen::paintAll();
        plat::gdi::SurfaceRef shot = plat::win32::testing::Screen::snapshotWindow(page->m_hWnd, false);
        EXPECT_FALSE(testsupport::keepDrawing(shot.get(), "calibration_page", name).empty());
        return shot;
    }
    // How a box's caption is drawn: "enabled" when its darkest pixel is
    // nearest the caption colour of an enabled box (28), "disabled" when
    // nearest that of a disabled one (29), "no caption" when nearest the
    // page's background (31).
    std::string captionLook(cairo_surface_t* shot, mui::Valuebox& box) {
        // The caption lies between the top of the box's rectangle, which includes it, and the top
        // of the edit window. The window's position comes in screen coordinates and is converted
        // to the page's, which the rectangle and the shot use.
        RECT field{};
        box.GetWindowRect(&field);
        POINT top{field.left, field.top};
        page->ScreenToClient(&top);
        const auto channels = [](std::uint32_t c) {
            return std::array<int, 3>{int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)};
        };
        const auto distance = [&](std::uint32_t a, std::uint32_t b) {
            const auto x = channels(a);
            const auto y = channels(b);
            return std::abs(x[0] - y[0]) + std::abs(x[1] - y[1]) + std::abs(x[2] - y[2]);
        };
        // Starts at white, so any darker pixel replaces it. Edge pixels of the letters are blends
        // with the background, so the darkest one is the nearest to the true text colour.
        std::uint32_t darkest = 0xFFFFFFFF;
        for (int y = box.rect.top; y < top.y; ++y) {
            for (int x = box.rect.left; x < box.rect.right; ++x) {
                const std::uint32_t c = plat::win32::testing::Screen::pixelAt(shot, x, y);
                if (c == 0) continue;  // outside the shot
                const auto v = channels(c);
                const auto d = channels(darkest);
                if (v[0] + v[1] + v[2] < d[0] + d[1] + d[2]) darkest = c;
            }
        }
        const std::uint32_t on = testsupport::argbOf(Style::colorRef(28));
        const std::uint32_t off = testsupport::argbOf(Style::colorRef(29));
        const std::uint32_t background = testsupport::argbOf(Style::colorRef(31));
        const int toOn = distance(darkest, on);
        const int toOff = distance(darkest, off);
        // In a strip without letters the darkest pixel is the background itself. If the pixel is
        // as far from the enabled colour as from the disabled one, the answer is "disabled".
        if (distance(darkest, background) < std::min(toOn, toOff)) return "no caption";
        return toOn < toOff ? "enabled" : "disabled";
    }
    // A point of a control, in the page's client coordinates.
    POINT onPage(CWnd& w, int dx, int dy) {
        RECT r{};
        w.GetWindowRect(&r);
        POINT p{(r.left + r.right) / 2 + dx, (r.top + r.bottom) / 2 + dy};
        page->ScreenToClient(&p);
        return p;
    }
    // The editor's picture as the canvas draws it.
    std::unique_ptr<Gdiplus::Bitmap> editorPicture() {
        auto bitmap = std::make_unique<Gdiplus::Bitmap>(704, 576, Gdiplus::PixelFormat32bppARGB);
        // The canvas is attached to the bitmap for one full redraw and detached again, so it keeps
        // no pointer to a bitmap that now belongs to the caller.
        canvas.attach(nullptr, bitmap.get(), nullptr);
        canvas.invalidateAll();
        canvas.redraw(true);
        canvas.attach(nullptr, nullptr, nullptr);
        return bitmap;
    }

    // Members are built in this order and destroyed in reverse: the log comes before the owner
    // that writes to it, the owner before the model, and the model before editorOwner, which
    // refers to it.
    std::vector<std::string> ownerLog;
    testsupport::LoggingOwner owner{&ownerLog};
    MainMenuMOB model{&owner, nullptr, nullptr};
    Owner editorOwner{model};
    Canvas canvas{nullptr, nullptr};
    GraphicEditor editor;
    std::unique_ptr<Parent> parent;
    mui::TabControl tabs;
    ManOverBoardCameraSettingsDialog* page = nullptr;
    std::vector<std::u16string> boxes;
};

TEST_F(CalibrationPageTest, OpensWithTheFirstHintAndTheLensRows) {
    // Opened without activation to show that the header is filled by then, while the editor is
    // still untouched.
    open(false);
    EXPECT_EQ(header(), hint(kFirstLinesText));
    EXPECT_EQ(page->attachedEditor(), nullptr);
    page->activate(true);
    EXPECT_EQ(header(), hint(u" Draw two or three vanishing lines."));
    ASSERT_EQ(page->lens.GetCount(), 3);
    const std::u16string rows[] = {u"Arbitrary lens", u"QLN-7702D-T8830_4.1mm_16:9", u"RWK-6103-G27QX"};
    for (int i = 0; i < 3; ++i) {
        char16_t text[64]{};
        page->lens.GetLBText(i, text);
        EXPECT_EQ(std::u16string(text), rows[i]);
    }
    EXPECT_EQ(page->lens.GetCurSel(), 0);
    // Activation makes the page the editor's listener, selects the line tool and puts the editor
    // on the canvas.
    EXPECT_EQ(page->attachedEditor(), &editor);
    EXPECT_EQ(editor.listener(), page);
    EXPECT_EQ(editor.toolMode(), ManOverBoardCameraSettingsDialog::kLineTool);
    EXPECT_EQ(canvas.plane(1), &editor);
    EXPECT_EQ(std::u16string(model.helpTarget.topic.c_str(), model.helpTarget.topic.length()), u"Step2_calibration_tab.html");
    // The maximum distance stays locked until the calibration is complete, whereas the focal
    // length can be typed from the start with the arbitrary lens.
    EXPECT_FALSE(enabled(page->maximumDistance));
    EXPECT_TRUE(enabled(page->focal));

    page->activate(false);
    EXPECT_EQ(page->attachedEditor(), nullptr);
    EXPECT_EQ(editor.listener(), nullptr);
}

TEST_F(CalibrationPageTest, LinesValuesAndLensCompleteTheCalibration) {
    // The editor gets a zone that the record does not have. If the page wrote back more than its
    // own block, the count would no longer be 0 at the end.
    record().tag89.polygons.count = 0;
    (void)editor.addZoneObject(objectKind::kNoRofoZone, true);
    open();
    click(page->lineList.button);
    // One line has nothing to cross, so the hint stays with the first step.
    EXPECT_EQ(header(), hint(kFirstLinesText));
    ASSERT_EQ(page->lineList.GetCount(), 1);
    EXPECT_EQ(row(0), u"Vanishing line 1");
    EXPECT_EQ(block().segmentCount, 1);

    click(page->lineList.button);
    ASSERT_EQ(page->lineList.GetCount(), 2);
    EXPECT_EQ(row(1), u"Vanishing line 2");
    // The second line brings the vanishing point with it, and the hint moves on to the elevation.
    EXPECT_NE(editor.findObject(1, kPoint), nullptr);
    EXPECT_EQ(header(), hint(u" Add elevation above water plane."));

    moveLine(1, {0, 0}, {100, 100});
    moveLine(2, {0, 100}, {100, 0});
    EXPECT_EQ(block().presence, flag::kVanishingPoint);
    // Coordinates are stored as parts of 32768 of the picture's width or height. The crossing at
    // (50, 50) gives 50 * 32768 / 704 = 2327 and 50 * 32768 / 576 = 2844.
    EXPECT_EQ(block().p3a, 2327);
    EXPECT_EQ(block().p3b, 2844);
    ASSERT_EQ(block().segmentCount, 2);
    // The line's end at pixel (100, 100) in the same scale: 4654.5 rounds to 4655 and 5688.9 to
    // 5689.
    EXPECT_EQ(block().ends[0].x, 4655);
    EXPECT_EQ(block().ends[0].y, 5689);
    EXPECT_EQ(block().starts[1].y, 5689);

    // Each step fills the value the previous hint asked for, so the order matters. The preset lens
    // supplies the focal length and the distortion together.
    struct Step {
        const char* what;
        std::function<void()> act;
        const char16_t* step;
    } steps[] = {
        {"elevation", [&] { type(page->elevation, u"2.5"); }, u" Add distance to ship border."},
        {"distance", [&] { type(page->distance, u"1.5"); }, u" Add focal length."},
        {"preset lens", [&] { chooseLens(2); }, u" Calibration completed. Optionally, set maximum detection distance."},
        {"maximum distance", [&] { type(page->maximumDistance, u"150"); }, u" Calibration completed."},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(header(), hint(s.step));
    }
    // Distances are stored in units of 1/65536 m: 2.5 m is 163840 and 1.5 m is 98304.
    EXPECT_EQ(elevationOf(block()), 163840);
    EXPECT_EQ(block().p6, 98304);
    // The focal length is stored in thousandths of a millimetre, so this is 9 mm.
    EXPECT_EQ(block().p5, 9000u);
    EXPECT_EQ(block().p4a, 10813);
    EXPECT_EQ(block().p4b, 2884);
    EXPECT_EQ(block().presence, 0xF8);
    // The maximum distance goes to the record itself and not to the calibration block.
    EXPECT_EQ(record().maxDetectionDistance, 150);
    EXPECT_TRUE(isComplete(block()));
    // A preset lens fixes these three values, so their boxes are locked.
    EXPECT_FALSE(enabled(page->focal));
    EXPECT_FALSE(enabled(page->k1));
    EXPECT_FALSE(enabled(page->k2));
    EXPECT_TRUE(enabled(page->maximumDistance));
    EXPECT_GT(parent->notices, 0);
    // The page writes only its block.
    EXPECT_EQ(record().tag89.polygons.count, 0u);

    // The page beside the editor's picture: the add glyph is drawn while
    // lines may still be added.
    const plat::gdi::SurfaceRef shot = pageShot("page");
    // Two lines are below the limit of three, so the glyph must have its enabled colour.
    const POINT glyph = onPage(page->lineList.button, 0, 0);
    EXPECT_EQ(testsupport::failedProbes(shot.get(), {testsupport::exact(glyph.x, glyph.y, kGlyph)}),
              std::vector<std::string>{});
    const auto picture = editorPicture();
    EXPECT_FALSE(testsupport::keepDrawing(*picture, "calibration_page", "editor").empty());
    // (20, 20) lies on the first line and (80, 20) on the second. (50, 300) and (400, 50) lie
    // straight below and to the right of the vanishing point at (50, 50). The clear points
    // continue the first line beyond its end, where nothing may be drawn.
    EXPECT_EQ(testsupport::failedProbes(*picture, {testsupport::covered(20, 20), testsupport::covered(80, 20),
                                                   testsupport::exact(50, 300, 0xFF50237F),
                                                   testsupport::exact(400, 50, 0xFF50237F),
                                                   testsupport::clear(150, 150), testsupport::clear(300, 300)}),
              std::vector<std::string>{});
}


TEST_F(CalibrationPageTest, TypedValuesSetTheirFlagsAndTheHintAsksForWhatIsMissing) {
    struct Case {
        const char* what;
        // A pointer to member, so the table can name a box before the page exists; page->*c.box
        // finds it later.
        mui::Valuebox ManOverBoardCameraSettingsDialog::*box;
        const char16_t* text;
        // Typed metres are cut, not rounded, when stored: 0.1 * 65536 = 6553.6 gives 6553 and 0.11
        // gives 7208. The value is stored even when it is too small to set its flag, as with 0.09
        // m or a focal length of 0.05 mm.
        std::function<bool(const CalibrationLines&)> stored;
        const char16_t* step;
    } cases[] = {
        {"0.09 m", &ManOverBoardCameraSettingsDialog::elevation, u"0.09",
         [](const CalibrationLines& b) { return elevationOf(b) == 5898 && (b.presence & flag::kElevation) == 0; },
         u" Add elevation above water plane."},
        {"0.1 m: flagged, not complete", &ManOverBoardCameraSettingsDialog::elevation, u"0.1",
         [](const CalibrationLines& b) { return elevationOf(b) == 6553 && (b.presence & flag::kElevation) != 0; },
         u" Add elevation above water plane."},
        {"0.11 m", &ManOverBoardCameraSettingsDialog::elevation, u"0.11",
         [](const CalibrationLines& b) { return elevationOf(b) == 7208; }, u" Add distance to ship border."},
        {"distance", &ManOverBoardCameraSettingsDialog::distance, u"3",
         [](const CalibrationLines& b) { return b.p6 == 3 * 65536 && (b.presence & flag::kDistance) != 0; },
         u" Add focal length."},
        {"focal 4 mm into an empty box", &ManOverBoardCameraSettingsDialog::focal, u"4",
         [](const CalibrationLines& b) { return b.p5 == 4000 && (b.presence & flag::kFocal) != 0; },
         u" Calibration completed. Optionally, set maximum detection distance."},
        {"focal 0.05 mm", &ManOverBoardCameraSettingsDialog::focal, u"0.05",
         [](const CalibrationLines& b) { return b.p5 == 50 && (b.presence & flag::kFocal) == 0; },
         u" Add focal length."},
        {"distortion", &ManOverBoardCameraSettingsDialog::k1, u"0.21599",
         [](const CalibrationLines& b) { return b.p4a == 14155 && (b.presence & flag::kDistortion) != 0; },
         u" Add focal length."},
        {"distance emptied", &ManOverBoardCameraSettingsDialog::distance, u"",
         [](const CalibrationLines& b) { return b.p6 == 0 && (b.presence & flag::kDistance) == 0; },
         u" Add distance to ship border."},
    };
    open();
    crossingLines();
    // The rows share one block, so each value stays for the rows after it. In the last row both
    // the distance and a usable focal length are missing, and the hint asks for the distance, the
    // earlier step.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        type(page->*c.box, c.text);
        EXPECT_TRUE(c.stored(block()));
        EXPECT_EQ(header(), hint(c.step));
    }
}

TEST_F(CalibrationPageTest, LensRowsLockAndUnlockTheBoxes) {
    // A record holding exactly the second preset selects its row.
    (void)applyLens(block(), 2);
    open();
    // No lens was chosen here: the page finds the row by comparing the block with its presets. Row
    // 0 is the arbitrary lens, so preset 2 is row 2.
    EXPECT_EQ(page->lens.GetCurSel(), 2);
    EXPECT_FALSE(page->focalEditable());
    EXPECT_FALSE(enabled(page->focal));
    EXPECT_FALSE(enabled(page->k1));

    // Going back to the arbitrary lens clears the distortion flag and opens the boxes again.
    chooseLens(0);
    EXPECT_TRUE(page->focalEditable());
    EXPECT_TRUE(page->distortionEditable());
    EXPECT_EQ(block().presence & flag::kDistortion, 0);
    EXPECT_TRUE(enabled(page->focal));
    EXPECT_TRUE(enabled(page->k1));
    EXPECT_TRUE(enabled(page->k2));

    chooseLens(1);
    EXPECT_EQ(block().p5, 4160u);
    EXPECT_EQ(block().p4a, 14155);
    EXPECT_EQ(block().p4b, 13303);
    EXPECT_FALSE(enabled(page->k2));

    // Values differing from every preset: the arbitrary row on refresh.
    block().p4b += 1;
    // Stands in for a change notice and makes the page read the block again. A difference of one
    // unit in one coefficient is enough for no preset to match.
    page->changed(nullptr);
    EXPECT_EQ(page->lens.GetCurSel(), 0);
    EXPECT_TRUE(page->focalEditable());
}

TEST_F(CalibrationPageTest, LockedAndUnlockedBoxesLookSoOnTheScreen) {
    open();
    crossingLines();
    // With the lines, elevation and distance in place, the lens is all that is missing, so
    // choosing a preset also unlocks the maximum distance.
    type(page->elevation, u"2.5");
    type(page->distance, u"1.5");
    struct Step {
        const char* what;
        const char* name;
        std::function<void()> act;
    } steps[] = {
        {"arbitrary lens", "boxes-arbitrary", [] {}},
        {"preset lens, the calibration complete", "boxes-preset", [&] { chooseLens(2); }},
        {"arbitrary lens again", "boxes-arbitrary-again", [&] { chooseLens(0); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        const plat::gdi::SurfaceRef shot = pageShot(s.name);
        // The expected look is taken from the window's real state, so the check is that drawing
        // and state agree after each switch.
        const std::pair<const char*, mui::Valuebox*> boxes[] = {
            {"focal", &page->focal}, {"K1", &page->k1}, {"K2", &page->k2}, {"maximum", &page->maximumDistance}};
        for (const auto& [name, box] : boxes)
            EXPECT_EQ(captionLook(shot.get(), *box), enabled(*box) ? "enabled" : "disabled") << name;
    }
    // Returning to the arbitrary lens leaves the calibration complete, so this box stays open.
    EXPECT_TRUE(enabled(page->maximumDistance));
}

TEST_F(CalibrationPageTest, TheCamerasOwnLensIsTheDefault) {
    // Set before open(), because the page takes these values over as defaults when it opens.
    record().setOption(76, true);
    record().tag76.flag4 = true;
    record().tag76.value2 = 2800;
    record().tag76.flag5 = true;
    record().tag76.value3 = 6554;
    record().tag76.value4 = 0;
    open();
    EXPECT_EQ(block().presence & flag::kFocal, flag::kFocal);
    // The camera's 2800 is in the block's own unit and is copied unchanged; the box shows it as
    // 2.8 mm.
    EXPECT_EQ(block().p5, 2800u);
    EXPECT_EQ(block().p4a, 6554);
    EXPECT_NEAR(page->focal.getFloat(), 2.8f, 1e-6);
    // 6554 / 65536 is 0.10001, hence the tolerance.
    EXPECT_NEAR(page->k1.getFloat(), 0.1f, 1e-4);
    // Each coefficient box stays open only while its coefficient is 0.
    EXPECT_FALSE(enabled(page->k1));
    EXPECT_TRUE(enabled(page->k2));
}

TEST_F(CalibrationPageTest, ParallelLinesKeepThePointAndSayWhy) {
    open();
    crossingLines();
    moveLine(2, {0, 100}, {100, 200});  // parallel to the first
    EXPECT_EQ(header(), kParallelText);
    const GO_DetectorBase* point = editor.findObject(1, kPoint);
    ASSERT_NE(point, nullptr);
    // Parallel lines have no crossing, so the point and its stored position stay where the last
    // valid pair put them.
    EXPECT_FLOAT_EQ(point->imagePoint(0).X, 50);
    EXPECT_EQ(block().p3a, 2327);
    EXPECT_EQ(block().ends[1].y, 11378);  // the lines themselves are stored

    moveLine(2, {0, 100}, {200, 0});
    EXPECT_EQ(header(), hint(u" Add elevation above water plane."));
    // The line from (0, 100) to (200, 0) meets the diagonal where x = 100 - x / 2, at about 66.7.
    EXPECT_NEAR(editor.findObject(1, kPoint)->imagePoint(0).X, 67, 1);
    EXPECT_NE(block().p3a, 2327);
}

TEST_F(CalibrationPageTest, DeletingTheSecondLineRemovesTheVanishingPoint) {
    open();
    crossingLines();
    // The first click selects the row; the second can then hit its delete glyph.
    clickRow(1, false);
    EXPECT_EQ(editor.selectedId(kLine), 2);
    clickRow(1, true);
    EXPECT_EQ(editor.findObject(2, kLine), nullptr);
    // A single line defines no vanishing point, so the point, its flag and the progress in the
    // hint go with the second line.
    EXPECT_EQ(editor.findObject(1, kPoint), nullptr);
    EXPECT_EQ(page->lineList.GetCount(), 1);
    EXPECT_EQ(block().segmentCount, 1);
    EXPECT_EQ(block().presence & flag::kVanishingPoint, 0);
    EXPECT_EQ(header(), hint(kFirstLinesText));
    EXPECT_TRUE(enabled(page->lineList.button));
}

TEST_F(CalibrationPageTest, AFourthLineGetsTheQuotaNote) {
    open();
    // Three lines are the limit, and reaching it greys the glyph without a message.
    for (int i = 0; i < 3; ++i) click(page->lineList.button);
    EXPECT_EQ(page->lineList.GetCount(), 3);
    EXPECT_FALSE(enabled(page->lineList.button));
    const plat::gdi::SurfaceRef shot = pageShot("three_lines");
    const POINT glyph = onPage(page->lineList.button, 0, 0);
    EXPECT_EQ(testsupport::failedProbes(shot.get(), {testsupport::exact(glyph.x, glyph.y, kGreyGlyph)}),
              std::vector<std::string>{});
    EXPECT_TRUE(boxes.empty());
    // Called directly because the disabled button no longer takes clicks. The handler checks the
    // limit itself: it shows the note and adds nothing.
    page->onAddLine();
    EXPECT_EQ(boxes, std::vector<std::u16string>{u"Note: The maximum number for these items is already reached."});
    EXPECT_EQ(block().segmentCount, 3);
}


TEST_F(CalibrationPageTest, AVanishingPointWithoutLines) {
    // A stored point without lines: activation puts the editor into point
    // placing, and the hint adds no step.
    block().presence = flag::kVanishingPoint;
    // 16384 is half of 32768, the middle of the picture in both directions.
    block().p3a = block().p3b = 16384;
    // The editor is put on the canvas and filled from the block by hand, so the point already
    // exists when the page opens.
    canvas.setPlane(1, &editor);
    editor.loadCalibrationObjects(block());
    open();
    // The point tool edits the point alone.
    EXPECT_EQ(editor.editableMask(), ManOverBoardCameraSettingsDialog::kPointTool);
    EXPECT_EQ(header(), std::u16string(kIntroText));

    page->onRemoveVanishingPoint();
    // Without the point the page goes back to drawing lines, and the hint starts from the first
    // step.
    EXPECT_EQ(editor.toolMode(), ManOverBoardCameraSettingsDialog::kLineTool);
    EXPECT_EQ(editor.findObject(1, kPoint), nullptr);
    EXPECT_EQ(block().presence, 0);
    EXPECT_EQ(header(), hint(u" Draw two or three vanishing lines."));

    page->onAddVanishingPoint();
    EXPECT_EQ(editor.editableMask(), ManOverBoardCameraSettingsDialog::kPointTool);
    EXPECT_EQ(block().presence, flag::kVanishingPoint);
    // A point added by hand starts in the middle of the picture.
    EXPECT_EQ(block().p3a, 16384);
    EXPECT_EQ(block().p3b, 16384);
    EXPECT_EQ(header(), std::u16string(kIntroText));

    page->activate(false);
    EXPECT_EQ(page->attachedEditor(), nullptr);
}


TEST_F(CalibrationPageTest, APageGoneWhileShownLeavesTheEditorWithoutListener) {
    open();
    ASSERT_EQ(editor.listener(), page);
    // Destroyed without being deactivated first. The editor outlives the page, so a listener left
    // behind would point to a page that is gone.
    page->DestroyWindow();
    page = nullptr;
    EXPECT_EQ(editor.listener(), nullptr);
    // Another page's listener is not taken away.
    open();
    page->activate(false);
    SimpleCallback someone;
    // setHoverObject() sets what listener() returns. The page is already detached, so its
    // destruction must leave the new listener alone.
    editor.setHoverObject(&someone);
    page->DestroyWindow();
    page = nullptr;
    EXPECT_EQ(editor.listener(), &someone);
    // someone is local to the test, so the editor lets go of it before it goes out of scope.
    editor.setHoverObject(nullptr);
}

}  // namespace
