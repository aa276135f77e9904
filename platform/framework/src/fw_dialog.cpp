// CDialog, property pages and sheets, and the framework's message boxes.
#include "platform/framework/fw_dialog.h"

#include <atomic>

#include "platform/module_handle.h"
#include "platform/resources.h"
#include "platform/ui/create_hook.h"
#include "window_binding.h"

namespace plat::fw {

// The CDialog map sends WM_INITDIALOG to HandleInitDialog and the IDOK and IDCANCEL commands to
// their handlers. The property sheet routes only the two commands.
IMPLEMENT_DYNAMIC(CDialog, CWnd)
IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_MESSAGE(ui::WM_INITDIALOG, &CDialog::HandleInitDialog)
ON_COMMAND(ui::IDOK, &CDialog::HandleOK)
ON_COMMAND(ui::IDCANCEL, &CDialog::HandleCancel)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CPropertySheet, CWnd)
ON_COMMAND(ui::IDOK, &CPropertySheet::HandleOK)
ON_COMMAND(ui::IDCANCEL, &CPropertySheet::HandleCancel)
END_MESSAGE_MAP()

namespace {

// This is a process-wide template loader, made atomic so it can be set and read from different
// threads. Null means dialog resources are searched instead.
std::atomic<DialogTemplateLoader> g_loader{nullptr};

void BindOnCreate(HWND hwnd, void* context) {
    auto* wnd = static_cast<CWnd*>(context);
    // The context is the CWnd being created. It is hooked only when binding the new handle to it
    // succeeds.
    if (WindowBinding::Bind(wnd, hwnd)) {
        WindowBinding::Hook(wnd);
    }
}

// Makes a dialog window whose messages reach `wnd` from its first one.
HWND CreateBoundDialog(CWnd* wnd, const DialogTemplate& dialog, HWND owner) {
    ui::CreateWindowHook previousHook = nullptr;
    void* previousContext = nullptr;
    // The previous hook and context are saved and restored after creation, even when creation
    // fails. A dialog created during another's creation therefore gets its own binding, and the
    // outer hook comes back afterwards.
    ui::SetCreateWindowHook(&BindOnCreate, wnd, &previousHook, &previousContext);
    const HWND hwnd = ui::CreateDialogIndirect(dialog, owner, nullptr, 0);
    ui::SetCreateWindowHook(previousHook, previousContext);
    return hwnd;
}

HWND OwnerOf(CWnd* parent) {
    if (parent != nullptr && parent->GetSafeHwnd()) {
        // The owner is the parent's root ancestor, falling back to the parent itself when no
        // ancestor is returned.
        const HWND top = ui::GetAncestor(parent->GetSafeHwnd(), ui::GA_ROOT);
        return top ? top : parent->GetSafeHwnd();
    }
    return HWND{};  // the dialog manager takes the active window
}

}  // namespace

DialogTemplateLoader AfxSetDialogTemplateLoader(DialogTemplateLoader loader) {
    // Returns the loader that was installed before.
    return g_loader.exchange(loader);
}

std::optional<DialogTemplate> AfxLoadDialogTemplate(UINT id, HMODULE module) {
    if (const DialogTemplateLoader loader = g_loader.load()) {
        // A set loader fully replaces the resource search: its result is returned even when empty.
        return loader(id);
    }
    // A dialog resource in the templates' text form: the resource handle's,
    // else the module that asks, else the program's.
    for (const HMODULE where : {AfxGetResourceHandle(), module, GetModuleHandleW(nullptr)}) {
        const HRSRC found =
            where != nullptr ? FindResourceW(where, MAKEINTRESOURCEW(id), RT_DIALOG) : nullptr;
        if (found == nullptr) {
            continue;
        }
        const HGLOBAL loaded = LoadResource(where, found);
        const auto* bytes = static_cast<const char*>(LockResource(loaded));
        // A resource that cannot be locked moves the search on to the next module.
        if (bytes == nullptr) {
            continue;
        }
        auto dialog =
            ui::ParseDialogTemplate(std::string_view(bytes, SizeofResource(where, found)));
        FreeResource(loaded);
        return dialog;
    }
    return std::nullopt;
}

int AfxMessageBox(LPCWSTR text, UINT type, UINT) {
    ui::MessageBoxOptions options;
    // The box is owned by the active window and takes that window's title as its caption. The
    // third argument is not passed on.
    options.owner = ui::GetActiveWindow();
    options.text = Utf16ToUtf8(text != nullptr ? text : u"");
    options.caption = Utf16ToUtf8(ui::GetWindowTextW(options.owner));
    options.type = type;
    return ui::MessageBox(options);
}

int AfxMessageBox(UINT promptId, UINT type, UINT helpId) {
    // The buffer is zero-filled, so if nothing is written into it the box shows empty text.
    char16_t buffer[1024] = {};
    LoadStringW(promptId, buffer, 1024);
    return AfxMessageBox(buffer, type, helpId);
}

