/*
 * Tests whether a text fits its control, from the measured size and result code up to the warning
 * line written to a stream. measure works out the lines for the control's size, and setTextChecked
 * also puts the text into the window and reports a misfit. The fixture tests replace the font
 * measurer, so widths follow from the number of characters. The catalogue test runs without that
 * replacement and compares every non-empty translation with the room its source text takes.
 */
#include "common/ui/text_fit/text_fit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <pugixml.hpp>
#include <sstream>

#include "common/ui/translation/translation_catalogue.h"
#include "platform/gdi/text/text_testing.h"
#include "platform/win32/controls.h"
#include "platform/win32/ui/window_testing.h"
#include "support/plain_window.h"

namespace {

using plat::win32::testing::pumpUntilIdle;

// A static control of a given client size in a visible parent.
class Control {
public:
    // The child has no border style, so the width and height given are also its client size.
    Control(int width, int height) {
        parent_ = testsupport::createPlainWindow(WS_POPUP | WS_VISIBLE, 400, 300);
        hwnd = CreateWindowExW(0, plat::win32::staticClassName(), u"", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                               parent_, nullptr, nullptr, nullptr);
    }
    // Destroying the parent destroys the child as well, so hwnd needs no call of its own. Pumping
    // then handles the messages left behind before the next control is created.
    ~Control() {
        DestroyWindow(parent_);
        pumpUntilIdle();
    }
    // A copy would destroy the same parent window a second time.
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    // No font is selected into the device context, so the size is that of its default font.
    SIZE extent(const std::u16string& text) const {
        HDC dc = GetDC(hwnd);
        SIZE s{0, 0};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &s);
        ReleaseDC(hwnd, dc);
        return s;
    }
    HWND hwnd = nullptr;

private:
    HWND parent_ = nullptr;
};

// Every character 10 pixels wide.
class TextFitTest : public ::testing::Test {
protected:
    // The loaded catalogue is shared state, and a checker without a set language takes its
    // language from there. Clearing before and after keeps one test's language out of the next.
    void SetUp() override { clearTranslations(); }
    void TearDown() override { clearTranslations(); }
    plat::gdi::testing::FixedAdvanceMeasurer measurer{10, 9, 3};
    // Declared after measurer because it refers to it: members are destroyed in reverse order, so
    // the replacement ends while the measurer still exists.
    plat::gdi::testing::ScopedFontMeasurer scoped{measurer};
};

TEST_F(TextFitTest, CodesAndMeasuredSizes) {
    // The line height is measured rather than written down, and the control heights below are
    // multiples of it.
    const int cy = Control(10, 10).extent(u"x").cy;
    ASSERT_GT(cy, 0);
    struct Case {
        const char* name;
        // Decides where lines may break. In ja and zh-tw twelve characters of 10 pixels fill a
        // 50-pixel control as 5, 5 and 2, which is three lines; under zh-TW the same text stays
        // one word of 120 pixels. The spelling is compared with its case.
        const char16_t* language;
        const char16_t* text;
        int width, height;  // of the control
        int code;
        // Filled in for texts that do not fit too: kExceedMultiLine comes with all three lines
        // although the control has room for two.
        int mw, mh;  // the measured size
    };
    // A word is measured with its trailing space. In 50 pixels "aa " and "bb " need 30 each, so
    // they cannot share a line, while "cc " and "dd" make exactly 50: three lines. In 60 pixels
    // "aa bb " fits, which leaves two lines. The Thai row needs a second break among the five
    // characters after U+0E32, since they would take 50 pixels of the 40 available.
    const Case cases[] = {
        {"fits on one line", u"en", u"ab", 100, 2 * cy, kFitsOneLine, 20, cy},
        {"as wide as the control, one line high", u"en", u"abc", 30, cy + 2, kFitsWrapped, 30, cy},
        {"wider than a one-line control", u"en", u"abcd", 30, cy + 2, kExceedSingleLine, 40, cy},
        {"lower than one line", u"en", u"ab", 100, cy - 1, kExceedSingleLineHeight, 20, cy},
        {"per character in ja", u"ja", u"abcdefghijkl", 50, 3 * cy + 1, kFitsWrapped, 50, 3 * cy},
        {"per character in zh-tw", u"zh-tw", u"abcdefghijkl", 50, 3 * cy + 1, kFitsWrapped, 50, 3 * cy},
        {"zh-TW breaks only at spaces", u"zh-TW", u"abcdefghijkl", 50, 3 * cy + 1, kExceedWordSize, 120, 2 * cy},
        {"one word wider than two lines", u"en", u"abcdefgh", 50, 2 * cy + 1, kExceedWordSize, 80, 2 * cy},
        {"wrapped lines too many", u"en", u"aa bb cc dd", 50, 2 * cy + 1, kExceedMultiLine, 50, 3 * cy},
        {"wrapped lines fit", u"en", u"aa bb cc dd", 60, 2 * cy + 1, kFitsWrapped, 60, 2 * cy},
        {"Thai breaks after U+0E32", u"en", u"ab\u0E32cd\u0E07ef", 40, 3 * cy + 1, kFitsWrapped, 30, 3 * cy},
    };
    for (const Case& c : cases) {
        Control control(c.width, c.height);
        TextFitChecker checker;
        checker.setLanguage(c.language);
        SIZE measured{};
        EXPECT_EQ(checker.measure(control.hwnd, c.text, &measured), c.code) << c.name;
        EXPECT_EQ(measured.cx, c.mw) << c.name;
        EXPECT_EQ(measured.cy, c.mh) << c.name;
    }
}

