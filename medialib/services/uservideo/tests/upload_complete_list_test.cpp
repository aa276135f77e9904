// The upload-complete list: first entity of an id wins, entities made from
// the client's entries, newest-first order with ties by id, paths by id,
// and nothing left behind after Clear and DeleteUploadCompleteEntities.
#include <gtest/gtest.h>

#include <ctime>

#include "mlsv/uservideo/upload_complete_list.h"

using UGCSpace::UploadCompleteEntity;

namespace {

// Builds an entity by value: the id and timestamp are set directly, and the path and title go
// through their setters. Both strings default to empty.
UploadCompleteEntity Entity(int64_t id, int64_t timestamp, std::u16string path = {},
                            std::u16string title = {}) {
    UploadCompleteEntity entity;
    entity.m_uploadId = id;
    entity.m_timestamp = timestamp;
    entity.SetFilePath(path);
    entity.SetTitle(title);
    return entity;
}

// Turns the pointers that GetAll produced into their ids, so a whole order can be compared as one
// vector. A null slot shows as -999, and the GetAll test expects that value for the null it put
// in.
std::vector<int64_t> Ids(const std::vector<UploadCompleteEntity*>& entities) {
    std::vector<int64_t> ids;
    for (const UploadCompleteEntity* entity : entities) {
        ids.push_back(entity != nullptr ? entity->m_uploadId : -999);
    }
    return ids;
}

// Builds a client entry in which every field the list copies has its own distinct value, so each
// mapping can be checked separately. Only the album id varies, so that -1 can test how the sign is
// carried over.
tagUploadFileEntry Entry(int64_t id, int32_t albumId) {
    tagUploadFileEntry entry;
    entry.uploadId = id;
    entry.fileSize = 1000;
    entry.uploadedBytes = 1000;
    entry.urlKey = u"key-7";
    entry.item.title = u"標題";
    entry.item.filePath = u"C:\\v\\a.avi";
    entry.item.textA = u"tags";
    entry.item.textD = u"description";
    entry.item.albumId = albumId;
    entry.item.albumName = u"album";
    return entry;
}

}  // namespace

