/*
 * Checks the record headers against fixed case tables: the node-type predicates for a sample of
 * types, the item-name rule, and how a song derives its file format from its addresses. Each test
 * loops over its array and labels a failure by the case's type, index or name.
 */
#include <gtest/gtest.h>

#include "mlr/item_names.h"
#include "mlr/music_records.h"
#include "mlr/node_data.h"
#include "mlr/store_records.h"
#include "mlr/tree_messages.h"

namespace {

TEST(NodeTypes, GroupsAsDrawnAndPlayed) {
    struct Case {
        int32_t type;
        bool playable, group, userVideo, buttons;
    };
    // Type 9 is no node type, so all four predicates must be false for it; kNodeUploadedVideo is
    // the one row both playable and a user-video row, yet without buttons.
    const Case cases[] = {
        {kNodeMyDownloads, false, false, false, false},
        {kNodeCategory, false, true, false, false},
        {kNodeLocalMedia, true, false, false, false},
        {kNodePlaylist, false, true, false, false},
        {kNodePlaylistEntry, true, false, false, false},
        {kNodeDownloading, false, true, false, false},
        {kNodeDownload, true, false, false, false},
        {kNodeMusicGenre, false, true, false, false},
        {kNodeSong, true, false, false, false},
        {kNodeUploadAction, false, false, true, true},
        {kNodeUploading, false, true, false, false},
        {kNodeUploadingFile, false, false, true, true},
        {kNodeUploadedVideo, true, false, true, false},
        {9, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(IsPlayableNode(c.type), c.playable);
        EXPECT_EQ(IsGroupNode(c.type), c.group);
        EXPECT_EQ(IsUserVideoRow(c.type), c.userVideo);
        EXPECT_EQ(HasItemButtons(c.type), c.buttons);
    }
}

TEST(ItemNames, RefusesWhatCannotNameAFile) {
    const std::pair<std::u16string, bool> cases[] = {
        {u"My List", true},  {u"默认播放列表", true}, {u"a.b", true},   {u"", false},
        {u".hidden", false}, {u"a/b", false},         {u"a\\b", false}, {u"c:", false},
        {u"what?", false},   {u"\"q\"", false},       {u"<x>", false},  {u"a|b", false},
        {u"a*", false},      {u"tab\there", false},
    };
    for (const auto& [name, valid] : cases) {
        // The name is narrowed unit by unit only for the failure message, so non-ASCII names print
        // garbled there.
        EXPECT_EQ(IsValidItemName(name), valid) << std::string(name.begin(), name.end());
    }
}

TEST(MusicSong, FileFormatFromTheFirstAddressThatGivesOne) {
    struct Case {
        std::vector<plat::WString> urls;
        plat::WString format;
    };
    // In ".abcdefgh?x" the "?" sits at index 9 of the tail, the largest kept; in ".abcdefghi?x" it
    // sits at 10, so that address is skipped.
    const Case cases[] = {
        {{u"http://h/x.mp3", u"http://h/y.wma"}, u".mp3"},
        {{u"http://h/dotless", u"http://h/y.wma"}, u".wma"},
        {{u"http://h/v.flv?a=b"}, u".flv"},
        {{u"http://h/a.abcdefgh?x"}, u".abcdefgh"},                 // 9 before the "?"
        {{u"http://h/a.abcdefghi?x", u"http://h/b.ogg"}, u".ogg"},  // 10: next address
        {{u"http://h/a.abcdefghi?x"}, u""},
        {{}, u""},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        // A fresh song per case starts with FileFormat empty; a reused one would keep the last
        // result, because a failed derivation leaves the field unchanged.
        tagMusicChannel song;
        song.URLs = cases[i].urls;
        song.DeriveFileFormat();
        EXPECT_EQ(song.FileFormat, cases[i].format);
    }
}

}  // namespace
