// The local media branch's records and categories: the path map that keeps
// a file in the tree once (case twins are two files, local_path_map.h), the category map ordered by
// plain code-unit comparison, and every change of them (add, merge, remove, delete, move, rename),
// with the tree reached through ILocalMediaTree.
//
// Ownership: the library owns every record it accepted, every category
// record, and the node data of category and file nodes; it frees them when
// they leave (node data through the tree's FreeNodeData) and in FreeAll,
// which the window calls while its tree still exists. The destructor frees
// the records only.
//
// Threads: AddLocalMedia, IsKnownPath and VisitCategories from any thread;
// everything else on the window's thread. m_ListLock guards m_PathMap and
// every change of m_GeneraMap; a category's lock guards its two maps. Lock
// order: the list lock may be held while a category lock is taken and the
// other way round, but only the window's thread ever holds both.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

#include "local_media_tree.h"
#include "local_path_map.h"
#include "mls/threads/crit_section.h"

struct tagLocalMediaGenera {
    plat::WString name;  // as the file that founded it carried it
    MediaTreeItem item = nullptr;
    std::map<plat::WString, tagLocalMedia*> pathMap;  // path as stored -> record
    std::map<tagLocalMedia*, MediaTreeItem> itemMap;  // record -> file node
    CCritSection lock;
    // The library's merge bookkeeping (window thread): the name
    // normalised, the serial given with the name, and the newest serials
    // of categories and of default-category entries the last merge into
    // this category has looked at.
    plat::WString normalized;
    uint64_t serial = 0;
    uint64_t foldsSeenUpTo = 0;
    uint64_t defaultSeenUpTo = 0;
};

namespace mlc_local {

// Results of RenameGenera.
enum class RenameResult { Renamed, Unchanged, NotACategory, NameTaken };

class CLocalMediaLibrary {
public:
    explicit CLocalMediaLibrary(ILocalMediaTree& tree) : m_Tree(tree) {}
    ~CLocalMediaLibrary();
    CLocalMediaLibrary(const CLocalMediaLibrary&) = delete;
    CLocalMediaLibrary& operator=(const CLocalMediaLibrary&) = delete;

    // Any thread: takes the record; a file known already frees it, a new
    // one is handed to the window.
    void AddLocalMedia(tagLocalMedia* record, int32_t fromStore);
    // True when the file at `path` is known (as spelled or in another case).
    bool IsKnownPath(const plat::WString& path);
    // Each category name in map order under the list lock, until `visit`
    // returns true.
    void VisitCategories(const std::function<bool(const plat::WString&)>& visit);

    // WM_MTL_ADD_LOCALMEDIA: 0 shown, 1 dropped (its category holds the path).
    int32_t OnAddLocalMedia(tagLocalMedia* record, int32_t fromStore);
    void MergeGenera(const plat::WString& name);
    // Removes a file from the library (not from disk).
    void RemoveLocalMedia(MediaTreeItem file);
    // The same, and removes its category when that is left without files.
    void RemoveLocalMediaAndEmptyCategory(MediaTreeItem file);
    void DeleteGenera(MediaTreeItem category);
    void DeleteAllGenera();
    void MoveToCategory(MediaTreeItem file, MediaTreeItem category);
    RenameResult RenameGenera(MediaTreeItem category, const plat::WString& newName);

    // Files, categories and bytes below a node (categories walked in turn).
    struct Counts {
        int32_t files = 0;
        int32_t categories = 0;
        int64_t bytes = 0;
    };
    Counts CountLocalMedia(MediaTreeItem node);

    // The category record of a node, or null when it is no category.
    tagLocalMediaGenera* CategoryOf(MediaTreeItem item);
    // The record of a file node, or null.
    tagLocalMedia* RecordOf(MediaTreeItem item);
    tagLocalMediaGenera* FindCategory(const plat::WString& name);
    const std::map<plat::WString, tagMediaItemData*>& Categories() const { return m_GeneraMap; }
    size_t PathCount();
    CCritSection& ListLock() { return m_ListLock; }

    // Frees every category and record (the window's destruction).
    void FreeAll();

private:
    tagLocalMediaGenera* CreateCategory(const plat::WString& name);
    // The category name a file's category text joins (cached per text
    // until the category map changes); null when none.
    const plat::WString* JoinedCategoryName(const plat::WString& genera);
    // Gives a category its name with a new serial, so every merge looks at
    // it again; and forgets a category that leaves.
    void NameCategory(tagLocalMediaGenera* genera, const plat::WString& name);
    void ForgetCategory(tagLocalMediaGenera* genera);
    // Notes a file that entered a category's path map: entries of the
    // default category are what later merges look at.
    void NoteEntry(const tagLocalMediaGenera* genera, const tagLocalMedia* record);
    void InsertCategoryNode(tagLocalMediaGenera* genera, tagMediaItemData* data);
    void AddFileNode(tagLocalMediaGenera* genera, tagLocalMedia* record, tagMediaItemData* data);
    // Takes a record that left its category into `target`: entered, or
    // freed when `target` holds its path (the path map then names the kept
    // record).
    void JoinCategory(tagLocalMediaGenera* target, tagLocalMedia* record, tagMediaItemData* data);
    // Unlinks a file from its category's maps, deleting its node; returns
    // its node data (null when it had no node).
    tagMediaItemData* DetachFile(tagLocalMediaGenera* genera, tagLocalMedia* record);
    void ForgetPath(const tagLocalMedia* record);
    void PointPathAt(const plat::WString& path, tagLocalMedia* record);
    void RemoveCategoryEntry(tagLocalMediaGenera* genera);
    void FreeFile(tagLocalMedia* record, tagMediaItemData* data);

    ILocalMediaTree& m_Tree;
    CCritSection m_ListLock;
    CLocalPathMap m_PathMap;
    std::map<plat::WString, tagMediaItemData*> m_GeneraMap;  // code-unit order
    // Node data of file nodes, by record (a file without a node has none).
    std::unordered_map<tagLocalMedia*, tagMediaItemData*> m_FileData;

    // A merge looks only at what is newer than its category's last merge:
    // categories by the serial of their name, and the paths that entered
    // the default category by the serial of their entry (one counter for
    // both). Names never change without a new serial, so what an earlier
    // merge passed over still does not fold or move.
    uint64_t m_NextSerial = 1;
    std::map<uint64_t, tagLocalMediaGenera*> m_CategoriesBySerial;
    std::map<uint64_t, plat::WString> m_DefaultEntries;
    std::unordered_map<plat::WString, const plat::WString*> m_JoinedCache;
};

}  // namespace mlc_local
