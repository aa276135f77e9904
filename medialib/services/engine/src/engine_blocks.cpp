/*
 * Turns the raw byte blocks the engine sends into heap-allocated records for the tree window.
 * Every read is bounded twice, by the field's own room and by the block's real size, so a short or
 * unterminated block gives empty or cut texts and zero numbers rather than reads past its end.
 * Texts are taken as ANSI bytes up to the first NUL and then widened. The download record also
 * gets a pinyin name and a full path built from its folder and file name. Each Make function
 * releases its unique_ptr and hands a raw pointer to the caller, who then owns the record.
 */
#include "mlsv/engine/engine_blocks.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "mls/text/pinyin.h"
#include "platform/multibyte.h"

namespace eb = engine_block;

namespace {

// Copies sizeof(T) bytes at offset only when all of them lie inside the block, and otherwise
// returns the value-initialized zero, as it also does for a null block. The check tests offset <=
// blockSize before it computes blockSize - offset, so the subtraction cannot wrap. A progress
// block cut after its name therefore reads its percent and flag as 0.
template <typename T>
T ReadNumber(const void* block, size_t blockSize, size_t offset) {
    T value{};
    if (block != nullptr && offset <= blockSize && sizeof(T) <= blockSize - offset) {
        // memcpy reads the bytes at any alignment and without pointing a T pointer into the block.
        std::memcpy(&value, static_cast<const uint8_t*>(block) + offset, sizeof(T));
    }
    return value;
}

}  // namespace

// Returns the bytes from offset up to the first NUL, taking at most room bytes and never going
// past blockSize. A null block, or an offset at or beyond the end, gives an empty string. Example:
// room 100 with only 50 bytes left in the block and no NUL returns those 50 bytes.
std::string ReadBlockText(const void* block, size_t blockSize, size_t offset, size_t room) {
    if (block == nullptr || offset >= blockSize) {
        return {};
    }
    const char* text = static_cast<const char*>(block) + offset;
    const size_t limit = std::min(room, blockSize - offset);
    const void* zero = std::memchr(text, 0, limit);
    // With no NUL in the window the whole window is taken, so a field that fills its room without
    // a terminator is still read whole.
    return std::string(text, zero != nullptr ? static_cast<const char*>(zero) - text : limit);
}

// Widening goes through the ANSI code page, and a conversion that fails gives an empty string
// rather than an error.
plat::WString ReadBlockWideText(const void* block, size_t blockSize, size_t offset, size_t room) {
    return plat::MultiByteToWide(plat::kCodePageAnsi, ReadBlockText(block, blockSize, offset, room))
        .value_or(plat::WString());
}

plat::WString JoinDownloadPath(const plat::WString& folder, const plat::WString& file) {
    const plat::WString joined = folder + u"\\" + file;
    plat::WString path;
    path.reserve(joined.size());
    for (size_t i = 0; i < joined.size(); ++i) {
        path += joined[i];
        if (joined[i] == u'\\' && i + 1 < joined.size() && joined[i + 1] == u'\\') {
            ++i;  // a pair becomes one
        }
    }
    return path;
}

// Reads each text at its fixed offset within its room, then derives the two values that depend on
// others: namePinYin from the widened name, and fullPath from saveDir and saveFileName.
tagChannelDownload* MakeDownloadRecord(const void* block, size_t blockSize) {
    auto text = [&](size_t offset, size_t room) {
        return ReadBlockWideText(block, blockSize, offset, room);
    };
    auto record = std::make_unique<tagChannelDownload>();
    record->address = text(eb::kAddress, eb::kAddressRoom);
    record->name = text(eb::kName, eb::kNameRoom);
    record->namePinYin = ToPinYin(record->name);
    record->engineText1 = text(eb::kText1, eb::kText1Room);
    record->engineText2 = text(eb::kText2, eb::kText2Room);
    record->saveFileName = text(eb::kFileName, eb::kFileNameRoom);
    record->saveDir = text(eb::kFolder, eb::kFolderRoom);
    record->bitrate = text(eb::kBitrate, eb::kBitrateRoom);
    record->duration = text(eb::kDuration, eb::kDurationRoom);
    // This must come after both the folder and the file name have been read, because it is built
    // from them.
    record->fullPath = JoinDownloadPath(record->saveDir, record->saveFileName);
    record->noDiskCheck = 0;
    return record.release();
}

tagDownloadProgress* MakeProgressRecord(const void* block, size_t blockSize) {
    auto record = std::make_unique<tagDownloadProgress>();
    record->address =
        ReadBlockWideText(block, blockSize, eb::kProgressAddress, eb::kProgressAddressRoom);
    record->name = ReadBlockWideText(block, blockSize, eb::kProgressName, eb::kProgressNameRoom);
    // finished is one byte, while percent and speed are floats copied bit for bit. Any of them
    // that lies beyond the block reads as 0.
    record->finished = ReadNumber<uint8_t>(block, blockSize, eb::kProgressFinished);
    record->percent = ReadNumber<float>(block, blockSize, eb::kProgressPercent);
    record->speed = ReadNumber<float>(block, blockSize, eb::kProgressSpeed);
    return record.release();
}

tagDownloadSizeInfo* MakeSizeRecord(const void* block, size_t blockSize) {
    auto record = std::make_unique<tagDownloadSizeInfo>();
    record->address = ReadBlockWideText(block, blockSize, eb::kSizeAddress, eb::kSizeAddressRoom);
    record->name = ReadBlockWideText(block, blockSize, eb::kSizeName, eb::kSizeNameRoom);
    // The size arrives as two 32-bit halves. For example, 5 GiB is stored as sizeHigh 1 and
    // sizeLow 1 GiB.
    record->sizeLow = ReadNumber<uint32_t>(block, blockSize, eb::kSizeLow);
    record->sizeHigh = ReadNumber<uint32_t>(block, blockSize, eb::kSizeHigh);
    record->extra1 = ReadNumber<int32_t>(block, blockSize, eb::kSizeExtra1);
    record->extra2 = ReadNumber<int32_t>(block, blockSize, eb::kSizeExtra2);
    return record.release();
}

// Always allocates kBtProgressBytes bytes, zeroed by the trailing (), and copies at most that many
// bytes from the block. A shorter block leaves the tail zero and a longer one is cut. The array
// comes from new[], so its owner must free it with delete[].
uint8_t* MakeBtProgressCopy(const void* block, size_t blockSize) {
    auto* copy = new uint8_t[eb::kBtProgressBytes]();
    if (block != nullptr) {
        std::memcpy(copy, block, std::min(blockSize, eb::kBtProgressBytes));
    }
    return copy;
}
