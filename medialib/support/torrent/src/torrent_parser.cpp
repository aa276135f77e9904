/*
 * Reads a torrent file's bencoded bytes into a CBEncode document and pulls the torrent metadata
 * out of its first top-level dictionary. Open resets all state, loads the whole file into the file
 * object's buffer, parses it and picks the root. ReadMetadata then clears earlier results and
 * fills the trackers, texts, info hash, piece data and file list through ReadTrackers, ReadInfo
 * and ReadFiles. The anonymous helpers turn a generic value into its concrete kind or null, so a
 * lookup that finds the wrong kind is simply skipped. Results such as m_pieces refer to the parsed
 * values, so they are usable only until Reset or the next Open.
 */
#include "mls/torrent/torrent_parser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "mls/hash/cy_hash.h"

namespace {

// Strings count only when their own parse succeeded (m_error 0); a damaged string is treated as
// absent.
const CBEncodeString* AsCleanString(const CBEncodeObjectBase* value) {
    return value != nullptr && value->m_kind == kBEncodeString && value->m_error == 0
               ? static_cast<const CBEncodeString*>(value)
               : nullptr;
}

// Integers are held to the same rule: an integer whose parse failed is treated as absent.
const CBEncodeInt* AsInt(const CBEncodeObjectBase* value) {
    return value != nullptr && value->m_kind == kBEncodeInt && value->m_error == 0
               ? static_cast<const CBEncodeInt*>(value)
               : nullptr;
}

// Unlike the string and integer helpers, lists and dictionaries are returned even when they carry
// an error, so items read before the damage stay usable; ReadMetadata checks the info dictionary's
// error itself.
const CBEncodeList* AsList(const CBEncodeObjectBase* value) {
    return value != nullptr && value->m_kind == kBEncodeList
               ? static_cast<const CBEncodeList*>(value)
               : nullptr;
}

const CBEncodeDict* AsDict(const CBEncodeObjectBase* value) {
    return value != nullptr && value->m_kind == kBEncodeDict
               ? static_cast<const CBEncodeDict*>(value)
               : nullptr;
}

// The text of a clean, non-empty byte string into `text`.
bool ReadText(const CBEncodeObjectBase* value, std::string& text) {
    const CBEncodeString* string = AsCleanString(value);
    return string != nullptr && string->GetText(text);
}

}  // namespace

CTorrentParser::CTorrentParser() : m_file(nullptr) {}

CTorrentParser::~CTorrentParser() {
    Reset();
}

// Drops the parsed values and the root that pointed into them, then frees the file buffer they
// were read from.
void CTorrentParser::Reset() {
    m_document.Clear();
    m_root = nullptr;
    m_file.FreeBuffer();
}

bool CTorrentParser::Open(const char* path) {
    // Everything from an earlier file is dropped first, so a failed Open leaves no stale root
    // behind.
    Reset();
    // A null path reopens the path kept from the previous call.
    if (path != nullptr) {
        m_path = path;
    }
    if (!m_file.Exists(m_path.c_str()) || !m_file.Open(m_path.c_str())) {
        return false;
    }
    const char* bytes = m_file.ReadToBuffer(0, 0);
    // The file can be closed at once: the bytes stay in the file object's buffer, which the
    // document is parsed from and which Reset frees.
    m_file.Close();
    if (bytes == nullptr) {
        return false;
    }
    // A partly valid file keeps the values read before the damage.
    m_document.Parse(reinterpret_cast<const uint8_t*>(bytes), m_file.GetBufferLength());
    // The root is the first top-level dictionary; top-level strings or integers before it are
    // passed over.
    for (const auto& value : m_document.GetValues()) {
        if (value->m_kind == kBEncodeDict) {
            m_root = static_cast<CBEncodeDict*>(value);
            break;
        }
    }
    // True when the root has both an announce and an info key, of any kind; ReadMetadata checks
    // the kinds.
    return HasMetadata();
}

bool CTorrentParser::HasMetadata() const {
    return m_root != nullptr && m_root->Find("announce") != nullptr &&
           m_root->Find("info") != nullptr;
}

CBEncodeObjectBase* CTorrentParser::GetValue(const char* key) const {
    return m_root == nullptr ? nullptr : m_root->Find(key);
}

bool CTorrentParser::ReadMetadata() {
    if (!HasMetadata()) {
        return false;
    }
    // Clearing first makes a second call give the same lists instead of appending to them.
    ClearMetadata();
    ReadTrackers();
    if (const CBEncodeInt* date = AsInt(GetValue("creation date"))) {
        m_creationDate = date->m_value;
    }
    // A field stays empty when its key is missing, is not a clean string or holds the empty
    // string.
    ReadText(GetValue("comment"), m_comment);
    ReadText(GetValue("createdby"), m_creator);
    ReadText(GetValue("encoding"), m_encoding);
    ReadText(GetValue("publisher"), m_publisher);
    ReadText(GetValue("publisher-url"), m_publisherUrl);

    const CBEncodeDict* info = AsDict(GetValue("info"));
    // A damaged info dictionary yields no hash, pieces or files, so the result below is false.
    if (info != nullptr && info->m_error == 0) {
        ReadInfo(*info);
    }
    // An all-zero hash means none was computed: the info dictionary was damaged, too long, or
    // hashing failed.
    const bool hasHash =
        std::any_of(std::begin(m_infoHash), std::end(m_infoHash), [](uint8_t b) { return b != 0; });
    // Every required part must be present; for example a piece length of 0 or a pieces string
    // shorter than 20 bytes makes this false.
    return !m_trackers.empty() && !m_files.empty() && hasHash && m_pieceCount != 0 &&
           m_pieceLength != 0 && m_pieceLengthValid && m_pieces != nullptr;
}

