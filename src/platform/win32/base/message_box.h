#pragma once
// The modal message box. There is no desktop to show it on: a responder
// answers it on the calling thread while the box counts as open (tests
// script answers and run code there), and without a responder the box gets
// the safe answer of its type and its text goes to standard error.

#include <functional>
#include <string>

#include "platform/win32/base/types.h"

// Button sets (the low four bits of the type).
inline constexpr UINT MB_OK = 0x0;
inline constexpr UINT MB_OKCANCEL = 0x1;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
inline constexpr UINT MB_YESNOCANCEL = 0x3;
inline constexpr UINT MB_YESNO = 0x4;
inline constexpr UINT MB_RETRYCANCEL = 0x5;
// Icons, default buttons and modality: accepted and ignored.
inline constexpr UINT MB_ICONERROR = 0x10;
inline constexpr UINT MB_ICONQUESTION = 0x20;
inline constexpr UINT MB_ICONWARNING = 0x30;
inline constexpr UINT MB_ICONINFORMATION = 0x40;
inline constexpr UINT MB_DEFBUTTON2 = 0x100;
inline constexpr UINT MB_DEFBUTTON3 = 0x200;
inline constexpr UINT MB_TASKMODAL = 0x2000;
inline constexpr UINT MB_TOPMOST = 0x40000;

// Buttons pressed.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Returns only when the box is answered: the button pressed, or 0 (with
// ERROR_INVALID_PARAMETER) for a button set other than the six above.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
// UTF-8 form of the same.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

namespace plat::win32 {

struct MessageBoxRequest {
    HWND owner;
    std::u16string text;
    std::u16string caption;
    UINT type;
};

// Answers a box; an answer that is not a button of the box's type is
// replaced by the default answer.
using MessageBoxResponder = std::function<int(const MessageBoxRequest&)>;
// An empty responder restores the default (the safe answer, text to stderr).
void setMessageBoxResponder(MessageBoxResponder responder);

// The safe answer of a type: OK for MB_OK, No for MB_YESNO, Abort for
// MB_ABORTRETRYIGNORE, Cancel for the others.
int defaultMessageBoxAnswer(UINT type);

// Called with open = true before a box is answered and false afterwards;
// the window layer uses it to disable the owner's top-level window while the
// box is open. Empty: nothing is done.
void setMessageBoxOwnerHook(std::function<void(HWND owner, bool open)> hook);

}  // namespace plat::win32
