// Drawing of the media tree: the background with the web search link, and
// each row: indentation, state icon, file icon, name, playing marker,
// status column and the frames of the upload group. The rows of the
// user-video branch draw themselves (DrawUserVideoRow).
#include <algorithm>
#include <cmath>
#include <string_view>

#include "mlc/media_tree_list.h"
#include "mls/settings/skin.h"
#include "mls/skin/skin_image.h"
#include "mls/widgets/shown_text.h"
#include "platform/ui/gdi.h"
#include "platform/ui/gdi/icons.h"

using namespace plat;

namespace {

// Pen colour of the frame lines drawn around an expanded upload group at the end of DrawItem.
constexpr COLORREF kGridColor = ui::Rgb(78, 78, 78);
// Names stay on one line, centred vertically, with no & prefix handling, and end in an ellipsis
// when clipped to their rectangle.
constexpr UINT kNameFormat =
    ui::DT_END_ELLIPSIS | ui::DT_NOPREFIX | ui::DT_VCENTER | ui::DT_SINGLELINE;

// Copies a rectangle into the plain four-field form kept in tagMediaItemData (iconRect, textRect),
// which later rows and the rename edit read back.
tagItemRect ToItemRect(const CRect& r) {
    return tagItemRect{r.left, r.top, r.right, r.bottom};
}

// Types that always have an icon area; 3, 5, 8 and 17 have one only while
// they have children, the user-video rows never.
bool AlwaysHasIconArea(int32_t type) {
    // Types not listed here, such as kNodeLocalMedia and kNodePlaylistEntry, get a zero-width icon
    // slot in DrawItem unless the node has a child.
    switch (type) {
        case kNodeMyDownloads:
        case kNodeLocalFiles:
        case kNodeSearchLocal:
        case kNodePlaylists:
        case kNodePlaylist:
        case kNodeDownloading:
        case kNodeDownloaded:
        case kNodeDownload:
        case kNodeMusicCharts:
        case kNodePlaceholder:
        case kNodeMusicGenre:
        case kNodeMyUploads:
        case kNodeUploading:
        case kNodeUploaded:
            return true;
        default:
            return false;
    }
}

// Draws a skin image into r; an id the skin does not know draws nothing, so callers need no check.
void DrawImage(CDC* dc, UINT id, const CRect& r) {
    if (CSkinImage* image = theSkin.GetImage(id); image != nullptr) {
        image->Draw(dc->GetSafeHdc(), r.left, r.top, r.right, r.bottom);
    }
}

// Draws one segment with whatever pen is currently selected into dc.
void Line(CDC* dc, int x1, int y1, int x2, int y2) {
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y2);
}

}  // namespace

// Download rows take their image from the state flags, tested in the order playing, finished,
// running, stopped, so a row flagged both running and playing shows the playing image; no flag
// gives 0, which DrawItem treats as nothing to draw. Group nodes, the local search node and all
// other types pick one of four images from expanded and hot.
UINT mlc::StateImageOf(int32_t type, BOOL expanded, BOOL hot, int32_t downloadState) {
    if (type == kNodeDownload) {
        if (downloadState & kDownloadPlaying) {
            return mlc::kImagePlaying;
        }
        if (downloadState & kDownloadFinished) {
            return 254;
        }
        if (downloadState & kDownloadRunning) {
            return 257;
        }
        if (downloadState & kDownloadStopped) {
            return 256;
        }
        return 0;
    }
    if (IsGroupNode(type)) {
        return expanded ? (hot ? 225 : 226) : (hot ? 227 : 228);
    }
    if (type == kNodeSearchLocal) {
        return hot ? 232 : 231;
    }
    return expanded ? (hot ? 210 : 209) : (hot ? 206 : 205);
}

// Turns a download percentage into the whole number shown in the status column: NaN and negatives
// give 0, values over 100 give 100, others are truncated, so 42.9 shows as 42 and 150.7 as 100.
int mlc::DownloadPercentText(float percent) {
    if (std::isnan(percent) || percent < 0) {
        return 0;
    }
    return percent > 100 ? 100 : static_cast<int>(percent);
}

