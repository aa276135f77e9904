#include "keyword_filter.h"

#include "mlr/store_records.h"

namespace mlc_local {

bool KeywordFilter::Matches(const plat::WString& name, const plat::WString& namePinYin) const {
    if (keyword.empty()) {
        return true;
    }
    return name.find(keyword) != plat::WString::npos ||
           namePinYin.find(keywordPinYin) != plat::WString::npos;
}

plat::WString SearchHeaderText(const plat::WString& keyword) {
    return keyword.empty() ? plat::WString(u"媒体") : u"搜索\"" + keyword + u"\"";
}

void KeepExpandState(ITreeNodes& tree, MediaTreeItem item, bool hasKeyword) {
    tagMediaItemData* data = tree.DataOf(item);
    if (data == nullptr) {
        return;
    }
    const bool expanded = tree.IsExpanded(item);
    if (hasKeyword) {
        if (data->savedExpanded == -1) {
            data->savedExpanded = expanded ? 1 : 0;
        }
        if (!expanded) {
            tree.ExpandNode(item, true);
        }
        return;
    }
    if (data->savedExpanded == 1 && !expanded) {
        tree.ExpandNode(item, true);
    } else if (data->savedExpanded == 0 && expanded) {
        tree.ExpandNode(item, false);
    }
    data->savedExpanded = -1;
}

namespace {

// Shows or hides the record rows of type `rowType` under `group`; returns
// whether the group is shown (a group without rows only without keyword).
template <typename Record>
bool FilterGroup(ITreeNodes& tree, MediaTreeItem group, int32_t rowType,
                 const KeywordFilter& filter) {
    KeepExpandState(tree, group, filter.Active());
    bool anyRow = false;
    bool anyShown = false;
    tree.ShowChildren(group, [&](tagMediaItemData* data) {
        if (data == nullptr || data->type != rowType) {
            return ITreeNodes::ChildView::Keep;
        }
        anyRow = true;
        const auto* record = static_cast<const Record*>(data->record);
        const bool shown =
            record == nullptr ? !filter.Active() : filter.Matches(record->name, record->namePinYin);
        anyShown = anyShown || shown;
        return shown ? ITreeNodes::ChildView::Show : ITreeNodes::ChildView::Hide;
    });
    const bool shown = anyRow ? anyShown : !filter.Active();
    tree.ShowNode(group, shown);
    return shown;
}

// Shows a branch's top node when a child is shown (without children, only
// without keyword).
bool ShowTop(ITreeNodes& tree, MediaTreeItem top, bool anyChild, bool anyShown,
             const KeywordFilter& filter) {
    const bool shown = anyChild ? anyShown : !filter.Active();
    tree.ShowNode(top, shown);
    return shown;
}

}  // namespace

bool FilterDownloads(ITreeNodes& tree, const FilterRoots& roots, const KeywordFilter& filter) {
    if (roots.downloads == nullptr) {
        return false;
    }
    KeepExpandState(tree, roots.downloads, filter.Active());
    bool any = false;
    bool shown = false;
    for (MediaTreeItem group : {roots.downloading, roots.downloaded}) {
        if (group != nullptr) {
            any = true;
            shown = FilterGroup<tagChannelDownload>(tree, group, kNodeDownload, filter) || shown;
        }
    }
    return ShowTop(tree, roots.downloads, any, shown, filter);
}

bool FilterLocalMedia(ITreeNodes& tree, const FilterRoots& roots, const KeywordFilter& filter) {
    if (roots.localFiles == nullptr) {
        return false;
    }
    KeepExpandState(tree, roots.localFiles, filter.Active());
    bool any = false;
    bool shown = false;
    for (MediaTreeItem item = tree.FirstChildOf(roots.localFiles); item != nullptr;
         item = tree.NextSiblingOf(item)) {
        tagMediaItemData* data = tree.DataOf(item);
        if (data == nullptr) {
            continue;
        }
        any = true;
        if (data->type == kNodeCategory) {
            shown = FilterGroup<tagLocalMedia>(tree, item, kNodeLocalMedia, filter) || shown;
        } else if (data->type == kNodeSearchLocal) {
            tree.ShowNode(item, !filter.Active());
            shown = shown || !filter.Active();
        }
    }
    return ShowTop(tree, roots.localFiles, any, shown, filter);
}

bool FilterPlaylists(ITreeNodes& tree, const FilterRoots& roots, const KeywordFilter& filter) {
    if (roots.playlists == nullptr) {
        return false;
    }
    KeepExpandState(tree, roots.playlists, filter.Active());
    bool any = false;
    bool shown = false;
    for (MediaTreeItem item = tree.FirstChildOf(roots.playlists); item != nullptr;
         item = tree.NextSiblingOf(item)) {
        tagMediaItemData* data = tree.DataOf(item);
        if (data != nullptr && data->type == kNodePlaylist) {
            any = true;
            shown = FilterGroup<tagLocalMedia>(tree, item, kNodePlaylistEntry, filter) || shown;
        }
    }
    return ShowTop(tree, roots.playlists, any, shown, filter);
}

}  // namespace mlc_local
