#pragma once
// The library's application object: the numeric locale the user interface's
// number fields follow, and the keyboard hook that gives the plug-in's
// dialogs their keys inside a host that runs no message loop of the class
// library. The host's own locale is never changed: numbers go through a
// locale object of their own.

#include "common/foundation/global_object.h"
#include "common/foundation/smart_string.h"
#include "platform/mfc/mfc.h"
#include "platform/win32/win32.h"
#include "platform/win32/ui.h"

class CPlugin : public CWinApp {
public:
    // Takes the loading thread's numeric locale name and one reference on
    // the script parser's lock.
    CPlugin();
    // Frees the locale object, drops the parser lock reference (with the
    // last one the parser's memory and the rule engines' lock go), frees the
    // style's fonts and removes the keyboard hook.
    ~CPlugin() override;

    BOOL InitInstance() override { return TRUE; }

    // A different name (length or bytes) replaces the current one and drops
    // the cached locale object; the same name keeps it.
    void setLocaleName(const smart_string& name);
    const smart_string& localeName() const { return localeName_; }
    // The decimal point of the locale name; of the calling thread's locale
    // when no locale of that name exists.
    [[nodiscard]] char decimalPoint();
    // The locale object of the name, made on first use; null when none can
    // be made (the next call tries again).
    [[nodiscard]] _locale_t numericLocale();

    // A message hook on the calling thread unless one is installed.
    void installKeyboardHook();
    void removeKeyboardHook();
    bool keyboardHookInstalled() const { return hook_ != nullptr; }

private:
    static LRESULT keyboardHookProc(int code, WPARAM wParam, LPARAM lParam);

    smart_string localeName_;
    _locale_t numericLocale_ = nullptr;
    HHOOK hook_ = nullptr;
};

// The one application object; the library's load function builds it after
// the program's global objects and its unload function ends it before them.
GlobalObject<CPlugin>& applicationObject();
CPlugin& application();
