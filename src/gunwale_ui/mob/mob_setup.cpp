#include "gunwale_ui/mob/mob_setup.h"

#include <memory>

#include "common/foundation/help_topic.h"
#include "common/foundation/show_message_box.h"
#include "common/wizard/dialog/tabs/config_tabs.h"
#include "gunwale_ui/popup/popup.h"

namespace MOB {

SetupModel::SetupModel(const char* installFolder, const char* language, Canvas* canvas, GraphicPlane* overlay)
    : model_(this, installFolder, language) {
    model_.canvas = canvas;
    model_.overlayPlane = overlay;
    model_.setAlgorithm(kInitialAlgorithm);
    ConfigTabs::install(model_);
}

SetupModel::~SetupModel() {
    // Page windows that outlive the model (in a host's panel) forget it.
    for (CWnd* page : model_.pages) {
        if (auto* dialog = dynamic_cast<CConfigDialog*>(page)) dialog->releaseOwner();
    }
    (void)model_.popupClosed();
}

void SetupModel::configurationTaken() {
    ConfigData& record = model_.record();
    const auto script = std::make_unique<ScriptContent>(record.script);
    const bool present = record.tagPresent(KIVConfigTagId::Script);
    (void)model_.buildTaskScript();
    record.script = *script;
    record.setTagPresent(KIVConfigTagId::Script, present);
    model_.editChanged();
}

void SetupModel::showSettings() {
    model_.x = popupPosition.x;
    model_.y = popupPosition.y;
    model_.placement = popupPosition.placement;
    model_.showSettings();
}

void SetupModel::joinEditor(GraphicEditorBase* editor) {
    editor_ = editor;
    model_.planes[0] = editor;
}

void SetupModel::setEditorOwnerWindow(CWnd* window) {
    if (editor_ != nullptr) editor_->setSelectionWindow(window);
}

void SetupModel::setEditorToolMode(int mode) {
    if (editor_ != nullptr) editor_->setToolMode(static_cast<std::uint32_t>(mode));
}

void SetupModel::setEditorEditMask(int mask) {
    if (editor_ != nullptr) editor_->setEditMask(static_cast<std::uint32_t>(mask));
}

bool SetupModel::editorConfigurationChanged() {
    if (editor_ == nullptr || editor_->configurationCallback() == nullptr) return false;
    editor_->configurationCallback()->updateLocalConfiguration();
    return true;
}

bool SetupModel::rebuildEditorObjects() { return editor_ == nullptr || editor_->applyConfiguration(); }

void SetupModel::setImageUrl(const std::string& path) {
    model_.setImageUrl(smart_string::fromText(path.c_str(), static_cast<std::uint32_t>(path.size())));
}

std::string SetupModel::pageName(int page) const {
    // Naming a page changes nothing of the model.
    return const_cast<MainMenuMOB&>(model_).pageName(page).c_str();
}

std::string SetupModel::searchModeName(int mode) const { return model_.searchModeName(mode).c_str(); }

std::string SetupModel::helpPath() const {
    smart_string path;
    (void)path.appendUtf16(model_.helpTarget.file.c_str());
    return path.c_str();
}

void SetupModel::setLanguage(const std::string& language) {
    const smart_string code = smart_string::fromText(language.c_str(), static_cast<std::uint32_t>(language.size()));
    model_.language = code.empty() || isUsableLanguageCode(code) ? code : smart_string::borrow("en");
    model_.setAlgorithm(model_.record().version);
}

void SetupModel::closeSetup() {
    CWnd* tabs = model_.pages[MainMenuMOB::kConfigTab];
    // A box of a page still open counts as cancelled: the page goes with
    // the window.
    if (settingsOpen() || (tabs != nullptr && tabs->GetSafeHwnd() != nullptr)) resetMessageBoxFlag();
    const bool inPanel = model_.popup == nullptr && tabs != nullptr && tabs->GetSafeHwnd() != nullptr;
    model_.closeSettings();
    // Pages leaving a host's panel leave the set-up as a closing window
    // does: the view gets the graphic editor back, without a page's tool.
    if (inPanel) model_.closing();
    // Pages in a host's panel go with their window; the tab dialog tells
    // the model when it is destroyed.
    tabs = model_.pages[MainMenuMOB::kConfigTab];
    if (tabs != nullptr && tabs->GetSafeHwnd() != nullptr) (void)tabs->DestroyWindow();
    model_.pages[MainMenuMOB::kConfigTab] = nullptr;
}

void SetupModel::setParentWindow(HWND window) {
    if (window != nullptr) model_.hostNavigates = pagesQueried;
    model_.setParentWindow(window != nullptr ? CWnd::FromHandle(window) : nullptr, true);
}

bool SetupModel::hostedBy(HWND window) const {
    const CWnd* tabs = model_.pages[MainMenuMOB::kConfigTab];
    return window != nullptr && tabs != nullptr && tabs->GetSafeHwnd() != nullptr &&
           GetParent(tabs->GetSafeHwnd()) == window;
}

SetupPopup* SetupModel::createPopup(HWND hostWindow, const smart_wstring& title, MainMenu& model) {
    auto* popup = new Popup(hostWindow != nullptr ? CWnd::FromHandle(hostWindow) : nullptr,
                            std::u16string(title.c_str() != nullptr ? title.c_str() : u""), &model);
    // A window that could not be made has deleted its popup.
    return popup->create() ? popup : nullptr;
}

}  // namespace MOB
