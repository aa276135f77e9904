/*
 * Keeps owned heap copies of completed uploads, keyed by upload id, with at most one per id. Add
 * copies an entity only when its id is new. AddFromUploadEntry builds the entity from an upload
 * file entry and stamps it with the current time. GetAll hands out fresh copies sorted newest
 * first, and the caller must free them with DeleteUploadCompleteEntities. Remove and Clear delete
 * the owned copies themselves.
 */
#include "mlsv/uservideo/upload_complete_list.h"

#include <algorithm>
#include <ctime>

using UGCSpace::UploadCompleteEntity;

CUploadCompleteList::~CUploadCompleteList() {
    Clear();
}

void CUploadCompleteList::Clear() {
    // Each stored pointer is owned by the map, so it is deleted before the map is emptied;
    // clearing alone would leak every copy.
    for (auto& [id, entity] : m_entities) {
        delete entity;
    }
    m_entities.clear();
}

BOOL CUploadCompleteList::Contains(int64_t uploadId) const {
    return m_entities.count(uploadId) != 0;
}

void CUploadCompleteList::Add(const UploadCompleteEntity& entity) {
    // On a duplicate id the first copy is kept and the new entity is ignored, not used as a
    // replacement.
    if (Contains(entity.m_uploadId)) {
        return;
    }
    // The map stores its own heap copy, so the caller's entity may go away after this returns.
    auto* copy = new UploadCompleteEntity(entity);
    m_entities.emplace(copy->m_uploadId, copy);
}

void CUploadCompleteList::AddFromUploadEntry(const tagUploadFileEntry& entry) {
    if (!Contains(entry.uploadId)) {
        // std::time gives whole seconds; checking Contains first skips building an entity that Add
        // would drop anyway.
        Add(MakeUploadCompleteEntity(entry, static_cast<int64_t>(std::time(nullptr))));
    }
}

void CUploadCompleteList::Remove(int64_t uploadId) {
    const auto found = m_entities.find(uploadId);
    if (found != m_entities.end()) {
        delete found->second;
        m_entities.erase(found);
    }
}

void CUploadCompleteList::GetAll(std::vector<UploadCompleteEntity*>* entities) const {
    // Appends to whatever the vector already holds, so the reserve covers both the old entries and
    // every stored one.
    entities->reserve(entities->size() + m_entities.size());
    for (const auto& [id, entity] : m_entities) {
        // Each pointer is a new copy owned by the caller, who releases it through
        // DeleteUploadCompleteEntities.
        entities->push_back(new UploadCompleteEntity(*entity));
    }
    // Slots a caller left empty go last.
    std::stable_sort(entities->begin(), entities->end(),
                     [](const UploadCompleteEntity* a, const UploadCompleteEntity* b) {
                         // Null slots sort after every entity; entities sort by larger timestamp
                         // first, e.g. 100, 300, 200 become 300, 200, 100, and stable_sort keeps
                         // ties in their current order.
                         if (a == nullptr || b == nullptr) {
                             return a != nullptr && b == nullptr;
                         }
                         return a->m_timestamp > b->m_timestamp;
                     });
}

void CUploadCompleteList::GetFilePaths(std::vector<std::u16string>* paths) const {
    // Unlike GetAll this replaces the vector's contents, and entities with an empty path
    // contribute nothing.
    paths->clear();
    for (const auto& [id, entity] : m_entities) {
        std::u16string path = entity->GetFilePath();
        if (!path.empty()) {
            paths->push_back(std::move(path));
        }
    }
}

void DeleteUploadCompleteEntities(std::vector<UploadCompleteEntity*>* entities) {
    for (UploadCompleteEntity* entity : *entities) {
        delete entity;
    }
    // Clearing after the deletes leaves no dangling pointers in the vector.
    entities->clear();
}

UploadCompleteEntity MakeUploadCompleteEntity(const tagUploadFileEntry& entry, int64_t timestamp) {
    UploadCompleteEntity entity;
    entity.m_uploadId = entry.uploadId;
    entity.m_fileSize = entry.fileSize;
    entity.SetTitle(entry.item.title);
    entity.SetFilePath(entry.item.filePath);
    entity.SetUrlKey(entry.urlKey);
    entity.SetExtraText1(entry.item.textA);
    entity.SetExtraText2(entry.item.textD);
    // The album id is widened to int64_t; textA and textD land in the first and second extra
    // texts.
    entity.m_albumId = static_cast<int64_t>(entry.item.albumId);
    entity.SetAlbumName(entry.item.albumName);
    entity.m_timestamp = timestamp;
    return entity;
}
