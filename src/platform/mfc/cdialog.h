#pragma once
// CDialog: a dialog from a registered template, attached to its object
// before WM_INITDIALOG; IDOK and IDCANCEL reach OnOK and OnCancel.

#include "platform/mfc/cwnd.h"
#include "platform/win32/dialog.h"

class CDialog : public CWnd {
public:
    using CWnd::Create;
    CDialog() = default;
    CDialog(UINT templateId, CWnd* parent) : templateId_(templateId), parent_(parent) {}

    // Modeless, from the template registered for the plug-in's instance.
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    // Modal; the EndDialog result, -1 when the dialog could not be made.
    INT_PTR DoModal();

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    // Modeless: hidden and destroyed; modal: the loop ends with the result.
    void EndDialog(int result);
    void GotoDlgCtrl(CWnd* control);
    void NextDlgCtrl() const;
    void SetDefID(UINT id);
    DWORD GetDefID() const;

    // Keyboard messages for the dialog or its descendants go through
    // IsDialogMessageW; other messages are not taken.
    BOOL PreTranslateMessage(MSG* msg) override;

    // The dialog procedure of every CDialog.
    static INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

private:
    UINT templateId_ = 0;
    CWnd* parent_ = nullptr;

    GUNWALE_DECLARE_MESSAGE_MAP()
};
