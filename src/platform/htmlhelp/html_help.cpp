/*
 * Turns a help request into a path and a topic and passes both to the compiled-help viewer. The
 * narrow entry point converts its text and defers to the wide one, and both are exported through
 * the built-in module table.
 */
#include "platform/htmlhelp/html_help.h"

#include <cstdint>
#include <string>

#include "platform/htmlhelp/help_viewers.h"
#include "platform/win32/base/modules.h"
#include "platform/win32/base/text_conversion.h"

namespace {

// Odd, so never one of the window tree's handles.
HWND helpWindow() { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x7FFE0001)); }

}  // namespace

HWND HtmlHelpW(HWND, LPCWSTR file, UINT command, DWORD_PTR) {
    if (command != HH_DISPLAY_TOPIC || file == nullptr) return nullptr;
    std::string path = plat::utf16ToUtf8(file);
    std::string topic;
    // "a\b.chm::/c/d.htm" splits at 7 into the path "a\b.chm" and, past the three separator
    // characters, the topic "c/d.htm".
    std::size_t separator = path.find("::/");
    if (separator != std::string::npos) {
        topic = path.substr(separator + 3);
        path.resize(separator);
    }
    // Runs after the split, so only the path is changed and the topic keeps its backslashes.
    for (char& c : path)
        if (c == '\\') c = '/';
    if (path.empty()) return nullptr;
    return plat::help::showCompiledHelp(path, topic) ? helpWindow() : nullptr;
}

HWND HtmlHelpA(HWND owner, const char* file, UINT command, DWORD_PTR data) {
    // Null is forwarded unconverted, and the wide function answers it with null.
    if (file == nullptr) return HtmlHelpW(owner, nullptr, command, data);
    return HtmlHelpW(owner, plat::utf8ToUtf16(file).c_str(), command, data);
}

void plat::help::registerModule() {
    plat::win32::BuiltinModule module;
    module.fileName = u"hhctrl.ocx";
    module.entries["HtmlHelpW"] = reinterpret_cast<FARPROC>(&HtmlHelpW);
    module.entries["HtmlHelpA"] = reinterpret_cast<FARPROC>(&HtmlHelpA);
    plat::win32::registerBuiltinModule(std::move(module));
}
