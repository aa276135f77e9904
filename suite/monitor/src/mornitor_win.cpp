// The monitor's start, its main window's procedure, the hot key and the
// dialog results.
#include "mornitor_win.h"

#include <strings.h>

#include <memory>

#include "common/app_path.h"
#include "common/charset.h"
#include "common/language_table.h"
#include "common/process_helpers.h"
#include "host_start.h"
#include "mornitor_defs.h"
#include "platform/named_mutex.h"
#include "platform/ui/input.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"

namespace ui = plat::ui;

namespace {

// The id of the single hot key that the main window registers and unregisters.
constexpr int kHotKeyId = 0;

void OnDialogClick(int /*controlId*/) {}

// Options match in any case, so "-VERSION" also shows the version.
bool OptionIs(const char* argument, const char* option) {
    return strcasecmp(argument, option) == 0;
}

// A second monitor brings the first one's window to the front, if any.
void BringRunningMornitorToFront() {
    // Looks for a window whose class and title are both the front-window name; when there is none,
    // the second monitor simply ends.
    const ui::Hwnd window = ui::FindWindow(kMornitorFrontWindowName, kMornitorFrontWindowName);
    if (window) {
        ui::ShowWindow(window, ui::SW_RESTORE);
        ui::SetForegroundWindow(window);
    }
}

}  // namespace

MornitorOptions ParseMornitorOptions(int argc, const char* const* argv) {
    MornitorOptions options;
    for (int i = 1; i < argc; ++i) {
        if (OptionIs(argv[i], "-version")) {
            options.showVersion = true;
        } else if (OptionIs(argv[i], "-program") || OptionIs(argv[i], "-config")) {
            // Skips the option's value; a trailing option without a value ends the loop.
            ++i;  // accepted, and its value ignored
        }
    }
    return options;
}

MornitorWin::MornitorWin() : m_pipeServer(*this) {}

MornitorWin::~MornitorWin() = default;

MornitorWin& MornitorWin::GetInstance() {
    // Allocated once and never deleted, so the window procedure, the dialog callback and the
    // detached threads can reach it up to process exit.
    static MornitorWin* instance = new MornitorWin;
    return *instance;
}

int MornitorWin::Run() {
    // The mutex object lives for the whole run. A mutex that already exists or cannot be accessed
    // means another monitor holds it, so this one ends with 0.
    const plat::NamedMutex mutex(kMornitorMutexName);
    if (mutex.status() == plat::NamedMutexStatus::AlreadyExists ||
        mutex.status() == plat::NamedMutexStatus::AccessDenied) {
        BringRunningMornitorToFront();
        return 0;
    }

    CAppPath& paths = CAppPath::GetInstance();
    const CTextString appFolder = paths.GetAppPath();
    // Without a working pipe the monitor does nothing more and exits with 0.
    if (!m_pipeServer.StartPipe(appFolder)) {
        return 0;
    }

    const CTextString sep = "/";
    const CTextString languageFile = appFolder + sep + "language" + sep + "watchpost" + sep +
                                     "Chinese (Simple)" + sep + "strings.xml";
    const CTextString skinFolder =
        appFolder + sep + "media" + sep + "watchpost" + sep + "Chinese (Simple)" + sep;
    CTextString localLanguageFile;
    // Panelkit gets the language file in the local charset, while the table below loads the UTF-8
    // path.
    Utf8ToLocal(languageFile, GetLocalCharsetName(), localLanguageFile);
    PanelkitInit2(localLanguageFile.c_str(), skinFolder.c_str(), kMornitorWindowName,
                  &MornitorWin::MornitorWndProc);
    PanelkitRegisterCallBackOSDResult(&MornitorWin::OnDialogResult);
    m_mainWnd = GetMainHwnd();
    m_dialog = PanelkitCreate(OSD_BOX_MESSAGE, &OnDialogClick);
    // The table takes the file in UTF-8, as every path of the path service.
    CLanguageTable::GetInstance().Load(languageFile);

    std::thread(&MornitorWin::WatchHost, this).detach();  // never joined: it ends the run
    PanelkitMessageLoop();
    PanelkitClose(m_dialog);
    // Returns the code held in m_exitCode once the message loop has ended.
    return m_exitCode.load();
}

