/*
 * Maps script command names to the functions they run, through a fixed table of 37 name and lambda
 * pairs. Each lambda reads its arguments from an ArgList by position and returns the function's
 * text. FindCommand scans the table in order and returns a pointer into it, or null.
 */
#include "command_table.h"

#include <array>
#include <utility>

#include "callback_builders.h"
#include "list_builders.h"
#include "page_fetch.h"
#include "pattern_commands.h"
#include "text_ops.h"
#include "youku_commands.h"

namespace linkprobe {
namespace {

// Each entry reads arguments by position only, so a call needs at least as many as the highest
// index it uses. That is three for MultiSubstring, Replace and GenRealUrlForYouku, and two for
// SubString, SubStringMulPattern, Format and three Youku helpers. GetResultForVEMK1 needs none.
// MultiSubstring passes its first and third arguments on by move, so those slots cannot be relied
// on afterwards. The script name "Replace" runs the case-insensitive ReplaceNoCase.
const std::array<Command, 37> kCommands{{
    {"SubString", [](ArgList& a) { return SubString(a[0], a[1]); }},
    {"SubStringMulPattern", [](ArgList& a) { return SubStringMulPattern(a[0], a[1]); }},
    {"RequestHttp", [](ArgList& a) { return RequestHttp(a[0]); }},
    {"Format", [](ArgList& a) { return Format(a[0], a[1]); }},
    {"MultiSubstring",
     [](ArgList& a) { return MultiSubstring(std::move(a[0]), a[1], std::move(a[2])); }},
    {"Replace", [](ArgList& a) { return ReplaceNoCase(a[0], a[1], a[2]); }},
    {"GenRealUrlForYouku", [](ArgList& a) { return GenRealUrlForYouku(a[0], a[1], a[2]); }},
    {"GenFileidForYouku", [](ArgList& a) { return GenFileidForYouku(a[0], a[1]); }},
    {"GetFiledForYouku", [](ArgList& a) { return GetFiledForYouku(a[0], a[1]); }},
    {"GetKeysForYouku", [](ArgList& a) { return GetKeysForYouku(a[0], a[1]); }},
    {"ResetOrder", [](ArgList& a) { return ResetOrder(a[0]); }},
    {"GetResultForQiyi", [](ArgList& a) { return GetResultForQiyi(a[0]); }},
    {"GetResultForVEMK1", [](ArgList&) { return GetResultForVEMK1(); }},
    {"GetResultForVEMK2", [](ArgList& a) { return GetResultForVEMK2(a[0]); }},
    {"GetResultForVEMK3", [](ArgList& a) { return GetResultForVEMK3(a[0]); }},
    {"GetResultForTianyi", [](ArgList& a) { return GetResultForTianyi(a[0]); }},
    {"GetResultForSohu", [](ArgList& a) { return GetResultForSohu(a[0]); }},
    {"GetResultForNetkuu", [](ArgList& a) { return GetResultForNetkuu(a[0]); }},
    {"GetResultForURL", [](ArgList& a) { return GetResultForURL(a[0]); }},
    {"GetResultForParam", [](ArgList& a) { return GetResultForParam(a[0]); }},
    {"GetAPIUrlForTudou", [](ArgList& a) { return GetAPIUrlForTudou(a[0]); }},
    {"GetResultForTudou", [](ArgList& a) { return GetResultForTudou(a[0]); }},
    {"GetResultForYouku", [](ArgList& a) { return GetResultForYouku(a[0]); }},
    {"GetResultForYoukuM3U8", [](ArgList& a) { return GetResultForYoukuM3U8(a[0]); }},
    {"GetResultForTencent", [](ArgList& a) { return GetResultForTencent(a[0]); }},
    {"GetResultForSina", [](ArgList& a) { return GetResultForSina(a[0]); }},
    {"GetResultFor163com", [](ArgList& a) { return GetResultFor163com(a[0]); }},
    {"GetResultFor163comLesson", [](ArgList& a) { return GetResultFor163comLesson(a[0]); }},
    {"GetResultForM1905", [](ArgList& a) { return GetResultForM1905(a[0]); }},
    {"GetResultForIfengTV", [](ArgList& a) { return GetResultForIfengTV(a[0]); }},
    {"GetResultForIfengTV2", [](ArgList& a) { return GetResultForIfengTV2(a[0]); }},
    {"GetResultForLetv", [](ArgList& a) { return GetResultForLetv(a[0]); }},
    {"GetResultForFunshion", [](ArgList& a) { return GetResultForFunshion(a[0]); }},
    {"GetResultForORV", [](ArgList& a) { return GetResultForORV(a[0]); }},
    {"GetResultForYinyuetai", [](ArgList& a) { return GetResultForYinyuetai(a[0]); }},
    {"GetResultForKu6", [](ArgList& a) { return GetResultForKu6(a[0]); }},
    {"GetResultForSohuLive", [](ArgList& a) { return GetResultForSohuLive(a[0]); }},
}};

}  // namespace

// A linear scan over the 37 entries. The returned pointer stays valid for the life of the program
// because the table is a namespace-scope constant.
const Command* FindCommand(std::string_view name) {
    for (const Command& command : kCommands) {
        // Names compare exactly, case included. No name appears twice, so the first match is the
        // only one.
        if (command.name == name)
            return &command;
    }
    // An unknown name gives null, which the caller has to check before running the command.
    return nullptr;
}

}  // namespace linkprobe
