/*
 * Pins down how a rule of a given length in metres is put into the picture, and how mouse and menu
 * input change what is shown. Tests that need a picture build a Scene and attach its model, which
 * creates the rule object; a placed base point then yields up to eleven image points, or just
 * itself where there is no line. Tests of window input also set the verify editor as plane 1 of
 * the canvas, so that messages reach it that way, and take it off at the end. Layer visibility is
 * one bit mask, 2000 with everything shown, held against what the graphic editor draws.
 */
#include "common/wizard/dialog/verify_editor/verify_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/overlay/sg_proxy/sg_builder_proxy.h"
#include "common/ui/cursor/window_cursor.h"
#include "host/sg/testhost/recording_host.h"
#include "platform/win32/ui.h"
#include "platform/win32/ui/input_testing.h"
#include "platform/win32/ui/menu_testing.h"
#include "platform/win32/ui/window_testing.h"
#include "platform/win32/win32.h"
#include "support/verify_scene.h"

namespace {

using Gdiplus::PointF;
using plat::win32::testing::Input;
using plat::win32::testing::pumpUntilIdle;
using verifytest::kHeight;
using verifytest::kOnWater;
using verifytest::kWidth;
using verifytest::Listener;
using verifytest::Scene;

// Copies the rule's points in their stored order, top first and base point last. The editor must
// have been attached before, since rule() is null until then.
std::vector<PointF> rulePoints(const VerifyEditor& e) {
    std::vector<PointF> out;
    for (int i = 0; i < e.rule()->imageCount(); ++i) out.push_back(e.rule()->imagePoint(i));
    return out;
}

// The borders count as inside, so a point exactly on kWidth or kHeight still passes.
bool insideImage(const PointF& p) { return p.X >= 0 && p.X <= kWidth && p.Y >= 0 && p.Y <= kHeight; }

// A full rule has 11 points and length x 10 periods; a shorter one gets the share points / 11,
// with the fraction cut off. For 1.8 m and 4 points that is 18 x 4 / 11 = 6.5, so 6; a single
// point gives 10 / 11 and therefore 0.
TEST(VerifyRule, PeriodsStandForTenCentimetresOfTheVisibleRule) {
    struct Case {
        float length;
        int points;
        int periods;
    };
    const Case cases[] = {
        {1.8f, 11, 18}, {2.5f, 11, 25}, {1.8f, 4, 6}, {2.5f, 4, 9}, {1.0f, 1, 0}, {0.55f, 11, 5},
    };
    for (const Case& c : cases) EXPECT_EQ(rulePeriods(c.length, c.points), c.periods) << c.length << " " << c.points;
}

TEST(VerifyEditor, StartsWithoutRuleOrBasePoint) {
    VerifyEditor e;
    EXPECT_FLOAT_EQ(e.length(), 1.8f);
    EXPECT_EQ(e.layerMask(), 2000u);
    EXPECT_EQ(e.rule(), nullptr);
    EXPECT_EQ(e.bridge().state(), -1);
    // (0, 0) stands for "no base point" and is refused, which is also why basePoint() reads 0
    // before the first placement.
    EXPECT_FALSE(e.placeRule(PointF(0, 0)));
    // Without a rule object a placed base point still counts.
    EXPECT_TRUE(e.setLength(2.0f));
    EXPECT_TRUE(e.placeRule(kOnWater));
    EXPECT_EQ(e.basePoint().X, kOnWater.X);
}

TEST(VerifyEditor, AttachMakesTheRuleAndSetsTheBridgeUp) {
    Scene s;
    s.verify.attach(s.model);
    const VerticalRule* rule = s.verify.rule();
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->lineColor(), 0xFF000000u);
    EXPECT_EQ(rule->fillColor(), 0xFFFAEC22u);
    EXPECT_TRUE(rule->dashed());
    EXPECT_FALSE(rule->closed());
    EXPECT_EQ(rule->dashCount(), 18);
    // The line width grows with the picture: 704 / 251.43 is about 2.8 pixels.
    EXPECT_FLOAT_EQ(rule->lineWidth(), kWidth / 251.43f);
    EXPECT_FLOAT_EQ(s.verify.scale(), 4.0f);  // sqrt(704 x 576 / 25344)
    EXPECT_EQ(rule->imageCount(), 0) << "nothing before the first click";
    EXPECT_EQ(s.verify.bridge().state(), 1);
    EXPECT_EQ(s.editor.drawnMask(), 2000u);
    // Attaching again keeps the rule object and what was chosen.
    ASSERT_TRUE(s.verify.setLength(2.5f));
    s.verify.setLayerVisible(1, false);
    s.verify.attach(s.model);
    EXPECT_EQ(s.verify.rule(), rule);
    EXPECT_FLOAT_EQ(s.verify.length(), 2.5f);
    // Layer 1 owns the bit 64, so hiding it before the second attach must leave 1936 drawn. A mask
    // of 2000 here would mean that attaching had reset the choice.
    EXPECT_EQ(s.editor.drawnMask(), 2000u - 64u);
}

