// One Flash movie in a window: the pop-up above the taskbar or a child
// window in a caller's window. The window hosts the Flash control through
// its own site, turns clicks into a notification, a close request or the
// opening of the click address, and keeps a paint-time statistic.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "flash_control_site.h"
#include "platform/com/event_sink.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"

namespace glintcast {

// The taskbar's ("Shell_TrayWnd") rectangle, empty when there is none.
plat::ui::Rect TaskbarRect();

class CDestopFlash {
public:
    CDestopFlash();
    ~CDestopFlash();
    CDestopFlash(const CDestopFlash&) = delete;
    CDestopFlash& operator=(const CDestopFlash&) = delete;

    // What the caller fills in before CreateFlashControl.
    plat::ui::Hwnd closeWindow;
    plat::ui::Hwnd notifyWindow;
    plat::ui::MessageId notifyMessage;
    std::string clickAddress;
    std::string movie;

    bool CreatePopup(plat::ui::Hwnd owner);
    bool CreateChild(int x, int y, int cx, int cy, plat::ui::Hwnd parent);
    bool CreateFlashControl();
    // Destroys the window (the object stays until deleted).
    void DestroyWindow();

    // True when the message is consumed and must not be dispatched.
    bool PreTranslateMessage(const plat::ui::Msg& message);

    // Unregisters the window class when this load of the library registered
    // it and no window of it is left.
    static void UnregisterWindowClass();

    plat::ui::Hwnd hwnd() const { return m_hwnd; }
    bool controlCreated() const { return m_controlCreated; }
    bool hidden() const { return m_hidden; }
    void SetHidden(bool hidden) { m_hidden = hidden; }
    CFlashControlSite* site() const { return m_site.Get(); }
    size_t paintTimeCount() const { return m_paintTimes.size(); }

private:
    static plat::ui::LResult WindowProc(plat::ui::Hwnd hwnd, plat::ui::MessageId message,
                                        plat::ui::WParam wParam, plat::ui::LParam lParam);
    static plat::ui::LResult FlashSubclassProc(plat::ui::Hwnd hwnd, plat::ui::MessageId message,
                                               plat::ui::WParam wParam, plat::ui::LParam lParam);
    static bool RegisterWindowClass();

    plat::ui::LResult OnMessage(plat::ui::MessageId message, plat::ui::WParam wParam,
                                plat::ui::LParam lParam);
    plat::ui::LResult OnSubclassMessage(plat::ui::MessageId message, plat::ui::WParam wParam,
                                        plat::ui::LParam lParam);
    void CreateControlSite();
    void ConnectEvents();
    void OnFSCommand(const std::string& command);
    void OnPaint();
    // HTCLIENT or HTTRANSPARENT from the control's hit test; false when it
    // cannot tell.
    bool HitTest(plat::ui::LParam screenPoint, plat::ui::LResult* answer);
    bool QueryHit(plat::ui::LParam point, uint32_t* hit);
    bool QueryClickHit(plat::ui::LParam clientPoint);
    bool InCloseCorner(plat::ui::LParam clientPoint);
    void PostClose();
    void NotifyAndOpen();
    void RecordPaintTime(double milliseconds);

    plat::ui::Hwnd m_hwnd;
    plat::com::ComPtr<CFlashControlSite> m_site;
    plat::com::ComPtr<plat::com::DispatchEventSink> m_events;
    bool m_customSite = false;
    bool m_hidden = false;
    bool m_controlCreated = false;
    plat::ui::WindowProc m_previousProc = nullptr;
    std::vector<double> m_paintTimes;
    int32_t m_paintLog = 0;
};

}  // namespace glintcast