// Each case fills a fresh list, checks the ids from GetAll and the paths from GetFilePaths, then
// runs its optional extra check on the same list.
TEST(UploadCompleteList, EdgeCases) {
    struct Case {
        const char* name;
        std::function<void(CUploadCompleteList&)> fill;
        std::vector<int64_t> allIds;        // GetAll on an empty vector
        std::vector<std::u16string> paths;  // GetFilePaths
        // Left null when a case needs nothing beyond the ids and paths.
        std::function<void(const CUploadCompleteList&)> check = nullptr;
    };
    const Case cases[] = {
        {"same id twice keeps the first",
         [](CUploadCompleteList& list) {
             list.Add(Entity(4, 1, u"first", u"one"));
             list.Add(Entity(4, 2, u"second", u"two"));
         },
         {4},
         {u"first"},
         [](const CUploadCompleteList& list) {
             std::vector<UploadCompleteEntity*> all;
             list.GetAll(&all);
             EXPECT_EQ(all[0]->GetTitle(), u"one");
             EXPECT_EQ(all[0]->m_timestamp, 1);
             DeleteUploadCompleteEntities(&all);
         }},
        {"an entry for a present id refreshes nothing",
         [](CUploadCompleteList& list) {
             list.Add(Entity(7, 5, u"kept"));
             list.AddFromUploadEntry(Entry(7, 3));
         },
         {7},
         {u"kept"},
         [](const CUploadCompleteList& list) {
             std::vector<UploadCompleteEntity*> all;
             list.GetAll(&all);
             EXPECT_EQ(all[0]->m_timestamp, 5);
             EXPECT_EQ(all[0]->GetUrlKey(), u"");
             DeleteUploadCompleteEntities(&all);
         }},
        {"newest first",
         [](CUploadCompleteList& list) {
             list.Add(Entity(1, 10));
             list.Add(Entity(2, 30));
             list.Add(Entity(3, 20));
         },
         {2, 3, 1},
         {}},
        {"equal timestamps keep ascending id",
         [](CUploadCompleteList& list) {
             // Four entities share timestamp 50 and are added out of id order. Id 8, at timestamp
             // 60, is expected first, and the tied ones are expected as 1, 3, 6, 9 whatever order
             // they were added in.
             for (int64_t id : {9, 3, 6, 1}) {
                 list.Add(Entity(id, 50));
             }
             list.Add(Entity(8, 60));
         },
         {8, 1, 3, 6, 9},
         {}},
        {"paths by id, empty ones skipped",
         [](CUploadCompleteList& list) {
             // The expected paths B then A follow ids 2 and 9; the empty path of id 5 is expected
             // to be left out.
             list.Add(Entity(5, 0, u""));
             list.Add(Entity(2, 0, u"B"));
             list.Add(Entity(9, 0, u"A"));
         },
         {2, 5, 9},
         {u"B", u"A"}},
        {"remove and absent ids are quiet",
         [](CUploadCompleteList& list) {
             list.Add(Entity(1, 0, u"x"));
             list.Add(Entity(2, 0, u"y"));
             list.Remove(1);
             // Removing an id the list does not hold is expected to change nothing and raise no
             // failure.
             list.Remove(42);
         },
         {2},
         {u"y"},
         [](const CUploadCompleteList& list) {
             EXPECT_FALSE(list.Contains(1));
             EXPECT_TRUE(list.Contains(2));
             EXPECT_FALSE(list.Contains(42));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CUploadCompleteList list;
        c.fill(list);
        std::vector<UploadCompleteEntity*> all;
        list.GetAll(&all);
        EXPECT_EQ(Ids(all), c.allIds);
        // Besides freeing the copies, DeleteUploadCompleteEntities must leave the vector empty,
        // which the next line checks.
        DeleteUploadCompleteEntities(&all);
        EXPECT_TRUE(all.empty());
        // The vector starts non-empty, so an exact match shows that GetFilePaths replaces its
        // contents rather than appending to them.
        std::vector<std::u16string> paths = {u"left over"};
        list.GetFilePaths(&paths);
        EXPECT_EQ(paths, c.paths);
        if (c.check) {
            c.check(list);
        }
    }
}

TEST(UploadCompleteList, EntityFromAClientEntry) {
    CUploadCompleteList list;
    // The time read before the add and the time read after it bound the new entity's timestamp, so
    // AddFromUploadEntry must stamp the current time.
    const int64_t before = std::time(nullptr);
    list.AddFromUploadEntry(Entry(12, -1));
    std::vector<UploadCompleteEntity*> all;
    list.GetAll(&all);
    ASSERT_EQ(all.size(), 1u);
    const UploadCompleteEntity& e = *all[0];
    EXPECT_EQ(e.m_uploadId, 12);
    EXPECT_EQ(e.m_fileSize, 1000);
    EXPECT_EQ(e.GetTitle(), u"標題");
    EXPECT_EQ(e.GetFilePath(), u"C:\\v\\a.avi");
    EXPECT_EQ(e.GetUrlKey(), u"key-7");
    EXPECT_EQ(e.GetExtraText1(), u"tags");
    EXPECT_EQ(e.GetExtraText2(), u"description");
    EXPECT_EQ(e.m_albumId, -1);  // widened with its sign, not 4294967295
    EXPECT_EQ(e.GetAlbumName(), u"album");
    EXPECT_GE(e.m_timestamp, before);
    EXPECT_LE(e.m_timestamp, static_cast<int64_t>(std::time(nullptr)));
    DeleteUploadCompleteEntities(&all);
}

TEST(UploadCompleteList, GetAllSortsWhatTheVectorHeldAndFreesCleanly) {
    CUploadCompleteList list;
    list.Add(Entity(1, 10));
    list.Add(Entity(2, 30));
    // The vector already holds a heap copy with id 77 and a null. The expected 2, 77, 1, -999
    // means the list's entities are merged with the copy, sorted by timestamp (30, 20, 10), and
    // the null is left last.
    std::vector<UploadCompleteEntity*> all = {new UploadCompleteEntity(Entity(77, 20)), nullptr};
    list.GetAll(&all);
    EXPECT_EQ(Ids(all), (std::vector<int64_t>{2, 77, 1, -999}));
    // The copies are independent of the list.
    all[0]->SetTitle(u"changed");
    // Clear empties the list, but the copy held in all must keep its changed title, since it
    // belongs to the caller.
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(all[0]->GetTitle(), u"changed");
    DeleteUploadCompleteEntities(&all);
    EXPECT_TRUE(all.empty());
    // Refilled after a clear; the destructor frees what is left (LeakSanitizer).
    list.Add(Entity(3, 0));
    UploadCompleteEntity self = Entity(5, 6, u"p", u"t");
    // Self-assignment through a pointer round trip must leave the title intact.
    self = *&self;
    EXPECT_EQ(self.GetTitle(), u"t");
}
