// The monitor's one state object, living for the whole run.
//
// Four threads act on it: the main thread (the dialog library's message
// loop, the window procedure and the dialog callbacks), the pipe server
// thread, the watchdog thread and the stop-process thread. Flags are atomic;
// the stop list and the prompt results are under their locks. Only the main
// thread registers and unregisters the hot key: the others post private
// messages (mornitor_defs.h) to the main window. The watchdog and the
// stop-process thread share one dialog, so they ask one at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

#include "common/text_string.h"
#include "hot_key_setting.h"
#include "osd/panelkit.h"
#include "pipe_server.h"
#include "platform/ui/types.h"

struct MornitorOptions {
    bool showVersion = false;
};

// Options are compared ignoring case: "-version" shows the version box;
// "-program" and "-config" take the next argument and are ignored.
MornitorOptions ParseMornitorOptions(int argc, const char* const* argv);

class MornitorWin {
public:
    MornitorWin();
    ~MornitorWin();
    MornitorWin(const MornitorWin&) = delete;
    MornitorWin& operator=(const MornitorWin&) = delete;

    // The process-wide monitor; never destroyed (threads may run at exit).
    static MornitorWin& GetInstance();

    // The start, in order: single instance, pipe, dialog library, watchdog,
    // then the message loop on the calling thread. Returns the exit code:
    // 0, or 65 when the watchdog ends the monitor.
    int Run();

    // The window procedure of the main window (given to PanelkitInit2).
    static plat::ui::LResult MornitorWndProc(plat::ui::Hwnd hwnd, plat::ui::MessageId message,
                                             plat::ui::WParam wParam, plat::ui::LParam lParam);

    // The watchdog thread: ends only by ending the monitor.
    void WatchHost();
    // The stop-process thread, started by the hot key.
    void StopProcesses();
    // Kind 0: text 70080 with OK and Cancel; kind 2: text 70082 with OK.
    // 0 OK, 1 Cancel, -1 no dialog. Waits for the other prompt's answer first.
    int32_t ShowPrompt(int32_t kind);
    int32_t ShowCrashPrompt(const CTextString& title, const CTextString& text);

    // The main window's handlers.
    void OnHotKey();
    void RegisterHotKey();
    void UnregisterHotKey();

    // The result callback of the dialog library.
    static void OnDialogResult(PanelkitHandle dialog, int result);
    void SetResult(PanelkitHandle dialog, int32_t result);
    int32_t GetResult(PanelkitHandle dialog) const;

    void SetStopList(const CTextString& list);
    CTextString GetStopList() const;

    PanelkitHandle m_dialog = nullptr;
    MornitorPipeServerWin m_pipeServer;
    std::atomic<bool> m_hotKeyRegistered{false};
    // The hot key's two modifier names; set at start, before the threads.
    CTextString m_hotKeyModifier1 = "shift";
    CTextString m_hotKeyModifier2 = "alt";
    std::atomic<plat::ui::Hwnd> m_mainWnd{plat::ui::kNoWindow};
    std::atomic<bool> m_stopRunning{false};
    std::atomic<bool> m_exitAfterHost{false};
    std::atomic<bool> m_hostSeen{false};
    std::atomic<bool> m_careFocus{false};
    std::atomic<bool> m_stopListSet{false};
    std::atomic<bool> m_hostQuit{true};
    std::atomic<bool> m_needRestart{false};
    std::atomic<bool> m_systemReset{false};
    // The exit code the watchdog ends the process with, once it does.
    std::atomic<int> m_exitCode{0};

private:
    int32_t ShowDialog(const CTextString& title, const CTextString& text, bool withCancel);
    // Ends the monitor from the watchdog: WM_DESTROY to the main window, then
    // the process with exit code 65.
    [[noreturn]] void EndMonitor();
    CTextString HostPath() const;

    mutable std::mutex m_stopListLock;
    CTextString m_stopList;
    std::mutex m_stopLock;    // one stop run at a time
    std::mutex m_promptLock;  // one prompt at a time on the one dialog
    mutable std::mutex m_resultsLock;
    std::map<PanelkitHandle, int32_t> m_results;
};