// ---------------------------------------------------------------------------
// CDialog

CDialog::CDialog() = default;

// The module holding the caller's code is recorded, so the template later loads from the module
// that built the dialog. noinline keeps the return address that of the real caller. The help id
// defaults to the template id.
__attribute__((noinline)) CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_nIDTemplate(templateId),
      m_pParentWnd(parent),
      resourceModule_(ModuleOfAddress(__builtin_extract_return_addr(__builtin_return_address(0)))) {
    m_nIDHelp = templateId;
}

CDialog::CDialog(const DialogTemplate& dialog, CWnd* parent)
    : m_pParentWnd(parent), template_(dialog) {}

BOOL CDialog::InitModalIndirect(const DialogTemplate& dialog, CWnd* parent) {
    // template_ is checked before m_nIDTemplate, so this template wins over any id.
    template_ = dialog;
    m_pParentWnd = parent;
    return TRUE;
}

const DialogTemplate* CDialog::TemplateForCreate() {
    // The template loads lazily and is cached in template_. A failed load is logged and leaves
    // template_ empty, so the next call tries again.
    if (!template_ && m_nIDTemplate != 0) {
        template_ = AfxLoadDialogTemplate(m_nIDTemplate, resourceModule_);
        if (!template_) {
            std::fprintf(stderr, "dialog: no template %u\n", m_nIDTemplate);
        }
    }
    return template_ ? &*template_ : nullptr;
}

BOOL CDialog::CreateFromTemplate(const DialogTemplate& dialog, HWND owner) {
    // A second create on an object that already has a window fails.
    if (m_hWnd) {
        return FALSE;
    }
    const HWND hwnd = CreateBoundDialog(this, dialog, owner);
    if (!hwnd) {
        // The binding the hook may have made is undone, and the handle and superclass pointer are
        // cleared, leaving the object reusable.
        WindowBinding::Unbind(this);
        m_hWnd = HWND{};
        m_pfnSuper = nullptr;
        return FALSE;
    }
    return TRUE;
}

INT_PTR CDialog::DoModal() {
    const DialogTemplate* dialog = TemplateForCreate();
    if (dialog == nullptr) {
        return -1;
    }
    // The copy keeps the cached template's style intact for later creates.
    DialogTemplate modal = *dialog;
    modal.style &= ~ui::WS_VISIBLE;  // shown by the modal loop, centred
    if (!CreateFromTemplate(modal, OwnerOf(m_pParentWnd))) {
        return -1;
    }
    // The window is destroyed after the loop only if it still exists.
    const INT_PTR result = ui::RunModalDialog(m_hWnd);
    if (m_hWnd) {
        DestroyWindow();
    }
    return result;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    m_nIDTemplate = templateId;
    m_pParentWnd = parent;
    const DialogTemplate* dialog = TemplateForCreate();
    return dialog != nullptr && CreateIndirect(*dialog, parent);
}

BOOL CDialog::CreateIndirect(const DialogTemplate& dialog, CWnd* parent) {
    m_pParentWnd = parent;
    // A child dialog is owned by its parent's handle directly, while a popup is owned by the
    // parent's root window.
    const bool child = (dialog.style & ui::WS_CHILD) != 0;
    const HWND owner =
        child ? (parent != nullptr ? parent->GetSafeHwnd() : HWND{}) : OwnerOf(parent);
    return CreateFromTemplate(dialog, owner);
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) {
    return OnInitDialog();
}

BOOL CDialog::OnInitDialog() {
    return TRUE;
}

void CDialog::OnOK() {
    EndDialog(ui::IDOK);
}

void CDialog::OnCancel() {
    EndDialog(ui::IDCANCEL);
}

void CDialog::EndDialog(int result) {
    ui::EndDialog(m_hWnd, result);
}

void CDialog::SetDlgItemText(int id, LPCWSTR text) {
    ui::SetDlgItemText(m_hWnd, id, Utf16ToUtf8(text != nullptr ? text : u""));
}

int CDialog::GetDlgItemText(int id, CString& text) const {
    const HWND item = ui::GetDlgItem(m_hWnd, id);
    // The returned length is in UTF-16 units of the copied text.
    text = CString(ui::GetWindowTextW(item).c_str());
    return text.GetLength();
}

void CDialog::SetDlgItemInt(int id, UINT value, BOOL isSigned) {
    ui::SetDlgItemInt(m_hWnd, id, static_cast<int>(value), isSigned != 0);
}

UINT CDialog::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const {
    // translated receives whether a value was read. The result is 0 when none was.
    const auto value = ui::GetDlgItemInt(m_hWnd, id, isSigned != 0);
    if (translated != nullptr) {
        *translated = value.has_value();
    }
    return value ? static_cast<UINT>(*value) : 0;
}

