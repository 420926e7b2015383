/*
 * Drives the object display through window messages and checks its context menu, the commands and
 * the selection by mouse. The fixture puts the display on a canvas with a real window and records
 * menus instead of waiting for a user. Canvas flags decide what the menu shows and whether the
 * mouse is handled at all, and a menu choice travels back as a command message that the test has
 * to pump.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/overlay/kiv_objects/display_kiv_objects.h"
#include "common/overlay/objects/object_packets.h"
#include "platform/win32/ui/menu_testing.h"
#include "support/plain_window.h"

namespace {

namespace pt = plat::win32::testing;

// Stands in for the set-up source; a test changes value to switch the mode. Both -1 and 1 bring up
// the additional entries for ids and crowd levels.
struct Advanced : ObjectMenuSource {
    std::int32_t value = 0;
    std::int32_t advancedMode() const override { return value; }
};

constexpr unsigned kOutlines = 0x1, kBoxes = 0x2, kBary = 0x10, kTrajectories = 0x80, kMouse = 0x1000;

class ObjectMenu : public ::testing::Test {
protected:
    void SetUp() override {
        window = testsupport::createPlainWindow(WS_POPUP, 176, 144);
        canvas.setOutputSize(176, 144);
        canvas.attach(window, &image, nullptr);
        canvas.setPlane(0, &display);
        display.menuSource = &source;
        // Comes after setPlane, so the display is already attached when the mouse flag switches
        // its menu on.
        canvas.setDisplayFlags(kMouse);
    }
    void TearDown() override {
        // Detaches the display while canvas and window still exist. The display is declared after
        // the canvas and is therefore destroyed before it.
        canvas.setPlane(0, nullptr);
        DestroyWindow(window);
    }
    // The menu text shown on a right click, dismissing it.
    std::string menuOnRightClick() {
        pt::MenuLog log;
        // Has to be in place before the click. Choosing id 0 closes the menu without a command, so
        // reading the menu changes no flags.
        pt::ScopedMenuResponder dismiss(pt::chooseById(0));
        display.onMessage(0x204, 0, 0, Gdiplus::PointF(5, 5));
        // Anything but exactly one menu yields a text such as "(0 menus)", which the tests can
        // compare like a normal result.
        if (log.entries().size() != 1) return "(" + std::to_string(log.entries().size()) + " menus)";
        return pt::formatMenu(log.entries()[0].request.items);
    }
    void command(unsigned id) { display.onMessage(0x111, id, 0, Gdiplus::PointF()); }

    HWND window = nullptr;
    Gdiplus::Bitmap image{176, 144, Gdiplus::PixelFormat32bppARGB};
    Canvas canvas{nullptr, nullptr};
    DisplayKIVObjects display;
    Advanced source;
};

TEST_F(ObjectMenu, EntriesFollowTheFlagsAndTheAdvancedMode) {
    struct Case {
        unsigned flags;
        std::int32_t advanced;
        const char* menu;
    };
    // The order matters, because the display remembers the id of its trajectory entry. The third
    // case sets it to 33041, the fourth has neither flag and still shows 33041, and the fifth
    // changes it back to 33044.
    const Case cases[] = {
        {kOutlines, 0,
         "Show >\n  [x] Object Outlines #33037\n  Object Bounding Boxes #33038\n  Trajectories #33044\n"},
        {kBoxes | kTrajectories, -1,
         "Show >\n  Object Outlines #33037\n  [x] Object Bounding Boxes #33038\n"
         "  Bary Center Trajectories #33041\n  [x] Trajectories #33044\n  Show Object Id #33052\n"
         "  Show Crowd Level #33053\n"},
        {kBary, -1,
         "Show >\n  Object Outlines #33037\n  Object Bounding Boxes #33038\n  [x] Trajectories #33041\n"
         "  Show Object Id #33052\n  Show Crowd Level #33053\n"},
        // Neither trajectory flag: the entry keeps the id of the last menu.
        {0, 1,
         "Show >\n  Object Outlines #33037\n  Object Bounding Boxes #33038\n  Trajectories #33041\n"
         "  Show Object Id #33052\n  Show Crowd Level #33053\n"},
        {kBary | kTrajectories, 1,
         "Show >\n  Object Outlines #33037\n  Object Bounding Boxes #33038\n  [x] Trajectories #33044\n"
         "  Show Object Id #33052\n  Show Crowd Level #33053\n"},
    };
    for (const Case& c : cases) {
        // setDisplayFlags replaces the whole set, so the mouse flag has to be given again or no
        // menu would open.
        canvas.setDisplayFlags(c.flags | kMouse);
        source.value = c.advanced;
        EXPECT_EQ(menuOnRightClick(), c.menu) << std::hex << c.flags << " " << c.advanced;
    }
}

TEST_F(ObjectMenu, CommandsToggleFlagsAndLabels) {
    canvas.setDisplayFlags(kBary | kTrajectories | kMouse);
    command(33044);  // clears the base-point trajectories only
    EXPECT_EQ(canvas.displayFlags(), kBary | kMouse);
    command(0x10000 | 33037);  // the high word is not part of the id
    EXPECT_EQ(canvas.displayFlags(), kBary | kOutlines | kMouse);
    command(33052);
    command(33053);
    EXPECT_TRUE(display.showObjectIds);
    EXPECT_TRUE(display.showCrowdLevel);
    command(33053);
    EXPECT_FALSE(display.showCrowdLevel);

    // A choice made in the menu comes back as a command to the window.
    pt::ScopedMenuResponder choose(pt::chooseByText(u"Show/Object Bounding Boxes"));
    // The choice is queued as a message for the window, so the flags change when the loop below
    // passes it on.
    display.onMessage(0x204, 0, 0, Gdiplus::PointF());
    // (Repaint commands of the canvas queue up beside it.)
    MSG msg{};
    bool chosen = false;
    // Takes only command messages (0x111) from the queue until none is left. Each is passed to the
    // display, since repaint commands may come before or after the chosen one.
    while (PeekMessageW(&msg, window, 0x111, 0x111, PM_REMOVE)) {
        chosen = chosen || (msg.wParam & 0xFFFF) == 33038;
        display.onMessage(msg.message, static_cast<unsigned>(msg.wParam), static_cast<int>(msg.lParam), Gdiplus::PointF());
    }
    EXPECT_TRUE(chosen);
    EXPECT_EQ(canvas.displayFlags(), kBary | kOutlines | kBoxes | kMouse);

    // Without the mouse flag nothing reacts.
    canvas.setDisplayFlags(kBary);
    EXPECT_FALSE(display.menuEnabled);
    // The command is ignored and the outline flag stays clear, so the mouse flag also governs
    // commands, not just clicks.
    command(33037);
    EXPECT_EQ(canvas.displayFlags(), kBary);
    EXPECT_EQ(menuOnRightClick(), "(0 menus)");
    canvas.setDisplayFlags(kMouse);
    EXPECT_TRUE(display.menuEnabled);
}

TEST_F(ObjectMenu, ClicksSelectTheObjectUnderThem) {
    const VCDObjectProperties shape = overlaytest::box(10, 10, 30, 40);
    const overlaytest::Bytes p = overlaytest::objectPacket(7, 0, &shape);
    display.processObjectPacket(p.data(), static_cast<std::uint32_t>(p.size()));
    ASSERT_EQ(display.currentObjects().total(), 1u);
    const ObjectRecord& record = *display.currentObjects().at(0);
    const auto& b = record.currentShape.box;
    // The centre is taken from the stored record rather than from the packet's numbers, so the
    // click is in the coordinates used for the hit test.
    const float inX = static_cast<float>(b.x0 + b.x1) / 2, inY = static_cast<float>(b.y0 + b.y1) / 2;

    display.onMessage(0x201, 0, 0, Gdiplus::PointF(inX, inY));
    EXPECT_EQ(display.selectionCountdown, 10);
    EXPECT_EQ(display.selectedObjectId, 7u);

    // A click 5.4 to the right of the box misses, and a miss also ends the selection made before:
    // the countdown goes from 10 to -1.
    display.onMessage(0x201, 0, 0, Gdiplus::PointF(static_cast<float>(b.x1) + 5.4f, inY));
    EXPECT_EQ(display.selectionCountdown, -1);

    // A double click (0x203) selects in the same way as a single one.
    display.onMessage(0x203, 0, 0, Gdiplus::PointF(inX, inY));
    EXPECT_EQ(display.selectionCountdown, 10);

    // Without the set-up menu a click selects nothing.
    display.selectionCountdown = -1;
    display.menuSource = nullptr;
    display.onMessage(0x201, 0, 0, Gdiplus::PointF(inX, inY));
    EXPECT_EQ(display.selectionCountdown, -1);
}

}  // namespace
