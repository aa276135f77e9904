// CDiskMediaFinder: puts media files of the user's disks into the media
// tree's local media branch, on two threads of its own.
//
// - The add thread lives as long as the finder. It waits until the store
//   has loaded the local media and the playlists and the default playlist
//   has a node, asks once for that playlist's entries, and then adds the
//   files the window queues (added by the host or dropped on the control),
//   one per 10 ms, each also to the default playlist.
// - The scan thread ("DiskMediaScanThread") exists while a scan runs. It
//   walks one given folder, or the known media folders and then the fixed
//   disks that hang on no USB bus, last to first. When it ends it posts
//   WM_MTL_SCAN_FINISHED; the window's handler then calls EndScan.
//
// Threads: StartScan, StopScan, EndScan and QueuePath are the window's; the
// finder lock guards the scan thread and the scanning flag, the queue lock
// the add queue. Everything the threads hand the window goes through the
// owner (IMediaFinderOwner), which must outlive the finder.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "mls/threads/crit_section.h"
#include "mls/threads/thread_object.h"
#include "mlsv/media/media_finder_owner.h"
#include "platform/codepage.h"
#include "platform/win_types.h"

// Stop codes of a scan.
inline constexpr int32_t kScanStopByUser = 0;
inline constexpr int32_t kScanStopRemoveCategories = 1;
inline constexpr int32_t kScanStopWindowClosing = 3;

class CDiskMediaFinder {
public:
    class CDiskMediaAddThread : public CThreadObject {
    public:
        explicit CDiskMediaAddThread(CDiskMediaFinder* finder) : m_pFinder(finder) {}
        // Appends a file to the queue; a non-zero `play` plays it once added.
        void QueuePath(const plat::WString& path, int32_t play);

    protected:
        uint32_t ThreadWorkFunc() override;

    private:
        struct QueuedFile {
            plat::WString path;
            int32_t play = 0;
        };
        bool ReadyToAdd(IMediaFinderOwner* owner);
        void RequestDefaultPlaylist(IMediaFinderOwner* owner);

        CDiskMediaFinder* m_pFinder;
        std::vector<QueuedFile> m_Queue;
        CCritSection m_QueueLock;
    };

    class CDiskMediaFinderThread : public CThreadObject {
    public:
        CDiskMediaFinderThread(CDiskMediaFinder* finder, plat::WString folder)
            : m_pFinder(finder), m_strFolder(std::move(folder)) {}
        int32_t GetStopCode() const { return m_nStopCode.load(); }
        void SetStopCode(int32_t code) { m_nStopCode.store(code); }

        // Roots ("C:\") of the fixed disks on no USB bus, A to Z.
        static void GetLocalDrives(std::vector<plat::WString>& drives);

    protected:
        uint32_t ThreadWorkFunc() override;
        void OnThreadExit() override;

    private:
        void ScanOneFolder(IMediaFinderOwner* owner);
        void ScanEverything(IMediaFinderOwner* owner);

        CDiskMediaFinder* m_pFinder;
        std::atomic<int32_t> m_nStopCode{kScanStopByUser};
        plat::WString m_strFolder;  // empty: a full scan
    };

    // Starts the add thread at once.
    explicit CDiskMediaFinder(IMediaFinderOwner* owner);
    // Stops the add thread (100 ms) and any scan thread still held.
    virtual ~CDiskMediaFinder();
    CDiskMediaFinder(const CDiskMediaFinder&) = delete;
    CDiskMediaFinder& operator=(const CDiskMediaFinder&) = delete;

    // Starts a scan of `folder`, or a full scan for null or empty; TRUE also
    // when a scan runs already (it is never replaced).
    BOOL StartScan(const char16_t* folder);
    // Hands a running scan a stop code; for code 3 waits at most 100 ms for
    // it and returns whether it ended, else returns 0 at once.
    int StopScan(int32_t code);
    BOOL IsScanning();
    void SetScanning(BOOL scanning);
    // The window's end of a scan: waits for the ended thread, deletes it,
    // clears the scanning flag and returns the stop code it was given (-1
    // when no scan thread was held).
    int32_t EndScan();

    CDiskMediaAddThread& GetAddThread() { return m_AddThread; }
    IMediaFinderOwner* GetOwner() const { return m_pOwner; }
    // The pause of the walks' scanners (1 ms; benchmarks set 0).
    void SetScanPauseMs(uint32_t pauseMs) { m_ScanPauseMs = pauseMs; }
    uint32_t GetScanPauseMs() const { return m_ScanPauseMs.load(); }

private:
    IMediaFinderOwner* m_pOwner;
    CDiskMediaFinderThread* m_pScanThread = nullptr;
    CCritSection m_FinderLock;
    CDiskMediaAddThread m_AddThread;
    BOOL m_bScanning = FALSE;
    std::atomic<uint32_t> m_ScanPauseMs{1};
};
