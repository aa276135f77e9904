// Shared pieces of the player tests: the in-process flavour, the fake
// Vireon's registration and call log, a message pump with a deadline.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "osd_window.h"

// The folder of the test programs (the build's bin folder).
std::string BinFolder();

// Loads the fake Vireon control from the build and registers it in this
// test's registry; sets VXT_VIREON_LOG to a file in the test root.
bool RegisterFakeVireon();
// The fake control's call log, one call a line; ClearVireonLog empties it.
std::vector<std::string> VireonLog();
void ClearVireonLog();

// Runs the registration export of a library of the build ("folder/file"
// under the bin folder); true when it has one.
bool RegisterFromBuild(const std::string& relativePath);

// The online-TV stand-ins: the companion library and the fake Qurt control
// registered from the build; VXT_QURT_LOG set to a file in the test root.
bool RegisterFakeQurt();
std::string QurtLogPath();
std::vector<std::string> QurtLog();
void ClearQurtLog();

// Reads and dispatches this thread's messages until `done` holds or
// `timeoutMs` (real time) passed; true when it held.
bool PumpUntil(const std::function<bool()>& done, unsigned timeoutMs);

// The lines of a text file (none when missing).
std::vector<std::string> FileLines(const std::string& path);

// Runs the queue sender program: `events` ("10000:1" ...) into the queue
// `name`. Its exit code (0 all sent), or -1 when it could not be run.
int SendFromAnotherProcess(const std::string& name, const std::vector<std::string>& events);

// A solid image of premultiplied ARGB pixels.
plat::ui::Image SolidImage(int width, int height, uint32_t argb);

// An on-screen window that covers its owner and scales its items (texts
// too) with the owner's size; it counts its clicks.
class CoveringOsdWindow : public COSDWindow {
public:
    using COSDWindow::m_designHeight;
    using COSDWindow::m_designWidth;
    int clicks = 0;

protected:
    void CalcRect(const plat::ui::Rect& view, plat::ui::Rect* out) override;
    void BeforePaint() override {}
    void AfterPaint() override {}
    void OnClick() override { ++clicks; }
};
