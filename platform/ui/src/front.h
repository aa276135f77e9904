// The user's foreground window: one for all of the user's processes, kept in
// the window directory together with where the display's keyboard was when
// it last changed, and followed by the display's keyboard and stacking and
// by each thread's activation.
//
// The latest request holds the front, in every order of events, because
// every change of it is one step under the front lock (a lock file beside
// the directory, and a mutex in the process): the step reads the directory,
// decides, writes it, and has the display raise and focus the window, done
// on the server (a round trip), before it lets go. So the directory and the
// display see the steps of all processes in one order, and
//  - a request (SetForegroundWindow, an activation) takes the front;
//  - work of a request that runs late (a request served by the window's
//    owner, an activation posted to the window's thread, a window that the
//    server shows after it was asked) is done only while its window is
//    still the foreground;
//  - a focus event is no command: the display's handler asks the server,
//    under the lock, where the keyboard is now, and only a keyboard that
//    moved since the latest step (a window manager, a click, another
//    program) moves the foreground.
// The lock is taken with no other lock of the window system held, and held
// across no message sent and no wait for another thread or process.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

#include "platform/ui/display.h"
#include "platform/ui/types.h"

namespace plat::ui::detail {

// Held while the front is read and changed (any thread).
class FrontLock {
public:
    FrontLock();
    ~FrontLock();
    FrontLock(const FrontLock&) = delete;
    FrontLock& operator=(const FrontLock&) = delete;

private:
    std::lock_guard<std::mutex> guard_;
};

// A step: `root`, a top-level window of this process, becomes the
// foreground, goes to the top and gets the display's keyboard. With
// `onlyWhile`, only while that window is the foreground (work of an earlier
// request for `root`; or the foreground following its thread's active
// window), after the front has followed a keyboard moved from outside
// meanwhile, which is newer. True when made.
bool MoveFront(Hwnd root, std::optional<Hwnd> onlyWhile = std::nullopt);
// A step for a window of another process: it is the foreground from now
// on; its owner raises and focuses it when it serves the request
// (MoveFront while it is still the foreground).
void AskFront(Hwnd hwnd);
// `hwnd` leaves the front (hidden, minimised, gone) if it has it.
void LeaveFront(Hwnd hwnd);
// Under a FrontLock: the display's keyboard is at `place` (asked of the
// display under the lock). When it moved since the latest step, the
// foreground follows: to the window of this process that has it, or to
// nobody until the process whose window it is reads its own focus event.
void FollowKeyboardLocked(const KeyboardPlace& place);

}  // namespace plat::ui::detail
