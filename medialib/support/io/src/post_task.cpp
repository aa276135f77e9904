// The statistics sender: the request threads and the collector that frees
// them.
#include "mls/io/post_task.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

#include "mls/io/web_request.h"
#include "platform/clock.h"
#include "platform/http_request.h"
#include "platform/multibyte.h"
#include "platform/ui/message.h"

namespace {

namespace ui = plat::ui;

// A request whose body has ended still reports and closes its handle; this
// waits for that without being a kill point, so destructors may call it.
void WaitUntilEnded(CThreadObject* request) {
    while (request->IsThreadRunning()) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

}  // namespace

CPostTask::CPostThread::CPostThread(CPostTask* owner) : m_pOwner(owner) {}

uint32_t CPostTask::CPostThread::ThreadWorkFunc() {
    try {
        plat::http::SendRequest(MakeWebRequest(plat::http::Method::Post, m_strHost, m_strPath));
    } catch (const std::exception&) {
        // Nothing of a failed request is reported.
    }
    CCritSectionLock lock(&m_EndLock);
    m_bBodyDone = TRUE;
    if (m_bOrphaned) {
        m_bAutoDelete = TRUE;  // the owner is gone: the thread frees the request
    }
    return 0;
}

void CPostTask::CPostThread::OnThreadExit() {
    ui::PostThreadMessage(m_dwOwnerThreadId, kRequestEndedMessage,
                          reinterpret_cast<ui::WParam>(this), 0);
}

CPostTask::CPostTask() = default;

CPostTask::~CPostTask() {
    CCritSectionLock lock(&m_Lock);
    for (CPostThread* request : m_vecThreads) {
        bool finished = false;
        {
            CCritSectionLock end(&request->m_EndLock);
            finished = request->m_bBodyDone || !request->IsThreadRunning();
            request->m_bOrphaned = finished ? FALSE : TRUE;
        }
        if (finished) {
            WaitUntilEnded(request);
            delete request;
        }
    }
    m_vecThreads.clear();
}

void CPostTask::Post(const char16_t* host, const char16_t* path) {
    PostRequest(new (std::nothrow) CPostThread(this), host, path);
}

void CPostTask::PostRequest(CPostThread* request, const char16_t* host, const char16_t* path) {
    if (request == nullptr) {
        return;
    }
    CCritSectionLock lock(&m_Lock);
    try {
        request->m_strHost = host != nullptr ? host : u"";
        request->m_strPath = path != nullptr ? path : u"";
        m_vecThreads.push_back(request);
    } catch (const std::bad_alloc&) {
        delete request;
        return;
    }
    request->m_dwOwnerThreadId = GetThreadId();
    request->StartThread(nullptr);
}

uint32_t CPostTask::ThreadWorkFunc() {
    while (!IsExitRequested()) {
        ui::Msg msg;
        ui::GetMessage(&msg);
        // Every report that came meanwhile is taken before the pause, so
        // requests are freed as fast as they end.
        do {
            if (msg.message == kRequestEndedMessage) {
                FreeRequest(reinterpret_cast<CPostThread*>(msg.wParam));
            }
        } while (ui::PeekMessage(&msg, ui::kNoWindow, 0, 0, ui::PM_REMOVE));
        plat::Sleep(10);
    }
    return 0;
}

void CPostTask::FreeRequest(CPostThread* request) {
    {
        CCritSectionLock lock(&m_Lock);
        const auto it = std::find(m_vecThreads.begin(), m_vecThreads.end(), request);
        if (it == m_vecThreads.end()) {
            return;
        }
        m_vecThreads.erase(it);
    }
    // Outside the lock, so Post() does not wait for it; not a kill point,
    // so the request cannot be lost between the list and the delete.
    WaitUntilEnded(request);
    delete request;
}
