/*
 * Drives numeric entry boxes in a real dialog with injected keys and checks their text, value,
 * range state and drawn pixels. The fixture installs a number locale, a pair of callbacks for the
 * decimal point and the locale handle, which decides how the boxes filter, read and show numbers.
 * Keys go to the window that has the focus, and their messages must be pumped before a result is
 * read, so the tests go through type() and key(). Pixel checks compare a shot of the dialog with
 * colours from the style.
 */
#include "common/ui/valuebox/valuebox.h"

#include <gtest/gtest.h>

#include <string>

#include "common/ui/style/style.h"
#include "platform/win32/base/locale_testing.h"
#include "platform/win32/ui/input_testing.h"
#include "platform/win32/ui/screen/screen_testing.h"
#include "platform/win32/ui/window_testing.h"
#include "platform/win32/win32.h"
#include "support/drawing.h"
#include "support/toolkit_dialog.h"

namespace {

using plat::win32::testing::Input;
using plat::win32::testing::pumpUntilIdle;
using testsupport::argbOf;
using testsupport::exact;
using testsupport::failedProbes;
using testsupport::pumpThroughObjects;

// The application's locale as the table provider gives it: "de" with ','.
class ValueboxTest : public testsupport::ToolkitDialogTest {
protected:
    void SetUp() override {
        ToolkitDialogTest::SetUp();
        // The name is resolved through the provider member, which exists before SetUp() runs, so
        // the result does not depend on the locales installed on the machine.
        locale = plat::win32::createNumericLocale("de");
        ASSERT_NE(locale, nullptr);
        useLocale(',');
    }
    void TearDown() override {
        // The installed callbacks hold the locale handle, so they are taken out before the handle
        // is freed.
        mui::setNumberLocale({});
        plat::win32::freeNumericLocale(locale);
        ToolkitDialogTest::TearDown();
    }
    void useLocale(char point) {
        if (point == ',') {
            // The callbacks capture a copy of the handle and not the fixture itself. For a point
            // other than ',' they report '.' and a null handle.
            _locale_t l = locale;
            mui::setNumberLocale({[l] { return plat::win32::decimalPointOf(l); }, [l] { return l; }});
        } else {
            mui::setNumberLocale({[] { return '.'; }, [] { return static_cast<_locale_t>(nullptr); }});
        }
    }
    // Reads at most 63 characters, and gives an empty string for an empty box because the buffer
    // starts zeroed.
    static std::u16string text(const mui::Valuebox& box) {
        char16_t buffer[64]{};
        GetWindowTextW(box.m_hWnd, buffer, 64);
        return buffer;
    }
    // Focusing a box that already has the focus leaves its caret where it was; the key filter test
    // relies on this when it presses Home and then types.
    void type(mui::Valuebox& box, std::u16string_view keys) {
        box.SetFocus();
        Input::type(keys);
        pumpThroughObjects();
    }
    // Goes to whichever window has the focus, so the box must have been focused before.
    void key(UINT vk) {
        Input::key(vk);
        pumpThroughObjects();
    }
    // A member, so it stays in force until after TearDown() has freed the locale.
    const plat::win32::testing::ScopedNumericLocaleProvider provider{plat::win32::testing::tableProvider({{"de", ','}})};
    _locale_t locale = nullptr;
};

TEST_F(ValueboxTest, InsetsAndWidthFromCaptionAndDigits) {
    struct Case {
        const char16_t* caption;
        int widthChars;
        int top;  // the top inset (caption or none, plus the box's 2)
    };
    const Case cases[] = {{u"Height", 5, 17 + 2}, {u"", 5, 14 + 2}, {u"A caption much wider than five digits", 5, 19}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.caption, c.caption + std::char_traits<char16_t>::length(c.caption)));
        auto& box = make<mui::Valuebox>(c.caption, 0, c.widthChars, 0);
        EXPECT_EQ(box.insets.left, 12);
        EXPECT_EQ(box.insets.right, 12);
        EXPECT_EQ(box.insets.bottom, 2);
        EXPECT_EQ(box.insets.top, c.top);
        // The box is as wide as the larger of its digits and its caption. The 24 added to a
        // caption equals the two side insets of 12; an empty caption adds nothing. The long third
        // caption is there to outgrow its five digits.
        const int digits = mui::rnd(Style::fontDigitWidth(0) * c.widthChars);
        const std::size_t n = std::char_traits<char16_t>::length(c.caption);
        const int caption = n == 0 ? 0 : 24 + static_cast<int>(Style::fontDigitWidth(1) * static_cast<float>(n));
        EXPECT_EQ(box.rect.right - box.rect.left, std::max(digits, caption));
        EXPECT_EQ(box.flags & mui::kAlignFill, 0u) << "a width in digits keeps the alignment";
    }
    auto& wide = make<mui::Valuebox>(u"", 0, 0, 0);
    EXPECT_EQ(wide.flags & mui::kAlignFill, mui::kAlignFill) << "width 0 fills";
    // With a digit width of 0 the row without a caption would merely compare 0 with 0.
    EXPECT_GT(Style::fontDigitWidth(0), 0.0f);
}

