/*
 * Keeps the set-up's working state and carries it between the tab dialog, the editor view and the
 * configuration record. The algorithm id steers much of it: setAlgorithm writes it to the record,
 * and pageName and buildTaskScript later read it from there. Task scripts are unpacked, renamed
 * within the script capacity and only then published to the task names and to the record or the
 * caller's packed script. The closing flag ties the window calls together: once it is set,
 * selectPage no longer shows or activates a page, though it can still restore the current tab and
 * its planes.
 */
#include "common/wizard/dialog/mob/main_menu_mob.h"

#include <cstring>
#include <memory>
#include <string>

#include "common/evl/task_content.h"
#include "common/foundation/default_files.h"
#include "common/foundation/help_topic.h"
#include "common/foundation/smart_wstring.h"
#include "common/ui/style/style.h"
#include "common/ui/text_fit/text_fit.h"
#include "common/ui/translation/translation_catalogue.h"

namespace {

constexpr std::uint16_t kScriptOption = 17;
constexpr std::uint32_t kTruncatedFormat = 0x000A0FA0;

// The model whose log the text-fit checker writes to.
const MainMenuMOB*& textFitLogOwner() {
    // One pointer for the whole process, returned by reference so that callers can assign it. It
    // is null until a model has configured the checker.
    static const MainMenuMOB* owner = nullptr;
    return owner;
}

// Null becomes an empty string, so the constructor can pass its optional texts straight in.
smart_string textOf(const char* text) {
    if (text == nullptr) return smart_string();
    return smart_string::fromText(text, static_cast<std::uint32_t>(std::strlen(text)));
}

smart_string utf8Of(const char16_t* text) {
    smart_string out;
    if (text != nullptr) (void)out.appendUtf16(text);
    return out;
}

// The UTF-8 source text is itself the lookup key, so it is widened for the catalogue and the
// answer is converted back to UTF-8.
smart_string translatedName(const char* context, const char* source) {
    const smart_wstring wide = smart_wstring::fromUtf8(source);
    return utf8Of(tr(context, wide.c_str()));
}

// The sub-page names of the pages the tab dialog makes, in tab order: all
// six for the man-overboard analytic with calibration, the ship area and
// the masks for the rest of the man-overboard family, the masks alone
// otherwise.
const char* const kMobPages[] = {"Ship Area", "Calibration", "ROFO zones", "Verify", "No-ROFO zones", "Kiv Masks"};
const char* const kFamilyPages[] = {"Ship Area", "Kiv Masks"};
const char* const kOtherPages[] = {"Kiv Masks"};

}  // namespace

MainMenuMOB::MainMenuMOB(SetupOwner* owner, const char* folder, const char* languageCode) : MainMenu(owner) {
    // The base class works on the record through this pointer, which refers to a member of this
    // object.
    configuration = &configuration_;
    moduleName = smart_string::borrow("gunwale_ui");
    installFolder = textOf(folder);
    (void)Style::load(folder);
    // The language names files: a text that is no plain language code
    // becomes English.
    const smart_string asked = textOf(languageCode);
    // "de" stays if it is a usable code and an unusable text becomes "en", but an empty one stays
    // empty. In that case the loader below receives the caller's own pointer, which may be null.
    language = asked.empty() || isUsableLanguageCode(asked) ? asked : smart_string::borrow("en");
    clearTranslations();
    loadTranslations(folder, "gunwale_ui", language.empty() ? languageCode : language.c_str());
    // Needs the install folder and the language set above, because the help target is resolved
    // from both.
    setAlgorithm(configuration_.version);
    // The language file itself decides the units, so this lookup must come after the translations
    // are loaded.
    const char16_t* units = tr("MainMenu", u"unitOfMeasurement");
    // Nine units cover the eight letters and the terminator, so only the exact word selects feet;
    // a longer word that starts the same does not.
    setUnits(std::char_traits<char16_t>::compare(units, u"imperial", 9) == 0);
    placement = 1;
    x = 0;
    currentTab = kConfigTab;
}

MainMenuMOB::~MainMenuMOB() {
    // Resets the checker only if this model was the last to configure it. Another model that
    // called setLogSettings later keeps its own settings.
    if (textFitLogOwner() == this) {
        textFitChecker().configure(TextFitLogSettings{});
        textFitLogOwner() = nullptr;
    }
    for (smart_string& name : taskNames) name = smart_string();
    configuration_.releaseParts();
    imagePath = smart_string();
}

