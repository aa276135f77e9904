// The packet operations of CRMFileHandler.
#include <algorithm>
#include <climits>
#include <vector>

#include "mls/text/rm_file_handler.h"
#include "rm_decode.h"

namespace {

// Copies `count` bytes from the input to the output when the input has them.
void Copy(CDataStream& in, CDataStream& out, uint32_t count) {
    const int n = static_cast<int>(std::min<uint32_t>(count, INT_MAX));
    if (const uint8_t* bytes = in.ReadBytes(n)) {
        out.WriteBytes(bytes, n);
    }
}

void WriteBig32(CDataStream& out, uint32_t value) {
    out.WriteDword(SwapBytes32(value));
}

void WriteBig16(CDataStream& out, uint16_t value) {
    out.WriteWord(static_cast<uint16_t>(SwapBytes16(value)));
}

}  // namespace

const uint8_t* CRMFileHandler::ReadHeaderBlock(uint32_t* length) {
    *length = 0;
    if (!IsOpen()) {
        return nullptr;
    }
    // Without a DATA chunk the first packet offset is 0: the whole file.
    char* bytes = m_file.ReadToBuffer(m_firstPacketOffset, 0);
    if (bytes != nullptr) {
        *length = m_file.GetBufferLength();
    }
    return reinterpret_cast<const uint8_t*>(bytes);
}

bool CRMFileHandler::ReadPacketHeader(uint32_t offset, RmPacketHeader* header) {
    uint32_t got = 0;
    uint8_t* bytes = IsOpen() ? ReadAt(rm::kPacketHeaderSize, offset, &got) : nullptr;
    if (got < rm::kPacketHeaderSize) {
        return false;
    }
    CDataStream in(bytes, static_cast<int>(got));
    rm::DecodePacketHeader(in, header);
    header->fileOffset = offset;
    return true;
}

const uint8_t* CRMFileHandler::ReadNextPacket(RmPacketHeader* header) {
    RmPacketHeader packet;
    if (!ReadPacketHeader(m_currentPacketPos, &packet) || packet.length == 0) {
        return nullptr;
    }
    if (header != nullptr) {
        *header = packet;
    }
    uint32_t got = 0;
    const uint8_t* bytes = ReadAt(packet.length, m_currentPacketPos, &got);
    if (got < packet.length) {
        return nullptr;  // cut by the end of the file: callers read `length` bytes
    }
    m_currentPacketPos += got;
    return bytes;
}

uint32_t CRMFileHandler::FindKeyframe(uint32_t offset, uint16_t streamNumber) {
    RmPacketHeader header;
    while (ReadPacketHeader(offset, &header)) {
        if ((streamNumber == kAnyStream || header.streamNumber == streamNumber) &&
            (header.flags & kRmKeyframeFlag) != 0) {
            return offset;
        }
        // A packet shorter than its header would never move the walk on.
        if (header.length < rm::kPacketHeaderSize || header.length > UINT32_MAX - offset) {
            break;
        }
        offset += header.length;
    }
    return kNotFound;
}

// The same answer as the largest FindKeyframe over the streams, from one
// walk: every search from `offset` passes the same packets, so the largest
// result is where the last of the streams meets its first key frame, or
// kNotFound when the walk ends before all of them have met one.
uint32_t CRMFileHandler::FindLatestKeyframe(uint32_t offset) {
    if (m_properties.streamCount < 2) {
        return 0;
    }
    const size_t streams = m_properties.streamCount - 1u;
    std::vector<bool> found(streams, false);
    size_t missing = streams;
    RmPacketHeader header;
    while (ReadPacketHeader(offset, &header)) {
        if (header.streamNumber < streams && (header.flags & kRmKeyframeFlag) != 0 &&
            !found[header.streamNumber]) {
            found[header.streamNumber] = true;
            if (--missing == 0) {
                return offset;
            }
        }
        if (header.length < rm::kPacketHeaderSize || header.length > UINT32_MAX - offset) {
            break;
        }
        offset += header.length;
    }
    return kNotFound;
}

