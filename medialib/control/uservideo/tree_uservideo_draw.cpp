// Drawing of the user-video rows: the "上传视频" action button, queue rows
// with their state image, progress and percentage (opened: a dark panel
// with a progress bar and the row's buttons), uploaded videos, and the
// frame lines that box an expanded queue.
#include <algorithm>
#include <cstdio>

#include "mlc/media_tree_list.h"
#include "mlc/uservideo/uploading_item.h"
#include "mlr/system_process_item.h"
#include "mls/settings/skin.h"
#include "mls/settings/skin_resource.h"
#include "mls/skin/gdi_draw_helper.h"
#include "mls/skin/skin_image.h"
#include "mls/widgets/shown_text.h"

using namespace plat;
namespace ui = plat::ui;

namespace {

// Grey of the lines that box an expanded upload queue.
constexpr COLORREF kFrameColor = ui::Rgb(78, 78, 78);
// Fill and frame of the dark panel drawn for the opened queue row.
constexpr COLORREF kPanelFill = ui::Rgb(30, 30, 30);
constexpr COLORREF kPanelFrame = ui::Rgb(50, 50, 50);
// Frame drawn around the progress bar inside the opened panel.
constexpr COLORREF kBarFrame = ui::Rgb(28, 118, 218);
// Skin image ids at or above kFirstPngImage, so they are read from the skin resource cache.
constexpr UINT kImageBarFill = 275;
constexpr UINT kImageRowFill = 274;
constexpr UINT kImagePlayingMark = 222;

// Waiting and verifying share one image. A null record or an unknown state gives 0, which
// ImageSize turns into an empty size and DrawSkinImage then skips.
UINT StateImageOf(const tagUploadingItem* record) {
    if (record == nullptr) {
        return 0;
    }
    switch (record->state) {
        case kUploadRunning:
            return 271;
        case kUploadWaiting:
        case kUploadVerifying:
            return 273;
        case kUploadPaused:
            return 270;
        case kUploadFailed:
            return 276;
        default:
            return 0;
    }
}

// The rows' PNG pictures (264 and up) come from the skin cache as
// bitmaps with alpha; the older pictures (the playing marker) from theSkin.
constexpr UINT kFirstPngImage = 264;

// A missing image gives 0 x 0, so the layout simply leaves no room for it.
CSize ImageSize(UINT id) {
    if (id >= kFirstPngImage) {
        ui::BITMAP info;
        const HBITMAP bitmap = theSkinResource.GetBitmap(id);
        // The size of a PNG comes from the bitmap's own header. If either lookup fails, the image
        // counts as empty.
        if (bitmap == nullptr || ui::GetObjectW(bitmap, sizeof(info), &info) == 0) {
            return CSize(0, 0);
        }
        return CSize(info.bmWidth, info.bmHeight);
    }
    CSkinImage* image = id != 0 ? theSkin.GetImage(id) : nullptr;
    if (image == nullptr) {
        return CSize(0, 0);
    }
    const SIZE size = image->GetSize();
    return CSize(size.cx, size.cy);
}

// Draws a picture stretched over `r`.
void DrawSkinImage(CDC* dc, UINT id, const CRect& r) {
    if (id >= kFirstPngImage) {
        const CSize size = ImageSize(id);
        // The whole source bitmap is stretched onto r. An empty target or an unknown size draws
        // nothing.
        if (size.cx > 0 && !r.IsRectEmpty()) {
            SkinControl::CGDIDrawHelper helper(dc);
            helper.AlphaDraw(theSkinResource.GetBitmap(id), &r, 0, 0, size.cx, size.cy, 255);
        }
        return;
    }
    if (CSkinImage* image = id != 0 ? theSkin.GetImage(id) : nullptr) {
        image->Draw(dc, r.left, r.top, r.right, r.bottom, TRUE);
    }
}

// One frame of a button image (four frames side by side), vertically
// centred in [top, bottom) from `left`; the frame's rectangle is stored in
// the button for hit tests.
void DrawButton(CDC* dc, tagItemButton* button, int left, int top, int bottom) {
    ui::BITMAP info;
    if (button->hImage == nullptr || ui::GetObjectW(button->hImage, sizeof(info), &info) == 0 ||
        info.bmWidth < 4) {
        // A missing image, or one narrower than 4 pixels, clears the stored rectangle so hit tests
        // miss the button.
        button->rcButton = RECT{};
        return;
    }
    const int width = info.bmWidth / 4;
    const int height = info.bmHeight;
    // For example, top 10, bottom 40 and height 20 put the frame at y = 15.
    const int y = top + (bottom - top - height) / 2;
    // Disabled wins over pressed, pressed over hot, and hot over normal. For example, a
    // 96-pixel-wide image gives frames 24 wide, and a pressed button is copied from x = 48.
    const int frame = !button->enabled ? 3 : button->bPressed ? 2 : button->bHot ? 1 : 0;
    const CRect dest(left, y, left + width, y + height);
    SkinControl::CGDIDrawHelper helper(dc);
    helper.AlphaDraw(button->hImage, &dest, frame * width, 0, width, height, 255);
    button->rcButton = dest;
}

void Line(CDC* dc, int x1, int y1, int x2, int y2) {
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y2);
}

