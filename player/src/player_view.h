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
#include <string>

#include "callback_table.h"
#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"
#include "platform/ui/message.h"
#include "player_thread.h"

class CTunedeckView {
public:
    explicit CTunedeckView(PlayerCallBackTable& callbacks);
    ~CTunedeckView();
    CTunedeckView(const CTunedeckView&) = delete;
    CTunedeckView& operator=(const CTunedeckView&) = delete;

    static void RegisterWindowClasses();
    static void UnregisterWindowClasses();

    // Creates the view window hosting the control (its programmatic id as
    // the window text), takes the control's dispatch interface, makes a new
    // player queue and starts the player thread. The window or null.
    plat::ui::Hwnd Create(plat::ui::Hwnd parent, const plat::ui::Rect& rect, uint32_t style,
                          uint32_t exStyle, uintptr_t id);
    plat::ui::Hwnd window() const { return m_window; }
    plat::ui::Hwnd parent() const { return m_parent; }
    void SetChannelName(std::string name) { m_channelName = std::move(name); }

    // Runs the player's message loop until the view has closed; the close
    // result.
    int32_t RunLoop();

    // Moves the view to a rectangle of the parent's client area; fits it to
    // the parent's client area.
    int32_t SetPos(const plat::ui::Rect& rect);
    int32_t FitToParent();

    // Commands to the hosted control. Without a control they do nothing and
    // the readings give 0; a failing call is ignored.
    void PlayUrl(const char* address);
    void StopPlay();
    int32_t GetDuration();
    int32_t GetPosition();
    void SeekTo(int32_t position);
    void SeekToPercent(uint32_t percent);
    void Skip(bool forwards);
    void TogglePause();
    void SetVolume(int32_t volume);
    void SetMute(int32_t on);

    // The live flag and play state the control bar shows (the bar keeps
    // them once it exists).
    bool IsLive() const { return m_live; }
    bool PlayState() const { return m_playState; }
    plat::com::IDispatch* control() const { return m_control.Get(); }

private:
    static plat::ui::LResult ViewProc(plat::ui::Hwnd hwnd, plat::ui::MessageId message,
                                      plat::ui::WParam wParam, plat::ui::LParam lParam);
    plat::ui::LResult HandleMessage(plat::ui::MessageId message, plat::ui::WParam wParam,
                                    plat::ui::LParam lParam);
    // The close sequence: stop the control and the player thread, destroy
    // the window and end the loop. Runs once, from the close message or, when
    // the window goes by other means, from its destruction.
    void Close(bool destroyWindow);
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
    bool m_live = false;
    bool m_playState = false;
    CPlayerThread m_playerThread;
};
