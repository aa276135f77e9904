// The folder walk and the adding of one file.
#include "media_files_internal.h"
#include "mls/threads/thread_object.h"
#include "mlsv/media/disk_media_finder.h"
#include "mlsv/media/disk_media_scanner.h"
#include "mlsv/media/media_files.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "tag_text.h"

namespace {

using plat::WString;

// Entries a walk never looks at.
constexpr uint32_t kSkippedAttributes =
    plat::fs::kAttributeTemporary | plat::fs::kAttributeSystem | plat::fs::kAttributeHidden;

// A pass over a folder's files ends once more than this many were refused
// with none added.
constexpr int32_t kRefusalLimit = 20;

WString WithoutTrailingBackslashes(WString folder) {
    while (!folder.empty() && folder.back() == u'\\') {
        folder.pop_back();
    }
    return folder;
}

WString Lowered(WString text) {
    ToLowerPath(text);
    return text;
}

WString ScanningText(const WString& folder) {
    return u"正在扫描目录：" + folder;
}

}  // namespace

bool CDiskMediaScanner::ExitRequested(CThreadObject* thread) const {
    return thread != nullptr && thread->IsExitRequested();
}

void CDiskMediaScanner::Pause() {
    if (m_PauseMs != 0) {
        plat::Sleep(m_PauseMs);
    }
}

bool CDiskMediaScanner::CountFile(BOOL added, int32_t& refused, int32_t& accepted, int32_t& found) {
    if (added) {
        ++accepted;
        ++found;
    } else {
        ++refused;
    }
    return !(refused > kRefusalLimit && accepted == 0);
}

bool CDiskMediaScanner::IsBelowKnownFolder(const WString& lowerPath) {
    bool below = false;
    m_pOwner->WithMediaDirs(
        [&](CMediaFolderList& dirs) { below = dirs.HasEntryBeginning(lowerPath); });
    return below;
}

BOOL CDiskMediaScanner::ScanFolder(const WString& folderIn, int32_t& depth, int32_t& found,
                                   CThreadObject* thread, BOOL addFiles) {
    const WString folder = WithoutTrailingBackslashes(folderIn);
    const auto info = plat::fs::Stat(plat::WStringView(folder + u"\\"));
    if (!info || !info->isDirectory) {
        return FALSE;
    }
    // Reached before through another path (a link, a loop): walked once.
    if (!m_VisitedFolders.insert({info->device, info->inode}).second) {
        return FALSE;
    }
    return WalkFolder(folder, depth, found, thread, addFiles);
}

CDiskMediaScanner::EntryKind CDiskMediaScanner::KindOf(const WString& path, uint32_t attributes,
                                                       bool needIdentity) {
    const bool link = (attributes & plat::fs::kAttributeReparsePoint) != 0;
    const bool directory = (attributes & plat::fs::kAttributeDirectory) != 0;
    if (!link && !directory) {
        return EntryKind::File;
    }
    if (!link && !needIdentity) {
        return EntryKind::Folder;
    }
    // Links are followed; a folder is walked once whichever path reaches it.
    const auto info = plat::fs::Stat(plat::WStringView(path));
    if (!info) {
        return EntryKind::Skipped;  // a dangling link, or gone
    }
    if (!info->isDirectory) {
        return EntryKind::File;
    }
    if (needIdentity && !m_VisitedFolders.insert({info->device, info->inode}).second) {
        return EntryKind::Skipped;
    }
    return EntryKind::Folder;
}

