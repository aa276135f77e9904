// The 27 C exports of Swfbridge.dll. Each tests its handle first (a null
// handle returns 0, false or null and does nothing) and keeps every
// exception inside the library.
#define SWFBRIDGE_BUILD
#include "swfbridge/swfbridge.h"

#include <new>

#include "commands.h"
#include "flash_client.h"

namespace {

// A null handle returns the fallback without running the body; any exception, such as a failed
// allocation while building a string, also returns it, so none crosses the C boundary. The
// fallback's type fixes the result type.
template <typename Result, typename Body>
Result Guarded(FlashClient* client, Result fallback, Body body) {
    if (client == nullptr) {
        return fallback;
    }
    try {
        return body(*client);
    } catch (...) {
        return fallback;
    }
}

// For exports without a result: a null handle or an exception ends the call silently, with no sign
// to the host.
template <typename Body>
void Guarded(FlashClient* client, Body body) {
    if (client == nullptr) {
        return;
    }
    try {
        body(*client);
    } catch (...) {
    }
}

// A null text becomes an empty string, since std::string must not be built from a null pointer.
std::string Text(const char* text) {
    return text != nullptr ? std::string(text) : std::string();
}

}  // namespace

extern "C" {

// Not guarded: there is no handle yet. A failed allocation or constructor gives null, which every
// other export takes as "do nothing".
FlashClient* FlashCreate(int destPitch) {
    try {
        return new FlashClient(destPitch);
    } catch (...) {
        return nullptr;
    }
}

void FlashSetWorkingPath(FlashClient* client, const char* folder) {
    // A null folder clears the path, so the next FlashOpen finds the player by name.
    Guarded(client, [&](FlashClient& c) { c.SetWorkingPath(Text(folder)); });
}

void FlashSetCallback(FlashClient* client, FlashClientCallback* callback) {
    Guarded(client, [&](FlashClient& c) { c.SetCallback(callback); });
}

void FlashSetDestPitch(FlashClient* client, int pitch) {
    Guarded(client, [&](FlashClient& c) { c.SetDestPitch(pitch); });
}

void FlashSetCrop(FlashClient* client, int a, int b, int c, int d) {
    // The handle is named self because c is a crop argument here.
    Guarded(client, [&](FlashClient& self) { self.SetCrop(a, b, c, d); });
}

bool FlashOpen(FlashClient* client, int count, const char** names, const char** values) {
    return Guarded(client, false, [&](FlashClient& c) {
        swfbridge::Parameters parameters;
        // Null arrays or a count of 0 or less give no parameters, so Open uses its 640 x 480
        // default; a null name or value becomes an empty string.
        for (int i = 0; names != nullptr && values != nullptr && i < count; ++i) {
            parameters.emplace_back(Text(names[i]), Text(values[i]));
        }
        // Open on an open client stops it first.
        return c.Open(parameters);
    });
}

void FlashClose(FlashClient* client) {
    Guarded(client, [&](FlashClient& c) { c.Stop(); });
}

bool FlashUpdate(FlashClient* client, int timeoutUs) {
    return Guarded(client, false, [&](FlashClient& c) { return c.Update(timeoutUs); });
}

bool FlashLockImage(FlashClient* client) {
    return Guarded(client, false, [&](FlashClient& c) { return c.LockImage(); });
}

bool FlashUnlockImage(FlashClient* client) {
    return Guarded(client, false, [&](FlashClient& c) { return c.UnlockImage(); });
}

void* FlashGetImage(FlashClient* client) {
    // The cast makes Result void*; a bare nullptr would deduce std::nullptr_t, to which the body's
    // void* does not convert.
    return Guarded(client, static_cast<void*>(nullptr),
                   [&](FlashClient& c) { return c.GetImage(); });
}

int FlashGetWidth(FlashClient* client) {
    return Guarded(client, 0, [&](FlashClient& c) { return c.GetWidth(); });
}

int FlashGetHeight(FlashClient* client) {
    return Guarded(client, 0, [&](FlashClient& c) { return c.GetHeight(); });
}

int FlashGetDepth(FlashClient* client) {
    return Guarded(client, 0, [&](FlashClient& c) { return c.GetDepth(); });
}

int FlashGetPitch(FlashClient* client) {
    return Guarded(client, 0, [&](FlashClient& c) { return c.GetPitch(); });
}

bool FlashSendKeyStroke(FlashClient* client, unsigned key) {
    // WriteCommand is true only when the whole line was written, and false when no command pipe is
    // open.
    return Guarded(client, false,
                   [&](FlashClient& c) { return c.WriteCommand(swfbridge::KeyCommand(key)); });
}

bool FlashSendMouseClick(FlashClient* client, int x, int y) {
    return Guarded(client, false,
                   [&](FlashClient& c) { return c.WriteCommand(swfbridge::ClickCommand(x, y)); });
}

bool FlashSendMouseMove(FlashClient* client, int x, int y) {
    return Guarded(client, false,
                   [&](FlashClient& c) { return c.WriteCommand(swfbridge::MoveCommand(x, y)); });
}

bool FlashSmallStep(FlashClient* client, unsigned char step) {
    return Guarded(client, false,
                   [&](FlashClient& c) { return c.WriteCommand(swfbridge::StepCommand(step)); });
}

bool FlashBigStep(FlashClient* client, unsigned char step) {
    return Guarded(client, false,
                   [&](FlashClient& c) { return c.WriteCommand(swfbridge::BigStepCommand(step)); });
}

bool FlashPause(FlashClient* client) {
    return Guarded(client, false, [&](FlashClient& c) { return c.WriteCommand("PAUSE\n"); });
}

bool FlashPlay(FlashClient* client) {
    return Guarded(client, false, [&](FlashClient& c) { return c.WriteCommand("PLAY\n"); });
}

bool FlashSetVolume(FlashClient* client, unsigned volume) {
    return Guarded(client, false, [&](FlashClient& c) {
        return c.WriteCommand(swfbridge::VolumeCommand(volume));
    });
}

bool FlashActivateExt(FlashClient* client, unsigned id) {
    return Guarded(client, false,
                   [&](FlashClient& c) { return c.WriteCommand(swfbridge::ExtCommand(id)); });
}

bool FlashUserText(FlashClient* client, const char* id, const char* text, unsigned char flag) {
    return Guarded(client, false, [&](FlashClient& c) {
        // A line refused for its length or a line break returns false with nothing written.
        const std::optional<std::string> line = swfbridge::TextCommand(Text(id), Text(text), flag);
        return line.has_value() && c.WriteCommand(*line);
    });
}

bool FlashIsPaused(FlashClient* client) {
    // The handle is only tested for null; the answer is false in every state of the player.
    return Guarded(client, false, [](FlashClient&) { return false; });
}

bool FlashIsDone(FlashClient* client) {
    return Guarded(client, false, [](FlashClient&) { return false; });
}

}  // extern "C"
