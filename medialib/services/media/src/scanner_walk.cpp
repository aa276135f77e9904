// The folder walk and the adding of one file.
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
    m_pOwner->WithMediaDirs([&](std::vector<WString>& dirs) {
        for (const WString& dir : dirs) {
            if (!dir.empty() && lowerPath.compare(0, dir.size(), dir) == 0) {
                below = true;
                return;
            }
        }
    });
    return below;
}

BOOL CDiskMediaScanner::ScanFolder(const WString& folderIn, int32_t& depth, int32_t& found,
                                   CThreadObject* thread, BOOL addFiles) {
    const WString folder = WithoutTrailingBackslashes(folderIn);
    if (!plat::fs::Stat(plat::WStringView(folder + u"\\"))) {
        return FALSE;
    }
    ++depth;
    const int32_t savedDepth = depth;
    const int32_t savedFound = found;
    if (depth > 5 && found == 0) {
        return FALSE;
    }
    if (m_pOwner != nullptr) {
        m_pOwner->PostInfoBarText(ScanningText(folder));
    }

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
            const WString path = folder + u"\\" + entry.name;
            if ((entry.attributes & plat::fs::kAttributeDirectory) != 0) {
                const WString lower = Lowered(path);
                if (IsExcludedPath(path) ||
                    (m_pFinder != nullptr && m_pOwner != nullptr && IsBelowKnownFolder(lower))) {
                    continue;
                }
                subFolders.push_back({lower, 0});
                Pause();
                continue;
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
            m_pOwner->PostInfoBarText(ScanningText(sub.lowerPath));
        }
        const auto entries =
            plat::fs::FindFilesW(sub.lowerPath + u"\\*.*", plat::fs::FindDetail::Kinds);
        if (!entries) {
            continue;
        }
        const FolderContext subContext = ContextOf(sub.lowerPath);
        int32_t refused = 0;
        int32_t accepted = 0;
        for (const plat::fs::FoundEntryW& entry : *entries) {
            if ((entry.attributes & kSkippedAttributes) != 0) {
                continue;
            }
            if ((entry.attributes & plat::fs::kAttributeDirectory) != 0) {
                Pause();
                continue;
            }
            if (ExitRequested(thread)) {
                return FALSE;
            }
            const WString path = sub.lowerPath + u"\\" + entry.name;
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
        const WString next = richest->lowerPath;
        subFolders.erase(richest);
        depth = savedDepth;
        found = savedFound;
        ScanFolder(next, depth, found, thread, FALSE);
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
    const WString lower = Lowered(path);
    if (m_pOwner->IsKnownMediaPath(lower)) {
        return TRUE;
    }
    // In a walk the folder's own part was tested once for all its files.
    const bool excluded =
        folder != nullptr && folder->clean &&
                lower.compare(0, folder->lowerPrefix.size(), folder->lowerPrefix) == 0
            ? ContainsExcludedText(lower, folder->lowerPrefix.size())
            : ContainsExcludedText(lower, 0);
    if (excluded || !IsSupportedMediaFile(path)) {
        return FALSE;
    }
    tagLocalMedia* record = CreateLocalMediaItem(path, m_pOwner->GetDataFolder());
    if (record == nullptr) {
        return FALSE;
    }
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
    m_pOwner->WithMediaDirs([&](std::vector<WString>& dirs) {
        for (WString& dir : dirs) {
            if (dir.empty()) {
                continue;  // would contain every folder
            }
            if (folder == dir || folder.find(dir) != WString::npos) {
                return;
            }
            if (dir.find(folder) != WString::npos) {
                dir = folder;
                return;
            }
        }
        dirs.push_back(folder);
    });
    m_LastRecordedFolder = std::move(folder);
}
