// CTorrentParser reads a torrent metainfo file (narrow path in the ANSI code
// page) whole, parses it as bencode and extracts its trackers, name, files,
// piece hashes and info hash; ParseTorrentInfo turns that into one flat
// record on the C heap for a BT task. Texts are the torrent's bytes as they
// stand (normally UTF-8).
//
// A torrent is outside input: nothing here reads past the file's bytes, and
// file ids hash only pieces that exist.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mls/io/cy_file.h"
#include "mls/torrent/bencode.h"

// One file of the torrent as the parser lists it.
struct TorrentFileEntry {
    std::string path;  // the name, then "\" and each element of the file's path
    double length = 0;
};

class CTorrentParser {
public:
    CTorrentParser();
    virtual ~CTorrentParser();
    CTorrentParser(const CTorrentParser&) = delete;
    CTorrentParser& operator=(const CTorrentParser&) = delete;

    // Destroys the parsed values, forgets the root and frees the file's bytes.
    void Reset();
    // Reads and parses the file (null: the previous path again). True when
    // its first dictionary holds "announce" and "info"; a partly valid file
    // still yields the values read before the damage.
    bool Open(const char* path);
    bool HasMetadata() const;
    // The root's value for a key, or null.
    CBEncodeObjectBase* GetValue(const char* key) const;
    // Fills the fields below from the root. True when there is a tracker, a
    // file, an info hash and piece data with a piece length of 1 to 2^31 - 1.
    bool ReadMetadata();

    const std::vector<std::string>& GetTrackers() const { return m_trackers; }
    const std::vector<TorrentFileEntry>& GetFiles() const { return m_files; }
    const std::string& GetName() const { return m_name; }
    int32_t GetPieceLength() const { return m_pieceLength; }
    const uint8_t* GetInfoHash() const { return m_infoHash; }
    // The concatenated 20-byte piece hashes, inside the file's bytes.
    const uint8_t* GetPieces() const { return m_pieces; }
    int32_t GetPieceCount() const { return m_pieceCount; }
    int64_t GetCreationDate() const { return m_creationDate; }
    const std::string& GetComment() const { return m_comment; }
    const std::string& GetPublisher() const { return m_publisher; }
    const std::string& GetPublisherUrl() const { return m_publisherUrl; }
    const std::string& GetCreator() const { return m_creator; }
    const std::string& GetEncoding() const { return m_encoding; }
    const std::string& GetPath() const { return m_path; }

private:
    void ClearMetadata();
    void ReadTrackers();
    void ReadInfo(const CBEncodeDict& info);
    void ReadFiles(const CBEncodeDict& info);

    std::vector<std::string> m_trackers;
    std::vector<TorrentFileEntry> m_files;
    std::string m_name;
    int32_t m_pieceLength = 0;
    uint8_t m_infoHash[20] = {};
    const uint8_t* m_pieces = nullptr;
    int32_t m_pieceCount = 0;
    int64_t m_creationDate = 0;
    std::string m_comment;
    std::string m_publisher;
    std::string m_publisherUrl;
    std::string m_creator;
    std::string m_encoding;
    std::string m_path;
    CCyFile m_file;
    CBEncode m_document;
    CBEncodeDict* m_root = nullptr;
    bool m_pieceLengthValid = false;
};

// A 20-byte hash percent-encoded for a tracker request: ASCII letters and
// digits stay, every other byte becomes "%" and two capital hex digits.
std::string PercentEncodeHash(const uint8_t* hash);

// One file of a torrent record.
struct tagTorrentFile {
    uint64_t length;
    uint64_t offset;     // the sum of the lengths of the files before it
    char path[1024];     // at most 1023 bytes, zero-terminated
    uint8_t fileId[16];  // MD5 of its pieces, its length and its index
};

// A torrent as a flat record, made by ParseTorrentInfo on the C heap.
struct tagTorrentInfo {
    uint8_t infoHash[20];   // SHA-1 of the info dictionary's bytes
    char infoHashText[41];  // its base32 text (32 characters)
    char name[1024];        // each text: at most 1023 bytes, zero-terminated
    char comment[1024];
    char creator[1024];
    int64_t creationDate;
    int32_t pieceLength;
    int32_t pieceCount;
    uint64_t totalSize;
    int32_t fileCount;
    tagTorrentFile* files;  // fileCount records, on the C heap
};

// Reads a torrent into a new record; false (and no record) when the file
// cannot be read or its metadata is incomplete.
bool ParseTorrentInfo(const char* path, tagTorrentInfo** info);
// Frees a record and its files; null is accepted. Always true.
bool FreeTorrentInfo(tagTorrentInfo* info);
