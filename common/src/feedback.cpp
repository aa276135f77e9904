/*
 * Sends install reports to a feedback server as HTTP POST requests through libcurl, but only when
 * the configured report level allows them. All settings live in one process-wide Settings object
 * that is created on first use and never destroyed, and a single mutex guards it. Corvy's setters
 * write into it through Store, and readers take copies under the same lock. A report reads the
 * level and the server, which are cached once read, and builds the address from the server, the
 * escaped user, client id and version, a mac/ctime/csecurity query and the caller's escaped
 * parameters. It then posts with an empty body. Once cached, later changes to the level text or
 * server go unseen until ResetFeedbackSettings runs.
 */
#include "common/feedback.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>
#include <string_view>

#include "feedback_settings.h"
#include "platform/debug_output.h"

namespace {

constexpr const char* kBuiltInServer = "http://feedback.vextora.example/feedback/";
constexpr const char* kBuiltInKey = "VXTSKYLIFTREPORTS";
constexpr uint32_t kDefaultTimeoutMs = 30000;
constexpr int32_t kUpdaterReportLevel = 2;

// Falls back when the variable is unset or set to an empty string, so an empty environment value
// cannot blank out the built-in server or key.
CTextString EnvironmentOr(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    return CTextString(value != nullptr && *value != '\0' ? value : fallback);
}

// The reporter settings as a process starts with them.
struct SettingValues {
    CTextString user;
    CTextString clientId;
    CTextString clientVersion;
    CTextString levelText;
    CTextString givenServer;
    CTextString macDigest;
    int32_t reportLevel = -1;  // not read yet
    CTextString effectiveServer;
    // The environment is read each time a SettingValues is built, which means at first use and
    // again at every reset.
    CTextString defaultServer = EnvironmentOr("VXT_FEEDBACK_SERVER", kBuiltInServer);
    CTextString key = EnvironmentOr("VXT_FEEDBACK_KEY", kBuiltInKey);
    uint32_t timeoutMs = kDefaultTimeoutMs;
};

// The process-wide reporter settings. Setters run on one thread while
// reports run on others, so every access takes the lock.
struct Settings : SettingValues {
    std::mutex lock;
};

Settings& TheSettings() {
    static Settings* settings = new Settings;  // reports may outlive main()
    return *settings;
}

// Writes one CTextString field, chosen by member pointer, under the lock and returns a copy of
// what is stored. For example, Store(&Settings::user, "x") sets user and returns "x".
CTextString Store(CTextString Settings::*field, const CTextString& value) {
    Settings& settings = TheSettings();
    std::lock_guard<std::mutex> lock(settings.lock);
    CTextString& stored = settings.*field;
    if (stored != value) {
        stored = value;
    }
    return stored;
}

CTextString Read(CTextString Settings::*field) {
    Settings& settings = TheSettings();
    std::lock_guard<std::mutex> lock(settings.lock);
    return settings.*field;
}

void StartTransferLibrary() {
    static std::once_flag started;
    // curl_global_init must run once before any curl_easy_init. call_once runs it once however
    // many threads construct a Corvy or post at the same time.
    std::call_once(started, [] { curl_global_init(CURL_GLOBAL_ALL); });
}

// Percent-encodes everything but the unreserved characters of RFC 3986.
std::string Escape(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // Example: a space (0x20) gives c >> 4 = 2 and c & 0x0F = 0, so it becomes %20.
            // Reading bytes as unsigned char keeps bytes above 127 in 0-255, so the table index
            // never goes negative.
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

// "k=v&k2=v2": keys and values encoded, the separators kept.
std::string EscapeParameters(std::string_view parameters) {
    std::string out;
    size_t start = 0;
    for (;;) {
        // When no '&' remains, amp is npos and amp - start wraps to a huge count, which substr
        // clamps to the rest of the text. The last pair is therefore taken whole, e.g. "a b=c&d"
        // becomes "a%20b=c&d".
        const size_t amp = parameters.find('&', start);
        const std::string_view pair = parameters.substr(start, amp - start);
        // A pair without '=' is escaped as a bare key. Only the first '=' splits, so in "k=a=b"
        // the second '=' becomes %3D.
        const size_t equals = pair.find('=');
        out += Escape(pair.substr(0, equals));
        if (equals != std::string_view::npos) {
            out += '=';
            out += Escape(pair.substr(equals + 1));
        }
        if (amp == std::string_view::npos) {
            return out;
        }
        out += '&';
        start = amp + 1;
    }
}

// Reports every byte as handled. Returning less would make libcurl end the transfer with a write
// error.
size_t DiscardReply(char* /*data*/, size_t size, size_t count, void* /*user*/) {
    return size * count;
}

}  // namespace

void ResetFeedbackSettings() {
    Settings& settings = TheSettings();
    std::lock_guard<std::mutex> lock(settings.lock);
    // Assigns through the base class, so the mutex is left alone while every value, including the
    // cached level and server, goes back to its default.
    static_cast<SettingValues&>(settings) = SettingValues{};
}

Corvy::Corvy() {
    StartTransferLibrary();
}

Corvy::~Corvy() = default;

CTextString Corvy::SetUser(const CTextString& user) {
    return Store(&Settings::user, user);
}
CTextString Corvy::SetClientId(const CTextString& clientId) {
    return Store(&Settings::clientId, clientId);
}
CTextString Corvy::SetClientVersion(const CTextString& clientVersion) {
    return Store(&Settings::clientVersion, clientVersion);
}
CTextString Corvy::SetFeedbackLevel(const CTextString& levelText) {
    return Store(&Settings::levelText, levelText);
}
CTextString Corvy::SetFeedbackServer(const CTextString& server) {
    return Store(&Settings::givenServer, server);
}
CTextString Corvy::SetMacAddr(const CTextString& macText) {
    // Only the MD5 hex of the MAC text is kept, and it is this digest that goes into the security
    // query.
    return Store(&Settings::macDigest, Md5Hex(macText));
}
CTextString Corvy::SetDefaultFeedbackServer(const CTextString& server) {
    return Store(&Settings::defaultServer, server);
}
CTextString Corvy::GetDefaultFeedbackServer() {
    return Read(&Settings::defaultServer);
}
CTextString Corvy::SetFeedbackKey(const CTextString& key) {
    return Store(&Settings::key, key);
}

void Corvy::SetTransferTimeout(uint32_t milliseconds) {
    Settings& settings = TheSettings();
    std::lock_guard<std::mutex> lock(settings.lock);
    settings.timeoutMs = milliseconds;
}

int32_t Corvy::LoadFeedbackLevel() {
    Settings& settings = TheSettings();
    std::lock_guard<std::mutex> lock(settings.lock);
    // -1 marks the level as not read yet. atoi turns empty or non-numeric text into 0, which drops
    // every report above level 0. Text that parses to -1 is read again on each call.
    if (settings.reportLevel == -1) {
        settings.reportLevel = std::atoi(settings.levelText.c_str());
    }
    return settings.reportLevel;
}

CTextString Corvy::LoadFeedbackServer() {
    Settings& settings = TheSettings();
    std::lock_guard<std::mutex> lock(settings.lock);
    // The first call fixes the server: the given one if set, else the default. Later
    // SetFeedbackServer or SetDefaultFeedbackServer calls do not change it until a reset.
    if (settings.effectiveServer.empty()) {
        settings.effectiveServer =
            settings.givenServer.empty() ? settings.defaultServer : settings.givenServer;
    }
    return settings.effectiveServer;
}

CTextString Corvy::GetSecurityQuery() {
    // The stamp is local to the call, so concurrent reports never mix one
    // report's ctime with another's csecurity.
    const auto stamp = static_cast<int32_t>(std::time(nullptr));
    const CTextString mac = Read(&Settings::macDigest);
    const CTextString key = Read(&Settings::key);
    CTextString mixed;
    // For example, stamp 12345 gives mixed = <mac digest>12345<key>. The inner digest is hashed in
    // its uppercase hex form, and only the final hex is lowered.
    mixed.Format("%s%d%s", mac.c_str(), stamp, key.c_str());
    CTextString check = Md5Hex(Md5Hex(mixed));
    check.ToLower();
    CTextString query;
    // The query starts with '&' so it can follow the v= field directly.
    query.Format("&mac=%s&ctime=%d&csecurity=%s", mac.c_str(), stamp, check.c_str());
    return query;
}

bool Corvy::PostUrl(const CTextString& address, const CTextString& body) {
    StartTransferLibrary();
    // Each post uses its own easy handle, so concurrent reports share no transfer state. The
    // handle is cleaned up on every path after this point.
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        return false;
    }
    uint32_t timeoutMs = 0;
    {
        Settings& settings = TheSettings();
        std::lock_guard<std::mutex> lock(settings.lock);
        // The timeout is copied under the lock so the transfer runs without holding it. For
        // libcurl, 0 means no time limit.
        timeoutMs = settings.timeoutMs;
    }
    // The && chain stops at the first option that fails and skips the transfer, leaving delivered
    // false.
    bool delivered =
        curl_easy_setopt(curl, CURLOPT_URL, address.c_str()) == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_POST, 1L) == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str()) == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size())) == CURLE_OK &&
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs)) == CURLE_OK &&
        // Time-outs by signal are unsafe in a threaded program.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
        // The reply is not read; keep it off standard output.
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, DiscardReply) == CURLE_OK &&
        curl_easy_perform(curl) == CURLE_OK;
    if (delivered) {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        // A completed transfer still counts as failed when the HTTP status is 400 or above.
        delivered = status < 400;
    }
    curl_easy_cleanup(curl);
    return delivered;
}

bool Corvy::ReportInstallRss(const CTextString& parameters) {
    return ReportInstallRss(kUpdaterReportLevel, parameters);
}

bool Corvy::ReportInstallRss(int32_t level, const CTextString& parameters) {
    // Reports above the configured level are dropped. With the one-argument overload a level of 2
    // is needed: configured "1" drops the report, while "2" or "3" sends it.
    if (LoadFeedbackLevel() < level) {
        return false;
    }
    // The server text is followed directly by "u=", with no '?' or '&' added between them.
    std::string address = LoadFeedbackServer();
    address += "u=" + Escape(Read(&Settings::user));
    address += "&c=" + Escape(Read(&Settings::clientId));
    address += "&v=" + Escape(Read(&Settings::clientVersion));
    address += GetSecurityQuery();
    address += "&" + EscapeParameters(parameters);
    // All data travel in the URL; the POST body is empty.
    const bool delivered = PostUrl(CTextString(std::move(address)), CTextString());
    plat::OutputDebugString(
        "Corvy::ReportInstallRss - Report to server returned [ResSize=%d] (rtsa)\n");
    return delivered;
}
