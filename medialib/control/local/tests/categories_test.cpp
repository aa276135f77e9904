// The local media branch's categories: how files find, found and fold
// categories, removal, moves, renames and the folder list.
#include <gtest/gtest.h>

#include "category_rules.h"
#include "fake_local_tree.h"

using namespace mlc_local;
using namespace mlc_local_test;

namespace {

// One record to add, with its category (genera), display name and file path in the order Media
// takes them.
struct Add {
    plat::WString genera;
    plat::WString name;
    plat::WString path;
};

// "category[file,file] category[file]" in tree order, search node left out.
plat::WString LayoutOf(FakeLocalTree& tree) {
    plat::WString out;
    for (const auto& category : tree.local->children) {
        // The search node is skipped wherever it sits, so a layout string names only categories
        // and their files; where search sits is checked on its own.
        if (category.get() == tree.search) {
            continue;
        }
        // A space goes before every category but the first. For example, category A holding a1 and
        // a2, then B holding b1, gives "A[a1,a2] B[b1]". A tree with only the search node gives an
        // empty string.
        out += (out.empty() ? u"" : u" ") + category->text + u"[";
        for (size_t i = 0; i < category->children.size(); ++i) {
            out += (i == 0 ? u"" : u",") + category->children[i]->text;
        }
        out += u"]";
    }
    return out;
}

// Members are built in declaration order, so tree exists before library's initialiser hands it to
// the library; swapping the two would pass an unbuilt tree.
class Categories : public ::testing::Test {
protected:
    // Each record is delivered right after its add, so the library handles records one at a time
    // in the listed order, which the fold cases depend on; fromStore is passed through unchanged.
    void Run(const std::vector<Add>& adds, int32_t fromStore = 1) {
        for (const Add& a : adds) {
            library.AddLocalMedia(Media(a.genera, a.name, a.path), fromStore);
            tree.Deliver(library);
        }
    }
    plat::WString Layout() { return LayoutOf(tree); }
    FakeLocalTree tree;
    CLocalMediaLibrary library{tree};
};

TEST_F(Categories, FilesFindFoundAndFoldCategories) {
    struct Case {
        const char* what;
        std::vector<Add> adds;
        plat::WString layout;
    };
    // Expected layouts list categories in tree order and files in order within each. In the third
    // case, "friends s01" holds e1 first; "Friends" then arrives with e2 and takes in the older
    // category, so its own file comes first: Friends[e2,e1].
    const Case cases[] = {
        {"a longer category name joins the category it contains",
         {{u"Friends", u"e1", u"C:\\f\\1.avi"}, {u"Friends S01", u"e2", u"C:\\f\\2.avi"}},
         u"Friends[e1,e2]"},
        {"a contained name takes the file even when the merge would not",
         {{u"ab", u"x", u"C:\\1.avi"}, {u"abc", u"y", u"C:\\2.avi"}},
         u"ab[x,y]"},
        {"a new category folds one whose normalised name holds it",
         {{u"friends s01", u"e1", u"C:\\1.avi"}, {u"Friends", u"e2", u"C:\\2.avi"}},
         u"Friends[e2,e1]"},
        {"the default category is never folded, only its matching files move",
         {{u"综合杂集", u"综合", u"C:\\1.avi"},
          {u"综合杂集", u"x", u"C:\\2.avi"},
          {u"综合", u"y", u"C:\\3.avi"}},
         u"综合杂集[x] 综合[y,综合]"},
        {"a default-category file moves to a new category; the emptied default goes",
         {{u"综合杂集", u"Friends 2", u"C:\\1.avi"}, {u"Friends", u"e1", u"C:\\2.avi"}},
         u"Friends[e1,Friends 2]"},
        {"a category of blanks folds nothing",
         {{u"A", u"a", u"C:\\1.avi"},
          {u"综合杂集", u"b", u"C:\\2.avi"},
          {u"  ", u"c", u"C:\\3.avi"}},
         u"A[a] 综合杂集[b]   [c]"},
        {"a path differing in letter case only names the same file when the disk cannot tell",
         {{u"A", u"a", u"C:\\Films\\A.avi"}, {u"B", u"b", u"c:\\films\\a.AVI"}},
         u"A[a]"},
        {"a default-category file that came after its category's last file moves with the next",
         {{u"Friends", u"e1", u"C:\\1.avi"},
          {u"综合杂集", u"Friends 2", u"C:\\2.avi"},
          {u"Friends", u"e2", u"C:\\3.avi"}},
         u"Friends[e1,e2,Friends 2]"},
        {"a category that came after its target's last file folds with the next",
         {{u"Friends", u"e1", u"C:\\1.avi"},
          {u"FRIENDS S02", u"e2", u"C:\\2.avi"},
          {u"Friends", u"e3", u"C:\\3.avi"}},
         u"Friends[e1,e3,e2]"},
        {"new categories come in order of creation, before the search node",
         {{u"zz", u"1", u"C:\\1.avi"}, {u"aa", u"2", u"C:\\2.avi"}, {u"mm", u"3", u"C:\\3.avi"}},
         u"zz[1] aa[2] mm[3]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh tree and library for each case, so folds from an earlier case cannot reach a
        // later one.
        FakeLocalTree caseTree;
        CLocalMediaLibrary caseLibrary(caseTree);
        for (const Add& a : c.adds) {
            caseLibrary.AddLocalMedia(Media(a.genera, a.name, a.path), 1);
            caseTree.Deliver(caseLibrary);
        }
        // Compared as UTF-8 strings so that a mismatch is reported as readable text.
        EXPECT_EQ(plat::Utf16ToUtf8(LayoutOf(caseTree)), plat::Utf16ToUtf8(c.layout));
        // Whatever was added, folded or removed, the search node must stay the last child of the
        // local branch.
        EXPECT_EQ(caseTree.search, caseTree.local->children.back().get());
    }
}

TEST_F(Categories, AJoinedCategoryIsSavedButFoldingOnlyChangesMemory) {
    Run({{u"Friends", u"e1", u"C:\\1.avi"}, {u"Friends S01", u"e2", u"C:\\2.avi"}});
    // The record was added as "Friends S01" but is stored under the category it joined.
    EXPECT_EQ(tree.saved[u"C:\\2.avi"], u"Friends");
    // A fold at load time: records from the store keep their stored category.
    FakeLocalTree other;
    CLocalMediaLibrary folded(other);
    folded.AddLocalMedia(Media(u"friends s01", u"e1", u"C:\\1.avi"), 1);
    folded.AddLocalMedia(Media(u"Friends", u"e2", u"C:\\2.avi"), 1);
    other.Deliver(folded);
    // The record moved by the fold has no entry in the store at all: only its in-memory record
    // changed.
    EXPECT_EQ(other.saved.count(u"C:\\1.avi"), 0u);
    // Friends[e2,e1] puts e1 at index 1 of the first category; its record's genera now reads
    // "Friends".
    EXPECT_EQ(
        static_cast<tagLocalMedia*>(other.local->children[0]->children[1]->data->record)->genera,
        u"Friends");
}

TEST_F(Categories, RemovingFilesAndCategories) {
    Run({{u"A", u"a1", u"C:\\a\\1.avi"},
         {u"A", u"a2", u"C:\\a\\2.avi"},
         {u"B", u"b1", u"C:\\b\\1.avi"}},
        0);
    Node* a = tree.Child(tree.local, u"A");
    // Marking the first file as playing means removing it must stop playback first, and stops
    // counts that.
    tree.current = a->children[0].get();
    library.RemoveLocalMediaAndEmptyCategory(a->children[0].get());
    EXPECT_EQ(tree.stops, 1) << "the playing file stops first";
    EXPECT_EQ(Layout(), u"A[a2] B[b1]");
    EXPECT_FALSE(library.IsKnownPath(u"C:\\a\\1.avi"));
    EXPECT_EQ(tree.saved.count(u"C:\\a\\1.avi"), 0u);

    // With a1 gone, children[0] is now a2. This removal deletes category A, so the pointer a must
    // not be used afterwards.
    library.RemoveLocalMediaAndEmptyCategory(a->children[0].get());
    EXPECT_EQ(Layout(), u"B[b1]") << "the last file takes its category along";
    // a2 was not the current item, so no further stop happens.
    EXPECT_EQ(tree.stops, 1);

    Run({{u"A", u"a1", u"C:\\a\\1.avi"}});
    // The re-added category goes after B, since new categories come in order of creation.
    EXPECT_EQ(Layout(), u"B[b1] A[a1]") << "a removed file comes back with a rescan";

    // Deleting a category takes its files with it, and their paths leave the store.
    library.DeleteGenera(tree.Child(tree.local, u"B"));
    EXPECT_EQ(Layout(), u"A[a1]");
    library.DeleteAllGenera();
    EXPECT_EQ(Layout(), u"");
    EXPECT_EQ(library.PathCount(), 0u);
    EXPECT_TRUE(library.Categories().empty());
    EXPECT_TRUE(tree.saved.empty());
    // Even with every category gone, the search node stays as the branch's only child.
    EXPECT_EQ(tree.local->children.back().get(), tree.search);
}

TEST_F(Categories, MovingAFileToAnotherCategory) {
    Run({{u"A", u"a1", u"C:\\1.avi"}, {u"B", u"b1", u"C:\\2.avi"}}, 0);
    Node* b = tree.Child(tree.local, u"B");
    library.MoveToCategory(tree.Child(tree.local, u"A")->children[0].get(), b);
    EXPECT_EQ(Layout(), u"B[b1,a1]") << "the emptied category is removed";
    // The category that receives the file is expanded so that the moved file can be seen.
    EXPECT_TRUE(b->expanded);
    EXPECT_EQ(tree.saved[u"C:\\1.avi"], u"B");
    EXPECT_TRUE(library.IsKnownPath(u"C:\\1.avi"));
}

TEST_F(Categories, AFreedDuplicateLeavesThePathMapNamingTheKeptRecord) {
    // Two records of one path can meet when a finder thread adds a file
    // while the window moves it; the window's handlers see them directly.
    library.OnAddLocalMedia(Media(u"A", u"kept", u"C:\\1.avi"), 1);
    // Both calls go straight to the handler, skipping the posting queue, so two records with one
    // path meet in the tree.
    library.OnAddLocalMedia(Media(u"B", u"copy", u"C:\\1.avi"), 1);
    // The copy is moved into A, where the kept record already is; the layout below shows only the
    // kept one.
    library.MoveToCategory(tree.Child(tree.local, u"B")->children[0].get(),
                           tree.Child(tree.local, u"A"));
    EXPECT_EQ(Layout(), u"A[kept]");
    EXPECT_TRUE(library.IsKnownPath(u"C:\\1.avi"));
    library.RemoveLocalMediaAndEmptyCategory(tree.Child(tree.local, u"A")->children[0].get());
    // Removing the kept record also forgets the path, even though a duplicate of it existed.
    EXPECT_FALSE(library.IsKnownPath(u"C:\\1.avi")) << "a rescan can bring the file back";
    Run({{u"A", u"again", u"C:\\1.avi"}});
    EXPECT_EQ(Layout(), u"A[again]");
}

TEST_F(Categories, Renames) {
    Run({{u"abc", u"1", u"C:\\1.avi"}, {u"xyz", u"2", u"C:\\2.avi"}});
    Node* abc = tree.Child(tree.local, u"abc");
    struct Case {
        MediaTreeItem node;
        plat::WString name;
        RenameResult result;
        plat::WString layout;
    };
    // The cases run in order on one library, so each starts from the previous layout. "ABC"
    // differs only in case and counts as Unchanged, "xyz" is taken, a file node is not a category,
    // and only "Films" renames.
    const Case cases[] = {
        {abc, u"ABC", RenameResult::Unchanged, u"abc[1] xyz[2]"},
        {abc, u"xyz", RenameResult::NameTaken, u"abc[1] xyz[2]"},
        {abc->children[0].get(), u"new", RenameResult::NotACategory, u"abc[1] xyz[2]"},
        {abc, u"Films", RenameResult::Renamed, u"Films[1] xyz[2]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(plat::Utf16ToUtf8(c.name));
        EXPECT_EQ(library.RenameGenera(c.node, c.name), c.result);
        EXPECT_EQ(Layout(), c.layout);
    }
    // A rename rewrites the stored category of each file it holds.
    EXPECT_EQ(tree.saved[u"C:\\1.avi"], u"Films");
    EXPECT_NE(library.FindCategory(u"Films"), nullptr);
    EXPECT_EQ(library.FindCategory(u"abc"), nullptr);
    // "Films 2" contains the new name, so its file joins the renamed category.
    Run({{u"Films 2", u"3", u"C:\\3.avi"}});
    EXPECT_EQ(Layout(), u"Films[1,3] xyz[2]");
}

TEST_F(Categories, ARenamedCategoryIsMergedAgain) {
    Run({{u"Films", u"f1", u"C:\\1.avi"}, {u"Music", u"m1", u"C:\\2.avi"}});
    // "Films HD" contains "Films", but a rename folds nothing, so the two stay apart for now.
    library.RenameGenera(tree.Child(tree.local, u"Music"), u"Films HD");
    EXPECT_EQ(Layout(), u"Films[f1] Films HD[m1]") << "a rename folds nothing";
    // The next add to Films folds "Films HD" into it, and m1 is appended after f2.
    Run({{u"Films", u"f2", u"C:\\3.avi"}});
    EXPECT_EQ(Layout(), u"Films[f1,f2,m1]");

    // A category renamed to the default name: its files are the default
    // category's from then on.
    Run({{u"A", u"Films 4", u"C:\\4.avi"}});
    library.RenameGenera(tree.Child(tree.local, u"A"), u"综合杂集");
    Run({{u"Films", u"f5", u"C:\\5.avi"}});
    // The file from the category renamed to the default name ("Films 4") moves to Films together
    // with f5, and the renamed category is gone.
    EXPECT_EQ(Layout(), u"Films[f1,f2,m1,f5,Films 4]");
}

TEST_F(Categories, ADroppedRecordStillRefreshesTheTree) {
    // The window refreshes once after the last of a batch of records; when
    // that one is dropped, the ones before it must show all the same.
    library.OnAddLocalMedia(Media(u"A", u"kept", u"C:\\1.avi"), 1);
    const int before = tree.refreshes;
    // The duplicate path is refused and the handler returns 1 for it.
    EXPECT_EQ(library.OnAddLocalMedia(Media(u"A", u"copy", u"C:\\1.avi"), 1), 1);
    // The refused record still triggers one refresh, so the records delivered before it show.
    EXPECT_EQ(tree.refreshes, before + 1);
    EXPECT_EQ(Layout(), u"A[kept]");
}

TEST_F(Categories, CountsAndAFailedNodeKeepTheRecordInTheMaps) {
    library.AddLocalMedia(Media(u"A", u"1", u"C:\\1.avi", 1000), 1);
    library.AddLocalMedia(Media(u"B", u"2", u"C:\\2.avi", 24), 1);
    tree.Deliver(library);
    const auto counts = library.CountLocalMedia(tree.local);
    EXPECT_EQ(counts.files, 2);
    EXPECT_EQ(counts.categories, 2);
    // The file sizes are 1000 and 24, so the count sums them to 1024 bytes.
    EXPECT_EQ(counts.bytes, 1024);

    // The tree now refuses every new node, so record 3 gets no row but must still be known by its
    // path.
    tree.failInserts = true;
    Run({{u"A", u"3", u"C:\\3.avi"}});
    EXPECT_TRUE(library.IsKnownPath(u"C:\\3.avi"));
    EXPECT_EQ(Layout(), u"A[1] B[2]");
    tree.failInserts = false;
    library.DeleteAllGenera();
    // Clearing everything also drops the path that never got a node.
    EXPECT_EQ(library.PathCount(), 0u);
}

TEST_F(Categories, ARecordTheWindowNeverTakesIsFreed) {
    // With the window gone, posting fails; the library must not keep the path of a record the
    // window never took.
    tree.windowGone = true;
    library.AddLocalMedia(Media(u"A", u"1", u"C:\\1.avi"), 1);
    EXPECT_FALSE(library.IsKnownPath(u"C:\\1.avi"));
}

TEST_F(Categories, OfTwoContainedNamesTheLaterInCodeUnitOrderWins) {
    // 'ab' and 'abc' live side by side after a rename (a rename folds nothing).
    Run({{u"ab", u"x", u"C:\\1.avi"}, {u"q", u"y", u"C:\\2.avi"}});
    library.RenameGenera(tree.Child(tree.local, u"q"), u"abc");
    // "abcd" contains both "ab" and "abc", and joins "abc".
    Run({{u"abcd", u"z", u"C:\\3.avi"}});
    EXPECT_EQ(Layout(), u"ab[x] abc[y,z]");
    // A std::map iterates keys in code-unit order: "Z" (0x5A) comes before "ab", which comes
    // before "abc". For "Zab", "Z" and "ab" are contained but "abc" is not, so the later match,
    // "ab", is returned.
    const std::map<plat::WString, int> names{{u"abc", 0}, {u"ab", 0}, {u"Z", 0}};
    EXPECT_EQ(*FindJoinedCategory(names, u"Zab"), u"ab");
    EXPECT_EQ(FindJoinedCategory(names, u"z"), nullptr) << "case-sensitive";
}

TEST(ScannedFolders, AFolderIsScannedOnceWithItsSubfolders) {
    CScannedFolders folders;
    struct Case {
        plat::WString folder;
        bool scan;
    };
    // The cases run in order on one set. The subfolder "pop\old" and the repeat are refused.
    // "c:\music" is accepted and takes the place of "pop", which lies inside it, so Folders lists
    // it alone. "rock" lies inside "music", and "d:\films" is new.
    const Case cases[] = {
        {u"c:\\music\\pop", true}, {u"c:\\music\\pop\\old", false}, {u"c:\\music\\pop", false},
        {u"c:\\music", true},      {u"c:\\music\\rock", false},     {u"d:\\films", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(folders.Offer(c.folder), c.scan) << plat::Utf16ToUtf8(c.folder);
    }
    EXPECT_EQ(folders.Folders(), (std::vector<plat::WString>{u"c:\\music", u"d:\\films"}));

    // Folders that wait for a running scan come in their order; a waiting
    // folder inside a newer one gives way to it.
    folders.Defer(u"c:\\films\\new");
    folders.Defer(u"D:\\Music");
    folders.Defer(u"C:\\Films");
    EXPECT_EQ(folders.TakeDeferred(), u"D:\\Music");
    EXPECT_EQ(folders.TakeDeferred(), u"C:\\Films");
    // Once every deferred folder has been taken, the queue yields nullopt.
    EXPECT_EQ(folders.TakeDeferred(), std::nullopt);
    EXPECT_EQ(FolderOfPath(u"C:\\Music\\a.mp3"), u"C:\\Music");
    // The extension matches whatever its letter case.
    EXPECT_TRUE(IsTorrentPath(u"C:\\x\\A.Torrent"));
    EXPECT_FALSE(IsTorrentPath(u"C:\\x\\a.mp3"));
}

}  // namespace
