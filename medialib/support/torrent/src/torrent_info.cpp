// ParseTorrentInfo: the flat torrent record and its file ids.
#include <cstdlib>
#include <cstring>
#include <string>

#include "mls/hash/base32.h"
#include "mls/hash/md5.h"
#include "mls/torrent/torrent_parser.h"

namespace {

void CopyText(const std::string& text, char (&out)[1024]) {
    // The text is cut at 1023 bytes, so out[1023] is always left for the terminator.
    const size_t n = text.size() < sizeof(out) - 1 ? text.size() : sizeof(out) - 1;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

void PutLittle(uint64_t value, int bytes, uint8_t* out) {
    // Byte i holds bits 8i to 8i+7. For example, 0x0102 written over 2 bytes gives 02 01.
    for (int i = 0; i < bytes; ++i) {
        out[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// MD5 of the hashes of the pieces that hold the file's bytes (only pieces
// that exist), then its length (8 bytes) and index (4 bytes), little-endian.
void FileId(const CTorrentParser& parser, const tagTorrentFile& file, uint32_t index, uint8_t* id) {
    Md5Context context;
    Md5Init(&context, 0);
    // ReadMetadata succeeded only with a piece length of 1 or more, so the divisions below never
    // divide by zero.
    const uint64_t pieceLength = static_cast<uint64_t>(parser.GetPieceLength());
    const uint64_t pieceCount = static_cast<uint64_t>(parser.GetPieceCount());
    // These are the pieces covering bytes offset to offset + length - 1. For example, with piece
    // length 16384, offset 20000 and length 30000, first is 1 and last is 49999 / 16384 = 3.
    const uint64_t first = file.offset / pieceLength;
    const uint64_t last = (file.offset + file.length - 1) / pieceLength;
    // The piece < pieceCount test keeps every read within the piece hashes, however long the file
    // list claims to be.
    for (uint64_t piece = first; piece <= last && piece < pieceCount; ++piece) {
        Md5Update(&context, parser.GetPieces() + piece * 20, 20);
    }
    uint8_t tail[12];
    PutLittle(file.length, 8, tail);
    PutLittle(index, 4, tail + 8);
    Md5Update(&context, tail, sizeof(tail));
    Md5Final(&context);
    std::memcpy(id, context.digest, 16);
}

}  // namespace

bool ParseTorrentInfo(const char* path, tagTorrentInfo** info) {
    if (info == nullptr) {
        return false;
    }
    *info = nullptr;
    // The parser ends with this call, and the piece hashes point into its file bytes, so
    // everything is hashed or copied into the record before it returns.
    CTorrentParser parser;
    if (!parser.Open(path) || !parser.ReadMetadata()) {
        return false;
    }
    const auto& files = parser.GetFiles();
    // calloc zeroes both blocks, so the text fields and infoHashText stay terminated past whatever
    // is written into them.
    auto* record = static_cast<tagTorrentInfo*>(std::calloc(1, sizeof(tagTorrentInfo)));
    auto* records = static_cast<tagTorrentFile*>(std::calloc(files.size(), sizeof(tagTorrentFile)));
    if (record == nullptr || records == nullptr) {
        std::free(record);
        std::free(records);
        return false;
    }
    std::memcpy(record->infoHash, parser.GetInfoHash(), 20);
    Base32Encode(record->infoHash, 20, record->infoHashText);
    CopyText(parser.GetName(), record->name);
    CopyText(parser.GetComment(), record->comment);
    CopyText(parser.GetCreator(), record->creator);
    record->creationDate = parser.GetCreationDate();
    record->pieceLength = parser.GetPieceLength();
    record->pieceCount = parser.GetPieceCount();

    uint64_t total = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        tagTorrentFile& file = records[i];
        // The double length is cast straight to uint64_t, and offsets are running sums of the
        // lengths before each file.
        file.length = static_cast<uint64_t>(files[i].length);
        if (file.length > UINT64_MAX - total) {
            // Offsets that wrap would make every file cover every piece.
            std::free(records);
            std::free(record);
            return false;
        }
        file.offset = total;
        total += file.length;
        CopyText(files[i].path, file.path);
        // FileId reads file.offset and file.length, so they must be set before this call.
        FileId(parser, file, static_cast<uint32_t>(i), file.fileId);
    }
    record->totalSize = total;
    record->fileCount = static_cast<int32_t>(files.size());
    record->files = records;
    *info = record;
    return true;
}

bool FreeTorrentInfo(tagTorrentInfo* info) {
    if (info != nullptr) {
        std::free(info->files);
        std::free(info);
    }
    return true;
}
