// The music charts: genre and song lists merged into the tree in place,
// placeholders, pending expansions, the song's text, menu and properties,
// and the random choice of a play address.
#include <gtest/gtest.h>

#include <random>

#include "../../playlists/tests/fake_branch_window.h"
#include "mlc/music_chart_branch.h"

namespace {

using namespace mlc_test;

// Builds a heap list of heap records. OnMusicGenres takes ownership of both, so the tests never
// free them.
MusicGeneraList* Genres(std::initializer_list<std::pair<int64_t, const char16_t*>> items) {
    auto* list = new MusicGeneraList;
    for (const auto& [id, name] : items) {
        auto* genre = new tagMusicGenera;
        genre->ID = id;
        genre->Name = name;
        list->push_back(genre);
    }
    return list;
}

// One song for Songs: its id, title, artist, size text and play addresses.
struct SongSpec {
    int64_t id;
    const char16_t* title;
    const char16_t* artist;
    const char16_t* size;
    std::vector<plat::WString> urls;
};

// Ownership is the same as for Genres, and every song gets the same file format.
MusicChannelList* Songs(std::initializer_list<SongSpec> items) {
    auto* list = new MusicChannelList;
    for (const SongSpec& spec : items) {
        auto* song = new tagMusicChannel;
        song->ID = spec.id;
        song->Title = spec.title;
        song->Artist = spec.artist;
        song->FileSize = spec.size;
        song->URLs = spec.urls;
        song->FileFormat = u".mp3";
        list->push_back(song);
    }
    return list;
}

// window_ is declared before charts_, so it is built first and destroyed last. The branch's
// destructor therefore still reaches a live window.
class MusicCharts : public ::testing::Test {
protected:
    // Gives the charts node its placeholder, as the window's creation does, so each test starts
    // with the updating text under the root.
    void SetUp() override { charts_.AddPlaceholder(Root()); }

    MediaTreeItem Root() { return window_.MusicChartsNode(); }
    std::vector<plat::WString> Texts(MediaTreeItem item) { return window_.Texts(item); }
    // Passes a heap genre id, which OnMusicSongs deletes.
    void SongsFor(int64_t genre, MusicChannelList* songs) {
        EXPECT_EQ(charts_.OnMusicSongs(songs, new int64_t(genre)), 0);
    }

