// The names and pinyin keys of the local media rows, kept between keyword
// filter passes: per category, in child order, in one buffer. A pass then
// scans text laid out together instead of following every row through its
// node data and record to two separate strings.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "mlr/node_data.h"
#include "mlr/store_records.h"
#include "platform/codepage.h"

namespace mlc_local {

class ITreeNodes;

class KeywordIndex {
public:
    enum class RowKind : uint8_t { Other, NoRecord, Record };
    struct Row {
        const tagMediaItemData* data = nullptr;  // what the row stood for when indexed
        RowKind kind = RowKind::Other;
        uint32_t name = 0;  // offsets and lengths in the group's text
        uint32_t nameLength = 0;
        uint32_t pinYin = 0;
        uint32_t pinYinLength = 0;
    };
    struct Group {
        std::vector<Row> rows;
        std::vector<MediaTreeItem> items;  // the nodes of the rows not Other, in order
        plat::WString text;

        plat::WStringView NameOf(const Row& row) const {
            return plat::WStringView(text).substr(row.name, row.nameLength);
        }
        plat::WStringView PinYinOf(const Row& row) const {
            return plat::WStringView(text).substr(row.pinYin, row.pinYinLength);
        }
    };

    // The rows of `group` whose records are local media (node type
    // `rowType`), indexed now unless the tree has not changed since.
    const Group& RowsOf(ITreeNodes& tree, MediaTreeItem group, int32_t rowType);

    // The tree's change count the index stands for.
    uint64_t ChangeCount() const { return m_changeCount; }

private:
    uint64_t m_changeCount = 0;
    bool m_any = false;
    std::unordered_map<MediaTreeItem, Group> m_groups;
};

}  // namespace mlc_local
