// Decoders of RealMedia chunks from the bytes read, through a CDataStream:
// a field past the end of the bytes reads as the stream's fail value
// (0xFF, 0xFFFF after swapping, 0) and a text past the end is empty.
#pragma once

#include <cstdint>

#include "mls/io/data_stream.h"
#include "mls/text/rm_records.h"

namespace rm {

inline constexpr uint32_t kPreambleSize = 10;    // identifier, size, version
inline constexpr uint32_t kFileHeaderSize = 18;  // .RMF
inline constexpr uint32_t kPropertiesSize = 50;  // PROP
inline constexpr uint32_t kDataHeaderSize = 18;  // DATA
inline constexpr uint32_t kPacketHeaderSize = 12;
// Where the stream name's length stands in an MDPR chunk.
inline constexpr uint32_t kStreamNameOffset = 40;

// Identifier, size and version at the start of every chunk.
struct Preamble {
    char id[4] = {};
    uint32_t size = 0;
    uint16_t version = 0;
};

uint32_t ReadBig32(CDataStream& in);
uint16_t ReadBig16(CDataStream& in);
Preamble ReadPreamble(CDataStream& in);
bool HasKnownLayout(uint16_t version);  // versions 0 and 1
bool IsChunk(const Preamble& preamble, const char (&id)[5]);

void DecodeFileHeader(CDataStream& in, RmFileHeader* header);
void DecodeProperties(CDataStream& in, RmFileProperties* properties);
void DecodeStreamInfo(CDataStream& in, RmStreamInfo* stream);
void DecodeContent(CDataStream& in, RmContentDescription* content);
void DecodeDataChunk(CDataStream& in, RmDataChunk* chunk);
void DecodePacketHeader(CDataStream& in, RmPacketHeader* header);

}  // namespace rm
