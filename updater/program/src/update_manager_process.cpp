// The manager thread: the first message, the self-update stage, the main
// update check and the stage loop over the event queue.
#include "common/app_path.h"
#include "common/charset.h"
#include "common/log.h"
#include "common/process_helpers.h"
#include "manager_states.h"
#include "osd/panelkit.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "update_manager.h"
#include "updater/action_base.h"
#include "updater/update_config.h"
#include "updater/update_xml_compare.h"

namespace {

// Receive poll interval when the queue gives nothing: 500 ms in the main update, 200 ms in the
// self-update stage.
constexpr uint32_t kMainIdleMs = 500;
constexpr uint32_t kSelfUpdateIdleMs = 200;
// With a 500 ms poll against the 120000 ms limit below, the helper is checked about 240 times.
constexpr uint32_t kHelperPollMs = 500;
// Longest wait for the restart helper to end this process: it ends the
// updater first thing, so a helper still running after this has hung.
constexpr uint32_t kHelperWaitMs = 120000;
// Longest wait for a comparison that an ended stage left running.
constexpr uint32_t kCompareSettleMs = 30000;
// Longest wait for a stopped action's worker (a transfer in progress ends
// only when libcurl gives up on it).
constexpr uint32_t kActionSettleMs = 60000;

// Names the stage for log lines; any other value, including STATUS_NONE, is logged as STATUS_NONE.
const char* StageName(int32_t status) {
    switch (status) {
        case STATUS_UPDATE_DOWNLOAD_UPDATE_XML:
            return "STATUS_UPDATE_DOWNLOAD_UPDATE_XML";
        case STATUS_UPDATE_COMPARE_XML:
            return "STATUS_UPDATE_COMPARE_XML";
        case STATUS_UPDATE_ACTIONS:
            return "STATUS_UPDATE_ACTIONS";
        default:
            return "STATUS_NONE";
    }
}

// -2 from a check means the server refused; any other negative result is shown as a plain check
// failure.
int32_t CheckFailureText(int32_t result) {
    return result == -2 ? TEXT_SERVER_REFUSED : TEXT_CHECK_FAILED;
}

}  // namespace

// Runs on the manager thread. The first message dialog has neither OK nor Cancel and is shown
// without waiting, so the user sees that the check is in progress.
void CUpdateManager::Process() {
    WriteLog(LOG_DEBUG, "CUpdateManager::Process - Show Progress Window at first");
    SetMessageDialog(TEXT_CHECKING);
    PanelkitSetCancelVisible(m_messageWindow.GetHandle(), 0);
    PanelkitSetOKVisible(m_messageWindow.GetHandle(), 0);
    m_messageWindow.ShowWindow(1);

    // Mode -1 skips the self-update stage. Any other mode runs it first, and that stage may end
    // the process or hand over to the restart helper.
    if (m_mode != -1) {
        ProcessCheckSelfUpdate();
    }

    CUpdateConfig& config = CUpdateConfig::GetInstance();
    // 0 means no update, a negative value means the check failed, and a positive value means a new
    // version exists.
    const int32_t check = config.CheckUpdate();
    if (check == 0) {
        WriteLog(LOG_DEBUG, "CUpdateManager::Process - Dont need Update");
        WriteLog(LOG_DEBUG, "CUpdateManager::Process - Show Dont need Update Window");
        m_progressWindow.HideWindow();
        SetMessageDialog(TEXT_NO_UPDATE);
    } else if (check < 0) {
        WriteLog(LOG_ERROR, "CUpdateManager::Process - Error when CheckUpdate");
        m_progressWindow.HideWindow();
        SetMessageDialog(CheckFailureText(check));
    } else {
        WriteLog(LOG_DEBUG, "CUpdateManager::Process - Find new version = %s",
                 config.GetNewVersion().c_str());
        const CTextString appName = config.GetAppName();
        // The host is stopped before its files are replaced.
        if (!appName.empty()) {
            KillProcess(appName);
        }
        ShowProgressWindow();
        // EndWithFailedUpdate never returns, so the download starts only from an emptied cache.
        if (ClearCache() != 0) {
            EndWithFailedUpdate();
        }
        StartDescriptorDownload("update.xml");
        // Reset for each stage: m_result 0 keeps RunEventLoop going, and m_actionIndex counts
        // through the plan.
        m_quit = 0;
        m_result = 0;
        m_actionIndex = 0;
        RunEventLoop("update.xml", "CUpdateManager::Process", kMainIdleMs);

        m_progressWindow.HideWindow();
        PanelkitSetTitle(m_messageWindow.GetHandle(), Text(TEXT_TITLE).c_str());
        // m_result 1 means every action completed, and only then is the new version stored and
        // saved. -2 means the comparison failed; -1 means a download or an action failed.
        if (m_result > 0) {
            config.SetProgramVersion(config.GetNewVersion());
            config.Save();
            m_messageWindow.SetMessage(Text(TEXT_UPDATE_DONE));
        } else if (m_result == -2) {
            m_messageWindow.SetMessage(Text(TEXT_COMPARE_FAILED));
        } else if (m_result < 0) {
            m_messageWindow.SetMessage(Text(TEXT_UPDATE_FAILED));
        }
        // A cancel replaces any outcome message, because the loop may have stopped before the
        // outcome was known.
        if (m_quit != 0) {
            m_messageWindow.SetMessage(Text(TEXT_UPDATE_CANCELLED));
        }
    }
    // Every branch ends in the OK-only dialog and then Stop, which never returns.
    ShowFinalMessage();
    Stop();
}

