/*
 * Draws the control bar and turns its clicks and timers into work for the view. OnCreate lays the
 * images and texts out in a 1280x720 design, and CalcRect scales that design to the view and
 * records where the progress bar lies on screen. Before each paint, BeforePaint posts requests for
 * position and duration to the owner view, asks the host's guide callback for programmes, and
 * shows either the live set of items or the on-demand set. Clicks on stop, skip, play, pause and
 * the progress bar become messages posted to the view, while the volume button toggles the volume
 * window. The online-TV build branches off into CreateOnlineTv and BeforePaintOnlineTv.
 */
#include "control_bar.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "common/language_table.h"
#include "deck_module.h"
#include "message_window.h"
#include "mouse_window.h"
#include "osd_placement.h"
#include "platform/codepage.h"
#include "platform/ui/input.h"
#include "platform/ui/message.h"
#include "player_messages.h"
#include "volume_windows.h"

namespace ui = plat::ui;

namespace {

// Ids in the language table: the placeholders shown until the host's guide answers, and the labels
// written in front of the current and the next programme.
constexpr int32_t kChannelPlaceholder = 70044;
constexpr int32_t kProgrammePlaceholder = 70045;
constexpr int32_t kClockPlaceholder = 70046;
constexpr int32_t kNowLabel = 51700;
constexpr int32_t kNextLabel = 51701;

// What the host's guide call may fill: 1024 bytes it is told of, and a
// guard behind them that a careless host may overrun without harm.
constexpr int32_t kGuideBufferSize = 1024;
// The zero-filled bytes give a copied channel name its terminator. Text reads at most 1023 bytes,
// so an answer with no terminator still ends inside the buffer.
struct GuideBuffer {
    std::array<char, kGuideBufferSize * 2> bytes{};
    std::string Text() const {
        return std::string(bytes.data(), strnlen(bytes.data(), kGuideBufferSize - 1));
    }
};

std::string LanguageText(int32_t id) {
    return CLanguageTable::GetInstance().GetString(id);
}

// Local wall-clock time as "hh:mm"; for example, 9:05 gives "09:05".
std::string ClockNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", local.tm_hour, local.tm_min);
    return text;
}

// Null-safe, because the volume window may never have been linked.
bool Visible(const COSDWindow* window) {
    return window != nullptr && window->IsVisible();
}

}  // namespace

// Both programme lines start with the same placeholder. Only a pointer to the table is kept, so
// the table must outlive the bar.
CVEMKContrlWindow::CVEMKContrlWindow(const PlayerCallBackTable& callbacks) {
    m_guide.channelName = LanguageText(kChannelPlaceholder);
    m_guide.currentProgramme = LanguageText(kProgrammePlaceholder);
    m_guide.nextProgramme = LanguageText(kProgrammePlaceholder);
    m_guide.clockText = LanguageText(kClockPlaceholder);
    m_guide.callbacks = &callbacks;
    m_map.release = Release::kClickOnly;  // the bar stays up under a click
}

void CVEMKContrlWindow::Link(CVEMKVolumeWindow* volume, CVEMKTopMessageWindow* message,
                             ui::Hwnd host) {
    m_volume = volume;
    m_message = message;
    m_host = host;
}

// Worked example: 3725 seconds gives 3725 / 3600 = 1, 125 / 60 = 2 and 3725 % 60 = 5, which is
// "01:02:05".
std::string CVEMKContrlWindow::TimeText(int32_t seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds % 3600 / 60,
                  seconds % 60);
    return text;
}

