// The monitor's pipe server: the host writes one short text per connection
// to "\\.\pipe\mornitor" (quit, restart, reset, end the monitor after it,
// keep or release the foreground, a stop list for the hot key, feedback
// settings), and the server turns each into a change of the monitor's state
// or a message posted to its main window.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "common/text_string.h"
#include "platform/named_pipe.h"

class MornitorWin;

class MornitorPipeServerWin {
public:
    // The largest message; a longer one is cut to it.
    static constexpr size_t kMessageSize = 1024;

    explicit MornitorPipeServerWin(MornitorWin& owner);
    ~MornitorPipeServerWin();
    MornitorPipeServerWin(const MornitorPipeServerWin&) = delete;
    MornitorPipeServerWin& operator=(const MornitorPipeServerWin&) = delete;

    // Reads the hot-key setting from "path.ini" in `appFolder` (UTF-8),
    // creates the pipe and starts the server. False when the pipe cannot be
    // created.
    bool StartPipe(const CTextString& appFolder);
    // Starts the server thread while no client is connected yet.
    void Start();
    // The server thread: one client after another until a wait fails.
    void Serve();
    // Acts on one message.
    void OnMessage(const CTextString& text);
    // Ends the server thread and frees the pipe's name.
    void Stop();

    // The last stop list received.
    CTextString GetPendingList() const;

private:
    void SetPendingList(const CTextString& list);

    MornitorWin& m_owner;
    std::unique_ptr<plat::NamedPipeServer> m_pipe;
    std::thread m_thread;
    char m_buffer[kMessageSize + 1] = {};
    mutable std::mutex m_pendingLock;
    CTextString m_pendingList;
    size_t m_bytesRead = 0;
};
