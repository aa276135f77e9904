// CTreeListPanel: the playlist tool bar along the bottom of the control.
// Four image buttons (ids 151-154: add, remove, list, mode) each open a
// pop-up menu of playlist or play-mode commands and hand the chosen one
// (0 when the menu was dismissed) to the media tree list. Before the menu
// opens, a collapsed playlists node is expanded and a playlist selected.
// The fifth button (sort, 155) never gets a window; its commands do nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "mls/widgets/poly_button.h"
#include "platform/framework/fw_window.h"

class IMediaTreeServices;

// One entry of a tool bar menu; command 0 is a separator.
struct PanelMenuEntry {
    uint32_t command = 0;
    const char16_t* text = nullptr;
    bool checked = false;
};

// The menu of button `buttonId` (151-155) with the play mode's checks
// (button 154: one of 1, 4, 8, 2 in that order, and 0x10); empty for
// other ids.
std::vector<PanelMenuEntry> PanelMenuEntries(unsigned int buttonId, uint32_t playMode);

class CTreeListPanel : public plat::fw::CWnd {
public:
    static constexpr unsigned int kFirstButtonId = 151;
    static constexpr unsigned int kButtonCount = 5;  // the fifth never gets a window
    static constexpr int kButtonGap = 6;

    CTreeListPanel();
    ~CTreeListPanel() override;

    // The media tree list the commands go to; not owned.
    void SetList(IMediaTreeServices* list) { m_pList = list; }
    // Shows or hides all five buttons; 0 without change unless every one
    // has a window (the fifth never has).
    plat::fw::BOOL ShowButtons(plat::fw::BOOL show);
    CPolyButton& GetButton(unsigned int index) { return m_buttons[index]; }

protected:
    plat::fw::BOOL OnCommand(plat::fw::WPARAM wParam, plat::fw::LPARAM lParam) override;
    int OnCreate(plat::fw::LPCREATESTRUCT cs);
    void OnSize(unsigned int type, int cx, int cy);
    void OnPaint();
    plat::fw::BOOL OnEraseBkgnd(plat::fw::CDC* dc);

private:
    void EnsurePlaylistSelected();
    uint32_t RunMenu(unsigned int buttonId);

    IMediaTreeServices* m_pList = nullptr;
    CPolyButton m_buttons[kButtonCount];

    DECLARE_MESSAGE_MAP()
};