// The online-TV bar returns before any of this state is reset or any timer is set.
void CVEMKContrlWindow::OnCreate() {
    if (m_onlineTv) {
        CreateOnlineTv();
        return;
    }
    live = false;
    duration = 0;
    position = 0;
    m_playing = true;
    // List order is drawing order; a second top band stands after the
    // progress bar.
    struct Image {
        int32_t id;
        const char* normal;
        const char* focus;
        float x;       // or the offset after the image's own width times `widths`
        float widths;  // 0: `x` is the position
        int32_t enabled;
    };
    // Pairs share a slot, such as play and pause at 52 + 2 widths; ShowOnDemand makes only one of
    // each pair visible. The bands are added with enabled 0.
    static constexpr Image kImages[] = {
        {kLiveGround, "vemkcontrl\\vod_osd.png", "", 0, 0, 1},
        {kLiveStop, "vemkcontrl\\stop.png", "vemkcontrl\\stop_2.png", 88, 0, 1},
        {kLiveVolume, "vemkcontrl\\volume.png", "vemkcontrl\\volume_2.png", 100, 1, 1},
        {kLiveTop, "vemkcontrl\\ground_top.png", "", 0, 0, 0},
        {kTopBand, "vemkcontrl\\ground_top.png", "", 0, 0, 0},
        {kBottomBand, "vemkcontrl\\vod_osd.png", "", 0, 0, 0},
        {kFill, "progress\\osd_progress_playpos.png", "", 138, 0, 1},
        {kProgress, "progress\\osd_progress_background.png", "", 138, 0, 1},
        {kTopBand, "vemkcontrl\\ground_top.png", "", 0, 0, 0},
        {kSkipBack, "osd\\icon_osd_small_skip_bwd_off.png", "osd\\icon_osd_small_skip_bwd.png", 28,
         0, 1},
        {kStop, "vemkcontrl\\stop.png", "vemkcontrl\\stop_2.png", 40, 1, 1},
        {kPlay, "osd\\icon_osd_play_off.png", "osd\\icon_osd_play.png", 52, 2, 1},
        {kPause, "osd\\icon_osd_pause_off.png", "osd\\icon_osd_pause.png", 52, 2, 1},
        {kSkipForward, "osd\\icon_osd_small_skip_fwd_off.png", "osd\\icon_osd_small_skip_fwd.png",
         64, 3, 1},
        {kVolume, "vemkcontrl\\volume.png", "vemkcontrl\\volume_2.png", 76, 4, 1},
    };
    for (const Image& image : kImages) {
        // Each item's row in design pixels: the bottom grounds at 665, the progress bar and fill
        // at 689, the top bands at 0 and the buttons at 599.
        const float y = image.id == kLiveGround || image.id == kBottomBand ? 665.0f
                        : image.id == kFill || image.id == kProgress       ? 689.0f
                        : image.id == kLiveTop || image.id == kTopBand     ? 0.0f
                                                                           : 599.0f;
        OSDImageItem& item = AddImage(image.id, image.normal, image.focus, 0, y);
        // The x position is set after AddImage because it needs the width of the loaded image. For
        // example, live volume is 100 plus one image width.
        item.x = image.x + image.widths * static_cast<float>(item.normalImage.Width());
        item.enabled = image.enabled;
    }
    // Skip-back is the leftmost button, so its left link points at itself.
    if (OSDImageItem* skipBack = FindItem(kSkipBack)) {
        skipBack->leftId = kSkipBack;
    }

    // The live texts and the on-demand texts share positions, for example both clocks at 1187,25.
    // ShowLive and ShowOnDemand empty whichever set is not in use.
    static constexpr TextLayout kTexts[] = {
        {kLiveClockText, 1187, 25, 200, 26, 17, 0xFFFFFFFF},
        {kLiveChannelText, 34, 20, 1078, 26, 17, 0xFFB8B8B8},
        {kCurrentText, 34, 676, 580, 50, 16, 0xFFFFFFFF},
        {kNextText, 676, 676, 580, 50, 16, 0xFFB8B8B8},
        {kPositionText, 34, 684, 100, 50, 14, 0xFFFFFFFF},
        {kDurationText, 1166, 684, 100, 100, 14, 0xFFFFFFFF},
        {kClockText, 1187, 25, 200, 26, 17, 0xFFFFFFFF},
        {kTitleText, 34, 20, 1078, 26, 17, 0xFFB8B8B8},
    };
    AddTexts(kTexts);
    // The design size that CalcRect scales to the view.
    m_designWidth = 1280;
    m_designHeight = 720;
    // Fill every 500 ms and end check every second. The auto-hide timer is not set here.
    ui::SetTimer(m_hWnd, kFillTimer, 500);
    ui::SetTimer(m_hWnd, kEndCheckTimer, 1000);
}

