/*
 * Downloads a list of files with libcurl, one entry at a time on the worker, from a root address
 * into a save folder. Each Start also starts a detached watchdog thread. WriteData resets the
 * shared stall counter on every block; if no data arrives for roughly 80 seconds, the watchdog
 * calls Stop. Totals and the last percentage live in file-level atomics because the libcurl
 * callbacks are plain functions. A failed transfer is retried up to three times per entry, while a
 * non-200 reply fails the whole action at once.
 */
#include "updater/action_download.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <thread>

#include "common/log.h"
#include "curl_setup.h"
#include "feedback_report.h"
#include "local_text.h"
#include "path_guard.h"
#include "platform/files.h"
#include "platform/sync.h"
#include "updater/update_events.h"

namespace {

constexpr const char* kFailureReport =
    "type=func&func=update&act=yse&code=launch_failed&reason=download_error";
// Seconds without received data before the watchdog stops the download.
constexpr int32_t kStallSeconds = 80;
constexpr int32_t kAttemptsPerEntry = 3;
constexpr uint32_t kRetryPauseMs = 3000;
constexpr long kReceiveBufferBytes = 512L * 1024;

// Shared by every download; only one runs at a time.
std::atomic<int32_t> g_fileTotal{0};
std::atomic<int32_t> g_fileDone{0};
std::atomic<int32_t> g_lastPercent{0};
// Watchdog counts this down once a second and WriteData resets it; a value below zero means the
// transfer has stalled.
std::atomic<int32_t> g_stallCounter{0};

// One transfer's destination, handed to the write callback.
struct DownloadTarget {
    CTextString path;  // local charset
    // WriteData opens the file on the first block of data, so a request that gets no data opens
    // nothing here.
    FILE* file = nullptr;
};

// "%" first, so escapes already in a path are escaped again, as the server
// side expects them.
void EscapeAddress(CTextString& address) {
    // The search starts at index 1, so a path whose only '%' is its first character is left
    // unescaped.
    if (address.find('%', 1) != std::string::npos) {
        address.Replace("%", "%25");
    }
    if (address.find(' ', 1) != std::string::npos) {
        address.Replace(" ", "%20");
    }
    if (address.find('#', 1) != std::string::npos) {
        address.Replace("#", "%23");
    }
}

bool EnsureParentFolder(const CTextString& path) {
    const size_t cut = path.find_last_of("/\\");
    // With no separator, or only a leading one, there is no parent to create, so this counts as
    // success.
    if (cut == std::string::npos || cut == 0) {
        return true;
    }
    const CTextString parent(path.substr(0, cut));
    return plat::fs::IsDirectory(parent) || plat::fs::CreateDirectories(parent);
}

}  // namespace

struct CActionDownLoad::Watch {
    // StopWatching or a newer Start clears this; the watchdog loop leaves when it reads 0.
    std::atomic<int32_t> watching{1};
    plat::Event wake;  // set when watching ends, so the watchdog leaves at once
    // The watchdog thread sets this after Watchdog returns; the destructor waits on it for every
    // watch ever started.
    plat::Event done;
};

CActionDownLoad::CActionDownLoad(const CTextString& downloadRoot, const CTextString& saveDir,
                                 std::vector<FilePair> files)
    : CActionBase("download"),
      m_files(std::move(files)),
      m_saveDir(ToLocal(saveDir) + "\\"),
      m_downloadRoot(ToLocal(downloadRoot)),
      m_saveDirUtf8(saveDir) {}

CActionDownLoad::~CActionDownLoad() {
    // StopWatching comes first, so the watchdog leaves instead of calling Stop on an object being
    // destroyed. The watches are copied under the lock and waited on unlocked, because a watchdog
    // still inside Stop takes m_watchLock through StopWatching.
    StopWatching();
    ShutDown();
    std::vector<std::shared_ptr<Watch>> watches;
    {
        std::lock_guard<std::mutex> lock(m_watchLock);
        watches = m_allWatches;
    }
    for (const auto& watch : watches) {
        watch->done.Wait(plat::kInfinite);
    }
}

int32_t CActionDownLoad::Start() {
    if (CActionBase::Start() != 0) {
        return -1;
    }
    auto watch = std::make_shared<Watch>();
    {
        std::lock_guard<std::mutex> lock(m_watchLock);
        // A watch left by an earlier run is told to quit, so only one watchdog counts
        // g_stallCounter.
        if (m_watchThread) {
            m_watchThread->watching = 0;
            m_watchThread->wake.Set();
        }
        m_watchThread = watch;
        // The destructor waits on each entry of m_allWatches; the list grows by one on every
        // Start.
        m_allWatches.push_back(watch);
    }
    try {
        std::thread([this, watch] {
            Watchdog(watch);
            watch->done.Set();
        }).detach();
    } catch (const std::exception&) {
        // Setting done here keeps the destructor from waiting on a thread that never ran.
        watch->done.Set();  // the download runs on without a watchdog
    }
    return 0;
}