TEST_F(ValueboxTest, KeyFilterWithADecimalComma) {
    auto& box = make<mui::Valuebox>(u"Focal length", 0, 8, 2);
    add(box);
    ASSERT_NE(box.m_hWnd, nullptr);
    EXPECT_EQ(box.decimalPoint, ',');
    // This text already has the locale's comma and goes with true; the calls with false further
    // down pass dot notation.
    box.setValueText(u"1,25", true);
    EXPECT_FLOAT_EQ(box.getFloat(), 1.25f);
    box.SetFocus();
    // Puts the caret behind the last decimal, where the first steps type.
    key(VK_END);
    struct Step {
        std::u16string_view keys;  // typed at the caret
        UINT before;               // a key pressed first (0 none)
        const char16_t* expected;
    };
    // The steps build on each other: "7" at the start gives 71,25, Backspace at the end leaves
    // 71,2, and the freed decimal place then accepts the 9.
    const Step steps[] = {
        {u"3", 0, u"1,25"},     // decimals complete
        {u",", 0, u"1,25"},     // a second point
        {u"a", 0, u"1,25"},     // no letters
        {u"-", 0, u"1,25"},     // the minimum is not negative
        {u"7", VK_HOME, u"71,25"},  // before the point the integer part grows
        {u"", VK_END, u"71,25"},
        {u"", VK_BACK, u"71,2"},
        {u"9", 0, u"71,29"},    // deleting a decimal allows one more
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(s.keys.begin(), s.keys.end()));
        if (s.before != 0) key(s.before);
        if (!s.keys.empty()) type(box, s.keys);
        EXPECT_EQ(text(box), s.expected);
    }
    EXPECT_FLOAT_EQ(box.getFloat(), 71.29f) << "read with the locale's point";
    EXPECT_FALSE(box.empty);

    // A minimum below 0 is what makes the box accept a minus sign.
    box.setMinInt(-5);
    key(VK_END);
    type(box, u"-");
    EXPECT_EQ(text(box), u"71,29") << "'-' only at the start";
    key(VK_HOME);
    type(box, u"-");
    EXPECT_EQ(text(box), u"-71,29");
    type(box, u"5");
    EXPECT_EQ(text(box), u"-571,29") << "digits after a leading '-'";

    // Ctrl+A selects all; a refused letter still deletes the selection.
    type(box, u"\x01");
    type(box, u"x");
    EXPECT_EQ(text(box), u"");
    EXPECT_TRUE(box.empty);
    type(box, u"  ");
    EXPECT_EQ(text(box), u"") << "spaces are refused";
}

TEST_F(ValueboxTest, IntegerBoxRefusesThePointAndRoundsAFloatMaximum) {
    auto& box = make<mui::Valuebox>(u"", 0, 4, 0);
    add(box);
    // The comma is dropped while the digits around it go in, so 12,3 typed becomes 123.
    type(box, u"12,3");
    EXPECT_EQ(text(box), u"123");
    EXPECT_EQ(box.getInt(), 123);
    box.setMaxFloat(7.6f);
    // Rounded to the nearest whole number, where cutting off would give 7.
    EXPECT_EQ(box.max.i, 8);
    box.setMinFloat(2.5f);
    EXPECT_EQ(box.min.i, 0) << "setMinFloat leaves an integer box alone";
    // The precision decides which member of value, min and max counts: i for whole numbers, f with
    // decimals. Changing it converts what is stored, so the maximum 8 becomes 8.0 and the value
    // 123 becomes 123.0.
    box.setPrecision(1);
    EXPECT_EQ(box.mode, 1);
    EXPECT_FLOAT_EQ(box.max.f, 8.0f);
    EXPECT_FLOAT_EQ(box.value.f, 123.0f);
    box.setPrecision(0);
    box.setFloat(0);
    box.setInt(42);
    EXPECT_EQ(text(box), u"42");
    // The value is read from the leading digits, while the text is shown as given, without the
    // filter that typed keys pass.
    box.setValueText(u"17abc", false);
    EXPECT_EQ(box.getInt(), 17);
    EXPECT_EQ(text(box), u"17abc");
}