// The whole list area is filled first; the search link is drawn only when no row is visible and a
// keyword is set, and m_rcSearchLink is kept so OnMouseMove and OnLButtonUp can hit-test it.
void CMediaTreeList::DrawBackground(CDC* dc, RECT rcList) {
    dc->FillSolidRect(&rcList, theSkin.m_clrListBackground);
    if (GetVisibleItemCount() != 0 || m_Keyword.empty()) {
        return;
    }
    CRect client;
    GetClientRect(&client);
    const int saved = dc->SaveDC();
    dc->SetBkMode(ui::TRANSPARENT);
    dc->SelectObject(&theSkin.m_fontNormal);
    // The fixed prompt followed by the keyword in quotes.
    const CString text((WString(u"点击到网页中搜索\"") + m_Keyword + u"\"").c_str());
    CRect measure(0, 0, 0, 0);
    dc->DrawText(text, &measure, ui::DT_CALCRECT | ui::DT_SINGLELINE);
    // The link box starts 4 pixels in and 20 down and is 30 pixels wider and 4 taller than the
    // text: a 120 by 16 text gives a box from left+4 to left+154 and top+20 to top+40.
    m_rcSearchLink.SetRect(client.left + 4, client.top + 20, client.left + 4 + measure.Width() + 30,
                           client.top + 20 + measure.Height() + 4);
    // The 16-pixel icon is centred in the box: with a box 20 high, (20 - 16) / 2 puts it 2 pixels
    // below the box top.
    if (m_hEmptyIcon != nullptr) {
        ui::DrawIconEx(dc->GetSafeHdc(), client.left + 8,
                       m_rcSearchLink.top + (m_rcSearchLink.Height() - 16) / 2, m_hEmptyIcon, 16,
                       16, 0, nullptr, ui::DI_NORMAL);
    }
    dc->SetTextColor(theSkin.m_clrListNormalText);
    // Text starts at left+28, past the icon that spans left+8 to left+24.
    CRect textRect(client.left + 28, m_rcSearchLink.top, m_rcSearchLink.right,
                   m_rcSearchLink.bottom);
    dc->DrawText(text, &textRect, ui::DT_SINGLELINE | ui::DT_VCENTER);
    // Restoring the saved state puts back the font and background mode selected above.
    dc->RestoreDC(saved);
}

// Names are measured with the font currently selected into dc; results are cached per font pointer
// and text, so repeated paints skip the DT_CALCRECT call.
CSize CMediaTreeList::MeasureName(CDC* dc, CFont* font, const CString& text) {
    // Enough for every row of several screens; names scrolled through long
    // ago are measured again.
    constexpr size_t kMaxMeasuredNames = 4096;
    const std::u16string_view key(text.GetString(), static_cast<size_t>(text.GetLength()));
    // operator[] creates an empty cache the first time a font is seen.
    auto& sizes = m_NameExtents[font];
    if (const auto known = sizes.find(key); known != sizes.end()) {
        return known->second;
    }
    CRect measure(0, 0, 0, 0);
    dc->DrawText(text, &measure, ui::DT_CALCRECT | ui::DT_NOPREFIX | ui::DT_SINGLELINE);
    size_t measured = 0;
    // The limit counts entries over all fonts; on reaching it every font's cache is emptied, so
    // with 4096 names stored the next new name leaves exactly one entry.
    for (const auto& [anyFont, names] : m_NameExtents) {
        measured += names.size();
    }
    if (measured >= kMaxMeasuredNames) {
        // Only the inner maps are cleared, so sizes, a reference into m_NameExtents, stays valid
        // for the emplace below.
        for (auto& [anyFont, names] : m_NameExtents) {
            names.clear();
        }
    }
    const CSize size(measure.Width(), measure.Height());
    sizes.emplace(WString(key), size);
    return size;
}