ui::LResult MornitorWin::MornitorWndProc(ui::Hwnd hwnd, ui::MessageId message, ui::WParam wParam,
                                         ui::LParam lParam) {
    MornitorWin& self = GetInstance();
    switch (message) {
        case ui::WM_DESTROY:
            ui::PostQuitMessage(0);
            return 0;
        case ui::WM_HOTKEY:
            self.OnHotKey();
            return 0;
        case WM_MORNITOR_STOPLIST:
        case WM_MORNITOR_PROGRAM_MISSING:
        case WM_MORNITOR_REGISTER:
        case WM_MORNITOR_HOST_ABSENT:
            // Registering does nothing when the key is already registered, so repeated messages of
            // these four kinds register the hot key only once.
            self.RegisterHotKey();
            return 0;
        case WM_MORNITOR_NORMAL:
        case WM_MORNITOR_PROGRAMS_ENDED:
            // Leaving the normal or ended state drops the hot key and forgets that a stop list was
            // set.
            self.UnregisterHotKey();
            self.m_stopListSet = false;
            return 0;
        default:
            return ui::DefWindowProc(hwnd, message, wParam, lParam);
    }
}

void MornitorWin::RegisterHotKey() {
    if (m_hotKeyRegistered) {
        return;
    }
    // An empty or unknown name adds 0, so a setting that names only one valid modifier registers
    // F3 with that modifier alone.
    const uint32_t modifiers = ModifierFlag(m_hotKeyModifier1) | ModifierFlag(m_hotKeyModifier2);
    if (ui::RegisterHotKey(m_mainWnd, kHotKeyId, modifiers, ui::VK_F3)) {
        m_hotKeyRegistered = true;
    }
}

void MornitorWin::UnregisterHotKey() {
    // The flag is cleared only when the system unregistered the key, so a failed call leaves it
    // set and RegisterHotKey keeps skipping.
    if (ui::UnregisterHotKey(m_mainWnd, kHotKeyId)) {
        m_hotKeyRegistered = false;
    }
}

void MornitorWin::OnHotKey() {
    if (!m_hostSeen) {
        // No host: the hot key starts it.
        KillProcessNoCase(kHostExeName);
        // Any leftover host process has been killed first. The hot key is dropped only when the
        // start succeeds, so after a failed start it can be pressed again.
        if (StartHost(HostPath())) {
            UnregisterHotKey();
        }
        return;
    }
    // With a host present, the key takes the list waiting at the pipe. An empty list clears the
    // flag, and a non-empty one starts a single stopping thread unless one is already running.
    const CTextString list = m_pipeServer.GetPendingList();
    SetStopList(list);
    if (list.empty()) {
        m_stopListSet = false;
    } else if (!m_stopRunning) {
        std::thread(&MornitorWin::StopProcesses, this).detach();
    }
}

CTextString MornitorWin::HostPath() const {
    return CAppPath::GetInstance().GetAppPath() + "/" + kHostExeName;
}

void MornitorWin::OnDialogResult(PanelkitHandle dialog, int result) {
    GetInstance().SetResult(dialog, result);
}

void MornitorWin::SetResult(PanelkitHandle dialog, int32_t result) {
    std::lock_guard<std::mutex> lock(m_resultsLock);
    m_results[dialog] = result;
}

int32_t MornitorWin::GetResult(PanelkitHandle dialog) const {
    std::lock_guard<std::mutex> lock(m_resultsLock);
    const auto it = m_results.find(dialog);
    // A result of -1 means the dialog has no result yet.
    return it == m_results.end() ? -1 : it->second;
}

void MornitorWin::SetStopList(const CTextString& list) {
    std::lock_guard<std::mutex> lock(m_stopListLock);
    m_stopList = list;
}

CTextString MornitorWin::GetStopList() const {
    std::lock_guard<std::mutex> lock(m_stopListLock);
    return m_stopList;
}
