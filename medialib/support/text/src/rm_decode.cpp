/*
 * Decodes RealMedia records from a CDataStream over bytes already read. Each chunk decoder reads
 * the 10-byte preamble, stores its size and version, and reads the fields after it only for
 * versions 0 and 1, leaving the other fields of the record as they were. Numbers are big-endian in
 * the file, so every 16- and 32-bit read is swapped to host order. Texts are a length field
 * followed by that many bytes. A packet header has no preamble and is read field by field whatever
 * its version.
 */
#include "rm_decode.h"

#include <cstring>

namespace rm {
namespace {

// A text counted by a length field of `lengthSize` bytes.
std::string ReadText(CDataStream& in, int lengthSize) {
    // The length is unsigned, at most 255 or 65535, so it is never negative; when ReadBytes cannot
    // give that many bytes the text is empty.
    const int length = lengthSize == 1 ? in.ReadByte() : ReadBig16(in);
    const uint8_t* bytes = in.ReadBytes(length);
    return bytes == nullptr
               ? std::string()
               : std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
}

}  // namespace

uint32_t ReadBig32(CDataStream& in) {
    // On a little-endian host the file bytes 00 00 01 F4 come out as 500.
    return SwapBytes32(in.ReadDword());
}

uint16_t ReadBig16(CDataStream& in) {
    return static_cast<uint16_t>(SwapBytes16(in.ReadWord()));
}

Preamble ReadPreamble(CDataStream& in) {
    Preamble preamble;
    // With fewer than 4 bytes left the id stays zeroed, and size and version still read, as fail
    // values.
    if (const uint8_t* id = in.ReadBytes(4)) {
        std::memcpy(preamble.id, id, 4);
    }
    preamble.size = ReadBig32(in);
    preamble.version = ReadBig16(in);
    return preamble;
}

bool HasKnownLayout(uint16_t version) {
    return version == 0 || version == 1;
}

bool IsChunk(const Preamble& preamble, const char (&id)[5]) {
    return std::memcmp(preamble.id, id, 4) == 0;
}

// For an unknown version fileVersion and headerCount keep what the record held before, possibly
// from an earlier file.
void DecodeFileHeader(CDataStream& in, RmFileHeader* header) {
    const Preamble preamble = ReadPreamble(in);
    header->chunkSize = preamble.size;
    header->objectVersion = preamble.version;
    if (HasKnownLayout(preamble.version)) {
        header->fileVersion = ReadBig32(in);
        header->headerCount = ReadBig32(in);
    }
}

void DecodeProperties(CDataStream& in, RmFileProperties* properties) {
    const Preamble preamble = ReadPreamble(in);
    properties->chunkSize = preamble.size;
    properties->objectVersion = preamble.version;
    if (!HasKnownLayout(preamble.version)) {
        return;
    }
    properties->maxBitRate = ReadBig32(in);
    properties->avgBitRate = ReadBig32(in);
    properties->maxPacketSize = ReadBig32(in);
    properties->avgPacketSize = ReadBig32(in);
    properties->packetCount = ReadBig32(in);
    properties->duration = ReadBig32(in);
    properties->preroll = ReadBig32(in);
    properties->indexOffset = ReadBig32(in);
    properties->dataOffset = ReadBig32(in);
    // The 50 bytes of kPropertiesSize: the 10-byte preamble, nine 32-bit fields and these two
    // 16-bit ones.
    properties->streamCount = ReadBig16(in);
    properties->flags = ReadBig16(in);
}

void DecodeStreamInfo(CDataStream& in, RmStreamInfo* stream) {
    const Preamble preamble = ReadPreamble(in);
    stream->chunkSize = preamble.size;
    stream->objectVersion = preamble.version;
    if (!HasKnownLayout(preamble.version)) {
        return;
    }
    // The 10-byte preamble, this 2-byte number and seven 32-bit fields end at byte 40,
    // kStreamNameOffset, where CountedTextsEnd starts.
    stream->streamNumber = ReadBig16(in);
    stream->maxBitRate = ReadBig32(in);
    stream->avgBitRate = ReadBig32(in);
    stream->maxPacketSize = ReadBig32(in);
    stream->avgPacketSize = ReadBig32(in);
    stream->startTime = ReadBig32(in);
    stream->preroll = ReadBig32(in);
    stream->duration = ReadBig32(in);
    // MDPR texts have one-byte lengths; CONT texts have two-byte lengths.
    stream->streamName = ReadText(in, 1);
    stream->mimeType = ReadText(in, 1);
}

void DecodeContent(CDataStream& in, RmContentDescription* content) {
    const Preamble preamble = ReadPreamble(in);
    content->chunkSize = preamble.size;
    content->objectVersion = preamble.version;
    if (!HasKnownLayout(preamble.version)) {
        return;
    }
    content->title = ReadText(in, 2);
    content->author = ReadText(in, 2);
    content->copyright = ReadText(in, 2);
    content->comment = ReadText(in, 2);
}

void DecodeDataChunk(CDataStream& in, RmDataChunk* chunk) {
    const Preamble preamble = ReadPreamble(in);
    chunk->chunkSize = preamble.size;
    chunk->objectVersion = preamble.version;
    if (HasKnownLayout(preamble.version)) {
        chunk->packetCount = ReadBig32(in);
        chunk->nextDataHeader = ReadBig32(in);
    }
}

// 2 + 2 + 2 + 4 + 1 + 1 = 12 bytes, kPacketHeaderSize; fileOffset is left for the caller to set.
void DecodePacketHeader(CDataStream& in, RmPacketHeader* header) {
    header->objectVersion = ReadBig16(in);
    header->length = ReadBig16(in);
    header->streamNumber = ReadBig16(in);
    header->timestamp = ReadBig32(in);
    header->packetGroup = in.ReadByte();
    header->flags = in.ReadByte();
}

}  // namespace rm

void ClearDataChunk(RmDataChunk* chunk) {
    *chunk = RmDataChunk();
}

void ClearFileProperties(RmFileProperties* properties) {
    *properties = RmFileProperties();
}

BOOL IsKeyframePacket(const RmPacketHeader& header, uint16_t streamNumber) {
    // Flags must equal 2 exactly, so a packet of the right stream with flags 3 is not a key frame.
    return header.streamNumber == streamNumber && header.flags == kRmKeyframeFlag ? TRUE : FALSE;
}
