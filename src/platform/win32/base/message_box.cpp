#include "platform/win32/base/message_box.h"

#include <cstdio>
#include <mutex>
#include <string_view>

#include "platform/win32/base/last_error.h"
#include "platform/win32/base/message_box_testing.h"
#include "platform/win32/base/text_conversion.h"

namespace plat::win32 {
namespace {

struct State {
    std::mutex mutex;
    MessageBoxResponder responder;
    std::function<void(HWND, bool)> ownerHook;
    testing::MessageBoxLog* log = nullptr;
};

State& state() {
    static State s;
    return s;
}

bool isButtonOf(UINT type, int answer) {
    switch (type & 0xF) {
        case MB_OK: return answer == IDOK;
        case MB_OKCANCEL: return answer == IDOK || answer == IDCANCEL;
        case MB_ABORTRETRYIGNORE: return answer == IDABORT || answer == IDRETRY || answer == IDIGNORE;
        case MB_YESNOCANCEL: return answer == IDYES || answer == IDNO || answer == IDCANCEL;
        case MB_YESNO: return answer == IDYES || answer == IDNO;
        case MB_RETRYCANCEL: return answer == IDRETRY || answer == IDCANCEL;
        default: return false;
    }
}

std::u16string_view orEmpty(LPCWSTR text) { return text != nullptr ? std::u16string_view(text) : std::u16string_view(); }

}  // namespace

void setMessageBoxResponder(MessageBoxResponder responder) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.responder = std::move(responder);
}

void setMessageBoxOwnerHook(std::function<void(HWND, bool)> hook) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.ownerHook = std::move(hook);
}

int defaultMessageBoxAnswer(UINT type) {
    switch (type & 0xF) {
        case MB_OK: return IDOK;
        case MB_ABORTRETRYIGNORE: return IDABORT;
        case MB_YESNO: return IDNO;
        case MB_OKCANCEL:
        case MB_YESNOCANCEL:
        case MB_RETRYCANCEL: return IDCANCEL;
        default: return 0;
    }
}

namespace testing {

ScopedMessageBoxResponder::ScopedMessageBoxResponder(MessageBoxResponder responder) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    previous_ = std::move(s.responder);
    s.responder = std::move(responder);
}

ScopedMessageBoxResponder::~ScopedMessageBoxResponder() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.responder = std::move(previous_);
}

MessageBoxLog::MessageBoxLog() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    outer_ = s.log;
    s.log = this;
}

MessageBoxLog::~MessageBoxLog() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.log = outer_;
}

}  // namespace testing
}  // namespace plat::win32

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    using namespace plat::win32;
    if ((type & 0xF) > MB_RETRYCANCEL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    MessageBoxRequest request{owner, std::u16string(orEmpty(text)),
                              caption != nullptr ? std::u16string(caption) : std::u16string(u"Error"), type};
    State& s = state();
    MessageBoxResponder responder;
    std::function<void(HWND, bool)> ownerHook;
    {
        std::lock_guard lock(s.mutex);
        responder = s.responder;
        ownerHook = s.ownerHook;
    }
    if (ownerHook) ownerHook(owner, true);
    int answer = defaultMessageBoxAnswer(type);
    if (responder) {
        // Runs while the box is open; it may show boxes of its own or change
        // the seams, so nothing is locked here.
        int given = responder(request);
        if (isButtonOf(type, given)) answer = given;
    } else {
        std::string line = "message box: " + plat::utf16ToUtf8(request.caption) + ": " +
                           plat::utf16ToUtf8(request.text) + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
    if (ownerHook) ownerHook(owner, false);
    std::lock_guard lock(s.mutex);
    if (s.log != nullptr) s.log->record(std::move(request), answer);
    return answer;
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    std::u16string wideText = plat::utf8ToUtf16(text != nullptr ? std::string_view(text) : std::string_view());
    if (caption == nullptr) return MessageBoxW(owner, wideText.c_str(), nullptr, type);
    std::u16string wideCaption = plat::utf8ToUtf16(caption);
    return MessageBoxW(owner, wideText.c_str(), wideCaption.c_str(), type);
}
