/*
 * Checks how help requests travel: ShellExecuteW hands an existing file to a document opener,
 * while HtmlHelpW splits its argument into file and topic and asks a compiled help viewer. The
 * default viewer passes a file without a topic on to the same opener, so the two paths meet there.
 * The earlier tests replace the opener or the viewer with a scoped recorder and compare what
 * arrived; the last ones run the default opener, which starts the program named by an environment
 * variable.
 */
#include "platform/htmlhelp/htmlhelp.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/htmlhelp/testing.h"
#include "platform/win32/ui.h"  // the show commands of both layers agree
#include "platform/win32/win32.h"
#include "support/temporary_folder.h"

namespace {

using plat::help::testing::HelpLog;
using plat::help::testing::ScopedCompiledHelpViewer;
using plat::help::testing::ScopedDocumentOpener;
using Kind = HelpLog::Kind;

std::u16string wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// ShellExecuteW reports through a fake HINSTANCE: above 32 is success, up to 32 an error code. The
// cast makes it comparable.
INT_PTR shellOpen(const std::u16string& file, LPCWSTR verb = u"open") {
    return reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, verb, file.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
}

// An opener that records and answers; no test but the spawn test below ever
// starts a program.
struct RecordingOpener {
    bool answer = true;
    std::vector<std::string> paths;
    // The lambda keeps this, so the object must stay where it was built and not be copied. guard
    // is declared last so that it is removed before paths is destroyed.
    ScopedDocumentOpener guard{[this](const std::string& path) {
        paths.push_back(path);
        return answer;
    }};
};

TEST(ShellExecute, OpensAnExistingFileThroughTheOpener) {
    testsupport::TemporaryFolder folder;
    std::string page = folder.write("doc/MOB/help_en.htm", "<html/>");
    RecordingOpener opener;
    HelpLog log;
    EXPECT_EQ(shellOpen(wide(page)), 42);
    // Backslashes between folders become '/', for the opener too.
    std::string backslashed = folder.path() + "\\doc\\MOB\\help_en.htm";
    EXPECT_EQ(shellOpen(wide(backslashed), nullptr), 42);
    EXPECT_EQ(opener.paths, (std::vector<std::string>{page, page}));
    ASSERT_EQ(log.calls().size(), 2u);
    EXPECT_EQ(log.calls()[0].kind, Kind::Document);
    EXPECT_EQ(log.calls()[0].path, page);
    EXPECT_TRUE(log.calls()[0].result);

    opener.answer = false;
    EXPECT_EQ(shellOpen(wide(page)), SE_ERR_NOASSOC);
    EXPECT_FALSE(log.calls().back().result);
}

TEST(ShellExecute, RefusesWithoutAskingTheOpener) {
    testsupport::TemporaryFolder folder;
    std::u16string page = wide(folder.write("a.htm", "x"));
    RecordingOpener opener;
    EXPECT_EQ(shellOpen(wide(folder / "missing.htm")), SE_ERR_FNF);
    // The file exists in this and the next two cases, so the refusal is due to the verb, the
    // parameters or the directory: only a plain open is passed on.
    EXPECT_EQ(shellOpen(page, u"edit"), SE_ERR_NOASSOC);
    EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"open", page.c_str(), u"-x", nullptr, SW_SHOWNORMAL)),
              SE_ERR_NOASSOC);
    EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"open", page.c_str(), nullptr, u"/tmp", SW_SHOWNORMAL)),
              SE_ERR_NOASSOC);
    EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, u"open", nullptr, nullptr, nullptr, SW_SHOWNORMAL)),
              SE_ERR_FNF);
    EXPECT_TRUE(opener.paths.empty());
}