TEST_F(TextFitTest, WordsKeepTheirBreakCharacter) {
    TextFitChecker checker;
    const std::u16string text = u"one two\u0E32x";
    // Each call moves p past the word it returns: to 4, to 8, then to 9, the end of the text,
    // where the result is an empty string.
    std::size_t p = 0;
    EXPECT_EQ(checker.nextWord(text, p), u"one ");
    EXPECT_EQ(checker.nextWord(text, p), u"two\u0E32");
    EXPECT_EQ(checker.nextWord(text, p), u"x");
    EXPECT_EQ(checker.nextWord(text, p), u"");
    checker.setLanguage(u"zh");
    p = 0;
    // In zh a single character is a word, with no space needed.
    EXPECT_EQ(checker.nextWord(text, p), u"o");
}

TEST_F(TextFitTest, SetTextCheckedShowsTheTextAndWarnsOnlyWithBothFlags) {
    loadTranslations(GUNWALE_SOURCE_DIR "/data/translations", "gunwale_ui", "de");
    const int cy = Control(10, 10).extent(u"x").cy;
    struct Case {
        std::uint32_t flags;
        bool stream;
        const char16_t* text;
        bool result;
        bool warned;
    };
    // The return value says whether the text fits and does not depend on logging. A warning needs
    // both bits, 0x4000 and 0x0040, as well as a stream and a text that does not fit.
    const Case cases[] = {
        {0x4040, true, u"abcdefgh", false, true},
        {0x0040, true, u"abcdefgh", false, false},
        {0x4000, true, u"abcdefgh", false, false},
        {0x4040, false, u"abcdefgh", false, false},
        {0x4040, true, u"ab", true, false},
    };
    for (const Case& c : cases) {
        // At 10 pixels a character, "abcdefgh" is one word of 80 pixels and too wide for 50, while
        // "ab" takes 20.
        Control control(50, 2 * cy + 1);
        TextFitChecker checker;
        std::ostringstream log;
        checker.configure({c.flags, c.stream ? &log : nullptr});
        EXPECT_EQ(checker.setTextChecked(control.hwnd, c.text, "m_name", "src/common/wizard/dialog/Popup", 62),
                  c.result);
        // The window must show the whole text even when the check fails.
        char16_t shown[32] = {};
        GetWindowTextW(control.hwnd, shown, 32);
        EXPECT_EQ(std::u16string(shown), c.text);
        // The language came from the catalogue on the first check.
        EXPECT_EQ(checker.language(), u"de");
        // A warning is one line: source and line number, code, language, then the id with the
        // measured width and height, and the text.
        const std::string expected = "src/common/wizard/dialog/Popup:62 Warning EXCEED_WORD_SIZE de: m_name(80," +
                                     std::to_string(2 * cy) + "): abcdefgh\n";
        EXPECT_EQ(log.str(), c.warned ? expected : "") << c.flags;
    }
    // A set language is kept, and texts are written as UTF-8.
    Control control(20, cy + 2);
    TextFitChecker checker;
    std::ostringstream log;
    checker.configure({0x4040, &log});
    checker.setLanguage(u"fr");
    EXPECT_FALSE(checker.setTextChecked(control.hwnd, u"\u00FCber", "id", "f", 1));
    // The four characters measure 40 pixels in a control of 20 with room for one line. The literal
    // is split after \xBC because the letters b and e are hex digits and would be read as part of
    // the escape.
    EXPECT_EQ(log.str(), "f:1 Warning EXCEED_SINGLELINE fr: id(40," + std::to_string(cy) + "): \xC3\xBC" "ber\n");
}

