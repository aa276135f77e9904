// The monitor's questions to the user, on its one message dialog, and the
// stop-process thread that asks before it ends the listed programs.
#include <vector>

#include "common/language_table.h"
#include "common/process_helpers.h"
#include "host_start.h"
#include "mornitor_defs.h"
#include "mornitor_win.h"
#include "platform/clock.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"
#include "split_text.h"

namespace ui = plat::ui;

namespace {

// Marks an unanswered result entry, and is returned when there is no dialog.
constexpr int32_t kNoAnswer = -1;

}  // namespace

// Kind 0 asks the stop question with Cancel; every other kind shows the missing-program text with
// OK only.
int32_t MornitorWin::ShowPrompt(int32_t kind) {
    const bool stopQuestion = kind == 0;
    const int32_t text = stopQuestion ? kTextStopPrograms : kTextProgramMissing;
    return ShowDialog(CTextString(), CLanguageTable::GetInstance().GetString(text), stopQuestion);
}

// A crash prompt always offers Cancel and uses the caller's title.
int32_t MornitorWin::ShowCrashPrompt(const CTextString& title, const CTextString& text) {
    return ShowDialog(title, text, true);
}

int32_t MornitorWin::ShowDialog(const CTextString& title, const CTextString& text,
                                bool withCancel) {
    // The watchdog and the stop-process thread share the dialog and its
    // result entry: one answer must release one question only.
    std::lock_guard<std::mutex> prompt(m_promptLock);
    PanelkitSetTitle(m_dialog, title.c_str());
    PanelkitSetMessage(m_dialog, text.c_str());
    PanelkitSetOKVisible(m_dialog, 1);
    PanelkitSetCancelVisible(m_dialog, withCancel ? 1 : 0);
    if (m_dialog == nullptr) {
        return kNoAnswer;
    }
    // The entry is reset before the dialog is shown, so an earlier answer is not taken for this
    // one.
    SetResult(m_dialog, kNoAnswer);
    PanelkitShowWindow(m_dialog, 0);
    // No timeout: the loop ends only when the result callback stores a value other than -1, and
    // the prompt lock is held for the whole wait.
    for (;;) {
        const int32_t answer = GetResult(m_dialog);
        if (answer != kNoAnswer) {
            return answer;
        }
        plat::Sleep(kPromptPollMs);
    }
}

void MornitorWin::StopProcesses() {
    // A second hot-key press waits here until the running stop run ends.
    std::lock_guard<std::mutex> stopRun(m_stopLock);
    m_stopRunning = true;
    const int32_t answer = ShowPrompt(0);
    // The list is read after the answer, so it is the list current at that moment; SplitAt yields
    // at least one piece, so names.front() exists even for an empty list.
    const std::vector<CTextString> names = SplitAt(GetStopList(), ';');
    // Cancel (1) and no dialog (-1) both end the run without ending any program.
    if (answer != 0) {
        m_stopRunning = false;
    } else {
        for (const CTextString& name : names) {
            // A zero result posts the ended message; any other result shows the OK-only prompt and
            // posts the missing message. Both happen only while the hot key is registered.
            if (KillProcessNoCase(name) == 0) {
                if (m_hotKeyRegistered) {
                    ui::PostMessage(m_mainWnd, WM_MORNITOR_PROGRAMS_ENDED, 0, 0);
                }
            } else if (m_hotKeyRegistered) {
                ShowPrompt(2);
                ui::PostMessage(m_mainWnd, WM_MORNITOR_PROGRAM_MISSING, 0, 0);
            }
            m_stopRunning = false;
        }
    }
    // The dialog is hidden whatever the answer was.
    PanelkitHideMainW(m_dialog);

    ui::LockSetForegroundWindow(ui::LSFW_UNLOCK);
    // The foreground goes to the window of the first listed name; when none is found, the host's
    // window is minimised and then restored.
    if (const ui::Hwnd window = FindProcessWindow(names.front())) {
        ui::SetForegroundWindow(window);
    } else if (const ui::Hwnd host = ui::FindWindow(kHostWindowName, kHostWindowName)) {
        ui::ShowWindow(host, ui::SW_MINIMIZE);
        ui::ShowWindow(host, ui::SW_RESTORE);
    }
}
