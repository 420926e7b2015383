/*
 * Drives a slider with simulated mouse input and checks its geometry, snapping, dragging, wheel
 * handling and painting. SetUp places the slider on the dialog, records its position and size and
 * parks the pointer below it. The helper at() turns a value into a screen point from the slider's
 * own track fields, so the tests paint once with shot() before they use it. Changes of the value
 * are counted as scroll messages that reach the dialog.
 */
#include "common/ui/slider/slider.h"

#include <gtest/gtest.h>

#include "common/ui/style/style.h"
#include "platform/win32/ui/input_testing.h"
#include "platform/win32/ui/window_testing.h"
#include "support/drawing.h"
#include "support/toolkit_dialog.h"

namespace {

using plat::win32::testing::Input;
using plat::win32::testing::MessageSpy;
using plat::win32::testing::pumpUntilIdle;
using testsupport::argbOf;
using testsupport::exact;
using testsupport::failedProbes;

class SliderTest : public testsupport::ToolkitDialogTest {
protected:
    // A slider of the dialog's width (flags 0x4003), range 0..100.
    void SetUp() override {
        ToolkitDialogTest::SetUp();
        slider = &make<mui::Slider>();
        add(*slider);
        ASSERT_NE(slider->m_hWnd, nullptr);
        pumpUntilIdle();
        RECT r;
        slider->GetWindowRect(&r);
        origin = {r.left, r.top};
        RECT client;
        slider->GetClientRect(&client);
        // A client rectangle starts at (0, 0), so its right and bottom are the size.
        width = client.right;
        height = client.bottom;
        // Parks the pointer 40 pixels below the slider, so that no test starts with the thumb
        // highlighted.
        Input::moveTo({origin.x + width / 2, origin.y + height + 40});
        pumpUntilIdle();
    }
    // The screen point of a value on the track, on the axis.
    POINT at(float value) const {
        // The minimum is not subtracted, so this fits ranges that start at 0, and the range must
        // not be empty. With a track from 7.5 to 307.5 and the range 0..100, the value 20 gives
        // 7.5 + 20 * 300 / 100 = 67.5, and adding a half before the cut rounds it to 68.
        const float x = slider->trackStart + value * (slider->trackEnd - slider->trackStart) / (slider->max - slider->min);
        return {origin.x + static_cast<int>(x + 0.5f), origin.y + height / 2};
    }
    // A notification counts when lParam names this slider's window and wParam is 0 as a whole.
    int scrolls(const MessageSpy& spy) const {
        int n = 0;
        for (const auto& e : spy.entries())
            if (e.message == WM_HSCROLL && reinterpret_cast<HWND>(e.lParam) == slider->m_hWnd && e.wParam == 0) ++n;
        return n;
    }
    mui::Slider* slider = nullptr;
    POINT origin{};
    int width = 0, height = 0;
};

TEST_F(SliderTest, GeometryAtTheFirstPaint) {
    shot(dialog->m_hWnd);
    EXPECT_NEAR(slider->thumbRadius, 7.5f, 0.001f);
    EXPECT_FLOAT_EQ(slider->trackStart, slider->thumbRadius);
    // The last pixel column is width - 1, so at the maximum the thumb's right edge just touches
    // it. A width of 316 puts the track's end at 307.5 and the edge at 315.
    EXPECT_FLOAT_EQ(slider->trackEnd, static_cast<float>(width) - slider->thumbRadius - 1);
    EXPECT_EQ(slider->flags, 0x4003u);
}

TEST_F(SliderTest, SnapsToTheStep) {
    struct Case {
        float min, max, value, step, expected;
    };
    // A value goes to the nearest multiple of the step: 47 / 10 = 4.7 becomes 5 and gives 50, and
    // 95 / 60 = 1.58 becomes 2 and gives 120, which the maximum then limits.
    const Case cases[] = {
        {0, 100, 47, 10, 50}, {0, 100, 44, 10, 40}, {0, 100, 95, 60, 100},  // 120 clamped to max
        {2, 4, 3.4f, 1, 3},   {0, 100, 47, 0, 47},                          // no step: no snapping
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The fields are written directly, so the snapping checked below comes from setStep()
        // alone.
        slider->min = c.min;
        slider->max = c.max;
        slider->value = c.value;
        slider->setStep(c.step);
        EXPECT_FLOAT_EQ(slider->value, c.expected);
    }
    slider->min = 0;
    slider->max = 100;
    slider->setValue(140);
    EXPECT_FLOAT_EQ(slider->value, 100);
    // Writing the field goes round the limits of setValue(), which leaves the out-of-range value
    // for clampValue() to correct.
    slider->value = -3;
    slider->clampValue();
    EXPECT_FLOAT_EQ(slider->value, 0);
}

TEST_F(SliderTest, DraggingTheThumbSendsOneNotificationPerSnappedValue) {
    slider->setStep(10);
    slider->setValue(20);
    shot(dialog->m_hWnd);
    MessageSpy spy(dialog->m_hWnd);
    // The thumb must be under the pointer and active before the button goes down; a press
    // elsewhere on the track starts no drag.
    Input::moveTo(at(20));
    pumpUntilIdle();
    EXPECT_EQ(slider->thumbActive, 1);
    Input::press();
    // Of these 24 moves, 21 to 24 snap to 20, 25 to 34 to 30 and 35 to 44 to 40. The value changes
    // twice, and moves within one step send nothing.
    for (float v = 21; v <= 44; v += 1) Input::moveTo(at(v));
    pumpUntilIdle();
    EXPECT_FLOAT_EQ(slider->value, 40);
    EXPECT_EQ(scrolls(spy), 2) << "30 and 40";
    // Past the end, and outside the slider: the capture keeps the drag.
    Input::moveTo({origin.x + width + 50, origin.y + height + 30});
    pumpUntilIdle();
    EXPECT_FLOAT_EQ(slider->value, 100);
    // The jump from 40 to the maximum is one change, so it adds one message however many steps it
    // skips.
    EXPECT_EQ(scrolls(spy), 3);
    Input::release();
    pumpUntilIdle();
    EXPECT_FLOAT_EQ(slider->value, 100);
}

TEST_F(SliderTest, PressOnTheTrackAwayFromTheThumbMovesNothing) {
    slider->setValue(20);
    shot(dialog->m_hWnd);
    MessageSpy spy(dialog->m_hWnd);
    Input::moveTo(at(70));
    pumpUntilIdle();
    // The value 70 is far from the thumb at 20, so the press that follows finds no active thumb
    // and must not make it jump there.
    EXPECT_EQ(slider->thumbActive, 0);
    Input::press();
    Input::moveTo(at(80));
    Input::release();
    pumpUntilIdle();
    EXPECT_FLOAT_EQ(slider->value, 20);
    EXPECT_EQ(scrolls(spy), 0);
}

TEST_F(SliderTest, TheWheelLatchesTheHighlightUntilTheMouseLeaves) {
    slider->setValue(50);
    shot(dialog->m_hWnd);
    Input::moveTo(at(50));
    pumpUntilIdle();
    ASSERT_EQ(slider->thumbActive, 1);
    Input::wheel(-WHEEL_DELTA);
    pumpUntilIdle();
    EXPECT_EQ(slider->wheelLatch & 1u, 1u);
    EXPECT_FLOAT_EQ(slider->value, 50) << "the wheel does not change the value";
    // Still on the slider but off the thumb. Without the latch the highlight would go out here, as
    // it is missing over the bare track in the test before.
    Input::moveTo(at(80));
    pumpUntilIdle();
    EXPECT_EQ(slider->thumbActive, 1) << "latched";
    Input::moveTo({origin.x + 5, origin.y + height + 40});
    pumpUntilIdle();
    EXPECT_EQ(slider->thumbActive, 0);
    EXPECT_EQ(slider->wheelLatch & 1u, 0u);
    // Off the thumb the wheel is not taken.
    EXPECT_EQ(slider->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0), 0);
}