TEST(TextFitCatalogues, TranslationsThatDoNotFitTheirEnglishSpace) {
    // Every catalogue of data/translations: each translation set into a
    // one-line control just wide enough for its English source. The texts
    // that do not fit are reported (the dialogs must leave them room).
    std::size_t catalogues = 0;
    for (const auto& entry : std::filesystem::directory_iterator(GUNWALE_SOURCE_DIR "/data/translations")) {
        if (entry.path().extension() != ".ts") continue;
        ++catalogues;
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(entry.path().c_str())) << entry.path();
        const std::string file = entry.path().filename().string();
        // The language is what follows the second underscore, without the extension: in
        // gunwale_ui_de.ts that underscore is at 10 and the size is 16, so 16 - 10 - 4 leaves the
        // two characters "de". The 4 stands for the underscore and ".ts".
        const std::string language = file.substr(file.find('_', file.find('_') + 1) + 1,
                                                 file.size() - file.find('_', file.find('_') + 1) - 4);
        std::ostringstream report;
        TextFitChecker checker;
        checker.configure({kTextFitLogBits, &report});
        checker.setLanguage(std::u16string(language.begin(), language.end()));
        std::size_t texts = 0, tooLong = 0;
        for (pugi::xml_node context : doc.child("TS").children("context")) {
            for (pugi::xml_node message : context.children("message")) {
                const std::string source = message.child_value("source");
                const std::string translation = message.child_value("translation");
                // An untranslated message has nothing to fit and is not counted.
                if (translation.empty()) continue;
                ++texts;
                std::u16string english, translated;
                // The catalogue's UTF-8 as UTF-16 (the texts are in the BMP).
                auto widen = [](const std::string& s) {
                    std::u16string out;
                    for (std::size_t i = 0; i < s.size();) {
                        const unsigned char c = static_cast<unsigned char>(s[i]);
                        char32_t u = c;
                        // The lead byte gives the length of the sequence, and the mask keeps its
                        // payload bits: 0x1F for two bytes, 0x0F for three. C3 BC gives 3, then 3
                        // << 6 | 0x3C, which is 0xFC. The loop's bound on s.size() stops a
                        // sequence cut off at the end of the string.
                        int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
                        if (n > 1) u = c & (0x3F >> (n - 1));
                        for (int k = 1; k < n && i + k < s.size(); ++k) u = (u << 6) | (s[i + k] & 0x3F);
                        out += static_cast<char16_t>(u);
                        i += static_cast<std::size_t>(n);
                    }
                    return out;
                };
                english = widen(source);
                translated = widen(translation);
                // Used for its device context, so its own size does not matter.
                Control probe(10, 10);
                const SIZE space = probe.extent(english);
                // One pixel more than the source text in both directions, which leaves no room for
                // a second line.
                Control control(space.cx + 1, space.cy + 1);
                const std::string id = context.child_value("name");
                if (!checker.setTextChecked(control.hwnd, translated, id.c_str(), file.c_str(), 0)) ++tooLong;
            }
        }
        EXPECT_GT(texts, 0u) << file;
        std::istringstream lines(report.str());
        std::size_t reported = 0;
        // Counts lines, so it matches tooLong as long as every misfit writes exactly one line; a
        // translation containing a line break would upset the count.
        for (std::string line; std::getline(lines, line);) {
            ++reported;
            EXPECT_EQ(line.rfind(file + ":0 Warning EXCEED_", 0), 0u) << line;
            std::cout << line << '\n';
        }
        EXPECT_EQ(reported, tooLong) << file;
        std::cout << file << ": " << texts << " texts, " << tooLong << " do not fit the room of their source\n";
    }
    // Without this a folder holding no catalogues would pass with nothing checked.
    EXPECT_GT(catalogues, 0u);
}

}  // namespace
