// The thread-pool work item that starts the user-video client after a
// login: loads and initialises the library (user_video_libraries.h) and
// tells the media tree window with WM_MTL_CLIPCORE_LOADED.
//
// The item keeps the window's handle only, never a window object: by the
// time a worker runs it the window may be gone, and the handle is checked
// with IsWindow before the post.
#pragma once

#include "mls/threads/thread_pool.h"
#include "mlsv/uservideo/user_video_libraries.h"
#include "platform/ui/types.h"

class CLoadClipcoreTask : public SkinControl::CThreadPool::CWorkItem {
public:
    // Queued with no delay.
    explicit CLoadClipcoreTask(plat::ui::Hwnd window) : CWorkItem(0), m_window(window) {}

    // Loads and initialises theClipcoreApi's library; when it loaded and the window is
    // still a window, posts WM_MTL_CLIPCORE_LOADED (0, 0) to it.
    void Run() override;

private:
    plat::ui::Hwnd m_window;
};