void CUpdateManager::ProcessCheckSelfUpdate() {
    WriteLog(LOG_DEBUG, "CUpdateManager::ProcessCheckSelfUpdate - Start");
    const int32_t self = CUpdateConfig::GetInstance().CheckSelfUpdate();
    WriteLog(LOG_DEBUG, "CUpdateManager::ProcessCheckSelfUpdate - selfUpdate = %d", self);
    if (self <= 0) {
        WriteLog(LOG_ERROR, "CUpdateManager::ProcessCheckSelfUpdate - Error when CheckUSelfpdate");
    }
    // 0 means no self-update is needed, and the main check follows.
    if (self == 0) {
        return;
    }
    // Stop never returns, so a failed check ends the run here.
    if (self < 0) {
        m_progressWindow.HideWindow();
        SetMessageDialog(CheckFailureText(self));
        ShowFinalMessage();
        Stop();
    }

    if (ClearCache() != 0) {
        EndWithFailedUpdate();
    }
    StartDescriptorDownload("autoupdate.xml");
    m_quit = 0;
    m_result = 0;
    m_actionIndex = 0;
    RunEventLoop("autoupdate.xml", "CUpdateManager::ProcessCheckSelfUpdate", kSelfUpdateIdleMs);

    // 1 means the new updater files are in the cache. If the helper starts, this thread waits for
    // it to end the process. If the helper ends or times out without doing so, the stage is
    // settled and the main check runs.
    if (m_result == 1) {
        WriteLog(LOG_DEBUG,
                 "CUpdateManager::ProcessCheckSelfUpdate - ProcessDownloadUpdateExeOver!");
        if (ProcessDownloadUpdateExeOver() == 0) {
            // The helper ends this process and copies the cache; clearing the
            // cache for the main check now would take the new files away.
            WaitForRestartHelper();
        }
    } else if (m_result == -2) {
        // A failed self comparison is reported and must be answered, but the main check still
        // follows.
        m_progressWindow.HideWindow();
        SetMessageDialog(TEXT_SELF_COMPARE_FAILED);
        ShowFinalMessage();
    }
    // Runs for every outcome that returns, so the main stage starts with no leftover action
    // running and no stale event in the queue.
    SettleStage();
}

void CUpdateManager::EndWithFailedUpdate() {
    m_progressWindow.HideWindow();
    SetMessageDialog(TEXT_UPDATE_FAILED);
    ShowFinalMessage();
    Stop();
}

