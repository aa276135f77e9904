// The HTTP request over libcurl's multi interface: one easy handle per call,
// driven by a loop whose wait a kill wakes (curl_multi_wakeup), so a
// terminated thread leaves a stalled transfer at once.
#include "platform/http_request.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/environment_number.h"
#include "platform/kill_point.h"

namespace plat::http {
namespace {

// Set by SetDefaultPortOverride. Zero means no override, and DefaultPort then falls back to the
// environment or to 80.
std::atomic<uint16_t> g_portOverride{0};

// The longest single wait of the loop; a kill ends it sooner. With a cancel
// hook the loop asks it this often.
constexpr int kPollMs = 1000;
constexpr int kCancelPollMs = 50;

void StartCurl() {
    static std::once_flag once;
    // curl_global_init runs once per process, whichever thread sends the first request.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool IsControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    // True for the C0 control bytes and DEL.
    return byte < 0x20 || byte == 0x7F;
}

bool HasControl(std::string_view text) {
    return std::any_of(text.begin(), text.end(), IsControl);
}

bool HasControlOtherThanTab(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return c != '\t' && IsControl(c); });
}

bool IsAcceptable(const RequestOptions& options) {
    // The host and target refuse every control byte. The agent and header lines may hold a tab,
    // but a CR or LF in them is refused, so no value can start an extra header line.
    if (options.host.empty() || HasControl(options.host) || HasControl(options.target) ||
        HasControlOtherThanTab(options.agent)) {
        return false;
    }
    return std::none_of(options.headerLines.begin(), options.headerLines.end(),
                        [](const std::string& line) { return HasControlOtherThanTab(line); });
}

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// "http://host:port/", or empty when the URL parser refuses the host.
std::string BaseUrl(const std::string& host, uint16_t port) {
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    const std::string portText = std::to_string(port);
    if (!url || curl_url_set(url.get(), CURLUPART_SCHEME, "http", 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_HOST, host.c_str(), 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_PORT, portText.c_str(), 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_PATH, "/", 0) != CURLUE_OK) {
        return {};
    }
    char* text = nullptr;
    if (curl_url_get(url.get(), CURLUPART_URL, &text, 0) != CURLUE_OK) {
        return {};
    }
    std::string result(text);
    // curl_url_get allocates the text; it is copied and then released with curl_free.
    curl_free(text);
    return result;
}

// Claims every byte, so the reply body of a POST is thrown away without ending the transfer.
size_t DropBody(char*, size_t size, size_t count, void*) {
    return size * count;
}

struct BodySink {
    std::string* body;
    size_t limit;
    bool overflow = false;
};

// Keeps the body up to its bound; answering fewer bytes than given ends the
// transfer.
size_t KeepBody(char* data, size_t size, size_t count, void* context) {
    auto* sink = static_cast<BodySink*>(context);
    const size_t bytes = size * count;
    // The body never grows past the limit, so the subtraction cannot wrap. For example, with limit
    // 10, a body of 8 bytes and a chunk of 3, the test is 3 > 2, so the chunk is refused and the
    // transfer ends with a write error.
    if (bytes > sink->limit - sink->body->size()) {
        sink->overflow = true;
        return 0;
    }
    sink->body->append(data, bytes);
    return bytes;
}

// A multi handle holding one easy handle; removed and freed together, also
// when a kill unwinds the transfer.
class Transfer {
public:
    // added_ is true only when the multi handle exists and the easy handle joined it. Run and the
    // destructor both test it.
    explicit Transfer(CURL* easy) : easy_(easy), multi_(curl_multi_init()) {
        if (multi_ != nullptr && curl_multi_add_handle(multi_, easy_) == CURLM_OK) {
            added_ = true;
        }
    }
    ~Transfer() {
        if (added_) {
            curl_multi_remove_handle(multi_, easy_);
        }
        if (multi_ != nullptr) {
            curl_multi_cleanup(multi_);
        }
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // Runs the transfer to its end; a kill of the calling thread throws from
    // here (or parks a suspended thread) with the connection still open,
    // which the destructor then closes.
    CURLcode Run(const std::function<bool()>& cancel) {
        if (!added_) {
            return CURLE_FAILED_INIT;
        }
        CURLM* multi = multi_;
        // While this object lives, a kill can wake the multi handle out of curl_multi_poll, so the
        // next KillPoint sees the kill without waiting out the poll.
        const KillPointWake wake([multi] { curl_multi_wakeup(multi); });
        int running = 1;
        while (true) {
            // Checked at the top of each round, before any further work on the transfer.
            KillPoint();
            if (curl_multi_perform(multi_, &running) != CURLM_OK) {
                return CURLE_FAILED_INIT;
            }
            if (running == 0) {
                break;
            }
            // The cancel hook is asked only while the transfer is still running. Setting cancelled
            // makes SendRequest report Cancelled whatever code comes back.
            if (cancel && cancel()) {
                cancelled = true;
                return CURLE_ABORTED_BY_CALLBACK;
            }
            if (curl_multi_poll(multi_, nullptr, 0, cancel ? kCancelPollMs : kPollMs, nullptr) !=
                CURLM_OK) {
                return CURLE_FAILED_INIT;
            }
        }
        int left = 0;
        // Reads the queued completion messages and takes the result for this easy handle.
        while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy_) {
                return message->data.result;
            }
        }
        return CURLE_FAILED_INIT;
    }

    bool cancelled = false;

