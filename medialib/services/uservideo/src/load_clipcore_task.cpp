/*
 * Runs on a pool worker: loads and initialises the client, then posts the loaded notice only to a
 * handle that is still a window.
 */
#include "mlsv/uservideo/load_clipcore_task.h"

#include "mlsv/uservideo/upload_messages.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"

void CLoadClipcoreTask::Run() {
    if (!theClipcoreApi.LoadAndInitialize()) {
        return;
    }
    if (m_window && plat::ui::IsWindow(m_window)) {
        plat::ui::PostMessage(m_window, WM_MTL_CLIPCORE_LOADED, 0, 0);
    }
}