TEST_F(SliderTest, AnEmptyRangeDoesNotDrag) {
    slider->min = 5;
    slider->max = 5;
    slider->value = 5;
    shot(dialog->m_hWnd);
    // Built from trackStart because at() would divide by max - min, which is 0 here.
    Input::moveTo({origin.x + static_cast<int>(slider->trackStart), origin.y + height / 2});
    Input::press();
    Input::moveTo({origin.x + width / 2, origin.y + height / 2});
    Input::release();
    pumpUntilIdle();
    EXPECT_FLOAT_EQ(slider->value, 5);
}

TEST_F(SliderTest, PaintsFieldRestAndThumbInTheStyleColours) {
    struct Case {
        float value;
        bool enabled;
    };
    for (const Case c : {Case{0, true}, Case{100, true}, Case{50, true}, Case{50, false}}) {
        SCOPED_TRACE(c.value);
        slider->setValue(c.value);
        slider->EnableWindow(c.enabled ? TRUE : FALSE);
        // Keeps the pointer off the slider, so the thumb is painted without its highlight.
        Input::moveTo({origin.x + 5, origin.y + height + 40});
        pumpUntilIdle();
        auto s = shot(slider->m_hWnd);
        const int y = height / 2;
        // A disabled slider uses colour 7 for the field as well, the same as for the rest.
        const std::uint32_t field = Style::color(c.enabled ? 4 : 7);
        const std::uint32_t rest = Style::color(7);
        const std::uint32_t page = Style::color(31);
        // The picture shows just the slider, so the screen point is brought back to its client
        // area.
        const int centre = at(c.value).x - origin.x;
        // Ten pixels above the axis is beyond the thumb's radius of 7.5, so the page colour must
        // show there. The probes 20 pixels to the side miss the thumb in the same way and hit the
        // line.
        std::vector<testsupport::Probe> probes{exact(centre, y, field), exact(centre, y - 10 < 0 ? 0 : y - 10, page)};
        // Left of the thumb the field line, right of it the rest line; none at the ends.
        if (c.value > 0) probes.push_back(exact(centre - 20, y, field));
        else probes.push_back(exact(centre + 20, y, rest));
        if (c.value < 100) probes.push_back(exact(centre + 20, y, rest));
        else probes.push_back(exact(centre - 20, y, field));
        EXPECT_EQ(failedProbes(s.get(), probes), std::vector<std::string>{});
        testsupport::keepDrawing(s.get(), "slider", c.enabled ? "enabled" : "disabled");
    }
}

}  // namespace