    FakeBranchWindow window_;
    CMusicChartBranch charts_{&window_};
};

using Names = std::vector<plat::WString>;

TEST_F(MusicCharts, GenreListsReplaceThePlaceholderAndRefreshInPlace) {
    // A null list returns 1. An empty list returns 0 and keeps the placeholder.
    EXPECT_EQ(charts_.OnMusicGenres(nullptr), 1);
    EXPECT_EQ(charts_.OnMusicGenres(Genres({})), 0);
    EXPECT_EQ(Texts(Root()), Names{u"正在更新..."});  // an empty list leaves it

    charts_.OnMusicGenres(Genres({{1, u"流行"}, {2, u"摇滚"}, {3, u"民谣"}}));
    EXPECT_EQ(Texts(Root()), (Names{u"流行", u"摇滚", u"民谣"}));
    for (int64_t id : {1, 2, 3}) {
        EXPECT_EQ(Texts(charts_.GenreNode(id)), Names{u"正在更新..."});
    }
    SongsFor(2, Songs({{20, u"Song", u"", u"3M", {u"http://a/1"}}}));

    // Genre 1 goes with its placeholder, 2 keeps its node and songs and takes
    // the new name in its record only, 4 is appended.
    const MediaTreeItem rock = charts_.GenreNode(2);
    // Id 4 is listed twice. The second entry only renames the record of the node the first entry
    // appended, so the node's text stays the first name.
    charts_.OnMusicGenres(Genres({{2, u"Rock"}, {3, u"民谣"}, {4, u"新"}, {4, u"dup"}}));
    EXPECT_EQ(Texts(Root()), (Names{u"摇滚", u"民谣", u"新"}));
    EXPECT_EQ(charts_.GenreNode(1), nullptr);
    EXPECT_EQ(charts_.GenreNode(2), rock);
    EXPECT_EQ(static_cast<tagMusicGenera*>(N(rock)->data->record)->Name, u"Rock");
    EXPECT_EQ(Texts(rock), Names{u"Song"});

    // An empty list removes every genre and leaves no placeholder behind.
    charts_.OnMusicGenres(Genres({}));
    EXPECT_TRUE(Texts(Root()).empty());
}

TEST_F(MusicCharts, SongListsMergeByIdAndKeepTheSizeText) {
    charts_.OnMusicGenres(Genres({{7, u"Pop"}}));
    const MediaTreeItem pop = charts_.GenreNode(7);
    // An empty song list leaves the genre's placeholder in place.
    SongsFor(7, Songs({}));
    EXPECT_EQ(Texts(pop), Names{u"正在更新..."});

    SongsFor(7, Songs({{1, u"One", u"Ann", u"4.1M", {u"u1"}},
                       {2, u"Two", u"", u"", {u"u2"}},
                       {3, u"Three", u"Cy", u"1M", {u"u3"}}}));
    EXPECT_EQ(Texts(pop), (Names{u"One(Ann)", u"Two", u"Three(Cy)"}));

    const MediaTreeItem two = charts_.SongNode(7, 2);
    // Songs 1 and 3 are removed, 2 is updated in place and 4 is appended. The kept record's size
    // text stays empty even though 9.9M is sent.
    SongsFor(7, Songs({{2, u"Two", u"Bo", u"9.9M", {u"new"}}, {4, u"Four", u"", u"", {}}}));
    EXPECT_EQ(Texts(pop), (Names{u"Two(Bo)", u"Four"}));
    EXPECT_EQ(charts_.SongNode(7, 2), two);
    const auto* song = static_cast<tagMusicChannel*>(N(two)->data->record);
    EXPECT_EQ(song->FileSize, u"");  // the size text stays
    EXPECT_EQ(song->URLs, std::vector<plat::WString>{u"new"});

    // Songs of a genre that is gone are freed and change nothing.
    SongsFor(99, Songs({{5, u"Lost", u"", u"", {}}}));
    // A null list still frees the id and returns 0, and the tree is unchanged.
    EXPECT_EQ(charts_.OnMusicSongs(nullptr, new int64_t(7)), 0);
    EXPECT_EQ(Texts(pop).size(), 2u);
}

TEST_F(MusicCharts, APendingNodeExpandsWhenItsOwnListComes) {
    window_.pending = Root();
    charts_.OnMusicGenres(Genres({{1, u"A"}, {2, u"B"}}));
    EXPECT_TRUE(window_.IsExpanded(Root()));
    EXPECT_EQ(window_.pending, nullptr);

    const MediaTreeItem a = charts_.GenreNode(1);
    window_.pending = a;
    // A list for genre 2 can expand only genre 2's node, so the pending node a stays closed.
    SongsFor(2, Songs({{1, u"x", u"", u"", {}}}));  // another genre's songs
    EXPECT_FALSE(window_.IsExpanded(a));
    SongsFor(1, Songs({{1, u"y", u"", u"", {}}}));
    EXPECT_TRUE(window_.IsExpanded(a));
    EXPECT_EQ(window_.pending, nullptr);

    // A pending genre that a new list removes is forgotten.
    window_.pending = charts_.GenreNode(2);
    charts_.OnMusicGenres(Genres({{1, u"A"}}));
    EXPECT_EQ(window_.pending, nullptr);
}

TEST_F(MusicCharts, RefreshingAwayThePlayingSongLeavesNoCurrentItem) {
    // The random source always returns 0, so the first address is the one played.
    window_.random = [](uint32_t) { return 0u; };
    charts_.OnMusicGenres(Genres({{1, u"A"}}));
    SongsFor(1, Songs({{1, u"Hit", u"", u"", {u"http://127.0.0.1/hit.mp3"}}}));
    const MediaTreeItem hit = charts_.SongNode(1, 1);
    charts_.PlaySong(hit);
    EXPECT_EQ(window_.current, hit);
    EXPECT_EQ(window_.reports.back(),
              std::make_pair(plat::WString(u"http://127.0.0.1/hit.mp3"), 5));

    // The new list removes song 1, and deleting its node clears the window's current and last
    // played items.
    SongsFor(1, Songs({{2, u"Other", u"", u"", {}}}));
    EXPECT_EQ(window_.current, nullptr);
    EXPECT_EQ(window_.lastPlayed, nullptr);
    charts_.PlaySong(charts_.SongNode(1, 2));  // no address: nothing plays
    EXPECT_EQ(window_.played.size(), 1u);
}

TEST_F(MusicCharts, EachAddressIsChosenAboutEquallyOften) {
    // A fixed seed gives the same counts on every run. 3000 plays over three addresses should give
    // each address about 1000 plays, within 120.
    std::mt19937 engine(12345);
    window_.random = [&](uint32_t n) {
        return std::uniform_int_distribution<uint32_t>(0, n - 1)(engine);
    };
    charts_.OnMusicGenres(Genres({{1, u"A"}}));
    // Song 2's only address is empty.
    SongsFor(1, Songs({{1, u"Tri", u"", u"", {u"a", u"b", u"c"}}, {2, u"Gap", u"", u"", {u""}}}));
    std::map<plat::WString, int> counts;
    for (int i = 0; i < 3000; ++i) {
        charts_.PlaySong(charts_.SongNode(1, 1));
    }
    for (const plat::WString& url : window_.played) {
        ++counts[url];
    }
    ASSERT_EQ(counts.size(), 3u);
    for (const auto& [url, count] : counts) {
        EXPECT_NEAR(count, 1000, 120) << plat::Utf16ToUtf8(url);
    }
    charts_.PlaySong(charts_.SongNode(1, 2));  // an empty address plays nothing
    EXPECT_EQ(window_.played.size(), 3000u);
}

TEST_F(MusicCharts, OnlySongsHaveAMenuAndTheirPropertiesSayUnknown) {
    charts_.OnMusicGenres(Genres({{1, u"A"}}));
    SongsFor(1, Songs({{1, u"Bare", u"", u"", {}}, {2, u"Full", u"Ann", u"3.2M", {}}}));
    EXPECT_TRUE(charts_.MusicMenuLines(charts_.GenreNode(1)).empty());
    const auto lines = charts_.MusicMenuLines(charts_.SongNode(1, 1));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, 0x60001u);
    EXPECT_EQ(plat::WString(lines[0].second), u"属性(&R)");

