// The rule of what dropping one tree item on another means, by the node
// types of the two (mlr/node_data.h). IMediaTreeServices::OnDragOverItem
// and OnDropItem apply it to the live items.
#pragma once

#include <cstdint>

#include "platform/framework/fw_ole_drag.h"

enum class TreeDropAction {
    kNone,            // the drop changes nothing and is refused
    kMoveToCategory,  // a local media file onto a category
    kMoveToPlaylist,  // a playlist entry onto a playlist
};

struct TreeDropRule {
    // What the pointer shows while over the target.
    plat::fw::DROPEFFECT overEffect = plat::fw::DROPEFFECT_NONE;
    TreeDropAction action = TreeDropAction::kNone;
};

TreeDropRule TreeItemDropRule(int32_t sourceType, int32_t targetType);