TEST(HtmlHelp, AsksTheViewerWithPathAndTopic) {
    std::vector<std::pair<std::string, std::string>> asked;
    ScopedCompiledHelpViewer viewer([&](const std::string& path, const std::string& topic) {
        asked.emplace_back(path, topic);
        return topic != "fail.html";
    });
    // The text is split at "::": the file before it gets '/' for each backslash and keeps its
    // drive letter, and the topic after it loses its leading slash.
    EXPECT_NE(HtmlHelpW(nullptr, u"C:\\inst\\gunwale_ui_en.chm::/Step1_ship_area_tab.html", HH_DISPLAY_TOPIC, 0),
              nullptr);
    EXPECT_NE(HtmlHelpW(nullptr, u"/inst/gunwale_ui_en.chm", HH_DISPLAY_TOPIC, 0), nullptr);
    EXPECT_EQ(HtmlHelpW(nullptr, u"/inst/x.chm::/fail.html", HH_DISPLAY_TOPIC, 0), nullptr);
    EXPECT_EQ(asked, (std::vector<std::pair<std::string, std::string>>{
                         {"C:/inst/gunwale_ui_en.chm", "Step1_ship_area_tab.html"},
                         {"/inst/gunwale_ui_en.chm", ""},
                         {"/inst/x.chm", "fail.html"}}));
    // Other commands, and nothing to show, never reach the viewer.
    EXPECT_EQ(HtmlHelpW(nullptr, u"/inst/x.chm", HH_CLOSE_ALL, 0), nullptr);
    EXPECT_EQ(HtmlHelpW(nullptr, nullptr, HH_DISPLAY_TOPIC, 0), nullptr);
    EXPECT_EQ(HtmlHelpW(nullptr, u"::/topic", HH_DISPLAY_TOPIC, 0), nullptr);
    EXPECT_EQ(asked.size(), 3u);
}

TEST(HtmlHelp, ReachedThroughItsModuleAsWellAsDirectly) {
    std::vector<std::string> asked;
    ScopedCompiledHelpViewer viewer([&](const std::string& path, const std::string& topic) {
        asked.push_back(path + "|" + topic);
        return true;
    });
    plat::help::registerModule();
    HMODULE module = LoadLibraryW(u"C:\\Windows\\System32\\HHCtrl.ocx");
    ASSERT_NE(module, nullptr);
    using Wide = HWND (*)(HWND, LPCWSTR, UINT, DWORD_PTR);
    using Narrow = HWND (*)(HWND, const char*, UINT, DWORD_PTR);
    // The local wide hides the helper function of that name for the rest of this test.
    auto wide = reinterpret_cast<Wide>(GetProcAddress(module, "HtmlHelpW"));
    auto narrow = reinterpret_cast<Narrow>(GetProcAddress(module, "HtmlHelpA"));
    ASSERT_NE(wide, nullptr);
    ASSERT_NE(narrow, nullptr);
    EXPECT_NE(wide(nullptr, u"/inst/a.chm::/t.html", HH_DISPLAY_TOPIC, 0), nullptr);
    // The narrow entry takes UTF-8: the two bytes of the accented letter reach the viewer
    // unchanged.
    EXPECT_NE(narrow(nullptr, "/inst/b\xc3\xa9.chm", HH_DISPLAY_TOPIC, 0), nullptr);
    EXPECT_EQ(narrow(nullptr, nullptr, HH_DISPLAY_TOPIC, 0), nullptr);
    EXPECT_EQ(asked, (std::vector<std::string>{"/inst/a.chm|t.html", "/inst/b\xc3\xa9.chm|"}));
    EXPECT_TRUE(FreeLibrary(module));
}

TEST(HtmlHelp, DefaultViewerFailsATopicAndHandsTheFileAloneToTheOpener) {
    testsupport::TemporaryFolder folder;
    std::string chm = folder.write("gunwale_ui_en.chm", "ITSF");
    RecordingOpener opener;
    HelpLog log;
    EXPECT_EQ(HtmlHelpW(nullptr, wide(chm + "::/Introduction.html").c_str(), HH_DISPLAY_TOPIC, 0), nullptr);
    EXPECT_NE(HtmlHelpW(nullptr, wide(chm).c_str(), HH_DISPLAY_TOPIC, 0), nullptr);
    // A file that is not there is not handed on.
    EXPECT_EQ(HtmlHelpW(nullptr, wide(folder / "none.chm").c_str(), HH_DISPLAY_TOPIC, 0), nullptr);
    EXPECT_EQ(opener.paths, std::vector<std::string>{chm});
    // Three requests make four entries, since the second one is logged for the viewer and again
    // for the opener it falls back on. The first stops at the viewer because of its topic, the
    // third because the file is missing.
    ASSERT_EQ(log.calls().size(), 4u);
    EXPECT_EQ(log.calls()[0].kind, Kind::CompiledHelp);
    EXPECT_EQ(log.calls()[0].topic, "Introduction.html");
    EXPECT_FALSE(log.calls()[0].result);
    EXPECT_EQ(log.calls()[1].kind, Kind::CompiledHelp);
    EXPECT_EQ(log.calls()[1].topic, "");
    EXPECT_TRUE(log.calls()[1].result);
    EXPECT_EQ(log.calls()[2].kind, Kind::Document);
    EXPECT_EQ(log.calls()[2].path, chm);
    EXPECT_TRUE(log.calls()[2].result);
    EXPECT_FALSE(log.calls()[3].result);
}

