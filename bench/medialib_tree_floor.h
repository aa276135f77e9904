// Shared by the media tree's paint benchmarks: the floor a repaint of the
// tree is measured against (a window whose paint fills the background and
// draws the same texts in the same places), the rows the tree drew, and
// the repaint loop.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <limits>
#include <vector>

#include "mlc/media_tree_list.h"
#include "mls/settings/skin.h"

namespace mlc_bench {

struct FloorRow {
    CString text;
    CRect rect;
};

// The floor: fill and the texts, nothing else.
class FloorWnd : public CWnd {
public:
    std::vector<FloorRow> rows;

    void OnPaint() {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, theSkin.m_clrListBackground);
        dc.SetBkMode(plat::ui::TRANSPARENT);
        dc.SelectObject(&theSkin.m_fontNormal);
        dc.SetTextColor(theSkin.m_clrListNormalText);
        for (FloorRow& row : rows) {
            dc.DrawText(row.text, &row.rect,
                        plat::ui::DT_END_ELLIPSIS | plat::ui::DT_NOPREFIX | plat::ui::DT_VCENTER |
                            plat::ui::DT_SINGLELINE);
        }
    }
    DECLARE_MESSAGE_MAP()
};

// Each benchmark program includes this header from one file only.
BEGIN_MESSAGE_MAP(FloorWnd, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

// The texts of the rows from `first` on, in row order (children of
// expanded nodes, then siblings), where the tree's last paint put them; at
// most `limit` rows.
inline std::vector<FloorRow> DrawnRows(CMediaTreeList& tree, tagTreeListItem* first,
                                       size_t limit = std::numeric_limits<size_t>::max()) {
    std::vector<FloorRow> rows;
    for (tagTreeListItem* item = first; item != nullptr && rows.size() < limit;) {
        if (const tagMediaItemData* data = tree.GetNodeData(item); data != nullptr) {
            const tagItemRect& r = data->textRect;
            rows.push_back({item->strText, CRect(r.left, r.top, r.right, r.bottom)});
        }
        tagTreeListItem* next = tree.IsItemExpanded(item) ? tree.GetChildItem(item) : nullptr;
        while (next == nullptr && item != nullptr) {
            next = tree.GetNextSiblingItem(item);
            item = next == nullptr ? tree.GetParentItem(item) : nullptr;
        }
        item = next;
    }
    return rows;
}

// Repaints `window` whole each iteration; the rate is repaints per second.
inline void Repaint(benchmark::State& state, CWnd& window) {
    for (auto _ : state) {
        window.Invalidate(FALSE);
        window.UpdateWindow();
    }
    state.counters["rate"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace mlc_bench
