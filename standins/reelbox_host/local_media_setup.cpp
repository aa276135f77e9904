#include "local_media_setup.h"

#include "media_fixtures.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/paths.h"
#include "platform/registry.h"

using namespace plat;

namespace reelbox_host {

namespace {

// Icon groups of the host program (resources/): 176 the music icon the
// control falls back to, 300 music, 301 video.
constexpr char16_t kVideoIconGroup[] = u"-301";

void SetDefaultText(const WString& key, const WString& text) {
    HKey k{};
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS) {
        return;
    }
    RegSetValueExW(k, u"", REG_SZ, text.c_str(), static_cast<uint32_t>((text.size() + 1) * 2));
    RegCloseKey(k);
}

struct DemoFile {
    const char16_t* name;
    const char16_t* title;   // MP3 only
    const char16_t* artist;  // MP3 only
    uint32_t seconds;
};

// Chinese and English names: three artists (one of them in two spellings
// that fold together), and RealMedia files without tags in the default
// category, one of which joins an artist's category by its name.
const DemoFile kFiles[] = {
    {u"邓丽君 - 月亮代表我的心.mp3", u"月亮代表我的心", u"邓丽君", 209},
    {u"邓丽君 - 甜蜜蜜.mp3", u"甜蜜蜜", u"邓丽君", 213},
    {u"Beyond - 海阔天空.mp3", u"海阔天空", u"Beyond", 326},
    {u"Beyond - 光辉岁月.mp3", u"光辉岁月", u"Beyond Band", 297},
    {u"周杰伦 - 晴天.mp3", u"晴天", u"周杰伦", 269},
    {u"周杰伦 - 稻香.mp3", u"稻香", u"周杰伦", 223},
    {u"天下无贼.rm", nullptr, nullptr, 6780},
    {u"卧虎藏龙.rm", nullptr, nullptr, 7200},
    {u"Heroes S01E01.rm", nullptr, nullptr, 2580},
    {u"Beyond Live 1991.rm", nullptr, nullptr, 5400},
};

}  // namespace

void RegisterMediaTypeIcons() {
    const WString program = GetModuleFileNameW();
    SetDefaultText(u"VextoraTV.Video\\DefaultIcon", program + u"," + kVideoIconGroup);
    for (const char16_t* ext : {u".rm", u".rmvb", u".avi", u".wmv", u".mpg", u".mp4", u".mkv"}) {
        SetDefaultText(ext, u"VextoraTV.Video");
    }
}

std::vector<WString> WriteDemoMedia(const WString& folder) {
    std::vector<WString> paths;
    fs::CreateDirectories(WStringView(folder));
    for (const DemoFile& file : kFiles) {
        const WString path = folder + u"\\" + file.name;
        const auto native = ToNativePathW(path);
        if (!native) {
            return {};
        }
        if (file.title != nullptr) {
            media_fixtures::Tags tags;
            tags.title = file.title;
            tags.author = file.artist;
            tags.seconds = file.seconds;
            media_fixtures::WriteFile(*native, media_fixtures::MakeMp3(tags), 65536);
        } else {
            media_fixtures::WriteFile(*native, media_fixtures::MakeRealMedia(file.seconds * 1000),
                                      65536);
        }
        paths.push_back(path);
    }
    return paths;
}

}  // namespace reelbox_host
