#include "common/foundation/help_topic.h"

#include <sys/stat.h>

#include <cstdio>

#include "common/foundation/path_builder.h"
#include "platform/htmlhelp/htmlhelp.h"

namespace {

bool exists(const PathBuilder& path) {
    if (!path.ok()) return false;
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) return false;
    // A folder opens for reading here too, but is no help file.
    struct stat info;
    bool regular = fstat(fileno(file), &info) == 0 && !S_ISDIR(info.st_mode);
    std::fclose(file);
    return regular;
}

bool isCodeCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

}  // namespace

bool isUsableLanguageCode(const smart_string& language) {
    std::uint32_t n = language.length();
    if (n == 0 || n > 16) return false;
    const char* text = language.c_str();
    for (std::uint32_t i = 0; i < n; ++i)
        if (!isCodeCharacter(text[i])) return false;
    return true;
}

void HelpTopic::resolve(const smart_string& installFolder, const smart_string& language,
                        const smart_string& baseName, const smart_string& subFolder) {
    // The language comes from the host: only a plain code may become part of
    // a path, so it can never lead out of the install folder.
    const bool withLanguage = isUsableLanguageCode(language);
    for (int place = 0; place < 4; ++place) {
        const bool html = place < 2;
        const bool languagePlace = place == 0 || place == 2;
        if (languagePlace && !withLanguage) continue;
        PathBuilder path(html);
        if (html) {
            path.add(installFolder).add("/doc/").add(subFolder).add("/help_");
            if (languagePlace) path.add(language);
            else path.add("en");
            path.add(".htm");
        } else {
            path.add(installFolder).add("/").add(baseName).add("_");
            if (languagePlace) path.add(language);
            else path.add("en");
            path.add(".chm");
        }
        if (!exists(path)) continue;
        smart_wstring found = smart_wstring::fromUtf8(path.c_str(), path.length() + 1);
        if (found.empty()) continue;
        file = found;
        external = html;
        return;
    }
    external = false;
}

bool HelpTopic::open(HWND owner) const {
    if (external) {
        HINSTANCE result = ShellExecuteW(owner, u"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        return reinterpret_cast<INT_PTR>(result) > 32;
    }
    if (!topic.empty()) {
        smart_wstring target = file + smart_wstring::borrow(u"::/") + topic;
        if (!target.empty() && HtmlHelpW(owner, target.c_str(), HH_DISPLAY_TOPIC, 0) != nullptr) return true;
    }
    return HtmlHelpW(owner, file.c_str(), HH_DISPLAY_TOPIC, 0) != nullptr;
}
