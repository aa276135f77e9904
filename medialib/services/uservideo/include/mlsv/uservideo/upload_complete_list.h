// The uploads that finished on this computer, held in memory by the media
// tree window: filled from the user-video client's upload list and from
// the window's own queue, asked for the paths already uploaded, and the
// source of the "uploaded" rows. Not stored anywhere.
//
// Only the window's thread uses a list: it has no lock.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "mlsv/bus/upload_records.h"
#include "platform/win_types.h"

namespace UGCSpace {

// One finished upload. A new entity has numbers 0 and empty texts.
class UploadCompleteEntity {
public:
    UploadCompleteEntity() = default;
    virtual ~UploadCompleteEntity() = default;
    UploadCompleteEntity(const UploadCompleteEntity&) = default;
    UploadCompleteEntity& operator=(const UploadCompleteEntity&) = default;

    std::u16string GetTitle() const { return m_title; }
    std::u16string GetFilePath() const { return m_filePath; }
    std::u16string GetUrlKey() const { return m_urlKey; }
    std::u16string GetExtraText1() const { return m_extraText1; }
    std::u16string GetExtraText2() const { return m_extraText2; }
    std::u16string GetAlbumName() const { return m_albumName; }
    void SetTitle(const std::u16string& text) { m_title = text; }
    void SetFilePath(const std::u16string& text) { m_filePath = text; }
    void SetUrlKey(const std::u16string& text) { m_urlKey = text; }
    void SetExtraText1(const std::u16string& text) { m_extraText1 = text; }
    void SetExtraText2(const std::u16string& text) { m_extraText2 = text; }
    void SetAlbumName(const std::u16string& text) { m_albumName = text; }

    int64_t m_uploadId = 0;  // the upload's id on the service; the list's key
    int64_t m_fileSize = 0;
    int64_t m_albumId = 0;
    // When the entity was made, seconds since 1970-01-01 UTC.
    int64_t m_timestamp = 0;

private:
    std::u16string m_title;
    std::u16string m_filePath;
    std::u16string m_urlKey;
    std::u16string m_extraText1;  // the upload's tags
    std::u16string m_extraText2;  // its description
    std::u16string m_albumName;
};

}  // namespace UGCSpace

// Entities by ascending upload id, each id at most once; the list owns them.
class CUploadCompleteList {
public:
    CUploadCompleteList() = default;
    ~CUploadCompleteList();
    CUploadCompleteList(const CUploadCompleteList&) = delete;
    CUploadCompleteList& operator=(const CUploadCompleteList&) = delete;

    // Deletes every entity.
    void Clear();
    BOOL Contains(int64_t uploadId) const;
    // Adds a copy of `entity` unless its id is there already (the entity
    // in the list then stays as it was).
    void Add(const UGCSpace::UploadCompleteEntity& entity);
    // Adds an entity made from a client's upload entry, stamped with the
    // current time, unless the entry's id is there already.
    void AddFromUploadEntry(const tagUploadFileEntry& entry);
    void Remove(int64_t uploadId);
    // Appends a new copy of every entity to `entities`, then sorts the whole
    // vector newest timestamp first; equal timestamps keep their order (so
    // this list's copies stay in ascending id). The caller owns the copies
    // and frees them with DeleteUploadCompleteEntities.
    void GetAll(std::vector<UGCSpace::UploadCompleteEntity*>* entities) const;
    // Replaces `paths` with the non-empty file paths by ascending upload id.
    void GetFilePaths(std::vector<std::u16string>* paths) const;

    size_t GetCount() const { return m_entities.size(); }

private:
    std::map<int64_t, UGCSpace::UploadCompleteEntity*> m_entities;
};

// Deletes every entity `entities` points to (null slots are skipped) and
// empties the vector.
void DeleteUploadCompleteEntities(std::vector<UGCSpace::UploadCompleteEntity*>* entities);

// The entity an upload entry of the client's list stands for, stamped with
// `timestamp`; the album id is widened with its sign.
UGCSpace::UploadCompleteEntity MakeUploadCompleteEntity(const tagUploadFileEntry& entry,
                                                        int64_t timestamp);