void CUpdateManager::WaitForRestartHelper() {
    // Only the helper this run started counts (another process of that name
    // may run or hang), and only for a while.
    const uint64_t deadline = plat::GetTickCount64() + kHelperWaitMs;
    bool ended = false;
    // A zero timeout makes each call a poll, and has_value() means the process has ended. The loop
    // stops on the first poll that sees it ended, or once the deadline has passed.
    while (!(ended = plat::WaitForProcessExit(m_helperPid, 0).has_value()) &&
           plat::GetTickCount64() < deadline) {
        plat::Sleep(kHelperPollMs);
    }
    // Either way this thread returns and goes on to the main check.
    if (ended) {
        WriteLog(LOG_WARNING,
                 "CUpdateManager::ProcessCheckSelfUpdate - Relauncher ended without ending the "
                 "updater, go on with the main check");
    } else {
        WriteLog(LOG_WARNING,
                 "CUpdateManager::ProcessCheckSelfUpdate - Relauncher did not end the updater in "
                 "time, go on with the main check");
    }
}

void CUpdateManager::RunEventLoop(const CTextString& descriptor, const char* prefix,
                                  uint32_t idleMs) {
    CEventQueue& queue = CEventQueue::GetInstance();
    // Loops until a handler sets m_result (1 done, -1 failed, -2 comparison failed) or a cancel
    // sets m_quit. A Receive result of -1 makes it sleep idleMs before polling again; any other
    // non-zero result retries at once.
    while (m_result == 0) {
        const int32_t received = queue.Receive(&m_event);
        if (received == -1) {
            plat::Sleep(idleMs);
        } else if (received == 0) {
            Dispatch(descriptor, prefix);
        }
        if (m_quit != 0) {
            break;
        }
    }
}

void CUpdateManager::Dispatch(const CTextString& descriptor, const char* prefix) {
    const int32_t event = m_event.event;
    // Cancel is honoured only while a stage runs, that is, for a status in the range from
    // descriptor download to actions. In any other status the event falls through to the switch,
    // where no case takes it.
    if (event == MSG_EVE_UI_PROGRESS_CANCEL &&
        (m_status >= STATUS_UPDATE_DOWNLOAD_UPDATE_XML && m_status <= STATUS_UPDATE_ACTIONS)) {
        WriteLog(LOG_DEBUG, "%s - %s - MSG_EVE_UI_PROGRESS_CANCEL", prefix, StageName(m_status));
        AskCancel();
        return;
    }
    // Events that do not belong to the current stage are dropped, e.g. a percent event during the
    // comparison.
    switch (m_status) {
        case STATUS_UPDATE_DOWNLOAD_UPDATE_XML:
            if (event == MSG_EVE_SELF_ACTION_COMPLETED) {
                OnDescriptorDownloaded(descriptor, prefix);
            }
            break;
        case STATUS_UPDATE_COMPARE_XML:
            if (event == MSG_EVE_SELF_XML_COMPARE_COMPLETED) {
                OnCompareCompleted(prefix);
            }
            break;
        case STATUS_UPDATE_ACTIONS:
            if (event == MSG_EVE_SELF_ACTION_PERCENT) {
                OnActionPercent(prefix);
            } else if (event == MSG_EVE_SELF_ACTION_COMPLETED) {
                OnActionCompleted(prefix);
            }
            break;
        default:
            break;
    }
}

void CUpdateManager::OnDescriptorDownloaded(const CTextString& descriptor, const char* prefix) {
    // value 0 means success. The plan here holds only the descriptor download, so after the
    // increment the index is 1, equal to the size. A success then moves on to the comparison,
    // while a failure leaves m_result at -1, which ends the loop.
    const bool succeeded = m_event.value == 0;
    if (!succeeded) {
        m_result = -1;
    }
    ++m_actionIndex;
    if (m_actionIndex < m_plan.size()) {
        if (succeeded) {
            StartPlanEntry(prefix, false);
        }
        return;
    }
    if (succeeded) {
        StartCompare(descriptor);
        WriteLog(LOG_DEBUG,
                 "%s - STATUS_UPDATE_DOWNLOAD_UPDATE_XML - MSG_EVE_SELF_ACTION_COMPLETED", prefix);
    }
}

