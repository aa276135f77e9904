// CRMFileHandler: reads the header section of a RealMedia file (.rm, .rmvb,
// .ra, .ram) for the media library's play times. ParseFile walks the
// top-level chunks and keeps the file header, the file properties (among
// them the duration), up to four stream descriptions, the content
// description and the headers of the data chunks, and where the first packet
// begins. It reads only headers, each only as far as its decoder can use, so
// a hostile size field never makes it read the rest of the file.
//
// The packet operations (reading packets, finding key frames, rewriting the
// header block as a live broadcast's, copying packets with shifted time
// stamps) work on the open file after a successful ParseFile.
//
// Sizes and positions are 32-bit, as in the format. One object is used by one
// thread at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "mls/io/cy_file.h"
#include "mls/io/data_stream.h"
#include "mls/text/rm_records.h"
#include "platform/win_types.h"

// The base of header readers; it holds nothing.
class CRmHeaderParser {
public:
    virtual ~CRmHeaderParser() = default;
};

class CRMFileHandler : public CRmHeaderParser {
public:
    static constexpr int kStreamSlots = 4;
    static constexpr uint16_t kAnyStream = 0xFFFF;
    static constexpr uint32_t kNotFound = 0xFFFFFFFF;
    // Top-level chunks ParseFile walks at most, whatever the file header
    // counts: real files have a few dozen, and a crafted file of tiny chunks
    // would otherwise cost one read per ten bytes of the whole file.
    static constexpr uint32_t kMaxHeaderChunks = 4096;

    CRMFileHandler();
    ~CRMFileHandler() override;
    CRMFileHandler(const CRMFileHandler&) = delete;
    CRMFileHandler& operator=(const CRMFileHandler&) = delete;

    // Opens the file (narrow path in the ANSI code page) and reads its
    // header section: TRUE when it opened and begins with an 18-byte .RMF
    // chunk. A file cut short still gives TRUE with what could be read. A
    // second call closes the first file but keeps values it does not reach.
    BOOL ParseFile(const char* path);
    // Frees the last read bytes and closes the file.
    void Close();
    BOOL IsOpen() const;

    uint32_t GetFirstPacketOffset() const { return m_firstPacketOffset; }
    uint32_t GetDataByteCount() const { return m_dataByteCount; }
    uint32_t GetFileSize() const { return m_fileSize; }  // low 32 bits
    const RmFileHeader& GetFileHeader() const { return m_fileHeader; }
    const RmFileProperties& GetFileProperties() const { return m_properties; }
    // Slot 0 to 3, filled by the stream of that number.
    const RmStreamInfo& GetStream(int slot) const { return m_streams[slot]; }
    const RmContentDescription& GetContentDescription() const { return m_content; }
    const std::vector<RmDataChunk>& GetDataChunks() const { return m_dataChunks; }
    uint32_t GetNextDataHeader() const { return m_nextDataHeader; }

    // The bytes from the start of the file up to the first packet (the whole
    // file without a DATA chunk); valid until the next read. Null without an
    // open file.
    const uint8_t* ReadHeaderBlock(uint32_t* length);
    // The packet at the current packet position (header->length bytes), its
    // header in `header`; the position moves past it. Null, the position
    // staying, without a file, for a packet of length 0 or one cut by the
    // end of the file.
    const uint8_t* ReadNextPacket(RmPacketHeader* header);
    // Offset of the first key frame of `streamNumber` (kAnyStream: of any
    // stream) at or after `offset`, walking packet by packet; kNotFound when
    // a header cannot be read or a packet is shorter than its header.
    uint32_t FindKeyframe(uint32_t offset, uint16_t streamNumber);
    // The largest FindKeyframe result for the streams 0 up to the stream
    // count minus 2 (kNotFound when one of them has none); 0 with fewer than
    // two streams. One walk over the packets, whatever the stream count.
    uint32_t FindLatestKeyframe(uint32_t offset);
    // The time stamp of the packet at `offset` goes to `time`; returns the
    // following packet's time stamp, or that time + 1000 without one; 0
    // when there is no packet header at `offset`.
    uint32_t GetPacketTimes(uint32_t offset, uint32_t* time);
    // Writes the packet with its time stamp less `shift`; a field that does
    // not fit the output is skipped (the output's flag says so). TRUE.
    BOOL CopyPacketShifted(const uint8_t* packet, uint32_t length, uint32_t shift,
                           CDataStream& output);
    // Writes the header block rewritten for a live broadcast (no packet
    // count, duration or index; the live flag set; a DATA chunk of open
    // size). TRUE when it reached the DATA chunk.
    BOOL BuildLiveHeader(CDataStream& output);

    uint32_t GetPacketPosition() const { return m_currentPacketPos; }
    void SetPacketPosition(uint32_t position) { m_currentPacketPos = position; }
    // Back to the first packet, when a file is open.
    void RewindPackets();

private:
    // Reads up to `count` bytes (at least 1) at `offset` into the file
    // object's buffer; the number read goes to `got` (0 on failure).
    uint8_t* ReadAt(uint32_t count, uint32_t offset, uint32_t* got);
    // How far into a chunk at `position` its counted texts reach: the fixed
    // part, then each length field and its text, never past `size`.
    uint32_t CountedTextsEnd(uint32_t position, uint32_t size, uint32_t fixedPart, int texts,
                             int lengthSize);
    void ParseChunk(uint32_t position, uint32_t size, const char (&id)[4], uint16_t version);
    bool ReadPacketHeader(uint32_t offset, RmPacketHeader* header);

    uint32_t m_firstPacketOffset = 0;
    uint32_t m_dataByteCount = 0;
    uint32_t m_fileSize = 0;
    RmFileHeader m_fileHeader;
    RmFileProperties m_properties;
    RmStreamInfo m_streams[kStreamSlots];
    RmContentDescription m_content;
    std::vector<RmDataChunk> m_dataChunks;
    CCyFile m_file;
    uint32_t m_currentPacketPos = 0;
    uint32_t m_firstPacketPos = 0;
    uint32_t m_nextDataHeader = 0;  // of the last DATA chunk read
};
