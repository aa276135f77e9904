// Engine blocks built field by field for tests, fuzzing and benchmarks.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "mlsv/engine/engine_messages.h"
#include "platform/multibyte.h"

namespace engine_test {

namespace eb = engine_block;

// Grows the block with NULs as needed, then overwrites the bytes at offset. No terminator is
// written, so a text as long as its room runs straight into whatever follows it.
inline void Put(std::string& block, size_t offset, const std::string& text) {
    if (block.size() < offset + text.size()) {
        block.resize(offset + text.size());
    }
    block.replace(offset, text.size(), text);
}

// Writes the value's bytes in host order through memcpy, the same form ReadNumber copies them back
// in.
template <typename T>
void PutNumber(std::string& block, size_t offset, T value) {
    std::string bytes(sizeof value, '\0');
    std::memcpy(bytes.data(), &value, sizeof value);
    Put(block, offset, bytes);
}

// Default texts for each field of a download block. Tests override only the fields they check.
struct DownloadFields {
    std::string address = "http://v.host/movie.pmv";
    std::string name = "movie";
    std::string text1 = "t1";
    std::string text2 = "t2";
    std::string file = "movie.pmv";
    std::string folder = "D:\\Down";
    std::string bitrate = "512";
    std::string duration = "1:30:00";
};

// The engine's texts are in the ANSI code page.
inline std::string EngineText(const std::u16string& text) {
    return plat::WideToMultiByte(plat::kCodePageAnsi, text).value_or(std::string());
}

// A download of `name` from `address`, saved as "<name>.rmvb" in `folder`.
inline DownloadFields NamedDownload(const std::u16string& address, const std::u16string& name,
                                    std::string folder) {
    DownloadFields fields;
    fields.address = EngineText(address);
    fields.name = EngineText(name);
    fields.file = EngineText(name + u".rmvb");
    fields.folder = std::move(folder);
    return fields;
}

// Lays out every field in a block of at least kDownloadBlockBytes, then resizes it to size. A
// smaller size cuts off later fields wholly or in part, and a larger size pads with NULs. Example:
// size 1000 keeps only the bytes before offset 1000.
inline std::string DownloadBlock(const DownloadFields& f, size_t size = eb::kDownloadBlockBytes) {
    // Building at full size first lets every field be written before the final cut.
    std::string block(std::max(size, eb::kDownloadBlockBytes), '\0');
    Put(block, eb::kAddress, f.address);
    Put(block, eb::kName, f.name);
    Put(block, eb::kText1, f.text1);
    Put(block, eb::kText2, f.text2);
    Put(block, eb::kFileName, f.file);
    Put(block, eb::kFolder, f.folder);
    Put(block, eb::kBitrate, f.bitrate);
    Put(block, eb::kDuration, f.duration);
    block.resize(size);
    return block;
}

// The numbers are written after the texts, so wherever a long text reaches their offsets, the
// numbers overwrite it.
inline std::string ProgressBlock(const std::string& address, const std::string& name, float percent,
                                 float speed, uint8_t finished) {
    std::string block(eb::kProgressBlockBytes, '\0');
    Put(block, eb::kProgressAddress, address);
    Put(block, eb::kProgressName, name);
    PutNumber(block, eb::kProgressPercent, percent);
    PutNumber(block, eb::kProgressSpeed, speed);
    PutNumber(block, eb::kProgressFinished, finished);
    return block;
}

inline std::string SizeBlock(const std::string& address, const std::string& name, uint64_t size,
                             int32_t extra1, int32_t extra2) {
    std::string block(eb::kSizeBlockBytes, '\0');
    Put(block, eb::kSizeAddress, address);
    Put(block, eb::kSizeName, name);
    // Splits the 64-bit size into the low and high 32-bit halves that MakeSizeRecord reads back.
    PutNumber(block, eb::kSizeLow, static_cast<uint32_t>(size));
    PutNumber(block, eb::kSizeHigh, static_cast<uint32_t>(size >> 32));
    PutNumber(block, eb::kSizeExtra1, extra1);
    PutNumber(block, eb::kSizeExtra2, extra2);
    return block;
}

}  // namespace engine_test