    // The bare song has an empty size and artist, so both show as the unknown text; the full song
    // shows its own values.
    charts_.OnMusicCommand(0x60001, charts_.SongNode(1, 1));
    charts_.OnMusicCommand(0x60001, charts_.SongNode(1, 2));
    EXPECT_EQ(window_.songProperties,
              (std::vector<std::vector<plat::WString>>{{u"Bare", u"未知", u"未知"},
                                                       {u"Full", u"3.2M", u"Ann"}}));
}

TEST_F(MusicCharts, TheWorkersCallsByIdReachOnlyLiveGenres) {
    charts_.OnMusicGenres(Genres({{1, u"A"}}));
    auto* genre = static_cast<tagMusicGenera*>(N(charts_.GenreNode(1))->data->record);
    // The record's fields are set directly, then changed through the id calls. After a list
    // without genre 1, the same calls find no genre.
    genre->downloadRunning = 1;
    charts_.SetGenreRefreshTime(1, 60);
    charts_.EndGenreSongsDownload(1);
    EXPECT_EQ(genre->downloadRunning, 0);
    EXPECT_EQ(genre->refreshTime, 60);
    charts_.OnMusicGenres(Genres({{2, u"B"}}));
    charts_.SetGenreRefreshTime(1, 5);  // gone: nothing
    charts_.EndGenreSongsDownload(1);
}

}  // namespace