BOOL CDiskMediaScanner::WalkFolder(const WString& folder, int32_t& depth, int32_t& found,
                                   CThreadObject* thread, BOOL addFiles) {
    ++depth;
    const int32_t savedDepth = depth;
    const int32_t savedFound = found;
    if (depth > 5 && found == 0) {
        return FALSE;
    }
    if (m_pOwner != nullptr) {
        m_pOwner->PostInfoBarText(ScanningText(folder));
    }

    // Disk access goes by each entry's real spelling; only the keys that
    // are compared (known paths and folders, exclusions) are lower-cased.
    std::vector<SubFolder> subFolders;
    const FolderContext context = ContextOf(folder);
    // First pass: this folder's own entries.
    if (const auto entries = plat::fs::FindFilesW(folder + u"\\*.*", plat::fs::FindDetail::Kinds)) {
        int32_t refused = 0;
        int32_t accepted = 0;
        for (const plat::fs::FoundEntryW& entry : *entries) {
            if (ExitRequested(thread)) {
                return FALSE;
            }
            if ((entry.attributes & kSkippedAttributes) != 0) {
                continue;
            }
            WString path = folder + u"\\" + entry.name;
            const bool maybeFolder = (entry.attributes & (plat::fs::kAttributeDirectory |
                                                          plat::fs::kAttributeReparsePoint)) != 0;
            if (maybeFolder) {
                WString lower = Lowered(path);
                const bool skipped =
                    IsExcludedPath(path) ||
                    (m_pFinder != nullptr && m_pOwner != nullptr && IsBelowKnownFolder(lower));
                const EntryKind kind =
                    skipped ? EntryKind::Skipped : KindOf(path, entry.attributes, true);
                if (kind == EntryKind::Skipped) {
                    continue;
                }
                if (kind == EntryKind::Folder) {
                    subFolders.push_back({std::move(path), std::move(lower), 0});
                    Pause();
                    continue;
                }
            }
            if (!addFiles) {
                continue;
            }
            if (ExitRequested(thread)) {
                return FALSE;
            }
            const bool goOn = CountFile(AddMediaFileIn(path, &context), refused, accepted, found);
            if (!goOn) {
                break;
            }
            Pause();
        }
    }

    // Second pass: the files of each sub-folder, whatever the add-files flag.
    for (SubFolder& sub : subFolders) {
        if (m_pOwner != nullptr) {
            m_pOwner->PostInfoBarText(ScanningText(sub.path));
        }
        const auto entries = plat::fs::FindFilesW(sub.path + u"\\*.*", plat::fs::FindDetail::Kinds);
        if (!entries) {
            continue;
        }
        const FolderContext subContext = ContextOf(sub.path);
        int32_t refused = 0;
        int32_t accepted = 0;
        for (const plat::fs::FoundEntryW& entry : *entries) {
            if ((entry.attributes & kSkippedAttributes) != 0) {
                continue;
            }
            const WString path = sub.path + u"\\" + entry.name;
            const EntryKind kind = KindOf(path, entry.attributes, false);
            if (kind == EntryKind::Skipped) {
                continue;
            }
            if (kind == EntryKind::Folder) {
                Pause();
                continue;
            }
            if (ExitRequested(thread)) {
                return FALSE;
            }
            const bool goOn =
                CountFile(AddMediaFileIn(path, &subContext), refused, accepted, found);
            if (!goOn) {
                break;
            }
            Pause();
        }
        sub.added = accepted;
    }

    // Third pass: the sub-folders richest in media first.
    while (!subFolders.empty()) {
        if (ExitRequested(thread)) {
            return FALSE;
        }
        auto richest = subFolders.begin();
        for (auto it = subFolders.begin(); it != subFolders.end(); ++it) {
            if (it->added > richest->added) {
                richest = it;
            }
        }
        const WString next = std::move(richest->path);
        subFolders.erase(richest);
        depth = savedDepth;
        found = savedFound;
        WalkFolder(next, depth, found, thread, FALSE);
    }
    return TRUE;
}

BOOL CDiskMediaScanner::AddMediaFile(const WString& path) {
    return AddMediaFileIn(path, nullptr);
}

BOOL CDiskMediaScanner::AddMediaFileIn(const WString& path, const FolderContext* folder) {
    if (m_pOwner == nullptr) {
        return FALSE;
    }
    if (m_pOwner->IsKnownMediaPath(path)) {
        return TRUE;
    }
    const WString lower = Lowered(path);
    // In a walk the folder's own part was tested once for all its files.
    const bool excluded =
        folder != nullptr && folder->clean &&
                lower.compare(0, folder->lowerPrefix.size(), folder->lowerPrefix) == 0
            ? ContainsExcludedText(lower, folder->lowerPrefix.size())
            : ContainsExcludedText(lower, 0);
    if (excluded || !mlsv::media::HasMediaExtension(path)) {
        return FALSE;
    }
    // The one look at the file: its size here, and the record's.
    const auto info = plat::fs::Stat(plat::WStringView(path));
    if (!info || info->isDirectory || info->size < kMinMediaFileSize) {
        return FALSE;
    }
    tagLocalMedia* record =
        mlsv::media::CreateLocalMediaItem(path, *info, m_pOwner->GetDataFolder());
    RecordMediaFolder(path);
    ClassifyMedia(record);
    // The display title gives way to the file name; the pinyin key stays.
    record->name = mlsv::media::FileNameOf(path);
    m_pOwner->AddLocalMedia(record, 0);
    return TRUE;
}

void CDiskMediaScanner::RecordMediaFolder(const WString& path) {
    const size_t cut = path.rfind(u'\\');
    WString folder = Lowered(cut == WString::npos ? path : path.substr(0, cut));
    // Once recorded, a folder stays covered: entries are only ever replaced
    // by parts of themselves or appended, so its next files change nothing.
    if (!m_LastRecordedFolder.empty() && folder == m_LastRecordedFolder) {
        return;
    }
    m_pOwner->WithMediaDirs([&](CMediaFolderList& dirs) { dirs.Record(folder); });
    m_LastRecordedFolder = std::move(folder);
}
