// The drop rules applied to the live items of the media tree list.
#include "mlr/node_data.h"
#include "mls/treelist/drag_drop.h"
#include "mls/treelist/media_tree_services.h"
#include "mls/treelist/tree_drop_rules.h"
#include "mls/treelist/tree_list_ctrl.h"

using namespace plat::fw;

namespace {

struct DropPair {
    tagTreeListItem* source = nullptr;
    tagTreeListItem* target = nullptr;
    TreeDropRule rule;
};

// The dragged item and the item under `point`, both live with data; false
// for a foreign drag, a deleted item or a point on no item.
bool FindDropPair(CTreeListCtrl* list, COleDataObject* data, CPoint point, DropPair& pair) {
    if (list == nullptr) {
        return false;
    }
    pair.source = CDragDrop::ReadDraggedItem(data);
    if (pair.source == nullptr) {
        return false;
    }
    // GetItemData gives null for a pointer that is no live item.
    const auto* sourceData = static_cast<const tagMediaItemData*>(list->GetItemData(pair.source));
    if (sourceData == nullptr) {
        return false;
    }
    pair.target = list->HitTest(point);
    if (pair.target == nullptr) {
        return false;
    }
    const auto* targetData = static_cast<const tagMediaItemData*>(list->GetItemData(pair.target));
    if (targetData == nullptr) {
        return false;
    }
    pair.rule = TreeItemDropRule(sourceData->type, targetData->type);
    return true;
}

}  // namespace

DROPEFFECT IMediaTreeServices::OnDragOverItem(COleDataObject* data, DWORD, CPoint point) {
    DropPair pair;
    if (!FindDropPair(GetTreeList(), data, point, pair)) {
        return DROPEFFECT_NONE;
    }
    return pair.rule.overEffect;
}

BOOL IMediaTreeServices::OnDropItem(COleDataObject* data, DROPEFFECT, CPoint point) {
    DropPair pair;
    if (!FindDropPair(GetTreeList(), data, point, pair) ||
        pair.rule.action == TreeDropAction::kNone) {
        return FALSE;
    }
    tagTreeListItem* parent = GetTreeList()->GetParentItem(pair.source);
    if (parent == nullptr) {
        return FALSE;
    }
    if (parent != pair.target) {
        if (pair.rule.action == TreeDropAction::kMoveToCategory) {
            MoveToCategory(pair.source, pair.target);
        } else {
            MoveToPlaylist(pair.source, pair.target);
        }
    }
    return TRUE;
}