// The last model to call this owns the checker's settings. The stream is only borrowed and must
// outlive its use by the checker.
void MainMenuMOB::setLogSettings(std::uint32_t flags, std::ostream* stream) {
    logFlags_ = flags;
    logStream_ = stream;
    textFitChecker().configure(TextFitLogSettings{flags, stream});
    textFitLogOwner() = this;
}

// Sets the record's flag and the factor together, since lengthUnit reads the one and
// lengthToDisplay the other. With imperial units 10 m is shown as about 32.81 ft.
void MainMenuMOB::setUnits(bool imperial) {
    configuration_.setImperialUnits(imperial);
    displayPerMetre = imperial ? kFeetPerMetre : 1.0;
}

// Only clearing reaches this model's own flag. It is set by popupClosed and by selectTab with a
// negative index, so passing true changes the base state alone.
void MainMenuMOB::setClosing(bool on) {
    MainMenu::setClosing(on);
    if (!on) closing_ = false;
}

int MainMenuMOB::popupClosed() {
    SetFocus(nullptr);
    closing_ = true;
    popup = nullptr;
    parentWindow = nullptr;
    return 0;
}

void MainMenuMOB::selectTab(int index) {
    // -1: the window closes. The configuration tab becomes current again,
    // but no page is activated any more: one would set its drawing tool
    // again after leaveSettings gave the view its own back.
    if (index < 0) closing_ = true;
    // Every index leads to sub-page 0. When closing() has run first, the configuration tab is
    // already current and closing_ is set, so both branches of selectPage are skipped and it
    // merely sets tabState and records the sub-page.
    selectPage(0);
}

void MainMenuMOB::popupSize(int& width, int& height) const {
    width = kPageWidth;
    height = kPageHeight;
}

// Makes the configuration tab current before the window calls selectTab(-1), so that call finds no
// tab to switch away from.
void MainMenuMOB::closing() {
    currentTab = kConfigTab;
    // The view gets the graphic editor back only where it shows the set-up:
    // an instance that views again has no editor plane, and gets none.
    if (canvas == nullptr || canvas->plane(1) != nullptr)
        selectEditorPlane(0);
    else
        tabPlanes[kConfigTab] = 0;
    if (owner_ != nullptr && owner_->hasEditor()) owner_->setEditorToolMode(kToolModeIdle);
}

// Does nothing until both a parent window and a factory are set. The new dialog is entered in its
// slot only after the factory returns, and a null result leaves the slot as it was.
void MainMenuMOB::createPages() {
    if (parentWindow == nullptr || !makeTabs_) return;
    CWnd* tabs = makeTabs_(parentWindow, *this);
    if (tabs == nullptr) return;
    pages[kConfigTab] = tabs;
    tabs->ShowWindow(SW_SHOW);
    selectEditorPlane(tabPlanes[kConfigTab]);
}

void MainMenuMOB::showOverlay(bool on) {
    if (canvas != nullptr) canvas->setPlane(0, on ? overlayPlane : nullptr);
}

// Titles of the live tab dialog win over the tables, because the dialog may show other tabs than
// the algorithm suggests. A negative index counts as 0, and an index past the end gives an empty
// name, which subPageIndex relies on to stop.
smart_string MainMenuMOB::pageName(int index) {
    std::u16string title;
    if (tabDialog() != nullptr && tabTitle_ && tabTitle_(tabDialog(), index < 0 ? 0 : index, title)) {
        return utf8Of(title.c_str());
    }
    const std::uint32_t algorithm = configuration_.version;
    const char* const* names = kOtherPages;
    int count = 1;
    // The exact id is tested before its family: 0x000E0F02 shifted right by 16 is 0x000E too, so
    // the other order would give it two pages instead of six.
    if (algorithm == kMobAlgorithm) {
        names = kMobPages;
        count = 6;
    } else if ((algorithm >> 16) == 0x000E) {
        names = kFamilyPages;
        count = 2;
    }
    if (index >= count) return smart_string();
    const char* name = names[index < 0 ? 0 : index];
    return translatedName("ConfigTabs", name);
}

// Compares translated names, so the argument must be in the current language. The first empty name
// ends the search, hence an empty argument gives -1.
int MainMenuMOB::subPageIndex(const smart_string& name) {
    for (int i = 0;; ++i) {
        const smart_string candidate = pageName(i);
        if (candidate.empty()) return -1;
        if (std::strcmp(candidate.c_str(), name.c_str()) == 0) return i;
    }
}

