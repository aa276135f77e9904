// The updater's controller: set-up, the manager thread's state machine over
// the event queue, the dialogs, the hand-over to the restart helper and the
// end of every run.
#pragma once

#include <cstdint>
#include <thread>
#include <vector>

#include "common/event_queue.h"
#include "common/text_string.h"
#include "update_osd_window.h"

class CActionBase;
class CActionDownLoad;

class CUpdateManager {
public:
    static CUpdateManager& GetInstance();
    virtual ~CUpdateManager();
    CUpdateManager(const CUpdateManager&) = delete;
    CUpdateManager& operator=(const CUpdateManager&) = delete;

    // Queue, configuration, log level, dialog library, dialogs and language
    // table. 0, or -1 when the configuration cannot be read or the event
    // queue cannot be created. Main thread, once.
    int32_t Init(const CTextString& configPath, int32_t mode);
    // Starts the manager thread and runs the dialog loop on this thread.
    int32_t Run();

    // The manager thread's body; every path ends in Stop().
    void Process();
    // The self-update stage; ends the run itself when the query fails.
    void ProcessCheckSelfUpdate();

    // Removes the cache folder; 0, or -1 when something in it stays.
    int32_t ClearCache();
    void StartDescriptorDownload(const CTextString& name);
    void StartCompare(const CTextString& name);
    void ShowProgressWindow();
    // Starts the restart helper; 0 when it was started, -1 otherwise.
    int32_t ProcessDownloadUpdateExeOver();
    // Starts the host, closes the log and ends the process with code 0.
    [[noreturn]] void Stop();

    int32_t GetOverallPercent(int32_t actionCount, int32_t kind, int32_t index,
                              int32_t percent) const;

private:
    friend struct UpdateManagerProbe;  // the queue-dispatch fuzz target
    CUpdateManager() = default;

    const CTextString& Text(int32_t id) const;
    void SetMessageDialog(int32_t messageId);
    // Shows the message dialog with only OK and waits for the answer.
    void ShowFinalMessage();
    // A cache that cannot be cleared ends the run as a failed update.
    [[noreturn]] void EndWithFailedUpdate();

    // The stage loop: one message at a time until the outcome is known.
    void RunEventLoop(const CTextString& descriptor, const char* prefix, uint32_t idleMs);
    void Dispatch(const CTextString& descriptor, const char* prefix);
    void OnDescriptorDownloaded(const CTextString& descriptor, const char* prefix);
    void OnCompareCompleted(const char* prefix);
    void OnActionPercent(const char* prefix);
    void OnActionCompleted(const char* prefix);
    void StartPlanEntry(const char* prefix, bool fromCompare);
    void AskCancel();
    void StopActions();
    // Lets the actions of an ended stage finish and drops what they left in
    // the queue, so the next stage never takes their events for its own.
    void SettleStage();
    // After the helper started: wait while it runs (it ends this process).
    void WaitForRestartHelper();

    int32_t m_mode = -1;
    std::vector<CActionBase*> m_plan;
    int32_t m_status = 255;
    CTextString m_configPath;
    uint32_t m_helperPid = 0;  // the restart helper this run started
    std::thread m_managerThread;
    COSDProgressWindow m_progressWindow;
    COSDMessageWindow m_messageWindow;
    QueueMsg m_event{};
    int32_t m_quit = 0;
    int32_t m_result = 0;
    uint32_t m_actionIndex = 0;
    CActionDownLoad* m_descriptorAction = nullptr;
};
