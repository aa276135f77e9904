/*
 * Wraps the dialog library for the updater: one-time set-up with converted paths, one dialog per
 * wrapper object, showing a dialog with or without waiting, and the result and click callbacks.
 * Answers travel through a mutex-guarded map keyed by dialog handle. The result callback writes it
 * on the dialog loop's thread, and ShowWindow(0) polls it from the manager thread. A handle's
 * entry is reset to -1 when the dialog is created and each time it is shown, so an older answer is
 * never taken for the new one.
 */
#include "update_osd_window.h"

#include <map>
#include <mutex>

#include "common/charset.h"
#include "common/event_queue.h"
#include "common/log.h"
#include "platform/clock.h"
#include "updater/update_events.h"

namespace {

constexpr int32_t kNoAnswer = -1;
constexpr uint32_t kAnswerPollMs = 500;

// Dialog handle -> answer (-1 none yet, 0 OK, 1 Cancel). Written by the
// result callback on the loop thread, polled by the manager thread.
std::mutex g_resultMutex;
std::map<PanelkitHandle, int32_t>& ResultMap() {
    static std::map<PanelkitHandle, int32_t> results;
    return results;
}

void SetResult(PanelkitHandle handle, int32_t result) {
    std::lock_guard<std::mutex> lock(g_resultMutex);
    ResultMap()[handle] = result;
}

int32_t GetResult(PanelkitHandle handle) {
    std::lock_guard<std::mutex> lock(g_resultMutex);
    const auto it = ResultMap().find(handle);
    return it == ResultMap().end() ? kNoAnswer : it->second;
}

// An empty string is passed to the library as null.
const char* OrNull(const CTextString& text) {
    return text.empty() ? nullptr : text.c_str();
}

}  // namespace

int32_t CUpdateOSDWindow::Init(const CTextString& languageFile, const CTextString& skinFolder,
                               const CTextString& className) {
    CTextString language = languageFile;
    CTextString skin = skinFolder;
    // Paths are given to the library with backslashes. Only the language file is converted to the
    // local charset; the skin folder stays UTF-8.
    language.Replace('/', '\\');
    skin.Replace('/', '\\');
    CTextString localLanguage;
    Utf8ToLocal(language, GetLocalCharsetName(), localLanguage);
    PanelkitInit(OrNull(localLanguage), OrNull(skin), OrNull(className));
    PanelkitRegisterCallBackOSDResult(&CUpdateOSDWindow::OnOSDResult);
    return 0;
}

int32_t CUpdateOSDWindow::CreateBox(int32_t boxType, PanelkitClickCallback onClick) {
    // One dialog per wrapper: a second Create fails and leaves the first dialog in place.
    if (m_osdHandle != nullptr) {
        return -1;
    }
    m_boxType = boxType;
    m_osdHandle = PanelkitCreate(boxType, onClick);
    if (m_osdHandle == nullptr) {
        return -1;
    }
    SetResult(m_osdHandle, kNoAnswer);
    return 0;
}

int32_t CUpdateOSDWindow::ShowWindow(int32_t flag) {
    if (m_osdHandle == nullptr) {
        WriteLog(LOG_DEBUG, "CUpdateOSDWindow::ShowWindow m_osdHandle = NULL");
        return -1;
    }
    SetResult(m_osdHandle, kNoAnswer);
    PanelkitShowWindow(m_osdHandle, flag);
    if (flag != 0) {
        return 0;
    }
    // There is no timeout: the wait ends only when the result callback stores an answer for this
    // handle, which is polled every 500 ms.
    for (;;) {
        const int32_t answer = GetResult(m_osdHandle);
        if (answer != kNoAnswer) {
            return answer;
        }
        plat::Sleep(kAnswerPollMs);
    }
}

void CUpdateOSDWindow::HideWindow() {
    WriteLog(LOG_DEBUG, "CUpdateOSDWindow::HideWindow");
    PanelkitHide(m_osdHandle);
}

int32_t CUpdateOSDWindow::SetMessage(const CTextString& text) {
    PanelkitSetMessage(m_osdHandle, text.c_str());
    return 0;
}

void CUpdateOSDWindow::Close() {
    if (m_osdHandle != nullptr) {
        PanelkitClose(m_osdHandle);
        m_osdHandle = nullptr;
    }
}

void CUpdateOSDWindow::OnOSDResult(PanelkitHandle handle, int result) {
    SetResult(handle, result);
}

int32_t COSDMessageWindow::Create() {
    return CreateBox(OSD_BOX_MESSAGE, nullptr);
}

int32_t COSDProgressWindow::Create() {
    return CreateBox(OSD_BOX_PROGRESS, &COSDProgressWindow::OnClick);
}

// Any other control does nothing. The send uses a zero timeout, so the click never waits on the
// queue.
void COSDProgressWindow::OnClick(int controlId) {
    if (controlId != IDC_OSD_CANCEL) {
        return;
    }
    QueueMsg message;
    message.event = MSG_EVE_UI_PROGRESS_CANCEL;
    message.value = controlId;
    CEventQueue::GetInstance().TrySend(message, 0);  // no queue: nothing is sent
}
