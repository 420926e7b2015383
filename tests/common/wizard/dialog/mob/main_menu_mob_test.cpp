/*
 * Checks the man-overboard menu model with real files: catalogues, default scripts and help pages
 * are written to a temporary install folder before the model reads them. The usual order is to
 * write the files, construct the model with make(), call setAlgorithm and then buildTaskScript,
 * because the algorithm number names the script file. Translations are global state that outlives
 * a model, so they are cleared after each test and between cases that load different catalogues.
 * Calls to the owner and messages to windows end up in one log, which take() reads and empties.
 */
#include "common/wizard/dialog/mob/main_menu_mob.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/evl/script_content.h"
#include "common/evl/task_content.h"
#include "common/foundation/smart_wstring.h"
#include "common/share/rule_engine/compiler/syntax_checker.h"
#include "common/share/vcd/config/config_record_blobs.h"
#include "common/ui/translation/translation_catalogue.h"
#include "support/setup_windows.h"
#include "support/temporary_folder.h"

namespace {

using recordtest::Bytes;
using recordtest::ContainerBuilder;
using testsupport::LoggingOwner;
using testsupport::LoggingWindow;
using testsupport::pumpMessages;
using Log = std::vector<std::string>;

// The macro must be a string literal, since it is joined to "/data" at compile time.
const std::string kShippedInstall = GUNWALE_SOURCE_DIR "/data";

// A catalogue of (context, source, translation) for the language "xx".
std::string catalogue(const std::vector<std::vector<std::string>>& entries) {
    std::string s = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TS version=\"2.1\" language=\"xx\">\n";
    // Each entry needs its three strings in order: context, source, translation. They go into the
    // XML unescaped, so they must not contain markup characters. An entry gets a context element
    // of its own, and a context name may therefore repeat.
    for (const auto& e : entries) {
        s += "<context><name>" + e[0] + "</name><message><source>" + e[1] + "</source><translation>" + e[2] +
             "</translation></message></context>\n";
    }
    return s + "</TS>\n";
}

// Pads to eight lowercase digits, so 0x000E0F02 becomes "000e0f02", the form used in the names of
// the script files.
std::string hex8(std::uint32_t id) {
    char name[16];
    std::snprintf(name, sizeof name, "%08x", id);
    return name;
}

// Builds a minimal script with one task. The id appears in the header and as the event number; the
// header's id is the number by which the tests later look up the name. The name is put between
// quotes as it stands.
std::string taskBlock(int id, const std::string& name) {
    return "//@Task T:1 V:0 I:" + std::to_string(id) + " \"" + name + "\" {\n//[1.b=1;]\nexternal Event #" +
           std::to_string(id) + " := Appeared;\n//@}\n";
}

// Counts the checker's messages.
class Errors : public SyntaxCheckerCallback {
public:
    // Messages are joined into one string with no separator; an empty string means that none came.
    // Details are dropped below.
    void onSyntaxError(std::int32_t, std::int32_t, const char* message) override { messages += message; }
    void onErrorDetail(std::int32_t, std::int32_t, const char*) override {}
    std::string messages;
};

// What `gunwale script check` reports for a text: its messages, empty when
// the text passes.
std::string checkerMessages(const char* text) {
    installSyntaxChecker();
    Errors errors;
    auto model = std::make_unique<ScriptContent>(32768, 32768, &errors);
    const int result = model->parse(text, false);
    // A parse that fails without a message gets a text of its own, so it cannot pass for a good
    // script.
    if (result != 0 && errors.messages.empty()) return "parse result " + std::to_string(result);
    return errors.messages;
}

class MainMenuMOBTest : public ::testing::Test {
protected:
    // As the library's global objects do.
    void SetUp() override { installSyntaxChecker(); }
    // Translations are shared by the whole process; left in place, they would rename tasks and
    // pages in the next test.
    void TearDown() override { clearTranslations(); }
    // The constructor already reads the catalogue for its language, so a test must write that file
    // before this call. A null folder selects the temporary install folder, while a null language
    // is passed on as null.
    std::unique_ptr<MainMenuMOB> make(const char* language = "xx", const char* folder = nullptr) {
        auto m = std::make_unique<MainMenuMOB>(&owner, folder != nullptr ? folder : install.path().c_str(), language);
        m->canvas = &canvas;
        return m;
    }
    // The file name carries "xx", the default language of make().
    void writeCatalogue(const std::vector<std::vector<std::string>>& entries) {
        install.write("gunwale_ui_xx.ts", catalogue(entries));
    }
    // Dispatches waiting messages before it empties the log, so posted ones belong to the step
    // that caused them.
    std::vector<std::string> take() {
        pumpMessages();
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }

    testsupport::TemporaryFolder install;
    // Comes before owner, which is given its address.
    Log log;
    LoggingOwner owner{&log};
    Canvas canvas{nullptr, nullptr};
};

TEST_F(MainMenuMOBTest, ConstructionState) {
    auto m = make();
    EXPECT_STREQ(m->moduleName.c_str(), "gunwale_ui");
    EXPECT_STREQ(m->installFolder.c_str(), install.path().c_str());
    // The configuration pointer leads to the model's own record, not to a copy.
    EXPECT_EQ(m->configuration, &m->record());
    EXPECT_EQ(m->tabState, 2);
    // Tab 2 holds the tab dialog in this model and is current from the start.
    EXPECT_EQ(m->currentTab, 2);
    EXPECT_EQ(m->pluginFlag, 1);
    EXPECT_EQ(m->taskCount, 0);
    EXPECT_EQ(m->scriptCapacity, 2000u);
    EXPECT_EQ(m->placement, 1);
    EXPECT_EQ(m->tabPlanes[1], 0);
    EXPECT_EQ(m->tabPlanes[2], 0);
    EXPECT_EQ(m->currentTaskId(), 0);
    EXPECT_TRUE(m->allows(50));
    int width = 0;
    int height = 0;
    m->popupSize(width, height);
    EXPECT_EQ(width, 315);
    EXPECT_EQ(height, 680);
    // Either text may be missing.
    MainMenuMOB bare(&owner, nullptr, nullptr);
    EXPECT_TRUE(bare.installFolder.empty());
    EXPECT_TRUE(bare.language.empty());
    // With no install folder there is no script to load, so the build fails and the list of names
    // stays empty.
    EXPECT_FALSE(bare.buildTaskScript());
    EXPECT_EQ(bare.searchModeCount(), 0);
}

TEST_F(MainMenuMOBTest, OnlyImperialExactlySelectsImperialUnits) {
    struct Case {
        const char* entry;  // null: no entry
        bool imperial;
    } cases[] = {{"imperial", true}, {"Imperial", false}, {"imperial ", false}, {"metric", false}, {nullptr, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry != nullptr ? c.entry : "(none)");
        if (c.entry != nullptr) {
            writeCatalogue({{"MainMenu", "unitOfMeasurement", c.entry}});
        } else {
            // The catalogue still exists here and lacks just this entry.
            writeCatalogue({{"MainMenu", "other", "x"}});
        }
        auto m = make();
        EXPECT_EQ(m->record().imperialUnits, c.imperial ? 1 : 0);
        EXPECT_STREQ(m->lengthUnit(), c.imperial ? "ft" : "m");
        // One foot is 0.3048 m, so 3.048 m shows as 10 ft; in metric units the value passes
        // through unchanged.
        EXPECT_NEAR(m->lengthToDisplay(3.048), c.imperial ? 10.0 : 3.048, 1e-9);
        EXPECT_NEAR(m->lengthFromDisplay(m->lengthToDisplay(7.5)), 7.5, 1e-9);
        // Keeps the entry of this case from being found by the next model.
        clearTranslations();
    }
}

TEST_F(MainMenuMOBTest, LanguageThatIsNoPlainCodeBecomesEnglish) {
    // The English catalogue asks for imperial units, so the record shows whether it was the one
    // that was read.
    install.write("gunwale_ui_en.ts", catalogue({{"MainMenu", "unitOfMeasurement", "imperial"}}));
    // The code becomes part of the catalogue's file name. Letters with an underscore are kept,
    // slashes, dots or a blank turn it into "en", and an empty code stays empty.
    struct Case {
        const char* given;
        const char* kept;
    } cases[] = {{"xx", "xx"}, {"de_DE", "de_DE"}, {"../../etc/x", "en"}, {"a b", "en"}, {"", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        auto m = make(c.given);
        EXPECT_STREQ(m->language.c_str(), c.kept);
        clearTranslations();
    }
    // The English catalogue is the one read for a refused code.
    auto m = make("x/../../y");
    EXPECT_EQ(m->record().imperialUnits, 1);
}

TEST_F(MainMenuMOBTest, PageNamesFollowTheTabsThatExist) {
    auto m = make();
    m->setAlgorithm(0x000E0F02);
    const char* const mob[] = {"Ship Area", "Calibration", "ROFO zones", "Verify", "No-ROFO zones", "Kiv Masks"};
    for (int i = 0; i < 6; ++i) EXPECT_STREQ(m->pageName(i).c_str(), mob[i]) << i;
    // A negative index gives the first name, whereas an index past the end gives an empty one.
    EXPECT_STREQ(m->pageName(-3).c_str(), "Ship Area");
    EXPECT_TRUE(m->pageName(6).empty());
    EXPECT_STREQ(m->subPageNamesText().c_str(), "Ship Area|Calibration|ROFO zones|Verify|No-ROFO zones|Kiv Masks");
    // The reverse of pageName: it turns a name back into its index for the current algorithm.
    EXPECT_EQ(m->subPageIndex(smart_string::borrow("Verify")), 3);
    // Other man-overboard algorithms have the ship area and the masks only.
    m->setAlgorithm(0x000E0F01);
    EXPECT_STREQ(m->pageName(0).c_str(), "Ship Area");
    EXPECT_STREQ(m->pageName(1).c_str(), "Kiv Masks");
    EXPECT_TRUE(m->pageName(2).empty());
    EXPECT_STREQ(m->subPageNamesText().c_str(), "Ship Area|Kiv Masks");
    // The index depends on the algorithm: the same name stood at 5 in the longer list above.
    EXPECT_EQ(m->subPageIndex(smart_string::borrow("Kiv Masks")), 1);
    EXPECT_EQ(m->subPageIndex(smart_string::borrow("Verify")), -1);
    // The comparison is case sensitive.
    EXPECT_EQ(m->subPageIndex(smart_string::borrow("kiv masks")), -1);
    // Outside the man-overboard family the tab dialog makes the masks page
    // alone: one name, which is no list of sub-pages.
    for (const std::uint32_t other : {0x00070001u, 0x000A0FA0u, 0x000F0F02u}) {
        SCOPED_TRACE(other);
        // 0x000F0F02 has the same low half as the first algorithm and still gets one page, so the
        // low half alone does not decide.
        m->setAlgorithm(other);
        EXPECT_STREQ(m->pageName(0).c_str(), "Kiv Masks");
        EXPECT_STREQ(m->pageName(-1).c_str(), "Kiv Masks");
        EXPECT_TRUE(m->pageName(1).empty());
        EXPECT_TRUE(m->subPageNamesText().empty());
        // The lone name is still found by index, although the joined text is empty.
        EXPECT_EQ(m->subPageIndex(smart_string::borrow("Kiv Masks")), 0);
        EXPECT_EQ(m->subPageIndex(smart_string::borrow("Ship Area")), -1);
    }
}

TEST_F(MainMenuMOBTest, PageNamesAreTranslated) {
    // The same source text stands in two contexts; picking the wrong one would show up as the
    // second translation.
    writeCatalogue({{"ConfigTabs", "Verify", "Prüfen"}, {"MainMenu", "Verify", "wrong context"}});
    auto m = make();
    m->setAlgorithm(0x000E0F02);
    EXPECT_STREQ(m->pageName(3).c_str(), "Prüfen");
}

TEST_F(MainMenuMOBTest, SetAlgorithm) {
    install.write("doc/MOB/help_xx.htm", "<html/>");
    auto m = make();
    m->setAlgorithm(0x000E0F02);
    EXPECT_EQ(m->record().version, 0x000E0F02u);
    // The ids do not follow the order of the steps: step 1 has id 13 and step 2 has id 2.
    struct Page {
        int id;
        const char16_t* file;
    } pages[] = {{4, u"Introduction.html"},
                 {5, u"Configuring_MOB.html"},
                 {13, u"Step1_ship_area_tab.html"},
                 {2, u"Step2_calibration_tab.html"},
                 {14, u"Step3_ROFO_zones_tab.html"},
                 {12, u"Step4_verify_tab.html"},
                 {15, u"Step5_no-ROFO_zones_tab.html"},
                 {9, u"Step6_KIV_masks_tab.html"}};
    for (const Page& p : pages) {
        const smart_wstring* file = m->helpPages.pages.find(p.id);
        // Stops the test before the pointer is read below.
        ASSERT_NE(file, nullptr) << p.id;
        EXPECT_EQ(std::u16string(file->c_str()), p.file);
    }
    // Copied into a string of its own, so it can be compared after setAlgorithm has run again.
    const std::u16string mobHelp = m->helpTarget.file.c_str();
    // Searched for and not compared whole, since the path begins with the temporary folder.
    EXPECT_NE(mobHelp.find(u"doc/MOB/help_xx.htm"), std::u16string::npos);
    EXPECT_TRUE(m->helpTarget.external);
    // Outside the man-overboard family the help target stays.
    m->setAlgorithm(0x00070003);
    EXPECT_EQ(std::u16string(m->helpTarget.file.c_str()), mobHelp);
    // 0xA0FA0 clears the two motion switches of the record first.
    EXPECT_EQ(m->record().flag6Switch, 1);
    EXPECT_EQ(m->record().sendMotionMap, 1);
    m->setAlgorithm(0x000A0FA0);
    EXPECT_EQ(m->record().flag6Switch, 0);
    EXPECT_EQ(m->record().sendMotionMap, 0);
    EXPECT_EQ(m->record().version, 0x000A0FA0u);
}

TEST_F(MainMenuMOBTest, ShippedDefaultScriptsPassTheChecker) {
    for (std::uint32_t id : {0x000E0F02u, 0x000E0F01u}) {
        SCOPED_TRACE(hex8(id));
        // No language is given, so the task name checked below is the one written in the script.
        auto m = make(nullptr, kShippedInstall.c_str());
        m->setAlgorithm(id);
        ASSERT_TRUE(m->buildTaskScript());
        EXPECT_GE(m->taskCount, 1);
        EXPECT_TRUE(m->record().getOption(17));
        EXPECT_EQ(checkerMessages(m->record().script.text()), "");
        EXPECT_STREQ(m->searchModeName(1).c_str(), "Man overboard");
        clearTranslations();
    }
}

TEST_F(MainMenuMOBTest, SixteenTasksGiveNamesAtOneToSixteen) {
    std::string script = "Resolution := { Min(0, 0) Max(32768, 32768) };\n";
    std::vector<std::vector<std::string>> translations;
    // The task id is also the index of its name, so the list is filled from 1 to 16.
    for (int id = 1; id <= 16; ++id) {
        script += taskBlock(id, "Task " + std::to_string(id));
        translations.push_back({"MainMenu", "Task " + std::to_string(id), "Aufgabe " + std::to_string(id)});
    }
    // Nine blocks of 78 characters, seven of 81 and the opening line of 47 make 1316, and the
    // longer translated names add 48. Both totals stay below the script capacity of 2000.
    install.write("defaultconfig/000e0f02.evl", script);
    writeCatalogue(translations);
    auto m = make();
    m->setAlgorithm(0x000E0F02);
    ASSERT_TRUE(m->buildTaskScript());
    EXPECT_EQ(m->searchModeCount(), 16);
    for (int id = 1; id <= 16; ++id) EXPECT_EQ(m->searchModeName(id).c_str(), "Aufgabe " + std::to_string(id));
    // Position 0 belongs to no task and 17 is past the last; both read as empty.
    EXPECT_TRUE(m->searchModeName(0).empty());
    EXPECT_TRUE(m->searchModeName(17).empty());
    // The record's script carries the translated names, and still checks.
    EXPECT_NE(std::strstr(m->record().script.text(), "\"Aufgabe 16\""), nullptr);
    EXPECT_EQ(checkerMessages(m->record().script.text()), "");
}

TEST_F(MainMenuMOBTest, BuildTaskScriptFailuresChangeNothing) {
    const std::string good = taskBlock(1, "Kept");
    // Padded with comment lines up to 2000 characters or more. The task in it is the good one, so
    // the length is what makes the build fail.
    std::string longScript = good;
    while (longScript.size() < 2000) longScript += "// filler line of a default script that is too long\n";
    struct Case {
        const char* what;
        const char* content;  // null: no file
    } cases[] = {
        {"no file", nullptr},
        {"empty file", ""},
        {"longer than the script capacity", longScript.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case first builds a good script, so there is a count, a name and a text that a
        // failed build could damage.
        install.write("defaultconfig/000e0f01.evl", good);
        auto m = make();
        m->setAlgorithm(0x000E0F01);
        ASSERT_TRUE(m->buildTaskScript());
        // A copy of the text, because the pointer belongs to the record that the next build works
        // on.
        const std::string before = m->record().script.text();
        if (c.content != nullptr) {
            install.write("defaultconfig/000e0f01.evl", c.content);
        } else {
            std::remove((install / "defaultconfig/000e0f01.evl").c_str());
        }
        EXPECT_FALSE(m->buildTaskScript());
        // The second build failed, yet the result of the first is still there.
        EXPECT_EQ(m->searchModeCount(), 1);
        EXPECT_STREQ(m->searchModeName(1).c_str(), "Kept");
        EXPECT_EQ(m->record().script.text(), before);
    }
}

TEST_F(MainMenuMOBTest, TranslatedNameThatWouldOverflowKeepsItsOwn) {
    // A script that packs badly, close to the capacity in both forms.
    std::string noise;
    // A fixed seed makes the same text in each run, and its randomness leaves little for
    // compression to gain.
    std::uint32_t seed = 12345;
    while (noise.size() < 1700) {
        seed = seed * 1103515245u + 12345u;
        // Values 0 to 89 added to '!' stay in the printable range up to 'z'.
        noise += static_cast<char>('!' + (seed >> 16) % 90);
        // The noise goes inside a block comment, so the two characters that could end it are
        // replaced.
        if (noise.back() == '*' || noise.back() == '/') noise.back() = 'q';
    }
    // 1700 characters of noise, 5 for the comment marks and line end, and two blocks of 77 make
    // 1859.
    const std::string script = "/*" + noise + "*/\n" + taskBlock(1, "Short") + taskBlock(2, "Other");
    ASSERT_LT(script.size(), 1999u);
    install.write("defaultconfig/000e0f02.evl", script);
    // Replacing "Short" by these 1000 letters would bring the plain text to 2854, above the
    // capacity of 2000; "Andere" in place of "Other" adds just one character.
    std::string huge;
    seed = 99;
    while (huge.size() < 1000) {
        seed = seed * 1103515245u + 12345u;
        huge += static_cast<char>('A' + (seed >> 16) % 26);
    }
    writeCatalogue({{"MainMenu", "Short", huge}, {"MainMenu", "Other", "Andere"}});
    auto m = make();
    m->setAlgorithm(0x000E0F02);
    // A name that does not fit is no failure: the build succeeds, that task keeps its own name and
    // the next one is still translated.
    ASSERT_TRUE(m->buildTaskScript());
    EXPECT_STREQ(m->searchModeName(1).c_str(), "Short");
    EXPECT_STREQ(m->searchModeName(2).c_str(), "Andere");
    EXPECT_TRUE(m->fitsEitherEncoding(m->record().script, 0));
}

TEST_F(MainMenuMOBTest, ScriptCapacityChecks) {
    auto m = make();
    auto packed = std::make_unique<PackedScript>();
    std::memset(packed.get(), 0, sizeof *packed);
    // The limit itself fits: 1990 + 10 is 2000, and one more is refused. In the last case 5 +
    // 0xFFFFFFFF would wrap to 4 in 32 bits, so the check must not rely on the plain sum.
    struct Case {
        std::uint16_t size;
        std::uint32_t extra;
        bool fits;
    } cases[] = {{1990, 10, true}, {1990, 11, false}, {0, 2000, true}, {2000, 0, true}, {2000, 1, false},
                 {5, 0xFFFFFFFFu, false}};
    for (const Case& c : cases) {
        packed->size = c.size;
        EXPECT_EQ(m->fitsScriptCapacity(*packed, c.extra), c.fits) << c.size << " + " << c.extra;
    }
    ScriptContent script(32768, 32768);
    ASSERT_EQ(script.parse(taskBlock(1, "A").c_str(), false), 0);
    const auto plain = static_cast<std::uint32_t>(script.scriptSize(false));
    // Fills the capacity exactly with the plain form, which is enough for a fit.
    EXPECT_TRUE(m->fitsEitherEncoding(script, 2000 - plain));
    const int compressed = script.scriptSize(true);
    ASSERT_GT(compressed, 0);
    // Room is measured against the shorter form, since one fitting form suffices. One character
    // more than that form leaves free must therefore fail for both.
    const std::uint32_t smaller = std::min(plain, static_cast<std::uint32_t>(compressed));
    EXPECT_FALSE(m->fitsEitherEncoding(script, 2000 - smaller + 1));
}

TEST_F(MainMenuMOBTest, TranslateTaskNamesRewritesThePackedRecord) {
    writeCatalogue({{"MainMenu", "Watch", "Wache"}});
    auto m = make();
    ScriptContent script(32768, 32768);
    ASSERT_EQ(script.parse(taskBlock(1, "Watch").c_str(), false), 0);
    auto packed = std::make_unique<PackedScript>();
    // Asks for the compressed form; after translation the record holds plain text and its flag is
    // 0.
    script.exportScript(*packed, true);
    ASSERT_TRUE(m->translateTaskNames(*packed));
    EXPECT_EQ(packed->compressed, 0);
    // The length comes from the record's size, so no terminating zero is needed.
    const std::string text(reinterpret_cast<const char*>(packed->data), packed->size);
    EXPECT_NE(text.find("\"Wache\""), std::string::npos);
    // The call fills the model's list of names as well as the record.
    EXPECT_STREQ(m->searchModeName(1).c_str(), "Wache");
}

TEST_F(MainMenuMOBTest, SetTaskActive) {
    install.write("defaultconfig/000e0f02.evl", taskBlock(1, "One") + taskBlock(2, "Two"));
    // A change rebuilds the editor first and then calls back. If either fails, the old script is
    // put back and the editor rebuilt a second time; a failed rebuild never reaches the callback.
    // A task that is already on succeeds with no calls, and an unknown task fails with none.
    struct Case {
        const char* what;
        int task;
        bool active, rebuilds, callbackOk;
        bool result, disabled;
        Log calls;
    } cases[] = {
        {"off", 2, false, true, true, true, true, {"editor rebuilt", "editor callback"}},
        {"already on", 2, true, true, true, true, false, {}},
        {"no such task", 5, false, true, true, false, false, {}},
        {"the editor cannot rebuild", 2, false, false, true, false, false, {"editor rebuilt", "editor rebuilt"}},
        {"the callback fails", 1, false, true, false, false, false,
         {"editor rebuilt", "editor callback", "editor rebuilt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto m = make();
        m->setAlgorithm(0x000E0F02);
        ASSERT_TRUE(m->buildTaskScript());
        const std::string before = m->record().script.text();
        owner.rebuildSucceeds = c.rebuilds;
        owner.callbackSucceeds = c.callbackOk;
        // Drops what building the script may have logged, so the calls compared are those of
        // setTaskActive.
        take();
        EXPECT_EQ(m->setTaskActive(c.task, c.active), c.result);
        EXPECT_EQ(take(), c.calls);
        TaskContent task;
        // Task 5 does not exist, so that case looks at task 2 to see that it was left enabled.
        ASSERT_EQ(m->record().script.getTask(c.task == 5 ? 2 : c.task, task), 0);
        EXPECT_EQ(task.isEnabled(), !c.disabled);
        if (!c.result) {
            EXPECT_EQ(m->record().script.text(), before);
        }
        if (c.disabled) {
            // Disabling edits the script text, which must remain valid for the checker.
            EXPECT_EQ(checkerMessages(m->record().script.text()), "");
        }
    }
}

TEST_F(MainMenuMOBTest, ConfigurationRoundTripKeepsWhatTheCameraSent) {
    const std::string text = "//@Task T:1 V:0 I:3 \"From the camera\" {\n//[1.b=1;]\nexternal Event #3 := "
                             "Appeared;\n//@}\n";
    // Two containers follow each other: the first carries the settings and the algorithm number,
    // the second the script as plain text.
    const Bytes blob = recordtest::joined(
        {ContainerBuilder(0x000E0F02).tag(75, {0x02, 0xC0, 0x02, 0x40}).tag(37, {1}).tag(91, {4}).end().bytes(),
         ContainerBuilder(0x08000110).tag(17, recordtest::plainScript(text, 0x0110)).end().bytes()});
    auto m = make(nullptr, kShippedInstall.c_str());
    ASSERT_TRUE(m->record().setSplitConfiguration(blob.data(), static_cast<std::uint32_t>(blob.size())));
    ASSERT_TRUE(m->record().loadIfNeeded());
    // The install folder has a default script for this algorithm. Setting the number again must
    // not put that default in place of the script that came with the configuration.
    m->setAlgorithm(m->record().version);
    EXPECT_EQ(m->record().version, 0x000E0F02u);
    EXPECT_NE(std::strstr(m->record().script.text(), "From the camera"), nullptr);
    // The buffer has 16 bytes to spare, and the returned length trims it; a wrong length would
    // show in the comparison with the blob.
    Bytes out(m->record().configurationSize() + 16, 0);
    out.resize(m->record().getConfiguration(out.data(), static_cast<std::uint32_t>(out.size())));
    EXPECT_EQ(out, blob);
}

TEST_F(MainMenuMOBTest, SelectPage) {
    auto m = make();
    LoggingWindow parent(&log, "parent");
    ASSERT_TRUE(parent.make());
    LoggingWindow tabs(&log, "tabs");
    ASSERT_TRUE(tabs.make(&parent));
    LoggingWindow other(&log, "other");
    ASSERT_TRUE(other.make());
    // Made visible now so that leaving its tab later logs a real hide.
    other.ShowWindow(SW_SHOW);
    take();
    // Without a tab dialog only the edit mask changes.
    m->selectPage(1);
    EXPECT_EQ(take(), (Log{"edit mask 64"}));
    // The sub-page is remembered even though no dialog was there to show it.
    EXPECT_EQ(m->currentSubPage, 1);
    m->pages[2] = &tabs;
    m->pages[0] = &other;
    m->setPageStateApply();
    EXPECT_EQ(m->tabState, 3);
    // With the dialog present no edit mask is logged. It is told the page number plus one, so 4
    // arrives as 5, and the state goes from 3 back to 2.
    m->selectPage(4);
    EXPECT_EQ(take(), (Log{"tabs: subpage 5"}));
    EXPECT_EQ(m->tabState, 2);
    EXPECT_EQ(m->currentSubPage, 4);
    // From another tab: the tab dialog comes back and is refreshed.
    m->currentTab = 0;
    m->selectPage(2);
    EXPECT_EQ(take(), (Log{"other: hide", "tabs: show", "tabs: subpage 3", "other: activate 0 0", "tabs: cmd 8065"}));
    EXPECT_EQ(m->currentTab, 2);
    m->setPageStateNormal();
    EXPECT_EQ(m->tabState, 1);
    // Goes to the first sub-page, sent as 1, and not to sub-page 3.
    m->selectTab(3);
    EXPECT_EQ(take(), (Log{"tabs: subpage 1"}));
    EXPECT_EQ(m->currentSubPage, 0);
}

TEST_F(MainMenuMOBTest, PagesSwitchAgainAfterThePopupClosed) {
    auto m = make();
    LoggingWindow tabs(&log, "tabs");
    // The window object stays with the test; the model gets a pointer to it, or null when the
    // window cannot be made.
    m->setTabDialogFactory([&](CWnd* parent, MainMenuMOB& model) -> CWnd* {
        log.push_back(std::string("make tabs") + (&model == m.get() && parent != nullptr ? "" : " wrongly"));
        if (!tabs.make(parent)) return nullptr;
        return &tabs;
    });
    m->showSettings();
    ASSERT_EQ(m->pages[2], &tabs);
    m->selectPage(3);
    ASSERT_EQ(m->currentSubPage, 3);
    take();
    m->closeSettings();
    // Leaving, then the window's own close: leaving again, the first
    // sub-page current, and the window forgotten. The tab dialog, going with
    // the window, shows no page any more: one shown would set its drawing
    // tool again in the view.
    EXPECT_EQ(take(), (Log{"tool mode 39", "popup close", "tool mode 39"}));
    EXPECT_EQ(m->currentSubPage, 0);
    // A second flag beside the base's isClosing; the switching of sub-pages depends on it too.
    EXPECT_TRUE(m->modelClosing());
    EXPECT_EQ(m->popup, nullptr);
    EXPECT_EQ(m->parentWindow, nullptr);
    // Closed: page switching is suppressed.
    m->currentTab = 0;
    // Tab 0 is current, so an open model would bring the tab dialog back here; closed, it logs the
    // mask alone.
    m->selectPage(1);
    EXPECT_EQ(take(), (Log{"edit mask 64"}));
    // The host's panel: the closing flag goes with the base's.
    LoggingWindow panel(&log, "panel");
    ASSERT_TRUE(panel.make());
    // The factory creates the same window object again for the panel, so its old window has to go
    // first and the slot must be empty.
    tabs.DestroyWindow();
    m->pages[2] = nullptr;
    m->setParentWindow(&panel, true);
    EXPECT_FALSE(m->modelClosing());
    take();
    m->currentTab = 0;
    m->pages[0] = &panel;
    m->selectPage(1);
    const Log got = take();
    // Looks for the two lines that matter, because leaving tab 0 logs others as well.
    EXPECT_NE(std::find(got.begin(), got.end(), "tabs: subpage 2"), got.end());
    EXPECT_NE(std::find(got.begin(), got.end(), "tabs: cmd 8065"), got.end());
}

// Opening the "Settings" window leaves tab 0 current, which has no window:
// the host's first request still reaches the tab dialog.
TEST_F(MainMenuMOBTest, TheFirstSubPageRequestAfterOpeningSelectsIt) {
    auto m = make();
    LoggingWindow tabs(&log, "tabs");
    m->setTabDialogFactory([&](CWnd* parent, MainMenuMOB&) -> CWnd* { return tabs.make(parent) ? &tabs : nullptr; });
    m->showSettings();
    ASSERT_EQ(m->pages[2], &tabs);
    ASSERT_EQ(m->pages[0], nullptr);
    take();
    // Tab 0 has no window, so there is nothing to hide; the dialog gets its sub-page and a
    // refresh.
    m->selectPage(3);
    EXPECT_EQ(take(), (Log{"tabs: subpage 4", "tabs: cmd 8065"}));
    EXPECT_EQ(m->currentTab, 2);
    EXPECT_EQ(m->currentSubPage, 3);
    // Tab 2 is current by now, so the sub-page is sent without a refresh.
    m->selectPage(1);
    EXPECT_EQ(take(), (Log{"tabs: subpage 2"}));
    EXPECT_EQ(m->currentSubPage, 1);
    // tabs is declared after the model and destroyed before it, so the popup is closed while both
    // still exist.
    m->closeSettings();
}

TEST_F(MainMenuMOBTest, LeavingTheSettingsResetsTheEditor) {
    auto m = make();
    // Both fields are moved away from their starting values, 2 and 0, so that a reset can be seen.
    m->currentTab = 1;
    m->tabPlanes[2] = 4;
    m->closing();
    EXPECT_EQ(m->currentTab, 2);
    EXPECT_EQ(m->tabPlanes[2], 0);
    EXPECT_EQ(take(), (Log{"tool mode 39"}));
    // With no editor to receive it, the tool mode is not sent.
    owner.editor = false;
    m->closing();
    EXPECT_TRUE(take().empty());
}

TEST_F(MainMenuMOBTest, TheSecondAlarmIndicationIsItsOwn) {
    auto m = make();
    LoggingWindow first(&log, "tab0");
    ASSERT_TRUE(first.make());
    m->pages[0] = &first;
    // 0x8000 is bit 15 and so task 16. The message that tab 0 receives is the same as for the
    // first indication, but the flags are kept apart.
    ASSERT_TRUE(m->secondAlarms.setFlags(0x8000, 7));
    EXPECT_EQ(take(), (Log{"tab0: cmd 806d"}));
    EXPECT_TRUE(m->secondAlarms.state(16));
    EXPECT_EQ(m->alarmFlags(), 0);
    EXPECT_FALSE(m->alarmState(16));
    ASSERT_TRUE(m->setAlarmFlags(0x0001, 7));
    // Clears the second set while the first keeps its bit.
    m->secondAlarms.clear();
    EXPECT_EQ(m->alarmFlags(), 1);
    EXPECT_EQ(m->secondAlarms.flags(), 0);
    take();
    // The window is destroyed before the model, so the slot is emptied first.
    m->pages[0] = nullptr;
}

TEST_F(MainMenuMOBTest, OverlayPlane) {
    auto m = make();
    GraphicPlane overlay;
    m->overlayPlane = &overlay;
    // The overlay uses position 0 of the canvas. Switching it off empties the position, so no
    // pointer to the local plane remains.
    m->showOverlay(true);
    EXPECT_EQ(canvas.plane(0), &overlay);
    m->showOverlay(false);
    EXPECT_EQ(canvas.plane(0), nullptr);
}

}  // namespace
