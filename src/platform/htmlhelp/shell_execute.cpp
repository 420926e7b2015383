/*
 * Narrows a shell request down to opening one existing path, then leaves the outcome to the
 * document opener.
 */
#include "platform/htmlhelp/shell_execute.h"

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "platform/htmlhelp/help_viewers.h"
#include "platform/win32/base/text_conversion.h"

namespace {

HINSTANCE result(INT_PTR code) { return reinterpret_cast<HINSTANCE>(code); }

// Callers test for a value above 32, so success must stay over that limit.
constexpr INT_PTR kOpened = 42;

}  // namespace

HINSTANCE ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, INT) {
    if (verb != nullptr && std::u16string_view(verb) != u"open") return result(SE_ERR_NOASSOC);
    if (parameters != nullptr || directory != nullptr) return result(SE_ERR_NOASSOC);
    if (file == nullptr) return result(SE_ERR_FNF);
    std::string path = plat::utf16ToUtf8(file);
    for (char& c : path)
        if (c == '\\') c = '/';
    struct stat info;
    // stat also succeeds for a folder, so folders reach the opener too.
    if (path.empty() || stat(path.c_str(), &info) != 0) return result(SE_ERR_FNF);
    return result(plat::help::openDocument(path) ? kOpened : SE_ERR_NOASSOC);
}
