/*
 * Checks text labels in a small host dialog: their defaults, how they grow to fit wrapped text,
 * what happens when they are created twice, and the pixels they paint. Geometry is read back from
 * the label's window and converted to client pixels, painting from a snapshot of the dialog. The
 * labels are local to the tests and so are gone before the fixture destroys the dialog.
 */
#include "common/ui/labels/labels.h"

#include <gtest/gtest.h>

#include "common/ui/dialog/dialog.h"
#include "common/ui/style/style.h"
#include "common/ui/style/style_testing.h"
#include "platform/win32/ui/screen/screen_testing.h"
#include "platform/win32/ui/window_testing.h"
#include "support/drawing.h"
#include "support/host_dialog.h"

namespace {

using plat::win32::testing::pumpUntilIdle;
using plat::win32::testing::Screen;

constexpr UINT kTemplate = 4803;

// Turns a COLORREF, which keeps red in the lowest byte, into an opaque pixel with blue there: red
// and blue change places and green stays. RGB(0x20, 0x40, 0x60) is 0x00604020 and becomes
// 0xFF204060.
std::uint32_t argb(COLORREF c) {
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

class LabelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::loadDataStyle());
        dialog = testsupport::makeHostDialog(kTemplate, 200, 120);
        ASSERT_TRUE(dialog);
    }
    // The window goes first, then the messages still queued are handled, and the style is reset
    // last, when no dialog uses it any more.
    void TearDown() override {
        dialog->DestroyWindow();
        dialog.reset();
        pumpUntilIdle();
        styleTesting::resetStyle();
    }
    std::unique_ptr<mui::Dialog> dialog;
};

TEST_F(LabelsTest, DefaultsOfTextAndTitle) {
    mui::Text text;
    EXPECT_EQ(text.flags, 3u);
    EXPECT_EQ(text.rect.right, 18);
    EXPECT_EQ(text.rect.bottom, 18);
    EXPECT_EQ(text.background, Style::colorRef(31));
    EXPECT_EQ(text.color, Style::colorRef(27));
    EXPECT_EQ(text.font, 0u);
    mui::Title title(u"Heading");
    EXPECT_EQ(title.font, static_cast<std::uint32_t>(Style::kTitleFont));
    EXPECT_EQ(title.text, u"Heading");
}

TEST_F(LabelsTest, PlacedLabelGrowsToItsWrappedTextAndNeverShrinks) {
    mui::Text text;
    text.text = u"A long text that cannot stay on one line in a narrow box";
    // The box is 80 wide but only 10 high, less than the text needs, so the height must come from
    // the wrapped lines.
    text.place({10, 10, 90, 20}, dialog.get());
    ASSERT_TRUE(text.isCreated());
    EXPECT_EQ(text.GetDlgCtrlID(), 0xFFFF);
    RECT r{};
    text.GetWindowRect(&r);
    dialog->ScreenToClient(&r);
    const int line = Style::fontHeight(0);
    EXPECT_GE(r.bottom - r.top, 3 * line);
    // The layout rectangle has to follow the grown window, or whatever relies on it would use the
    // old height.
    EXPECT_EQ(text.rect.bottom, r.bottom);
    // A short text keeps the rectangle it was given.
    mui::Text shortText;
    shortText.text = u"ok";
    shortText.place({10, 100, 90, 150}, dialog.get());
    shortText.GetWindowRect(&r);
    dialog->ScreenToClient(&r);
    EXPECT_EQ(r.bottom - r.top, 50);
}

TEST_F(LabelsTest, CreatingAgainInTheSameParentKeepsTheWindow) {
    mui::Text text;
    text.create(dialog.get(), u"first");
    HWND before = text.m_hWnd;
    ASSERT_NE(before, nullptr);
    ::testing::internal::CaptureStdout();
    text.create(dialog.get(), u"second");
    // The message names both texts, so it is written before the new text replaces the old one. The
    // window stays and only the text changes.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Trying to initialize second but already initialized with first\n");
    EXPECT_EQ(text.m_hWnd, before);
    EXPECT_EQ(text.text, u"second");
}

// The 60 x 20 pixels from row top on hold yellow text on the labels' blue.
template <typename Surface>
void expectYellowTextOnBlue(Surface* surface, int top) {
    // Counts exact matches among 60 x 20 = 1200 pixels; blended shades count for neither colour.
    // That is why a few yellow pixels are enough, while blue must cover more than half.
    int ink = 0, fill = 0;
    for (int y = top; y < top + 20; ++y)
        for (int x = 0; x < 60; ++x) {
            const std::uint32_t p = Screen::pixelAt(surface, x, y);
            ink += p == 0xFFFFFF00u;
            fill += p == 0xFF204060u;
        }
    EXPECT_GT(ink, 5);
    EXPECT_GT(fill, 600);
}

TEST_F(LabelsTest, PaintsBackgroundAndTextInTheStyleColours) {
    mui::Text empty, filled;
    filled.text = u"Label";
    filled.background = RGB(0x20, 0x40, 0x60);
    filled.color = RGB(0xFF, 0xFF, 0x00);
    // Without margins the labels paint exactly the rectangles given below, which the pixel checks
    // rely on.
    for (mui::Text* t : {&empty, &filled}) t->margins = {};
    empty.layout(mui::kAlignFill | 0xC, 0, 0, 60, 20, dialog.get());
    filled.layout(mui::kAlignFill | 0xC, 0, 30, 60, 50, dialog.get());
    EXPECT_EQ(filled.rect.top, 30);
    Screen::paintAll();
    auto surface = Screen::snapshotWindow(dialog->m_hWnd, false);
    testsupport::keepDrawing(surface.get(), "ui_labels", "labels");
    // Counts the pixels of the empty label that differ from the page colour; there must be none.
    int other = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x) other += Screen::pixelAt(surface.get(), x, y) != argb(Style::colorRef(31));
    EXPECT_EQ(other, 0);
    expectYellowTextOnBlue(surface.get(), 30);
}

// A label lower than the dialog is scrolled into view: it paints its text
// where its window now is.
TEST_F(LabelsTest, LabelScrolledIntoViewPaintsItsText) {
    mui::Text label;
    label.text = u"Label";
    label.background = RGB(0x20, 0x40, 0x60);
    label.color = RGB(0xFF, 0xFF, 0x00);
    label.margins = {};
    label.layout(mui::kAlignFill | 0xC, 0, 300, 60, 320, dialog.get());
    // The content height comes first, since it sets up the range in which the dialog scrolls.
    dialog->setContentHeight(600);
    dialog->onVScroll(SB_THUMBPOSITION, 280);
    RECT r{};
    label.GetWindowRect(&r);
    dialog->ScreenToClient(&r);
    // 300 - 280 = 20. The pixel check below reads from this row on, so the test stops here if the
    // window is elsewhere.
    ASSERT_EQ(r.top, 20);
    Screen::paintAll();
    auto surface = Screen::snapshotWindow(dialog->m_hWnd, false);
    expectYellowTextOnBlue(surface.get(), 20);
}

}  // namespace
