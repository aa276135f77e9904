// The header walk of CRMFileHandler.
#include "mls/text/rm_file_handler.h"

#include <algorithm>
#include <cstring>

#include "rm_decode.h"

namespace {

// The fifth byte is the array's terminating zero; IsId compares only the first four.
constexpr char kFileHeaderId[5] = ".RMF";

bool IsId(const char (&id)[4], const char (&expected)[5]) {
    return std::memcmp(id, expected, 4) == 0;
}

}  // namespace

CRMFileHandler::CRMFileHandler() : m_file(nullptr) {}

CRMFileHandler::~CRMFileHandler() {
    Close();
}

// Freeing the buffer makes every pointer that ReadAt or the packet reads returned invalid.
void CRMFileHandler::Close() {
    m_file.FreeBuffer();
    m_file.Close();
}

BOOL CRMFileHandler::IsOpen() const {
    return m_file.IsOpen();
}

// The result points into m_file's single buffer, which the next read replaces, so each caller
// decodes the bytes before reading again.
uint8_t* CRMFileHandler::ReadAt(uint32_t count, uint32_t offset, uint32_t* got) {
    // A count of 0 would ask the file for the whole rest.
    char* bytes = count == 0 ? nullptr : m_file.ReadToBuffer(count, offset);
    *got = bytes == nullptr ? 0 : m_file.GetBufferLength();
    return reinterpret_cast<uint8_t*>(bytes);
}

BOOL CRMFileHandler::ParseFile(const char* path) {
    if (m_file.IsOpen()) {
        m_file.Close();
    }
    if (path == nullptr || !m_file.Open(path, FALSE)) {
        return FALSE;
    }
    m_fileSize = m_file.GetSize();
    m_firstPacketOffset = 0;

    uint32_t got = 0;
    // A file shorter than 18 bytes, or one not starting with ".RMF", is closed and refused.
    uint8_t* bytes = ReadAt(rm::kFileHeaderSize, 0, &got);
    if (got != rm::kFileHeaderSize || std::memcmp(bytes, kFileHeaderId, 4) != 0) {
        Close();
        return FALSE;
    }
    CDataStream header(bytes, static_cast<int>(got));
    rm::DecodeFileHeader(header, &m_fileHeader);

    // The walk starts at the size the header chunk gives for itself, not at 18, so a larger header
    // chunk is stepped over whole; a size of 0 points back at this chunk, whose size below 10 then
    // ends the walk.
    uint32_t position = m_fileHeader.chunkSize;
    // A header count of 1000000 is cut to 4096 chunk steps.
    const uint32_t chunks = std::min(m_fileHeader.headerCount, kMaxHeaderChunks);
    for (uint32_t i = 0; i < chunks; ++i) {
        bytes = ReadAt(rm::kPreambleSize, position, &got);
        if (got < rm::kPreambleSize) {
            break;  // the end of the file, or a read that failed
        }
        CDataStream in(bytes, static_cast<int>(got));
        const rm::Preamble preamble = rm::ReadPreamble(in);
        // A chunk must cover its own preamble, or the walk would stand
        // still; one after which the 32-bit position would wrap is the last.
        if (preamble.size < rm::kPreambleSize) {
            break;
        }
        char id[4];
        std::memcpy(id, preamble.id, 4);
        // Decoding comes before the wrap check, so the last chunk before a wrap is still read.
        ParseChunk(position, preamble.size, id, preamble.version);
        // A position of 0xFFFFFF00 with a size of 0x200 would wrap, so the walk stops.
        if (preamble.size > UINT32_MAX - position) {
            break;
        }
        position += preamble.size;
    }
    return TRUE;
}