TEST(VerifyEditor, AttachBuildsTheSetUpObjectsForTheDrawingSize) {
    // The set-up's objects were built while the drawing space was still
    // 176 x 144; the frame size came since.
    Scene s;
    // The order matters: the configuration is applied at the small size, and the size grows only
    // afterwards. Attaching is then the step under test that brings the objects to 704 x 576.
    s.canvas.setOutputSize(176, 144);
    ASSERT_TRUE(s.editor.applyConfiguration());
    s.canvas.setOutputSize(kWidth, kHeight);
    s.canvas.setPlane(1, &s.verify);
    s.verify.attach(s.model);
    auto* ship = dynamic_cast<const GO_Polygon*>(s.editor.findObjectByKind(objectKind::kShipArea, 1));
    // The cast gives null for a missing object as well as for one of another type, so this check
    // covers both before the points are read.
    ASSERT_NE(ship, nullptr);
    EXPECT_NEAR(ship->imagePoint(1).X, kWidth, 0.5);
    EXPECT_NEAR(ship->imagePoint(2).Y, 0.833 * kHeight, 0.5);
    // The canvas was handed a plain pointer to the editor, so it is cleared while both still
    // exist.
    s.canvas.setPlane(1, nullptr);
}

TEST(VerifyEditor, RuleStandsOnTheBasePointWithAPeriodPer10Centimetres) {
    Scene s;
    s.verify.attach(s.model);
    ASSERT_TRUE(s.verify.placeRule(kOnWater));
    std::vector<PointF> points = rulePoints(s.verify);
    ASSERT_EQ(points.size(), 11u);
    // The top first, the base point last.
    EXPECT_NEAR(points.back().X, kOnWater.X, 0.05);
    EXPECT_NEAR(points.back().Y, kOnWater.Y, 0.05);
    // Y grows downwards in the image, so strictly rising values prove the order from top to base.
    for (std::size_t i = 1; i < points.size(); ++i) EXPECT_GT(points[i].Y, points[i - 1].Y);
    EXPECT_EQ(s.verify.rule()->dashCount(), 18);
    EXPECT_EQ(s.verify.bridge().state(), 2);
    // Kept for the comparison below: the base point stays put when the length changes, so only the
    // top may move up.
    const float top18 = points.front().Y;

    ASSERT_TRUE(s.verify.setLength(2.5f));
    EXPECT_EQ(s.verify.rule()->dashCount(), 25);
    points = rulePoints(s.verify);
    ASSERT_EQ(points.size(), 11u);
    EXPECT_LT(points.front().Y, top18) << "a longer rule reaches higher";

    // Refused lengths change nothing.
    for (const float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_FALSE(s.verify.setLength(bad)) << bad;
        EXPECT_FLOAT_EQ(s.verify.length(), 2.5f);
        EXPECT_EQ(s.verify.rule()->dashCount(), 25);
    }
}

