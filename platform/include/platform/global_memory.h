// Global memory blocks behind handles: allocate (fixed or movable, zeroed
// on request), lock for a pointer, size, resize, free. A freed or foreign
// handle is refused (null / 0), never followed. Every block is movable
// here: GlobalLock gives its pointer, also for GMEM_FIXED blocks (whose
// handle is not the pointer, unlike the original; callers lock first).
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

using HGLOBAL = struct HGLOBAL__*;

inline constexpr uint32_t GMEM_FIXED = 0x0000;
inline constexpr uint32_t GMEM_MOVEABLE = 0x0002;
inline constexpr uint32_t GMEM_ZEROINIT = 0x0040;
inline constexpr uint32_t GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
inline constexpr uint32_t GMEM_MODIFY = 0x0080;
inline constexpr uint32_t GMEM_DDESHARE = 0x2000;  // accepted; every block is shareable here
inline constexpr uint32_t GMEM_INVALID_HANDLE = 0x8000;
inline constexpr uint32_t GMEM_LOCKCOUNT = 0x00FF;

// Largest block (the layer's own bound: 1 GiB).
inline constexpr size_t kMaxGlobalBlock = size_t{1} << 30;

HGLOBAL GlobalAlloc(uint32_t flags, size_t bytes);
void* GlobalLock(HGLOBAL block);
bool GlobalUnlock(HGLOBAL block);  // false once the count is back at 0
size_t GlobalSize(HGLOBAL block);
// A new size (and with GMEM_ZEROINIT zeroed growth); the handle stays. Null
// when the block is locked and not movable, or memory runs out.
HGLOBAL GlobalReAlloc(HGLOBAL block, size_t bytes, uint32_t flags);
// Null on success, the handle itself when it is not a block.
HGLOBAL GlobalFree(HGLOBAL block);
// Lock count in the low byte; GMEM_INVALID_HANDLE for a bad handle.
uint32_t GlobalFlags(HGLOBAL block);

}  // namespace plat
