/*
 * Moves a simulated cursor over icon buttons in a dialog and checks which tooltip appears, when,
 * and for which control. Time is advanced by hand: a tip shows only after the cursor has rested
 * for the delay. The tooltip window is shared state outside the dialog, made at the first need, so
 * a test destroys it at its end and leaves the next one a fresh start.
 */
#include <gtest/gtest.h>

#include "common/ui/buttons/buttons.h"
#include "common/ui/dialog/dialog.h"
#include "platform/win32/controls/tooltip/tooltip_testing.h"
#include "platform/win32/ui/input_testing.h"
#include "platform/win32/ui/window_testing.h"
#include "support/toolkit_dialog.h"

namespace {

using plat::win32::testing::Input;
using plat::win32::testing::pumpUntilIdle;
using plat::win32::testing::visibleTooltip;

class DialogToolTipTest : public testsupport::ToolkitDialogTest {};

TEST_F(DialogToolTipTest, ToolkitControlsShowTheirTextsThroughTheTooltipControl) {
    auto& first = make<mui::FramedIconButton>(u'\uE8A1', u"Add a zone");
    auto& second = make<mui::FramedIconButton>(u'\uE8A1', u"Remove the zone");
    auto& plain = make<mui::FramedIconButton>(u'\uE8A1');
    add(first);
    add(second);
    add(plain);
    EXPECT_EQ(mui::toolTipWindow(), nullptr) << "made on demand";
    const auto centre = [](const CWnd& w) {
        RECT r;
        w.GetWindowRect(&r);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    };
    // Reaching the control creates the tooltip window at once, but the text waits for the delay.
    Input::moveTo(centre(first));
    pumpUntilIdle();
    ASSERT_NE(mui::toolTipWindow(), nullptr);
    EXPECT_FALSE(visibleTooltip().has_value());
    Input::advanceTime(kToolTipDelay);
    auto tip = visibleTooltip();
    ASSERT_TRUE(tip.has_value());
    EXPECT_EQ(tip->text, u"Add a zone");
    EXPECT_EQ(tip->owner, dialog->m_hWnd);
    // The tool is registered for the dialog under the control's id, so owner and id together name
    // the control.
    EXPECT_EQ(tip->id, static_cast<UINT_PTR>(first.tabOrder));
    EXPECT_EQ(SendMessageW(mui::toolTipWindow(), TTM_GETTOOLCOUNT, 0, 0), 1) << "one tool at a time";

    Input::moveTo(centre(second));
    pumpUntilIdle();
    // Leaving the first control hides its tip straight away; the second one has to wait for its
    // own full delay.
    EXPECT_FALSE(visibleTooltip().has_value());
    Input::advanceTime(kToolTipDelay);
    ASSERT_TRUE(visibleTooltip().has_value());
    EXPECT_EQ(visibleTooltip()->text, u"Remove the zone");
    EXPECT_EQ(SendMessageW(mui::toolTipWindow(), TTM_GETTOOLCOUNT, 0, 0), 1);

    // A control without a text is no tool.
    Input::moveTo(centre(plain));
    pumpUntilIdle();
    Input::advanceTime(kToolTipDelay);
    EXPECT_FALSE(visibleTooltip().has_value());
    // The former tool has been removed too, so no old text can show over a control without one.
    EXPECT_EQ(SendMessageW(mui::toolTipWindow(), TTM_GETTOOLCOUNT, 0, 0), 0);

    mui::destroyToolTips();
    EXPECT_EQ(mui::toolTipWindow(), nullptr);
}

// In a scrolled page the controls' windows lie higher than their layout
// rectangles: the tooltip is the one of the control under the cursor.
TEST_F(DialogToolTipTest, ScrolledPageShowsTheTextOfTheControlUnderTheCursor) {
    auto& first = make<mui::FramedIconButton>(u'\uE8A1', u"Add a zone");
    auto& spacer = make<mui::LayoutInfo>();
    spacer.rect = {0, 0, 100, 300};
    auto& second = make<mui::FramedIconButton>(u'\uE8A1', u"Remove the zone");
    auto& below = make<mui::LayoutInfo>();
    below.rect = {0, 0, 100, 600};
    for (mui::LayoutInfo* node : std::initializer_list<mui::LayoutInfo*>{&first, &spacer, &second, &below}) add(*node);
    // Scrolling by the distance between the two buttons puts the second exactly where the first
    // was laid out. A lookup that ignored scrolling would therefore answer "Add a zone".
    const int by = second.rect.top - first.rect.top;
    dialog->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, by), 0);
    pumpUntilIdle();
    RECT r;
    // Taken from the window after scrolling, because the layout rectangle still names the old
    // place.
    second.GetWindowRect(&r);
    Input::moveTo({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    pumpUntilIdle();
    Input::advanceTime(kToolTipDelay);
    auto tip = visibleTooltip();
    ASSERT_TRUE(tip.has_value());
    EXPECT_EQ(tip->text, u"Remove the zone");
    EXPECT_EQ(tip->id, static_cast<UINT_PTR>(second.tabOrder));
    mui::destroyToolTips();
}

}  // namespace