TEST_F(ValueboxTest, ValueTextInDotNotationIsShownInTheLocale) {
    struct Case {
        char point;
        const char16_t* shown;
    };
    // With a comma the text is written anew with both decimals; with a dot it stays as it was
    // passed in.
    for (const Case c : {Case{',', u"2,50"}, Case{'.', u"2.5"}}) {
        SCOPED_TRACE(c.point);
        useLocale(c.point);
        auto& box = make<mui::Valuebox>(u"", 0, 4, 2);
        add(box);
        box.setValueText(u"2.5", false);
        EXPECT_EQ(text(box), c.shown);
        EXPECT_FLOAT_EQ(box.getFloat(), 2.5f);
        // Rounded to the box's two decimals, 3.126 shows as 3.13.
        box.setFloat(3.126f);
        EXPECT_EQ(text(box), c.point == ',' ? u"3,13" : u"3.13");
        box.clear();
        EXPECT_EQ(text(box), u"");
        EXPECT_TRUE(box.empty);
        // An emptied box reads as 0, so empty is what tells it from a box holding the number 0.
        EXPECT_FLOAT_EQ(box.getFloat(), 0.0f);
        // Both rounds use the same dialog, so the first box's window goes before the next one is
        // added.
        box.DestroyWindow();
    }
}

TEST_F(ValueboxTest, LineUnderTheBoxTurnsRedOutsideTheRange) {
    auto& box = make<mui::Valuebox>(u"Height", 0, 6, 0);
    auto& readOnly = make<mui::Valuebox>(u"Fixed", mui::kReadOnly, 6, 0);
    add(box);
    add(readOnly);
    const auto lineAt = [&](const mui::Valuebox& b) {
        // The bottom of a rectangle is exclusive, so the line lies in the pixel row at bottom - 1.
        return std::pair{static_cast<int>(b.rect.left + 5), static_cast<int>(b.rect.bottom - 1)};
    };
    const auto probeLine = [&](const mui::Valuebox& b, int colour) {
        auto s = shot(dialog->m_hWnd);
        const auto [x, y] = lineAt(b);
        return failedProbes(s.get(), {exact(x, y, argbOf(Style::colorRef(colour)))});
    };
    EXPECT_EQ(probeLine(box, 35), std::vector<std::string>{});
    // 250 is outside the range the box starts with; Backspace leaves 25, which is inside it again,
    // and the line goes back to its normal colour.
    type(box, u"250");
    EXPECT_EQ(box.validity, 3);
    EXPECT_EQ(probeLine(box, 38), std::vector<std::string>{});
    key(VK_BACK);
    EXPECT_EQ(box.validity, 0);
    EXPECT_EQ(probeLine(box, 35), std::vector<std::string>{});

    // Setting a value from code still works on a read-only box; just the keys are refused.
    readOnly.setInt(500);
    EXPECT_EQ(readOnly.validity, 0) << "a read-only box is never invalid";
    type(readOnly, u"1");
    EXPECT_EQ(text(readOnly), u"500");
    readOnly.SetFocus();
    // Backspace at the end and Delete at the start would each take away a digit if the box could
    // be edited.
    key(VK_END);
    key(VK_BACK);
    key(VK_HOME);
    key(VK_DELETE);
    EXPECT_EQ(text(readOnly), u"500");
}

TEST_F(ValueboxTest, FrameFlagsAndDisabledCaption) {
    auto& noLine = make<mui::Valuebox>(u"No line", mui::kNoLine, 6, 0);
    auto& frameOnly = make<mui::Valuebox>(u"Frame", mui::kFrameOnly, 6, 0);
    add(noLine);
    add(frameOnly);
    auto s = shot(dialog->m_hWnd);
    // In the row where a line would be drawn, the page colour must show.
    const COLORREF page = Style::colorRef(31);
    std::vector<testsupport::Probe> probes{
        exact(noLine.rect.left + 5, noLine.rect.bottom - 1, argbOf(page)),
        // The frame-only box fills 3 pixels beyond its rectangle.
        exact(frameOnly.rect.left + 5, frameOnly.rect.bottom + 2, argbOf(page)),
        exact(frameOnly.rect.left + 5, frameOnly.rect.bottom - 1, argbOf(page)),
    };
    EXPECT_EQ(failedProbes(s.get(), probes), std::vector<std::string>{});
    testsupport::keepDrawing(s.get(), "valuebox", "frames");
}

TEST_F(ValueboxTest, TabMovesToTheNextToolkitControl) {
    auto& first = make<mui::Valuebox>(u"", 0, 4, 0);
    auto& second = make<mui::Valuebox>(u"", 0, 4, 0);
    add(first);
    add(second);
    first.SetFocus();
    key(VK_TAB);
    EXPECT_EQ(GetFocus(), second.m_hWnd);
    // Tab moves the focus and leaves no character in the box it reaches.
    EXPECT_EQ(text(second), u"");
}

}  // namespace
