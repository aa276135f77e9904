// Global memory blocks, as the clipboard and drag and drop hand data around:
// a handle to a block of bytes that is locked to be read or written. Handles
// are checked: a freed or unknown handle fails cleanly (null, 0 or false
// with kErrorInvalidHandle) instead of touching memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat::ui {

using HGlobal = uintptr_t;  // 0: no block

inline constexpr uint32_t kErrorInvalidHandle = 6;
inline constexpr uint32_t kErrorNotEnoughMemory = 8;

inline constexpr uint32_t GMEM_FIXED = 0x0000;
inline constexpr uint32_t GMEM_MOVEABLE = 0x0002;
inline constexpr uint32_t GMEM_ZEROINIT = 0x0040;
inline constexpr uint32_t GMEM_SHARE = 0x2000;
inline constexpr uint32_t GMEM_DDESHARE = GMEM_SHARE;
inline constexpr uint32_t GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// A block of `bytes` (zero-filled always); 0 when it cannot be had.
HGlobal GlobalAlloc(uint32_t flags, size_t bytes);
// The block's bytes, valid until GlobalFree; nullptr for a bad handle.
void* GlobalLock(HGlobal block);
bool GlobalUnlock(HGlobal block);
size_t GlobalSize(HGlobal block);
// Returns 0 when freed, the handle itself when it was not a live block.
HGlobal GlobalFree(HGlobal block);
// A new block holding a copy of `block`'s bytes (0 for a bad handle).
HGlobal GlobalDuplicate(HGlobal block);
// A new block holding `size` bytes copied from `bytes`.
HGlobal GlobalFromBytes(const void* bytes, size_t size);

}  // namespace plat::ui