uint32_t CRMFileHandler::GetPacketTimes(uint32_t offset, uint32_t* time) {
    RmPacketHeader header;
    if (!ReadPacketHeader(offset, &header)) {
        return 0;
    }
    if (time != nullptr) {
        *time = header.timestamp;
    }
    const uint32_t first = header.timestamp;
    if (header.length <= UINT32_MAX - offset && ReadPacketHeader(offset + header.length, &header)) {
        return header.timestamp;
    }
    return first + 1000;
}

BOOL CRMFileHandler::CopyPacketShifted(const uint8_t* packet, uint32_t length, uint32_t shift,
                                       CDataStream& output) {
    if (packet == nullptr) {
        return TRUE;
    }
    CDataStream in(const_cast<uint8_t*>(packet),
                   static_cast<int>(std::min<uint32_t>(length, INT_MAX)));
    if (length < 10) {
        Copy(in, output, length);  // too short to hold a time stamp
        return TRUE;
    }
    Copy(in, output, 6);  // version, length, stream number
    WriteBig32(output, rm::ReadBig32(in) - shift);
    Copy(in, output, length - 10);
    return TRUE;
}

BOOL CRMFileHandler::BuildLiveHeader(CDataStream& output) {
    output.Rewind();
    uint32_t blockLength = 0;
    const uint8_t* block = ReadHeaderBlock(&blockLength);
    if (block == nullptr) {
        return FALSE;
    }
    uint32_t position = 0;
    const uint64_t chunks = uint64_t{m_fileHeader.headerCount} + 1;
    for (uint64_t i = 0; i < chunks && blockLength - position >= rm::kPreambleSize; ++i) {
        const uint32_t left = std::min<uint32_t>(blockLength - position, INT_MAX);
        CDataStream in(const_cast<uint8_t*>(block + position), static_cast<int>(left));
        const rm::Preamble preamble = rm::ReadPreamble(in);
        if (preamble.size < rm::kPreambleSize) {
            break;  // would not move on
        }
        if (rm::IsChunk(preamble, "PROP")) {
            output.WriteBytes(block + position, static_cast<int>(rm::kPreambleSize));
            uint32_t rest = preamble.size - rm::kPreambleSize;
            if (rm::HasKnownLayout(preamble.version)) {
                Copy(in, output, 16);  // bit rates and packet sizes
                rm::ReadBig32(in);     // packet count
                WriteBig32(output, 0);
                rm::ReadBig32(in);  // duration
                WriteBig32(output, 0);
                Copy(in, output, 4);  // preroll
                rm::ReadBig32(in);    // index offset
                const uint8_t noIndex[4] = {0xFF, 0xFF, 0xFF, 0xFF};
                output.WriteBytes(noIndex, 4);
                Copy(in, output, 6);  // data offset, stream count
                const uint16_t flags = rm::ReadBig16(in);
                WriteBig16(output, static_cast<uint16_t>((flags & ~1u) | 4u));  // live
                rest =
                    preamble.size >= rm::kPropertiesSize ? preamble.size - rm::kPropertiesSize : 0;
            }
            Copy(in, output, std::min<uint32_t>(rest, static_cast<uint32_t>(in.GetRemaining())));
        } else if (rm::IsChunk(preamble, "DATA")) {
            output.WriteBytes(preamble.id, 4);
            const uint8_t openSize[4] = {0x6F, 0xFF, 0xFF, 0xFF};
            output.WriteBytes(openSize, 4);
            output.WriteBytes(block + position + 8, 2);  // version
            Copy(in, output, 4 + 4);                     // packet count, next data header
            return TRUE;
        } else {
            output.WriteBytes(block + position, static_cast<int>(std::min(preamble.size, left)));
        }
        if (preamble.size > blockLength - position) {
            break;
        }
        position += preamble.size;
    }
    return FALSE;
}