void CVEMKContrlWindow::AddTexts(std::span<const TextLayout> texts) {
    for (const TextLayout& text : texts) {
        OSDTextItem& item = AddText(text.id, text.x, text.y);
        item.width = text.width;
        item.height = text.height;
        item.size = text.size;
        item.colour = text.colour;
    }
}

// The progress span is kept in screen coordinates for the seek in OnClick. For example, with the
// view's left edge at 0, sx 1.5 and the bar at x 138, the left end is 207.
void CVEMKContrlWindow::CalcRect(const ui::Rect& view, ui::Rect* out) {
    const ViewScale scale = ScaleOf(view);
    SetScales(scale.sx, scale.sy, true);
    *out = ScaledRect(static_cast<float>(view.left), static_cast<float>(view.top), m_designWidth,
                      m_designHeight, scale);
    if (const OSDImageItem* bar = FindItem(kProgress)) {
        m_progressLeft = static_cast<float>(view.left) + bar->x * scale.sx;
        m_progressRight = m_progressLeft + bar->EffectiveWidth() * scale.sx;
    }
}

// A message already addressed to the bar counts as a hit. Otherwise, for a bar 720 high, the band
// is 108 pixels at the top and at the bottom, across the bar's width.
int32_t CVEMKContrlWindow::HitZone(ui::Point screen, ui::Hwnd messageWindow) const {
    if (messageWindow && messageWindow == m_hWnd) {
        return 1;
    }
    const float band = 0.15f * static_cast<float>(m_rect.Height());
    const auto y = static_cast<float>(screen.y);
    const bool across = screen.x >= m_rect.left && screen.x <= m_rect.right;
    const bool top =
        y >= static_cast<float>(m_rect.top) && y <= static_cast<float>(m_rect.top) + band;
    const bool bottom =
        y >= static_cast<float>(m_rect.bottom) - band && y <= static_cast<float>(m_rect.bottom);
    return across && (top || bottom) ? 1 : 0;
}

// The seen flag lives in the module, so it lasts across views. Tracing from m_playing true:
// SetPlayState(false) returns unchanged once seen is set, and SetPlayState(true) flips the flag to
// false.
void CVEMKContrlWindow::SetPlayState(bool state) {
    bool& seen = CDeckModule::Get().playStateSeen;
    if (state != m_playing && seen) {
        return;
    }
    seen = true;
    m_playing = !m_playing;
    if (IsVisible()) {
        Paint(255);
    }
}

void CVEMKContrlWindow::FocusDefault() {
    // The online-TV bar has no play button: its one default is the volume.
    FocusItem(live || m_onlineTv ? kVolume : m_playing ? kPause : kPlay);
}

void CVEMKContrlWindow::ShowWithFocus(int32_t seconds) {
    FocusDefault();
    Show(seconds);
}

// Repaints only when a volume item exists, and returns null otherwise.
OSDImageItem* CVEMKContrlWindow::FocusVolumeButton() {
    OSDImageItem* item = FocusItem(kVolume);
    if (item != nullptr) {
        Refresh(255);
    }
    return item;
}

// Posted rather than sent, so the bar never waits on the view. The message is dropped once the
// view's window is gone.
void CVEMKContrlWindow::PostToView(ui::MessageId message, ui::WParam wParam) {
    if (ui::IsWindow(m_owner)) {
        ui::PostMessage(m_owner, message, wParam, 0);
    }
}

// A negative answer keeps the last programmes. A channel name is cut to 1023 bytes so it stays
// terminated.
void CVEMKContrlWindow::RefreshGuide() {
    const CallBackGetEPG getEpg = m_guide.callbacks->getEpg.load();
    if (getEpg == nullptr) {
        return;
    }
    // The host gets copies: whatever it writes, the bar's own texts stay
    // whole, and its answers are read to the first terminator within bounds.
    // Its texts are in the ANSI code page both ways.
    const std::string channelName = plat::Utf8ToAnsi(m_guide.channelName);
    GuideBuffer channel;
    std::memcpy(channel.bytes.data(), channelName.data(),
                std::min<size_t>(channelName.size(), kGuideBufferSize - 1));
    GuideBuffer current;
    GuideBuffer next;
    if (getEpg(channel.bytes.data(), current.bytes.data(), next.bytes.data(), kGuideBufferSize) >=
        0) {
        m_guide.currentProgramme = plat::AnsiToUtf8(current.Text());
        m_guide.nextProgramme = plat::AnsiToUtf8(next.Text());
    }
}

