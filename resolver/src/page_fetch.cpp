/*
 * Fetches pages with libcurl's easy interface into the shared State().document buffer.
 * GetDocumentByUrls makes one transfer using the state's user agent, referer, request time-out and
 * optional Accept-Encoding header. WriteBody, libcurl's write callback, appends each chunk to the
 * buffer until the size cap is reached. RequestHttp retries each address of a list and joins the
 * bodies. Each transfer clears the buffer first, so afterwards it holds only the body of the last
 * address fetched.
 */
#include "page_fetch.h"

#include <curl/curl.h>

#include <climits>
#include <memory>

#include "resolver_state.h"
#include "text_ops.h"

namespace linkprobe {
namespace {

// The connect phase is limited to 45 s on its own, whatever the request time-out.
constexpr long kConnectTimeoutMs = 45000;
constexpr int kAttempts = 3;

// libcurl is initialised once when the library is loaded.
struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlGlobal() { curl_global_cleanup(); }
};
const CurlGlobal curlGlobal;

// Called from libcurl's C code: nothing may unwind through it.
size_t WriteBody(char* data, size_t size, size_t count, void* handle) noexcept {
    const size_t bytes = size * count;
    std::string& document = State().document;
    // Example: with the buffer 10 bytes short of the cap, a 20-byte chunk returns 0. libcurl
    // treats a short write as a write error, so the transfer ends and GetDocumentByUrls answers
    // -1.
    if (bytes > kMaxBodyBytes - document.size())
        return 0;  // ends the transfer
    try {
        if (document.empty()) {
            // Room for the announced body at once: no doubling on large pages.
            curl_off_t length = -1;
            // The length is -1 when the server announces none; then the buffer grows as chunks
            // arrive.
            if (curl_easy_getinfo(static_cast<CURL*>(handle), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T,
                                  &length) == CURLE_OK &&
                length > 0 && static_cast<uint64_t>(length) <= kMaxBodyBytes) {
                document.reserve(static_cast<size_t>(length));
            }
        }
        document.append(data, bytes);
    } catch (...) {
        return 0;  // no memory for the body: the fetch fails as a transfer error
    }
    return bytes;
}

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

// Works in 64 bits so large second counts cannot overflow. Zero or negative seconds give 0, which
// libcurl takes as no time-out. Example: 30 gives 30000.
long TimeoutMilliseconds(int32_t seconds) {
    const int64_t ms = static_cast<int64_t>(seconds) * 1000;
    if (ms <= 0)
        return 0;
    return ms > LONG_MAX ? LONG_MAX : static_cast<long>(ms);
}

int GetDocumentByUrls(const std::string& address) {
    ResolverState& s = State();
    s.document.clear();
    std::unique_ptr<CURL, EasyDeleter> handle(curl_easy_init());
    if (!handle)
        return 0;
    CURL* h = handle.get();
    std::unique_ptr<curl_slist, SlistDeleter> headers;
    curl_easy_setopt(h, CURLOPT_URL, address.c_str());
    // Addresses come from pages: never let one read files or reach other
    // protocols.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_USERAGENT, s.userAgent.c_str());
    if (!s.referer.empty())
        curl_easy_setopt(h, CURLOPT_REFERER, s.referer.c_str());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteBody);
    // The write callback gets the handle itself, so it can ask for the announced content length.
    curl_easy_setopt(h, CURLOPT_WRITEDATA, h);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, TimeoutMilliseconds(s.requestTimeout));
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "gzip");
    // The host's process owns its signals.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // The header list lives in `headers` until the function returns, past curl_easy_perform, which
    // reads it.
    if (!s.encodingHeader.empty()) {
        const std::string header = "Accept-Encoding:" + s.encodingHeader;
        headers.reset(curl_slist_append(nullptr, header.c_str()));
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    }
    const CURLcode code = curl_easy_perform(h);
    handle.reset();

    // A malformed address counts as fetched with an empty body, so RequestHttp neither retries it
    // nor fails the list.
    if (code == CURLE_OK || code == CURLE_URL_MALFORMAT)
        return 1;
    // A time-out (-2) is also negative, so RequestHttp tries the address again.
    if (code == CURLE_OPERATION_TIMEDOUT) {
        Fail("GetDocumentByUrls TIMEOUT ERROR: " + std::to_string(code), kErrTimeout, kLogFetch);
        return -2;
    }
    Fail("GetDocumentByUrls CURLE_ERRORCODE :" + std::to_string(code), kErrTransfer, kLogFetch);
    return -1;
}

std::string RequestHttp(std::string_view addressList) {
    ResolverState& s = State();
    s.document.clear();
    std::string result;
    for (const std::string& address : SplitItems(addressList, kListSeparator)) {
        int answer = -1;
        // Only negative answers are retried. 0, meaning no handle could be made, stops the retries
        // and counts as a fetch with an empty body.
        for (int attempt = 0; attempt < kAttempts && answer < 0; ++attempt) {
            answer = GetDocumentByUrls(address);
        }
        if (answer < 0)
            return {};
        result.reserve(result.size() + s.document.size() + kListSeparator.size());
        // Example: addresses a and b give bodyA, separator, bodyB, separator. If any address
        // fails, the bodies gathered so far are dropped and the answer is empty.
        result.append(s.document).append(kListSeparator);
    }
    return result;
}

}  // namespace linkprobe
