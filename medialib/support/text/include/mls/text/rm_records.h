// Records of a RealMedia file's header section, with the numbers in host
// order (the file stores them big-endian). Each chunk of the file begins with
// a 4-byte identifier, a 32-bit size that counts the whole chunk and a 16-bit
// object version; the fields after the version are known for versions 0
// and 1 only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win_types.h"

// ".RMF": the file header, 18 bytes.
struct RmFileHeader {
    uint32_t chunkSize = 0;
    uint16_t objectVersion = 0;
    uint32_t fileVersion = 0;
    uint32_t headerCount = 0;  // chunks of the header section after this one
};

// "PROP": the file properties, 50 bytes.
struct RmFileProperties {
    uint32_t chunkSize = 0;
    uint16_t objectVersion = 0;
    uint32_t maxBitRate = 0;
    uint32_t avgBitRate = 0;
    uint32_t maxPacketSize = 0;
    uint32_t avgPacketSize = 0;
    uint32_t packetCount = 0;
    uint32_t duration = 0;  // milliseconds
    uint32_t preroll = 0;   // milliseconds
    uint32_t indexOffset = 0;
    uint32_t dataOffset = 0;
    uint16_t streamCount = 0;
    uint16_t flags = 0;
};

// "MDPR": one stream's description.
struct RmStreamInfo {
    uint32_t chunkSize = 0;
    uint16_t objectVersion = 0;
    uint16_t streamNumber = 0;
    uint32_t maxBitRate = 0;
    uint32_t avgBitRate = 0;
    uint32_t maxPacketSize = 0;
    uint32_t avgPacketSize = 0;
    uint32_t startTime = 0;
    uint32_t preroll = 0;
    uint32_t duration = 0;
    std::string streamName;  // bytes as stored
    std::string mimeType;
};

// "CONT": the content description; texts are the bytes as stored.
struct RmContentDescription {
    uint32_t chunkSize = 0;
    uint16_t objectVersion = 0;
    std::string title;
    std::string author;
    std::string copyright;
    std::string comment;
};

// "DATA": the header of one data chunk, 18 bytes; its packets follow.
struct RmDataChunk {
    uint32_t chunkSize = 0;
    uint16_t objectVersion = 0;
    uint32_t packetCount = 0;
    uint32_t nextDataHeader = 0;
};

// One packet header, 12 bytes in the file, and where it stands.
struct RmPacketHeader {
    uint16_t objectVersion = 0;
    uint16_t length = 0;  // the whole packet, this header included
    uint16_t streamNumber = 0;
    uint32_t timestamp = 0;  // milliseconds
    uint8_t packetGroup = 0;
    uint8_t flags = 0;  // value 2: key frame
    uint32_t fileOffset = 0;
};

inline constexpr uint8_t kRmKeyframeFlag = 2;

// All fields 0.
void ClearDataChunk(RmDataChunk* chunk);
void ClearFileProperties(RmFileProperties* properties);
// TRUE when the packet belongs to `streamNumber` and its flags are exactly
// the key-frame value.
BOOL IsKeyframePacket(const RmPacketHeader& header, uint16_t streamNumber);
