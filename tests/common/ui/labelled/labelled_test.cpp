// Labelled controls paint their caption onto the parent from WM_NCPAINT:
// a repaint of the parent over them must bring it back.
#include "common/ui/labelled/labelled.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/ui/combobox/combobox.h"
#include "common/ui/slider/slider.h"
#include "common/ui/style/style.h"
#include "common/ui/valuebox/valuebox.h"
#include "platform/win32/ui/screen/screen_testing.h"
#include "platform/win32/win32.h"
#include "support/drawing.h"
#include "support/temporary_folder.h"
#include "support/toolkit_dialog.h"

namespace {

using plat::win32::testing::Screen;

class LabelledTest : public testsupport::ToolkitDialogTest {
protected:
    struct ThreeControls {
        mui::Valuebox& box;
        mui::Combobox& combo;
        mui::Slider& slider;
    };
    // A value box, a combo box and a slider, each with its caption, laid
    // out on the dialog.
    ThreeControls addThreeControls() {
        ThreeControls c{make<mui::Valuebox>(u"Elevation", 0, 8, 0), make<mui::Combobox>(u"Lens", 0u, 0),
                        make<mui::Slider>(u"Sensitivity")};
        add(c.box);
        add(c.combo);
        add(c.slider);
        return c;
    }
};

// Pixels of the upper half of the caption (above every field) that are not
// the page colour.
int captionInk(cairo_surface_t* shot, const mui::ControlLayout& c) {
    const std::uint32_t page = testsupport::argbOf(Style::colorRef(31));
    int ink = 0;
    for (int y = c.rect.top; y < c.rect.top + 9; ++y)
        for (int x = c.rect.left + 12; x < c.rect.left + 60; ++x)
            if (Screen::pixelAt(shot, x, y) != page) ++ink;
    return ink;
}

TEST_F(LabelledTest, CaptionsSurviveARepaintOfTheParent) {
    auto [box, combo, slider] = addThreeControls();
    struct Case {
        const char* what;
        // The parent's area to repaint (null: all of it).
        std::function<const RECT*(CWnd&)> area;
    };
    RECT field{};
    const Case cases[] = {
        {"the whole parent", [](CWnd&) -> const RECT* { return nullptr; }},
        {"the field only",
         [&](CWnd& w) -> const RECT* {
             w.GetWindowRect(&field);
             dialog->ScreenToClient(&field);
             return &field;
         }},
    };
    const std::pair<const char*, mui::ControlLayout*> controls[] = {
        {"value box", &box}, {"combo box", &combo}, {"slider", &slider}};
    for (const auto& c : cases) {
        for (const auto& [name, control] : controls) {
            SCOPED_TRACE(std::string(c.what) + ", " + name);
            const int before = captionInk(shot(dialog->m_hWnd).get(), *control);
            ASSERT_GT(before, 0);
            InvalidateRect(dialog->m_hWnd, c.area(*control->getWindow()), TRUE);
            auto after = shot(dialog->m_hWnd);
            EXPECT_EQ(captionInk(after.get(), *control), before);
            testsupport::keepDrawing(after.get(), "labelled", "repainted");
        }
    }
}

// The option "bgcolor" writes the default fonts anew and a "stylepath" file
// may describe the default font: open controls must go on holding a live
// font object, the style's current one.
TEST_F(LabelledTest, OpenControlsHoldTheCurrentFontAfterTheStyleChanges) {
    auto [box, combo, slider] = addThreeControls();
    box.setInt(42);
    (void)shot(dialog->m_hWnd);
    testsupport::TemporaryFolder folder;
    const std::string styleFile =
        folder.write("style.xml", "<s><fonts><font id=\"Default\" size=\"24\">Arial</font></fonts></s>");
    struct Case {
        const char* what;
        std::function<void()> change;
        int height;  // of the default font's cell afterwards
    };
    const Case cases[] = {
        {"bgcolor, the same colour",
         [] {
             Style::setBackgroundColor(0xFFFFFF);
             Style::updateResources();
         },
         15},
        {"stylepath with a default font", [&] { ASSERT_TRUE(Style::loadXml(styleFile.c_str())); }, 18},
        {"bgcolor, dark",
         [] {
             Style::setBackgroundColor(0x15181B);
             Style::updateResources();
         },
         15},
    };
    const std::pair<const char*, CWnd*> controls[] = {{"value box", &box}, {"combo box", &combo}, {"slider", &slider}};
    for (const Case& c : cases) {
        c.change();
        (void)shot(dialog->m_hWnd);
        for (const auto& [name, control] : controls) {
            SCOPED_TRACE(std::string(c.what) + ", " + name);
            HGDIOBJ font = reinterpret_cast<HGDIOBJ>(control->SendMessage(WM_GETFONT, 0, 0));
            ASSERT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT));
            EXPECT_EQ(font, Style::font(0));
            LOGFONTW lf{};
            ASSERT_EQ(GetObjectW(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
            EXPECT_EQ(lf.lfHeight, c.height);
        }
    }
}

}  // namespace
