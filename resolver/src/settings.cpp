/*
 * Holds one text value per Slot, starting from built-in defaults that key=value lines of a
 * settings file override. The file is found through LINKPROBE_SETTINGS or the directory of the
 * loaded object, read only as a regular file within a size cap, and parsed into a fresh array. A
 * single function-local Loaded record keeps the path, the raw text and the parsed values. Setting
 * reads from it; LoadSettingsFile and RefreshSettings replace it, RefreshSettings only when the
 * path or the text differs from what was last read.
 */
#include "settings.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <sstream>
#include <utility>

namespace linkprobe {
namespace {

// One row per Slot, in enum order: row i of kSlots describes Slot value i, and every Values array
// uses the same indexing.
struct SlotInfo {
    const char* key;
    const char* defaultValue;
};

// Placeholder defaults: every deployment names the real hosts in its settings
// file, and tests point them at loopback.
constexpr std::array<SlotInfo, static_cast<size_t>(Slot::Count)> kSlots{{
    {"tudou_domain", "tudou.example"},
    {"tudou_play_host", "play.tudou.example"},
    {"letv_domain", "letv.example"},
    {"letv_web_host", "www.letv.example"},
    {"letv_tudou_host", "tudou.letv.example"},
    {"letv_netease_host", "netease.letv.example"},
    {"youku_domain", "youku.example"},
    {"youku_play_host", "play.youku.example"},
    {"youku_file_host", "file.youku.example"},
    {"redirect_host", "redirect.example"},
    {"qiyi_domain", "qiyi.example"},
    {"qiyi_cache_host", "cache.qiyi.example"},
    {"sohu_domain", "sohu.example"},
    {"sohu_playlist_host", "playlist.sohu.example"},
    {"sohu_data_host", "data.sohu.example"},
    {"sohu_live_host", "live.sohu.example"},
    {"sohu_balancer_host", "balancer.sohu.example"},
    {"tencent_domain", "tencent.example"},
    {"tencent_address_host", "address.tencent.example"},
    {"sina_domain", "sina.example"},
    {"sina_playlist_host", "playlist.sina.example"},
    {"netease_domain", "netease.example"},
    {"netease_live_host", "live.netease.example"},
    {"m1905_domain", "m1905.example"},
    {"m1905_file_host", "file.m1905.example"},
    {"funshion_domain", "funshion.example"},
    {"funshion_static_host", "static.funshion.example"},
    {"funshion_query_host", "query.funshion.example"},
    {"vendor_domain", "vendor.example"},
    {"vendor_play_host", "play.vendor.example"},
    {"yinyuetai_domain", "yinyuetai.example"},
    {"ku6_domain", "ku6.example"},
    {"ifeng_domain", "ifeng.example"},
    {"ifeng_mobile_host", "m.ifeng.example"},
    {"ifeng_video_host", "video.ifeng.example"},
    {"live_partner_host", "partner.example"},
    {"tianyi_domain", "tianyi.example"},
    {"tianyi_program_host", "program.tianyi.example"},
    {"vemk_domain", "vemk.example"},
    {"vemk_openclass_host", "openclass.vemk.example"},
    {"vemk_videoinfo_host", "info.vemk.example"},
    {"vemk_player_host", "player.vemk.example"},
    {"broadcaster_streaming_host", "stream.broadcaster.example"},
    {"broadcaster_video_host", "video.broadcaster.example"},
    {"kankan_domain", "kankan.example"},
    {"parse_page", "http://parse.flvcd.example/parse.php"},
    {"partner_code", "0000000000000000"},
    {"live_channel_1_id", "00000000-0000-0000-0000-00000000000A"},
    {"live_channel_1_key", ""},
    {"live_channel_2_id", "00000000-0000-0000-0000-00000000000B"},
    {"live_channel_2_key", ""},
    {"live_channel_3_id", "00000000-0000-0000-0000-00000000000c"},
    {"live_channel_3_key", ""},
}};

// A table shorter than Slot::Count leaves its trailing rows value-initialised with null keys, so
// testing the last row catches a missing entry. The order must still be kept in line with the enum
// by hand.
static_assert(kSlots.back().key != nullptr, "every slot needs a key");

using Values = std::array<std::string, static_cast<size_t>(Slot::Count)>;

Values Defaults() {
    Values values;
    for (size_t i = 0; i < kSlots.size(); ++i)
        values[i] = kSlots[i].defaultValue;
    return values;
}

std::string Trim(const std::string& text) {
    // Strips spaces, tabs, CR and LF from both ends, so CRLF files parse like LF files. Text that
    // is only whitespace gives an empty string.
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// A settings file is a few hundred bytes.
constexpr off_t kMaxSettingsBytes = off_t{1} << 20;

// The whole file, or nothing when there is none to read. Read on every
// resolve call, so only a regular file within the cap is read, and the open
// never waits (a FIFO named here would otherwise hold the caller for ever).
std::string ReadText(const std::string& path) {
    if (path.empty())
        return {};
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string text;
    struct stat info {};
    // Anything but a regular file, or one over the cap, gives empty text and so the defaults.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxSettingsBytes) {
        char buffer[4096];
        ssize_t got = 0;
        // Reading stops at end of file, on a read error, or before a chunk that would pass the
        // cap, and keeps what was read so far.
        while ((got = read(fd, buffer, sizeof buffer)) > 0 &&
               static_cast<off_t>(text.size()) + got <= kMaxSettingsBytes) {
            text.append(buffer, static_cast<size_t>(got));
        }
    }
    close(fd);
    return text;
}

Values Parse(const std::string& text) {
    Values values = Defaults();
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#' || trimmed[0] == ';')
            continue;
        const auto eq = trimmed.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = Trim(trimmed.substr(0, eq));
        for (size_t i = 0; i < kSlots.size(); ++i) {
            if (key == kSlots[i].key)
                values[i] = Trim(trimmed.substr(eq + 1));
        }
    }
    return values;
}

// The settings file beside this library (or the program that links it).
std::string DefaultSettingsPath() {
    // A non-empty variable wins outright; an empty one counts as unset.
    if (const char* named = std::getenv("LINKPROBE_SETTINGS"); named != nullptr && *named) {
        return named;
    }
    Dl_info info{};
    // dladdr on a function of this file names the object it was loaded from: "/a/b/libx.so" gives
    // "/a/b/Linkprobe.cfg". A name without '/' gives the bare file name, found from the working
    // directory. A failed lookup gives an empty path, which reads as no file.
    if (dladdr(reinterpret_cast<void*>(&DefaultSettingsPath), &info) == 0 ||
        info.dli_fname == nullptr) {
        return {};
    }
    std::string path = info.dli_fname;
    const auto slash = path.rfind('/');
    path = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    return path + "Linkprobe.cfg";
}

// The values in use and the file text they were read from, so that a changed
// file is noticed.
struct Loaded {
    std::string path;
    std::string text;
    Values values;
};

Loaded Load(const std::string& path) {
    std::string text = ReadText(path);
    Values values = Parse(text);
    return {path, std::move(text), std::move(values)};
}

Loaded& Current() {
    // Initialised once, on the first call that needs the settings, from the default path.
    static Loaded loaded = Load(DefaultSettingsPath());
    return loaded;
}

}  // namespace

const std::string& Setting(Slot slot) {
    // The reference names an element of the live array, and a later reload assigns new text into
    // that same element.
    return Current().values[static_cast<size_t>(slot)];
}

const char* SettingKey(Slot slot) {
    return kSlots[static_cast<size_t>(slot)].key;
}

void LoadSettingsFile(const std::string& path) {
    // Also replaces the stored path, so the next RefreshSettings sees a different path and goes
    // back to the default file.
    Current() = Load(path);
}

void RefreshSettings() {
    Loaded& loaded = Current();
    const std::string path = DefaultSettingsPath();
    // The file is read on every call but parsed again only on a change. A file that has vanished
    // reads as empty text, which differs from any earlier non-empty text and so restores the
    // defaults.
    std::string text = ReadText(path);
    if (path != loaded.path || text != loaded.text) {
        Values values = Parse(text);
        loaded = {path, std::move(text), std::move(values)};
    }
}

}  // namespace linkprobe
