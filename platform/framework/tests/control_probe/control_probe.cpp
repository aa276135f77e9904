// The framework control probe: an in-process server library built on the
// framework, with one control (a COleControl with a message map and a
// child window) and a module object whose start and end steps count
// themselves in the registry.
#include <string>

#include "control_probe_ids.h"
#include "platform/com/server.h"
#include "platform/framework/fw_ole_control.h"
#include "platform/registry.h"

using namespace plat;
using namespace plat::fw;

namespace {

com::ServerModule& Module();

// Adds one to a DWORD counter under the steps key. A missing or non-DWORD value restarts the count
// at 1; if the key cannot be opened, nothing is counted, and a failed write is not reported.
void CountStep(const char* name) {
    HKey key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, control_probe::kStepsKey, KEY_ALL_ACCESS, &key) !=
        ERROR_SUCCESS) {
        return;
    }
    uint32_t count = 0;
    uint32_t size = sizeof(count);
    uint32_t type = 0;
    if (RegQueryValueExA(key, name, &type, &count, &size) != ERROR_SUCCESS || type != REG_DWORD) {
        count = 0;
    }
    ++count;
    RegSetValueExA(key, name, REG_DWORD, &count, sizeof(count));
    RegCloseKey(key);
}

class ProbeControl : public COleControl {
public:
    // Options() is static because it runs before the COleControl base is constructed.
    ProbeControl() : COleControl(Options()) {}

    // Creates a 20x20 child at the client origin from a default-style class; a failed create
    // returns -1, otherwise 0.
    int OnCreate(LPCREATESTRUCT) {
        const CRect place(0, 0, 20, 20);
        return child_.Create(AfxRegisterWndClass(0), u"", ui::WS_VISIBLE, place, this,
                             control_probe::kChildId)
                   ? 0
                   : -1;
    }
    // Returns wParam plus 1000, so a ping with 5 answers 1005.
    LRESULT OnPing(WPARAM wParam, LPARAM) { return static_cast<LRESULT>(wParam) + 1000; }
    // Answers 1 only when looking up the child's id yields the child_ member itself, and 0 when it
    // yields another object or none.
    LRESULT OnChildFound(WPARAM, LPARAM) { return GetDlgItem(control_probe::kChildId) == &child_; }
    LRESULT OnWalked(WPARAM, LPARAM) { return walked_; }

    // Claims and counts kToChild messages addressed to the child; every other message goes on to
    // the base control.
    BOOL PreTranslateMessage(MSG* msg) override {
        if (msg->message == control_probe::kToChild && msg->hwnd == child_.m_hWnd) {
            ++walked_;
            return TRUE;
        }
        return COleControl::PreTranslateMessage(msg);
    }

    DECLARE_MESSAGE_MAP()

protected:
    void OnDraw(ui::Dc& dc, const ui::Rect& bounds) override {
        ui::FillRect(dc, bounds, ui::Brush{control_probe::kColor});
    }

private:
    static com::ControlOptions Options() {
        com::ControlOptions options;
        options.clsid = control_probe::kClsid;
        options.module = &Module();
        return options;
    }

    CWnd child_;
    int walked_ = 0;
};

BEGIN_MESSAGE_MAP(ProbeControl, COleControl)
ON_WM_CREATE()
ON_MESSAGE(control_probe::kPing, &ProbeControl::OnPing)
ON_MESSAGE(control_probe::kChildFound, &ProbeControl::OnChildFound)
ON_MESSAGE(control_probe::kWalked, &ProbeControl::OnWalked)
END_MESSAGE_MAP()

class ProbeModule : public COleControlModule {
public:
    // The step is counted before delegating, so a start is recorded even when the base
    // initialisation fails.
    BOOL InitInstance() override {
        CountStep("starts");
        return COleControlModule::InitInstance();
    }
    // The end is counted before the base exit runs.
    int ExitInstance() override {
        CountStep("ends");
        return COleControlModule::ExitInstance();
    }
};

IMPLEMENT_CONTROL_MODULE(ProbeModule, theModule)

com::ServerModule& Module() {
    // A function-local static, built on first use, which may be from Options() while a control is
    // being constructed. Its single entry makes a new ProbeControl and queries it for the
    // requested interface.
    static com::ServerModule module({[] {
        com::ClassEntry entry;
        entry.clsid = control_probe::kClsid;
        entry.progId = control_probe::kProgId;
        entry.description = "Framework control probe";
        entry.control = true;
        entry.miscStatus = com::OLEMISC_SETCLIENTSITEFIRST | com::OLEMISC_ACTIVATEWHENVISIBLE;
        entry.create = [](const com::Iid& iid, void** object) {
            return com::CreateAndQuery(new ProbeControl(), iid, object);
        };
        return entry;
    }()});
    return module;
}

}  // namespace

// Class-object requests are answered by the module, which holds only the probe's class entry.
VXT_COM_EXPORT HResult DllGetClassObject(const com::Clsid& clsid, const com::Iid& iid,
                                         void** object) {
    return Module().GetClassObject(clsid, iid, object);
}

VXT_COM_EXPORT HResult DllCanUnloadNow() {
    return Module().CanUnloadNow();
}

VXT_COM_EXPORT HResult DllRegisterServer() {
    return Module().RegisterServer(reinterpret_cast<const void*>(&DllRegisterServer));
}