void CMediaTreeList::DrawItem(tagTreeListDrawItem* drawItem) {
    auto* data = static_cast<tagMediaItemData*>(drawItem->pItemData);
    // Rows without item data or a DC are not drawn at all.
    if (data == nullptr || drawItem->pDC == nullptr) {
        return;
    }
    CDC* dc = drawItem->pDC;
    HTREELISTITEM item = drawItem->pItem;
    const CRect row(drawItem->rcItem);
    const CRect column0 = GetColumnRect(0);
    const CRect column1 = GetColumnRect(1);
    const int32_t type = data->type;
    const bool selected = IsItemSelected(item) != FALSE;
    const bool hot = item == GetHotItem();
    const BOOL expanded = IsItemExpanded(item);

    const int saved = dc->SaveDC();
    dc->SetBkMode(ui::TRANSPARENT);
    CFont* font = &theSkin.m_fontNormal;
    COLORREF color = theSkin.m_clrListNormalText;
    // Colour precedence is selected, then hot, then playing; only the hot row also switches to the
    // large font.
    if (selected) {
        color = theSkin.m_clrBlue;
    } else if (hot) {
        font = &theSkin.m_fontLarge;
        color = theSkin.m_clrListHotText;
    } else if (data->playing) {
        color = theSkin.m_clrPlayingText;
    }

    // Indentation from the parent's icon.
    int x0 = row.left + 4;
    // Children start where the parent's icon ended when the parent was drawn; with no parent, or a
    // stored iconRect whose left is 0, the row keeps its own left + 4.
    if (const tagMediaItemData* parent = GetNodeData(GetParentItem(item));
        parent != nullptr && parent->iconRect.left != 0) {
        x0 = parent->iconRect.right;
    }

    // User-video rows get the chosen font, colour and x0 and draw everything else themselves; the
    // DC is restored before returning.
    if (IsUserVideoRow(type)) {
        dc->SelectObject(font);
        dc->SetTextColor(color);
        DrawUserVideoRow(drawItem, data, x0);
        dc->RestoreDC(saved);
        return;
    }

    const int w = theSkin.m_sizeIcon.cx;
    const int h = theSkin.m_sizeIcon.cy;
    // Without an icon area the icon rectangle has zero width at x0 - w/2, pulling the name left:
    // with w 16 and x0 40 the icon is 32..32 and the name starts at 36, against 40..56 and 60 with
    // an area.
    const bool iconArea = AlwaysHasIconArea(type) || GetChildItem(item) != nullptr;
    CRect icon;
    icon.top = row.top + (row.Height() - h) / 2;
    icon.bottom = icon.top + h;
    if (iconArea) {
        icon.left = x0;
        icon.right = x0 + w;
    } else {
        icon.left = icon.right = x0 - w / 2;
    }
    // Copied before a file icon may replace icon, so the playing marker keeps the state icon's
    // vertical position.
    const CRect stateIcon = icon;

    if (iconArea) {
        // Placeholder rows show the updating icon at 16 by 16 instead of a state image.
        if (type == kNodePlaceholder) {
            if (m_hUpdatingIcon != nullptr) {
                ui::DrawIconEx(dc->GetSafeHdc(), icon.left, row.top + (row.Height() - 16) / 2,
                               m_hUpdatingIcon, 16, 16, 0, nullptr, ui::DI_NORMAL);
            }
        } else {
            // Only download rows with a record pass their state flags; every other case passes 0.
            const int32_t state = type == kNodeDownload && data->record != nullptr
                                      ? static_cast<const tagChannelDownload*>(data->record)->state
                                      : 0;
            const UINT image = mlc::StateImageOf(type, expanded, hot, state);
            // The playing image is drawn 2 pixels larger on every side than the icon rectangle.
            if (image == mlc::kImagePlaying) {
                DrawImage(dc, image,
                          CRect(icon.left - 2, icon.top - 2, icon.right + 2, icon.bottom + 2));
            } else if (image != 0) {
                DrawImage(dc, image, icon);
            }
        }
    }

    // The file icon replaces the icon rectangle.
    if ((type == kNodeLocalMedia || type == kNodePlaylistEntry) && data->record != nullptr) {
        // The 16 by 16 icon is centred on x0, so x0-8..x0+8 becomes both the start of the name and
        // the indent of child rows.
        if (auto* fileIcon =
                static_cast<ui::HICON>(static_cast<const tagLocalMedia*>(data->record)->icon);
            fileIcon != nullptr) {
            const int top = row.top + (row.Height() - 16) / 2;
            ui::DrawIconEx(dc->GetSafeHdc(), x0 - 8, top, fileIcon, 16, 16, 0, nullptr,
                           ui::DI_NORMAL);
            icon.SetRect(x0 - 8, top, x0 + 8, top + 16);
        }
    }
    // Stored so that child rows indent from it when they are drawn.
    data->iconRect = ToItemRect(icon);

    // Name.
    CFont* nameFont = font;
    COLORREF nameColor = color;
    // The local search node is underlined in the selected-text colour; the default playlist is
    // bold.
    if (type == kNodeSearchLocal) {
        nameFont = &theSkin.m_fontUnderline;
        nameColor = theSkin.m_clrListSelText;
    } else if (type == kNodePlaylist && IsDefaultPlaylist(item)) {
        nameFont = &theSkin.m_fontBold;
    }
    dc->SelectObject(nameFont);
    dc->SetTextColor(nameColor);
    // A name never draws past column 0.
    const CString shown = TextShownIn(drawItem->strText, column0.Width());
    // Measured after nameFont is selected, so the cache entry belongs to the font the name is
    // drawn in.
    const CSize measure = MeasureName(dc, nameFont, shown);
    CRect name;
    name.left = icon.right + 4;
    name.top = row.top + (row.Height() - measure.cy) / 2;
    name.bottom = name.top + measure.cy;
    // The name is clipped at column 0's edge: left 60 with width 300 and edge 250 gives right 250,
    // and DrawText ends it with an ellipsis.
    name.right = std::min<int>(name.left + measure.cx, column0.right);
    // textRect is where BeginRenameGenera places the rename edit.
    data->textRect = ToItemRect(name);
    dc->DrawText(shown, &name, kNameFormat);

    // Playing marker right after the name, inside column 0.
    if (data->playing) {
        // The marker, w + 2 wide, moves left if it would cross column 0: with edge 250, w 16 and a
        // name ending at 240, x becomes 232.
        int x = name.right;
        if (x + w + 2 > column0.right) {
            x = column0.right - w - 2;
        }
        DrawImage(dc, mlc::kImagePlaying,
                  CRect(x - 2, stateIcon.top - 2, x + w + 2, stateIcon.top + h + 2));
    }

    // Status column.
    CRect status(column1.left + 8, name.top, column1.right, name.bottom);
    WString statusText;
    UINT align = 0;
    if (type == kNodeDownload && data->record != nullptr) {
        statusText =
            Utf8ToUtf16(std::to_string(mlc::DownloadPercentText(
                            static_cast<const tagChannelDownload*>(data->record)->percent)) +
                        "%");
    } else if ((type == kNodeLocalMedia || type == kNodePlaylistEntry) && data->record != nullptr) {
        statusText = static_cast<const tagLocalMedia*>(data->record)->duration;
        // Durations are right-aligned for local media and left-aligned for playlist entries.
        align = type == kNodeLocalMedia ? ui::DT_RIGHT : 0;
    }
    if (!statusText.empty()) {
        dc->SelectObject(font);
        dc->SetTextColor(color);
        dc->DrawText(CString(statusText.c_str()), &status,
                     ui::DT_END_ELLIPSIS | ui::DT_VCENTER | ui::DT_SINGLELINE | align);
    }

    // The frame of an expanded upload group.
    if (type == kNodeUploading && expanded && GetLastVisibleChild(item) != nullptr) {
        CPen pen(ui::PS_SOLID, 1, kGridColor);
        dc->SelectObject(&pen);
        const int left = row.left + 4;
        // Only the top, left and right edges are drawn on the group row; the right edge stops at
        // column 1's edge or 2 pixels short of the row, whichever is smaller.
        const int right = std::min<int>(column1.right, row.right - 2);
        Line(dc, left, row.top, right, row.top);
        Line(dc, left, row.top, left, row.bottom);
        Line(dc, right, row.top, right, row.bottom);
        // RestoreDC deselects the pen before it is destroyed at the end of this block.
        dc->RestoreDC(saved);
        return;
    }
    dc->RestoreDC(saved);
}