void CTorrentParser::ClearMetadata() {
    m_trackers.clear();
    m_files.clear();
    m_name.clear();
    m_pieceLength = 0;
    m_pieceLengthValid = false;
    std::memset(m_infoHash, 0, sizeof(m_infoHash));
    m_pieces = nullptr;
    m_pieceCount = 0;
    m_creationDate = 0;
    for (std::string* text : {&m_comment, &m_publisher, &m_publisherUrl, &m_creator, &m_encoding}) {
        text->clear();
    }
}

void CTorrentParser::ReadTrackers() {
    std::string tracker;
    // The announce address always comes first in the list.
    if (ReadText(GetValue("announce"), tracker)) {
        m_trackers.push_back(tracker);
    }
    const CBEncodeList* tiers = AsList(GetValue("announce-list"));
    if (tiers == nullptr) {
        return;
    }
    // Only the first address of each tier is read.
    for (const auto& tier : tiers->m_items) {
        // Tiers that are not lists or are empty are skipped, and an address repeated across tiers
        // is kept each time.
        const CBEncodeList* addresses = AsList(tier);
        if (addresses != nullptr && !addresses->m_items.empty() &&
            ReadText(addresses->m_items.front(), tracker)) {
            m_trackers.push_back(tracker);
        }
    }
}

void CTorrentParser::ReadInfo(const CBEncodeDict& info) {
    // The hash covers the dictionary's bytes exactly as they stand in the file, so key order is
    // part of it; a length beyond 32 bits leaves the hash zero.
    if (info.m_encodedLength <= UINT32_MAX) {
        CCyHash hash;
        hash.AcquireContext();
        if (!hash.HashData(CALG_SHA1, info.m_source, static_cast<uint32_t>(info.m_encodedLength),
                           m_infoHash)) {
            std::memset(m_infoHash, 0, sizeof(m_infoHash));
        }
    }
    ReadText(info.Find("name"), m_name);
    // Publisher fields from the info dictionary are used only when the root gave no publisher.
    if (m_publisher.empty()) {
        ReadText(info.Find("publisher"), m_publisher);
        ReadText(info.Find("publisher-url"), m_publisherUrl);
    }
    if (const CBEncodeInt* pieceLength = AsInt(info.Find("piece length"))) {
        // Valid lengths are 1 to INT32_MAX; for example 2^31 is out of range and leaves
        // m_pieceLength at 0.
        m_pieceLengthValid = pieceLength->m_value >= 1 && pieceLength->m_value <= INT32_MAX;
        m_pieceLength = m_pieceLengthValid ? static_cast<int32_t>(pieceLength->m_value) : 0;
    }
    if (const CBEncodeString* pieces = AsCleanString(info.Find("pieces"))) {
        // Each piece hash is 20 bytes and a remainder is ignored: 84 bytes give 4 pieces, while 19
        // bytes give 0 and are refused.
        const int64_t count = pieces->m_dataLength / 20;
        if (count > 0 && count <= INT32_MAX) {
            // Points at the string's bytes, not a copy, so it is valid only while the parsed
            // document lives.
            m_pieces = pieces->m_data;
            m_pieceCount = static_cast<int32_t>(count);
        }
    }
    ReadFiles(info);
}

void CTorrentParser::ReadFiles(const CBEncodeDict& info) {
    // An integer length marks a single-file torrent whose one file is named after the torrent; the
    // files list is then not read, even when the length is 0 or negative.
    if (const CBEncodeInt* length = AsInt(info.Find("length"))) {
        if (!m_name.empty() && length->m_value > 0) {
            m_files.push_back({m_name, static_cast<double>(length->m_value)});
        }
        return;
    }
    const CBEncodeList* files = AsList(info.Find("files"));
    if (files == nullptr) {
        return;
    }
    for (const auto& item : files->m_items) {
        const CBEncodeDict* file = AsDict(item);
        if (file == nullptr) {
            continue;
        }
        const CBEncodeInt* length = AsInt(file->Find("length"));
        // Each path starts with the torrent name; a missing length counts as 0 and drops the entry
        // below.
        TorrentFileEntry entry{m_name,
                               length != nullptr ? static_cast<double>(length->m_value) : 0};
        if (const CBEncodeList* parts = AsList(file->Find("path"))) {
            for (const auto& part : parts->m_items) {
                // An empty element is a clean string too; anything else
                // makes the path unusable.
                const CBEncodeString* text = AsCleanString(part);
                if (text == nullptr) {
                    entry.path.clear();
                    break;
                }
                // Parts follow the name, each after a backslash: name Album with CD1 and track.mp3
                // gives Album\CD1\track.mp3.
                entry.path += '\\';
                entry.path.append(reinterpret_cast<const char*>(text->m_data),
                                  static_cast<size_t>(text->m_dataLength));
            }
        }
        // Entries with an emptied path or a length of 0 or less are left out.
        if (!entry.path.empty() && entry.length > 0) {
            m_files.push_back(std::move(entry));
        }
    }
}

// Percent-encodes 20 hash bytes: ASCII letters and digits pass through, every other byte becomes %
// and two upper-case hex digits, so 0x2D gives %2D.
std::string PercentEncodeHash(const uint8_t* hash) {
    std::string text;
    for (int i = 0; i < 20; ++i) {
        const uint8_t b = hash[i];
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9')) {
            text += static_cast<char>(b);
        } else {
            // Room for the percent sign, two digits and the terminating zero.
            char escaped[4];
            std::snprintf(escaped, sizeof(escaped), "%%%02X", b);
            text += escaped;
        }
    }
    return text;
}
