// Reading the engine's heap blocks into the control's records. A block's
// size is what the process heap says it is; every field is read within its
// room and within the block, so a short block, a text without its zero or
// a block of any size reads safely (missing numbers read as 0, a text is
// cut where its room or the block ends). Texts are ANSI.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "mlr/store_records.h"
#include "mlsv/engine/engine_messages.h"

// The text at `offset`: up to its zero, its room or the block's end.
std::string ReadBlockText(const void* block, size_t blockSize, size_t offset, size_t room);
plat::WString ReadBlockWideText(const void* block, size_t blockSize, size_t offset, size_t room);

// "<folder>\<file>" with every pair of backslashes made one.
plat::WString JoinDownloadPath(const plat::WString& folder, const plat::WString& file);

// The records of the three kinds of block; the block stays the caller's.
tagChannelDownload* MakeDownloadRecord(const void* block, size_t blockSize);
tagDownloadProgress* MakeProgressRecord(const void* block, size_t blockSize);
tagDownloadSizeInfo* MakeSizeRecord(const void* block, size_t blockSize);
// A zeroed 56-byte copy of a BT file progress block (as much of it as exists).
uint8_t* MakeBtProgressCopy(const void* block, size_t blockSize);
