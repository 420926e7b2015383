/*
 * Tests the verify page beside a live view, with typed keys and injected mouse input. A press on
 * the view places or drags the measuring rule in the verify editor, which tells its listener, the
 * page, and the page fills its three result boxes; the length box works the other way and sets the
 * rule's length. Nothing flows until activate(true) has attached the page to the editor, and
 * activate(false) parts them again. The scene owns the model, canvas and editors the page points
 * to, so it has to outlive the page, the host and the tab control.
 */
#include "common/wizard/dialog/verify/verify_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/ui/style/style.h"
#include "platform/gdiplus/image/image_testing.h"
#include "platform/win32/ui/input_testing.h"
#include "platform/win32/ui/window_testing.h"
#include "support/drawing.h"
#include "support/host_dialog.h"
#include "support/verify_scene.h"

namespace {

using Gdiplus::PointF;
using plat::gdi::testing::pixelAt;
using plat::win32::testing::Input;
using plat::win32::testing::pumpUntilIdle;
using verifytest::kOnWater;
using verifytest::Scene;

constexpr UINT kHostTemplate = 4813;
const std::u16string kNotCalibrated =
    u"No calibration is available. Go to the Calibration tab.\nWhen you have finished calibration, verify the "
    u"calibration here.";
const std::u16string kCalibrated =
    u"Verify the calibration and ROFO zones. Click on the image to move the base point of the vertical measuring "
    u"line there.";

// The buffer starts zeroed, so a window without text gives an empty string. Text beyond 127
// characters is cut off.
std::u16string textOf(const CWnd& w) {
    char16_t buffer[128]{};
    ::GetWindowTextW(w.m_hWnd, buffer, 128);
    return buffer;
}

// Formats an expected value as the result boxes show it, so 12.34 becomes "12.3". The digits are
// ASCII, so copying them one by one is enough to widen them.
std::u16string oneDecimal(float v) {
    char s[32];
    std::snprintf(s, sizeof s, "%.1f", static_cast<double>(v));
    return std::u16string(s, s + std::char_traits<char>::length(s));
}

// The page in a tab control beside the scene's view (which sits at the
// screen's top left), shown as the tab dialog shows it.
class VerifyPageTest : public ::testing::Test {
protected:
    void SetUp() override { make(true); }
    // Apart from SetUp so that a test can call destroy() and build everything again on a scene
    // without calibration.
    void make(bool calibrated) {
        scene = std::make_unique<Scene>(calibrated);
        host = testsupport::makeHostDialog(kHostTemplate, 210, 340);
        ASSERT_TRUE(host);
        // Moved to the right of the view, so that the host does not cover the points the injected
        // mouse input aims at.
        host->SetWindowPos(nullptr, 720, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        tabs = std::make_unique<mui::TabControl>();
        tabs->place(host.get());
        tabs->show(true);
        page = new ManOverBoardVerifyDialog(tabs.get(), &scene->model);
        // The page is busy from its construction until create() has finished; the check after
        // create() makes sure that the count is back at 0.
        EXPECT_EQ(page->busy, 1);
        ASSERT_TRUE(page->create());
        EXPECT_EQ(page->busy, 0);
        page->ShowWindow(SW_SHOW);
    }
    void TearDown() override { destroy(); }
    // Goes from the page outwards, with the scene last because the page and its editor link point
    // into it. Each step copes with what is already gone, so a test may call this and TearDown may
    // run it again. A test that destroys the page itself must set the pointer to null, or it would
    // be destroyed twice.
    void destroy() {
        if (page != nullptr) page->DestroyWindow();
        page = nullptr;
        if (host) host->DestroyWindow();
        host.reset();
        tabs.reset();
        pumpUntilIdle();
        scene.reset();
    }
    // In the order elevation, distance to the camera, distance to the border; the tests index the
    // list by it.
    std::vector<std::u16string> results() const {
        return {textOf(page->elevationBox), textOf(page->cameraDistanceBox), textOf(page->borderDistanceBox)};
    }
    // Clearing the box is a change of its own and is handled before the first key arrives. With no
    // keys the box just stays empty, which is how the tests try an empty length.
    void typeLength(std::u16string_view keys) {
        page->lengthBox.SetFocus();
        page->lengthBox.SetWindowTextW(u"");
        pumpUntilIdle();
        if (!keys.empty()) Input::type(keys);
        pumpUntilIdle();
    }
    const std::vector<std::u16string> dashes{u"-", u"-", u"-"};

    std::unique_ptr<Scene> scene;
    std::unique_ptr<mui::Dialog> host;
    std::unique_ptr<mui::TabControl> tabs;
    // Not in a smart pointer because the page goes with its window, through DestroyWindow().
    ManOverBoardVerifyDialog* page = nullptr;
};

TEST_F(VerifyPageTest, ShowingAttachesTheVerifyEditorAndHidingLetsItGo) {
    EXPECT_EQ(results(), dashes) << "before it is shown";
    page->activate(true);
    EXPECT_EQ(page->verifyEditor(), &scene->verify);
    EXPECT_EQ(scene->verify.listener(), page);
    EXPECT_EQ(scene->verify.model(), &scene->model);
    EXPECT_EQ(scene->canvas.plane(1), &scene->verify);
    EXPECT_EQ(std::u16string(scene->model.helpTarget.topic.c_str()), u"Step4_verify_tab.html");
    EXPECT_EQ(textOf(page->lengthBox), u"1.80");
    // The bridge's state tells how far things are: 1 here, calibrated but without a rule, 2 once a
    // press on the water has placed one, and 3 when there is no calibration.
    EXPECT_EQ(scene->verify.bridge().state(), 1);
    EXPECT_EQ(results(), dashes) << "before the first click";
    ASSERT_NE(page->title, nullptr);
    EXPECT_EQ(page->title->description.text, kCalibrated);
    for (auto* box : {&page->elevationBox, &page->cameraDistanceBox, &page->borderDistanceBox})
        EXPECT_NE(box->flags & mui::kReadOnly, 0u);

    page->activate(false);
    EXPECT_EQ(page->verifyEditor(), nullptr);
    EXPECT_EQ(scene->verify.listener(), nullptr);
    // A page that goes while shown withdraws as the editor's listener.
    page->activate(true);
    page->DestroyWindow();
    page = nullptr;
    EXPECT_EQ(scene->verify.listener(), nullptr);
}

// The plug-in, which owns the verify editor, may go before the host's
// panel that holds the page.
TEST_F(VerifyPageTest, AVerifyEditorThatGoesWhileShownIsForgotten) {
    // Stands in for the scene's own editor in the plane slot, because this one can be destroyed in
    // the middle of the test.
    auto verify = std::make_unique<VerifyEditor>();
    scene->model.planes[VerifyEditor::kPlane] = verify.get();
    page->activate(true);
    ASSERT_EQ(page->verifyEditor(), verify.get());
    ASSERT_EQ(verify->listener(), page);
    // The canvas is turned to another plane and the slot refilled before the editor is destroyed,
    // so neither refers to it afterwards. The page is deliberately not deactivated: it has to
    // learn of the loss from the editor itself.
    scene->model.selectEditorPlane(0);
    scene->model.planes[VerifyEditor::kPlane] = &scene->verify;
    verify.reset();
    EXPECT_EQ(page->verifyEditor(), nullptr);
    // The page still works without it and goes without touching it.
    typeLength(u"2.5");
    // The scene's editor is back in the slot by now, yet the typed 2.5 must not reach it: the page
    // has let go of its editor and does not pick up the replacement by itself.
    EXPECT_FLOAT_EQ(scene->verify.length(), VerifyEditor::kDefaultLength);
    EXPECT_EQ(results(), dashes);
    page->activate(false);
    page->DestroyWindow();
    page = nullptr;
}

TEST_F(VerifyPageTest, HeaderTellsWhetherACalibrationIsThere) {
    struct Case {
        const char* name;
        std::uint8_t flags;
        std::uint32_t focal;
        std::uint32_t elevation;
        bool available;
    };
    // Both limits are exclusive: a focal value of 100 and an elevation of 6553 fail where 101 and
    // 6554 pass. The flags need 0x08 and 0x40 together, as 0xE0 lacks the first and 0xA8 the
    // second. The last elevation is -65536 when read as signed; taken as unsigned it would wrongly
    // pass the limit.
    const Case cases[] = {
        {"complete", 0xA8 | 0x40, 101, 6554, true},
        {"with distortion too", 0xF8, 101, 6554, true},
        {"elevation at 6553", 0xE8, 101, 6553, false},
        {"focal length at 100", 0xE8, 100, 6554, false},
        {"no vanishing point", 0xE0, 101, 6554, false},
        {"no distance", 0xA8, 101, 6554, false},
        {"below the water", 0xE8, 101, 0xFFFF0000u, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalibrationLines& k = scene->model.record().tagFF10;
        k.presence = c.flags;
        k.p5 = c.focal;
        k.p7 = c.elevation;
        EXPECT_EQ(verifyCalibrationAvailable(k), c.available);
        // The page is shown anew for each case, as the header is checked against the record as it
        // stands at that moment.
        page->activate(true);
        EXPECT_EQ(page->title->description.text, c.available ? kCalibrated : kNotCalibrated);
        page->activate(false);
    }
}

TEST_F(VerifyPageTest, ThePageAndItsEditorReadTheRecordThePagesEdit) {
    // The model's own record loses its calibration; the record the pages
    // edit (the plug-in's) has it.
    ConfigData& own = scene->model.record();
    // Takes over the scene's values field by field. This has to happen before the model's own
    // record loses its calibration below, or both would be without one.
    ConfigData edited;
    edited.version = own.version;
    edited.format = own.format;
    edited.frameResolution = own.frameResolution;
    edited.tag89.flag0 = own.tag89.flag0;
    edited.tag89.pointCountMinus3 = own.tag89.pointCountMinus3;
    std::copy(std::begin(own.tag89.points), std::end(own.tag89.points), edited.tag89.points);
    edited.tagFF10 = own.tagFF10;
    edited.tag76 = own.tag76;
    edited.setOption(76, true);
    own.tagFF10.presence = 0;
    scene->model.configuration = &edited;
    page->activate(true);
    EXPECT_EQ(page->title->description.text, kCalibrated);
    EXPECT_EQ(scene->verify.bridge().state(), 1);
    page->activate(false);
    // Serves the second half of the test and also takes the model off the local record before that
    // goes out of scope.
    scene->model.configuration = &own;
    page->activate(true);
    EXPECT_EQ(page->title->description.text, kNotCalibrated);
    page->activate(false);
}

TEST_F(VerifyPageTest, LengthBoxSetsTheRuleLength) {
    page->activate(true);
    // A rule has to stand before the lengths are typed, because the loop reads its dash count.
    ASSERT_TRUE(scene->verify.placeRule(kOnWater));
    struct Step {
        std::u16string_view typed;
        float length;
        int periods;
    };
    // The dash count has one period for each full 0.1 of length, so 0.55 gives 5 and not 6. Every
    // step first empties the box, which already sets 1.8; that is the length the refused 0 leaves
    // in place, not the 2.5 typed earlier.
    const Step steps[] = {
        {u"2.5", 2.5f, 25},
        {u"", 1.8f, 18},     // an empty box gives 1.8
        {u"0", 1.8f, 18},    // refused: the length stays
        {u"0.55", 0.55f, 5},
    };
    for (const Step& st : steps) {
        typeLength(st.typed);
        EXPECT_EQ(textOf(page->lengthBox), std::u16string(st.typed)) << "the box keeps what was typed";
        EXPECT_FLOAT_EQ(scene->verify.length(), st.length);
        EXPECT_EQ(scene->verify.rule()->dashCount(), st.periods);
    }
}

TEST_F(VerifyPageTest, ResultsFollowTheBasePointWhileDragging) {
    page->activate(true);
    // Injected input over the view: press on the water and drag along it.
    Input::moveTo({static_cast<LONG>(kOnWater.X), static_cast<LONG>(kOnWater.Y)});
    Input::press();
    pumpUntilIdle();
    ASSERT_EQ(scene->verify.bridge().state(), 2);
    // Elevation is the foot point's z, the distance to the camera its x and the distance to the
    // border its y. The bridge is read again on each call, so the boxes are compared with where
    // the rule stands now.
    auto expectFootPoint = [&] {
        const QXUT::QXVec3& foot = scene->verify.bridge().footPoint();
        EXPECT_EQ(results(), (std::vector<std::u16string>{oneDecimal(foot.z), oneDecimal(foot.x), oneDecimal(foot.y)}));
    };
    expectFootPoint();
    EXPECT_EQ(results()[0], u"0.0") << "on the water";
    const std::u16string before = results()[1];

    // The button is still down, so each move from here until the release drags the rule. A larger
    // y lies lower in the picture and thus nearer the camera.
    Input::moveTo({150, 520});
    pumpUntilIdle();
    expectFootPoint();
    EXPECT_NE(results()[1], before) << "nearer the camera";
    // Dragged above the horizon there is no line: no values.
    Input::moveTo({150, 5});
    pumpUntilIdle();
    EXPECT_EQ(results(), dashes);
    Input::moveTo({150, 500});
    Input::release();
    pumpUntilIdle();
    expectFootPoint();
}

TEST_F(VerifyPageTest, WithoutCalibrationTheValuesStayDashes) {
    // The fixture has already built a calibrated scene, which must be gone before the uncalibrated
    // one takes its place.
    destroy();
    make(false);
    page->activate(true);
    EXPECT_EQ(page->title->description.text, kNotCalibrated);
    Input::click({static_cast<LONG>(kOnWater.X), static_cast<LONG>(kOnWater.Y)});
    pumpUntilIdle();
    EXPECT_EQ(scene->verify.bridge().state(), 3);
    EXPECT_EQ(results(), dashes);
}

// The rule dragged across the water by injected input, then the set-up
// objects hidden through the context menu.
TEST_F(VerifyPageTest, DraggedRuleIsDrawnWhereItStands) {
    page->activate(true);
    ASSERT_TRUE(scene->verify.setLength(2.5f));
    const POINT start{120, 540};
    const POINT end{250, 560};
    Input::moveTo(start);
    Input::press();
    // Five equal moves of 26 by 4 pixels, from (146, 544) to (250, 560), so the rule is dragged
    // along and does not jump to the end in one go.
    for (int i = 1; i <= 5; ++i)
        Input::moveTo({start.x + (end.x - start.x) * i / 5, start.y + (end.y - start.y) * i / 5});
    Input::release();
    pumpUntilIdle();
    scene->redraw();
    // The reference is kept across the second redraw further down, so the pixel checks there read
    // the newer drawing through it.
    const Gdiplus::Bitmap& picture = scene->picture();
    testsupport::keepDrawing(*scene->shown(), "verify_page", "rule_dragged");

    const VerticalRule* rule = scene->verify.rule();
    ASSERT_EQ(rule->imageCount(), 11);
    // Of the 11 image points, 0 is the top and 10 the foot. The foot has to be within half a pixel
    // of where the button was released.
    const PointF foot = rule->imagePoint(10);
    const PointF top = rule->imagePoint(0);
    EXPECT_NEAR(foot.X, end.x, 0.5);
    EXPECT_NEAR(foot.Y, end.y, 0.5);
    const PointF middle((foot.X + top.X) / 2, (foot.Y + top.Y) / 2);
    const int mx = static_cast<int>(std::lround(middle.X));
    const int my = static_cast<int>(std::lround(middle.Y));
    // Along the rule its black dashes and the yellow between them, opaque.
    int black = 0, yellow = 0;
    // Walks down row by row and works out x on the line from top to foot, since the rule may lean
    // in the picture. Three pixels at either end are left out. Only exact opaque colours count;
    // blended edge pixels are neither black nor yellow.
    for (int y = static_cast<int>(top.Y) + 3; y < static_cast<int>(foot.Y) - 3; ++y) {
        const std::uint32_t c = pixelAt(picture, static_cast<int>(std::lround(top.X + (foot.X - top.X) * (y - top.Y) /
                                                                                          (foot.Y - top.Y))),
                                        y);
        if (c == 0xFF000000u) ++black;
        if (c == 0xFFFAEC22u) ++yellow;
    }
    EXPECT_GT(black, 0);
    EXPECT_GT(yellow, 0);
    // The rule must cover its middle, leave the point 20 pixels to the left clear, and have left
    // nothing behind just above the place where the drag began.
    EXPECT_EQ(testsupport::failedProbes(picture, {testsupport::covered(mx, my), testsupport::clear(mx - 20, my),
                                                  testsupport::clear(start.x, start.y - 10)}),
              std::vector<std::string>{})
        << "the rule left its first place";
    // The ship area, drawn by the graphic editor, is there until hidden.
    const int shipX = 500, shipY = 200;
    // The top byte is alpha: anything but 0 means that something was drawn at this point.
    EXPECT_NE(pixelAt(picture, shipX, shipY) >> 24, 0u);
    // Answers the context menu with command 256 in place of an operator's choice. The responder is
    // removed right after the click, so that it does not answer later menus.
    plat::win32::setMenuResponder([](const plat::win32::MenuRequest&) { return 256u; });
    Input::click({400, 100}, Input::Button::right);
    pumpUntilIdle();
    plat::win32::setMenuResponder({});
    scene->redraw();
    testsupport::keepDrawing(*scene->shown(), "verify_page", "rule_alone");
    EXPECT_EQ(scene->verify.layerMask(), 0u);
    EXPECT_EQ(pixelAt(picture, shipX, shipY) >> 24, 0u) << "show none hides the set-up objects";
    EXPECT_EQ(testsupport::failedProbes(picture, {testsupport::covered(mx, my)}), std::vector<std::string>{})
        << "but not the rule";
}

}  // namespace
