// Addresses and texts of the user-video branch: a video's play page, the
// user's page of uploads, the video guide page and the share text.
//
// The three hosts are settings of "Reelbox.ini", section "UserVideo":
// "PageHost", "SpaceHost" and "GuideHost" (tests and the demo point them at
// loopback). The url key and the user id are percent-encoded before they
// enter an address, so a blank or a quotation mark in them can never add
// arguments to a browser's command line.
#pragma once

#include <cstdint>
#include <string>

// Hosts of the pages, from the settings file or their defaults.
struct UserVideoHosts {
    std::u16string page;
    std::u16string space;
    std::u16string guide;
};
UserVideoHosts ReadUserVideoHosts();

// Percent-encoding of an address part: the text in the ANSI code page, every
// byte other than ASCII letters, digits and "-._~" as "%XX" (upper-case).
std::u16string EncodeAddressPart(const std::u16string& text);

// The video's play page "http://<page host>/play_<key>.html" for a url key,
// else the user's page "http://<space host>/<id>/apps/ugc", else empty.
std::u16string BuildVideoPageUrl(const std::u16string& urlKey, const std::u16string& userId,
                                 const UserVideoHosts& hosts);
// The user's page of uploads, or empty for no user.
std::u16string BuildMyUploadsPageUrl(const std::u16string& userId, const UserVideoHosts& hosts);

// The video guide address as 8-bit text:
// "http://<guide host>/ugc_movie.html?movie=<id>&userid=<user in CP936, encoded>".
std::string BuildGuidePageAddress(int64_t uploadId, const std::u16string& userId,
                                  const UserVideoHosts& hosts);

// "分享视频:#<title>#\r\n<address>".
std::u16string BuildShareText(const std::u16string& title, const std::u16string& address);

// "已开始自动上传上次退出时未完成的<n>个任务。"
std::u16string ResumedUploadsText(int count);