int32_t CActionDownLoad::Stop() {
    StopWatching();
    m_stop = 1;
    // Listeners get this error completion before the wait below, whatever the worker sends when
    // its Process ends.
    SendEvent(MSG_EVE_SELF_ACTION_COMPLETED, EVENT_VALUE_ERROR, EVENT_KIND_DOWNLOAD);
    return WaitForWorker();
}

void CActionDownLoad::StopWatching() {
    std::lock_guard<std::mutex> lock(m_watchLock);
    if (m_watchThread) {
        m_watchThread->watching = 0;
        m_watchThread->wake.Set();
    }
}

void CActionDownLoad::Watchdog(const std::shared_ptr<Watch>& watch) {
    // The counter is reset at each watchdog start, so a stall from an earlier run does not carry
    // over.
    g_stallCounter = kStallSeconds;
    while (watch->watching != 0) {
        // Starting at 80 and dropping by one a second, the counter reaches -1 after about 81
        // seconds without a WriteData call. Stop then runs on the watchdog's own thread.
        if (g_stallCounter < 0) {
            Stop();
            return;
        }
        watch->wake.Wait(1000);
        // This check follows the wait, so a wake from StopWatching ends the loop without one more
        // decrement.
        if (watch->watching == 0) {
            return;
        }
        --g_stallCounter;
    }
}

void CActionDownLoad::Process() {
    m_idle = 0;
    Pause(100);
    int32_t result = -1;
    try {
        result = DownloadFiles();
    } catch (const std::exception& e) {
        WriteLog(LOG_ERROR, "CActionDownLoad::Process - Exception = %s", e.what());
        result = -1;
    }
    if (result == 0) {
        WriteLog(LOG_DEBUG, "CActionDownLoad::Process - MSG_EVE_SELF_ACTION_COMPLETED OK");
        SendFeedbackReport(REPORT_ACTION_SUCCESS);
    } else {
        WriteLog(LOG_DEBUG, "CActionDownLoad::Process - MSG_EVE_SELF_ACTION_COMPLETED ERROR");
        SendFeedbackReport(kFailureReport);
    }
    SendEvent(MSG_EVE_SELF_ACTION_COMPLETED, result == 0 ? EVENT_VALUE_OK : EVENT_VALUE_ERROR,
              EVENT_KIND_DOWNLOAD);
    // This ends the watchdog, so it cannot time out and call Stop after the download is over.
    StopWatching();
    m_idle = 1;
}

bool CActionDownLoad::PathsAllowed() const {
    // The save folder is checked as a full path, and entries only as relative paths, since each
    // entry is appended to the save folder and to the download root.
    if (!IsAllowedDescriptorPath(m_saveDirUtf8)) {
        WriteLog(LOG_ERROR, "CActionDownLoad::Process - Refused path outside its root = %s",
                 m_saveDirUtf8.c_str());
        return false;
    }
    for (const FilePair& entry : m_files) {
        if (!IsAllowedRelativePath(entry.second)) {
            WriteLog(LOG_ERROR, "CActionDownLoad::Process - Refused path outside its root = %s",
                     entry.second.c_str());
            return false;
        }
    }
    return true;
}