tagItemRect ToItemRect(const CRect& r) {
    return tagItemRect{r.left, r.top, r.right, r.bottom};
}

}  // namespace

// x0 is the horizontal centre of the icon column, and every row's layout is measured from it.
void CMediaTreeList::DrawUserVideoRow(tagTreeListDrawItem* drawItem, tagMediaItemData* data,
                                      int x0) {
    CDC* dc = drawItem->pDC;
    HTREELISTITEM item = drawItem->pItem;
    const CRect row(drawItem->rcItem);
    const int iconWidth = theSkin.m_sizeIcon.cx;

    if (data->type == kNodeUploadAction) {
        // The action row has no icon. Its icon rectangle is zero-width at the icon column's left
        // edge, and only the first button is drawn, 4 pixels to its right.
        const CRect icon(x0 - iconWidth / 2, row.top, x0 - iconWidth / 2, row.bottom);
        data->iconRect = ToItemRect(icon);
        CTreeListButtons* buttons = GetItemButtons(item);
        if (buttons != nullptr && !buttons->empty()) {
            DrawButton(dc, buttons->front(), icon.right + 4, row.top, row.bottom);
        }
        return;
    }

    const CRect column0 = GetColumnRect(0);
    const CRect column1 = GetColumnRect(1);
    const bool queue = data->type == kNodeUploadingFile;
    const auto* record = queue ? static_cast<const tagUploadingItem*>(data->record) : nullptr;
    // The detailed panel is drawn only for the queue row that is the opened upload row.
    const bool detail = queue && item == m_OpenedUploadRow;
    const UINT stateImage = StateImageOf(record);
    const CSize stateSize = ImageSize(stateImage);

    // Queue rows centre their state image on x0, or start 8 pixels left of it when there is no
    // image. Other rows start 4 pixels left of the icon column.
    const int x =
        queue ? (stateImage != 0 ? x0 - stateSize.cx / 2 : x0 - 8) : x0 - iconWidth / 2 - 4;
    // The opened panel reaches 2 pixels further left. The right end is the nearer of column 1's
    // right and row.right - 2, minus 4.
    CRect d(detail ? x - 2 : x, row.top, std::min<int>(column1.right, row.right - 2) - 4,
            row.bottom);
    const float progress = record != nullptr ? UploadProgressFraction(*record) : 0.0f;
    const int middle = (d.top + d.bottom) / 2;

    CRect icon;
    CRect band;  // where the title is centred
    if (detail) {
        dc->FillSolidRect(&d, kPanelFill);
        CBrush frame(kPanelFrame);
        dc->FrameRect(&d, &frame);
        // The bar fills the inner width d.Width() - 4 in proportion, clamped at d.right - 2, in
        // the top half only. For example, width 204 at 0.25 gives a 50-pixel bar.
        if (progress > 0.00001f && d.Width() > 4) {
            const int right = std::min<int>(
                d.left + 2 + static_cast<int>(progress * static_cast<float>(d.Width() - 4)),
                d.right - 2);
            const CRect bar(d.left + 2, d.top + 2, right, middle);
            DrawSkinImage(dc, kImageBarFill, bar);
            CBrush barFrame(kBarFrame);
            dc->FrameRect(&bar, &barFrame);
        }
        // The state image is centred in the top half, one pixel lower.
        const int centre = (d.top + middle) / 2 + 1;
        icon.SetRect(d.left + 2, centre - stateSize.cy / 2, d.left + 2 + stateSize.cx,
                     centre - stateSize.cy / 2 + stateSize.cy);
        band.SetRect(d.left, d.top, d.right, middle);
    } else {
        if (queue && progress > 0.0001f) {
            // On a closed row the fill spans the whole width of d, inset 2 pixels top and bottom.
            const int right = std::min<int>(
                d.left + static_cast<int>(progress * static_cast<float>(d.Width())), d.right);
            DrawSkinImage(dc, kImageRowFill, CRect(d.left, d.top + 2, right, d.bottom - 2));
        }
        // On a closed row the state image is centred vertically in the row.
        const int top = row.top + (row.Height() - stateSize.cy) / 2;
        icon.SetRect(d.left, top, d.left + stateSize.cx, top + stateSize.cy);
        band.SetRect(d.left, row.top, d.right, row.bottom);
    }
    DrawSkinImage(dc, stateImage, icon);
    data->iconRect = ToItemRect(icon);

    // Title, cut before the playing marker when the row is playing.
    if (queue && detail) {
        // Only the opened panel switches to white text. Other rows keep the colour already set on
        // the DC.
        dc->SetTextColor(ui::Rgb(255, 255, 255));
    }
    // The text is shortened to column 0, then measured with DT_CALCRECT so it can be centred
    // within band.
    const CString shown = TextShownIn(drawItem->strText, column0.Width());
    CRect measure(0, 0, 0, 0);
    dc->DrawText(shown, &measure, ui::DT_CALCRECT | ui::DT_SINGLELINE | ui::DT_NOPREFIX);
    const int limit = std::min<int>(column0.right, d.right);
    CRect title;
    title.left = icon.right + 4;
    title.top = band.top + (band.Height() - measure.Height()) / 2;
    title.bottom = title.top + measure.Height();
    title.right = std::min<int>(title.left + measure.Width(), limit);
    const CSize marker = ImageSize(kImagePlayingMark);
    // When the row is playing, the title is cut so the marker still fits before the limit, but its
    // width never drops below zero.
    if (data->playing && title.right + marker.cx > limit) {
        title.right = std::max<int>(title.left, limit - marker.cx);
    }
    data->textRect = ToItemRect(title);
    dc->DrawText(shown, &title, ui::DT_END_ELLIPSIS | ui::DT_NOPREFIX | ui::DT_VCENTER);

    // The percentage goes in column 1 whenever that column starts left of d.right.
    if (queue && column1.left < d.right) {
        CRect percent(column1.left + 4, title.top, std::min<int>(column1.right, d.right - 2),
                      title.bottom);
        if (record != nullptr && !percent.IsRectEmpty()) {
            char text[16];
            // Truncation, not rounding: 0.999 shows as 99%.
            std::snprintf(text, sizeof(text), "%d%%", static_cast<int>(progress * 100));
            dc->DrawText(CString(Utf8ToUtf16(text).c_str()), &percent,
                         ui::DT_RIGHT | ui::DT_END_ELLIPSIS | ui::DT_VCENTER);
        }
    }
    if (data->playing && marker.cx > 0) {
        // The marker sits right after the title, centred on the title line in the opened panel and
        // on the whole row otherwise.
        const int top = detail ? title.top + (title.Height() - marker.cy) / 2
                               : row.top + (row.Height() - marker.cy) / 2;
        DrawSkinImage(dc, kImagePlayingMark,
                      CRect(title.right, top, title.right + marker.cx, top + marker.cy));
    }

    if (detail) {
        // Buttons run left to right across the bottom half, 4 pixels apart. A button whose draw
        // failed leaves an empty rectangle and does not move the next one.
        if (CTreeListButtons* buttons = GetItemButtons(item)) {
            int left = d.left + 2;
            for (tagItemButton* button : *buttons) {
                DrawButton(dc, button, left, middle, d.bottom);
                left = button->rcButton.right > button->rcButton.left ? button->rcButton.right + 4
                                                                      : left;
            }
        }
    }

    // Queue rows close the box an expanded "正在上传" opens.
    if (queue) {
        CPen pen(ui::PS_SOLID, 1, kFrameColor);
        CPen* old = dc->SelectObject(&pen);
        const int left = row.left + 4;
        const int right = std::min<int>(column1.right, row.right - 2);
        Line(dc, left, row.top, left, row.bottom);
        Line(dc, right, row.top, right, row.bottom);
        // Only the last visible child draws the bottom line, which closes the box. LineTo leaves
        // out its end point, so right + 1 reaches the right line.
        if (GetLastVisibleChild(GetParentItem(item)) == item) {
            Line(dc, left, row.bottom - 1, right + 1, row.bottom - 1);
        }
        // The old pen is restored before the local pen is destroyed, so the DC is never left
        // holding a deleted pen.
        dc->SelectObject(old);
    }
}
