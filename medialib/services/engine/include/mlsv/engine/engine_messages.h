// The thread messages of the download engine and the records the engine
// message thread makes of them for the media tree window.
//
// Engine messages carry a block on the process heap (platform/process_heap.h)
// that the receiving thread frees with HeapFree after use. The records
// below are made with new and posted to the tree window, whose handler
// deletes them (FreeEngineMessageRecord frees whatever such a message
// carries, for handlers and for draining a queue).
#pragma once

#include <cstdint>

#include "platform/codepage.h"
#include "platform/ui/types.h"

// To the engine message thread, from the engine.
inline constexpr uint32_t TM_ENGINE_NEW_TASK = 1075;       // download block, tell-list flag
inline constexpr uint32_t TM_ENGINE_NEW_PLAY_TASK = 1076;  // download block, tell-list flag
inline constexpr uint32_t TM_ENGINE_BT_PROGRESS = 1114;    // 56-byte file progress block
inline constexpr uint32_t TM_ENGINE_INSTANCE = 1115;       // an engine thread id
inline constexpr uint32_t TM_ENGINE_PROGRESS = 1117;       // progress block
inline constexpr uint32_t TM_ENGINE_FILE_SIZE = 1118;      // size block
// To the engine's own threads, from the tree window: a 1057-byte block with
// the address of a download to drop.
inline constexpr uint32_t TM_ENGINE_DELETE_TASK = 1116;

// Layout of the download block (1075, 1076): offsets and rooms in bytes of
// zero-terminated ANSI texts.
namespace engine_block {
inline constexpr size_t kAddress = 0, kAddressRoom = 500;
inline constexpr size_t kName = 500, kNameRoom = 100;
inline constexpr size_t kText1 = 600, kText1Room = 100;
inline constexpr size_t kText2 = 700, kText2Room = 100;
inline constexpr size_t kFileName = 800, kFileNameRoom = 500;
inline constexpr size_t kFolder = 1300, kFolderRoom = 500;
inline constexpr size_t kBitrate = 1800, kBitrateRoom = 100;
// The engine does not bound the duration; it is read up to this many bytes.
inline constexpr size_t kDuration = 1900, kDurationRoom = 100;
inline constexpr size_t kDownloadBlockBytes = kDuration + kDurationRoom;

// Progress block (1117).
inline constexpr size_t kProgressAddress = 0, kProgressAddressRoom = 1024;
inline constexpr size_t kProgressName = 1024, kProgressNameRoom = 36;
inline constexpr size_t kProgressPercent = 1060;   // float
inline constexpr size_t kProgressSpeed = 1064;     // float, Kbps
inline constexpr size_t kProgressFinished = 1068;  // byte
inline constexpr size_t kProgressBlockBytes = 1069;

// Size block (1118).
inline constexpr size_t kSizeAddress = 0, kSizeAddressRoom = 1024;
inline constexpr size_t kSizeName = 1024, kSizeNameRoom = 40;
inline constexpr size_t kSizeLow = 1064, kSizeHigh = 1068;
inline constexpr size_t kSizeExtra1 = 1072, kSizeExtra2 = 1076;
inline constexpr size_t kSizeBlockBytes = 1080;

// BT file progress block (1114), passed on unread.
inline constexpr size_t kBtProgressBytes = 56;

// The delete block (1116).
inline constexpr size_t kDeleteBlockBytes = 1057;
inline constexpr size_t kDeleteAddressRoom = 1024;
}  // namespace engine_block

struct tagDownloadProgress {
    plat::WString address;
    plat::WString name;
    float percent = 0;  // 0 to 100
    float speed = 0;    // Kbps
    uint8_t finished = 0;
};

struct tagDownloadSizeInfo {
    plat::WString address;
    plat::WString name;
    uint32_t sizeLow = 0;
    uint32_t sizeHigh = 0;
    int32_t extra1 = 0;  // copied from the block, read by nobody
    int32_t extra2 = 0;

    int64_t FileSize() const { return static_cast<int64_t>(uint64_t{sizeHigh} << 32 | sizeLow); }
};

// Frees the record of a tree-window message the engine thread posts
// (WM_MTL_BT_PROGRESS, WM_MTL_ADD_DOWNLOAD, WM_MTL_DOWNLOAD_PROGRESS,
// WM_MTL_DOWNLOAD_SIZE); other messages are left alone.
void FreeEngineMessageRecord(uint32_t message, plat::ui::WParam record);
