// Named pipes "\\.\pipe\NAME" between the processes of one user, in byte
// mode, over Unix stream sockets.
//
// A name (compared ignoring case) is one socket file in the per-user runtime
// folder (0700). One server object serves a name: it waits for a client,
// talks to it, disconnects it and waits for the next; clients that connect
// meanwhile queue until it gets to them, as many as the server has
// instances. A server of one instance takes one client at a time: while it
// is connected, a second client is refused (Busy once its time-out has
// passed), and the server listens again when it disconnects. While a server
// lives, its name cannot be created again, by this process or another; the
// socket file a dead server left behind is taken over by the next one. Both
// ends check that the peer runs as the same user, on every connection.
//
// Threads: each object is used by one thread at a time, except Close(),
// which any thread may call to end the waits of the one using it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

enum class PipeStatus {
    Ok,
    BadName,       // not of the form \\.\pipe\NAME
    NameInUse,     // a live server holds the name
    NotFound,      // no server for the name
    Busy,          // the server did not take the connection in time
    NotConnected,  // the server has no client
    Closed,        // the object was closed, or the peer's end went away
    AccessDenied,  // the peer runs as another user, or a file may not be used
    Failed,        // any other error of the system
};

// Which way data flows, from the server's side, with the Windows values.
enum class PipeAccess : uint32_t {
    Inbound = 1,   // clients write, the server reads
    Outbound = 2,  // the server writes, clients read
    Duplex = 3,
};

inline constexpr uint32_t kPipeUnlimitedInstances = 255;

struct PipeServerOptions {
    PipeAccess access = PipeAccess::Duplex;
    // Clients that may wait for the server at once (1 to 255). The server
    // itself talks to one client at a time.
    uint32_t maxInstances = 1;
    // Bytes a write may leave with the system for a client that has not read
    // them yet (outbound and duplex servers). 0 asks for the smallest buffer
    // the system gives, a few KiB: a write then completes once its bytes
    // fit there, not only when the client has read them, as on Windows.
    uint32_t outBufferSize = 0;
    // Kept for callers; the system's own buffer is used.
    uint32_t inBufferSize = 0;
    // The time-out a client's connect uses when it asks for the default.
    uint32_t defaultTimeoutMs = 50;
};

// The socket file of a pipe name, or nullopt when the text is not a pipe
// name ("\\.\pipe\" in any case, then a name of 1 to 256 characters). Names
// are in the ANSI code page.
std::optional<std::string> PipeSocketPath(std::string_view pipeName);

class NamedPipeServer {
public:
    // Creates the server of a name; nullptr with the reason in *status.
    static std::unique_ptr<NamedPipeServer> Create(std::string_view pipeName,
                                                   const PipeServerOptions& options,
                                                   PipeStatus* status = nullptr);
    ~NamedPipeServer();
    NamedPipeServer(const NamedPipeServer&) = delete;
    NamedPipeServer& operator=(const NamedPipeServer&) = delete;

    // Waits for the next client of the same user (others are turned away) and
    // takes it. Ok also when a client was already waiting, or is connected.
    // Closed once Close() was called.
    PipeStatus WaitForClient();
    // Bytes the connected client has written and nobody read yet;
    // NotConnected while no client is connected.
    PipeStatus Peek(size_t* available);
    // Reads once: waits for the client's bytes and takes what is there, at
    // most `size` bytes. A client that closed its end before sending anything
    // reads as Ok with 0 bytes and IsPeerGone() true.
    PipeStatus Read(void* buffer, size_t size, size_t* bytesRead);
    // Writes all bytes to the connected client; blocks while the client's
    // buffer is full. Closed when the client has gone (never a signal).
    PipeStatus Write(const void* data, size_t size);
    // Lets the connected client go (its unread bytes are dropped); a server
    // of one instance takes new clients again from here on.
    PipeStatus Disconnect();
    bool IsConnected() const;
    // True when the connected client has closed its end and nothing is left
    // to read.
    bool IsPeerGone() const;

    // Ends the server: waits of another thread return Closed, the name is
    // free again. Also done by the destructor.
    void Close();

private:
    struct State;
    explicit NamedPipeServer(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

class NamedPipeClient {
public:
    // Use the time-out the server gave as its default.
    static constexpr uint32_t kDefaultTimeout = 0;

    // Connects to the server of a name, waiting at most `timeoutMs` (platform
    // clock) while it is busy (its queue is full, or its one instance is
    // connected): Busy then. NotFound at once when no server holds the name.
    // `access` is what the client means to do: Inbound to write, Outbound to
    // read, Duplex for both. nullptr with the reason in *status.
    static std::unique_ptr<NamedPipeClient> Connect(std::string_view pipeName, uint32_t timeoutMs,
                                                    PipeAccess access = PipeAccess::Inbound,
                                                    PipeStatus* status = nullptr);
    ~NamedPipeClient();
    NamedPipeClient(const NamedPipeClient&) = delete;
    NamedPipeClient& operator=(const NamedPipeClient&) = delete;

    // Writes all bytes in one piece, so one read of the server sees them
    // together.
    PipeStatus Write(const void* data, size_t size);
    // Reads once, as the server's Read does: Ok with 0 bytes and IsPeerGone()
    // true once the server has let this client go and nothing is left.
    PipeStatus Read(void* buffer, size_t size, size_t* bytesRead);
    bool IsPeerGone() const;
    // Closes this end; also done by the destructor. Any thread may call it
    // to end a Read of another.
    void Close();

private:
    struct State;
    explicit NamedPipeClient(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace plat
