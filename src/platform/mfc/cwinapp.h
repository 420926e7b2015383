#pragma once
// The application object: one per library, built when the library is loaded.
// Windows of the class library filter no key messages yet, so the
// pre-translation of the base finds nothing to do.

#include "platform/win32/ui.h"

class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // Called once after the object is built; FALSE stops the library.
    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return 0; }
    // TRUE when the message was handled and must not be dispatched.
    virtual BOOL PreTranslateMessage(MSG* msg);
};

// The application object, null while none exists.
CWinApp* AfxGetApp();
