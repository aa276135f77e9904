/*
 * Resolves a download's playable file to the finished file or its .pmv companion and reads free
 * space from the drive named by a path's first three characters. It also builds the engine's
 * delete notice. Each notice is a separate zero-filled heap block posted to an engine thread; a
 * failed post frees it here.
 */
#include "mlc/downloads/download_files.h"

#include <cstring>

#include "category_rules.h"
#include "mlc/downloads/ansi_cut.h"
#include "mlsv/engine/engine_messages.h"
#include "platform/disk_free_space.h"
#include "platform/files.h"
#include "platform/process_heap.h"
#include "platform/ui/message.h"

bool DownloadFileExists(const plat::WString& path) {
    return mlc_local::PathExists(path);
}

plat::WString ResolvePmvPath(const plat::WString& path) {
    return mlc_local::ResolveExistingFile(path);
}

plat::WString GetDownloadFilePath(const tagChannelDownload& download) {
    return ResolvePmvPath(download.fullPath);
}

int64_t GetPathFreeSpace(const plat::WString& path) {
    if (path.size() < 3) {
        return 0;
    }
    plat::DiskFreeSpace space;
    // Only the first three characters are queried, so "D:\Video\a.mp4" queries "D:\". A failed
    // query gives 0.
    if (!plat::GetDiskFreeSpaceEx(plat::WStringView(path).substr(0, 3), &space)) {
        return 0;
    }
    return static_cast<int64_t>(space.availableToCaller);
}

void* MakeDeleteTaskBlock(const plat::WString& address) {
    void* block = plat::HeapAlloc(plat::GetProcessHeap(), plat::HEAP_ZERO_MEMORY,
                                  engine_block::kDeleteBlockBytes);
    if (block != nullptr) {
        // The address fits the block's room, and the zero fill leaves a zero byte after it.
        const std::string ansi = AnsiPrefixWithin(address, engine_block::kDeleteAddressRoom);
        std::memcpy(block, ansi.data(), ansi.size());
    }
    return block;
}

void PostDeleteTask(const plat::WString& address, const uint32_t (&threadIds)[2]) {
    for (uint32_t threadId : threadIds) {
        if (threadId == 0) {
            continue;
        }
        // Every post carries its own block; a successful post passes the block on with the
        // message, and a failed one is freed below.
        void* block = MakeDeleteTaskBlock(address);
        if (block == nullptr) {
            // When the heap is out of memory, that thread gets no notice.
            continue;
        }
        if (!plat::ui::PostThreadMessage(threadId, TM_ENGINE_DELETE_TASK,
                                         reinterpret_cast<plat::ui::WParam>(block), 0)) {
            plat::HeapFree(plat::GetProcessHeap(), 0, block);
        }
    }
}
