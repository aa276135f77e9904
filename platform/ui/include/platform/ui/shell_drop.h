// Files dropped on windows, as the desktop's file manager drops them: a
// window that accepts files (WS_EX_ACCEPTFILES, set by DragAcceptFiles) gets
// WM_DROPFILES with a drop handle (wParam) that lists the paths and the
// point; DragQueryFile reads them and DragFinish frees the handle. Handles
// are checked: a finished or unknown one fails cleanly. Automation drops
// files here, and so does the X11 display for files dragged from the
// desktop's file manager.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/ui/types.h"

namespace plat::ui {

using Hdrop = uintptr_t;

bool DragAcceptFiles(Hwnd window, bool accept);
// index 0xFFFFFFFF: the number of files. Otherwise copies path `index` into
// `buffer` (at most size-1 units plus a terminator) and returns the units
// copied; with a null buffer returns the path's length. 0 for a bad handle
// or index. The narrow form speaks the ANSI code page.
uint32_t DragQueryFileW(Hdrop drop, uint32_t index, char16_t* buffer, uint32_t size);
uint32_t DragQueryFile(Hdrop drop, uint32_t index, char* buffer, uint32_t size);
// Where the drop happened, in the window's client coordinates.
bool DragQueryPoint(Hdrop drop, Point* point);
void DragFinish(Hdrop drop);

// The window that takes files dropped at a screen point: the window there
// or its nearest ancestor that accepts files; none when there is none.
Hwnd FileDropTargetAt(Point screen);

// Drops files at a screen point: the window there (or its nearest ancestor)
// that accepts files gets WM_DROPFILES. False when no window takes them.
// Paths are UTF-8, handed on as given.
bool DropFiles(Point screen, const std::vector<std::string>& paths);

}  // namespace plat::ui
