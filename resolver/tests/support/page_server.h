// A stand-in for the video sites: an HTTP server on 127.0.0.1 with an
// ephemeral port that serves canned pages and records every request.
#pragma once

#include <httplib.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace linkprobe_test {

struct SeenRequest {
    std::string target;  // path and query as sent
    std::string userAgent;
    std::string referer;
    std::string acceptEncoding;
    bool hasUserAgent = false;
};

class PageServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    PageServer();
    ~PageServer();
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    int port() const { return port_; }
    // "127.0.0.1:PORT"
    std::string host() const;
    // "http://127.0.0.1:PORT" followed by `path`.
    std::string url(const std::string& path) const;

    // Serves `body` for a request whose target (path and query) equals
    // `target`, or whose path equals it when no target matches.
    void Serve(const std::string& target, const std::string& body,
               const std::string& contentType = "text/html");
    void Handle(const std::string& target, Handler handler);

    std::vector<SeenRequest> requests() const;
    std::vector<std::string> targets() const;
    size_t CountRequests(const std::string& target) const;

private:
    void Dispatch(const httplib::Request& req, httplib::Response& res);

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::map<std::string, Handler> routes_;
    std::vector<SeenRequest> seen_;
};

}  // namespace linkprobe_test
