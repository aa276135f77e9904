// CDiskMediaScanner: the per-walk working object of the local media finder.
// It holds the exclusion lists (system, temporary and data folders, and
// words that mark adult content), walks folders, decides for each file
// whether it joins the library, and classifies what it adds (category and
// display title).
//
// Each walk makes its own scanner, so the lists are read anew every time
// (the Windows folder, TMP, TEMP and the data folder). A scanner is used by
// one thread; the owner's maps and the folder list are shared through the
// owner's locks.
#pragma once

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "mlr/store_records.h"
#include "mlsv/media/media_finder_owner.h"
#include "platform/codepage.h"
#include "platform/win_types.h"

class CDiskMediaFinder;
class CThreadObject;

class CDiskMediaScanner {
public:
    // `finder` is set only for the drive walk of a full scan: folders that
    // the known media folders cover are then not entered again.
    CDiskMediaScanner(IMediaFinderOwner* owner, CDiskMediaFinder* finder);

    // One file into the library: TRUE when it was added or is known already.
    BOOL AddMediaFile(const plat::WString& path);
    // Walks a folder (see the source for the three passes). The counters are
    // shared with the caller; `thread` (may be null) is polled for its exit
    // request. FALSE when the folder is missing or the walk was stopped.
    BOOL ScanFolder(const plat::WString& folder, int32_t& depth, int32_t& found,
                    CThreadObject* thread, BOOL addFiles);
    // True when the lower-cased path holds an excluded folder or a
    // sensitive word anywhere.
    BOOL IsExcludedPath(const plat::WString& path) const;

    // Gives a new record its category, display title and pinyin key.
    void ClassifyMedia(tagLocalMedia* record);
    static BOOL IsNoiseTag(const plat::WString& text);
    // SimplifyText, then the default category name when nothing is left.
    static void NormalizeCategory(plat::WString& text);
    // Removes punctuation and maps traditional characters to simplified ones.
    static void SimplifyText(plat::WString& text);

    // Folders `earlier` walked count as walked here too (one scan, two walks).
    void TakeVisitedFolders(CDiskMediaScanner& earlier) {
        m_VisitedFolders = std::move(earlier.m_VisitedFolders);
    }

    // The pause after each entry a walk handles (1 ms, so a scan stays in
    // the background); benchmarks set 0.
    void SetPauseMs(uint32_t pauseMs) { m_PauseMs = pauseMs; }

    const std::vector<plat::WString>& GetExcludedFolders() const { return m_ExcludedFolders; }

private:
    struct SubFolder {
        plat::WString path;       // as spelled on disk
        plat::WString lowerPath;  // the key compared
        int32_t added = 0;
    };
    enum class EntryKind { File, Folder, Skipped };
    // A folder or link entry: a folder to walk (links followed, each folder
    // once when `needIdentity`), a file, or nothing (dangling, seen before).
    EntryKind KindOf(const plat::WString& path, uint32_t attributes, bool needIdentity);
    BOOL WalkFolder(const plat::WString& folder, int32_t& depth, int32_t& found,
                    CThreadObject* thread, BOOL addFiles);
    // What the walk knows of the folder a file lies in: its lower-cased path
    // with the final backslash, and that no excluded text lies within it.
    struct FolderContext {
        plat::WString lowerPrefix;
        bool clean = false;
    };

    void InitSensitiveWords();
    void InitExcludedFolders();
    BOOL AddMediaFileIn(const plat::WString& path, const FolderContext* folder);
    // The exclusion test of a lower-cased path, searching only at positions
    // from which a text can reach beyond the first `cleanLength` characters.
    bool ContainsExcludedText(const plat::WString& lowerPath, size_t cleanLength) const;
    FolderContext ContextOf(const plat::WString& folder) const;
    bool IsBelowKnownFolder(const plat::WString& lowerPath);
    void RecordMediaFolder(const plat::WString& path);
    // Counts a file of a pass; false once more than 20 were refused with
    // none added.
    bool CountFile(BOOL added, int32_t& refused, int32_t& accepted, int32_t& found);
    void Pause();
    bool ExitRequested(CThreadObject* thread) const;

    IMediaFinderOwner* m_pOwner;
    CDiskMediaFinder* m_pFinder;
    std::vector<plat::WString> m_SensitiveWords;
    std::vector<plat::WString> m_ExcludedFolders;
    uint32_t m_PauseMs = 1;
    // Folders this scanner has reached (device, inode), so a link loop ends
    // and a folder reached by two paths is walked once.
    std::set<std::pair<uint64_t, uint64_t>> m_VisitedFolders;
    // The folder whose file was recorded in the media folder list last.
    plat::WString m_LastRecordedFolder;
};
