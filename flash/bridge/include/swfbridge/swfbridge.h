// Swfbridge.dll: shows Flash content without a Flash runtime in the host's
// process. For each Flash view the host creates a client; FlashOpen starts
// an external player program ("duvovuraru-rid32.exe") that renders into a
// shared frame buffer, drives it with one-line text commands on its standard
// input and hears its replies on its standard output.
//
// Threads: the exports run on the host's threads. FlashUpdate, the frame
// lock and the getters belong on the host's drawing thread; commands may be
// written from any thread. FlashOpen and FlashClose must not run while
// another thread is inside FlashUpdate, the frame lock or the getters of the
// same client. Every callback but OnNewFrame (and the OnClosed of a failed
// FlashOpen) runs on the client's reply-reader thread, so the callback
// object must accept calls from two threads.
//
// Ownership: the host owns the handles FlashCreate returns; a client lives
// until the process ends. The callback object stays the host's.
#pragma once

#if defined(SWFBRIDGE_BUILD)
#define SWFBRIDGE_API __attribute__((visibility("default")))
#else
#define SWFBRIDGE_API
#endif

class FlashClient;

// The host's callback object. Texts are zero-terminated narrow strings valid
// only during the call. The slot order is the contract with the host.
class FlashClientCallback {
public:
    // Slot 0 belongs to the host and is never called by the bridge. It is a
    // plain virtual function, not a destructor: a virtual destructor takes
    // two slots in this ABI and would move every slot below.
    virtual void HostSlot() {}
    virtual void OnStarted() = 0;                      // 1: START
    virtual void OnClosed() = 0;                       // 2: last END; failed open
    virtual void OnNewFrame() = 0;                     // 3: FlashUpdate
    virtual void OnPaused() = 0;                       // 4: PAUSED
    virtual void OnResumed() = 0;                      // 5: RESUMED
    virtual void OnProgress(int percent) = 0;          // 6: PROGRESS
    virtual void OnTime(int time) = 0;                 // 7: TIME
    virtual void OnDuration(int duration) = 0;         // 8: DURATION
    virtual void OnConfig(int width, int height) = 0;  // 9: CONFIG
    virtual void OnMode(int mode) = 0;                 // 10: MODE
    virtual void OnNotify(const char* first, const char* second, int value) = 0;  // 11: NOTIFY
    virtual void OnExtOn(int id, const char* first, const char* second) = 0;      // 12: EXTON
    virtual void OnExtOff(int id) = 0;                                            // 13: EXTOFF
    virtual void OnGetText(const char* id, const char* text) = 0;                 // 14: GETTEXT
    virtual void OnCanPause(bool can) = 0;                                        // 15: CANPAUSE
    virtual void OnCanSkip(bool can) = 0;                                         // 16: CANSKIP
    virtual void OnCanSetVolume(bool can) = 0;  // 17: CANSETVOLUME

protected:
    ~FlashClientCallback() = default;  // the bridge never deletes it
};

// A null client handle makes every export return 0, false or null at once.
extern "C" {

// A new client; `destPitch` is the byte width of one row of the host's frame.
SWFBRIDGE_API FlashClient* FlashCreate(int destPitch);
// Folder of the player program for the next FlashOpen (empty: found by name).
SWFBRIDGE_API void FlashSetWorkingPath(FlashClient* client, const char* folder);
// Sets, or with null clears, the callback object. Replies wait until one is set.
SWFBRIDGE_API void FlashSetCallback(FlashClient* client, FlashClientCallback* callback);
SWFBRIDGE_API void FlashSetDestPitch(FlashClient* client, int pitch);
SWFBRIDGE_API void FlashSetCrop(FlashClient* client, int a, int b, int c, int d);
// Starts the player with `count` parameters (names[i] = values[i]; "width"
// and "height" size the frame, 640 x 480 by default). On failure prints why
// on standard output, calls OnClosed and returns false.
SWFBRIDGE_API bool FlashOpen(FlashClient* client, int count, const char** names,
                             const char** values);
// Stops the player; the client can be opened again.
SWFBRIDGE_API void FlashClose(FlashClient* client);
// Keep-alive, then waits up to `timeoutUs` for a new frame and calls
// OnNewFrame. True while a frame buffer is mapped.
SWFBRIDGE_API bool FlashUpdate(FlashClient* client, int timeoutUs);
// Takes (at most 1000 ms) and releases the frame lock around reading pixels.
SWFBRIDGE_API bool FlashLockImage(FlashClient* client);
SWFBRIDGE_API bool FlashUnlockImage(FlashClient* client);
// The first pixel (32 bits each, rows FlashGetPitch bytes apart) and the
// frame geometry; null or 0 when nothing is mapped.
SWFBRIDGE_API void* FlashGetImage(FlashClient* client);
SWFBRIDGE_API int FlashGetWidth(FlashClient* client);
SWFBRIDGE_API int FlashGetHeight(FlashClient* client);
SWFBRIDGE_API int FlashGetDepth(FlashClient* client);
SWFBRIDGE_API int FlashGetPitch(FlashClient* client);
// Commands: true when the whole line went to the player.
SWFBRIDGE_API bool FlashSendKeyStroke(FlashClient* client, unsigned key);
SWFBRIDGE_API bool FlashSendMouseClick(FlashClient* client, int x, int y);
SWFBRIDGE_API bool FlashSendMouseMove(FlashClient* client, int x, int y);
SWFBRIDGE_API bool FlashSmallStep(FlashClient* client, unsigned char step);
SWFBRIDGE_API bool FlashBigStep(FlashClient* client, unsigned char step);
SWFBRIDGE_API bool FlashPause(FlashClient* client);
SWFBRIDGE_API bool FlashPlay(FlashClient* client);
SWFBRIDGE_API bool FlashSetVolume(FlashClient* client, unsigned volume);
SWFBRIDGE_API bool FlashActivateExt(FlashClient* client, unsigned id);
// Refused (false) when the line would pass 2047 characters.
SWFBRIDGE_API bool FlashUserText(FlashClient* client, const char* id, const char* text,
                                 unsigned char flag);
// Always false.
SWFBRIDGE_API bool FlashIsPaused(FlashClient* client);
SWFBRIDGE_API bool FlashIsDone(FlashClient* client);

}  // extern "C"