private:
    CURL* easy_;
    CURLM* multi_;
    bool added_ = false;
};

RequestError ErrorOf(CURLcode code) {
    switch (code) {
        case CURLE_OK:
            return RequestError::None;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
            return RequestError::Connect;
        case CURLE_OPERATION_TIMEDOUT:
            return RequestError::Timeout;
        case CURLE_FILESIZE_EXCEEDED:
            return RequestError::TooLarge;
        default:
            // This includes the write error that KeepBody causes; SendRequest tests sink.overflow
            // first and reports that case as TooLarge.
            return RequestError::Transfer;
    }
}

RequestResult Failed(RequestError error) {
    RequestResult result;
    result.error = error;
    return result;
}

}  // namespace

RequestResult SendRequest(const RequestOptions& options) {
    if (!IsAcceptable(options)) {
        return Failed(RequestError::BadRequest);
    }
    StartCurl();
    // A port of 0 in the options means DefaultPort.
    const std::string url = BaseUrl(options.host, options.port != 0 ? options.port : DefaultPort());
    if (url.empty()) {
        return Failed(RequestError::BadRequest);
    }
    // The list outlives the handle that points to it.
    std::unique_ptr<curl_slist, ListDeleter> headers;
    for (const std::string& line : options.headerLines) {
        curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
        if (grown == nullptr) {
            return Failed(RequestError::Transfer);
        }
        // curl_slist_append returns the same head for a non-empty list. Resetting without
        // releasing first would free the list that grown still points into. On failure, headers
        // still owns the old list.
        headers.release();
        headers.reset(grown);
    }
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) {
        return Failed(RequestError::Transfer);
    }
    const std::string target = options.target.empty() ? "/" : options.target;
    // Rounds milliseconds up to whole seconds, at least 1. For example, 1500 gives 2, and 0 gives
    // 1.
    const long stallSeconds = std::max<long>(1, (options.stallTimeoutMs + 999) / 1000);

    CURL* e = easy.get();
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_REQUEST_TARGET, target.c_str());
    // Only plain http is allowed. An empty proxy string turns off any proxy taken from the
    // environment, and NOSIGNAL keeps libcurl from using signals for its timeouts.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(e, CURLOPT_PROXY, "");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    RequestResult result;
    BodySink sink{&result.body, options.maxBodyBytes};
    if (options.method == Method::Get) {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        // A Content-Length above the limit fails at once with CURLE_FILESIZE_EXCEEDED, which
        // ErrorOf maps to TooLarge. KeepBody bounds a body sent without a length.
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(options.maxBodyBytes));
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, KeepBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &sink);
    } else {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // A POST with an empty body.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, "");
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, 0L);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, DropBody);
    }
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
    if (!options.agent.empty()) {
        curl_easy_setopt(e, CURLOPT_USERAGENT, options.agent.c_str());
    }
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeoutMs));
    // A transfer that runs below 1 byte per second for stallSeconds ends as a timeout.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, stallSeconds);

    CURLcode code = CURLE_FAILED_INIT;
    bool cancelled = false;
    {
        // The block closes so that Transfer's destructor removes the easy handle from the multi
        // handle before getinfo. The easy handle itself lives on until the function returns.
        Transfer transfer(e);
        code = transfer.Run(options.cancel);
        cancelled = transfer.cancelled;
    }
    // A cancel wins over an overflow, and an overflow wins over the libcurl code.
    result.error = cancelled       ? RequestError::Cancelled
                   : sink.overflow ? RequestError::TooLarge
                                   : ErrorOf(code);
    curl_off_t length = -1;
    // libcurl gives -1 when the length was not known.
    if (curl_easy_getinfo(e, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK) {
        result.contentLength = length;
    }
    long status = 0;
    if (curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK) {
        result.status = static_cast<int>(status);
    }
    return result;
}

uint16_t DefaultPort() {
    if (const uint16_t forced = g_portOverride.load(); forced != 0) {
        return forced;
    }
    static const auto fromEnvironment =
        static_cast<uint16_t>(EnvironmentNumber("VXT_HTTP_PORT", 1, 65535).value_or(0));
    return fromEnvironment != 0 ? fromEnvironment : 80;
}

void SetDefaultPortOverride(uint16_t port) {
    g_portOverride = port;
}

}  // namespace plat::http
