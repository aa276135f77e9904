// The updater's side of the dialog library: its set-up with the updater's
// language file, skin folder and window name, one wrapper per dialog holding
// the library's handle, and the result callback that carries the user's
// answer from the dialog loop's thread to the waiting manager thread.
#pragma once

#include <cstdint>

#include "common/text_string.h"
#include "osd/panelkit.h"

class CUpdateOSDWindow {
public:
    CUpdateOSDWindow() = default;
    virtual ~CUpdateOSDWindow() = default;
    CUpdateOSDWindow(const CUpdateOSDWindow&) = delete;
    CUpdateOSDWindow& operator=(const CUpdateOSDWindow&) = delete;

    // Sets up the library (paths UTF-8 with "/") and registers the result
    // callback; returns 0. Once per process, on the dialog loop's thread.
    static int32_t Init(const CTextString& languageFile, const CTextString& skinFolder,
                        const CTextString& className);

    // Creates the dialog: 0, or -1 when this object already has one (or the
    // library gave none).
    virtual int32_t Create() = 0;

    // flag 1: show and return 0 at once. flag 0: show and wait for the answer
    // (0 OK, 1 Cancel). -1 when the dialog was never created.
    int32_t ShowWindow(int32_t flag);
    void HideWindow();
    int32_t SetMessage(const CTextString& text);
    // Closes the dialog; only on the dialog loop's thread after the loop.
    void Close();

    PanelkitHandle GetHandle() const { return m_osdHandle; }

    // The library's result callback: stores the answer for the dialog.
    static void OnOSDResult(PanelkitHandle handle, int result);

protected:
    int32_t CreateBox(int32_t boxType, PanelkitClickCallback onClick);

    int32_t m_boxType = -1;
    PanelkitHandle m_osdHandle = nullptr;
};

// Message dialog: first message, final messages and questions.
class COSDMessageWindow : public CUpdateOSDWindow {
public:
    int32_t Create() override;
};

// Progress dialog: the overall progress of a main update.
class COSDProgressWindow : public CUpdateOSDWindow {
public:
    int32_t Create() override;

    // The dialog's click callback: the Cancel control (IDC_OSD_CANCEL) asks
    // the manager, through the updater's event queue when it exists, to
    // cancel (0, MSG_EVE_UI_PROGRESS_CANCEL, 4099, 0, 0); other controls do
    // nothing. The library calls it only while the dialog is shown without
    // waiting, and the progress dialog shows no Cancel control.
    static void OnClick(int controlId);
};
