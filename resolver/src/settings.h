// Site hosts, the parse-service page and the live partner's values: settings
// with built-in defaults, read from a key=value file. The file is named by
// LINKPROBE_SETTINGS, else "Linkprobe.cfg" beside the library.
#pragma once

#include <string>

namespace linkprobe {

enum class Slot {
    TudouDomain,
    TudouPlayHost,
    LetvDomain,
    LetvWebHost,
    LetvTudouHost,
    LetvNeteaseHost,
    YoukuDomain,
    YoukuPlayHost,
    YoukuFileHost,
    RedirectHost,
    QiyiDomain,
    QiyiCacheHost,
    SohuDomain,
    SohuPlaylistHost,
    SohuDataHost,
    SohuLiveHost,
    SohuBalancerHost,
    TencentDomain,
    TencentAddressHost,
    SinaDomain,
    SinaPlaylistHost,
    NeteaseDomain,
    NeteaseLiveHost,
    M1905Domain,
    M1905FileHost,
    FunshionDomain,
    FunshionStaticHost,
    FunshionQueryHost,
    VendorDomain,
    VendorPlayHost,
    YinyuetaiDomain,
    Ku6Domain,
    IfengDomain,
    IfengMobileHost,
    IfengVideoHost,
    LivePartnerHost,
    TianyiDomain,
    TianyiProgramHost,
    VemkDomain,
    VemkOpenClassHost,
    VemkVideoInfoHost,
    VemkPlayerHost,
    BroadcasterStreamingHost,
    BroadcasterVideoHost,
    KankanDomain,
    ParsePage,
    PartnerCode,
    LiveChannel1Id,
    LiveChannel1Key,
    LiveChannel2Id,
    LiveChannel2Key,
    LiveChannel3Id,
    LiveChannel3Key,
    Count
};

// The value of a slot (the file's value when it names the slot's key).
const std::string& Setting(Slot slot);

// The key that names a slot in the settings file.
const char* SettingKey(Slot slot);

// Re-reads the settings from `path` (defaults for every key it lacks); an
// empty path restores the defaults. Tests use it; the library reads its file
// on first use and through RefreshSettings.
void LoadSettingsFile(const std::string& path);

// Reads the settings file again when another file is named or its text has
// changed since it was read. The host keeps the library loaded for as long
// as it runs, so each resolve call starts with this: an edited file takes
// effect on the next call instead of at the next start.
void RefreshSettings();

}  // namespace linkprobe
