/*
 * Checks the shared style: its colours, the XML files laid over them, the fonts, the cached images
 * and the colours handed to controls. The style is reached through static calls and its state
 * outlives a test, so the fixture resets it before and after each one. In most tests
 * setBackgroundColor() chooses the dark or light variant and writes the defaults, and a style file
 * then changes single entries, so the order of the two matters. Image paths and the background
 * brush are read after updateResources().
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "common/ui/style/style.h"
#include "common/ui/style/style_testing.h"
#include "platform/gdi/dc/dc_testing.h"
#include "platform/gdi/gdi.h"
#include "platform/win32/win32.h"
#include "platform/gdiplus/gdiplus.h"
#include "support/drawing.h"
#include "support/plain_window.h"
#include "support/temporary_folder.h"

namespace {

// The macro must expand to a string literal, because it is joined to the text beside it at compile
// time.
const std::string installFolder = GUNWALE_SOURCE_DIR "/data";

class StyleTest : public ::testing::Test {
protected:
    // The reset before a test removes what other code in the process left in the style; the one
    // after it keeps this test's changes from reaching the next suite.
    void SetUp() override { styleTesting::resetStyle(); }
    void TearDown() override { styleTesting::resetStyle(); }

    // Applies a style file written from text.
    bool loadText(const std::string& text) {
        // The same file name is used each time, so a second call in one test replaces the first
        // text.
        const std::string path = folder_.write("style.xml", text);
        return Style::loadXml(path.c_str());
    }

    testsupport::TemporaryFolder folder_;
};

TEST_F(StyleTest, DefaultColoursOfBothVariants) {
    struct Case {
        int index;
        std::uint32_t dark;
        std::uint32_t light;  // 1: the background colour
    };
    // A marker rather than a colour. It cannot be mistaken for an entry of the table, because
    // those all have the alpha byte FF.
    constexpr std::uint32_t B = 1;
    const Case cases[] = {
        {2, 0xFF293036, 0xFFDFDFE0}, {9, 0xFF006A9B, B},          {12, B, B},
        {14, 0xFFFFFFFF, 0xFF005691}, {27, 0xFFFFFFFF, 0xFF000000}, {28, 0xFFE9EBEC, 0xFF525F6B},
        {30, 0xFFBFD5E3, 0xFF008ECF}, {31, B, B},                   {32, 0xFF7D8790, 0xFFEFEFF0},
        {35, 0xFFBFC0C2, 0xFFBFC0C2}, {38, 0xFFEA0016, 0xFFEA0016}, {69, 0xFF78BE20, 0xFF408977},
        {73, 0xFF293036, B},          {74, B, 0xFFEFEFF0},          {79, 0xFFEA0016, 0xFFEA0016},
        {80, 0xFFBD8311, 0xFFBD8311}, {99, 0xFFFFFFFF, 0xFF000000}, {119, 0xFFFFFFFF, 0xFFFFFFFF},
        {120, 0xFFFFFFFF, 0xFFFFFFFF}, {121, 0xFFFFFFFF, 0xFFFFFFFF},
    };
    // The means of the channels are (32 + 48 + 64) / 3 = 48 for the first background and (224 +
    // 224 + 208) / 3 = 218 for the second, one clearly dark and one clearly light.
    for (const std::uint32_t background : {0x203040u, 0xE0E0D0u}) {
        styleTesting::resetStyle();
        Style::setBackgroundColor(background);
        const bool dark = Style::isDark();
        EXPECT_EQ(dark, background == 0x203040u);
        for (const Case& c : cases) {
            const std::uint32_t expected = dark ? c.dark : c.light;
            // The background is given without alpha, but colours are returned opaque: 0x203040
            // comes back as 0xFF203040.
            EXPECT_EQ(Style::color(c.index), expected == B ? (background | 0xFF000000u) : expected)
                << c.index << (dark ? " dark" : " light");
        }
        // No default reaches 19 to 26 or 34.
        for (int index : {19, 22, 26, 34}) EXPECT_EQ(Style::color(index), 0u) << index;
    }
}

TEST_F(StyleTest, BrightnessChoosesTheVariant) {
    // The two sides of the limit: a mean of 127 is still dark, 128 is light.
    Style::setBackgroundColor(0x7F7F7F);
    EXPECT_TRUE(Style::isDark());
    Style::setBackgroundColor(0x808080);
    EXPECT_FALSE(Style::isDark());
    Style::setBackgroundColor(0xFF0000);  // (255 + 0 + 0) / 3 = 85
    EXPECT_TRUE(Style::isDark());
}

TEST_F(StyleTest, ColourReferences) {
    // The text is read as hexadecimal, with or without 0x, after leading blanks and up to the
    // first character that is no digit. So "#FF0000" stops at once and gives opaque black, as the
    // empty text does, and a number too long for 32 bits gives all ones.
    EXPECT_EQ(parseStyleColor("0x123456"), 0xFF123456u);
    EXPECT_EQ(parseStyleColor("#FF0000"), 0xFF000000u);
    EXPECT_EQ(parseStyleColor(" 00ff00zz"), 0xFF00FF00u);
    EXPECT_EQ(parseStyleColor(""), 0xFF000000u);
    EXPECT_EQ(parseStyleColor("123456789AB"), 0xFFFFFFFFu);
    Style::setBackgroundColor(0xFFFFFF);
    ASSERT_TRUE(loadText("<s><color><pen id=\"Box\">112233</pen></color></s>"));
    EXPECT_EQ(Style::color(2), 0xFF112233u);
    // A COLORREF holds red in its lowest byte and no alpha, so 0xFF112233 turns into 0x00332211.
    EXPECT_EQ(Style::colorRef(2), 0x00332211u);
    // A valid state is added to the index: 118 with state 3 gives 121, and 4 with state 2 gives 6.
    // The states 4 and -1 are out of range and fall back to the base colour.
    EXPECT_EQ(Style::stateColorRef(118, 4), Style::colorRef(118));
    EXPECT_EQ(Style::stateColorRef(118, 3), Style::colorRef(121));
    EXPECT_EQ(Style::stateColorRef(4, 2), Style::colorRef(6));
    EXPECT_EQ(Style::stateColorRef(4, -1), Style::colorRef(4));
    // An index past either end gives 0, which is fully transparent and so differs from opaque
    // black.
    EXPECT_EQ(Style::color(122), 0u);
    EXPECT_EQ(Style::color(-1), 0u);
}

TEST_F(StyleTest, StyleFileRules) {
    struct Case {
        const char* what;
        std::string xml;
        int index;
        std::uint32_t value;
    };
    // An entry is found by the pair of a name and an element such as pen or background. The name
    // comes from the id attribute or, without one, from the element around the entry. The top byte
    // of a value is replaced, so 0x12345678 becomes 0xFF345678.
    const Case cases[] = {
        {"id attribute", "<s><color><background id=\"Button\">0x010203</background></color></s>", 9, 0xFF010203},
        {"group name", "<s><color><Button><background>0x010204</background></Button></color></s>", 9, 0xFF010204},
        {"second name", "<s><color><pen id=\"Selected\">0x0A0B0C</pen></color></s>", 6, 0xFF0A0B0C},
        {"nested group takes its own name",
         "<s><color><Button><ButtonHover><pen>0x0000AA</pen></ButtonHover></Button></color></s>", 5, 0xFF0000AA},
        {"root named color", "<color><pen id=\"Alarm\">0x00AA00</pen></color>", 89, 0xFF00AA00},
        {"alpha is always opaque", "<s><color><pen id=\"Alarm\">0x12345678</pen></color></s>", 89, 0xFF345678},
    };
    for (const Case& c : cases) {
        // Several cases write the same entry, so without the reset a value left by an earlier case
        // could let a later one pass.
        styleTesting::resetStyle();
        Style::setBackgroundColor(0xFFFFFF);
        ASSERT_TRUE(loadText(c.xml)) << c.what;
        EXPECT_EQ(Style::color(c.index), c.value) << c.what;
    }
    // Unknown pairs and ids are skipped; a root named "color" reads no fonts.
    styleTesting::resetStyle();
    Style::setBackgroundColor(0xFFFFFF);
    const std::uint32_t alarm = Style::color(89);
    ASSERT_TRUE(loadText("<color><pen id=\"NoSuch\">0x1</pen><fonts><font id=\"Default\" size=\"40\">X</font>"
                         "</fonts></color>"));
    EXPECT_EQ(Style::color(89), alarm);
    // 19 is the size the slot has by default, so the 40 in the file was not read.
    EXPECT_EQ(Style::fontSlot(0).spec.size, 19.0f);
}

TEST_F(StyleTest, FontEntries) {
    Style::setBackgroundColor(0xFFFFFF);
    // Covers a font named by its id, one named by the element around it, an unknown id and an
    // entry without a size.
    ASSERT_TRUE(loadText("<s><fonts><font id=\"Title\" size=\"24\">Face</font>"
                         "<OnscreenLabel><font size=\"3\" min=\"1.5\" max=\"30\">Label Face</font></OnscreenLabel>"
                         "<font id=\"Nope\" size=\"7\">X</font><font id=\"Code\">Mono</font></fonts></s>"));
    const StyleFontSpec& title = Style::fontSlot(6).spec;
    EXPECT_EQ(title.size, 24.0f);
    EXPECT_EQ(title.family, "Face");
    // Attributes the file leaves out take fixed values: weight 400, minimum 0 and maximum 1000.
    EXPECT_EQ(title.weight, 400);
    EXPECT_EQ(title.min, 0.0f);
    EXPECT_EQ(title.max, 1000.0f);
    const StyleFontSpec& label = Style::fontSlot(9).spec;
    EXPECT_EQ(label.family, "Label Face");
    EXPECT_EQ(label.min, 1.5f);
    EXPECT_EQ(label.max, 30.0f);
    EXPECT_EQ(Style::fontSlot(7).spec.size, 0.0f);  // no size attribute
}

TEST_F(StyleTest, BadFilesChangeNothing) {
    Style::setBackgroundColor(0xFFFFFF);
    const std::uint32_t box = Style::color(2);
    EXPECT_FALSE(Style::loadXml((folder_ / "missing.xml").c_str()));
    // The root is not closed, but the entry before the error is well formed. That colour 2 stays
    // the same shows that a broken file is not applied in part.
    EXPECT_FALSE(loadText("<s><color><pen id=\"Box\">0x1</pen></color>"));
    EXPECT_FALSE(loadText(""));
    EXPECT_EQ(Style::color(2), box);
}

TEST_F(StyleTest, BackgroundAfterAFileRestoresTheDefaults) {
    Style::setBackgroundColor(0xFFFFFF);
    ASSERT_TRUE(loadText("<s><color><pen id=\"Box\">0x010101</pen></color></s>"));
    // Setting the background writes the defaults of its variant over what the file had changed. To
    // keep a file's colours, it must be loaded after the background is set, as the second load
    // shows.
    Style::setBackgroundColor(0x000000);
    EXPECT_EQ(Style::color(2), 0xFF293036u);
    ASSERT_TRUE(loadText("<s><color><pen id=\"Box\">0x010101</pen></color></s>"));
    EXPECT_EQ(Style::color(2), 0xFF010101u);
}

TEST_F(StyleTest, FontHeightsAtNinetySixDpi) {
    // Fixes the screen at 96 dpi until the end of the test, so the heights do not depend on the
    // machine.
    const plat::gdi::testing::ScopedScreen screen(96, 1920, 1080);
    Style::setBackgroundColor(0xFFFFFF);
    EXPECT_FLOAT_EQ(Style::getDpiScale(), 0.75f);
    // The size times the scale, rounded up: the default size of slot 0 is 19, and 19 * 0.75 =
    // 14.25 gives 15.
    const int expected[kStyleFontCount] = {15, 14, 14, 15, 24, 20, 15, 12, 12, 12, 12};
    for (int slot = 0; slot < kStyleFontCount; ++slot) EXPECT_EQ(Style::fontHeight(slot), expected[slot]) << slot;
    HFONT font = Style::font(0);
    ASSERT_NE(font, nullptr);
    // The font object is made once and kept, so a second request returns the same handle.
    EXPECT_EQ(Style::font(0), font);
    LOGFONTW lf{};
    ASSERT_EQ(GetObjectW(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
    // A positive lfHeight is the height of the cell; a negative one would be that of the
    // characters.
    EXPECT_EQ(lf.lfHeight, 15);
    EXPECT_EQ(lf.lfPitchAndFamily, FF_SWISS);
    // Ten digits of 1139/2048 em in a 15-pixel cell of a face metric-
    // compatible with Arial: 7 pixels each.
    EXPECT_FLOAT_EQ(Style::fontDigitWidth(0), 7.0f);
    // The slots run from 0 to 10, so 11 is the first index past them.
    EXPECT_EQ(Style::font(11), nullptr);
    // A new description drops the font object.
    Style::fontSlot(0).set(30, "Arial", 700);
    EXPECT_EQ(GetObjectType(font), 0u);
    Style::releaseFonts();
    // Reads the slot's field, because font() would make a new object if there was none.
    EXPECT_EQ(Style::fontSlot(0).font, nullptr);
}

// A window given a slot's font is moved to the new object before the old
// one is deleted; a window given another font since, or gone, is left alone.
// (A deleted handle's value may come back for the next object, so the old
// ones are not probed.)
TEST_F(StyleTest, WindowsGivenAFontGetTheNewObjectWhenItIsReplaced) {
    const plat::gdi::testing::ScopedScreen screen(96, 1920, 1080);
    Style::setBackgroundColor(0xFFFFFF);
    // The first two windows must follow their slots. The third is given a foreign font later and
    // the fourth is destroyed, and the style has to leave both alone.
    HWND given = testsupport::createPlainWindow();
    HWND titled = testsupport::createPlainWindow();
    HWND changed = testsupport::createPlainWindow();
    HWND gone = testsupport::createPlainWindow();
    Style::setWindowFont(given, Style::kDefaultFont);
    Style::setWindowFont(titled, Style::kTitleFont);
    Style::setWindowFont(changed, Style::kDefaultFont);
    Style::setWindowFont(gone, Style::kDefaultFont);
    ASSERT_TRUE(DestroyWindow(gone));
    // This font belongs to the test, which deletes it at the end once no window uses it.
    HFONT own = CreateFontW(20, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                            DEFAULT_QUALITY, FF_SWISS, u"Arial");
    // Sent to the window directly, so the style is not told and has to find out for itself that
    // the window now uses another font.
    SendMessageW(changed, WM_SETFONT, reinterpret_cast<WPARAM>(own), FALSE);
    auto fontOf = [](HWND w) { return reinterpret_cast<HFONT>(SendMessageW(w, WM_GETFONT, 0, 0)); };
    struct Case {
        const char* what;
        std::function<void()> change;
        int height, titleHeight;  // of the cells afterwards
        bool titleReplaced;
    };
    // The cases build on each other and must keep this order. Size 30 gives 30 * 0.75 = 22.5, so
    // 23; the reset drops the object but keeps the description, so it stays 23; size 24 from the
    // file gives 18; the background brings back the default of 15. The title font is replaced by
    // the last case alone.
    const Case cases[] = {
        {"a new description", [] { Style::fontSlot(0).set(30, "Arial", 700); }, 23, 15, false},
        {"reset", [] { Style::fontSlot(0).reset(); }, 23, 15, false},
        {"a style file",
         [&] { ASSERT_TRUE(loadText("<s><fonts><font id=\"Default\" size=\"24\">Arial</font></fonts></s>")); }, 18,
         15, false},
        {"a background", [] { Style::setBackgroundColor(0x15181B); }, 15, 15, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HFONT title = Style::font(Style::kTitleFont);
        c.change();
        if (!c.titleReplaced) {
            // A change of the default font must leave the title's object in place, with the very
            // same handle.
            EXPECT_EQ(Style::fontSlot(Style::kTitleFont).font, title);
        }
        // Compared with the slot's field and not with font(): the window must have received the
        // new object during the change, not at some later request.
        EXPECT_EQ(fontOf(given), Style::fontSlot(0).font);
        EXPECT_EQ(fontOf(titled), Style::font(Style::kTitleFont));
        EXPECT_EQ(fontOf(changed), own);
        for (const auto& [w, height] : {std::pair{given, c.height}, std::pair{titled, c.titleHeight}}) {
            LOGFONTW lf{};
            // GetObjectW fills the structure just for a live font, so this also shows that the
            // window does not hold a deleted one.
            ASSERT_EQ(GetObjectW(fontOf(w), sizeof lf, &lf), static_cast<int>(sizeof lf));
            EXPECT_EQ(lf.lfHeight, height);
        }
    }
    // At the end the objects go and no new ones are made.
    Style::releaseFonts();
    EXPECT_EQ(Style::fontSlot(0).font, nullptr);
    for (HWND w : {given, titled, changed}) DestroyWindow(w);
    DeleteObject(own);
}

TEST_F(StyleTest, LoadReadsTheVariantsFileAndRegistersTheIconFont) {
    ASSERT_TRUE(Style::load(installFolder.c_str()));
    // The root ends with a separator, so a file's relative name can be put straight after it.
    EXPECT_EQ(Style::root(), installFolder + "/style/");
    EXPECT_FALSE(Style::isDark());
    EXPECT_EQ(Style::color(2), 0xFFDFDFE0u);
    EXPECT_EQ(Style::fontSlot(0).spec.family, "Arial");
    // Looks at the face behind the handle, because the font request succeeds even when the wanted
    // family is missing and another one is put in its place.
    const plat::gdi::FontObject* icons = plat::gdi::fontOf(Style::font(Style::kIconFont));
    ASSERT_NE(icons, nullptr);
    ASSERT_NE(icons->key().face, nullptr);
    EXPECT_EQ(icons->key().face->familyName(), "Ostrel Icon KivPlugin");
    EXPECT_TRUE(icons->key().face->hasGlyph(0xE8A1));
    EXPECT_FALSE(Style::load((folder_ / "nowhere").c_str()));
}

TEST_F(StyleTest, BitmapsAreScaledOnceAndCachedPerVariant) {
    ASSERT_TRUE(Style::load(installFolder.c_str()));
    Style::updateResources();
    EXPECT_FLOAT_EQ(Style::layoutUnit(), 12.0f);
    // The folder in the path is that of the variant: 1 for light, 0 for dark.
    EXPECT_EQ(Style::bitmapPath(1), plat::utf8ToUtf16(installFolder + "/style/1/checkbox.png"));
    EXPECT_EQ(Style::loadBitmap(-1, 16), nullptr);
    EXPECT_EQ(Style::loadBitmap(3, 16), nullptr);
    struct Case {
        int height;
        LONG width, rows;
    };
    // The strips are 128 x 16: scaled only beyond a tenth.
    const Case cases[] = {{24, 192, 24}, {17, 128, 16}, {8, 64, 8}};
    for (const Case& c : cases) {
        // The cache does not look at the height, so without this call the case of 17 would get the
        // strip made for 24.
        Style::updateResources();  // empties the cache
        HBITMAP strip = Style::loadBitmap(1, c.height);
        ASSERT_NE(strip, nullptr) << c.height;
        BITMAP bm{};
        ASSERT_EQ(GetObjectW(strip, sizeof bm, &bm), static_cast<int>(sizeof bm));
        EXPECT_EQ(bm.bmWidth, c.width) << c.height;
        EXPECT_EQ(bm.bmHeight, c.rows) << c.height;
        // Another height gets the bitmap made first.
        EXPECT_EQ(Style::loadBitmap(1, c.height * 2), strip);
    }
    // The dark variant's images replace the light ones.
    Style::setBackgroundColor(0x000000);
    // The change of background alone does not switch the images; the new paths and the brush are
    // checked after this call.
    Style::updateResources();
    EXPECT_EQ(Style::bitmapPath(2), plat::utf8ToUtf16(installFolder + "/style/0/radiobutton.bmp"));
    HBITMAP radio = Style::loadBitmap(2, 16);
    ASSERT_NE(radio, nullptr);
    BITMAP bm{};
    ASSERT_EQ(GetObjectW(radio, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 128);
    ASSERT_NE(Style::backgroundBrush(), nullptr);
    LOGBRUSH lb{};
    ASSERT_EQ(GetObjectW(Style::backgroundBrush(), sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbColor, 0x000000u);
}

// A further plug-in instance loads the style again: the root is set anew
// without its closing separator, while the style stays initialised.
TEST_F(StyleTest, ImagesAreFoundAfterTheStyleIsLoadedAgain) {
    ASSERT_TRUE(Style::load(installFolder.c_str()));
    Style::updateResources();
    ASSERT_NE(Style::loadBitmap(1, 16), nullptr);
    // No reset comes before this second load, so it meets a style that already has its paths and
    // images.
    ASSERT_TRUE(Style::load(installFolder.c_str()));
    Style::updateResources();
    // If the separator were missing, the variant's folder would run into the name before it, as in
    // "style1/checkbox.png".
    EXPECT_EQ(Style::bitmapPath(1), plat::utf8ToUtf16(installFolder + "/style/1/checkbox.png"));
    EXPECT_EQ(Style::bitmapPath(2), plat::utf8ToUtf16(installFolder + "/style/1/radiobutton.bmp"));
    EXPECT_NE(Style::loadBitmap(1, 16), nullptr);
    EXPECT_NE(Style::loadBitmap(2, 16), nullptr);
}

// The install folder's name is UTF-8 text, as the host gives it.
TEST_F(StyleTest, ImagesAreFoundInAFolderWithANonAsciiName) {
    // The two bytes are one letter in UTF-8. The last escape ends before the r, which is not a
    // hexadecimal digit.
    const std::string folder = folder_ / "Zubeh\xC3\xB6r";
    std::filesystem::create_directories(folder);
    std::filesystem::copy(installFolder + "/style", folder + "/style", std::filesystem::copy_options::recursive);
    ASSERT_TRUE(Style::load(folder.c_str()));
    Style::updateResources();
    EXPECT_EQ(Style::bitmapPath(1), plat::utf8ToUtf16(folder + "/style/1/checkbox.png"));
    // A correct path is not enough: the files must also open under this name, so both images are
    // loaded.
    EXPECT_NE(Style::loadBitmap(1, 16), nullptr);
    EXPECT_NE(Style::loadBitmap(2, 16), nullptr);
}

TEST_F(StyleTest, ControlColoursFollowTheWindowsState) {
    HWND enabled = testsupport::createPlainWindow();
    HWND disabled = testsupport::createPlainWindow(WS_POPUP | WS_DISABLED);
    ASSERT_NE(enabled, nullptr);
    ASSERT_NE(disabled, nullptr);
    Style::setBackgroundColor(0x000000);
    Style::updateResources();
    // The screen's DC serves just to hold the two colours; nothing is drawn with it.
    HDC dc = GetDC(nullptr);
    struct Case {
        HWND window;
        int type;
        COLORREF text;
        COLORREF background;
    };
    // The text colour is 27 for an enabled window and 29 for a disabled one, over background 31 in
    // both.
    const Case cases[] = {
        {enabled, Style::kCtlColorEdit, Style::colorRef(27), Style::colorRef(31)},
        {disabled, Style::kCtlColorEdit, Style::colorRef(29), Style::colorRef(31)},
        {disabled, Style::kCtlColorListBox, Style::colorRef(29), Style::colorRef(31)},
        {enabled, 6, RGB(1, 2, 3), RGB(4, 5, 6)},  // other types keep the DC's colours
    };
    for (const Case& c : cases) {
        // Both colours are set again for each case, since the DC is shared. Otherwise the last
        // case could not tell colours left alone from those set by the case before.
        SetTextColor(dc, RGB(1, 2, 3));
        SetBkColor(dc, RGB(4, 5, 6));
        // The brush is returned for each type, even the one whose colours are left alone.
        EXPECT_EQ(Style::ctlColor(dc, c.window, c.type), Style::backgroundBrush()) << c.type;
        EXPECT_EQ(GetTextColor(dc), c.text) << c.type;
        EXPECT_EQ(GetBkColor(dc), c.background) << c.type;
    }
    EXPECT_EQ(Style::colorRef(27), 0xFFFFFFu);  // dark variant: white text
    ReleaseDC(nullptr, dc);
    DestroyWindow(enabled);
    DestroyWindow(disabled);
}

TEST_F(StyleTest, UnreadableImageIsNotTriedAgain) {
    Style::setBackgroundColor(0xFFFFFF);  // no root: the paths lead nowhere
    Style::updateResources();
    EXPECT_FALSE(Style::bitmapPath(1).empty());
    EXPECT_EQ(Style::loadBitmap(1, 16), nullptr);
    // The failed attempt empties the path, and that marks the image as not to be tried again.
    EXPECT_TRUE(Style::bitmapPath(1).empty());
}

// A sample text in each font slot, for a person to look at; each row must
// have ink.
TEST_F(StyleTest, SampleTextsInTheFontSlots) {
    ASSERT_TRUE(Style::load(installFolder.c_str()));
    constexpr int rowHeight = 30;
    // One band of 30 pixels for each slot, one below the other.
    Gdiplus::Bitmap sheet(720, rowHeight * kStyleFontCount);
    Gdiplus::Graphics g(&sheet);
    // Opaque white, so that dark pixels counted later can come only from the text.
    g.Clear(Gdiplus::Color(255, 255, 255, 255));
    Gdiplus::SolidBrush ink(Gdiplus::Color(255, 0, 0, 0));
    HDC screen = GetDC(nullptr);
    for (int slot = 0; slot < kStyleFontCount; ++slot) {
        const Gdiplus::Font font(screen, Style::font(slot));
        // Checked before drawing, so a slot without a usable font is reported by its number.
        ASSERT_TRUE(font.IsAvailable()) << slot;
        // The icon fonts get characters from the private use area, where their symbols lie; the
        // other slots get a line that names the slot.
        const std::u16string text = slot == Style::kIconFont || slot == Style::kSmallIconFont
                                        ? std::u16string(u"\uE0A0 \uE118 \uE147 \uE181 \uE296 \uE89B \uE8A1")
                                        : u"slot " + plat::utf8ToUtf16(std::to_string(slot)) +
                                              u": Man overboard 0123456789";
        ASSERT_EQ(g.DrawString(text.c_str(), -1, &font, Gdiplus::PointF(4, slot * rowHeight + 2.0f), &ink),
                  Gdiplus::Ok);
    }
    // The fonts above were built with this DC, so it is released after the loop.
    ReleaseDC(nullptr, screen);
    EXPECT_FALSE(testsupport::keepDrawing(sheet, "style", "font_slots").empty());
    for (int slot = 0; slot < kStyleFontCount; ++slot) {
        int dark = 0;
        for (int y = slot * rowHeight; y < (slot + 1) * rowHeight; ++y)
            for (int x = 0; x < 720; x += 2) {
                // Every second column is read, which is enough to find ink. A pixel counts as dark
                // when its red is below half, and more than ten are asked for, so a few stray
                // pixels do not pass for text.
                Gdiplus::Color c;
                if (sheet.GetPixel(x, y, &c) == Gdiplus::Ok && c.GetR() < 0x80) ++dark;
            }
        EXPECT_GT(dark, 10) << slot;
    }
}

}  // namespace
