// Stand-in for the update server and the feedback server in tests, benchmarks
// and the demo: an HTTP (or HTTPS) server on 127.0.0.1 with an ephemeral port.
//
// It serves the files of one folder by their path, answers "version.php" from
// "version-<type>.xml" in that folder when the query names a type, takes any
// POST (feedback reports) with an empty 200 answer, and keeps a log of every
// request. Tests script the replies of a path: a status with a body, a reply
// that stalls after some bytes, or a connection dropped after some bytes.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace standin {

// One scripted reply. The default is the normal answer: the file under the
// served folder (404 when it is missing).
struct Reply {
    int status = 200;
    // The body to send; empty optional = the served file.
    std::optional<std::string> body;
    // Bytes sent before the server holds the connection without sending
    // anything more, until ReleaseStalls() or Stop(); then it drops it.
    std::optional<uint64_t> stallAfter;
    // Bytes sent before the server drops the connection.
    std::optional<uint64_t> dropAfter;
    // Real time waited before the answer starts.
    std::chrono::milliseconds delay{0};
    // Sent in chunks, without a Content-Length (a body is needed).
    bool chunked = false;

    static Reply Status(int status, std::string body = {});
    static Reply Content(std::string body);
    static Reply Chunked(std::string body);
    // Without a body these send the served file.
    static Reply StallAfter(uint64_t bytes, std::optional<std::string> body = std::nullopt);
    static Reply DropAfter(uint64_t bytes, std::optional<std::string> body = std::nullopt);
};

struct RequestRecord {
    std::string method;
    std::string path;    // decoded path, with its leading "/"
    std::string target;  // as sent: path and query, still escaped
    std::string query;   // the raw text after "?", empty when none
    std::string body;
    std::string userAgent;
};

struct ServerOptions {
    // Folder whose files are served; empty serves nothing but scripts.
    std::string root;
    // PEM certificate and key: when both are set the server speaks HTTPS.
    std::string certFile;
    std::string keyFile;
    // Bytes per block when a file or body is sent.
    size_t blockSize = 64 * 1024;
    // Longest real time a stall holds a connection before it drops it.
    std::chrono::seconds stallLimit{120};
};

class UpdateServer {
public:
    explicit UpdateServer(ServerOptions options);
    ~UpdateServer();
    UpdateServer(const UpdateServer&) = delete;
    UpdateServer& operator=(const UpdateServer&) = delete;

    // Binds 127.0.0.1 on a free port and serves on its own threads.
    bool Start();
    // Releases stalls, stops serving and waits for the server threads.
    void Stop();

    int Port() const;
    // "http://127.0.0.1:PORT/" (or https), ending in "/".
    std::string BaseUrl() const;

    // Replies for requests to `path` (decoded, with or without the leading
    // "/"), used one per request in order; later requests get the normal
    // answer again.
    void Script(const std::string& path, std::vector<Reply> replies);
    // Lets every stalled reply go on (it then drops its connection).
    void ReleaseStalls();

    std::vector<RequestRecord> Requests() const;
    // Requests whose decoded path is `path` (leading "/" optional).
    std::vector<RequestRecord> RequestsFor(const std::string& path) const;
    // Waits (real time) until at least `count` requests were logged.
    bool WaitForRequests(size_t count, std::chrono::milliseconds timeout) const;
    // Number of replies that are stalled right now.
    size_t StalledCount() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Writes a self-signed certificate for 127.0.0.1 and its private key (PEM),
// for HTTPS tests; the certificate doubles as the trusted CA file.
bool WriteSelfSignedCertificate(const std::string& certFile, const std::string& keyFile);

}  // namespace standin
