/*
 * Sets up the updater and its two dialogs, runs the dialog loop on the main thread while a
 * detached manager thread drives the update, and supplies the helpers that thread uses to download
 * the descriptor, start the comparison, show dialogs, hand over to the restart helper and end the
 * process. Init must run before Run: it creates the event queue, reads the configuration and
 * creates both dialogs. The dialog loop and the manager thread share g_dialogLoopRunning, so the
 * loop is entered at most once and stopped at most once, whichever of Stop or the destructor comes
 * first.
 */
#include "update_manager.h"

#include <atomic>

#include "common/app_path.h"
#include "common/charset.h"
#include "common/language_table.h"
#include "common/log.h"
#include "common/process_helpers.h"
#include "manager_states.h"
#include "osd/panelkit.h"
#include "overall_percent.h"
#include "platform/files.h"
#include "platform/process.h"
#include "updater/action_download.h"
#include "updater/update_config.h"
#include "updater/update_xml_compare.h"

namespace {

constexpr const char* kQueueName = "autoupdate_queue";
constexpr const char* kWindowName = "AutoUpdate For Vextora";
constexpr const char* kRestartHelper = "Relauncher.exe";

// Set while the dialog loop runs on the main thread.
std::atomic<bool> g_dialogLoopRunning{false};

// Converts a UTF-8 path to the local charset, the form in which paths are given to the file-system
// calls below.
CTextString ToLocal(const CTextString& utf8) {
    CTextString local;
    Utf8ToLocal(utf8, GetLocalCharsetName(), local);
    return local;
}

// Joins the application folder, its separator and a file name, e.g. the folder followed by
// "Relauncher.exe".
CTextString AppFile(const char* name) {
    CAppPath& paths = CAppPath::GetInstance();
    return paths.GetAppPath() + paths.GetSeparator() + name;
}

// exchange(false) lets only the first caller stop the loop; a second call, or a call made when the
// loop never ran, does nothing.
void StopDialogLoop() {
    if (g_dialogLoopRunning.exchange(false)) {
        PanelkitMessageLoopStop();
    }
}

}  // namespace

CUpdateManager& CUpdateManager::GetInstance() {
    // Allocated once and never deleted, so the destructor does not run at process exit.
    static CUpdateManager* manager = new CUpdateManager();  // lives until the process ends
    return *manager;
}

CUpdateManager::~CUpdateManager() {
    CEventQueue::GetInstance().Remove();
    StopDialogLoop();
    m_status = STATUS_NONE;
}

int32_t CUpdateManager::Init(const CTextString& configPath, int32_t mode) {
    WriteLog(LOG_DEBUG, "CUpdateManager::Init - Start ... gbkUpdatecfgXmlPath = %s, mode = %d",
             configPath.c_str(), mode);
    m_configPath = configPath;
    m_mode = mode;
    m_status = STATUS_NONE;

    // The queue comes first because every later stage and the progress dialog's Cancel click post
    // to it.
    CEventQueue& queue = CEventQueue::GetInstance();
    queue.SetName(kQueueName);
    if (queue.Create() != 0) {
        // Without a queue no event would ever reach the manager thread.
        WriteLog(LOG_ERROR, "CUpdateManager::Init - Create event queue %s failed", kQueueName);
        return -1;
    }

    CUpdateConfig& config = CUpdateConfig::GetInstance();
    if (config.Init(configPath) != 0) {
        return -1;
    }
    // The configured log level applies to every log line from here on.
    g_logThreshold = config.GetLogLevel();

    CAppPath& paths = CAppPath::GetInstance();
    const CTextString sep = paths.GetSeparator();
    const CTextString language = config.GetLanguage();
    // Both paths depend on the configured language, e.g.
    // <app>/language/autoupdate/<language>/strings.xml and <app>/media/autoupdate/<language>/.
    const CTextString languageFile = paths.GetAppPath() + sep + "language" + sep + "autoupdate" +
                                     sep + language + sep + "strings.xml";
    const CTextString skinFolder =
        paths.GetAppPath() + sep + "media" + sep + "autoupdate" + sep + language + sep;
    // The library is set up before either dialog is created, and the same strings file feeds the
    // language table that Text() reads.
    CUpdateOSDWindow::Init(languageFile, skinFolder, kWindowName);
    m_progressWindow.Create();
    m_messageWindow.Create();
    CLanguageTable::GetInstance().Load(languageFile);

    WriteLog(LOG_DEBUG, "CUpdateManager::Init - Over");
    return 0;
}

int32_t CUpdateManager::Run() {
    // The manager thread only posts to the dialogs; the dialog loop itself has to run on this
    // thread.
    m_managerThread = std::thread(&CUpdateManager::Process, this);
    m_managerThread.detach();  // never joined: it ends the process
    // The flag is set before the loop starts so that StopDialogLoop on the manager thread can end
    // it; the loop is entered only if the flag was clear.
    if (!g_dialogLoopRunning.exchange(true)) {
        PanelkitMessageLoop();
    }
    // Reached only after the loop has ended, which keeps Close on the loop's thread.
    CEventQueue::GetInstance().Remove();
    m_progressWindow.Close();
    m_messageWindow.Close();
    return 0;
}

