// Transport-stream output: the named pipe "\\.\Pipe\vxt_dtv_pipe" on which
// the host reads the switched channel's packets, 188-byte packets back to
// back with no framing.
//
// One outbound pipe of one instance. A pipe-connect thread waits for the
// host; writes reach the host while it is connected and are dropped (0)
// otherwise. When a write fails (the host closed its end) the output lets
// that client go and starts a new pipe-connect thread, and the host
// reconnects to the same name. The system holds at most 48 KiB for the host
// (dvb_ts_out.cpp says why): a write completes once it fits there, so a host
// that stops reading stops the writer once that much waits, and after a
// channel switch at most that much of the old channel still reaches the host.
//
// Threads: writes come from the pipe-feed thread under the pipe filter's
// lock; the output's own lock guards the connected flag and the writes. The
// pipe-connect thread takes it only to set the flag. Close() may come from
// any thread and ends a write that waits for the host.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/named_pipe.h"
#include "platform/thread.h"
#include "utils_mutex.h"

class CDVBTsOutBase {
public:
    virtual ~CDVBTsOutBase() = default;
    virtual int Create(const std::u16string& name) = 0;
    virtual int Close() = 0;
    virtual int Write(const uint8_t* buffer, int length) = 0;
    virtual int Read(uint8_t* buffer, int length) = 0;
};

class CDVBTsOutPipe final : public CDVBTsOutBase {
public:
    CDVBTsOutPipe() = default;
    // Closes the pipe and waits for the pipe-connect thread.
    ~CDVBTsOutPipe() override;

    // Creates the pipe and starts a pipe-connect thread: 0, or -1 when the
    // pipe cannot be created. 0 without doing anything when a pipe exists.
    int Create(const std::u16string& name) override;
    // Lets the client go, closes the pipe for good and waits for the
    // pipe-connect thread to end. 0.
    int Close() override;
    // `length` when the connected host took the bytes; 0 when no host is
    // connected or the write failed (the bytes are lost).
    int Write(const uint8_t* buffer, int length) override;
    // The output cannot be read: -1.
    int Read(uint8_t* buffer, int length) override;

    bool IsConnected();

private:
    void StartConnectThread();  // under m_lock, or before the pipe is shared
    void PipeConnectThread();

    std::unique_ptr<plat::NamedPipeServer> m_pipe;
    plat::ThreadHandle m_connectThread;  // the last one started, under m_lock
    bool m_connected = false;            // under m_lock
    std::atomic<bool> m_closing{false};
    Utils::Mutex m_lock;
};
