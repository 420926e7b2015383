// Task files "*.evl" of the task-script editor: the script text as plain
// text, chosen through the common file dialogs.
#include <cstdio>
#include <string>

#include "common/evl/editor/rule_editor_dialog.h"
#include "common/ui/translation/translation_catalogue.h"
#include "platform/win32/file_dialog.h"
#include "platform/win32/win32.h"

namespace {

constexpr DWORD kOpenFlags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_READONLY | OFN_NOCHANGEDIR;
constexpr DWORD kSaveFlags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
static_assert(kOpenFlags == 0x8100D && kSaveFlags == 0x8000E);

// Description and pattern, each terminated, and an empty text to end them.
std::u16string taskFileFilter() {
    std::u16string filter = tr("RuleEditor", u"Kiv task files (*.evl)");
    filter += u'\0';
    filter += u"*.evl";
    filter += u'\0';
    filter += u'\0';
    return filter;
}

// The chosen path, or empty when the dialog was cancelled or refused.
std::u16string chooseFile(HWND owner, bool save, char16_t (&name)[CRuleEditorDialog::fileNameSize]) {
    const std::u16string filter = taskFileFilter();
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = name;
    ofn.nMaxFile = CRuleEditorDialog::fileNameSize;
    ofn.lpstrTitle = tr("RuleEditor", save ? u"Save As" : u"Load");
    ofn.Flags = save ? kSaveFlags : kOpenFlags;
    const BOOL chosen = save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
    return chosen ? std::u16string(name) : std::u16string();
}

}  // namespace

bool CRuleEditorDialog::loadTaskFile() {
    char16_t name[fileNameSize] = {};
    const std::u16string path = chooseFile(m_hWnd, false, name);
    if (path.empty()) return false;
    std::FILE* file = std::fopen(plat::utf16ToUtf8(path).c_str(), "r");
    if (file == nullptr) return false;
    std::string text(textBufferSize, '\0');
    const std::size_t n = std::fread(text.data(), 1, textBufferSize - 1, file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return false;
    text.resize(n);
    autoCheck = true;
    settingText = true;
    editorWith(sci::SCI_SETTEXT, 0, text.c_str());
    settingText = false;
    // An empty text inserts nothing, so no notice has checked it.
    if (text.c_str()[0] == '\0') (void)checkScript(false);
    return true;
}

bool CRuleEditorDialog::saveTaskFileAs() {
    char16_t name[fileNameSize] = {};
    std::u16string path = chooseFile(m_hWnd, true, name);
    if (path.empty()) return false;
    const std::string text = editorText();
    const std::u16string extension = u".evl";
    if (path.size() < extension.size() || path.compare(path.size() - extension.size(), extension.size(), extension) != 0) {
        // The name with its extension must still fit the name buffer.
        if (path.size() + extension.size() >= fileNameSize) return false;
        path += extension;
    }
    std::FILE* file = std::fopen(plat::utf16ToUtf8(path).c_str(), "w");
    if (file == nullptr) return false;
    const std::size_t written = std::fwrite(text.data(), 1, text.size(), file);
    const bool closed = std::fclose(file) == 0;
    return written == text.size() && closed;
}
