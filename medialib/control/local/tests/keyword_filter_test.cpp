// The keyword filter on a small tree of all three filtered branches.
#include <gtest/gtest.h>

#include "fake_local_tree.h"
#include "keyword_filter.h"
#include "mls/text/pinyin.h"

using namespace mlc_local;
using namespace mlc_local_test;

namespace {

// Run with the tree's name index (param true) and without.
class Filter : public ::testing::TestWithParam<bool> {
protected:
    // Builds one tree under the fake's local root: a films category with two files, a music
    // category with one, and an empty category; a playlists node with one filled and one empty
    // playlist; and a downloads node whose downloaded group holds one record. tree.keepIndex
    // follows the test parameter, so every case runs once with the name index and once without.
    void SetUp() override {
        tree.keepIndex = GetParam();
        roots.localFiles = tree.local;
        Node* films = Group(tree.local, u"电影", kNodeCategory, 0);
        File(films, u"天下无贼", kNodeLocalMedia);
        File(films, u"Heroes", kNodeLocalMedia);
        Node* music = Group(tree.local, u"音乐", kNodeCategory, 1);
        File(music, u"月亮代表我的心", kNodeLocalMedia);
        Group(tree.local, u"空分类", kNodeCategory, 2);
        // Films open and music closed is the expansion that the clearing test expects to get back.
        films->expanded = true;  // the user's expansion: films open, music closed

        // Appended after the existing root children, while the downloads node below is inserted at
        // 0, so the root order is downloads, local files, playlists, which is the order of every
        // expected row list.
        Node* playlists = Group(&tree.root, u"播放列表", kNodePlaylists, tree.root.children.size());
        roots.playlists = playlists;
        Node* list = Group(playlists, u"我的列表", kNodePlaylist, 0);
        File(list, u"天空之城", kNodePlaylistEntry);
        Group(playlists, u"空列表", kNodePlaylist, 1);

        Node* downloads = Group(&tree.root, u"我的下载", kNodeMyDownloads, 0);
        roots.downloads = downloads;
        roots.downloading = Group(downloads, u"正在下载", kNodeDownloading, 0);
        roots.downloaded = Group(downloads, u"已下载", kNodeDownloaded, 1);
        // The record is owned by downloads_, and the node's data only points to it.
        auto* download = new tagChannelDownload;
        download->name = u"天下足球";
        download->namePinYin = ToPinYin(download->name);
        downloads_.emplace_back(download);
        datas_.push_back(std::make_unique<tagMediaItemData>());
        datas_.back()->type = kNodeDownload;
        datas_.back()->record = download;
        // The download row sits under the downloaded group with type kNodeDownload and a pinyin
        // name, so it can match by name or by pinyin just like the local files.
        tree.Add(static_cast<Node*>(roots.downloaded), download->name, datas_.back().get(), 0);
    }

    // Inserts a node at position `at` with a fresh data of the given type and no record; the
    // fixture keeps the data alive for as long as the tree.
    Node* Group(Node* parent, const plat::WString& text, int32_t type, size_t at) {
        datas_.push_back(std::make_unique<tagMediaItemData>());
        datas_.back()->type = type;
        return tree.Add(parent, text, datas_.back().get(), at);
    }
    // Appends a record row after the parent's current children; the record carries the name and
    // its pinyin, which the filter matches against.
    void File(Node* parent, const plat::WString& name, int32_t type) {
        auto media = std::make_unique<tagLocalMedia>();
        media->name = name;
        media->namePinYin = ToPinYin(name);
        datas_.push_back(std::make_unique<tagMediaItemData>());
        datas_.back()->type = type;
        datas_.back()->record = media.get();
        tree.Add(parent, name, datas_.back().get(), parent->children.size());
        // Moving the unique_ptr keeps the record's address, so the pointer already stored in the
        // data stays valid.
        media_.push_back(std::move(media));
    }
    void Apply(const plat::WString& keyword) {
        // Runs the three branch filters in the same order as CMediaTreeList::Search, with the
        // keyword's pinyin computed here.
        KeywordFilter filter{keyword, ToPinYin(keyword)};
        FilterDownloads(tree, roots, filter);
        FilterLocalMedia(tree, roots, filter);
        FilterPlaylists(tree, roots, filter);
    }
    // The shown rows, depth first.
    std::vector<plat::WString> Shown() {
        std::vector<plat::WString> out;
        Walk(&tree.root, out);
        return out;
    }
    // A hidden row ends its branch: its children are not listed even if their own shown flag is
    // set.
    void Walk(Node* node, std::vector<plat::WString>& out) {
        for (const auto& child : node->children) {
            if (child->shown) {
                out.push_back(child->text);
                Walk(child.get(), out);
            }
        }
    }

