/*
 * Builds the popup menu for each panel button as a list of command ids and labels. Entries built
 * from {} have command zero and are never checked. Button 154 also sets the checked marks from the
 * play-mode bits. An unknown button id gives an empty list.
 */
#include "mls/treelist/media_tree_services.h"
#include "mls/treelist/tree_list_panel.h"

std::vector<PanelMenuEntry> PanelMenuEntries(unsigned int buttonId, uint32_t playMode) {
    switch (buttonId) {
        case 151:
            return {{0x30004, u"添加文件"}, {0x30005, u"添加文件夹"}};
        case 152:
            return {{0x30006, u"从列表中删除"}};
        case 153:
            return {{0x30001, u"添加播放列表"},
                    {0x30003, u"删除播放列表"},
                    {0x30007, u"清空播放列表"},
                    {},
                    {0x30002, u"重命名"}};
        case 154: {
            // One of the first four entries by the first bit set in the order
            // 1, 4, 8, 2; the loop entry by its own bit.
            uint32_t checked = 0;
            if ((playMode & kPlayModeSingle) != 0) {
                checked = 0x30027;
            } else if ((playMode & kPlayModeInOrder) != 0) {
                checked = 0x30029;
            } else if ((playMode & kPlayModeRandom) != 0) {
                checked = 0x3002B;
            } else if ((playMode & kPlayModeSingleLoop) != 0) {
                checked = 0x30028;
            }
            std::vector<PanelMenuEntry> entries = {{0x30027, u"单曲播放"},
                                                   {0x30028, u"单曲循环"},
                                                   {0x30029, u"顺序播放"},
                                                   {0x3002B, u"随机播放"},
                                                   {},
                                                   {0x3002A, u"循环播放"}};
            for (PanelMenuEntry& entry : entries) {
                // Testing command != 0 keeps the {} entry unchecked even when no mode bit is set
                // and checked stays 0. For example, a playMode with only kPlayModeLoop set checks
                // only 0x3002A, and one with kPlayModeSingle and kPlayModeLoop set checks 0x30027
                // and 0x3002A.
                entry.checked = entry.command != 0 &&
                                (entry.command == checked ||
                                 (entry.command == 0x3002A && (playMode & kPlayModeLoop) != 0));
            }
            return entries;
        }
        case 155:
            return {{0x30040, u"按名称"}, {0x30041, u"按时间"}};
        default:
            return {};
    }
}
