// The player view: a child window of the host's window hosting the vendor's
// player control, the commands the player sends that control, and the
// player thread that turns a close event into the view's close message.
//
// A view lives exactly as long as the show export runs: it is made, its
// window created, its loop run and the view destroyed on that one thread,
// which is also the thread of the hosted control's apartment. Every
// operation here runs on that thread; the close message is the only way in
// from elsewhere.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "callback_table.h"
#include "control_bar.h"
#include "guide_window.h"
#include "loading_window.h"
#include "message_window.h"
#include "osd_window.h"
#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"
#include "platform/ui/input.h"
#include "platform/ui/message.h"
#include "player_thread.h"
#include "question_windows.h"
#include "volume_windows.h"
#include "window_buttons.h"

// Ctrl, Alt and Shift as the dispatcher found them for one message: each is
// read from the system at its first use within that call, so a key that
// never asks reads nothing.
class ModifierKeys {
public:
    bool control() const { return Read(plat::ui::VK_CONTROL, m_control); }
    bool alt() const { return Read(plat::ui::VK_MENU, m_alt); }
    bool shift() const { return Read(plat::ui::VK_SHIFT, m_shift); }

private:
    static bool Read(plat::ui::VirtualKey key, std::optional<bool>& slot);
    mutable std::optional<bool> m_control;
    mutable std::optional<bool> m_alt;
    mutable std::optional<bool> m_shift;
};

class CTunedeckView {
public:
    static constexpr uintptr_t kPointerHideTimer = 1;  // every 3 s
    static constexpr uintptr_t kPointerBackTimer = 2;  // every 200 ms
    static constexpr uintptr_t kProbeTimer = 80;       // every second
    explicit CTunedeckView(PlayerCallBackTable& callbacks);
    virtual ~CTunedeckView();
    CTunedeckView(const CTunedeckView&) = delete;
    CTunedeckView& operator=(const CTunedeckView&) = delete;

    static void RegisterWindowClasses();
    static void UnregisterWindowClasses();

    // Creates the view window hosting the control (its programmatic id as
    // the window text), takes the control's dispatch interface, makes a new
    // player queue and starts the player thread. The window, or null (also
    // when no control could be made in it).
    plat::ui::Hwnd Create(plat::ui::Hwnd parent, const plat::ui::Rect& rect, uint32_t style,
                          uint32_t exStyle, uintptr_t id);
    plat::ui::Hwnd window() const { return m_window; }
    plat::ui::Hwnd parent() const { return m_parent; }
    void SetChannelName(std::string name) { m_channelName = std::move(name); }

    // Runs the player's message loop until the view has closed; the close
    // result. Every message of the thread passes the dispatcher first.
    int32_t RunLoop();
    int32_t closeResult() const { return m_closeResult; }

    // The dispatcher of keys, pointer and the view's own messages, for every
    // message of the player's loop whatever window it is for: 1 consumed,
    // 0 translated and dispatched as usual.
    virtual int32_t PreTranslateMessage(const plat::ui::Msg& msg);
    // Asks the player thread, through the queue, to close the view: 0 when a
    // question window is up (nothing sent), else 1.
    int32_t RequestExit(int32_t reason);
    // Escape: hide what is shown, or close when nothing is.
    int32_t OnBack();
    // Arrows and Enter go to the first shown window that takes them.
    int32_t OnKeyLeft();
    int32_t OnKeyRight();
    int32_t OnKeyUp();
    int32_t OnKeyDown();
    int32_t OnKeyEnter();
    // 1 when the sampled pixels of the view on the display are all black;
    // 0 as well without a shown view window.
    int32_t IsBlackScreen();
    void OnTimer(uintptr_t id);
    void OnSize(int32_t width, int32_t height);
    bool oldSystem() const { return m_oldSystem; }
    int32_t blackScreen() const { return m_blackScreen; }
    int32_t loading() const { return m_loading; }
    void SetLoading(int32_t loading) { m_loading = loading; }

    // Moves the view to a rectangle of the parent's client area; fits it to
    // the parent's client area.
    int32_t SetPos(const plat::ui::Rect& rect);
    int32_t FitToParent();

    // Commands to the hosted control. Without a control they do nothing and
    // the readings give 0; a failing call is ignored.
    virtual void PlayUrl(const char* address);
    virtual void StopPlay();
    int32_t GetDuration();
    int32_t GetPosition();
    void SeekTo(int32_t position);
    void SeekToPercent(uint32_t percent);
    void Skip(bool forwards);
    void TogglePause();
    virtual void SetVolume(int32_t volume);
    virtual void SetMute(int32_t on);

    // The live flag and play state are the control bar's.
    bool IsLive() const { return m_controlBar.live; }
    bool PlayState() const { return m_controlBar.playing(); }
    plat::com::IDispatch* control() const { return m_control.Get(); }