void CDialog::CheckDlgButton(int id, UINT check) {
    ui::CheckDlgButton(m_hWnd, id, check);
}

UINT CDialog::IsDlgButtonChecked(int id) const {
    return ui::IsDlgButtonChecked(m_hWnd, id);
}

void CDialog::CheckRadioButton(int first, int last, int check) {
    ui::CheckRadioButton(m_hWnd, first, last, check);
}

int CDialog::GetCheckedRadioButton(int first, int last) const {
    // The range is scanned from first to last inclusive, and the first checked id wins. If none is
    // checked, or first > last, the result is 0.
    for (int id = first; id <= last; ++id) {
        if (ui::IsDlgButtonChecked(m_hWnd, id) == ui::BST_CHECKED) {
            return id;
        }
    }
    return 0;
}

void CDialog::GotoDlgCtrl(CWnd* control) {
    if (control != nullptr && control->GetSafeHwnd()) {
        // After the focus moves, a control that reports DLGC_HASSETSEL gets EM_SETSEL with 0 and
        // -1.
        ui::SetFocus(control->GetSafeHwnd());
        if ((ui::SendMessage(control->GetSafeHwnd(), ui::WM_GETDLGCODE, 0, 0) &
             ui::DLGC_HASSETSEL) != 0) {
            ui::SendMessage(control->GetSafeHwnd(), ui::EM_SETSEL, 0, -1);
        }
    }
}

void CDialog::NextDlgCtrl() const {
    // The focus stays put when there is no next tab item.
    if (const HWND next = ui::GetNextDlgTabItem(m_hWnd, ui::GetFocus(), false)) {
        ui::SetFocus(next);
    }
}

void CDialog::PrevDlgCtrl() const {
    if (const HWND previous = ui::GetNextDlgTabItem(m_hWnd, ui::GetFocus(), true)) {
        ui::SetFocus(previous);
    }
}

void CDialog::SetDefID(UINT id) {
    ui::SendMessage(m_hWnd, ui::DM_SETDEFID, id, 0);
}

DWORD CDialog::GetDefID() const {
    return static_cast<DWORD>(ui::SendMessage(m_hWnd, ui::DM_GETDEFID, 0, 0));
}

void CDialog::MapDialogRect(LPRECT rect) const {
    ui::MapDialogRect(m_hWnd, rect);
}

CWnd* CDialog::GetNextDlgTabItem(CWnd* control, BOOL previous) const {
    return CWnd::FromHandle(ui::GetNextDlgTabItem(
        m_hWnd, control != nullptr ? control->GetSafeHwnd() : HWND{}, previous != 0));
}

// ---------------------------------------------------------------------------
// Property pages and sheets

__attribute__((noinline)) CPropertyPage::CPropertyPage(UINT templateId, UINT)
    : CDialog(templateId) {
    // The base constructor recorded this constructor's module. That is overwritten here with the
    // module of whoever constructed the page.
    resourceModule_ = ModuleOfAddress(__builtin_extract_return_addr(__builtin_return_address(0)));
}

CPropertyPage::CPropertyPage(const DialogTemplate& dialog) : CDialog(dialog) {}

BOOL CPropertyPage::CreatePage(CWnd* sheet, const POINT& at) {
    const DialogTemplate* dialog = TemplateForCreate();
    if (dialog == nullptr) {
        return FALSE;
    }
    DialogTemplate page = *dialog;
    // The popup frame, caption, system menu and visibility bits are stripped, and the page becomes
    // a child control placed at origin 0, 0.
    page.style = (page.style & ~(ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU |
                                 ui::DS_MODALFRAME | ui::WS_VISIBLE)) |
                 ui::WS_CHILD | ui::DS_CONTROL;
    page.x = page.y = 0;
    if (!CreateIndirect(page, sheet)) {
        return FALSE;
    }
    RECT r;
    GetWindowRect(&r);
    // The page moves to at, keeping its own size, without a repaint.
    MoveWindow(at.x, at.y, r.Width(), r.Height(), FALSE);
    return TRUE;
}

CPropertySheet::CPropertySheet(LPCWSTR caption, CWnd* parent, UINT selectPage)
    : caption_(caption != nullptr ? caption : u""),
      parent_(parent),
      active_(static_cast<int>(selectPage)) {}

void CPropertySheet::AddPage(CPropertyPage* page) {
    if (page != nullptr) {
        // Null pages are ignored. The sheet stores the pointers but never deletes them.
        pages_.push_back(page);
    }
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
    // An out-of-range index gives nullptr, which makes SetActivePage fail.
    return index >= 0 && index < GetPageCount() ? pages_[static_cast<size_t>(index)] : nullptr;
}

CPropertyPage* CPropertySheet::GetActivePage() const {
    return GetPage(active_);
}

