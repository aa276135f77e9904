/*
 * Builds the top message strip as one image with one text item over it, scales it to the view, and
 * turns a notice kind into its language-table text. OnCreate must have run before SetText has an
 * item to write into. CalcRect sets the items' scales before it computes the window's rectangle.
 */
#include "message_window.h"

#include "common/language_table.h"
#include "osd_placement.h"

namespace ui = plat::ui;

namespace {

constexpr int32_t kNotAvailableText = 51670;
constexpr int32_t kTopMostOnText = 70013;
constexpr int32_t kTopMostOffText = 70014;
constexpr int32_t kFullScreenHintText = 51508;

std::string LanguageText(int32_t id) {
    return CLanguageTable::GetInstance().GetString(id);
}

}  // namespace

void CVEMKTopMessageWindow::OnCreate() {
    OSDImageItem& strip = AddImage(257, "ground\\topmessage.png", "", 0, 0);
    OSDTextItem& text = AddText(kTextId, 20, 10);
    text.size = 18;
    text.colour = 0xFFFFFFFF;
    // The width is the full design width; the height comes from the strip image, whose size
    // AddImage recorded before any draw.
    m_designWidth = 1280;
    m_designHeight = static_cast<int32_t>(strip.drawnHeight);
}

void CVEMKTopMessageWindow::SetText(std::string_view text) {
    // Before OnCreate there is no text item and the text is dropped; a text over the item's
    // maxLength is cut by SetItemText.
    if (!m_texts.empty()) {
        SetItemText(m_texts.front().get(), text);
    }
}

void CVEMKTopMessageWindow::CalcRect(const ui::Rect& view, ui::Rect* out) {
    const ViewScale scale = ScaleOf(view);
    SetScales(scale.sx, scale.sy, true);
    *out = ScaledRect(static_cast<float>(view.left), static_cast<float>(view.top), m_designWidth,
                      m_designHeight, scale);
}

std::string NoticeText(int32_t kind, int32_t state) {
    switch (kind) {
        case kNoticeNotAvailable:
            return LanguageText(kNotAvailableText);
        case kNoticeTopMost:
            return LanguageText(state != 0 ? kTopMostOnText : kTopMostOffText);
        case kNoticeFullScreen: {
            // The host's text names the key at its first "%s"; it is never
            // used as a format, so any other percent sign stays as it is.
            std::string text = LanguageText(kFullScreenHintText);
            const size_t at = text.find("%s");
            if (at != std::string::npos) {
                // Only the first "%s" is replaced; a text without one is shown as it is.
                text.replace(at, 2, "Alt+ENTER");
            }
            return text;
        }
        default:
            return {};
    }
}
