#include "platform/mfc/cdialog.h"

#include <utility>

namespace {

// The dialog being created on this thread, attached at its first message.
CDialog*& creating() {
    thread_local CDialog* dialog = nullptr;
    return dialog;
}

struct Creating {
    explicit Creating(CDialog* d) : saved(creating()) { creating() = d; }
    ~Creating() { creating() = saved; }
    CDialog* saved;
};

}  // namespace

GUNWALE_BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
GUNWALE_END_MESSAGE_MAP()

INT_PTR CDialog::DialogProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
    CWnd* wnd = FromHandlePermanent(hwnd);
    if (wnd == nullptr && creating() != nullptr && creating()->m_hWnd == nullptr) {
        CDialog* dialog = std::exchange(creating(), nullptr);
        dialog->SubclassWindow(hwnd);
        wnd = dialog;
    }
    if (message == WM_INITDIALOG) {
        if (auto* dialog = dynamic_cast<CDialog*>(wnd)) return dialog->OnInitDialog();
        return TRUE;
    }
    return FALSE;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    if (m_hWnd != nullptr) return FALSE;
    templateId_ = templateId;
    parent_ = parent;
    Creating scope(this);
    HWND hwnd = CreateDialogParamW(plat::win32::pluginInstance(), MAKEINTRESOURCEW(templateId),
                                   parent != nullptr ? parent->m_hWnd : nullptr, &CDialog::DialogProc, 0);
    return hwnd != nullptr && m_hWnd == hwnd;
}

INT_PTR CDialog::DoModal() {
    if (m_hWnd != nullptr) return -1;
    Creating scope(this);
    return DialogBoxParamW(plat::win32::pluginInstance(), MAKEINTRESOURCEW(templateId_),
                           parent_ != nullptr ? parent_->m_hWnd : nullptr, &CDialog::DialogProc, 0);
}

BOOL CDialog::OnInitDialog() { return TRUE; }
void CDialog::OnOK() { EndDialog(IDOK); }
void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::EndDialog(int result) {
    if (m_hWnd != nullptr) ::EndDialog(m_hWnd, result);
}

void CDialog::GotoDlgCtrl(CWnd* control) {
    if (control != nullptr) ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->m_hWnd), TRUE);
}

void CDialog::NextDlgCtrl() const { ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, 0, FALSE); }
void CDialog::SetDefID(UINT id) { ::SendMessageW(m_hWnd, DM_SETDEFID, id, 0); }
DWORD CDialog::GetDefID() const { return static_cast<DWORD>(::SendMessageW(m_hWnd, DM_GETDEFID, 0, 0)); }

BOOL CDialog::PreTranslateMessage(MSG* msg) {
    if (msg == nullptr || m_hWnd == nullptr || msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return FALSE;
    if (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)) return FALSE;
    return IsDialogMessageW(m_hWnd, msg);
}
