#include "platform/mfc/cwinapp.h"

namespace {

CWinApp* g_app = nullptr;
bool g_initialised = false;

}  // namespace

CWinApp::CWinApp() : m_hInstance(plat::win32::pluginInstance()) {
    if (g_app == nullptr) g_app = this;
}

CWinApp::~CWinApp() {
    if (g_app == this) {
        g_app = nullptr;
        g_initialised = false;
    }
}

BOOL CWinApp::InitInstance() { return TRUE; }
int CWinApp::ExitInstance() { return 0; }

BOOL CWinApp::PreTranslateMessage(MSG* msg) {
    if (msg == nullptr) return FALSE;
    for (HWND hwnd = msg->hwnd; hwnd != nullptr && IsWindow(hwnd);) {
        if (CWnd* wnd = CWnd::FromHandlePermanent(hwnd); wnd != nullptr && wnd->PreTranslateMessage(msg)) return TRUE;
        if (!IsWindow(hwnd) || !(GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD)) break;
        hwnd = ::GetParent(hwnd);
    }
    return FALSE;
}

CWinApp* AfxGetApp() { return g_app; }
HINSTANCE AfxGetInstanceHandle() { return plat::win32::pluginInstance(); }

BOOL plat::mfc::initApplication() {
    if (g_app == nullptr) return FALSE;
    if (g_initialised) return TRUE;
    g_initialised = true;
    return g_app->InitInstance();
}

int plat::mfc::exitApplication() {
    if (g_app == nullptr || !g_initialised) return 0;
    g_initialised = false;
    return g_app->ExitInstance();
}