// At 5 m the full rule has 50 periods. When n of the 11 points remain, the count is 50 x n / 11
// without its fraction, for example 45 for ten points and 9 for two.
TEST(VerifyEditor, RuleCutAtTheImageBorderHasFewerPeriods) {
    Scene s;
    s.verify.attach(s.model);
    ASSERT_TRUE(s.verify.setLength(5.0f));
    // Somewhere near the top a 5 m rule leaves the picture.
    bool found = false;
    // The row at which the rule gets cut depends on the calibration, so the base point is moved
    // down in steps of two pixels until a cut rule turns up.
    for (int y = 2; y < 300 && !found; y += 2) {
        ASSERT_TRUE(s.verify.placeRule(PointF(600, static_cast<float>(y))));
        const std::vector<PointF> points = rulePoints(s.verify);
        // Eleven points are a complete rule and one point is a collapsed rule; neither shows a cut
        // at the border.
        if (points.size() >= 11 || points.size() < 2) continue;
        found = true;
        const int n = static_cast<int>(points.size());
        EXPECT_EQ(s.verify.rule()->dashCount(), static_cast<int>(std::trunc(50.0f * n / 11)));
        EXPECT_FALSE(insideImage(points.front())) << "the first point outside ends the rule";
        // Starts at 1 because the front point is the one that lies outside; everything from there
        // down to the base must be visible.
        for (int i = 1; i < n; ++i) EXPECT_TRUE(insideImage(points[static_cast<std::size_t>(i)])) << i;
    }
    // Without this the test would pass even if no row had given a cut rule and none of the checks
    // in the loop had run.
    EXPECT_TRUE(found);
}

