/*
 * Keeps the process-wide transfer settings behind a mutex and runs libcurl's global initialisation
 * once. ApplyCommonOptions takes a copy of the settings for each new handle, so a later
 * SetTransferSettings only affects handles set up after it. EncodeQueryValue builds query values
 * for the version requests.
 */
#include "curl_setup.h"

#include <mutex>

#include "updater/transfer_settings.h"

namespace {

std::mutex g_settingsLock;
TransferSettings g_settings;

}  // namespace

void SetTransferSettings(const TransferSettings& settings) {
    std::lock_guard<std::mutex> lock(g_settingsLock);
    g_settings = settings;
}

TransferSettings GetTransferSettings() {
    std::lock_guard<std::mutex> lock(g_settingsLock);
    // A copy is returned so that no lock is held while a transfer uses the settings.
    return g_settings;
}

bool EnsureCurlReady() {
    static std::once_flag once;
    // The result of the first attempt is kept. curl_global_init returns instead of throwing, so
    // call_once never retries a failed initialisation.
    static CURLcode result = CURLE_FAILED_INIT;
    std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_ALL); });
    return result == CURLE_OK;
}

void ApplyCommonOptions(CURL* curl) {
    const TransferSettings settings = GetTransferSettings();
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, settings.connectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // An empty CA file leaves libcurl's default certificate store in place.
    if (!settings.caFile.empty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, settings.caFile.c_str());
    }
}

std::string EncodeQueryValue(std::string_view value) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (char c : value) {
        // The byte is unsigned, so bytes above 127 shift and mask to indexes 0..15.
        const unsigned char byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
            byte == '~') {
            out += c;
        } else {
            out += '%';
            // The high nibble comes first: a blank (0x20) becomes "%20" and the byte 0xC3 becomes
            // "%C3".
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}
