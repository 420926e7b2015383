/*
 * Resolves help topics against temporary install folders, then opens them with a recording opener
 * in place of the real one. The resolve tests put help files at chosen places and check which one
 * is taken, in the order own-language page, English page, own-language chm, English chm. The open
 * tests need a resolved topic, since its external flag decides between the plain document route
 * and compiled help, and they read the order of attempts from HelpLog.
 */
#include "common/foundation/help_topic.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/htmlhelp/testing.h"
#include "platform/win32/win32.h"
#include "support/temporary_folder.h"

namespace {

using plat::help::testing::HelpLog;
using plat::help::testing::ScopedDocumentOpener;
using Kind = HelpLog::Kind;

smart_string text(const std::string& s) {
    return smart_string::fromText(s.c_str(), static_cast<std::uint32_t>(s.size()));
}

std::string narrow(const smart_wstring& s) {
    return plat::utf16ToUtf8(std::u16string_view(s.c_str(), s.length()));
}

// Lookup order for the language "de", best place first. The first two are HTML pages and the last
// two compiled help, which the chosen < 2 check below relies on.
constexpr const char* kPlaces[] = {
    "doc/MOB/help_de.htm",
    "doc/MOB/help_en.htm",
    "gunwale_ui_de.chm",
    "gunwale_ui_en.chm",
};

// Starts from a filled topic, so the tests can see what resolve writes: without a hit the old file
// name stays, but external drops from true to false.
HelpTopic resolved(const testsupport::TemporaryFolder& install, const std::string& language) {
    HelpTopic topic;
    topic.file = smart_wstring::fromUtf8("previous");
    topic.external = true;
    topic.resolve(text(install.path()), text(language), text("gunwale_ui"), text("MOB"));
    return topic;
}

TEST(HelpTopic, FirstPlaceThatExistsWins) {
    struct Case {
        std::vector<int> present;  // indexes into kPlaces
        int chosen;                // -1: nothing found
    };
    // {1, 2, 3} picks 1: an English HTML page goes before a chm in the requested language.
    const Case cases[] = {
        {{0, 1, 2, 3}, 0}, {{1, 2, 3}, 1}, {{2, 3}, 2}, {{3}, 3}, {{0}, 0},
        {{1}, 1},          {{2}, 2},       {{0, 3}, 0}, {{1, 3}, 1}, {{}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        testsupport::TemporaryFolder install;
        for (int p : c.present) install.write(kPlaces[p], "help");
        HelpTopic topic = resolved(install, "de");
        if (c.chosen < 0) {
            EXPECT_EQ(narrow(topic.file), "previous");
            EXPECT_FALSE(topic.external);
        } else {
            EXPECT_EQ(narrow(topic.file), install / kPlaces[c.chosen]);
            EXPECT_EQ(topic.external, c.chosen < 2);
        }
    }
}

TEST(HelpTopic, FoldersAtThePlacesAreNoHelpFiles) {
    testsupport::TemporaryFolder install;
    // Folders take the three better places, so a check for mere existence would stop at one of
    // them instead of reaching the chm at place 3.
    for (int p = 0; p < 3; ++p) install.makeFolder(kPlaces[p]);
    install.write(kPlaces[3], "chm");
    HelpTopic topic = resolved(install, "de");
    EXPECT_EQ(narrow(topic.file), install / kPlaces[3]);
    EXPECT_FALSE(topic.external);
}

TEST(HelpTopic, LanguageCodesThatCannotBeUsedFallBackToEnglish) {
    struct Case {
        const char* language;
        bool used;
    };
    // The cases accept letters, '-' and '_' up to 16 characters and refuse the empty code, path
    // separators, a space and a non-ASCII byte.
    const Case cases[] = {
        {"de", true},
        {"zh-TW", true},
        {"de_CH", true},
        {"abcdefghijklmnop", true},    // 16 characters
        {"abcdefghijklmnopq", false},  // 17
        {"", false},
        {"../de", false},
        {"de/x", false},
        {"de\\x", false},
        {"d e", false},
        {"d\xC3\xA9", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        EXPECT_EQ(isUsableLanguageCode(text(c.language)), c.used);
        testsupport::TemporaryFolder install;
        // Written for refused codes too. The English result then shows that the code was turned
        // down, not that its own file was missing.
        install.write(std::string("doc/MOB/help_") + c.language + ".htm", "own language");
        install.write(std::string("gunwale_ui_") + c.language + ".chm", "own language");
        install.write("gunwale_ui_en.chm", "english");
        HelpTopic topic = resolved(install, c.language);
        if (c.used) {
            EXPECT_EQ(narrow(topic.file), install / (std::string("doc/MOB/help_") + c.language + ".htm"));
            EXPECT_TRUE(topic.external);
        } else {
            EXPECT_EQ(narrow(topic.file), install / "gunwale_ui_en.chm");
            EXPECT_FALSE(topic.external);
        }
    }
}

TEST(HelpTopic, LanguageCodeCannotLeadOutOfTheInstallFolder) {
    testsupport::TemporaryFolder root;
    std::string install = root.makeFolder("inst");
    // The first ".." of the language joins "help_" into the folder name "help_..", so that folder
    // must exist for the path to resolve. The other four climb from it through MOB, doc and inst
    // to the root, where outside/secret.htm lies.
    root.makeFolder("inst/doc/MOB/help_..");
    root.write("outside/secret.htm", "not help");
    const std::string language = "../../../../../outside/secret";
    // The path the code would make does lead to the file outside.
    std::string traversal = install + "/doc/MOB/help_" + language + ".htm";
    struct stat info;
    // Without this check the test could pass just because the path leads nowhere.
    ASSERT_EQ(stat(traversal.c_str(), &info), 0);
    root.write("inst/doc/MOB/help_en.htm", "help");

    HelpTopic topic;
    topic.resolve(text(install), text(language), text("gunwale_ui"), text("MOB"));
    EXPECT_EQ(narrow(topic.file), install + "/doc/MOB/help_en.htm");
    EXPECT_TRUE(topic.external);
}

TEST(HelpTopic, BackslashesInHtmlPathsBecomeSlashes) {
    testsupport::TemporaryFolder root;
    root.write("inst/doc/MOB/help_en.htm", "help");
    HelpTopic topic;
    // On a POSIX system a backslash is an ordinary file name character, so the page is found only
    // once it has become a slash. There is no French page, which also brings in the fallback to
    // English.
    topic.resolve(text(root.path() + "\\inst"), text("fr"), text("gunwale_ui"), text("MOB"));
    EXPECT_EQ(narrow(topic.file), root / "inst/doc/MOB/help_en.htm");
    EXPECT_TRUE(topic.external);
}

TEST(HelpTopic, FileNameComesBackAsUtf16) {
    testsupport::TemporaryFolder root;
    // The accented letter takes two UTF-8 bytes and the euro sign three, but one UTF-16 unit each,
    // so widening byte by byte would give a different name.
    std::string install = root.makeFolder("Install \xC3\xA9\xE2\x82\xAC");
    root.write("Install \xC3\xA9\xE2\x82\xAC/gunwale_ui_en.chm", "chm");
    HelpTopic topic;
    topic.resolve(text(install), text("de"), text("gunwale_ui"), text("MOB"));
    std::u16string expected = plat::utf8ToUtf16(install + "/gunwale_ui_en.chm");
    EXPECT_EQ(std::u16string(topic.file.c_str(), topic.file.length()), expected);
    EXPECT_NE(expected.find(u"\u00E9\u20AC"), std::u16string::npos);
}

// Records what the opener is asked; never starts a program.
struct RecordingOpener {
    bool answer = true;
    std::vector<std::string> paths;
    // Declared last: the callback uses answer and paths through this, so they must exist before it
    // and outlive it. Members are destroyed in reverse order, which ends the guard first.
    // Capturing this also means the object must stay where it was built.
    ScopedDocumentOpener guard{[this](const std::string& path) {
        paths.push_back(path);
        return answer;
    }};
};

TEST(HelpTopic, ExternalPageGoesToTheOpenerAlone) {
    testsupport::TemporaryFolder install;
    install.write("doc/MOB/help_de.htm", "help");
    HelpTopic topic = resolved(install, "de");
    topic.topic = smart_wstring::fromUtf8("Step1_ship_area_tab.html");
    RecordingOpener opener;
    HelpLog log;
    EXPECT_TRUE(topic.open(nullptr));
    EXPECT_EQ(opener.paths, std::vector<std::string>{install / "doc/MOB/help_de.htm"});
    // The topic name set above plays no part for an HTML page: there is one document call and no
    // compiled help attempt.
    ASSERT_EQ(log.calls().size(), 1u);
    EXPECT_EQ(log.calls()[0].kind, Kind::Document);
    // The opener's refusal must come back as the result of open.
    opener.answer = false;
    EXPECT_FALSE(topic.open(nullptr));
}

TEST(HelpTopic, CompiledHelpFallsBackFromTheTopicToTheFileAlone) {
    testsupport::TemporaryFolder install;
    install.write("gunwale_ui_en.chm", "chm");
    HelpTopic topic = resolved(install, "de");
    ASSERT_FALSE(topic.external);
    topic.topic = smart_wstring::fromUtf8("Step2_calibration_tab.html");
    RecordingOpener opener;
    HelpLog log;
    EXPECT_TRUE(topic.open(nullptr));
    const std::string chm = install / "gunwale_ui_en.chm";
    // First the chm with the topic, which fails here, then the chm alone, which succeeds. The
    // third entry is the document call that reaches the opener, so the chm path arrives there
    // once.
    ASSERT_EQ(log.calls().size(), 3u);
    EXPECT_EQ(log.calls()[0].kind, Kind::CompiledHelp);
    EXPECT_EQ(log.calls()[0].path, chm);
    EXPECT_EQ(log.calls()[0].topic, "Step2_calibration_tab.html");
    EXPECT_FALSE(log.calls()[0].result);
    EXPECT_EQ(log.calls()[1].kind, Kind::CompiledHelp);
    EXPECT_EQ(log.calls()[1].path, chm);
    EXPECT_EQ(log.calls()[1].topic, "");
    EXPECT_TRUE(log.calls()[1].result);
    EXPECT_EQ(log.calls()[2].kind, Kind::Document);
    EXPECT_EQ(opener.paths, std::vector<std::string>{chm});
}

TEST(HelpTopic, CompiledHelpWithoutTopicIsAskedOnce) {
    testsupport::TemporaryFolder install;
    install.write("gunwale_ui_en.chm", "chm");
    HelpTopic topic = resolved(install, "de");
    RecordingOpener opener;
    HelpLog log;
    opener.answer = false;
    EXPECT_FALSE(topic.open(nullptr));
    // With no topic there is nothing to fall back from, so compiled help appears once, and the
    // opener's refusal makes open fail.
    ASSERT_EQ(log.calls().size(), 2u);
    EXPECT_EQ(log.calls()[0].topic, "");
    EXPECT_EQ(log.calls()[1].kind, Kind::Document);
}

TEST(HelpTopic, NothingFoundOpensNothing) {
    testsupport::TemporaryFolder install;
    HelpTopic topic;
    topic.resolve(text(install.path()), text("de"), text("gunwale_ui"), text("MOB"));
    topic.topic = smart_wstring::fromUtf8("Introduction.html");
    RecordingOpener opener;
    // A topic name alone is not enough: with no file resolved, open fails and the opener is not
    // asked.
    EXPECT_FALSE(topic.open(nullptr));
    EXPECT_TRUE(opener.paths.empty());
}

}  // namespace
