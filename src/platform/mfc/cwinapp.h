#pragma once
// The application object: one per program, made as a global object.

#include "platform/mfc/cwnd.h"

class CWinApp : public CCmdTarget {
public:
    CWinApp();
    ~CWinApp() override;

    // Called once by plat::mfc::initApplication.
    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // Walks from msg->hwnd up through its parents, ending after the
    // top-level window, and asks every attached CWnd on the way; the first
    // TRUE ends the walk with TRUE.
    virtual BOOL PreTranslateMessage(MSG* msg);

    HINSTANCE m_hInstance;
};

CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();

namespace plat::mfc {

// The plug-in's load step: InitInstance of the application, once. FALSE
// without an application or when InitInstance fails.
BOOL initApplication();
// ExitInstance of an initialised application; its result, or 0.
int exitApplication();

}  // namespace plat::mfc
