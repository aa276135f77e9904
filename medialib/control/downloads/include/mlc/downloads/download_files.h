// The files of a download: which file plays (the finished file, else its
// ".pmv" companion the engine writes while downloading), the free space on
// its drive, and the notice that tells the engine's threads to drop a task.
#pragma once

#include <cstdint>

#include "mlr/store_records.h"
#include "platform/codepage.h"

// True when something exists at `path` (an empty path never exists).
bool DownloadFileExists(const plat::WString& path);

// `path` when a file exists there, else `path` + ".pmv" when that exists,
// else empty.
plat::WString ResolvePmvPath(const plat::WString& path);
// ResolvePmvPath of the download's full path.
plat::WString GetDownloadFilePath(const tagChannelDownload& download);

// Bytes free for the caller on the drive of `path` (its first three
// characters, "D:\"); 0 for a shorter path or when the drive is unknown.
int64_t GetPathFreeSpace(const plat::WString& path);

// The engine's delete notice: a zero-filled block of 1057 bytes on the
// process heap holding `address` in the ANSI code page, cut at a character
// boundary to at most 1024 bytes. nullptr when the heap is out of memory.
void* MakeDeleteTaskBlock(const plat::WString& address);

// Posts TM_ENGINE_DELETE_TASK with a block of its own to each thread id that
// is not 0; a block whose post fails is freed here, since nobody else will.
void PostDeleteTask(const plat::WString& address, const uint32_t (&threadIds)[2]);
