#include "mlsv/media/disk_media_finder.h"

#include <utility>

CDiskMediaFinder::CDiskMediaFinder(IMediaFinderOwner* owner) : m_pOwner(owner), m_AddThread(this) {
    m_AddThread.StartThread(nullptr);
}

CDiskMediaFinder::~CDiskMediaFinder() {
    m_AddThread.RequestExit();
    m_AddThread.StopThreadAndWait(nullptr, 100);
    // A scan whose end the window never handled: stop it and free it here.
    CDiskMediaFinderThread* scan = nullptr;
    {
        CCritSectionLock lock(&m_FinderLock);
        scan = std::exchange(m_pScanThread, nullptr);
        m_bScanning = FALSE;
    }
    if (scan != nullptr) {
        scan->SetStopCode(kScanStopWindowClosing);
        scan->RequestExit();
        scan->StopThreadAndWait(nullptr, 100);
        delete scan;
    }
}

BOOL CDiskMediaFinder::StartScan(const char16_t* folder) {
    if (IsScanning()) {
        return TRUE;
    }
    CCritSectionLock lock(&m_FinderLock);
    if (m_pScanThread != nullptr) {
        return TRUE;  // ended, but the window has not handled its end yet
    }
    m_pScanThread = new CDiskMediaFinderThread(this, folder != nullptr ? folder : u"");
    m_bScanning = TRUE;
    // Shown before the thread starts: otherwise its first folder text can
    // reach the bar first and be covered by this one.
    if (m_pOwner != nullptr) {
        m_pOwner->PostInfoBarText(u"正在扫描...");
    }
    m_pScanThread->StartThread(u"DiskMediaScanThread");
    return TRUE;
}

int CDiskMediaFinder::StopScan(int32_t code) {
    CCritSectionLock lock(&m_FinderLock);
    if (!m_bScanning || m_pScanThread == nullptr) {
        return 0;
    }
    m_pScanThread->SetStopCode(code);
    m_pScanThread->RequestExit();
    if (code == kScanStopWindowClosing) {
        return m_pScanThread->StopThread(nullptr, 100);
    }
    return 0;
}

BOOL CDiskMediaFinder::IsScanning() {
    CCritSectionLock lock(&m_FinderLock);
    return m_bScanning;
}

void CDiskMediaFinder::SetScanning(BOOL scanning) {
    CCritSectionLock lock(&m_FinderLock);
    m_bScanning = scanning;
}

int32_t CDiskMediaFinder::EndScan() {
    CDiskMediaFinderThread* scan = nullptr;
    {
        CCritSectionLock lock(&m_FinderLock);
        scan = std::exchange(m_pScanThread, nullptr);
    }
    int32_t code = -1;
    if (scan != nullptr) {
        // The thread posted its end as its last step; wait for it to leave.
        scan->StopThread(nullptr, 0);
        code = scan->GetStopCode();
        delete scan;
    }
    SetScanning(FALSE);
    return code;
}
