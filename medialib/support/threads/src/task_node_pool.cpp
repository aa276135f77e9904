// Block storage for the nodes of a task queue's map.
#include "mls/threads/task_node_pool.h"

#include <algorithm>

namespace mls_detail {

void* TaskNodePool::Allocate(size_t bytes) {
    if (nodeSize_ == 0) {
        nodeSize_ = std::max(bytes, sizeof(FreeNode));
        nodeSize_ = (nodeSize_ + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
                    alignof(std::max_align_t);
    }
    if (bytes > nodeSize_) {
        return ::operator new(bytes);
    }
    ++live_;
    if (free_ != nullptr) {
        FreeNode* node = free_;
        free_ = node->next;
        return node;
    }
    if (usedInLast_ == kNodesPerBlock) {
        blocks_.emplace_back(static_cast<std::byte*>(::operator new(nodeSize_* kNodesPerBlock)));
        usedInLast_ = 0;
    }
    return blocks_.back().get() + nodeSize_ * usedInLast_++;
}

void TaskNodePool::Deallocate(void* node, size_t bytes) {
    if (bytes > nodeSize_) {
        ::operator delete(node);
        return;
    }
    if (--live_ == 0) {
        // Nothing is queued: keep one block, cut from its start again.
        blocks_.resize(1);
        free_ = nullptr;
        usedInLast_ = 0;
        return;
    }
    auto* free = static_cast<FreeNode*>(node);
    free->next = free_;
    free_ = free;
}

}  // namespace mls_detail
