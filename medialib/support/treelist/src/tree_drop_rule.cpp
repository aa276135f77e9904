/*
 * Maps the node types of the dragged item and of the target item to the effect shown while
 * dragging and the action taken on drop.
 */
#include "mls/treelist/tree_drop_rules.h"

#include "mlr/node_data.h"

TreeDropRule TreeItemDropRule(int32_t sourceType, int32_t targetType) {
    using plat::fw::DROPEFFECT_MOVE;
    if (sourceType == kNodeLocalMedia) {
        if (targetType == kNodeCategory) {
            return {DROPEFFECT_MOVE, TreeDropAction::kMoveToCategory};
        }
        if (targetType == kNodeLocalMedia) {
            // A same-type target shows a move effect but has no action, so dropping there does
            // nothing.
            return {DROPEFFECT_MOVE, TreeDropAction::kNone};
        }
    }
    if (sourceType == kNodePlaylistEntry) {
        if (targetType == kNodePlaylist) {
            return {DROPEFFECT_MOVE, TreeDropAction::kMoveToPlaylist};
        }
        if (targetType == kNodePlaylistEntry) {
            return {DROPEFFECT_MOVE, TreeDropAction::kNone};
        }
    }
    // Any other pair gets a default-built rule.
    return {};
}
