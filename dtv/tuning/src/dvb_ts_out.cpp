#include "dvb_ts_out.h"

#include "platform/clock.h"
#include "platform/codepage.h"

namespace {

// The system keeps twice what it is asked for, counting its own bookkeeping,
// and lets one more piece of a write in: asking for 16 KiB lets at most
// 48 KiB of packets wait for a host that does not read (about 30 KiB in
// writes of 20 packets, 8 KiB in writes of one).
constexpr uint32_t kPipeBufferBytes = 16 * 1024;

}  // namespace

CDVBTsOutPipe::~CDVBTsOutPipe() {
    Close();
}

int CDVBTsOutPipe::Create(const std::u16string& name) {
    if (m_pipe) {
        return 0;
    }
    plat::PipeServerOptions options;
    options.access = plat::PipeAccess::Outbound;
    options.maxInstances = 1;
    options.outBufferSize = kPipeBufferBytes;
    options.inBufferSize = 0;
    options.defaultTimeoutMs = 1000;
    m_pipe = plat::NamedPipeServer::Create(plat::Utf16ToAnsi(name), options);
    if (!m_pipe) {
        return -1;
    }
    Utils::Guard guard(m_lock);
    StartConnectThread();
    return 0;
}

void CDVBTsOutPipe::StartConnectThread() {
    plat::CloseThreadHandle(m_connectThread);  // that thread has ended
    plat::ThreadOptions options;
    options.debugName = "dtv-connect";
    m_connectThread = plat::CreateThread(
                          [this] {
                              PipeConnectThread();
                              return 0u;
                          },
                          options)
                          .handle;
}

void CDVBTsOutPipe::PipeConnectThread() {
    // Also Ok when the host connected before the wait began.
    if (m_pipe->WaitForClient() == plat::PipeStatus::Ok) {
        Utils::Guard guard(m_lock);
        m_connected = true;
    }
}

int CDVBTsOutPipe::Write(const uint8_t* buffer, int length) {
    Utils::Guard guard(m_lock);
    if (!m_connected || length < 0) {
        return 0;
    }
    if (m_pipe->Write(buffer, static_cast<size_t>(length)) == plat::PipeStatus::Ok) {
        return length;
    }
    // The host has gone: wait for the next one. The bytes are lost.
    m_connected = false;
    m_pipe->Disconnect();
    if (!m_closing) {
        StartConnectThread();
    }
    return 0;
}

int CDVBTsOutPipe::Read(uint8_t*, int) {
    return -1;
}

bool CDVBTsOutPipe::IsConnected() {
    Utils::Guard guard(m_lock);
    return m_connected;
}

int CDVBTsOutPipe::Close() {
    if (!m_pipe) {
        return 0;
    }
    m_closing = true;
    // First end the waits (a write holds the lock while it waits for the
    // host), then settle the state under the lock.
    m_pipe->Close();
    plat::ThreadHandle connectThread;
    {
        Utils::Guard guard(m_lock);
        m_connected = false;
        connectThread = m_connectThread;
        m_connectThread = {};
    }
    plat::WaitForThread(connectThread, plat::kInfinite);
    plat::CloseThreadHandle(connectThread);
    return 0;
}
