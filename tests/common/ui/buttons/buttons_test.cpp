/*
 * Drives live button windows inside a host dialog and checks their sizes, state numbers,
 * notifications and painted pixels. The fixture builds a new dialog for each test; controls join
 * it through add, and shot repaints before it takes the snapshot that the probes read. Expected
 * colours mostly come from the loaded style by index, so a test compares a control with the style
 * rather than with fixed values. Mouse input uses screen coordinates and reaches the control
 * through messages, so the queue must be pumped before state is read.
 */
#include "common/ui/buttons/buttons.h"

#include <gtest/gtest.h>

#include "common/ui/dialog/dialog.h"
#include "common/ui/style/style.h"
#include "common/ui/style/style_testing.h"
#include "platform/win32/ui/input_testing.h"
#include "platform/win32/ui/screen/screen_testing.h"
#include "platform/win32/ui/window_testing.h"
#include "support/drawing.h"
#include "support/host_dialog.h"

namespace {

using plat::win32::testing::Input;
using plat::win32::testing::MessageSpy;
using plat::win32::testing::pumpUntilIdle;
using plat::win32::testing::Screen;
using testsupport::exact;
using testsupport::failedProbes;
using testsupport::Probe;

constexpr UINT kTemplate = 4802;

// Turns a COLORREF, laid out as 0x00BBGGRR, into an opaque 0xAARRGGBB pixel by swapping red and
// blue. RGB(0x10, 0x80, 0xF0) is 0x00F08010 and becomes 0xFF1080F0.
std::uint32_t argb(COLORREF c) {
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

class ButtonsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::loadDataStyle());
        dialog = testsupport::makeHostDialog(kTemplate, 200, 120);
        ASSERT_TRUE(dialog);
        // SWP_NOSIZE makes the two zeros after the position irrelevant, so the dialog keeps the
        // size it was created with and only moves.
        dialog->SetWindowPos(nullptr, 50, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    void TearDown() override {
        dialog->DestroyWindow();
        dialog.reset();
        // Handles messages still queued after the dialog is gone, before the style is reset.
        pumpUntilIdle();
        styleTesting::resetStyle();
    }
    // Places a node in the flow of the dialog.
    void add(mui::LayoutInfo& node) {
        // The flow is made on the first add and reused afterwards, so controls follow one another
        // in the order in which a test adds them.
        if (!flow) flow = std::make_unique<mui::VFlow>(dialog.get(), 0, std::vector<mui::LayoutInfo*>{});
        flow->add({&node});
    }
    plat::gdi::SurfaceRef shot(HWND hwnd) {
        // Painting comes first: a state change or Invalidate just before the call would otherwise
        // be missing from the snapshot.
        Screen::paintAll();
        return Screen::snapshotWindow(hwnd, false);
    }
    std::unique_ptr<mui::Dialog> dialog;
    std::unique_ptr<mui::VFlow> flow;
};

TEST_F(ButtonsTest, SizesAt96Dpi) {
    struct Case {
        mui::Button* button;
        int width, height;  // of the window
    };
    mui::Button push(u"");
    mui::CheckBox check(1, u"A label");
    mui::IconButton icon(u'\uE8A1');
    mui::CheckedIconButton checkedIcon(u'\uE8A1');
    mui::FramedIconButton framed(u'\uE89B');
    mui::ColorButton colour;
    push.rect.right = 80;  // a fixed width: the caption is empty
    const Case cases[] = {{&push, 80, 21},         {&check, 18, 18}, {&icon, 24, 24},
                          {&checkedIcon, 28, 26},  {&framed, 20, 21}, {&colour, 24, 24}};
    for (const Case& c : cases) {
        // Replaces just the low four flag bits. The higher ones must survive, as the check box's
        // are compared after the loop.
        c.button->flags = (c.button->flags & ~0xFu) | mui::kAlignStart | mui::kTop;
        add(*c.button);
        RECT r{};
        c.button->GetClientRect(&r);
        // A client rectangle starts at 0, 0, so right and bottom are the width and height.
        EXPECT_EQ(r.right, c.width) << "kind " << c.button->kind;
        EXPECT_EQ(r.bottom, c.height) << "kind " << c.button->kind;
    }
    EXPECT_EQ(check.flags & 0xFFF0u, 0x2000u);
    EXPECT_EQ(framed.toolTip, u"");
    // The caption widens a push button; a framed icon button keeps its size.
    mui::Button wide(u"A much longer caption than the box");
    // This button is never added to the flow, so its size has to come from the caption alone.
    EXPECT_GT(wide.getSize().cx, 100);
    EXPECT_EQ(framed.getSize().cx, 20);
}

TEST_F(ButtonsTest, PushColoursFollowStateAndOnlyTheDefaultButtonShowsFocus) {
    mui::Button a(u"A"), b(u"B");
    add(a);
    add(b);
    struct Case {
        const char* name;
        std::function<void()> setUp;
        mui::Button* button;
        int offset;
    };
    // The rows build on each other and must stay in this order. The pushed row inherits the
    // default style from the row before, and the disabled row has to release the push first. The
    // offsets show the precedence: pushed (2) and disabled (3) both win over default (4).
    const Case cases[] = {
        {"normal", [] {}, &a, 0},
        {"focused but not default", [&] { ::SetFocus(b.m_hWnd); b.SetButtonStyle(BS_PUSHBUTTON); }, &b, 0},
        {"default", [&] { a.SetButtonStyle(BS_DEFPUSHBUTTON); }, &a, 4},
        {"pushed default", [&] { a.SetState(TRUE); }, &a, 2},
        {"disabled default", [&] { a.SetState(FALSE); a.enable(false); }, &a, 3},
    };
    for (const Case& c : cases) {
        c.setUp();
        EXPECT_EQ(c.button->colourOffset(), c.offset) << c.name;
        auto surface = shot(c.button->m_hWnd);
        RECT r{};
        c.button->GetClientRect(&r);
        // The corner pixel shows the border and the two inner points show the fill near opposite
        // corners, clear of the caption. For the default button, offset 4 gives border colour 8
        // and fill colour 13; pushed gives 6 and 11.
        const std::vector<Probe> probes{exact(0, 0, argb(Style::colorRef(4 + c.offset))),
                                        exact(2, 2, argb(Style::colorRef(9 + c.offset))),
                                        exact(r.right - 3, r.bottom - 3, argb(Style::colorRef(9 + c.offset)))};
        EXPECT_EQ(failedProbes(surface.get(), probes), std::vector<std::string>{}) << c.name;
    }
    testsupport::keepDrawing(shot(dialog->m_hWnd).get(), "ui_buttons", "push");
}

TEST_F(ButtonsTest, PressAndReleaseClickThroughTheToolkitButton) {
    mui::Button a(u"A");
    add(a);
    // The spy has to exist before the press, since the notification is sent during the click.
    MessageSpy spy(dialog->m_hWnd);
    RECT r{};
    a.GetWindowRect(&r);
    Input::moveTo({r.left + 3, r.top + 3});
    Input::press();
    pumpUntilIdle();
    // State numbers start at 1: 2 is hovered, 3 pushed and 4 disabled. The pushed and disabled
    // colour offsets are these numbers less one.
    EXPECT_EQ(a.stateWord(), 3);
    Input::release();
    pumpUntilIdle();
    // WM_COMMAND carries the control id in the low word of wParam and the notification code in the
    // high word. Counting, rather than searching, also catches a click reported twice.
    std::size_t clicks = 0;
    for (const auto& e : spy.entries())
        clicks += e.message == WM_COMMAND && LOWORD(e.wParam) == a.tabOrder && HIWORD(e.wParam) == BN_CLICKED;
    EXPECT_EQ(clicks, 1u);
    // The hover follows the last erase.
    Input::moveTo({r.left + 3, r.top + 3});
    // TRUE asks for the background to be erased, and without an erase hovered would keep its old
    // value.
    a.Invalidate(TRUE);
    Screen::paintAll();
    EXPECT_TRUE(a.hovered);
    EXPECT_EQ(a.stateWord(), 2);
    Input::moveTo({r.right + 40, r.bottom + 40});
    a.Invalidate(TRUE);
    Screen::paintAll();
    EXPECT_FALSE(a.hovered);
}

TEST_F(ButtonsTest, CheckBoxCellsLabelAndInvalidLine) {
    mui::CheckBox box(1, u"Show");
    add(box);
    struct Case {
        bool checked, enabled;
        int cell;
    };
    // Unchecked cells start at 0 and checked ones at 4, with disabled three further on, so checked
    // and disabled is 4 + 3 = 7. stateWord counts from 1 and cells from 0, hence the minus one
    // below.
    const Case cases[] = {{false, true, 0}, {true, true, 4}, {false, false, 3}, {true, false, 7}};
    for (const Case& c : cases) {
        // The previous row may have left the box disabled, so each row checks it while enabled and
        // then applies its own enabled state.
        box.enable(true);
        box.setChecked(c.checked);
        box.enable(c.enabled);
        EXPECT_EQ(box.isChecked(), c.checked);
        EXPECT_EQ(box.cellBase + box.stateWord() - 1, c.cell) << c.checked << c.enabled;
    }
    // The indeterminate state reads as checked.
    box.enable(true);
    box.SetCheck(BST_INDETERMINATE);
    EXPECT_EQ(box.stateWord(), 5);
    box.SetCheck(BST_UNCHECKED);

    // The window is the square; the label lies in the right inset, painted
    // on the parent in the text colour.
    RECT r{};
    box.GetWindowRect(&r);
    // The snapshot below is of the dialog, so the box's screen position is converted to dialog
    // coordinates.
    dialog->ScreenToClient(&r);
    EXPECT_EQ(r.right - r.left, 18);
    // The layout rectangle covers box and label together. With a rectangle 100 wide, the inset
    // would be 100 - 18 = 82.
    EXPECT_EQ(box.insets.right, box.rect.right - box.rect.left - 18);
    box.validity = 3;
    box.Invalidate(TRUE);
    auto surface = shot(dialog->m_hWnd);
    // Glyph shapes depend on text rendering, so one pixel that differs from the background is
    // enough, and the scan stops there.
    bool labelInk = false;
    for (int x = r.right + 6; x < r.right + 40 && !labelInk; ++x)
        for (int y = r.top; y < r.bottom && !labelInk; ++y)
            labelInk = Screen::pixelAt(surface.get(), x, y) != argb(Style::colorRef(31));
    EXPECT_TRUE(labelInk);
    // On the bottom pixel row, the line in colour 38 covers the left part and stops short of the
    // right edge, where the background still shows.
    const std::vector<Probe> probes{exact(r.left + 2, r.bottom - 1, argb(Style::colorRef(38))),
                                    exact(r.right - 2, r.bottom - 1, argb(Style::colorRef(31)))};
    EXPECT_EQ(failedProbes(surface.get(), probes), std::vector<std::string>{});
    testsupport::keepDrawing(surface.get(), "ui_buttons", "check_box");
}

// The style's images are made anew when its resources are rebuilt (a
// further plug-in instance, the option "bgcolor"); a check box that painted
// before paints the current variant's strip.
TEST_F(ButtonsTest, CheckBoxPaintsTheCurrentStripAfterTheStyleIsRebuilt) {
    mui::CheckBox box(1, u"Show");
    add(box);
    RECT r{};
    box.GetWindowRect(&r);
    dialog->ScreenToClient(&r);
    // A hovered box would show a different cell from the normal one probed below. The snapshot
    // that follows is discarded, but it makes the box paint once before the first rebuild.
    Input::moveTo({5, 5});  // not over the box
    (void)shot(dialog->m_hWnd);
    struct Case {
        const char* what;
        std::uint32_t background;  // 0: only the resources rebuilt
        std::uint32_t page, inside;
    };
    // The unchecked normal cell: frame 0xFF7D8790 one pixel in, the box's
    // inside white (light) or 0xFF293036 (dark).
    const Case cases[] = {{"rebuilt", 0, 0xFFFFFFFFu, 0xFFFFFFFFu},
                          {"dark background", 0x15181B, 0xFF15181Bu, 0xFF293036u},
                          {"light again", 0xFFFFFF, 0xFFFFFFFFu, 0xFFFFFFFFu}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The background is set before the rebuild so that the new images are made for it. Its
        // value is already in RRGGBB order: 0x15181B appears as 0xFF15181B, with no swap of red
        // and blue.
        if (c.background != 0) Style::setBackgroundColor(c.background);
        Style::updateResources();
        box.Invalidate(TRUE);
        auto surface = shot(dialog->m_hWnd);
        // Two points on the frame, one inside the box, and one in the last column of the 18 pixel
        // window, where the page shows.
        const std::vector<Probe> probes{exact(r.left + 1, r.top + 1, 0xFF7D8790u),
                                        exact(r.left + 7, r.top + 1, 0xFF7D8790u),
                                        exact(r.left + 7, r.top + 7, c.inside),
                                        exact(r.left + 17, r.top + 7, c.page)};
        EXPECT_EQ(failedProbes(surface.get(), probes), std::vector<std::string>{});
        testsupport::keepDrawing(surface.get(), "ui_buttons", "check_box_rebuilt");
    }
}

TEST_F(ButtonsTest, ColourButtonFieldAndHatch) {
    mui::ColorButton none, coloured, disabled;
    for (auto* b : {&none, &coloured, &disabled}) add(*b);
    coloured.setColor(RGB(0x10, 0x80, 0xF0));
    disabled.setColor(RGB(0x10, 0x80, 0xF0));
    disabled.enable(false);
    // Hatch lines run from bottom-left to top-right every 8 pixels of
    // x + y; the field starts 3 pixels in.
    auto count = [&](mui::ColorButton& b, std::uint32_t colour) {
        // The loops cover 16 by 16 pixels within the field, 256 in all. One-pixel hatch lines
        // every 8 pixels would colour 256 / 8 = 32 of them, well above the threshold of 10.
        auto surface = shot(b.m_hWnd);
        int n = 0;
        for (int y = 4; y < 20; ++y)
            for (int x = 4; x < 20; ++x) n += Screen::pixelAt(surface.get(), x, y) == colour;
        return n;
    };
    const std::uint32_t hatch = argb(Style::colorRef(7));
    EXPECT_GT(count(none, hatch), 10);
    EXPECT_GT(count(none, argb(Style::colorRef(31))), 10);
    EXPECT_EQ(count(coloured, hatch), 0);
    // A set colour must fill the whole sampled area; the disabled button shows the same colour
    // with the hatch over it.
    EXPECT_EQ(count(coloured, 0xFF1080F0u), 16 * 16);
    EXPECT_GT(count(disabled, hatch), 10);
    EXPECT_GT(count(disabled, 0xFF1080F0u), 10);
    testsupport::keepDrawing(shot(dialog->m_hWnd).get(), "ui_buttons", "colour");
}

TEST_F(ButtonsTest, FramedIconButtonIgnoresTheDefaultStyle) {
    mui::FramedIconButton framed(u'\uE89B', u"Open manual");
    EXPECT_EQ(framed.toolTip, u"Open manual");
    framed.text.clear();  // the circle alone: the glyph covers it
    framed.flags = mui::kAlignStart | mui::kTop;
    add(framed);
    // On a push button this style would shift the fill from colour 9 to 9 + 4 = 13; here the
    // circle must stay at 9.
    framed.SetButtonStyle(BS_DEFPUSHBUTTON);
    for (bool pushed : {false, true}) {
        framed.SetState(pushed ? TRUE : FALSE);
        auto surface = shot(framed.m_hWnd);
        // Corner: the body colour; the circle: colour 9 (normal) or 11
        // (pushed), never the focus colour 13.
        const std::vector<Probe> probes{exact(0, 0, argb(Style::colorRef(31))),
                                        exact(10, 10, argb(Style::colorRef(pushed ? 11 : 9)))};
        EXPECT_EQ(failedProbes(surface.get(), probes), std::vector<std::string>{}) << pushed;
    }
}

TEST_F(ButtonsTest, TextAndEnable) {
    mui::Button a;
    a.rect.right = 60;
    add(a);
    EXPECT_EQ(a.getText(), u"");
    // Changes the text through the window itself, bypassing setText, so getText must return what
    // the window holds now.
    a.SetWindowTextW(u"window");
    EXPECT_EQ(a.getText(), u"window");
    a.setText(u"caption");
    EXPECT_EQ(a.getText(), u"caption");
    EXPECT_TRUE(a.isCreated());
    a.enable(false);
    EXPECT_FALSE(a.IsWindowEnabled());
    EXPECT_EQ(a.stateWord(), 4);
}

}  // namespace