void CUpdateManager::OnCompareCompleted(const char* prefix) {
    WriteLog(LOG_DEBUG, "%s - STATUS_UPDATE_COMPARE_XML - MSG_EVE_SELF_XML_COMPARE_COMPLETED",
             prefix);
    if (m_event.value != 0) {
        WriteLog(LOG_ERROR, "%s - STATUS_UPDATE_COMPARE_XML - Action completed But Not OK!",
                 prefix);
        m_result = -2;
        return;
    }
    // The comparison's plan holds only this run's actions (each run starts
    // from an empty plan), never those of a self-update stage before it.
    m_plan = CUpdateXMLCompare::GetInstance().GetActions();
    // An empty plan ends the stage as done (m_result 1) without running any action.
    if (m_plan.empty()) {
        WriteLog(LOG_WARNING, "%s - STATUS_UPDATE_COMPARE_XML - Action List Is Null", prefix);
        m_result = 1;
        return;
    }
    // Status and index change before the first Start, so that action's events reach
    // OnActionPercent and OnActionCompleted with index 0.
    m_status = STATUS_UPDATE_ACTIONS;
    m_actionIndex = 0;
    StartPlanEntry(prefix, true);
}

void CUpdateManager::StartPlanEntry(const char* prefix, bool fromCompare) {
    // fromCompare only labels the log line with the stage that started the first action.
    const char* stage = fromCompare ? "STATUS_UPDATE_COMPARE_XML" : StageName(m_status);
    CActionBase* action = m_plan[m_actionIndex];
    // A null entry fails the run at once, since no event could ever arrive for it.
    if (action == nullptr) {
        WriteLog(LOG_ERROR, "%s - %s - Action %u Is Null", prefix, stage, m_actionIndex);
        m_result = -1;
        return;
    }
    WriteLog(LOG_DEBUG, "%s - %s - Action Start : %s", prefix, stage, action->GetName().c_str());
    if (action->Start() != 0) {
        // No completion would ever come for an action that refused to start.
        WriteLog(LOG_ERROR, "%s - %s - Action %u refused to start", prefix, stage, m_actionIndex);
        m_result = -1;
    }
}

void CUpdateManager::OnActionPercent(const char* prefix) {
    const int32_t count = static_cast<int32_t>(m_plan.size());
    WriteLog(LOG_DEBUG,
             "%s - STATUS_UPDATE_ACTIONS - MSG_EVE_SELF_ACTION_PERCENT,  %u/%d, percent = %d",
             prefix, m_actionIndex, count, m_event.value);
    // The event's kind, the action index and the action's own percent are combined into the bar's
    // overall value.
    PanelkitSetProcess(
        m_progressWindow.GetHandle(),
        GetOverallPercent(count, m_event.kind, static_cast<int32_t>(m_actionIndex), m_event.value));
}

void CUpdateManager::OnActionCompleted(const char* prefix) {
    const int32_t count = static_cast<int32_t>(m_plan.size());
    const PanelkitHandle bar = m_progressWindow.GetHandle();
    PanelkitSetProcess(
        bar, GetOverallPercent(count, m_event.kind, static_cast<int32_t>(m_actionIndex), 100));
    WriteLog(LOG_DEBUG, "%s - STATUS_UPDATE_ACTIONS - MSG_EVE_SELF_ACTION_COMPLETED %u/%d", prefix,
             m_actionIndex, count);
    const bool succeeded = m_event.value == 0;
    if (!succeeded) {
        PanelkitSetProcess(bar, 100);
        m_result = -1;
        // The index is checked against the plan size so that the log line never reads past the end
        // of the plan.
        CActionBase* failed = m_actionIndex < m_plan.size() ? m_plan[m_actionIndex] : nullptr;
        if (failed != nullptr) {
            WriteLog(LOG_ERROR, "%s - STATUS_UPDATE_ACTIONS - Action completed But Not OK! %s",
                     prefix, failed->GetName().c_str());
        } else {
            WriteLog(LOG_ERROR, "%s - STATUS_UPDATE_ACTIONS - Action completed But Not OK!",
                     prefix);
        }
    }
    ++m_actionIndex;
    // After a failure the next action is not started, and m_result -1 already ends the loop. e.g.
    // in a plan of 3 where index 1 fails, the index becomes 2, nothing starts and the loop ends.
    if (m_actionIndex < m_plan.size()) {
        if (succeeded) {
            StartPlanEntry(prefix, false);
        }
        return;
    }
    // The last completion fills the bar. Only a successful last action sets m_result 1; a failed
    // one has already set -1.
    PanelkitSetProcess(bar, 100);
    if (succeeded) {
        WriteLog(LOG_WARNING, "%s - STATUS_UPDATE_ACTIONS - Action List Done", prefix);
        m_result = 1;
    } else {
        WriteLog(LOG_WARNING, "%s - STATUS_UPDATE_ACTIONS - Action List Done Not Not OK!", prefix);
    }
}

