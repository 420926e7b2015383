#pragma once
// The common file dialogs. No desktop shows them: the file chooser answers
// them on the calling thread while the dialog counts as open (its owner's
// window disabled), with a path or a cancel; the dialog then applies its
// flags: a file that must exist, the question before replacing a file
// (through the message box), the caller's buffer.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/base/types.h"

using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEW {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCWSTR lpstrFilter;  // pairs of terminated texts, ended by an empty one
    LPWSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    LPWSTR lpstrFile;  // in: the initial name; out: the path chosen
    DWORD nMaxFile;    // units of lpstrFile
    LPWSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCWSTR lpstrInitialDir;
    LPCWSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;     // where the name starts in lpstrFile
    WORD nFileExtension;  // where the extension starts (0: none)
    LPCWSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCWSTR lpTemplateName;
};
using LPOPENFILENAMEW = OPENFILENAMEW*;

inline constexpr DWORD OFN_READONLY = 0x1;
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x2;
inline constexpr DWORD OFN_HIDEREADONLY = 0x4;
inline constexpr DWORD OFN_NOCHANGEDIR = 0x8;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x1000;
inline constexpr DWORD OFN_EXPLORER = 0x80000;

inline constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

// TRUE with the path in lpstrFile (UTF-16, '/' separators, terminated) and
// nFileOffset / nFileExtension set. FALSE when cancelled, when the path is
// refused (OFN_FILEMUSTEXIST: no such file; OFN_PATHMUSTEXIST: no such
// folder; the replace question answered No), or when it does not fit in
// nMaxFile (CommDlgExtendedError() gives FNERR_BUFFERTOOSMALL). The working
// folder never changes, so OFN_NOCHANGEDIR holds always.
BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn);
BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn);
// 0, or FNERR_BUFFERTOOSMALL after the last dialog of the thread.
DWORD CommDlgExtendedError();

namespace plat::win32 {

struct FileRequest {
    enum class Kind { open, save };
    Kind kind;
    HWND owner;
    std::u16string title;
    std::vector<std::pair<std::u16string, std::u16string>> filters;  // description, pattern
    std::u16string initialFile;
    DWORD flags;
};

// A UTF-8 path ('\' or '/' as separator), or none for cancel.
using FileChooser = std::function<std::optional<std::string>(const FileRequest&)>;
// An empty chooser restores the default, which cancels.
void setFileChooser(FileChooser chooser);

}  // namespace plat::win32
