#include "platform/mfc/cwinapp.h"

namespace {
CWinApp* theApp = nullptr;
}  // namespace

CWinApp::CWinApp() {
    if (theApp == nullptr) theApp = this;
}

CWinApp::~CWinApp() {
    if (theApp == this) theApp = nullptr;
}

BOOL CWinApp::PreTranslateMessage(MSG* /*msg*/) { return FALSE; }

CWinApp* AfxGetApp() { return theApp; }
