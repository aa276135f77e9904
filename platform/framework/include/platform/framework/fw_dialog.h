// `CDialog`: a dialog of the dialog manager (platform/ui/dialog.h) as a
// framework window. The template is data: given to the constructor, or
// found by number through the dialog-template loader (the one seam to the
// module's resources). DoModal makes the dialog (owned by the parent, or by
// the caller's active window when there is none), runs it until EndDialog
// with the owner disabled, and destroys the window. WM_INITDIALOG calls
// OnInitDialog; IDOK and IDCANCEL call OnOK and OnCancel, which end the
// dialog; the close box and Escape are IDCANCEL, Return the default button.
//
// `CPropertyPage` is a child dialog shown inside a `CPropertySheet`, a
// modal frame with OK and Cancel below its pages (one page shows at a time;
// there is no tab strip).
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/framework/fw_string.h"
#include "platform/framework/fw_window.h"
#include "platform/ui/dialog.h"

namespace plat::fw {

using ui::DialogItemTemplate;
using ui::DialogTemplate;

// Finds the dialog template of a number: the installed loader's answer, or
// else the resource handle's RT_DIALOG resource of that number, read in the
// templates' text form (ui::ParseDialogTemplate). nullopt when there is none.
using DialogTemplateLoader = std::optional<DialogTemplate> (*)(UINT id);
DialogTemplateLoader AfxSetDialogTemplateLoader(DialogTemplateLoader loader);
// `module`, when given, is searched after the resource handle and before
// the program.
std::optional<DialogTemplate> AfxLoadDialogTemplate(UINT id, HMODULE module = nullptr);

// A message box owned by the caller's active window; its texts in UTF-16.
int AfxMessageBox(LPCWSTR text, UINT type = ui::MB_OK, UINT helpId = 0);
// The same with a string resource as the text.
int AfxMessageBox(UINT promptId, UINT type = ui::MB_OK, UINT helpId = static_cast<UINT>(-1));

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)

public:
    CDialog();
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    explicit CDialog(const DialogTemplate& dialog, CWnd* parent = nullptr);

    // The template for the next DoModal.
    BOOL InitModalIndirect(const DialogTemplate& dialog, CWnd* parent = nullptr);
    virtual INT_PTR DoModal();
    // Modeless.
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    BOOL CreateIndirect(const DialogTemplate& dialog, CWnd* parent = nullptr);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    void EndDialog(int result);

    // Items.
    void SetDlgItemText(int id, LPCWSTR text);
    int GetDlgItemText(int id, CString& text) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    void CheckRadioButton(int first, int last, int check);
    int GetCheckedRadioButton(int first, int last) const;
    void GotoDlgCtrl(CWnd* control);
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void SetDefID(UINT id);
    DWORD GetDefID() const;
    void MapDialogRect(LPRECT rect) const;
    CWnd* GetNextDlgTabItem(CWnd* control, BOOL previous = FALSE) const;

    UINT m_nIDHelp = 0;

protected:
    LRESULT HandleInitDialog(WPARAM, LPARAM);
    void HandleOK() { OnOK(); }
    void HandleCancel() { OnCancel(); }
    const DialogTemplate* TemplateForCreate();
    BOOL CreateFromTemplate(const DialogTemplate& dialog, HWND owner);

    UINT m_nIDTemplate = 0;
    CWnd* m_pParentWnd = nullptr;
    HMODULE resourceModule_ = nullptr;  // the module of the code that made the object
    std::optional<DialogTemplate> template_;

    DECLARE_MESSAGE_MAP()
};

class CPropertySheet;

class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)

public:
    CPropertyPage() = default;
    explicit CPropertyPage(UINT templateId, UINT captionId = 0);
    explicit CPropertyPage(const DialogTemplate& dialog);

    virtual BOOL OnSetActive() { return TRUE; }
    virtual BOOL OnKillActive() { return TRUE; }
    void OnOK() override {}
    void OnCancel() override {}
    virtual BOOL OnApply() { return TRUE; }

private:
    friend class CPropertySheet;
    BOOL CreatePage(CWnd* sheet, const POINT& at);
};

class CPropertySheet : public CWnd {
    DECLARE_DYNAMIC(CPropertySheet)

public:
    explicit CPropertySheet(LPCWSTR caption, CWnd* parent = nullptr, UINT selectPage = 0);

    void AddPage(CPropertyPage* page);
    int GetPageCount() const { return static_cast<int>(pages_.size()); }
    CPropertyPage* GetPage(int index) const;
    CPropertyPage* GetActivePage() const;
    BOOL SetActivePage(int index);
    virtual INT_PTR DoModal();

protected:
    void HandleOK();
    void HandleCancel();

    DECLARE_MESSAGE_MAP()

private:
    CString caption_;
    CWnd* parent_ = nullptr;
    std::vector<CPropertyPage*> pages_;
    int active_ = 0;
};

}  // namespace plat::fw