BOOL CPropertySheet::SetActivePage(int index) {
    CPropertyPage* next = GetPage(index);
    if (next == nullptr) {
        return FALSE;
    }
    if (!m_hWnd) {
        // Before the sheet window exists, only the index is recorded.
        active_ = index;
        return TRUE;
    }
    CPropertyPage* current = GetActivePage();
    if (current != nullptr && current->GetSafeHwnd() && current != next) {
        // The current page can veto the switch by returning false, and nothing changes then.
        if (!current->OnKillActive()) {
            return FALSE;
        }
        current->ShowWindow(static_cast<int>(ui::SW_HIDE));
    }
    if (!next->GetSafeHwnd()) {
        // A 7-dialog-unit margin is mapped to pixels and used as the page's top-left position
        // inside the sheet.
        RECT margin{7, 7, 7, 7};
        ui::MapDialogRect(m_hWnd, &margin);
        if (!next->CreatePage(this, POINT{margin.left, margin.top})) {
            return FALSE;
        }
    }
    // active_ is updated before OnSetActive runs, so GetActivePage already returns the new page
    // there.
    active_ = index;
    next->OnSetActive();
    next->ShowWindow(static_cast<int>(ui::SW_SHOW));
    return TRUE;
}

INT_PTR CPropertySheet::DoModal() {
    if (pages_.empty() || m_hWnd) {
        return -1;
    }
    // The frame: room for the largest page, OK and Cancel below it, in the
    // first page's font.
    DialogTemplate frame;
    int width = 0;
    int height = 0;
    for (CPropertyPage* page : pages_) {
        if (const DialogTemplate* t = page->TemplateForCreate()) {
            width = std::max(width, t->cx);
            height = std::max(height, t->cy);
            // items stays empty throughout this loop, so the font comes from the first page,
            // provided it has a template.
            if (frame.items.empty() && page == pages_.front()) {
                frame.fontFace = t->fontFace;
                frame.pointSize = t->pointSize;
                frame.weight = t->weight;
            }
        }
    }
    frame.caption = Utf16ToUtf8(caption_.GetString());
    // There is a 7-unit margin on each side and a 21-unit button row with 50x14 buttons. A largest
    // page of 200x150 gives a 214x185 frame with buttons at y 164, OK at x 100 and Cancel at x
    // 157, ending 7 units from the edge.
    frame.cx = width + 14;
    frame.cy = height + 14 + 21;
    const int buttonsTop = frame.cy - 21;
    frame.items.push_back(DialogItemTemplate{"Button", "OK",
                                             ui::WS_VISIBLE | ui::WS_TABSTOP | ui::BS_DEFPUSHBUTTON,
                                             0, frame.cx - 114, buttonsTop, 50, 14, ui::IDOK});
    frame.items.push_back(DialogItemTemplate{"Button", "Cancel",
                                             ui::WS_VISIBLE | ui::WS_TABSTOP | ui::BS_PUSHBUTTON, 0,
                                             frame.cx - 57, buttonsTop, 50, 14, ui::IDCANCEL});
    if (!CreateBoundDialog(this, frame, OwnerOf(parent_))) {
        WindowBinding::Unbind(this);
        m_hWnd = HWND{};
        m_pfnSuper = nullptr;
        return -1;
    }
    const int first = active_;
    // With active_ at -1 there is no current page to deactivate. An index past the end falls back
    // to page 0, while a negative one fails and tears the sheet down.
    active_ = -1;
    if (!SetActivePage(first < GetPageCount() ? first : 0)) {
        DestroyWindow();
        return -1;
    }
    const INT_PTR result = ui::RunModalDialog(m_hWnd);
    // Pages are destroyed before the frame that holds them.
    for (CPropertyPage* page : pages_) {
        if (page->GetSafeHwnd()) {
            page->DestroyWindow();
        }
    }
    if (m_hWnd) {
        DestroyWindow();
    }
    return result;
}

void CPropertySheet::HandleOK() {
    CPropertyPage* current = GetActivePage();
    // The active page can veto closing. Each created page then gets OnOK and OnApply in order, and
    // the first false OnApply keeps the sheet open, even though earlier pages have already
    // applied.
    if (current != nullptr && !current->OnKillActive()) {
        return;
    }
    for (CPropertyPage* page : pages_) {
        if (page->GetSafeHwnd()) {
            page->OnOK();
            if (!page->OnApply()) {
                return;
            }
        }
    }
    ui::EndDialog(m_hWnd, ui::IDOK);
}

void CPropertySheet::HandleCancel() {
    // Cancel reaches every created page and cannot be vetoed.
    for (CPropertyPage* page : pages_) {
        if (page->GetSafeHwnd()) {
            page->OnCancel();
        }
    }
    ui::EndDialog(m_hWnd, ui::IDCANCEL);
}

}  // namespace plat::fw