// Placing succeeds in both cases even though no line can be drawn: the base point is accepted and
// becomes the rule's only point. The bridge state tells the cases apart, 1 with a calibration and
// 3 without, whereas a rule with a line gives 2.
TEST(VerifyEditor, RuleCollapsesToTheBasePointWithoutALine) {
    struct Case {
        const char* name;
        bool calibrated;
        PointF base;
        int state;
    };
    const Case cases[] = {
        {"above the horizon", true, {100, 5}, 1},
        {"only 2D", false, kOnWater, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s(c.calibrated);
        s.verify.attach(s.model);
        EXPECT_TRUE(s.verify.placeRule(c.base));
        EXPECT_EQ(s.verify.bridge().state(), c.state);
        ASSERT_EQ(s.verify.rule()->imageCount(), 1);
        EXPECT_EQ(s.verify.rule()->imagePoint(0).X, c.base.X);
        EXPECT_EQ(s.verify.rule()->imagePoint(0).Y, c.base.Y);
    }
}

// The base point is kept across attach and run through the new set-up. The rule shrinks from 11
// points to 1 without another call of placeRule, so no line of the old calibration stays on the
// picture.
TEST(VerifyEditor, AttachingAgainPlacesTheRuleOnTheNewSetUp) {
    Scene s;
    s.verify.attach(s.model);
    ASSERT_TRUE(s.verify.placeRule(kOnWater));
    ASSERT_EQ(s.verify.rule()->imageCount(), 11);
    s.uncalibrate();
    s.verify.attach(s.model);
    EXPECT_EQ(s.verify.bridge().state(), 3);
    EXPECT_EQ(s.verify.rule()->imageCount(), 1) << "no line from a set-up without calibration";
    EXPECT_EQ(s.verify.basePoint().X, kOnWater.X);
}

TEST(VerifyEditor, ClickGrabsTheRuleAndDraggingMovesItAndTellsTheListener) {
    // The listener outlives the editor, which tells it that it goes.
    Listener listener;
    Scene s;
    s.verify.attach(s.model);
    s.verify.setListener(&listener);
    s.canvas.setPlane(1, &s.verify);

    // Before the button goes down nothing follows the pointer.
    s.send(WM_MOUSEMOVE, 0, 300, 400);
    EXPECT_EQ(s.verify.basePoint().X, 0);
    EXPECT_TRUE(listener.senders.empty());

    s.send(WM_LBUTTONDOWN, MK_LBUTTON, kOnWater.X, kOnWater.Y);
    EXPECT_TRUE(s.verify.grabbed());
    EXPECT_TRUE(s.verify.dragging());
    EXPECT_EQ(s.verify.rule()->state(), GraphicObject::kSelected);
    EXPECT_EQ(s.verify.basePoint().X, kOnWater.X);
    EXPECT_EQ(s.verify.basePoint().Y, kOnWater.Y);
    // The press alone already moves the rule to the pointer and gives the first notice.
    ASSERT_EQ(listener.senders.size(), 1u);
    EXPECT_EQ(listener.senders[0], &s.verify);

    const float moves[][2] = {{160, 452}, {175, 455}, {200, 460}};
    for (const auto& m : moves) s.send(WM_MOUSEMOVE, MK_LBUTTON, m[0], m[1]);
    // One notice from the press and three from the moves make four.
    EXPECT_EQ(listener.senders.size(), 4u) << "one notice per move";
    EXPECT_EQ(s.verify.basePoint().X, 200);
    EXPECT_EQ(s.verify.basePoint().Y, 460);
    // Index 10 is the last of the 11 points, the base point, so the drawn rule has followed the
    // pointer and not just the stored position.
    EXPECT_NEAR(s.verify.rule()->imagePoint(10).X, 200, 0.05);

    s.send(WM_LBUTTONUP, 0, 200, 460);
    EXPECT_FALSE(s.verify.dragging());
    // A move with the button that did not start here moves the grabbed
    // rule but tells nobody.
    s.send(WM_MOUSEMOVE, MK_LBUTTON, 210, 462);
    EXPECT_EQ(s.verify.basePoint().X, 210);
    EXPECT_EQ(listener.senders.size(), 4u);

    // (0, 0) is no base point: a click there leaves the rule where it is.
    s.send(WM_LBUTTONDOWN, MK_LBUTTON, 0, 0);
    EXPECT_EQ(s.verify.basePoint().X, 0);
    // basePoint() now reads 0 while the rule object still stands at 210, so after such a click the
    // two no longer agree.
    EXPECT_NEAR(s.verify.rule()->imagePoint(10).X, 210, 0.05);
    s.canvas.setPlane(1, nullptr);
}

// Hover and grab are separate: hovered() follows the pointer, while the rule's state shows hover
// only as long as it is not grabbed. Once selected it stays selected through release, hover and
// leaving. The steps build on one another, so their order must be kept.
TEST(VerifyEditor, HoverLightsTheRuleUntilItIsGrabbed) {
    Scene s;
    s.verify.attach(s.model);
    ASSERT_TRUE(s.verify.placeRule(kOnWater));
    s.canvas.setPlane(1, &s.verify);
    // Three pixels beside the vertical line and twenty above its foot: close enough to hit the
    // rule without being exactly on it.
    const PointF near(kOnWater.X + 3, kOnWater.Y - 20);
    struct Step {
        unsigned message;
        unsigned wParam;
        PointF at;
        bool hovered;
        int state;
    };
    const Step steps[] = {
        {WM_MOUSEMOVE, 0, near, true, GraphicObject::kHover},
        {WM_MOUSEMOVE, 0, {400, 100}, false, GraphicObject::kNormal},
        {WM_LBUTTONDOWN, MK_LBUTTON, kOnWater, false, GraphicObject::kSelected},
        {WM_LBUTTONUP, 0, kOnWater, false, GraphicObject::kSelected},
        {WM_MOUSEMOVE, 0, near, true, GraphicObject::kSelected},  // a grabbed rule stays grabbed
        {WM_MOUSEMOVE, 0, {400, 100}, false, GraphicObject::kSelected},
    };
    windowCursor().bind(s.window());
    for (const Step& st : steps) {
        // A cursor that is neither expected result is set before each step, so an arrow found
        // afterwards must come from handling that step's message.
        windowCursor().setNamed(IDC_CROSS);
        s.send(st.message, st.wParam, st.at.X, st.at.Y);
        EXPECT_EQ(s.verify.hovered(), st.hovered) << st.at.X << "," << st.at.Y;
        // Away from the rule the arrow.
        if (st.message == WM_MOUSEMOVE) {
            // LoadCursorW returns the same shared handle for a system cursor each time, so
            // comparing handles is enough.
            EXPECT_EQ(windowCursor().cursor() == LoadCursorW(nullptr, IDC_ARROW), !st.hovered);
        }
        EXPECT_EQ(s.verify.rule()->state(), st.state) << st.at.X << "," << st.at.Y;
        EXPECT_EQ(s.verify.rule()->lineColor(), 0xFF000000u);
    }
    s.canvas.setPlane(1, nullptr);
}

// What the context menu offered and what it chose.
struct MenuAnswer {
    // The command id the responder returns. Zero means dismissal here although it is also the id
    // of the masks entry, so that entry cannot be chosen through this struct.
    UINT choose = 0;
    std::vector<plat::win32::MenuItemSnapshot> shown;
};

TEST(VerifyEditor, ContextMenuShowsAndHidesTheGroups) {
    Scene s;
    s.verify.attach(s.model);
    s.canvas.setPlane(1, &s.verify);
    MenuAnswer answer;
    // The responder holds a reference to the local answer and overwrites the snapshot at each
    // menu, so shown describes the latest one.
    plat::win32::setMenuResponder([&answer](const plat::win32::MenuRequest& r) {
        answer.shown = r.items;
        return answer.choose;
    });
    // Sends a whole right click and then runs the waiting messages, so that the chosen command has
    // taken effect before the caller reads the masks.
    auto choose = [&](UINT id) {
        answer.choose = id;
        s.send(WM_RBUTTONDOWN, MK_RBUTTON, 300, 300);
        s.send(WM_RBUTTONUP, 0, 300, 300);
        pumpUntilIdle();
    };

    choose(0);  // dismissed
    // Two commands, a separator and five layers. The check must stop the test on failure, because
    // the loop below indexes expected by the size of shown.
    ASSERT_EQ(answer.shown.size(), 8u);
    const struct {
        const char16_t* text;
        UINT id;
        UINT flags;
    } expected[] = {
        {u"Show all", 255, MF_GRAYED | MF_DISABLED},
        {u"Show none", 256, 0},
        {u"", 0, MF_SEPARATOR},
        {u"Show Kiv masks", 0, MF_CHECKED},
        {u"Show ship area", 1, MF_CHECKED},
        {u"Show ROFO zones", 2, MF_CHECKED},
        {u"Show no-ROFO zones", 3, MF_CHECKED},
        {u"Show calibration", 4, MF_CHECKED},
    };
    for (std::size_t i = 0; i < answer.shown.size(); ++i) {
        EXPECT_EQ(answer.shown[i].text, expected[i].text) << i;
        EXPECT_EQ(answer.shown[i].id, expected[i].id) << i;
        EXPECT_EQ(answer.shown[i].flags, expected[i].flags) << i;
    }
    EXPECT_EQ(s.verify.layerMask(), 2000u);

    struct Case {
        UINT command;
        std::uint32_t mask;
    };
    // The masks add up from row to row: after "Show none" the ship area gives 64, the masks entry
    // makes it 80, and "Show all" returns to 2000 whatever was set before.
    const Case cases[] = {
        {4, 2000u - 1536u},  // calibration: both of its bits go
        {4, 2000u},          // and come back together
        {256, 0u},           // show none
        {1, 64u},            // the ship area alone
        {0, 64u + 16u},
        {255, 2000u},        // show all
        {2, 2000u - 128u},
    };
    for (const Case& c : cases) {
        // Command 0 straight as the message; the menu's way to it is driven
        // by injected input below.
        if (c.command == 0)
            s.verify.onMessage(WM_COMMAND, 0, 0, PointF());
        else
            choose(c.command);
        EXPECT_EQ(s.verify.layerMask(), c.mask) << c.command;
        EXPECT_EQ(s.editor.drawnMask(), c.mask) << c.command;
    }
    // "Show none" greys itself, the layers show their state.
    choose(256);
    // The menu is opened a second time because the snapshot of the previous opening was taken
    // before its command ran.
    choose(0);
    EXPECT_EQ(answer.shown[0].flags, 0u);
    EXPECT_EQ(answer.shown[1].flags, static_cast<UINT>(MF_GRAYED | MF_DISABLED));
    for (std::size_t i = 3; i < answer.shown.size(); ++i) EXPECT_EQ(answer.shown[i].flags, 0u) << i;
    // Other commands change nothing.
    s.verify.onMessage(WM_COMMAND, 257, 0, PointF());
    s.verify.onMessage(WM_COMMAND, 5, 0, PointF());
    EXPECT_EQ(s.verify.layerMask(), 0u);
    // Taken out while answer still exists, since the responder refers to it.
    plat::win32::setMenuResponder({});
    s.canvas.setPlane(1, nullptr);
}

TEST(VerifyEditor, EveryMenuEntryIsChosenByARightClick) {
    Scene s;
    s.verify.attach(s.model);
    s.canvas.setPlane(1, &s.verify);
    struct Case {
        const char16_t* entry;
        std::uint32_t mask;
    };
    // The masks entry has command id 0, which must not read as dismissal.
    const Case cases[] = {
        {u"Show Kiv masks", 2000u - 16u}, {u"Show Kiv masks", 2000u},   {u"Show none", 0u},
        {u"Show Kiv masks", 16u},         {u"Show calibration", 1552u}, {u"Show all", 2000u},
        {u"Show ship area", 1936u},       {u"Show ROFO zones", 1808u},  {u"Show no-ROFO zones", 1552u},
    };
    for (const Case& c : cases) {
        // Choosing by text avoids the clash between command id 0 and a dismissed menu. Responder
        // and log live for one round, so the count of one below is for this click alone.
        plat::win32::testing::ScopedMenuResponder choose(plat::win32::testing::chooseByText(c.entry));
        plat::win32::testing::MenuLog log;
        Input::click({300, 300}, Input::Button::right);
        pumpUntilIdle();
        const std::string entry = plat::utf16ToUtf8(c.entry);
        ASSERT_EQ(log.entries().size(), 1u) << entry;
        EXPECT_EQ(s.verify.layerMask(), c.mask) << entry;
        EXPECT_EQ(s.editor.drawnMask(), c.mask) << entry;
    }
    s.canvas.setPlane(1, nullptr);
}

TEST(VerifyEditor, DrawsTheRuleThroughTheSceneGraphBuilder) {
    Scene s;
    s.verify.attach(s.model);
    ASSERT_TRUE(s.verify.placeRule(kOnWater));
    sgtest::RecordingHost host;
    host.offerAll();
    SGBuilderProxy proxy;
    ASSERT_TRUE(proxy.bind(&host));
    s.canvas.setPlane(1, &s.verify);
    s.canvas.setProxy(&proxy);
    // Drops what binding and setting the proxy recorded, so that the searches below see only the
    // calls of the redraw.
    host.clear();
    s.canvas.invalidateRectGdiplus(0, 0, kWidth, kHeight);
    s.canvas.redraw(true);
    s.canvas.setProxy(nullptr);
    s.canvas.setPlane(1, nullptr);
    // The rule's dashes hold its 18 periods; black over the fill colour.
    const float dash = s.verify.rule()->totalLength() / 36;
    bool found = false;
    for (const auto& c : host.callsOf(16)) {
        // The size is tested first because numbers[2] exists only in the longer calls.
        if (c.numbers.size() == 4 && std::fabs(c.numbers[2] - dash) < 1e-3) found = true;
    }
    EXPECT_TRUE(found) << "a dash of " << dash;
    std::vector<double> colours;
    for (const auto& c : host.callsOf(11)) colours.push_back(c.numbers[0]);
    // Colours are compared as doubles, which hold every 32-bit value exactly, so plain equality
    // works.
    EXPECT_NE(std::find(colours.begin(), colours.end(), double{0xFF000000u}), colours.end());
    EXPECT_NE(std::find(colours.begin(), colours.end(), double{0xFFFAEC22u}), colours.end());
}

TEST(VerifyEditor, LayerVisibilityByIndex) {
    VerifyEditor e;
    // Index 4 is the layer with two bits, 1024 and 512, so hiding it leaves 464, and showing it
    // must bring both back.
    e.setLayerVisible(4, false);
    EXPECT_EQ(e.layerMask(), 2000u - 1536u);
    EXPECT_FALSE(e.isLayerVisible(4));
    EXPECT_TRUE(e.isLayerVisible(0));
    e.setLayerVisible(4, true);
    EXPECT_EQ(e.layerMask(), 2000u);
    // Indices outside the table change nothing.
    e.setLayerVisible(5, false);
    // Tried on both sides of the valid range 0 to 4; asking for such an index answers false.
    e.setLayerVisible(-1, false);
    EXPECT_EQ(e.layerMask(), 2000u);
    EXPECT_FALSE(e.isLayerVisible(5));
}

}  // namespace
