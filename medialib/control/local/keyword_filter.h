// The keyword filter of the media tree: which rows of the downloads, local
// media and playlist branches stay visible for a keyword, and how the
// branch nodes' expansion is saved while filtering and restored afterwards.
#pragma once

#include "local_media_tree.h"

namespace mlc_local {

struct KeywordFilter {
    plat::WString keyword;
    plat::WString keywordPinYin;  // ToPinYin of the keyword

    bool Active() const { return !keyword.empty(); }
    // Shown without keyword; with one, when the name holds the keyword or
    // the pinyin key holds the keyword's pinyin (an empty pinyin is held by
    // every key).
    bool Matches(plat::WStringView name, plat::WStringView namePinYin) const;
};

// Header column 0: "媒体", or "搜索\"<keyword>\"" while one is set.
plat::WString SearchHeaderText(const plat::WString& keyword);

// With a keyword: saves the node's expansion once and expands it. Without:
// puts back the saved expansion and forgets it.
void KeepExpandState(ITreeNodes& tree, MediaTreeItem item, bool hasKeyword);

// The branch nodes the filters start from (null when absent).
struct FilterRoots {
    MediaTreeItem downloads = nullptr;
    MediaTreeItem downloading = nullptr;
    MediaTreeItem downloaded = nullptr;
    MediaTreeItem localFiles = nullptr;
    MediaTreeItem playlists = nullptr;
};

// Each filter shows or hides its branch's rows; they return whether the
// branch's top node is shown.
bool FilterDownloads(ITreeNodes& tree, const FilterRoots& roots, const KeywordFilter& filter);
bool FilterLocalMedia(ITreeNodes& tree, const FilterRoots& roots, const KeywordFilter& filter);
bool FilterPlaylists(ITreeNodes& tree, const FilterRoots& roots, const KeywordFilter& filter);

}  // namespace mlc_local
