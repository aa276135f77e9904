// Case twins on disk (folders "Dup" and "dup", each with "a.avi") found by
// the real finder and placed by the branch: two files, each added once; a
// second scan adds nothing, nor does one file named in another case.
#include <gtest/gtest.h>

#include "fake_finder_owner.h"
#include "fake_local_tree.h"
#include "media_fixtures.h"
#include "mlsv/media/disk_media_scanner.h"

using namespace mlc_local;
using namespace mlc_local_test;

namespace {

// The window as the finder sees it: its path and category questions and
// its adds go to the branch, over a tree in memory.
class BranchAsFinderOwner : public FakeFinderOwner {
public:
    explicit BranchAsFinderOwner(CLocalMediaLibrary& library) : library_(library) {}

    bool IsKnownMediaPath(const plat::WString& path) override { return library_.IsKnownPath(path); }
    void VisitCategories(const std::function<bool(const plat::WString&)>& visit) override {
        library_.VisitCategories(visit);
    }
    void AddLocalMedia(tagLocalMedia* record, int32_t fromStore) override {
        library_.AddLocalMedia(record, fromStore);
    }

private:
    CLocalMediaLibrary& library_;
};

}  // namespace

TEST(CaseTwins, BothTwinsAreAddedOnceEachAndARescanAddsNothing) {
    const std::string drive = media_fixtures::MapDrive('D');
    media_fixtures::WriteFile(drive + "/Twins/Dup/a.avi", {}, 40960);
    media_fixtures::WriteFile(drive + "/Twins/dup/a.avi", {}, 40960);
    FakeLocalTree tree;
    CLocalMediaLibrary library(tree);
    BranchAsFinderOwner owner(library);
    const auto scan = [&] {
        CDiskMediaScanner scanner(&owner, nullptr);
        scanner.SetPauseMs(0);
        int32_t depth = 0;
        int32_t found = 0;
        EXPECT_TRUE(scanner.ScanFolder(u"D:\\Twins", depth, found, nullptr, TRUE));
        tree.Deliver(library);
    };
    scan();
    const std::map<plat::WString, plat::WString> twins{{u"D:\\Twins\\Dup\\a.avi", u"综合杂集"},
                                                       {u"D:\\Twins\\dup\\a.avi", u"综合杂集"}};
    EXPECT_EQ(tree.saved, twins);
    EXPECT_EQ(library.PathCount(), 2u);
    ASSERT_EQ(tree.Texts(tree.local),
              (std::vector<plat::WString>{u"综合杂集", u"搜索本地媒体文件"}));
    EXPECT_EQ(tree.Texts(tree.local->children[0].get()),
              (std::vector<plat::WString>{u"a.avi", u"a.avi"}));

    const uint64_t changes = tree.changes;
    scan();
    CDiskMediaScanner added(&owner, nullptr);
    EXPECT_TRUE(added.AddMediaFile(u"d:\\TWINS\\Dup\\A.AVI")) << "known, in another case";
    tree.Deliver(library);
    EXPECT_EQ(tree.saved, twins);
    EXPECT_EQ(library.PathCount(), 2u);
    EXPECT_EQ(tree.changes, changes) << "nothing new was found";
}