class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const std::string& value) : name_(name) {
        // The old value is copied before setenv, which may invalidate the pointer from getenv.
        // had_ tells a variable that was empty from one that was not set, so the destructor can
        // restore either.
        if (const char* old = getenv(name)) previous_ = old, had_ = true;
        setenv(name, value.c_str(), 1);
    }
    ~EnvironmentVariable() {
        if (had_) setenv(name_, previous_.c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::string previous_;
    bool had_ = false;
};

bool waitFor(const std::function<bool()>& condition) {
    for (int i = 0; i < 1000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The one test that starts a program: a fake opener that writes its
// arguments and its process id, so the test can see the argument vector and
// that the child was reaped.
TEST(DocumentOpener, SpawnsTheNamedProgramWithThePathAloneAndReapsIt) {
    testsupport::TemporaryFolder folder;
    std::string record = folder / "record.txt";
    // The script writes to a temporary name and then renames it, so the record appears complete or
    // not at all and the wait below cannot read half of it. Each argument stands in brackets on a
    // line of its own, which shows where it begins and ends.
    std::string script = folder.write("fake-opener",
                                      "#!/bin/sh\n"
                                      "{ echo \"$$\"; echo \"$#\"; for a in \"$@\"; do echo \"[$a]\"; done; } > \"" +
                                          record + ".tmp\"\n"
                                          "mv \"" + record + ".tmp\" \"" + record + "\"\n");
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    // A shell would split this name at the spaces and the semicolon and run the part in
    // parentheses. It must arrive as one argument.
    std::string page = folder.write("doc/my page; $(touch pwned).htm", "<html/>");
    EnvironmentVariable opener("GUNWALE_DOCUMENT_OPENER", script);

    ASSERT_TRUE(plat::help::defaultDocumentOpener(page));
    ASSERT_TRUE(waitFor([&] { return access(record.c_str(), F_OK) == 0; }));
    std::ifstream in(record);
    std::stringstream text;
    text << in.rdbuf();
    std::istringstream lines(text.str());
    // Kept for kill with signal 0, which sends nothing and only asks whether the process exists. A
    // zombie still exists, so ESRCH appears only after the child has been waited for.
    long pid = 0;
    std::string count, argument;
    lines >> pid >> count;
    // The >> operator stops before the line end, so the first getline takes the empty rest of the
    // count's line and the second one the argument.
    std::getline(lines, argument);
    std::getline(lines, argument);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(argument, "[" + page + "]");
    EXPECT_NE(access((folder / "pwned").c_str(), F_OK), 0);
    // Reaped: the process is gone entirely, not left as a zombie.
    EXPECT_TRUE(waitFor([&] { return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }));
}

TEST(DocumentOpener, FailsWhenTheProgramCannotBeStarted) {
    // The failure to start must come back to the caller as false; the shell function then turns it
    // into SE_ERR_NOASSOC.
    EnvironmentVariable opener("GUNWALE_DOCUMENT_OPENER", "/nonexistent/opener-program");
    testsupport::TemporaryFolder folder;
    std::string page = folder.write("a.htm", "x");
    EXPECT_FALSE(plat::help::defaultDocumentOpener(page));
    EXPECT_FALSE(plat::help::defaultDocumentOpener(""));
    // Through the shell function with the default opener in place.
    EXPECT_EQ(shellOpen(wide(page)), SE_ERR_NOASSOC);
}

}  // namespace