// Only the first text item with the id is set; an unknown id changes nothing.
void CVEMKContrlWindow::SetText(int32_t id, std::string_view text) {
    for (auto& item : m_texts) {
        if (item->id == id) {
            SetItemText(item.get(), text);
            return;
        }
    }
}

void CVEMKContrlWindow::SetShown(int32_t id, bool shown) {
    if (OSDImageItem* item = FindItem(id)) {
        item->visible = shown ? 1 : 0;
    }
}

// Progress and fill are also disabled so a click cannot seek a live channel. The on-demand texts
// are emptied because they sit where the live texts are drawn.
void CVEMKContrlWindow::ShowLive() {
    for (const int32_t id : {kStop, kVolume, kSkipBack, kPlay, kPause, kSkipForward, kTopBand}) {
        SetShown(id, false);
    }
    for (const int32_t id : {kProgress, kFill}) {
        if (OSDImageItem* item = FindItem(id)) {
            item->visible = 0;
            item->enabled = 0;
        }
    }
    for (const int32_t id : {kLiveTop, kLiveGround, kLiveStop, kLiveVolume}) {
        SetShown(id, true);
    }
    for (const int32_t id : {kClockText, kPositionText, kDurationText, kTitleText}) {
        SetText(id, "");
    }
    WriteGuideTexts();
}

// The clock is taken anew at every paint that shows the live set.
void CVEMKContrlWindow::WriteGuideTexts() {
    m_guide.clockText = ClockNow();
    SetText(kLiveClockText, m_guide.clockText);
    SetText(kLiveChannelText, m_guide.channelName);
    SetText(kCurrentText, LanguageText(kNowLabel) + m_guide.currentProgramme);
    SetText(kNextText, LanguageText(kNextLabel) + m_guide.nextProgramme);
}

// Play shows while paused and pause shows while playing, so the visible button is always the
// action that is available.
void CVEMKContrlWindow::ShowOnDemand() {
    for (const int32_t id : {kLiveTop, kLiveGround, kLiveStop, kLiveVolume}) {
        SetShown(id, false);
    }
    for (const int32_t id : {kStop, kVolume, kSkipBack, kSkipForward, kTopBand}) {
        SetShown(id, true);
    }
    SetShown(kPlay, !m_playing);
    SetShown(kPause, m_playing);
    for (const int32_t id : {kProgress, kFill}) {
        if (OSDImageItem* item = FindItem(id)) {
            item->visible = 1;
            item->enabled = 1;
        }
    }
    for (const int32_t id : {kLiveClockText, kLiveChannelText, kCurrentText, kNextText}) {
        SetText(id, "");
    }
    SetText(kDurationText, TimeText(duration));
    SetText(kPositionText, TimeText(position));
    SetText(kTitleText, CDeckModule::Get().Channel());
    SetText(kClockText, ClockNow());
}

// The requests are posted, so this paint uses the position and duration from earlier answers.
void CVEMKContrlWindow::BeforePaint() {
    if (m_onlineTv) {
        BeforePaintOnlineTv();
        return;
    }
    PostToView(WM_PLAYER_UPDATE_POSITION);
    PostToView(WM_PLAYER_UPDATE_DURATION);
    RefreshGuide();
    if (live) {
        ShowLive();
    } else {
        ShowOnDemand();
    }
}

void CVEMKContrlWindow::UpdateFill() {
    if (duration <= 0) {
        return;
    }
    const auto share = static_cast<float>(static_cast<double>(position) / duration + 0.5 / 100);
    OSDImageItem* fill = FindItem(kFill);
    const OSDImageItem* bar = FindItem(kProgress);
    // Only a share of the bar: past the end the fill would run over it.
    if (fill != nullptr && bar != nullptr && share >= 0.0f && share <= 1.0f) {
        fill->width = share * (bar->EffectiveWidth() - 2);
    }
}

