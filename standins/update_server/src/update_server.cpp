#include "update_server/update_server.h"

#include <httplib.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

namespace standin {
namespace {

// Script keys and record lookups both pass through this, so "a.xml" and "/a.xml" name the same
// path.
std::string WithLeadingSlash(const std::string& path) {
    return !path.empty() && path[0] == '/' ? path : "/" + path;
}

// Returns true when any segment, split on '/' or '\\', is exactly "..". For "/a/../b" the segments
// are "", "a", "..", "b". When end reaches size, start becomes size + 1 and the loop ends.
bool HasParentStep(const std::string& path) {
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos) {
            end = path.size();
        }
        // The length check keeps names such as "..." or "..x" from counting as a parent step.
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// The bytes of one answer: a text held in memory or a file read block by block.
struct BodySource {
    // text is used when filePath is empty. size is the byte count of whichever source is used.
    std::string text;
    std::string filePath;
    uint64_t size = 0;
};

}  // namespace

Reply Reply::Status(int status, std::string body) {
    Reply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

Reply Reply::Content(std::string body) {
    Reply reply;
    reply.body = std::move(body);
    return reply;
}

Reply Reply::Chunked(std::string body) {
    Reply reply;
    reply.body = std::move(body);
    reply.chunked = true;
    return reply;
}

// A stall or drop reply with no body still takes its bytes from the file lookup in Answer.
Reply Reply::StallAfter(uint64_t bytes, std::optional<std::string> body) {
    Reply reply;
    reply.stallAfter = bytes;
    reply.body = std::move(body);
    return reply;
}

Reply Reply::DropAfter(uint64_t bytes, std::optional<std::string> body) {
    Reply reply;
    reply.dropAfter = bytes;
    reply.body = std::move(body);
    return reply;
}

struct UpdateServer::State {
    ServerOptions options;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = -1;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::map<std::string, std::deque<Reply>> scripts;
    std::vector<RequestRecord> requests;
    // ReleaseStalls increments this. Each Stall captures the value and wakes when it changes, so a
    // release only frees stalls that were already waiting.
    uint64_t releaseGeneration = 0;
    // Number of replies waiting in Stall right now; StalledCount reads it.
    size_t stalled = 0;
    bool stopping = false;

    // Copies the request fields before taking the lock. The query is the text after the first '?'
    // in the raw target. The notify wakes WaitForRequests.
    void Record(const httplib::Request& req) {
        RequestRecord record;
        record.method = req.method;
        record.path = req.path;
        record.target = req.target;
        const size_t question = req.target.find('?');
        if (question != std::string::npos) {
            record.query = req.target.substr(question + 1);
        }
        record.body = req.body;
        record.userAgent = req.get_header_value("User-Agent");
        std::lock_guard<std::mutex> lock(mutex);
        requests.push_back(std::move(record));
        changed.notify_all();
    }

    // Pops the front of the path's queue. With no queue, or an empty one, it returns a
    // default-built Reply.
    Reply NextReply(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = scripts.find(path);
        if (it == scripts.end() || it->second.empty()) {
            return Reply{};
        }
        Reply reply = std::move(it->second.front());
        it->second.pop_front();
        return reply;
    }

    // The served file for a GET of `path`, or an empty text when none.
    std::string FileFor(const httplib::Request& req) const {
        // An empty root, or any ".." segment in the path, means no file is served.
        if (options.root.empty() || HasParentStep(req.path)) {
            return {};
        }
        namespace stdfs = std::filesystem;
        // "/version.php?type=X" is served from root/version-X.xml when that file exists; otherwise
        // it falls through to root/version.php.
        if (req.path == "/version.php" && req.has_param("type")) {
            const stdfs::path byType =
                stdfs::path(options.root) / ("version-" + req.get_param_value("type") + ".xml");
            std::error_code ec;
            if (stdfs::is_regular_file(byType, ec)) {
                return byType.string();
            }
        }
        // substr(1) drops the leading slash. An absolute right-hand side would make path's
        // operator/ replace root instead of joining under it.
        const stdfs::path file = stdfs::path(options.root) / req.path.substr(1);
        std::error_code ec;
        // The error_code overload makes a missing or unreadable entry give false instead of
        // throwing.
        return stdfs::is_regular_file(file, ec) ? file.string() : std::string();
    }

    // Holds a stalled reply until it is released, the server stops or the
    // stall limit passes.
    void Stall() {
        // The generation is read under the same lock the wait uses, so only a ReleaseStalls that
        // comes after this point ends the wait. The wait also ends when Stop sets stopping, or
        // after stallLimit.
        std::unique_lock<std::mutex> lock(mutex);
        const uint64_t generation = releaseGeneration;
        ++stalled;
        changed.notify_all();
        changed.wait_for(lock, options.stallLimit,
                         [&] { return stopping || releaseGeneration != generation; });
        --stalled;
    }

    void Answer(const httplib::Request& req, httplib::Response& res, Reply reply) {
        // The wait runs on the handler thread before any header is sent.
        if (reply.delay.count() > 0) {
            std::this_thread::sleep_for(reply.delay);
        }
        auto source = std::make_shared<BodySource>();
        if (reply.body) {
            // The body is copied into the shared source because the provider lambdas run after
            // Answer has returned.
            source->text = *reply.body;
            source->size = source->text.size();
        } else {
            source->filePath = FileFor(req);
            if (source->filePath.empty()) {
                res.status = 404;
                res.set_content("not found", "text/plain");
                return;
            }
            std::error_code ec;
            source->size = std::filesystem::file_size(source->filePath, ec);
        }
        res.status = reply.status;
        // An empty body with no stall or drop point is sent as plain empty content.
        if (source->size == 0 && !reply.stallAfter && !reply.dropAfter) {
            res.set_content("", "application/octet-stream");
            return;
        }
        if (reply.chunked && !source->filePath.empty()) {
            res.status = 500;  // only scripted bodies are sent in chunks
            return;
        }
        // Each call writes up to blockSize bytes from offset. A 10000-byte body with block 4096
        // goes out as 4096, 4096 and 1808 bytes, then done. stallAfter and dropAfter are not
        // applied on this path.
        if (reply.chunked) {
            const size_t block = options.blockSize;
            res.set_chunked_content_provider(
                "application/octet-stream",
                [source, block](size_t offset, httplib::DataSink& sink) {
                    if (offset >= source->size) {
                        sink.done();
                        return true;
                    }
                    const size_t count = std::min<size_t>(block, source->size - offset);
                    return sink.write(source->text.data() + offset, count);
                });
            return;
        }
        // A shared_ptr keeps the open file alive while copies of the provider hold it; the deleter
        // closes it.
        std::shared_ptr<FILE> file;
        if (!source->filePath.empty()) {
            file.reset(std::fopen(source->filePath.c_str(), "rb"), [](FILE* f) {
                if (f != nullptr) {
                    std::fclose(f);
                }
            });
            if (!file) {
                res.status = 500;
                return;
            }
        }
        const size_t block = options.blockSize;
        res.set_content_provider(
            source->size, "application/octet-stream",
            [this, source, file, reply, block](size_t offset, size_t length,
                                               httplib::DataSink& sink) {
                // Each call sends at most one block, cut at the stall or drop point. With
                // stallAfter 5000 and a block of 4096, the call at offset 0 sends 4096 bytes, the
                // call at 4096 sends 904, and the call at 5000 stalls.
                uint64_t limit = offset + std::min<uint64_t>(length, block);
                // Reaching the stall point holds this handler thread in Stall. Returning false
                // afterwards ends the response without the remaining bytes.
                if (reply.stallAfter && offset >= *reply.stallAfter) {
                    Stall();
                    return false;  // drop the connection after the stall
                }
                if (reply.dropAfter && offset >= *reply.dropAfter) {
                    return false;
                }
                if (reply.stallAfter) {
                    limit = std::min<uint64_t>(limit, *reply.stallAfter);
                }
                if (reply.dropAfter) {
                    limit = std::min<uint64_t>(limit, *reply.dropAfter);
                }
                const size_t count = static_cast<size_t>(limit - offset);
                if (count == 0) {
                    return true;
                }
                if (file) {
                    std::string buffer(count, '\0');
                    // Each call seeks to offset, so a read doesn't depend on where the previous
                    // call left the file. A short read ends the response.
                    if (std::fseek(file.get(), static_cast<long>(offset), SEEK_SET) != 0 ||
                        std::fread(buffer.data(), 1, count, file.get()) != count) {
                        return false;
                    }
                    return sink.write(buffer.data(), count);
                }
                return sink.write(source->text.data() + offset, count);
            });
    }
};

// The handler lambdas capture this and reach State through state_.
UpdateServer::UpdateServer(ServerOptions options) : state_(std::make_unique<State>()) {
    state_->options = std::move(options);
}

// Stop joins the listen thread before State is destroyed, because the handlers use State.
UpdateServer::~UpdateServer() {
    Stop();
}

bool UpdateServer::Start() {
    State& s = *state_;
    // A second Start does not restart the server; it reports whether the first Start bound a port.
    if (s.server) {
        return s.port > 0;
    }
    // TLS is used only when both the cert and key files are set. is_valid is false when the server
    // cannot be set up, for example when those files fail to load.
    if (!s.options.certFile.empty() && !s.options.keyFile.empty()) {
        s.server = std::make_unique<httplib::SSLServer>(s.options.certFile.c_str(),
                                                        s.options.keyFile.c_str());
    } else {
        s.server = std::make_unique<httplib::Server>();
    }
    if (!s.server->is_valid()) {
        return false;
    }
    s.server->set_tcp_nodelay(true);  // headers and body go out as separate writes
    // High keep-alive limits let one client connection carry many requests.
    s.server->set_keep_alive_max_count(1000000);
    s.server->set_keep_alive_timeout(30);
    // ".*" routes every path. The request is recorded before it is answered, so WaitForRequests
    // sees it even when its reply stalls or drops.
    s.server->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        state_->Record(req);
        state_->Answer(req, res, state_->NextReply(req.path));
    });
    s.server->Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
        state_->Record(req);
        Reply reply = state_->NextReply(req.path);
        // A scripted stall or drop without a body still goes to the file lookup.
        if (!reply.body && !reply.stallAfter && !reply.dropAfter) {
            reply.body = std::string();  // feedback reports get an empty answer
        }
        state_->Answer(req, res, std::move(reply));
    });
    // bind_to_any_port picks a free port; Port and BaseUrl report it.
    s.port = s.server->bind_to_any_port("127.0.0.1");
    if (s.port <= 0) {
        return false;
    }
    // The thread holds the raw server pointer, which stays valid until Stop resets it after the
    // join.
    s.thread = std::thread([server = s.server.get()] { server->listen_after_bind(); });
    // A stop before the loop runs would be missed by the server, so wait for it.
    for (int i = 0; i < 5000 && !s.server->is_running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return s.server->is_running();
}