uint32_t CRMFileHandler::CountedTextsEnd(uint32_t position, uint32_t size, uint32_t fixedPart,
                                         int texts, int lengthSize) {
    // end is 64-bit, so added lengths cannot wrap before being clamped to size. For an MDPR chunk
    // of size 60 with a 5-byte name and a 7-byte type, end goes 40, 46, 54 and 54 is returned.
    uint64_t end = fixedPart;
    // A length field that would not fit inside the chunk ends the count.
    for (int i = 0; i < texts && end + lengthSize <= size; ++i) {
        uint32_t got = 0;
        const uint8_t* field =
            ReadAt(static_cast<uint32_t>(lengthSize), position + static_cast<uint32_t>(end), &got);
        if (got < static_cast<uint32_t>(lengthSize)) {
            break;  // the file ends here; the decoder stops here too
        }
        const uint32_t length = lengthSize == 1 ? field[0] : (uint32_t{field[0]} << 8 | field[1]);
        end += lengthSize + length;
    }
    // A text length running past the chunk is cut at size, so the read never goes beyond the
    // chunk.
    return static_cast<uint32_t>(std::min<uint64_t>(end, size));
}

void CRMFileHandler::ParseChunk(uint32_t position, uint32_t size, const char (&id)[4],
                                uint16_t version) {
    const bool known = rm::HasKnownLayout(version);
    uint32_t wanted = 0;
    // A DATA header is read as 18 bytes whatever its size or version; a PROP shorter than 50 bytes
    // reads only its size, the decoder giving fail values for the rest.
    if (IsId(id, "DATA")) {
        wanted = rm::kDataHeaderSize;
    } else if (IsId(id, "PROP")) {
        wanted = known ? std::min(size, rm::kPropertiesSize) : rm::kPreambleSize;
    } else if (IsId(id, "MDPR")) {
        wanted = known ? CountedTextsEnd(position, size, rm::kStreamNameOffset, 2, 1)
                       : rm::kPreambleSize;
    } else if (IsId(id, "CONT")) {
        wanted =
            known ? CountedTextsEnd(position, size, rm::kPreambleSize, 4, 2) : rm::kPreambleSize;
    } else {
        return;  // skipped unread
    }
    uint32_t got = 0;
    uint8_t* bytes = ReadAt(wanted, position, &got);
    // When nothing could be read, got is 0 and every field decodes as the stream's fail value.
    CDataStream in(bytes, static_cast<int>(got));

    if (IsId(id, "DATA")) {
        // Only the first DATA chunk sets this: one starting at 0x200 puts the first packet at
        // 0x212.
        if (m_firstPacketOffset == 0) {
            m_firstPacketOffset = position + rm::kDataHeaderSize;
        }
        if (m_firstPacketPos == 0) {
            // The current position starts there too, so ReadNextPacket begins with the first
            // packet.
            m_firstPacketPos = m_currentPacketPos = m_firstPacketOffset;
        }
        RmDataChunk chunk;
        rm::DecodeDataChunk(in, &chunk);
        if (size >= rm::kDataHeaderSize) {
            // A chunk of size 1018 adds 1000 data bytes.
            m_dataByteCount += size - rm::kDataHeaderSize;  // a smaller chunk holds no data
        }
        // An unknown version leaves the next-header offset of the previous DATA chunk in place.
        if (known) {
            m_nextDataHeader = chunk.nextDataHeader;
        }
        m_dataChunks.push_back(chunk);
    } else if (IsId(id, "PROP")) {
        rm::DecodeProperties(in, &m_properties);
    } else if (IsId(id, "MDPR")) {
        RmStreamInfo stream;
        rm::DecodeStreamInfo(in, &stream);
        // Stream numbers of 4 and above are dropped, and a repeated number overwrites its slot.
        if (stream.streamNumber < kStreamSlots) {
            m_streams[stream.streamNumber] = stream;
        }
    } else {
        // Only CONT reaches this branch; every other id returned before the read.
        rm::DecodeContent(in, &m_content);
    }
}

void CRMFileHandler::RewindPackets() {
    // Without an open file the packet position stays as it was.
    if (IsOpen()) {
        m_currentPacketPos = m_firstPacketPos;
    }
}
