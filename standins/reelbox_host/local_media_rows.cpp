/*
 * Reads the control's tree window through the local automation interface, repainting it first so
 * the listed texts come from a fresh paint, and drops status-looking texts to get the row names.
 * Row positions assume a fixed row height under a one-row header, so RowPoint finds a row's index
 * by counting only the non-status texts before it. ClickRow and WaitForRow are built on RowPoint;
 * WaitForRow polls it while the host pumps messages.
 */
#include "local_media_rows.h"

#include <cctype>

#include "platform/ui/automation.h"
#include "platform/ui/window.h"
#include "reelbox_host.h"

using namespace plat;

namespace reelbox_host {

namespace {

// Height of the header and of every row in pixels; the scenes' own click points use the same 20.
constexpr int kRowHeight = 20;

// "3:29", "1:53:00", "45%": the status column's texts.
bool IsStatusText(const std::string& text) {
    // An empty text counts as status, so it is dropped and takes no row index.
    if (text.empty()) {
        return true;
    }
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != ':' && c != '%') {
            return false;
        }
    }
    return true;
}

ui::WindowInfo TreeInfo(ReelboxHost& host) {
    const ui::Hwnd tree = host.FindChild("OrvReelbox");
    // Invalidating with erase and updating asks the tree to repaint now, so the texts listed below
    // are those of the current rows.
    ui::InvalidateRect(tree, nullptr, true);
    ui::UpdateWindow(tree);
    for (const ui::WindowInfo& info : ui::LocalAutomation()->ListWindows()) {
        if (info.hwnd == tree) {
            return info;
        }
    }
    // A tree that is missing or not listed gives an empty info, so DrawnRows is empty and RowPoint
    // returns nullopt.
    return {};
}

}  // namespace

std::vector<std::string> DrawnRows(ReelboxHost& host) {
    std::vector<std::string> rows;
    for (const std::string& text : TreeInfo(host).texts) {
        if (!IsStatusText(text)) {
            rows.push_back(text);
        }
    }
    return rows;
}

std::optional<ui::Point> RowPoint(ReelboxHost& host, const std::string& name) {
    const ui::WindowInfo info = TreeInfo(host);
    int row = 0;
    for (const std::string& text : info.texts) {
        if (IsStatusText(text)) {
            continue;
        }
        // Example: texts "A", "3:29", "B" make "B" row 1, since the status text is skipped, so y
        // is top + 20 + 20 + 10, the middle of the second row, and x is 60 pixels in from the left
        // edge.
        if (text == name) {
            // Rows start below the header.
            return ui::Point{info.rect.left + 60,
                             info.rect.top + kRowHeight + row * kRowHeight + 10};
        }
        ++row;
    }
    return std::nullopt;
}

bool ClickRow(ReelboxHost& host, const std::string& name, bool twice, bool right) {
    const auto point = RowPoint(host, name);
    if (!point) {
        host.Log("error no row " + name);
        return false;
    }
    ui::MouseInput input;
    input.action = twice ? ui::MouseAction::DoubleClick : ui::MouseAction::Click;
    input.button = right ? ui::MouseButton::Right : ui::MouseButton::Left;
    input.screen = *point;
    const bool sent = ui::LocalAutomation()->SendMouse(input);
    // A short pause lets the click's messages be handled before the caller goes on.
    host.Wait(50);
    return sent;
}

bool WaitForRow(ReelboxHost& host, const std::string& name, uint32_t ms) {
    // Both ends are checked, so ms = 20000 gives 201 tries 100 ms apart; under a virtual clock
    // Wait advances the clock instead of sleeping.
    for (uint32_t waited = 0; waited <= ms; waited += 100) {
        if (RowPoint(host, name)) {
            return true;
        }
        host.Wait(100);
    }
    host.Log("error no row " + name + " in time");
    return false;
}

}  // namespace reelbox_host