void CUpdateManager::AskCancel() {
    SetMessageDialog(TEXT_ASK_CANCEL);
    PanelkitSetCancelVisible(m_messageWindow.GetHandle(), 1);
    // The question waits for an answer. Any non-zero answer (Cancel, or -1 when the dialog is
    // missing) keeps the update running.
    if (m_messageWindow.ShowWindow(0) != 0) {
        return;
    }
    PanelkitSetMessage(m_progressWindow.GetHandle(), Text(TEXT_CANCELLING).c_str());
    PanelkitSetCancelVisible(m_progressWindow.GetHandle(), 0);
    // m_quit makes RunEventLoop leave once this dispatch returns.
    StopActions();
    m_quit = 1;
}

void CUpdateManager::StopActions() {
    // Only the current and later entries are touched, because earlier ones have already completed.
    // All of them are disabled in one pass before any is stopped.
    for (size_t i = m_actionIndex; i < m_plan.size(); ++i) {
        if (m_plan[i] != nullptr) {
            m_plan[i]->SetEnabled(false);
        }
    }
    for (size_t i = m_actionIndex; i < m_plan.size(); ++i) {
        if (m_plan[i] != nullptr) {
            m_plan[i]->Stop();
        }
    }
}

void CUpdateManager::SettleStage() {
    // Let every action of the stage end, so none sends later.
    for (CActionBase* action : m_plan) {
        // WaitDone(0) tests without waiting. An action still running is stopped and then given up
        // to 60000 ms to finish.
        if (action != nullptr && !action->WaitDone(0)) {
            action->Stop();
            action->WaitDone(kActionSettleMs);
        }
    }
    // A comparison still running sends its event 5 last: wait for it.
    CEventQueue& queue = CEventQueue::GetInstance();
    // Only a cancel during the comparison can leave it running. Messages are dropped until its
    // completion arrives, the 30000 ms deadline passes, or Receive returns non-zero.
    if (m_status == STATUS_UPDATE_COMPARE_XML && m_quit != 0) {
        const uint64_t deadline = plat::GetTickCount64() + kCompareSettleMs;
        QueueMsg msg{};
        while (plat::GetTickCount64() < deadline && queue.Receive(&msg) == 0 &&
               msg.event != MSG_EVE_SELF_XML_COMPARE_COMPLETED) {
        }
    }
    // Everything now in the queue belongs to the ended stage: drop it up to
    // a fence of our own.
    QueueMsg fence{};
    fence.event = MSG_EVE_STAGE_FENCE;
    // Each time sending the fence returns 1, one queued message is dropped and the send is tried
    // again; a failed receive ends the retries.
    while (queue.TrySend(fence, 0) == 1) {
        QueueMsg dropped{};
        if (queue.Receive(&dropped) != 0) {
            break;
        }
    }
    QueueMsg msg{};
    // Drains up to and including the fence; messages posted after the fence stay in the queue for
    // the next stage.
    while (queue.Receive(&msg) == 0 && msg.event != MSG_EVE_STAGE_FENCE) {
    }
    // The next stage starts from an empty plan and from STATUS_NONE, where any stray event is
    // ignored.
    m_plan.clear();
    m_status = STATUS_NONE;
}
