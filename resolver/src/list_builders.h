// Answer builders that make the JSON answer from one extracted list, and the
// tudou interface address. Each is a script command.
#pragma once

#include <string>
#include <string_view>

namespace linkprobe {

std::string GetResultForQiyi(std::string_view data);
std::string GetResultForNetkuu(std::string_view data);
std::string GetResultForURL(std::string_view data);
std::string GetResultForYoukuM3U8(std::string_view videoId);
std::string GetResultForTianyi(std::string_view data);
std::string GetResultForTudou(std::string_view list);
std::string GetResultForLetv(std::string_view list);
std::string GetResultForTencent(std::string_view ids);
std::string GetResultForSina(std::string_view list);
std::string GetResultFor163com(std::string_view data);
std::string GetResultFor163comLesson(std::string_view data);
std::string GetResultForM1905(std::string_view list);
std::string GetResultForFunshion(std::string_view data);
std::string GetResultForORV(std::string_view data);
std::string GetResultForYinyuetai(std::string_view data);
std::string GetResultForKu6(std::string_view list);
std::string GetResultForIfengTV2(std::string_view data);
// Takes no argument: its list is the request's input address.
std::string GetResultForVEMK1();
// Answers an empty string when the document is not a video document or has neither streams nor
// chapters.
std::string GetResultForVEMK2(std::string_view document);
std::string GetResultForVEMK3(std::string_view list);
std::string GetResultForParam(std::string_view value);
// Answers an address to fetch rather than JSON, and throws PatternError when the album item is
// missing from the page.
std::string GetAPIUrlForTudou(std::string_view page);

}  // namespace linkprobe
