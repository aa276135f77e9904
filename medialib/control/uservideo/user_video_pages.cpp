/*
 * Builds the web addresses and share texts for user video uploads. The three host names come from
 * the UserVideo section of an ini profile, with built-in fallbacks. Address parts are converted
 * from UTF-16 to a multibyte code page and percent-encoded byte by byte. Only letters, digits and
 * - . _ ~ pass through unchanged. The video page address falls back to the user's uploads page
 * when it has no key, and that address is empty when there is no user id.
 */
#include "mlc/uservideo/user_video_pages.h"

#include "mls/settings/profile_read.h"
#include "platform/codepage.h"
#include "platform/multibyte.h"

namespace {

constexpr char16_t kIniFile[] = u"Reelbox.ini";
constexpr char16_t kSection[] = u"UserVideo";

std::u16string ReadHost(const char16_t* key, const char16_t* fallback) {
    char16_t buffer[260] = {};
    ReadProfileString(kSection, key, fallback, buffer, 260, kIniFile);
    // A value that reads back empty is also replaced by the fallback, whatever the profile call
    // put in the buffer.
    return buffer[0] != 0 ? std::u16string(buffer) : std::u16string(fallback);
}

bool IsUnreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

std::string EncodeBytes(const std::string& bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c)) {
            out += ch;
        } else {
            // Every other byte becomes % and two upper-case hex digits, so a space (0x20) gives
            // %20 and the byte 0xE4 gives %E4.
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::u16string Widen(const std::string& ascii) {
    // Each byte becomes one code unit. This keeps the text intact only because the encoded input
    // holds ASCII alone.
    return std::u16string(ascii.begin(), ascii.end());
}

}  // namespace

UserVideoHosts ReadUserVideoHosts() {
    return {ReadHost(u"PageHost", u"video.zorbiant.com"),
            ReadHost(u"SpaceHost", u"space.zorbiant.com"),
            ReadHost(u"GuideHost", u"guide.zorbiant.com")};
}

std::u16string EncodeAddressPart(const std::u16string& text) {
    return Widen(EncodeBytes(plat::Utf16ToAnsi(text)));
}

std::u16string BuildMyUploadsPageUrl(const std::u16string& userId, const UserVideoHosts& hosts) {
    if (userId.empty()) {
        return {};
    }
    return u"http://" + hosts.space + u"/" + EncodeAddressPart(userId) + u"/apps/ugc";
}

std::u16string BuildVideoPageUrl(const std::u16string& urlKey, const std::u16string& userId,
                                 const UserVideoHosts& hosts) {
    if (!urlKey.empty()) {
        return u"http://" + hosts.page + u"/play_" + EncodeAddressPart(urlKey) + u".html";
    }
    return BuildMyUploadsPageUrl(userId, hosts);
}

std::string BuildGuidePageAddress(int64_t uploadId, const std::u16string& userId,
                                  const UserVideoHosts& hosts) {
    // The user id goes through code page 936 here, while the host goes through Utf16ToAnsi. A
    // failed conversion leaves the id empty, and the address then ends in "userid=".
    const std::string user = plat::WideToMultiByte(936, userId).value_or(std::string());
    return "http://" + plat::Utf16ToAnsi(hosts.guide) +
           "/ugc_movie.html?movie=" + std::to_string(uploadId) + "&userid=" + EncodeBytes(user);
}

std::u16string BuildShareText(const std::u16string& title, const std::u16string& address) {
    return u"分享视频:#" + title + u"#\r\n" + address;
}

std::u16string ResumedUploadsText(int count) {
    return u"已开始自动上传上次退出时未完成的" + Widen(std::to_string(count)) + u"个任务。";
}