int32_t CUpdateManager::ClearCache() {
    const CTextString cache = ToLocal(CAppPath::GetInstance().GetCachePath());
    std::error_code ec;
    // A removal that reports an error still counts as success when the folder is gone afterwards;
    // only a folder that remains is a failure.
    if (plat::fs::RemoveAll(cache, &ec) < 0 && plat::fs::Exists(cache)) {
        WriteLog(LOG_ERROR, "CUpdateManager::ClearCache - remove %s failed: %s", cache.c_str(),
                 ec.message().c_str());
        return -1;
    }
    return 0;
}

void CUpdateManager::StartDescriptorDownload(const CTextString& name) {
    // One file pair with only its second member, the descriptor name, set. The plan becomes this
    // single download, so the completion that arrives at index 0 is the descriptor's.
    std::vector<FilePair> files(1);
    files[0].second = name;
    m_descriptorAction = new CActionDownLoad(CUpdateConfig::GetInstance().GetUpdateServer(),
                                             CAppPath::GetInstance().GetCachePath(), files);
    m_plan.assign(1, m_descriptorAction);
    // The stage is set before Start so that the completion event is dispatched in the download
    // stage.
    m_status = STATUS_UPDATE_DOWNLOAD_UPDATE_XML;
    m_descriptorAction->Start();
}

void CUpdateManager::StartCompare(const CTextString& name) {
    CAppPath& paths = CAppPath::GetInstance();
    CUpdateXMLCompare& compare = CUpdateXMLCompare::GetInstance();
    // The installed descriptor in the application folder is compared with the downloaded one in
    // the cache, both given in the local charset.
    compare.SetXmlPaths(ToLocal(paths.GetAppPath() + paths.GetSeparator() + name),
                        ToLocal(paths.GetCachePath() + paths.GetSeparator() + name));
    m_status = STATUS_UPDATE_COMPARE_XML;
    compare.Start();
}

void CUpdateManager::ShowProgressWindow() {
    m_messageWindow.HideWindow();
    PanelkitSetTitle(m_progressWindow.GetHandle(), Text(TEXT_TITLE).c_str());
    PanelkitSetMessage(m_progressWindow.GetHandle(), Text(TEXT_UPDATING).c_str());
    m_progressWindow.ShowWindow(1);
}

int32_t CUpdateManager::ProcessDownloadUpdateExeOver() {
    CAppPath& paths = CAppPath::GetInstance();
    // e.g. "<app>/Relauncher.exe" -program <exe name> -config "<config path>".
    const CTextString command = "\"" + AppFile(kRestartHelper) + "\" -program " +
                                paths.GetExeName() + " -config \"" + m_configPath + "\"";
    WriteLog(LOG_DEBUG, "CUpdateManager::ProcessDownloadUpdateExeOver - OK, run program = %s",
             command.c_str());
    // The log is closed before the helper is started.
    CloseLog();
    m_helperPid = StartProgram(command);
    // StartProgram gives the helper's process id; 0 means it did not start. WaitForRestartHelper
    // later polls this id.
    return m_helperPid != 0 ? 0 : -1;
}

void CUpdateManager::Stop() {
    const CTextString appName = CUpdateConfig::GetInstance().GetAppName();
    // With no host configured, the run simply ends.
    if (appName.empty()) {
        WriteLog(LOG_DEBUG, "CUpdateManager::Stop - Run Program appname is empty");
    } else {
        const CTextString hostPath = AppFile(appName.c_str());
        const CTextString command = "\"" + hostPath + "\"";
        WriteLog(LOG_DEBUG, "CUpdateManager::Stop - Run Program %s", command.c_str());
        // The existence check uses the local-charset path. A missing host shows a message and
        // waits for OK before the process ends.
        if (plat::fs::Exists(ToLocal(hostPath))) {
            RunProgram(command);
        } else {
            WriteLog(LOG_ERROR, "CUpdateManager::Stop - Run Program %s failed", command.c_str());
            SetMessageDialog(TEXT_HOST_MISSING);
            ShowFinalMessage();
        }
    }
    CloseLog();
    StopDialogLoop();
    plat::ExitProcess(0);  // tear-down: the queue is removed on the way out
}

int32_t CUpdateManager::GetOverallPercent(int32_t actionCount, int32_t kind, int32_t index,
                                          int32_t percent) const {
    return ComputeOverallPercent(actionCount, kind, index, percent);
}

const CTextString& CUpdateManager::Text(int32_t id) const {
    return CLanguageTable::GetInstance().GetString(id);
}

void CUpdateManager::SetMessageDialog(int32_t messageId) {
    PanelkitSetTitle(m_messageWindow.GetHandle(), Text(TEXT_TITLE).c_str());
    PanelkitSetMessage(m_messageWindow.GetHandle(), Text(messageId).c_str());
}

void CUpdateManager::ShowFinalMessage() {
    // Only OK is shown, and ShowWindow(0) blocks this thread until the user answers.
    PanelkitSetCancelVisible(m_messageWindow.GetHandle(), 0);
    PanelkitSetOKVisible(m_messageWindow.GetHandle(), 1);
    m_messageWindow.ShowWindow(0);
}
