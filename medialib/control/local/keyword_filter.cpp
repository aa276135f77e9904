/*
 * Applies a search keyword to the media tree. Each branch's filter walks its groups and shows the
 * rows whose name or pinyin name contains the keyword. A group or top node is shown only when
 * something under it is shown; a node with no rows is shown only when there is no keyword.
 * KeepExpandState, which the filters call on the nodes they visit, saves each node's expansion
 * while a keyword is active and restores it when the keyword clears. Local media categories use
 * the tree's keyword index when there is one, setting all answers in one ShowNodes call, and walk
 * the children when that call returns false.
 */
#include "keyword_filter.h"

#include <optional>
#include <vector>

#include "keyword_index.h"
#include "mlr/store_records.h"

namespace mlc_local {

bool KeywordFilter::Matches(plat::WStringView name, plat::WStringView namePinYin) const {
    if (keyword.empty()) {
        return true;
    }
    // The name is searched for the keyword and the pinyin name for the pinyin keyword, and a hit
    // in either matches; an empty keyword matches every row.
    return name.find(keyword) != plat::WStringView::npos ||
           namePinYin.find(keywordPinYin) != plat::WStringView::npos;
}

plat::WString SearchHeaderText(const plat::WString& keyword) {
    // Without a keyword the header is the plain media title; with one, the keyword is shown in
    // quotation marks.
    return keyword.empty() ? plat::WString(u"媒体") : u"搜索\"" + keyword + u"\"";
}

void KeepExpandState(ITreeNodes& tree, MediaTreeItem item, bool hasKeyword) {
    tagMediaItemData* data = tree.DataOf(item);
    if (data == nullptr) {
        return;
    }
    const bool expanded = tree.IsExpanded(item);
    if (hasKeyword) {
        // The state is saved only on the first pass of a search, so the expansion from before the
        // search survives later keystrokes that re-expand the node.
        if (data->savedExpanded == -1) {
            data->savedExpanded = expanded ? 1 : 0;
        }
        if (!expanded) {
            tree.ExpandNode(item, true);
        }
        return;
    }
    // With the keyword cleared, the saved state is put back only where it differs and is then
    // forgotten; a node with nothing saved is left as it is.
    if (data->savedExpanded == 1 && !expanded) {
        tree.ExpandNode(item, true);
    } else if (data->savedExpanded == 0 && expanded) {
        tree.ExpandNode(item, false);
    }
    data->savedExpanded = -1;
}

namespace {

// Whether a child of a group is shown: by its record when it is a row of
// type `rowType`, nothing for any other child.
template <typename Record>
std::optional<bool> RowShown(const tagMediaItemData* data, int32_t rowType,
                             const KeywordFilter& filter) {
    if (data == nullptr || data->type != rowType) {
        return std::nullopt;
    }
    const auto* record = static_cast<const Record*>(data->record);
    // A row without a record is shown only while no keyword is active.
    return record == nullptr ? !filter.Active() : filter.Matches(record->name, record->namePinYin);
}

// Shows or hides the rows under `group` by what `rowShown` answers for each
// child's data; returns whether the group is shown (a group without rows
// only without keyword).
template <typename RowShownOf>
bool ShowRows(ITreeNodes& tree, MediaTreeItem group, const KeywordFilter& filter,
              const RowShownOf& rowShown) {
    KeepExpandState(tree, group, filter.Active());
    bool anyRow = false;
    bool anyShown = false;
    tree.ShowChildren(group, [&](tagMediaItemData* data) {
        const std::optional<bool> shown = rowShown(data);
        if (!shown) {
            // Children of other types keep their visibility and are not counted as rows.
            return ITreeNodes::ChildView::Keep;
        }
        anyRow = true;
        anyShown = anyShown || *shown;
        return *shown ? ITreeNodes::ChildView::Show : ITreeNodes::ChildView::Hide;
    });
    // For example, a group whose rows all fail the keyword is hidden, and a group with no rows is
    // shown only while the filter is inactive.
    const bool shown = anyRow ? anyShown : !filter.Active();
    tree.ShowNode(group, shown);
    return shown;
}

template <typename Record>
bool FilterGroup(ITreeNodes& tree, MediaTreeItem group, int32_t rowType,
                 const KeywordFilter& filter) {
    return ShowRows(tree, group, filter, [&](const tagMediaItemData* data) {
        return RowShown<Record>(data, rowType, filter);
    });
}

// A category of local media, its names read from the tree's index where it
// keeps one.
bool FilterCategory(ITreeNodes& tree, MediaTreeItem category, const KeywordFilter& filter) {
    KeywordIndex* index = tree.FilterIndex();
    if (index == nullptr) {
        return FilterGroup<tagLocalMedia>(tree, category, kNodeLocalMedia, filter);
    }
    const KeywordIndex::Group& rows = index->RowsOf(tree, category, kNodeLocalMedia);
    // The answers set on the indexed nodes in one go, without walking them.
    std::vector<uint8_t> answers;
    // Holds one answer per index row that is not Other, in index order, for ShowNodes to apply.
    answers.reserve(rows.items.size());
    bool anyShown = false;
    for (const KeywordIndex::Row& row : rows.rows) {
        if (row.kind != KeywordIndex::RowKind::Other) {
            const bool shown = row.kind == KeywordIndex::RowKind::NoRecord
                                   ? !filter.Active()
                                   : filter.Matches(rows.NameOf(row), rows.PinYinOf(row));
            answers.push_back(shown ? 1 : 0);
            anyShown = anyShown || shown;
        }
    }
    // ShowNodes is given the index's change count; when it returns false, the category is filtered
    // by walking its children instead.
    if (tree.ShowNodes(rows.items, answers, index->ChangeCount())) {
        KeepExpandState(tree, category, filter.Active());
        const bool shown = answers.empty() ? !filter.Active() : anyShown;
        tree.ShowNode(category, shown);
        return shown;
    }
    // at tracks the child position, so each child is paired with the index row made at the same
    // place.
    size_t at = 0;
    return ShowRows(tree, category, filter, [&](const tagMediaItemData* data) {
        // The index was made from these children in this order; a child that
        // differs all the same is read from its record.
        const KeywordIndex::Row* row = at < rows.rows.size() ? &rows.rows[at] : nullptr;
        ++at;
        // A missing or different index row falls back to the child's own record.
        if (row == nullptr || row->data != data) {
            return RowShown<tagLocalMedia>(data, kNodeLocalMedia, filter);
        }
        switch (row->kind) {
            case KeywordIndex::RowKind::Record:
                return std::optional<bool>(filter.Matches(rows.NameOf(*row), rows.PinYinOf(*row)));
            case KeywordIndex::RowKind::NoRecord:
                return std::optional<bool>(!filter.Active());
            default:
                // Other rows give no answer, so ShowRows leaves them as they are.
                return std::optional<bool>();
        }
    });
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
    // The downloading and downloaded groups are each filtered; a missing group is skipped and does
    // not count.
    for (MediaTreeItem group : {roots.downloading, roots.downloaded}) {
        if (group != nullptr) {
            any = true;
            // The filter call comes first in the ||, so every group is filtered even after one is
            // shown.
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
        // Children without data are skipped and do not count as children of the top node.
        if (data == nullptr) {
            continue;
        }
        any = true;
        if (data->type == kNodeCategory) {
            shown = FilterCategory(tree, item, filter) || shown;
        } else if (data->type == kNodeSearchLocal) {
            // The search row is visible only without a keyword. Other child types still count
            // toward any but keep their visibility.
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
        // Only playlist nodes count, and their entries are filtered as local media records.
        if (data != nullptr && data->type == kNodePlaylist) {
            any = true;
            shown = FilterGroup<tagLocalMedia>(tree, item, kNodePlaylistEntry, filter) || shown;
        }
    }
    return ShowTop(tree, roots.playlists, any, shown, filter);
}

}  // namespace mlc_local
