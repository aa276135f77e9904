/*
 * Keeps the local media library: records by path, the categories they are filed in, and the tree
 * nodes of both. Records can arrive from any thread through AddLocalMedia, which registers the
 * path in m_PathMap under m_ListLock and posts the record. When the message is handled,
 * OnAddLocalMedia files the record in a category, creates the category node if needed and calls
 * MergeGenera. Each category keeps pathMap and itemMap under its own lock, while m_FileData maps
 * records to node data. Serials in m_CategoriesBySerial and m_DefaultEntries let a merge look only
 * at what appeared since its last pass.
 */
#include "local_media_library.h"

#include <algorithm>

#include "category_rules.h"
#include "mlsv/media/media_files.h"
#include "platform/text_case.h"

namespace mlc_local {

// Unlike FreeAll, node data is freed here with delete rather than through the tree.
CLocalMediaLibrary::~CLocalMediaLibrary() {
    // Normally empty: the window ran FreeAll while its tree existed.
    for (const auto& [name, data] : m_GeneraMap) {
        auto* genera = static_cast<tagLocalMediaGenera*>(data->record);
        for (const auto& [path, record] : genera->pathMap) {
            delete record;
        }
        delete genera;
        delete data;
    }
    for (const auto& [record, data] : m_FileData) {
        delete data;
    }
}

void CLocalMediaLibrary::AddLocalMedia(tagLocalMedia* record, int32_t fromStore) {
    if (record == nullptr) {
        return;
    }
    const plat::WString path = record->path;
    {
        CCritSectionLock lock(&m_ListLock);
        // A path already in m_PathMap counts as a duplicate: the new record is deleted and nothing
        // is posted.
        if (!m_PathMap.Insert(path, record)) {
            delete record;
            return;
        }
    }
    // Only this thread knows the record until it is posted.
    if (record->icon == nullptr) {
        // The icon is fetched before posting and outside m_ListLock. FileIcon may have to create
        // the icon cache first.
        record->icon = m_Tree.FileIcon(record->path);
    }
    // On a failed post the path registration is undone and the record deleted. Erase is given the
    // record as well as the path.
    if (!m_Tree.PostAddRecord(record, fromStore)) {
        CCritSectionLock lock(&m_ListLock);
        m_PathMap.Erase(path, record);
        delete record;
    }
}

bool CLocalMediaLibrary::IsKnownPath(const plat::WString& path) {
    CCritSectionLock lock(&m_ListLock);
    return m_PathMap.Contains(path);
}

// Stops at the first name for which visit returns true. visit runs while m_ListLock is held.
void CLocalMediaLibrary::VisitCategories(const std::function<bool(const plat::WString&)>& visit) {
    CCritSectionLock lock(&m_ListLock);
    for (const auto& [name, data] : m_GeneraMap) {
        if (visit(name)) {
            return;
        }
    }
}

size_t CLocalMediaLibrary::PathCount() {
    CCritSectionLock lock(&m_ListLock);
    return m_PathMap.Size();
}

// Returns null for a null item, a node without data, or any node type other than kNodeCategory.
// RecordOf does the same for kNodeLocalMedia.
tagLocalMediaGenera* CLocalMediaLibrary::CategoryOf(MediaTreeItem item) {
    tagMediaItemData* data = item != nullptr ? m_Tree.DataOf(item) : nullptr;
    return data != nullptr && data->type == kNodeCategory
               ? static_cast<tagLocalMediaGenera*>(data->record)
               : nullptr;
}

tagLocalMedia* CLocalMediaLibrary::RecordOf(MediaTreeItem item) {
    tagMediaItemData* data = item != nullptr ? m_Tree.DataOf(item) : nullptr;
    return data != nullptr && data->type == kNodeLocalMedia
               ? static_cast<tagLocalMedia*>(data->record)
               : nullptr;
}

tagLocalMediaGenera* CLocalMediaLibrary::FindCategory(const plat::WString& name) {
    const auto it = m_GeneraMap.find(name);
    return it == m_GeneraMap.end() ? nullptr
                                   : static_cast<tagLocalMediaGenera*>(it->second->record);
}

// The category and its node data are held by m_GeneraMap, and only the insertion into the map is
// under m_ListLock. The tree node is added later by InsertCategoryNode.
tagLocalMediaGenera* CLocalMediaLibrary::CreateCategory(const plat::WString& name) {
    auto* genera = new tagLocalMediaGenera;
    NameCategory(genera, name);
    auto* data = new tagMediaItemData;
    data->type = kNodeCategory;
    data->record = genera;
    CCritSectionLock lock(&m_ListLock);
    m_GeneraMap.emplace(name, data);
    return genera;
}

// Caches both hits and misses (null) for each raw name. NameCategory and ForgetCategory clear the
// cache, because any change to the categories can change the answer.
const plat::WString* CLocalMediaLibrary::JoinedCategoryName(const plat::WString& genera) {
    const auto cached = m_JoinedCache.find(genera);
    if (cached != m_JoinedCache.end()) {
        return cached->second;
    }
    const plat::WString* joined = FindJoinedCategory(m_GeneraMap, genera);
    m_JoinedCache.emplace(genera, joined);
    return joined;
}

// A named or renamed category gets a fresh serial and zeroed merge marks. The next MergeGenera
// into it therefore rescans every category and every default entry, and other targets see it as
// newly named.
void CLocalMediaLibrary::NameCategory(tagLocalMediaGenera* genera, const plat::WString& name) {
    m_CategoriesBySerial.erase(genera->serial);
    genera->name = name;
    genera->normalized = NormalizedCategoryName(name);
    // One counter serves both the category serials and the m_DefaultEntries keys. A single mark
    // can then order category names and default entries together.
    genera->serial = m_NextSerial++;
    genera->foldsSeenUpTo = 0;
    genera->defaultSeenUpTo = 0;
    m_CategoriesBySerial.emplace(genera->serial, genera);
    m_JoinedCache.clear();
}

void CLocalMediaLibrary::ForgetCategory(tagLocalMediaGenera* genera) {
    m_CategoriesBySerial.erase(genera->serial);
    m_JoinedCache.clear();
    if (genera->name == kDefaultCategory) {
        m_DefaultEntries.clear();
    }
}

// Logs only entries of the category named kDefaultCategory, each under a fresh serial. The same
// path can be logged more than once.
void CLocalMediaLibrary::NoteEntry(const tagLocalMediaGenera* genera, const tagLocalMedia* record) {
    if (genera->name == kDefaultCategory) {
        m_DefaultEntries.emplace(m_NextSerial++, record->path);
    }
}

void CLocalMediaLibrary::InsertCategoryNode(tagLocalMediaGenera* genera, tagMediaItemData* data) {
    // Categories follow each other in order of creation; the search node
    // stays last.
    MediaTreeItem root = m_Tree.LocalFilesNode();
    MediaTreeItem search = m_Tree.SearchNode();
    // With a search node, the new category goes right after the search node's previous sibling,
    // that is, just before the search node. If the search node is the first child, after is null
    // and the category becomes the first child.
    MediaTreeItem after = search != nullptr ? m_Tree.PreviousSiblingOf(search) : nullptr;
    if (search == nullptr) {
        genera->item = m_Tree.AppendChild(genera->name, root, data);
    } else {
        genera->item = m_Tree.InsertAfter(genera->name, root, after, data);
    }
}

void CLocalMediaLibrary::AddFileNode(tagLocalMediaGenera* genera, tagLocalMedia* record,
                                     tagMediaItemData* data) {
    // There is no file node without a category node, and never a second node for the same record.
    if (genera->item == nullptr || genera->itemMap.count(record) != 0) {
        return;
    }
    if (data == nullptr) {
        data = new tagMediaItemData;
        data->type = kNodeLocalMedia;
    }
    data->record = record;
    MediaTreeItem item = m_Tree.AppendChild(record->name, genera->item, data);
    // On failure the data is freed through the tree, including data passed in by a caller.
    if (item == nullptr) {
        m_Tree.FreeNodeData(data);  // the record stays in the maps without a node
        m_FileData.erase(record);
        return;
    }
    // m_FileData takes the data only after the node exists.
    m_FileData[record] = data;
    genera->itemMap[record] = item;
}

void CLocalMediaLibrary::PointPathAt(const plat::WString& path, tagLocalMedia* record) {
    CCritSectionLock lock(&m_ListLock);
    m_PathMap.Point(path, record);
}

void CLocalMediaLibrary::ForgetPath(const tagLocalMedia* record) {
    CCritSectionLock lock(&m_ListLock);
    m_PathMap.Erase(record->path, record);
}

void CLocalMediaLibrary::FreeFile(tagLocalMedia* record, tagMediaItemData* data) {
    m_FileData.erase(record);
    if (data != nullptr) {
        m_Tree.FreeNodeData(data);
    }
    delete record;
}

// Returns 1 when the record is not kept (null, or a path the category already holds) and 0 when it
// is filed. If FindJoinedCategory maps the record's category name to an existing category, the
// record takes that name and is saved.
int32_t CLocalMediaLibrary::OnAddLocalMedia(tagLocalMedia* record, int32_t fromStore) {
    if (record == nullptr) {
        return 1;
    }
    const plat::WString genera = record->genera;
    const plat::WString* joined = JoinedCategoryName(genera);
    tagLocalMediaGenera* category = nullptr;
    if (joined != nullptr) {
        category = FindCategory(*joined);
        if (record->genera != *joined) {
            record->genera = *joined;
            m_Tree.SaveRecord(record);
        }
    } else {
        category = CreateCategory(genera);
    }
    bool dropped = false;
    {
        CCritSectionLock lock(&category->lock);
        const auto held = category->pathMap.find(record->path);
        if (held != category->pathMap.end()) {
            // The global path map is pointed at the copy the category keeps before this record is
            // deleted, so it never names the freed record.
            PointPathAt(record->path, held->second);
            delete record;
            dropped = true;
        } else {
            category->pathMap.emplace(record->path, record);
            NoteEntry(category, record);
        }
    }
    if (dropped) {
        // The last record of a batch shows the ones before it.
        m_Tree.RefreshAfterRecord();
        return 1;
    }
    // Only a record with fromStore 0 is saved here; those loaded from the store are not written
    // back.
    if (fromStore == 0) {
        m_Tree.SaveRecord(record);
    }
    if (category->item == nullptr) {
        // The category node uses the node data held in m_GeneraMap under the category's own name.
        InsertCategoryNode(category, m_GeneraMap.at(category->name));
    }
    AddFileNode(category, record, nullptr);
    const plat::WString before = record->genera;
    MergeGenera(category->name);
    // The record is saved again only if the merge changed its category name.
    if (record->genera != before) {
        m_Tree.SaveRecord(record);
    }
    m_Tree.RefreshAfterRecord();
    return 0;
}

// Deletes the file's node and removes its pathMap entry, but only if that entry is this record.
// Returns the node data, which the caller now owns, or null when the record had none.
tagMediaItemData* CLocalMediaLibrary::DetachFile(tagLocalMediaGenera* genera,
                                                 tagLocalMedia* record) {
    CCritSectionLock lock(&genera->lock);
    const auto node = genera->itemMap.find(record);
    if (node != genera->itemMap.end()) {
        m_Tree.DeleteNode(node->second);
        genera->itemMap.erase(node);
    }
    const auto held = genera->pathMap.find(record->path);
    if (held != genera->pathMap.end() && held->second == record) {
        genera->pathMap.erase(held);
    }
    const auto data = m_FileData.find(record);
    if (data == m_FileData.end()) {
        return nullptr;
    }
    tagMediaItemData* out = data->second;
    m_FileData.erase(data);
    return out;
}

// If the target already holds the path, the record and its data are freed and the path map points
// at the held copy. Otherwise the data is reused for the new node. record->genera is updated here
// but not saved.
void CLocalMediaLibrary::JoinCategory(tagLocalMediaGenera* target, tagLocalMedia* record,
                                      tagMediaItemData* data) {
    {
        CCritSectionLock lock(&target->lock);
        const auto held = target->pathMap.find(record->path);
        if (held != target->pathMap.end()) {
            PointPathAt(record->path, held->second);
            FreeFile(record, data);
            return;
        }
        target->pathMap.emplace(record->path, record);
        NoteEntry(target, record);
        record->genera = target->name;
    }
    AddFileNode(target, record, data);
}

// Deletes the category node and unregisters the category. Its node data is freed only if the
// m_GeneraMap entry under its name still points at this category, and then the category is
// deleted. Records still in its pathMap are not freed here.
void CLocalMediaLibrary::RemoveCategoryEntry(tagLocalMediaGenera* genera) {
    if (genera->item != nullptr) {
        m_Tree.DeleteNode(genera->item);
    }
    ForgetCategory(genera);
    tagMediaItemData* data = nullptr;
    {
        CCritSectionLock lock(&m_ListLock);
        const auto it = m_GeneraMap.find(genera->name);
        if (it != m_GeneraMap.end() && it->second->record == genera) {
            data = it->second;
            m_GeneraMap.erase(it);
        }
    }
    if (data != nullptr) {
        m_Tree.FreeNodeData(data);
    }
    delete genera;
}

// Folds into the named category every category named after its foldsSeenUpTo whose normalized name
// NormalizedFoldsInto its own. It then pulls in the default-category files logged after
// defaultSeenUpTo that LeavesDefaultCategory accepts. With foldsSeenUpTo 5, categories with
// serials 6 and 9 are examined, and the mark then moves to the newest serial.
void CLocalMediaLibrary::MergeGenera(const plat::WString& name) {
    CCritSectionLock listLock(&m_ListLock);
    tagLocalMediaGenera* target = FindCategory(name);
    if (target == nullptr || target->normalized.empty() || target->item == nullptr) {
        return;
    }
    const plat::WString normalized = target->normalized;
    // m_NextSerial - 1 is the last serial handed out, so the next upper_bound on this mark starts
    // after everything seen in this pass.
    const uint64_t newest = m_NextSerial - 1;
    // Categories named since the last merge into this one, in name order.
    std::vector<tagLocalMediaGenera*> folded;
    for (auto it = m_CategoriesBySerial.upper_bound(target->foldsSeenUpTo);
         it != m_CategoriesBySerial.end(); ++it) {
        tagLocalMediaGenera* other = it->second;
        if (other != target && NormalizedFoldsInto(other->normalized, normalized)) {
            folded.push_back(other);
        }
    }
    target->foldsSeenUpTo = newest;
    // Joins run in name order. When two folded categories hold the same path, the one first by
    // name keeps its record, and JoinCategory drops the later copy.
    std::sort(folded.begin(), folded.end(),
              [](const tagLocalMediaGenera* a, const tagLocalMediaGenera* b) {
                  return a->name < b->name;
              });
    for (tagLocalMediaGenera* other : folded) {
        std::vector<std::pair<tagLocalMedia*, tagMediaItemData*>> files;
        std::vector<tagLocalMedia*> records;
        {
            // Records are copied out first because DetachFile erases from the same pathMap, which
            // would break this iteration.
            CCritSectionLock lock(&other->lock);
            for (const auto& [path, record] : other->pathMap) {
                records.push_back(record);
            }
        }
        for (tagLocalMedia* record : records) {
            files.emplace_back(record, DetachFile(other, record));
        }
        // The folded category leaves the maps and the tree before its files join the target.
        RemoveCategoryEntry(other);
        for (const auto& [record, data] : files) {
            JoinCategory(target, record, data);
        }
    }
    const uint64_t defaultSeen = target->defaultSeenUpTo;
    target->defaultSeenUpTo = newest;
    tagLocalMediaGenera* fallback = FindCategory(kDefaultCategory);
    // There is no default pass when there is no default category, when the target is the default
    // category, or when the target's normalized name equals kDefaultCategory.
    if (fallback == nullptr || fallback == target || normalized == kDefaultCategory) {
        return;
    }
    // Files that entered the default category since the last merge, in
    // path order (a path that left and came back is named twice).
    std::vector<tagLocalMedia*> leaving;
    {
        CCritSectionLock lock(&fallback->lock);
        for (auto it = m_DefaultEntries.upper_bound(defaultSeen); it != m_DefaultEntries.end();
             ++it) {
            // Entries can be stale: a logged path the fallback no longer holds is skipped.
            const auto held = fallback->pathMap.find(it->second);
            if (held != fallback->pathMap.end() &&
                LeavesDefaultCategory(held->second->name, normalized)) {
                leaving.push_back(held->second);
            }
        }
    }
    std::sort(leaving.begin(), leaving.end(),
              [](const tagLocalMedia* a, const tagLocalMedia* b) { return a->path < b->path; });
    // Sorting by path puts repeated pointers next to each other. A path logged at serials 12 and
    // 15 and still held yields the same record twice, and unique keeps one.
    leaving.erase(std::unique(leaving.begin(), leaving.end()), leaving.end());
    for (tagLocalMedia* record : leaving) {
        tagMediaItemData* data = DetachFile(fallback, record);
        JoinCategory(target, record, data);
    }
    bool empty = false;
    {
        CCritSectionLock lock(&fallback->lock);
        empty = fallback->pathMap.empty();
    }
    // The default category is removed only when this pass emptied it, not when it was already
    // empty.
    if (empty && !leaving.empty()) {
        RemoveCategoryEntry(fallback);
    }
}

// Acts only on a file node whose parent is a category node. Playback stops first if this is the
// playing item; then the file is detached, its path unregistered, the record removed from the
// store and freed.
void CLocalMediaLibrary::RemoveLocalMedia(MediaTreeItem file) {
    tagLocalMedia* record = RecordOf(file);
    tagLocalMediaGenera* genera = CategoryOf(m_Tree.ParentOf(file));
    if (record == nullptr || genera == nullptr) {
        return;
    }
    if (m_Tree.IsCurrentItem(file)) {
        m_Tree.StopPlayback();
    }
    tagMediaItemData* data = DetachFile(genera, record);
    ForgetPath(record);
    m_Tree.RemoveRecord(record);
    FreeFile(record, data);
}

void CLocalMediaLibrary::RemoveLocalMediaAndEmptyCategory(MediaTreeItem file) {
    // The parent is read before the file node is deleted.
    MediaTreeItem category = m_Tree.ParentOf(file);
    RemoveLocalMedia(file);
    tagLocalMediaGenera* genera = CategoryOf(category);
    if (genera != nullptr && m_Tree.FirstChildOf(category) == nullptr) {
        DeleteGenera(category);
    }
}

void CLocalMediaLibrary::DeleteGenera(MediaTreeItem category) {
    tagLocalMediaGenera* genera = CategoryOf(category);
    if (genera == nullptr) {
        return;
    }
    {
        CCritSectionLock lock(&genera->lock);
        // Node handles are copied first because RemoveLocalMedia erases from itemMap.
        std::vector<MediaTreeItem> nodes;
        for (const auto& [record, item] : genera->itemMap) {
            nodes.push_back(item);
        }
        for (MediaTreeItem item : nodes) {
            RemoveLocalMedia(item);
        }
        // Files that never got a node leave with the category as well.
        std::vector<tagLocalMedia*> rest;
        for (const auto& [path, record] : genera->pathMap) {
            rest.push_back(record);
        }
        // Records without a node are unregistered, removed from the store and freed directly.
        genera->pathMap.clear();
        for (tagLocalMedia* record : rest) {
            ForgetPath(record);
            m_Tree.RemoveRecord(record);
            FreeFile(record, nullptr);
        }
    }
    RemoveCategoryEntry(genera);
}

void CLocalMediaLibrary::DeleteAllGenera() {
    // Category nodes are collected first because DeleteGenera deletes the nodes this walk would
    // follow.
    std::vector<MediaTreeItem> categories;
    for (MediaTreeItem item = m_Tree.FirstChildOf(m_Tree.LocalFilesNode()); item != nullptr;
         item = m_Tree.NextSiblingOf(item)) {
        if (CategoryOf(item) != nullptr) {
            categories.push_back(item);
        }
    }
    for (MediaTreeItem item : categories) {
        DeleteGenera(item);
    }
}

// The record leaves its old category, the path map and the store, and takes the target's name. It
// is then either freed as a duplicate, or saved, registered again and given a node that reuses its
// data. The old category is deleted if it is left empty, and the target is expanded and scrolled
// to the new node.
void CLocalMediaLibrary::MoveToCategory(MediaTreeItem file, MediaTreeItem category) {
    tagLocalMedia* record = RecordOf(file);
    MediaTreeItem oldItem = m_Tree.ParentOf(file);
    tagLocalMediaGenera* old = CategoryOf(oldItem);
    tagLocalMediaGenera* target = CategoryOf(category);
    if (record == nullptr || old == nullptr || target == nullptr || old == target) {
        return;
    }
    tagMediaItemData* data = DetachFile(old, record);
    ForgetPath(record);
    m_Tree.RemoveRecord(record);
    record->genera = target->name;
    bool kept = false;
    {
        CCritSectionLock lock(&target->lock);
        const auto held = target->pathMap.find(record->path);
        if (held != target->pathMap.end()) {
            // The path map names the copy the target keeps.
            PointPathAt(record->path, held->second);
            FreeFile(record, data);
            record = nullptr;
        } else {
            target->pathMap.emplace(record->path, record);
            NoteEntry(target, record);
            kept = true;
        }
    }
    if (kept) {
        m_Tree.SaveRecord(record);
        // ForgetPath removed the registration above, so the kept record is registered again here.
        PointPathAt(record->path, record);
        AddFileNode(target, record, data);
    }
    // Checked in both cases, since the old category lost the file's node either way.
    if (m_Tree.FirstChildOf(oldItem) == nullptr) {
        DeleteGenera(oldItem);
    }
    if (!m_Tree.IsExpanded(category)) {
        m_Tree.ExpandNode(category, true);
    }
    if (kept) {
        const auto node = target->itemMap.find(record);
        if (node != target->itemMap.end()) {
            m_Tree.EnsureVisible(node->second);
        }
    }
}

RenameResult CLocalMediaLibrary::RenameGenera(MediaTreeItem category,
                                              const plat::WString& newName) {
    tagLocalMediaGenera* genera = CategoryOf(category);
    if (genera == nullptr) {
        return RenameResult::NotACategory;
    }
    plat::WString lowerNew = newName;
    plat::WString lowerOld = genera->name;
    plat::MakeLowerCase(lowerNew);
    plat::MakeLowerCase(lowerOld);
    // The comparison ignores case: renaming "Music" to "music" returns Unchanged. NameTaken,
    // below, checks the exact key.
    if (lowerNew == lowerOld) {
        return RenameResult::Unchanged;
    }
    if (m_GeneraMap.count(newName) != 0) {
        return RenameResult::NameTaken;
    }
    // Computed before the rename, since genera->name changes below.
    const bool defaultChanges = genera->name == kDefaultCategory || newName == kDefaultCategory;
    {
        CCritSectionLock lock(&m_ListLock);
        // extract and insert give the entry its new key while keeping the same node data pointer.
        auto node = m_GeneraMap.extract(genera->name);
        node.key() = newName;
        m_GeneraMap.insert(std::move(node));
    }
    NameCategory(genera, newName);
    if (defaultChanges) {
        // Another category holds the default name now: its files are all
        // new to every merge.
        m_DefaultEntries.clear();
        if (tagLocalMediaGenera* fallback = FindCategory(kDefaultCategory)) {
            CCritSectionLock lock(&fallback->lock);
            for (const auto& [path, record] : fallback->pathMap) {
                NoteEntry(fallback, record);
            }
        }
    }
    {
        CCritSectionLock lock(&genera->lock);
        // Every record of the category takes the new name and is saved to the store.
        for (const auto& [path, record] : genera->pathMap) {
            record->genera = newName;
            m_Tree.SaveRecord(record);
        }
    }
    m_Tree.SetNodeText(category, newName);
    return RenameResult::Renamed;
}

// Recurses into category nodes, each counting itself plus its nested categories. A category A
// holding files of 10 and 20 bytes plus a category B with one 5-byte file gives categories 2,
// files 3, bytes 35.
CLocalMediaLibrary::Counts CLocalMediaLibrary::CountLocalMedia(MediaTreeItem node) {
    Counts counts;
    for (MediaTreeItem item = m_Tree.FirstChildOf(node); item != nullptr;
         item = m_Tree.NextSiblingOf(item)) {
        tagMediaItemData* data = m_Tree.DataOf(item);
        if (data == nullptr) {
            continue;
        }
        if (data->type == kNodeCategory) {
            const Counts inner = CountLocalMedia(item);
            counts.categories += 1 + inner.categories;
            counts.files += inner.files;
            counts.bytes += inner.bytes;
        } else if (data->type == kNodeLocalMedia && data->record != nullptr) {
            ++counts.files;
            counts.bytes += static_cast<tagLocalMedia*>(data->record)->fileSize;
        }
    }
    return counts;
}

void CLocalMediaLibrary::FreeAll() {
    std::map<plat::WString, tagMediaItemData*> categories;
    {
        CCritSectionLock lock(&m_ListLock);
        // The category map is swapped out under the lock, so other threads see an empty library at
        // once. Records, categories and node data are then freed outside the lock, followed by the
        // node data of every file.
        categories.swap(m_GeneraMap);
        m_PathMap.Clear();
    }
    m_CategoriesBySerial.clear();
    m_DefaultEntries.clear();
    m_JoinedCache.clear();
    for (const auto& [name, data] : categories) {
        auto* genera = static_cast<tagLocalMediaGenera*>(data->record);
        for (const auto& [path, record] : genera->pathMap) {
            delete record;
        }
        delete genera;
        m_Tree.FreeNodeData(data);
    }
    for (const auto& [record, data] : m_FileData) {
        m_Tree.FreeNodeData(data);
    }
    m_FileData.clear();
}

}  // namespace mlc_local
