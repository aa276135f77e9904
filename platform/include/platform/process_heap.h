// The process heap: the one heap every library of a process shares, so a
// block one library allocates another can free. Outside engines hand their
// thread-message blocks over this way; the receiver frees each block with
// HeapFree after use.
//
// The heap knows every block it gave out: HeapSize answers a block's size,
// and HeapFree or HeapSize on a pointer it never gave out (or gave out and
// took back) answers FALSE / kHeapSizeUnknown without touching the memory.
// HeapLiveBlockCount lets tests check that every block came back.
//
// Safe from any thread. One heap per process (it lives in the shared base
// library).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win_types.h"

namespace plat {

using HeapHandle = void*;

// HeapAlloc's flag: the block is filled with zeros.
inline constexpr uint32_t HEAP_ZERO_MEMORY = 0x00000008;
// HeapSize's answer for a pointer the heap does not know.
inline constexpr size_t kHeapSizeUnknown = static_cast<size_t>(-1);

HeapHandle GetProcessHeap();
// A new block of `bytes` (at least one byte is reserved for 0); nullptr when
// the heap handle is not the process heap or memory runs out.
void* HeapAlloc(HeapHandle heap, uint32_t flags, size_t bytes);
// TRUE when the block was the heap's and is now freed; FALSE for nullptr, a
// foreign heap handle or a pointer the heap does not know.
BOOL HeapFree(HeapHandle heap, uint32_t flags, void* block);
// The size the block was allocated with; kHeapSizeUnknown for a pointer the
// heap does not know.
size_t HeapSize(HeapHandle heap, uint32_t flags, const void* block);

// Blocks allocated and not yet freed.
size_t HeapLiveBlockCount();

}  // namespace plat