    FakeLocalTree tree;
    FilterRoots roots;
    std::vector<std::unique_ptr<tagMediaItemData>> datas_;
    std::vector<std::unique_ptr<tagLocalMedia>> media_;
    std::vector<std::unique_ptr<tagChannelDownload>> downloads_;
};

using Rows = std::vector<plat::WString>;

TEST_P(Filter, KeywordsShowMatchingRowsAndTheirGroups) {
    struct Case {
        const char* what;
        plat::WString keyword;
        Rows shown;
    };
    // Empty groups (the empty category, the empty playlist and the downloading group) appear in no
    // filtered result, and a branch with no match loses its root row too.
    const Case cases[] = {
        {"by name", u"Hero", {u"本地文件", u"电影", u"Heroes"}},
        {"by pinyin only",
         u"tianxia",
         {u"我的下载", u"已下载", u"天下足球", u"本地文件", u"电影", u"天下无贼"}},
        {"a Chinese keyword through its pinyin",
         u"月亮",
         {u"本地文件", u"音乐", u"月亮代表我的心"}},
        {"nothing matches", u"zzz", {}},
        {"an empty pinyin matches every record",
         u"ü",
         {u"我的下载", u"已下载", u"天下足球", u"本地文件", u"电影", u"天下无贼", u"Heroes",
          u"音乐", u"月亮代表我的心", u"播放列表", u"我的列表", u"天空之城"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Apply(c.keyword);
        EXPECT_EQ(Shown(), c.shown);
        // Clearing after each case lets the next case start from the full tree and the restored
        // expansion.
        Apply(u"");
    }
}

TEST_P(Filter, ClearingTheKeywordShowsEverythingAndRestoresExpansion) {
    const Rows all = Shown();
    Node* films = tree.Child(tree.local, u"电影");
    Node* music = tree.Child(tree.local, u"音乐");
    // The first keyword saves each node's expansion and then opens every visited node, music
    // included.
    Apply(u"tian");
    EXPECT_TRUE(films->expanded);
    EXPECT_TRUE(music->expanded) << "every visited node opens while filtering";
    Apply(u"tiank");          // a second keyword keeps the first saved state
    films->expanded = false;  // the user closes one while filtering
    // Clearing restores the state saved by the first keyword, so the user's close during filtering
    // is overwritten and films comes back open; savedExpanded returns to -1.
    Apply(u"");
    EXPECT_EQ(Shown(), all) << "empty groups and the search node come back";
    EXPECT_TRUE(films->expanded);
    EXPECT_FALSE(music->expanded);
    EXPECT_FALSE(tree.local->expanded);
    EXPECT_EQ(films->data->savedExpanded, -1);
}

TEST_P(Filter, RowsAddedOrRemovedBetweenPassesAreFilteredByTheirOwnNames) {
    Node* films = tree.Child(tree.local, u"电影");
    Apply(u"tian");
    // Added while a filter is active, so the second pass has to judge it by its own name.
    File(films, u"天空", kNodeLocalMedia);
    Node* heroes = tree.Child(films, u"Heroes");
    tree.DeleteNode(heroes);
    File(films, u"英雄", kNodeLocalMedia);  // may take the deleted row's place
    Apply(u"tian");
    EXPECT_EQ(Shown(), (Rows{u"我的下载", u"已下载", u"天下足球", u"本地文件", u"电影", u"天下无贼",
                             u"天空", u"播放列表", u"我的列表", u"天空之城"}));
    // 英雄 shows for "ying", and Heroes, which was deleted, does not appear even if its row was
    // reused.
    Apply(u"ying");
    EXPECT_EQ(Shown(), (Rows{u"本地文件", u"电影", u"英雄"}));
}

// Runs every Filter test twice, once with the index off (false) and once with it on (true).
INSTANTIATE_TEST_SUITE_P(Index, Filter, ::testing::Bool());

TEST(FilterTexts, HeaderAndMatchRule) {
    // An empty keyword gives the plain header; any other keyword is quoted inside the search
    // header.
    EXPECT_EQ(SearchHeaderText(u""), u"媒体");
    EXPECT_EQ(SearchHeaderText(u"天下"), u"搜索\"天下\"");
    const KeywordFilter none{};
    // A default-built filter matches any row.
    EXPECT_TRUE(none.Matches(u"x", u"x"));
    const KeywordFilter cased{u"Ab", u"Ab"};
    EXPECT_FALSE(cased.Matches(u"ab", u"ab")) << "the search is case-sensitive";
    // A match on the name alone is enough; an empty pinyin does not block it.
    EXPECT_TRUE(cased.Matches(u"xAb", u""));
}

}  // namespace
