// Storage for the nodes of one task queue's map: nodes are cut from blocks
// and recycled through a free list, so queuing and taking a task costs no
// trip to the heap. Used under the queue's lock only. When the map is empty
// again, every block but the first goes back to the heap.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace mls_detail {

class TaskNodePool {
public:
    TaskNodePool() = default;
    TaskNodePool(const TaskNodePool&) = delete;
    TaskNodePool& operator=(const TaskNodePool&) = delete;

    void* Allocate(size_t bytes);
    void Deallocate(void* node, size_t bytes);

private:
    static constexpr size_t kNodesPerBlock = 256;
    struct FreeNode {
        FreeNode* next;
    };
    struct BlockDeleter {
        void operator()(std::byte* block) const { ::operator delete(block); }
    };

    size_t nodeSize_ = 0;  // fixed by the first allocation
    size_t live_ = 0;
    size_t usedInLast_ = kNodesPerBlock;
    FreeNode* free_ = nullptr;
    std::vector<std::unique_ptr<std::byte, BlockDeleter>> blocks_;
};

// The map's allocator: its nodes come from the pool, anything else from the
// heap.
template <typename T>
class TaskNodeAllocator {
public:
    using value_type = T;
    explicit TaskNodeAllocator(TaskNodePool* pool) : pool_(pool) {}
    template <typename U>
    TaskNodeAllocator(const TaskNodeAllocator<U>& other) : pool_(other.pool()) {}

    T* allocate(size_t count) {
        if (count != 1) {
            return static_cast<T*>(::operator new(count * sizeof(T)));
        }
        return static_cast<T*>(pool_->Allocate(sizeof(T)));
    }
    void deallocate(T* pointer, size_t count) {
        if (count != 1) {
            ::operator delete(pointer);
            return;
        }
        pool_->Deallocate(pointer, sizeof(T));
    }
    TaskNodePool* pool() const { return pool_; }
    template <typename U>
    bool operator==(const TaskNodeAllocator<U>& other) const {
        return pool_ == other.pool();
    }

private:
    TaskNodePool* pool_;
};

}  // namespace mls_detail
