// The lines of the hover tip: the facts of one media item, one per line, by
// its node type (mlr/node_data.h). Pure text: the tip window (list_tip.h)
// draws and measures them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/framework/fw_string.h"

struct TipLine {
    plat::fw::CString text;
    // The line counts towards the tip's width (titles and message lines of
    // the user-video rows); other lines are cut to the tip's 250 pixels.
    bool measured = false;
};

// The lines for an item of node type `type` whose record is `record` (the
// record type follows from the node type: tagLocalMedia for 5 and 8,
// tagChannelDownload for 13, tagMusicChannel for 17, tagUploadingItem for
// 22, tagSystemProcessItem for 25). A null record or any other type gives
// no lines. Optional lines (names and titles) are left out when empty.
std::vector<TipLine> MakeTipLines(int32_t type, const void* record);

// "时长：1小时2分钟5秒": hours only when above 0, minutes when the hours or
// the minutes are, seconds always.
plat::fw::CString FormatTipDuration(int64_t seconds);
