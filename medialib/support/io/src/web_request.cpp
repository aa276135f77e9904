/*
 * Fills one request's options: host and target converted to ANSI, the fixed header lines, and the
 * agent name.
 */
#include "mls/io/web_request.h"

#include <iterator>

#include "platform/multibyte.h"

namespace {

constexpr char kAgent[] = "Zep Post Internet Session";

const char* const kHeaderLines[] = {
    "Accept:\t\t*/*",
    "User-Agent:\tMozilla/4.0   (compatible;   MSIE   5.01;   Windows   NT   5.0)",
    "Content-Type:\tapplication/x-www-form-urlencoded",
    "Connection:\tclose",
};

// A text that cannot be converted becomes empty.
std::string ToAnsi(const plat::WString& text) {
    return plat::WideToMultiByte(plat::kCodePageAnsi, text).value_or(std::string());
}

}  // namespace

plat::http::RequestOptions MakeWebRequest(plat::http::Method method, const plat::WString& host,
                                          const plat::WString& path) {
    plat::http::RequestOptions options;
    options.method = method;
    options.host = ToAnsi(host);
    options.target = ToAnsi(path);
    // Copied in the table's order.
    options.headerLines.assign(std::begin(kHeaderLines), std::end(kHeaderLines));
    // Used only where no User-Agent line is given, so it never reaches the wire.
    options.agent = kAgent;
    return options;
}
