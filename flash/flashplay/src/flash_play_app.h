// The library's one application object: the hidden control window, the
// pop-up and the numbered child windows, and the thread told when the
// pop-up closes. Everything runs on the caller's window thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "destop_flash.h"

namespace glintcast {

class CFlashPlayApp {
public:
    CFlashPlayApp() = default;
    // Shut-down: what Exit does, and the child windows still open go too
    // (when this is their thread; otherwise they are left as they are),
    // then the window classes this load registered.
    ~CFlashPlayApp();
    CFlashPlayApp(const CFlashPlayApp&) = delete;
    CFlashPlayApp& operator=(const CFlashPlayApp&) = delete;

    bool InitFlashDLL(void* instance);
    bool PlayFile(const char* movie, plat::ui::Hwnd notify, const char* clickAddress,
                  uint32_t threadId, bool registerThread);
    bool StopPlay();
    bool Exit();
    int32_t DllWndMsg(const char* movie, plat::ui::Hwnd notify, plat::ui::MessageId notifyMessage,
                      const char* clickAddress, int x, int y, int cx, int cy,
                      plat::ui::Hwnd parent);
    bool DllMoveWindow(int32_t number, int x, int y, int cx, int cy, bool repaint);
    bool DllOnCmdMsg(int32_t number);
    bool DllPreTranslateMessage(const plat::ui::Msg* message);

    plat::ui::Hwnd hiddenWindow() const { return m_hiddenWindow; }
    CDestopFlash* popup() const { return m_popup.get(); }
    CDestopFlash* child(int32_t number) const;
    uint32_t registeredThread() const { return m_thread; }
    size_t childCount() const { return m_children.size(); }

private:
    friend struct CFlashPlayAppProbe;  // tests start each case's numbers at 1
    static plat::ui::LResult HiddenWindowProc(plat::ui::Hwnd hwnd, plat::ui::MessageId message,
                                              plat::ui::WParam wParam, plat::ui::LParam lParam);
    void ClosePopup();
    void TellThread();
    bool OwnsWindows() const;

    plat::ui::Hwnd m_hiddenWindow;
    bool m_hiddenClassRegistered = false;  // by this load of the library
    void* m_instance = nullptr;
    std::unique_ptr<CDestopFlash> m_popup;
    std::map<int32_t, std::unique_ptr<CDestopFlash>> m_children;
    uint32_t m_thread = 0;
    int32_t m_nextNumber = 1;
};

// The object of the loaded library.
CFlashPlayApp& TheApp();

}  // namespace glintcast