// Keeps the record's version, its format and the help table on the same id. The help target is
// resolved just for ids whose upper half is 0x000E; for others it stays as it was.
void MainMenuMOB::setAlgorithm(std::uint32_t id) {
    if (id == kTruncatedFormat) {
        configuration_.flag6Switch = 0;
        configuration_.sendMotionMap = 0;
    }
    configuration_.version = id;
    configuration_.format.setFormatId(id);
    helpPages.build(id);
    if ((id >> 16) == 0x000E) {
        helpTarget.resolve(installFolder, language, smart_string::borrow("gunwale_ui"), smart_string::borrow("MOB"));
    }
}

bool MainMenuMOB::fitsScriptCapacity(const PackedScript& packed, std::uint32_t extra) const {
    // Added in 64 bits so that a large extra cannot wrap around to a small sum. A script that
    // exactly fills the capacity fits.
    return static_cast<std::uint64_t>(packed.size) + extra <= scriptCapacity;
}

// One fitting form is enough. A negative size counts as not fitting, and the packed size is worked
// out only when the plain one fails.
bool MainMenuMOB::fitsEitherEncoding(const ScriptContent& script, std::uint32_t extra) const {
    const int plain = script.scriptSize(false);
    if (plain >= 0 && static_cast<std::uint64_t>(plain) + extra <= scriptCapacity) return true;
    const int packed = script.scriptSize(true);
    return packed >= 0 && static_cast<std::uint64_t>(packed) + extra <= scriptCapacity;
}

// Task ids start at 1, so names[0] stays unused. Tasks beyond the sixteenth keep their names, and
// an id the script lacks leaves its entry empty.
bool MainMenuMOB::renameTasks(ScriptContent& script, smart_string (&names)[kMaxTasks + 1], int& count) {
    count = script.taskCount < kMaxTasks ? script.taskCount : kMaxTasks;
    auto task = std::make_unique<TaskContent>();
    for (int id = 1; id <= count; ++id) {
        if (script.getTask(id, *task) != 0) continue;
        const smart_string own = task->name();
        const smart_string translated = translatedName("MainMenu", own.c_str());
        names[id] = translated;
        if (std::strcmp(own.c_str(), translated.c_str()) == 0) continue;
        // The capacity is checked after the replacement because it applies to the whole script. On
        // failure the task is read again from the script and given its old name, so one long
        // translation does not affect the other tasks.
        if (!task->setName(translated) || script.replaceTask(id, *task) != 0 || !fitsEitherEncoding(script, 0)) {
            // The translated name does not fit: the task keeps its own.
            (void)script.getTask(id, *task);
            (void)task->setName(own);
            (void)script.replaceTask(id, *task);
            names[id] = own;
        }
    }
    return true;
}

// Every step that can fail works on local objects. The members and the record are assigned only at
// the end, so a false result leaves them untouched.
bool MainMenuMOB::buildTaskScript() {
    // One byte more than a plain script can hold tells a longer file.
    char buffer[PackedScript::dataSize + 1];
    const std::uint32_t read = loadDefaultTaskScript(installFolder, configuration_.version, buffer, sizeof buffer);
    // Accepts 1 to dataSize - 1 bytes; an empty or unreadable file and one that reaches dataSize
    // are refused.
    if (read < 1 || read >= PackedScript::dataSize) return false;
    auto packed = std::make_unique<PackedScript>();
    std::memset(packed.get(), 0, sizeof *packed);
    packed->format = 1;
    packed->languageLevel = 16;
    packed->compressed = 0;
    packed->size = static_cast<std::uint16_t>(read);
    std::memcpy(packed->data, buffer, read);
    auto script = std::make_unique<ScriptContent>(configuration_.format.width, configuration_.format.height);
    if (script->importScript(*packed) != 0) return false;
    smart_string names[kMaxTasks + 1];
    int count = 0;
    if (!renameTasks(*script, names, count)) return false;
    // Also clears slot 0 and the slots past the count, so no name of an earlier, longer script
    // survives. With 3 tasks, slots 1 to 3 are filled and 4 to 16 are emptied.
    for (int n = 0; n <= kMaxTasks; ++n) taskNames[n] = n >= 1 && n <= count ? names[n] : smart_string();
    taskCount = count;
    configuration_.script = *script;
    configuration_.setOption(kScriptOption, true);
    return true;
}

