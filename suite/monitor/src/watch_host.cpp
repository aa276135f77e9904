// The watchdog: every three seconds it looks for the host's window, keeps
// it in front when asked, pings it, restarts it after a crash (when the user
// agrees) or an announced restart, ends a quit host's leftovers, and ends
// the monitor when the host stops answering or asked the monitor to go.
#include <cstdint>

#include "common/language_table.h"
#include "common/process_helpers.h"
#include "host_start.h"
#include "monitor_feedback.h"
#include "mornitor_defs.h"
#include "mornitor_win.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/ui/input.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"

namespace ui = plat::ui;

namespace {

// Keeps the host's window in front. The Alt state is read once; a release
// follows only the press sent here, so Alt never stays down.
void BringHostToFront(ui::Hwnd host) {
    const bool altDown = ui::GetAsyncKeyState(ui::VK_MENU) < 0;
    if (!altDown) {
        ui::KeybdEvent(ui::VK_MENU, ui::KEYEVENTF_EXTENDEDKEY);
    }
    ui::SetForegroundWindow(host);
    if (!altDown) {
        ui::KeybdEvent(ui::VK_MENU, ui::KEYEVENTF_EXTENDEDKEY | ui::KEYEVENTF_KEYUP);
    }
}

bool Ping(ui::Hwnd host) {
    ui::SendTimeoutOptions options;
    options.flags = ui::SMTO_NORMAL;
    options.timeoutMs = kPingTimeoutMs;
    return ui::SendMessageTimeout(host, ui::WM_NULL, 0, 0, options);
}

}  // namespace

void MornitorWin::WatchHost() {
    int misses = 0;
    int waitTurns = 0;
    bool counting = false;
    bool active = false;
    for (;;) {
        const ui::Hwnd host = ui::FindWindow(kHostWindowName, kHostWindowName);
        if (host) {
            if (!m_hostSeen) {
                m_hostQuit = false;
                if (m_hotKeyRegistered) {
                    ui::PostMessage(m_mainWnd, WM_MORNITOR_NORMAL, 0, 0);
                }
            }
            m_hostSeen = true;
            waitTurns = 0;
            counting = false;
            m_systemReset = false;
            if (!m_stopRunning && m_careFocus && !ui::IsIconic(host) && !m_stopListSet) {
                BringHostToFront(host);
            }
            const bool answered = Ping(host);
            active = true;
            if (answered) {
                plat::Sleep(kTurnMs);
                misses = 0;
            } else {
                ++misses;
                plat::Sleep(kTurnMs);
                if (misses >= kMissesToGiveUp) {
                    ReportInstallRss(kNoAnswerReportLevel, kNoAnswerReport);
                    EndMonitor();
                }
            }
            continue;
        }

        if (m_hostQuit && !m_needRestart && !m_systemReset) {
            // The host quit normally: end what it left behind, in the 4th turn.
            if (m_hostSeen || counting) {
                ++waitTurns;
                counting = true;
                if (waitTurns == kLeftoverTurn) {
                    KillProcessNoCase(kHostExeName);
                    counting = false;
                }
            }
            if (m_exitAfterHost) {
                ui::PostMessage(m_mainWnd, WM_MORNITOR_NORMAL, 0, 0);
                EndMonitor();
            }
            m_hostSeen = false;
            active = true;
            if (!m_hotKeyRegistered) {
                ui::PostMessage(m_mainWnd, WM_MORNITOR_HOST_ABSENT, 0, 0);
            }
            plat::Sleep(kTurnMs);
            continue;
        }

        // Gone without "msgQuit". Only a host that announced neither a
        // restart nor a reset crashed; the others come back without asking.
        int32_t answer = 0;
        if (!m_hostQuit && !m_needRestart && !m_systemReset) {
            ReportInstallRss(kCrashReportLevel, kCrashReport);
            answer = ShowCrashPrompt(CTextString(),
                                     CLanguageTable::GetInstance().GetString(kTextHostCrashed));
        }
        m_needRestart = false;
        if (m_systemReset) {
            ++waitTurns;
            if (waitTurns < kResetWaitTurns && FindProcessIdNoCase(kHostExeName) != 0) {
                plat::Sleep(kTurnMs);
                if (!active) {
                    EndMonitor();
                }
                continue;
            }
            m_systemReset = false;
        }
        if (answer != 0) {
            m_hostQuit = true;
            active = true;
            m_hostSeen = false;
            PanelkitHideMainW(m_dialog);
            continue;
        }
        KillProcessNoCase(kHostExeName);
        const bool started = StartHost(HostPath());
        active = true;
        if (started) {
            PanelkitHideMainW(m_dialog);
            if (m_hotKeyRegistered) {
                ui::PostMessage(m_mainWnd, WM_MORNITOR_NORMAL, 0, 0);
            }
            plat::Sleep(kTurnMs);
        } else {
            m_hostQuit = true;
            m_hostSeen = false;
            PanelkitHideMainW(m_dialog);
        }
    }
}

void MornitorWin::EndMonitor() {
    m_exitCode = kWatchdogExitCode;
    ui::PostMessage(m_mainWnd, ui::WM_DESTROY, 0, 0);
    plat::ExitProcess(kWatchdogExitCode);
}
