#include <gtest/gtest.h>

#include "mlr/item_names.h"
#include "mlr/node_data.h"
#include "mlr/store_records.h"
#include "mlr/tree_messages.h"

namespace {

TEST(NodeTypes, GroupsAsDrawnAndPlayed) {
    struct Case {
        int32_t type;
        bool playable, group, userVideo, buttons;
    };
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
        EXPECT_EQ(IsValidItemName(name), valid) << std::string(name.begin(), name.end());
    }
}

}  // namespace
