/*
 * Builds, for one group node at a time, a flat index of its children's names and pinyin keys, kept
 * until the tree's change count moves. RowsOf walks the children in sibling order and records one
 * Row per child. For each local media record it appends the name and pinyin to the group's single
 * text buffer, keeping only offsets and lengths, so NameOf and PinYinOf return views into that
 * buffer without copying.
 */
#include "keyword_index.h"

#include "local_media_tree.h"

namespace mlc_local {

namespace {

// Returns the offset where part starts: text "ab" plus part "cde" returns 2 and leaves text as
// "abcde".
uint32_t Append(plat::WString& text, const plat::WString& part) {
    const auto at = static_cast<uint32_t>(text.size());
    text += part;
    return at;
}

}  // namespace

const KeywordIndex::Group& KeywordIndex::RowsOf(ITreeNodes& tree, MediaTreeItem group,
                                                int32_t rowType) {
    // Any insertion, deletion or change of node data may reorder the rows or
    // free a record: start over.
    const uint64_t changeCount = tree.ChangeCount();
    // m_any tells the first call apart from a tree whose change count happens to equal the default
    // m_changeCount of zero.
    if (!m_any || changeCount != m_changeCount) {
        m_groups.clear();
        m_changeCount = changeCount;
        m_any = true;
    }
    // An already indexed group is returned as it is; a new one gets an empty Group, filled below.
    auto [found, added] = m_groups.try_emplace(group);
    Group& rows = found->second;
    if (!added) {
        return rows;
    }
    for (MediaTreeItem item = tree.FirstChildOf(group); item != nullptr;
         item = tree.NextSiblingOf(item)) {
        const tagMediaItemData* data = tree.DataOf(item);
        Row row;
        row.data = data;
        if (data != nullptr && data->type == rowType) {
            const auto* record = static_cast<const tagLocalMedia*>(data->record);
            // Only rows of rowType get a kind other than Other. Rows of other types, or without
            // data, stay Other and are left out of items.
            row.kind = record == nullptr ? RowKind::NoRecord : RowKind::Record;
            if (record != nullptr) {
                row.name = Append(rows.text, record->name);
                row.nameLength = static_cast<uint32_t>(record->name.size());
                row.pinYin = Append(rows.text, record->namePinYin);
                row.pinYinLength = static_cast<uint32_t>(record->namePinYin.size());
            }
        }
        // Every child gets a row, so rows follows child order one to one, while items holds only
        // the nodes of rows that are not Other.
        rows.rows.push_back(row);
        if (row.kind != RowKind::Other) {
            rows.items.push_back(item);
        }
    }
    return rows;
}

}  // namespace mlc_local
