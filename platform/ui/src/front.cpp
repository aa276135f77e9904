// The user's foreground, changed one step at a time (see front.h).
#include "front.h"

#include <sys/file.h>

#include <cerrno>

#include "directory.h"
#include "wm.h"

namespace plat::ui::detail {

namespace {

// Where the keyboard is when it went to a window of no thread here: no
// display id equals it, so the process whose window has it can claim it.
constexpr uint32_t kKeyboardElsewhere = 0xFFFFFFFF;

std::mutex& FrontMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

// Without a directory the front is this process's (FrontMutex held).
uint32_t g_localKeyboard = 0;

Directory::Front ReadFrontLocked() {
    if (Directory* dir = Directory::Get()) {
        return dir->GetFront();
    }
    std::lock_guard<std::mutex> lock(Wm().mutex);
    return Directory::Front{Wm().foreground, g_localKeyboard};
}

void WriteFrontLocked(const Directory::Front& front) {
    if (Directory* dir = Directory::Get()) {
        dir->SetFront(front);
        return;
    }
    std::lock_guard<std::mutex> lock(Wm().mutex);
    Wm().foreground = front.foreground;
    g_localKeyboard = front.keyboard;
}

}  // namespace

FrontLock::FrontLock() : guard_(FrontMutex()) {
    if (Directory* dir = Directory::Get()) {
        while (flock(dir->frontLockFd(), LOCK_EX) != 0 && errno == EINTR) {
        }
    }
}

FrontLock::~FrontLock() {
    if (Directory* dir = Directory::Get()) {
        flock(dir->frontLockFd(), LOCK_UN);
    }
}

bool MoveFront(Hwnd root, std::optional<Hwnd> onlyWhile) {
    FrontLock hold;
    if (onlyWhile) {
        FollowKeyboardLocked(CurrentDisplay()->KeyboardFocus());
    }
    Directory::Front front = ReadFrontLocked();
    if (onlyWhile && front.foreground != *onlyWhile) {
        return false;  // another window was asked meanwhile
    }
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        Window* r = FindLocked(root);
        if (r == nullptr) {
            return false;
        }
        BringToTopLocked(*r);
        Wm().foreground = root;  // this process's view
    }
    front.foreground = root;
    // Raised and focused on the display in the order of the steps: the
    // backend has it done on the server before it returns.
    NotifyWindowChanged(root, WindowChange::Restacked);
    if (const KeyboardPlace place = CurrentDisplay()->ForegroundChanged(root); place.id != 0) {
        front.keyboard = place.id;
    }
    WriteFrontLocked(front);
    return true;
}

void AskFront(Hwnd hwnd) {
    FrontLock hold;
    Directory::Front front = ReadFrontLocked();
    front.foreground = hwnd;
    // A focus event of the keyboard's present place, read after this, is
    // older than the request and moves the front no more.
    if (const KeyboardPlace place = CurrentDisplay()->KeyboardFocus(); place.id != 0) {
        front.keyboard = place.id;
    }
    WriteFrontLocked(front);
}

void LeaveFront(Hwnd hwnd) {
    FrontLock hold;
    Directory::Front front = ReadFrontLocked();
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        if (Wm().foreground == hwnd) {
            Wm().foreground = kNoWindow;
        }
    }
    if (front.foreground == hwnd) {
        front.foreground = kNoWindow;
        WriteFrontLocked(front);
    }
}

void FollowKeyboardLocked(const KeyboardPlace& place) {
    Directory::Front front = ReadFrontLocked();
    if (place.id == 0 || place.id == front.keyboard) {
        return;  // where the latest step left it
    }
    front.foreground = place.window;
    front.keyboard = place.window ? place.id : kKeyboardElsewhere;
    WriteFrontLocked(front);
    if (place.window) {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        Wm().foreground = place.window;
    }
}

}  // namespace plat::ui::detail
