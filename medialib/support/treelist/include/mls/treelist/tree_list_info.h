// CTreeListInfo: the info bar under the media tree list. It shows one line
// of status text (at most 99 characters; for example the progress of a
// disk scan) with a button at its right end that stops the local search.
// It takes 20 pixels of the control only while it shows a text: when that
// changes it asks the control to lay its windows out again.
//
// Texts arrive from any thread as WM_LIST_INFO_TEXT (PostInfoBarText):
// wParam is a heap CString the bar takes and frees. Texts still queued when
// the bar's window goes are freed with it.
#pragma once

#include "mls/widgets/poly_button.h"
#include "platform/framework/fw_window.h"

class IMediaTreeServices;

class CTreeListInfo : public plat::fw::CWnd {
public:
    static constexpr unsigned int kStopButtonId = 251;
    static constexpr int kButtonGap = 4;  // between the button and the right edge, and the text
    static constexpr int kMaxText = 99;

    CTreeListInfo();
    ~CTreeListInfo() override;

    // The list whose local search the button stops and whose control lays
    // the bar out; not owned. Set before the window is created.
    void SetList(IMediaTreeServices* list) { m_pList = list; }
    // TRUE while the bar shows a text (the control's layout asks it).
    plat::fw::BOOL IsInfoShown() const { return m_bShown; }
    const char16_t* GetText() const { return m_szText; }
    plat::fw::CRect GetButtonRect() const;
    CPolyButton& GetStopButton() { return m_button; }

    void PreSubclassWindow() override;

protected:
    plat::fw::BOOL OnCommand(plat::fw::WPARAM wParam, plat::fw::LPARAM lParam) override;
    int OnCreate(plat::fw::LPCREATESTRUCT cs);
    void OnSize(unsigned int type, int cx, int cy);
    void OnPaint();
    plat::fw::BOOL OnEraseBkgnd(plat::fw::CDC* dc);
    void OnDestroy();
    void OnNcDestroy();
    plat::fw::LRESULT OnInfoText(plat::fw::WPARAM wParam, plat::fw::LPARAM lParam);

private:
    plat::fw::CRect TextRect() const;

    IMediaTreeServices* m_pList = nullptr;
    CPolyButton m_button;
    plat::fw::BOOL m_bShown = 0;
    char16_t m_szText[kMaxText + 1] = {};

    DECLARE_MESSAGE_MAP()
};

// The control's info bar, set by the control when it creates the bar and
// cleared by the bar when its window is destroyed. Read and written on the
// window thread; PostInfoBarText reads it from any thread.
extern CTreeListInfo* theInfoBar;

// Posts `text` to theInfoBar (an empty text hides the bar). FALSE, with
// the text freed, when there is no bar or the post fails.
plat::fw::BOOL PostInfoBarText(const plat::fw::CString& text);