// stopping is set and announced before stop(), so a stalled handler ends at once instead of
// waiting out stallLimit.
void UpdateServer::Stop() {
    State& s = *state_;
    if (!s.server) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.stopping = true;
        s.changed.notify_all();
    }
    s.server->stop();
    if (s.thread.joinable()) {
        s.thread.join();
    }
    // Resetting the server lets a later Start build a new one.
    s.server.reset();
}

int UpdateServer::Port() const {
    return state_->port;
}

std::string UpdateServer::BaseUrl() const {
    const bool tls = !state_->options.certFile.empty() && !state_->options.keyFile.empty();
    return std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(state_->port) +
           "/";
}

// Replies are appended, so several Script calls on one path queue up in call order; each request
// pops one.
void UpdateServer::Script(const std::string& path, std::vector<Reply> replies) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    auto& queue = state_->scripts[WithLeadingSlash(path)];
    for (Reply& reply : replies) {
        queue.push_back(std::move(reply));
    }
}

// Frees each stall waiting now. Stalls that begin after this call wait for the next release.
void UpdateServer::ReleaseStalls() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    ++state_->releaseGeneration;
    state_->changed.notify_all();
}

// Returns a copy, so callers read the records without holding the lock.
std::vector<RequestRecord> UpdateServer::Requests() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->requests;
}

// Matches on record.path, which holds the request path without the query string.
std::vector<RequestRecord> UpdateServer::RequestsFor(const std::string& path) const {
    const std::string wanted = WithLeadingSlash(path);
    std::vector<RequestRecord> found;
    for (RequestRecord& record : Requests()) {
        if (record.path == wanted) {
            found.push_back(std::move(record));
        }
    }
    return found;
}

// count is the total number of requests since start, not a count of new ones. Returns false if the
// timeout passes first.
bool UpdateServer::WaitForRequests(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(state_->mutex);
    return state_->changed.wait_for(lock, timeout,
                                    [&] { return state_->requests.size() >= count; });
}

size_t UpdateServer::StalledCount() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->stalled;
}

}  // namespace standin
