/*
 * Writes small translation files into a temporary folder, reads them into the catalogue and checks
 * what a lookup by context and source text returns. Bodies wrapped by catalogueFile() go either
 * straight through readTranslationFile() or through loadTranslations(), which picks the file by
 * language. The catalogue and its language code are state shared by the whole process, so the
 * fixture empties them around each test and the table tests also empty them between rows. A lookup
 * that finds nothing gives the source text back, so an expected value equal to the source means
 * that no translation was found.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/ui/translation/translation_catalogue.h"
#include "support/temporary_folder.h"

namespace {

std::u16string u16(const std::string& utf8) { return plat::utf8ToUtf16(utf8); }
std::string u8(LPCWSTR text) { return plat::utf16ToUtf8(text); }

// Decodes two hex digits into one byte, so "4D61" gives "Ma". The test i + 1 < size() leaves out
// an odd last digit and also holds for an empty string, where size() - 1 would wrap round.
// std::stoi throws on a pair that does not start with a hex digit.
std::string fromHex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// The translation of source in context, as UTF-8.
std::string translate(const char* context, const std::string& source) {
    // Held in a local because tr() may return the very pointer it was given; u8() has made its own
    // string before text goes away.
    const std::u16string text = u16(source);
    return u8(tr(context, text.c_str()));
}

// The body is inserted as it stands, with no escaping, so a case can hold entities, broken
// references or raw bytes. It should end with a line feed to put the closing tag on its own line.
std::string catalogueFile(std::string_view body) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n<TS version=\"2.1\">\n" + std::string(body) +
           "</TS>\n";
}

class TranslationCatalogueTest : public ::testing::Test {
protected:
    // Cleared before as well as after: the catalogue outlives the fixture, and a pair left in it
    // could answer a lookup meant to miss.
    void SetUp() override { clearTranslations(); }
    void TearDown() override { clearTranslations(); }

    // Reads a catalogue written from body into the catalogue.
    void read(std::string_view body) {
        // The name is the same on each call, so a later body replaces the earlier file.
        const std::string path = folder_.write("t.ts", catalogueFile(body));
        // A failed ASSERT leaves this helper but not the test that called it; the lookups after it
        // then run on an empty catalogue and fail too.
        ASSERT_TRUE(readTranslationFile(path.c_str()));
    }

    testsupport::TemporaryFolder folder_;
};

// Every message of a file in the translators' tools' form (CRLF lines,
// entities, numeric references, comments, unfinished entries) gives what an
// XML parser reads from it.
TEST_F(TranslationCatalogueTest, ToolWrittenFileGivesWhatAnXmlParserReads) {
    const std::string data = GUNWALE_TEST_DATA_DIR;
    ASSERT_TRUE(readTranslationFile((data + "/entities.ts").c_str()));
    std::ifstream expected(data + "/expected_entities.txt");
    ASSERT_TRUE(expected);
    std::string line;
    // Counted so that an expectation file without rows fails the test instead of passing with
    // nothing compared.
    int rows = 0;
    while (std::getline(expected, line)) {
        std::istringstream fields(line);
        std::string context, source, result;
        // The columns are split at white space. Hex keeps spaces and line feeds inside the texts
        // from being taken for column ends.
        fields >> context >> source >> result;
        const std::string name = fromHex(context);
        EXPECT_EQ(translate(name.c_str(), fromHex(source)), fromHex(result)) << name << " / " << fromHex(source);
        ++rows;
    }
    EXPECT_GT(rows, 0);
}

// Each row is one file body and one lookup in it. In the first row the pair stands before any
// context, so looking up "A" in "C" gives "A" back.
TEST_F(TranslationCatalogueTest, ReaderRules) {
    struct Case {
        const char* what;
        std::string body;
        const char* context;
        std::string source;
        std::string expected;
    };
    // One character over the limit is enough to lose the context name. The long text is 50 over
    // its limit and must come back as exactly kTranslationTextMax characters.
    const std::string longName(kContextNameMax + 1, 'n');
    const std::string longText(kTranslationTextMax + 50, 'x');
    const Case cases[] = {
        {"pair before any context is dropped",
         "<message><source>A</source><translation>B</translation></message>\n<context><name>C</name>\n</context>\n",
         "C", "A", "A"},
        {"a context name over the limit reads as the empty name",
         "<context><name>" + longName + "</name>\n<source>A</source><translation>B</translation>\n</context>\n", "",
         "A", "B"},
        {"a self-closing tag skips the rest of its line",
         "<context><name>C</name>\n<location line=\"1\"/><source>A</source><translation>B</translation>\n</context>\n",
         "C", "A", "A"},
        {"the last source read is used",
         "<context><name>C</name>\n<source>A</source>\n<source>Z</source>\n<translation>B</translation>\n</context>\n",
         "C", "Z", "B"},
        {"texts are cut at the limit",
         "<context><name>C</name>\n<source>A</source>\n<translation>" + longText + "</translation>\n</context>\n", "C",
         "A", std::string(kTranslationTextMax, 'x')},
        {"an empty source is a source",
         "<context><name>C</name>\n<source></source>\n<translation>leer</translation>\n</context>\n", "C", "",
         "leer"},
        {"an unknown entity stays as written",
         "<context><name>C</name>\n<source>&nbsp;&#;&#xZZ;</source>\n<translation>ok</translation>\n</context>\n", "C",
         "&nbsp;&#;&#xZZ;", "ok"},
        {"a reference to no character gives U+FFFD",
         "<context><name>C</name>\n<source>x</source>\n<translation>&#0;&#xD800;</translation>\n</context>\n", "C",
         "x", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"invalid UTF-8 gives U+FFFD",
         "<context><name>C</name>\n<source>x</source>\n<translation>a\xFF" "b</translation>\n</context>\n", "C", "x",
         "a\xEF\xBF\xBD" "b"},
        {"a text running over three lines keeps its line feeds",
         "<context><name>C</name>\n<source>one\ntwo\nthree</source>\n<translation>1\n2\n3</translation>\n</context>\n",
         "C", "one\ntwo\nthree", "1\n2\n3"},
    };
    for (const Case& c : cases) {
        // SetUp() runs once for the whole table. Most rows use context "C" and several the source
        // "A", so without this a pair from one row could answer the lookup of another.
        clearTranslations();
        read(c.body);
        EXPECT_EQ(translate(c.context, c.source), c.expected) << c.what;
    }
}

TEST_F(TranslationCatalogueTest, UnknownTextGivesTheCallersPointer) {
    read("<context><name>C</name>\n<source>A</source><translation>B</translation>\n</context>\n");
    const std::u16string known = u"A", unknown = u"Q";
    // Comparing the pointers compares addresses, not texts: a miss must hand back the caller's own
    // buffer and not a copy of it.
    EXPECT_EQ(tr("C", unknown.c_str()), unknown.c_str());
    EXPECT_EQ(tr("Other", known.c_str()), known.c_str());
    // A null context counts as an unknown one.
    EXPECT_EQ(tr(nullptr, known.c_str()), known.c_str());
    LPCWSTR translated = tr("C", known.c_str());
    EXPECT_NE(translated, known.c_str());
    EXPECT_EQ(std::u16string(translated), u"B");
    clearTranslations();
    EXPECT_EQ(tr("C", known.c_str()), known.c_str());
}

TEST_F(TranslationCatalogueTest, MissingFileLoadsNothing) {
    EXPECT_FALSE(readTranslationFile((folder_ / "none.ts").c_str()));
    loadTranslations(folder_.path().c_str(), "gunwale_ui", "de");
    // The language code is taken over even when no file for it can be read.
    EXPECT_STREQ(translationLanguageCode(), "de");
    const std::u16string text = u"Man overboard";
    EXPECT_EQ(tr("MainMenu", text.c_str()), text.c_str());
}

TEST_F(TranslationCatalogueTest, LanguageChoosesTheFileAndTheCode) {
    const std::string body = "<context><name>MainMenu</name>\n<source>Error</source>\n<translation>%s</translation>\n"
                             "</context>\n";
    // The body serves as the format string, so its one %s takes the text and any other percent
    // sign in it would be read as a conversion. The filled body is about a hundred bytes, well
    // within the buffer.
    auto catalogue = [&](const char* text) {
        char buf[256];
        std::snprintf(buf, sizeof buf, body.c_str(), text);
        return catalogueFile(buf);
    };
    folder_.write("gunwale_ui_de.ts", catalogue("Fehler"));
    folder_.write("gunwale_ui_de_DE.ts", catalogue("Fehler (DE)"));
    folder_.write("gunwale_ui_zh-tw.ts", catalogue("tw"));
    folder_.write("gunwale_ui_fr.ts", catalogue("Erreur"));
    struct Case {
        const char* language;
        const char* code;
        const char* result;
    };
    // The code keeps at most six characters of the language, so "de_DE.UTF-8" becomes "de_DE." and
    // "fr.ISO-8859-1" becomes "fr.ISO". The file is named by the part before the '.', here de_DE
    // and fr.
    const Case cases[] = {
        {"de", "de", "Fehler"},
        {"de_DE.UTF-8", "de_DE.", "Fehler (DE)"},
        {"zh-tw", "zh-tw", "tw"},
        {"fr.ISO-8859-1", "fr.ISO", "Erreur"},
        {"xx", "xx", "Error"},
        // Not a plain code: names no file.
        {"../gunwale_ui_de", "../gun", "Error"},
    };
    for (const Case& c : cases) {
        // Makes each row a first load, so that "Erreur" from the French row cannot answer the
        // lookup for "xx".
        clearTranslations();
        loadTranslations(folder_.path().c_str(), "gunwale_ui", c.language);
        EXPECT_STREQ(translationLanguageCode(), c.code) << c.language;
        EXPECT_EQ(translate("MainMenu", "Error"), c.result) << c.language;
    }
}

TEST_F(TranslationCatalogueTest, SameLanguageAgainReadsNothingAnotherOneReplaces) {
    const std::string de = folder_.write(
        "gunwale_ui_de.ts",
        catalogueFile("<context><name>M</name>\n<source>A</source>\n<translation>de</translation>\n</context>\n"));
    // The French file translates another source than the German one. With the same source in both,
    // replacing the catalogue and merging into it would look alike.
    folder_.write("gunwale_ui_fr.ts",
                  catalogueFile("<context><name>M</name>\n<source>B</source>\n<translation>fr</translation>\n"
                                "</context>\n"));
    loadTranslations(folder_.path().c_str(), "gunwale_ui", "de");
    // The same code returns at once: the rewritten file is not read again.
    folder_.write("gunwale_ui_de.ts",
                  catalogueFile("<context><name>M</name>\n<source>A</source>\n<translation>neu</translation>\n"
                                "</context>\n"));
    loadTranslations(folder_.path().c_str(), "gunwale_ui", "de");
    EXPECT_EQ(translate("M", "A"), "de");
    // Another language empties the catalogue first.
    loadTranslations(folder_.path().c_str(), "gunwale_ui", "fr");
    // A miss here shows that the German pair is gone.
    EXPECT_EQ(translate("M", "A"), "A");
    EXPECT_EQ(translate("M", "B"), "fr");
}

TEST_F(TranslationCatalogueTest, WithoutALanguageLangChooses) {
    folder_.write("gunwale_ui_de_AT.ts",
                  catalogueFile("<context><name>M</name>\n<source>A</source>\n<translation>at</translation>\n"
                                "</context>\n"));
    const char* saved = std::getenv("LANG");
    // Copied before setenv(), which may invalidate the text getenv() pointed to. Afterwards saved
    // serves just to tell an unset variable from an empty one when the environment is put back.
    const std::string savedText = saved != nullptr ? saved : "";
    ::setenv("LANG", "de_AT.UTF-8", 1);
    loadTranslations(folder_.path().c_str(), "gunwale_ui", nullptr);
    // From LANG the code comes without the '.', whereas the same form passed as an argument keeps
    // it, as "de_DE." in the table above.
    EXPECT_STREQ(translationLanguageCode(), "de_AT");
    EXPECT_EQ(translate("M", "A"), "at");
    if (saved != nullptr) ::setenv("LANG", savedText.c_str(), 1);
    else ::unsetenv("LANG");
}

// Each round of the loop adds 201 characters, so the folder name alone ends up at 1030 or more.
// The language code is still set, and lookups give the source.
TEST_F(TranslationCatalogueTest, PathBeyondTheLimitNamesNoFile) {
    // A folder name long enough that the path passes 1023 characters.
    std::string folder = folder_.path();
    while (folder.size() < 1030) folder += "/" + std::string(200, 'd');
    loadTranslations(folder.c_str(), "gunwale_ui", "de");
    EXPECT_STREQ(translationLanguageCode(), "de");
    EXPECT_EQ(translate("MainMenu", "Error"), "Error");
}

TEST_F(TranslationCatalogueTest, BundledGermanCatalogueCoversEveryContext) {
    loadTranslations(GUNWALE_SOURCE_DIR "/data/translations", "gunwale_ui", "de");
    // The literal is split after \xBC because a hex escape takes in all hex digits that follow,
    // and "be" would become part of it.
    EXPECT_EQ(translate("MainMenu", "Man overboard"), "Mann \xC3\xBC" "ber Bord");
    for (const char* context : {"BlockEditor", "Calibrator", "ConfigTabs", "Display", "MainMenu", "Menu", "Popup",
                                "RuleEditor", "Task_Wizard", "VerifyEditor"}) {
        SCOPED_TRACE(context);
        // One source that comes back changed is enough, since a context need not hold all of these
        // texts. A translation spelled like its source does not count.
        bool any = false;
        for (const char* source : {"Man overboard", "Reset", "Ship Area", "Vehicle", "Show", "Settings", "Apply",
                                   "Open manual", "Show all"})
            any = any || translate(context, source) != source;
        EXPECT_TRUE(any);
    }
}

}  // namespace