void CVEMKContrlWindow::OnTimer(uintptr_t id) {
    switch (id) {
        // The auto-hide timer stops itself once the bar is hidden.
        case kAutoHideTimer:
            if (!IsVisible()) {
                ui::KillTimer(m_hWnd, kAutoHideTimer);
            } else if (!Visible(m_volume) && !CVEMKMouseWindow::Get().RestsOn(m_rect)) {
                Hide();  // kept while the volume window is up or the pointer on the bar
            }
            break;
        case kFillTimer:
            if (IsVisible()) {
                UpdateFill();
                Paint(255);
            }
            break;
        case kEndCheckTimer:
            // The refreshed values arrive later, so the check below uses the last ones. For
            // example, with a duration of 3600 the view is asked to close at position 3598.
            PostToView(WM_PLAYER_UPDATE_POSITION);
            PostToView(WM_PLAYER_UPDATE_DURATION);
            // A title ends the player two seconds before its end.
            if (duration > 0 && position >= duration - 2) {
                PostToView(WM_PLAYER_CLOSE);
            }
            break;
        default:
            break;
    }
    HideCursorIfOver(id);
}

void CVEMKContrlWindow::HideVolume() {
    if (Visible(m_volume)) {
        m_volume->Hide();
    }
}

// With no focused item the id is 0, which changes nothing but repaints. The online-TV bar acts
// only on stop and volume.
void CVEMKContrlWindow::OnClick() {
    const OSDImageItem* focused = FocusedItem();
    const int32_t id = focused != nullptr ? focused->id : 0;
    if (m_onlineTv && id != kStop && id != kVolume) {
        return;  // the online-TV bar's other items (its top band) do nothing
    }
    switch (id) {
        // Stop returns without a repaint because the bar hides. The close is posted only while the
        // view's window exists.
        case kStop:
        case kLiveStop:
            HideVolume();
            if (ui::IsWindow(m_owner)) {
                Hide();
                PostToView(WM_PLAYER_CLOSE);
            }
            return;
        // Toggles the volume window. When the window opens, the bar's focus is cleared.
        case kVolume:
        case kLiveVolume:
            if (Visible(m_volume)) {
                m_volume->Hide();
            } else if (m_volume != nullptr) {
                m_volume->Show(m_autoHide);
                ClearFocus();
            }
            return;
        case kSkipBack:
        case kSkipForward:
            HideVolume();
            PostToView(id == kSkipBack ? WM_PLAYER_SKIP_BACK : WM_PLAYER_SKIP_FORWARD);
            UpdateFill();
            break;
        case kPlay:
            HideVolume();
            PostToView(WM_PLAYER_PLAY);
            break;
        case kPause:
            HideVolume();
            PostToView(WM_PLAYER_PAUSE);
            break;
        // The seek needs the span from CalcRect. For example, a span of 207 to 1707 with the
        // cursor at 957 gives 0.5, which posts 50 as a percentage.
        case kProgress:
        case kFill: {
            ui::Point cursor;
            if (duration > 0 && m_progressRight > m_progressLeft && ui::GetCursorPos(&cursor)) {
                const float share = std::clamp((static_cast<float>(cursor.x) - m_progressLeft) /
                                                   (m_progressRight - m_progressLeft),
                                               0.0f, 1.0f);
                PostToView(WM_PLAYER_SEEK, static_cast<ui::WParam>(share * 100));
            }
            break;
        }
        default:
            break;
    }
    // Reached after skip, play, pause, seek and unknown ids; stop and volume return earlier.
    Refresh(255);
}

// Timer messages are handled here with result 0; every other message goes to the base window.
bool CVEMKContrlWindow::ProcessWindowMessage(ui::MessageId message, ui::WParam wParam,
                                             ui::LParam lParam, ui::LResult& result) {
    if (message == ui::WM_TIMER) {
        OnTimer(wParam);
        result = 0;
        return true;
    }
    return COSDWindow::ProcessWindowMessage(message, wParam, lParam, result);
}