int32_t CActionDownLoad::DownloadFiles() {
    if (!PathsAllowed() || !EnsureCurlReady()) {
        return -1;
    }
    // One easy handle serves every entry; its options are set again on each pass, and the
    // unique_ptr cleans it up on every return.
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        return -1;
    }
    // These feed OnProgress: entries in total and entries finished.
    g_fileTotal = static_cast<int32_t>(m_files.size());
    g_fileDone = 0;
    int32_t attempts = 0;
    // i advances only after a success, so a retry uses the same entry again.
    for (size_t i = 0; i < m_files.size();) {
        if (m_stop != 0) {
            return -1;
        }
        const FilePair& entry = m_files[i];
        CTextString address = m_downloadRoot + entry.second;
        // The entry is UTF-8 and the folder already local: convert the entry alone.
        CTextString localPath = m_saveDir + ToLocal(entry.second);
        // Forward slashes in the entry become backslashes, the separator m_saveDir ends with.
        localPath.Replace('/', '\\');
        WriteLog(LOG_DEBUG, "CActionDownLoad::Process - Start Loadfile = %s", address.c_str());
        // The address is escaped after the log line, so the log shows it unescaped.
        EscapeAddress(address);

        // target lives in this frame through curl_easy_perform, the only time WriteData reaches
        // it.
        DownloadTarget target{localPath, nullptr};
        CURL* handle = curl.get();
        curl_easy_setopt(handle, CURLOPT_URL, address.c_str());
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &CActionDownLoad::WriteData);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &target);
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &CActionDownLoad::OnProgress);
        curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this);
        // Large reads from the socket: far fewer system calls and writes than
        // libcurl's 16 KiB default, memory still flat.
        curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
        ApplyCommonOptions(handle);
        const CURLcode performed = curl_easy_perform(handle);

        long status = 0;
        // The status is checked only for a finished transfer; any reply other than 200 removes
        // what was written and fails the action without a retry.
        if (performed == CURLE_OK) {
            curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
            if (status != 200) {
                if (target.file != nullptr) {
                    std::fclose(target.file);
                    plat::fs::Remove(localPath);
                }
                WriteLog(LOG_DEBUG,
                         "CActionDownLoad::Process - Download error ! [%s] is not exsit!",
                         entry.second.c_str());
                return -1;
            }
        }
        // Close what was written; a transfer without data still leaves its file.
        if (target.file != nullptr) {
            std::fclose(target.file);
        } else if (!localPath.empty()) {
            // No data arrived (an empty file, or a transfer that failed first), so an empty file
            // is made in its place; a failed transfer is then retried below.
            EnsureParentFolder(localPath);
            if (FILE* empty = plat::fs::Open(localPath, "wb")) {
                std::fclose(empty);
            }
        }
        if (performed != CURLE_OK) {
            // attempts counts failures of the current entry: the third failed perform ends the
            // action, while shutdown ends it after any failure.
            if (++attempts >= kAttemptsPerEntry || IsShuttingDown()) {
                return -1;
            }
            Pause(kRetryPauseMs);
            continue;  // the same entry again
        }
        // Mode "exe", in any case, makes the saved file executable.
        if (entry.first.EqualsNoCase("exe")) {
            WriteLog(LOG_DEBUG,
                     "CActionDownLoad::Process - Download success ! At Linux we need chmod to "
                     "Executable !");
            plat::fs::SetExecutable(localPath);
        }
        ++g_fileDone;
        // This reset gives the next entry its own three attempts.
        attempts = 0;
        ++i;
    }
    return 0;
}

size_t CActionDownLoad::WriteData(char* data, size_t size, size_t count, void* userData) {
    auto* target = static_cast<DownloadTarget*>(userData);
    // libcurl passes size as 1, so bytes is the block length.
    const size_t bytes = size * count;
    if (target->file == nullptr) {
        EnsureParentFolder(target->path);
        target->file = plat::fs::Open(target->path, "wb");
        if (target->file == nullptr) {
            // libcurl treats any return other than the byte count as a write error; for a
            // zero-length call, 1 differs from 0.
            return bytes == 0 ? 1 : 0;  // anything but `bytes` fails the transfer
        }
    }
    g_stallCounter = kStallSeconds;
    // A short fwrite returns fewer bytes, which libcurl also treats as a failure.
    return std::fwrite(data, 1, bytes, target->file);
}

int CActionDownLoad::OnProgress(void* self, int64_t total, int64_t now, int64_t, int64_t) {
    auto* action = static_cast<CActionDownLoad*>(self);
    if (action->IsShuttingDown()) {
        return 1;  // the action is being destroyed: abort the transfer
    }
    const int32_t fileTotal = g_fileTotal;
    const int32_t fileDone = g_fileDone;
    // total is 0 while the size is not yet known. fileDone >= fileTotal also covers an empty list,
    // so neither division below sees a zero.
    if (total == 0 || fileDone >= fileTotal) {
        return 0;
    }
    const int32_t filePercent = static_cast<int32_t>(100 * now / total);
    // With 4 files, 1 done and the second half received: 100*1/4 = 25, 50/4 = 12, so 37 is sent.
    const int32_t percent = 100 * fileDone / fileTotal + filePercent / fileTotal;
    if (percent == g_lastPercent) {
        return 0;
    }
    g_lastPercent = percent;
    SendEvent(MSG_EVE_SELF_ACTION_PERCENT, percent, EVENT_KIND_DOWNLOAD);
    WriteLog(LOG_DEBUG, "==Total:%d, current:%d  ==dl progress %d\n", fileTotal, fileDone + 1,
             percent);
    return 0;
}