    // The on-screen windows over the video, each null until that kind is
    // made; a missing one counts as neither existing nor shown.
    struct OsdWindows {
        COSDWindow* confirm = nullptr;
        COSDWindow* shutDown = nullptr;
        COSDWindow* volumeLevel = nullptr;
        COSDWindow* volume = nullptr;
        COSDWindow* message = nullptr;
        COSDWindow* windowButton = nullptr;
        COSDWindow* controlBar = nullptr;
        COSDWindow* loading = nullptr;
    };
    OsdWindows& osd() { return m_osd; }
    CVEMKContrlWindow& controlBar() { return m_controlBar; }
    CVEMKVolumeWindow& volume() { return m_volume; }
    CVEMKVolumeGlobalWindow& volumeLevel() { return m_volumeLevel; }
    CVEMKGlobalWindow& windowButtons() { return m_windowButtons; }
    CVEMKShutDownWindow& shutDown() { return m_shutDown; }
    COSDConfirmWindow& confirm() { return m_confirm; }
    CVEMKEPGWindow& guide() { return m_guide; }
    // The channel guide over the view, owned by the parent, hidden; the
    // pointer is hidden as the guide brings the parent to the front.
    virtual void CreateGuide();

protected:
    // What a build does around the creation of the view window: before it
    // (false: no window is made), the programmatic id of the control the
    // window hosts, and after the control and the parent are known.
    virtual bool PrepareCreate();
    virtual const char* ControlProgId() const;
    virtual void OnControlCreated() {}
    // Keys the final step of the dispatcher keeps; any other key that gets
    // that far also goes to the parent.
    virtual bool KeptKey(plat::ui::WParam key) const;
    // Left or Right when no on-screen window takes them.
    virtual void StepWithoutWindow(bool forwards);
    // The windows the close sequence closes, in order (null ones are skipped).
    virtual std::vector<plat::ui::Hwnd> CloseOrder() const;

    static plat::ui::LResult ViewProc(plat::ui::Hwnd hwnd, plat::ui::MessageId message,
                                      plat::ui::WParam wParam, plat::ui::LParam lParam);
    plat::ui::LResult HandleMessage(plat::ui::MessageId message, plat::ui::WParam wParam,
                                    plat::ui::LParam lParam);
    // The close sequence: stop the control and the player thread, destroy
    // the window and end the loop. Runs once, from the close message or, when
    // the window goes by other means, from its destruction.
    void Close(bool destroyWindow);
    virtual bool KeyDown(const plat::ui::Msg& msg, const ModifierKeys& modifiers);
    bool SystemKeyDown(const plat::ui::Msg& msg, const ModifierKeys& modifiers);
    void PointerMove(const plat::ui::Msg& msg);
    virtual void ViewMessage(const plat::ui::Msg& msg);
    // Hides the bar, volume and shut-down windows and a question; false
    // when none of them was shown.
    bool HideShownWindows();
    void ForwardToParent(const plat::ui::Msg& msg);
    void Post(plat::ui::MessageId message, plat::ui::WParam wParam = 0);
    void Notice(int32_t id);
    // Shows the level window for two seconds and repaints the volume window
    // when it is up, after a volume change from a key.
    void ShowVolumeLevel();
    // The window-button bar and the control bar appear as the pointer
    // reaches their zones over the host; true when one of them appeared.
    bool ShowByPointer(const plat::ui::Msg& msg);
    // The pointer's picture shown at a point over the view, in front of
    // what the same move `raised`.
    void FollowPointer(plat::ui::Point screen, bool raised);
    void ShowLoadingIfBlack();
    int32_t CallForInt(plat::com::DispId member);
    void Call(plat::com::DispId member);
    void Put(plat::com::DispId member, const plat::com::Variant& value);

    PlayerCallBackTable& m_callbacks;
    plat::ui::Hwnd m_window;
    plat::ui::Hwnd m_parent;
    std::string m_channelName;
    int32_t m_closeResult = 0;
    bool m_closed = false;
    plat::com::ComPtr<plat::com::IDispatch> m_control;
    // Clock ticks of the last seek sent; none yet at first.
    double m_lastSeekTime = 0;
    bool m_seekSent = false;
    bool m_oldSystem = false;
    // The shut-down question takes the on-screen switch too (else it is
    // never offered).
    bool m_shutDownFollowsSwitch = false;
    int32_t m_loading = 0;
    int32_t m_blackScreen = 1;
    plat::ui::Point m_lastPointer{-1, -1};
    bool m_firstMove = false;
    OsdWindows m_osd;
    CVEMKLoadingWindow m_loadingWindow;
    CVEMKGlobalWindow m_windowButtons;
    CVEMKTopMessageWindow m_messageWindow;
    CVEMKContrlWindow m_controlBar;
    CVEMKVolumeWindow m_volume;
    CVEMKVolumeGlobalWindow m_volumeLevel;
    CVEMKShutDownWindow m_shutDown;
    COSDConfirmWindow m_confirm;
    CVEMKEPGWindow m_guide;
    CPlayerThread m_playerThread;
};
