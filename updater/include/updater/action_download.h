// Fetches a list of files over HTTP(S), one after the other, into a save
// folder. A watchdog thread stops the action when no data has arrived for 81
// seconds (platform clock). Events carry the download kind (2).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "updater/action_base.h"

class CActionDownLoad : public CActionBase {
public:
    // Root address and save folder in UTF-8 (macros expanded); each entry is
    // (mode, path relative to both, "/" as separator).
    CActionDownLoad(const CTextString& downloadRoot, const CTextString& saveDir,
                    std::vector<FilePair> files);
    ~CActionDownLoad() override;

    int32_t Start() override;
    // Also sends event 7 with -1 (download kind) at once.
    int32_t Stop() override;

    // 0 when every entry was fetched, -1 otherwise.
    int32_t DownloadFiles();

    const std::vector<FilePair>& GetFiles() const { return m_files; }
    // Local charset; the save folder ends in "\".
    const CTextString& GetDownloadRoot() const { return m_downloadRoot; }
    const CTextString& GetSaveDir() const { return m_saveDir; }

protected:
    void Process() override;

private:
    struct Watch;

    // Stops the action after 81 s without received data.
    void Watchdog(const std::shared_ptr<Watch>& watch);
    // libcurl callbacks: the body of one transfer, and its progress.
    static size_t WriteData(char* data, size_t size, size_t count, void* target);
    static int OnProgress(void* self, int64_t total, int64_t now, int64_t, int64_t);
    // Ends the watch of the last Start.
    void StopWatching();
    // The reasons to refuse the whole list: a save folder outside the path
    // roots, or an entry that would leave it.
    bool PathsAllowed() const;

    std::vector<FilePair> m_files;
    CTextString m_saveDir;       // local charset, ends in "\"
    CTextString m_downloadRoot;  // local charset
    CTextString m_saveDirUtf8;   // as given, for the root check
    std::mutex m_watchLock;
    std::shared_ptr<Watch> m_watchThread;              // the watchdog of the last Start
    std::vector<std::shared_ptr<Watch>> m_allWatches;  // waited for on destruction
};
