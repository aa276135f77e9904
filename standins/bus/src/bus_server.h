// The socket through which the modules of this process are reached from
// the user's other processes: one thread accepts (refusing peers of
// another user), one thread per connection reads frames and answers each
// through the handler before it reads the next.
#pragma once

#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>

#include "bus_wire.h"

class BusServer {
public:
    struct Handler {
        // Handles a Send or Post frame and fills the answer.
        std::function<void(const Frame& request, Frame* answer)> handle;
        // A line about a refused peer.
        std::function<void(const std::string& line)> event;
    };

    explicit BusServer(Handler handler) : m_handler(std::move(handler)) {}
    ~BusServer();
    BusServer(const BusServer&) = delete;
    BusServer& operator=(const BusServer&) = delete;

    // Binds `path` and starts accepting; false when it cannot.
    bool Start(const std::string& path);

private:
    struct Connection {
        int fd = -1;
        std::thread thread;
        bool done = false;
    };

    void AcceptLoop();
    void Serve(Connection* connection);
    void ReapDone();

    Handler m_handler;
    std::string m_path;
    int m_listenFd = -1;
    int m_wake[2] = {-1, -1};
    std::thread m_acceptThread;
    std::mutex m_mutex;
    bool m_stopping = false;
    std::list<Connection> m_connections;
};