// Updates the task names and the caller's script but leaves the record's script alone. The packed
// script is overwritten only after it could be imported.
bool MainMenuMOB::translateTaskNames(PackedScript& packed) {
    auto script = std::make_unique<ScriptContent>(configuration_.format.width, configuration_.format.height);
    if (script->importScript(packed) != 0) return false;
    smart_string names[kMaxTasks + 1];
    int count = 0;
    if (!renameTasks(*script, names, count)) return false;
    for (int n = 0; n <= kMaxTasks; ++n) taskNames[n] = n >= 1 && n <= count ? names[n] : smart_string();
    taskCount = count;
    script->exportScript(packed, false);
    return true;
}

bool MainMenuMOB::setTaskActive(int taskId, bool active) {
    auto task = std::make_unique<TaskContent>();
    if (configuration_.script.getTask(taskId, *task) != 0) return false;
    // Already in the wanted state: success without rebuilding the editor's objects.
    if (task->isEnabled() == active) return true;
    // Copied before the change, because the editor can refuse only after the script has been
    // altered.
    auto previous = std::make_unique<ScriptContent>(configuration_.script);
    bool ok = task->setEnabled(active) && configuration_.script.replaceTask(taskId, *task) == 0;
    // Without an owner the script change alone decides the result.
    if (ok && owner_ != nullptr) ok = owner_->rebuildEditorObjects() && owner_->editorConfigurationChanged();
    if (!ok) {
        configuration_.script = *previous;
        if (owner_ != nullptr) (void)owner_->rebuildEditorObjects();
    }
    return ok;
}

smart_string MainMenuMOB::searchModeName(int n) const {
    // taskCount is a public member, so the array bound is checked as well.
    if (n < 1 || n > taskCount || n > kMaxTasks) return smart_string();
    return taskNames[n];
}

void MainMenuMOB::letTabsSelect(int subPage) {
    CWnd* tabs = tabDialog();
    // An installed selector replaces the message. The message carries the sub-page plus one, so
    // sub-page 0 travels as 1 and -1 as 0.
    if (selectSubPage_) {
        selectSubPage_(tabs, subPage);
    } else if (tabs != nullptr && tabs->GetSafeHwnd() != nullptr) {
        tabs->SendMessage(setupmsg::kSelectSubPage, static_cast<WPARAM>(subPage + 1), 0);
    }
}

// Makes the configuration tab current if it is not, then selects a sub-page in it. A negative
// sub-page leaves the recorded one unchanged.
void MainMenuMOB::selectPage(int subPage) {
    tabState = 2;
    const int oldTab = currentTab;
    CWnd* oldWindow = oldTab >= 0 && oldTab < kTabCount ? pages[oldTab] : nullptr;
    CWnd* tabs = tabDialog();
    // The sub-page is recorded before the tab dialog selects it: the dialog
    // records the page it shows, which differs for a sub-page it lacks.
    bool selected = false;
    if (oldTab != kConfigTab) {
        currentTab = kConfigTab;
        // The tab left may have no window (opening the "Settings" window
        // makes tab 0 current): the sub-page is still selected.
        if (!closing_ && tabs != nullptr) {
            if (oldWindow != nullptr) oldWindow->ShowWindow(SW_HIDE);
            tabs->ShowWindow(SW_SHOW);
            if (subPage >= 0) currentSubPage = subPage;
            letTabsSelect(subPage);
            selected = true;
            tabs->UpdateWindow();
            // Sent after the tab dialog is shown and painted, so the page left is told last.
            if (oldWindow != nullptr) oldWindow->SendMessage(setupmsg::kActivate, 0, 0);
        }
        selectEditorPlane(tabPlanes[kConfigTab]);
        showOverlay(true);
        if (closing_) {
            if (owner_ != nullptr) owner_->setEditorEditMask(kEditMaskLocked);
        } else if (tabs != nullptr && tabs->GetSafeHwnd() != nullptr) {
            // Posted rather than sent, so the refresh runs after this method has returned.
            tabs->PostMessage(WM_COMMAND, setupmsg::kRefresh, 0);
        }
    } else if (!closing_) {
        // The tab is already current, so only the sub-page changes; planes, overlay and edit mask
        // stay as they are.
        if (tabs != nullptr && subPage >= 0) {
            currentSubPage = subPage;
            letTabsSelect(subPage);
            return;
        }
        if (owner_ != nullptr) owner_->setEditorEditMask(kEditMaskLocked);
    }
    // Records the sub-page when no dialog could select it. After a selection it is skipped, as it
    // would overwrite what the dialog itself recorded.
    if (subPage >= 0 && !selected) currentSubPage = subPage;
}
