#include "gunwale_ui/entry/application.h"

#include <clocale>
#include <cstring>

#include "common/evl/script_parser_lock.h"
#include "common/ui/style/style.h"
#include "common/ui/valuebox/valuebox.h"
#include "gunwale_ui/mob/keyboard_hook.h"
#include "platform/win32/win32.h"

namespace {

smart_string textOf(const char* text) {
    if (text == nullptr) return smart_string();
    return smart_string::fromText(text, static_cast<std::uint32_t>(std::strlen(text)));
}

// Set while a hook is installed, so the hook procedure can call on.
HHOOK currentHook = nullptr;

}  // namespace

CPlugin::CPlugin() : localeName_(textOf(std::setlocale(LC_NUMERIC, nullptr))) {
    acquireScriptParserLock();
    // The value boxes write and read numbers in this object's locale.
    mui::setNumberLocale({[this] { return decimalPoint(); }, [this] { return numericLocale(); }});
    // Configuration mode switches this object's hook.
    MOB::setKeyboardHook({[this] { installKeyboardHook(); }, [this] { removeKeyboardHook(); }});
}

CPlugin::~CPlugin() {
    MOB::setKeyboardHook({});
    mui::setNumberLocale({});
    if (numericLocale_ != nullptr) {
        plat::win32::freeNumericLocale(numericLocale_);
        numericLocale_ = nullptr;
    }
    releaseScriptParserLock();
    Style::releaseFonts();
    removeKeyboardHook();
}

void CPlugin::setLocaleName(const smart_string& name) {
    if (name.length() == localeName_.length() &&
        std::memcmp(name.c_str(), localeName_.c_str(), name.length()) == 0) {
        return;
    }
    localeName_ = name;
    if (numericLocale_ != nullptr) {
        plat::win32::freeNumericLocale(numericLocale_);
        numericLocale_ = nullptr;
    }
}

char CPlugin::decimalPoint() {
    if (_locale_t locale = numericLocale()) return plat::win32::decimalPointOf(locale);
    const std::lconv* conventions = std::localeconv();
    return conventions->decimal_point[0];
}

_locale_t CPlugin::numericLocale() {
    if (numericLocale_ == nullptr) {
        numericLocale_ = plat::win32::createNumericLocale(std::string_view(localeName_.c_str(), localeName_.length()));
    }
    return numericLocale_;
}

void CPlugin::installKeyboardHook() {
    if (hook_ != nullptr) return;
    hook_ = SetWindowsHookExW(WH_GETMESSAGE, keyboardHookProc, nullptr, GetCurrentThreadId());
    currentHook = hook_;
}

void CPlugin::removeKeyboardHook() {
    if (hook_ == nullptr) return;
    UnhookWindowsHookEx(hook_);
    hook_ = nullptr;
    currentHook = nullptr;
}

LRESULT CPlugin::keyboardHookProc(int code, WPARAM wParam, LPARAM lParam) {
    MSG* msg = reinterpret_cast<MSG*>(lParam);
    if (code >= 0 && wParam == PM_REMOVE && msg != nullptr && msg->message >= WM_KEYFIRST &&
        msg->message <= WM_KEYLAST) {
        CWinApp* app = AfxGetApp();
        if (app != nullptr && app->PreTranslateMessage(msg)) {
            msg->message = 0;
            msg->wParam = 0;
            msg->lParam = 0;
        }
    }
    return CallNextHookEx(currentHook, code, wParam, lParam);
}

GlobalObject<CPlugin>& applicationObject() {
    static GlobalObject<CPlugin> object;
    return object;
}

CPlugin& application() { return applicationObject().get(); }
