// The online-TV build's control bar: stop and volume over a bottom band, the
// guide texts over a top band, and nothing of the progress or the play state.
#include "control_bar.h"

void CVEMKContrlWindow::CreateOnlineTv() {
    struct Image {
        int32_t id;
        const char* normal;
        const char* focus;
        float x;       // or the offset after the image's own width times `widths`
        float widths;  // 0: `x` is the position
        float y;
        int32_t visible;
        int32_t enabled;
    };
    static constexpr Image kImages[] = {
        {kOnlineBottomBand, "vemkcontrl\\vod_osd.png", "", 0, 0, 665, 1, 0},
        // Enabled, so the focus can rest on it; activating it does nothing.
        {kOnlineTopBand, "vemkcontrl\\ground_top.png", "", 0, 0, 0, 1, 1},
        {kStop, "vemkcontrl\\stop.png", "vemkcontrl\\stop_2.png", 88, 0, 599, 1, 1},
        {kVolume, "vemkcontrl\\volume.png", "vemkcontrl\\volume_2.png", 100, 1, 599, 1, 1},
        // Built but never shown; no neighbour names it, nothing focuses it.
        {kRatio, "vemkcontrl\\ratio.png", "vemkcontrl\\ratio_2.png", 0, 0, 0, 0, 1},
        {kRatioLabel, "vemkcontrl\\ratio_info.png", "", 88, 2, 599, 0, 0},
    };
    for (const Image& image : kImages) {
        OSDImageItem& item = AddImage(image.id, image.normal, image.focus, 0, image.y);
        item.x = image.x + image.widths * static_cast<float>(item.normalImage.Width());
        item.visible = image.visible;
        item.enabled = image.enabled;
    }
    static constexpr TextLayout kTexts[] = {
        {kLiveClockText, 1187, 25, 200, 26, 17, 0xFFFFFFFF},
        {kLiveChannelText, 34, 20, 1078, 26, 17, 0xFFB8B8B8},
        {kCurrentText, 34, 676, 580, 50, 16, 0xFFFFFFFF},
        {kNextText, 676, 676, 580, 50, 16, 0xFFB8B8B8},
    };
    AddTexts(kTexts);
    m_designWidth = 1280;
    m_designHeight = 720;
}

void CVEMKContrlWindow::BeforePaintOnlineTv() {
    RefreshGuide();
    WriteGuideTexts();
    SetShown(kRatioLabel, false);
}
