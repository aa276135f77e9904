/*
 * A loopback HTTP server with a route table: every GET reaches Dispatch, which records the request
 * and picks a handler by full target, then by path alone, else answers 404. The route table and
 * the request record share mutex_, because handlers run on the server's threads while the test
 * thread adds routes and reads the record. Construction binds an ephemeral port before listening
 * starts on a background thread. Destruction waits for that loop to start, then stops and joins
 * it.
 */
#include "page_server.h"

#include <chrono>

namespace linkprobe_test {

PageServer::PageServer() {
    server_.Get(
        ".*", [this](const httplib::Request& req, httplib::Response& res) { Dispatch(req, res); });
    // The chosen free port becomes port_, which host() and url() use.
    port_ = server_.bind_to_any_port("127.0.0.1");
    // The socket listens from the bind on, so clients may connect at once.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
}

PageServer::~PageServer() {
    // stop() is lost on a server whose loop has not started yet.
    for (int i = 0; i < 500 && !server_.is_running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    server_.stop();
    if (thread_.joinable())
        thread_.join();
}

std::string PageServer::host() const {
    return "127.0.0.1:" + std::to_string(port_);
}

std::string PageServer::url(const std::string& path) const {
    return "http://" + host() + path;
}

void PageServer::Serve(const std::string& target, const std::string& body,
                       const std::string& contentType) {
    // body and contentType are captured by value, so the handler keeps its own copies after Serve
    // returns.
    Handle(target, [body, contentType](const httplib::Request&, httplib::Response& res) {
        res.set_content(body, contentType.c_str());
    });
}

void PageServer::Handle(const std::string& target, Handler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Registering the same target again replaces the earlier handler; routes may be added while
    // the server runs.
    routes_[target] = std::move(handler);
}

void PageServer::Dispatch(const httplib::Request& req, httplib::Response& res) {
    // The handler is copied under the lock and called after it is released, so a slow handler does
    // not block other requests or the test thread.
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        SeenRequest seen;
        seen.target = req.target;
        // Kept apart from userAgent so that an empty header can be told from a missing one.
        seen.hasUserAgent = req.has_header("User-Agent");
        seen.userAgent = req.get_header_value("User-Agent");
        seen.referer = req.get_header_value("Referer");
        seen.acceptEncoding = req.get_header_value("Accept-Encoding");
        seen_.push_back(seen);
        // For "/page?id=3" the exact target is tried first, then "/page".
        auto it = routes_.find(req.target);
        if (it == routes_.end())
            it = routes_.find(req.path);
        if (it != routes_.end())
            handler = it->second;
    }
    if (handler) {
        handler(req, res);
    } else {
        res.status = 404;
        res.set_content("not here", "text/plain");
    }
}

// Returns a copy, so callers iterate without holding the lock.
std::vector<SeenRequest> PageServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
}

std::vector<std::string> PageServer::targets() const {
    std::vector<std::string> out;
    for (const SeenRequest& r : requests())
        out.push_back(r.target);
    return out;
}

// Counts exact target matches, query included.
size_t PageServer::CountRequests(const std::string& target) const {
    size_t count = 0;
    for (const SeenRequest& r : requests())
        count += r.target == target ? 1 : 0;
    return count;
}

}  // namespace linkprobe_test
