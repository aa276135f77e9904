// The modal-start hook: tests (and the demo) learn when a modal dialog,
// pop-up menu or common dialog starts, on the thread that runs it, once its
// window is shown and before its loop reads the first message. The hook may
// read and set its controls, post input, and end it (EndDialog, an answer
// through automation).
#pragma once

#include <functional>

#include "platform/ui/types.h"

namespace plat::ui {

enum class ModalKind { Dialog, Menu, FileDialog, FolderBrowser };

struct ModalStart {
    Hwnd window;
    ModalKind kind = ModalKind::Dialog;
};

using ModalHook = std::function<void(const ModalStart&)>;

// Sets the process's hook (an empty one removes it); returns the previous.
ModalHook SetModalHook(ModalHook hook);
// Called by the layer's modal windows.
void NotifyModalStart(Hwnd window, ModalKind kind);

}  // namespace plat::ui
