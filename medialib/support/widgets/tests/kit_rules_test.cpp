// The kit's pure rules: what a drop of one tree item on another means, and
// the tool bar's menus with the play mode's checks.
#include <gtest/gtest.h>

#include <string>

#include "mlr/node_data.h"
#include "mls/treelist/tree_drop_rules.h"
#include "mls/treelist/tree_list_panel.h"

namespace {

using plat::fw::DROPEFFECT_MOVE;
using plat::fw::DROPEFFECT_NONE;

// Checks TreeItemDropRule against a table of source and target node types, giving the effect shown
// while hovering and the action taken on drop. Only two pairs carry an action: local media on a
// category and a playlist entry on a playlist. A drop on the same type as either of those sources
// still shows a move effect but does nothing, and every other pair shows no effect.
TEST(TreeDropRuleTest, SourceAndTargetTypes) {
    const struct {
        int32_t source;
        int32_t target;
        plat::fw::DROPEFFECT effect;
        TreeDropAction action;
    } cases[] = {
        {kNodeLocalMedia, kNodeCategory, DROPEFFECT_MOVE, TreeDropAction::kMoveToCategory},
        {kNodeLocalMedia, kNodeLocalMedia, DROPEFFECT_MOVE, TreeDropAction::kNone},
        {kNodeLocalMedia, kNodePlaylist, DROPEFFECT_NONE, TreeDropAction::kNone},
        {kNodeLocalMedia, kNodePlaylistEntry, DROPEFFECT_NONE, TreeDropAction::kNone},
        {kNodePlaylistEntry, kNodePlaylist, DROPEFFECT_MOVE, TreeDropAction::kMoveToPlaylist},
        {kNodePlaylistEntry, kNodePlaylistEntry, DROPEFFECT_MOVE, TreeDropAction::kNone},
        {kNodePlaylistEntry, kNodeCategory, DROPEFFECT_NONE, TreeDropAction::kNone},
        {kNodePlaylistEntry, kNodeLocalMedia, DROPEFFECT_NONE, TreeDropAction::kNone},
        {kNodeCategory, kNodeCategory, DROPEFFECT_NONE, TreeDropAction::kNone},
        {kNodePlaylist, kNodePlaylist, DROPEFFECT_NONE, TreeDropAction::kNone},
        {kNodeDownload, kNodeCategory, DROPEFFECT_NONE, TreeDropAction::kNone},
    };
    for (const auto& c : cases) {
        const TreeDropRule rule = TreeItemDropRule(c.source, c.target);
        // The streamed source and target numbers name the failing row.
        EXPECT_EQ(rule.overEffect, c.effect) << c.source << " on " << c.target;
        EXPECT_EQ(rule.action, c.action) << c.source << " on " << c.target;
    }
}

// Joins the texts of the checked entries in button 154's menu for a play mode, each followed by
// ";", so one comparison covers which entries are checked, how many and in what order; the result
// is empty when nothing is checked.
std::u16string Checked(uint32_t playMode) {
    std::u16string checked;
    for (const PanelMenuEntry& entry : PanelMenuEntries(154, playMode)) {
        if (entry.checked) {
            checked += std::u16string(entry.text) + u";";
        }
    }
    return checked;
}

// By these expectations, bit 1 wins over the rest, then 4, then 8, then 2, while 0x10 adds the
// loop check on its own; 20 is 0x10 | 4, so it checks both.
TEST(PanelMenuTest, PlayModeChecksOneOfFourInOrderOneFourEightTwoAndTheLoop) {
    EXPECT_EQ(Checked(0), u"");
    EXPECT_EQ(Checked(1 | 2 | 4 | 8), u"单曲播放;");
    EXPECT_EQ(Checked(2 | 4 | 8), u"顺序播放;");
    EXPECT_EQ(Checked(2 | 8), u"随机播放;");
    EXPECT_EQ(Checked(2), u"单曲循环;");
    EXPECT_EQ(Checked(0x10), u"循环播放;");
    // The stored default (20): in order, looping.
    EXPECT_EQ(Checked(20), u"顺序播放;循环播放;");
}

// The command list of each button's menu in order; a 0 command must come with a null text, and
// button 150 yields no entries.
TEST(PanelMenuTest, EntriesOfEachButton) {
    const struct {
        unsigned int button;
        std::vector<uint32_t> commands;
    } cases[] = {
        {151, {0x30004, 0x30005}},
        {152, {0x30006}},
        {153, {0x30001, 0x30003, 0x30007, 0, 0x30002}},
        {154, {0x30027, 0x30028, 0x30029, 0x3002B, 0, 0x3002A}},
        {155, {0x30040, 0x30041}},
        {150, {}},
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> commands;
        for (const PanelMenuEntry& entry : PanelMenuEntries(c.button, 0)) {
            commands.push_back(entry.command);
            EXPECT_EQ(entry.command == 0, entry.text == nullptr);
        }
        EXPECT_EQ(commands, c.commands) << c.button;
    }
    // The fifth entry of button 153, after the 0 entry, is the rename text.
    EXPECT_EQ(std::u16string(PanelMenuEntries(153, 0)[4].text), u"重命名");
}

}  // namespace
