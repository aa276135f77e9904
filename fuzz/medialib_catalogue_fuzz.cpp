// The music catalogue's two file loaders on a file of the input bytes,
// written as the download writes it (the genre file and a songs file).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "mlsv/music/music_download.h"
#include "platform/paths.h"

namespace {

// Gives a fixed answer to every owner query: no window, no download running and a loopback host.
// The format icon is the format's length, so it changes with the input.
class QuietOwner : public IMusicDownloadOwner {
public:
    plat::ui::Hwnd GetMusicWindow() override { return {}; }
    bool IsGenreListDownloading() override { return false; }
    void SetGenreListDownloading(bool) override {}
    int32_t GetGenreListRefreshTime() override { return kMusicRefreshSeconds; }
    void SetGenreListRefreshTime(int32_t) override {}
    void EndGenreSongsDownload(int64_t) override {}
    void SetGenreRefreshTime(int64_t, int32_t) override {}
    int32_t GetFormatIcon(const plat::WString& format) override {
        return static_cast<int32_t>(format.size());
    }
    plat::WString GetCatalogueHost() override { return u"127.0.0.1"; }
};

struct Catalogue {
    // The process id in the folder name keeps parallel fuzzing processes out of each other's
    // files.
    std::string folder = "/tmp/vxt-fuzz-catalogue-" + std::to_string(getpid());
    QuietOwner owner;
    CMusicDownload music;
    Catalogue() {
        std::filesystem::create_directories(folder);
        // The loader is given the folder in Windows path form.
        music.Init(&owner, plat::ToWindowsPathW(folder));
    }
};

void Write(const std::string& path, const uint8_t* data, size_t size) {
    // If the file cannot be opened, nothing is written and the loaders read the previous input's
    // file.
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built once and never freed, so the folder and loader persist across inputs.
    static Catalogue* catalogue = new Catalogue;
    // Both files get the same bytes, so every input runs through both loaders.
    Write(catalogue->folder + "/MusicGenera.xml", data, size);
    Write(catalogue->folder + "/MusicInGenera1.xml", data, size);
    MusicGeneraList genres;
    catalogue->music.LoadGenreFile(&genres);
    // The loaded records belong to the caller and are deleted here.
    for (tagMusicGenera* genre : genres) {
        delete genre;
    }
    MusicChannelList songs;
    int32_t refresh = kMusicRefreshSeconds;
    // refresh starts at the default value and is passed so that the loader can replace it.
    catalogue->music.LoadSongFile(catalogue->music.GetSongFilePath(1), &songs, &refresh);
    for (tagMusicChannel* song : songs) {
        if (song->URLs.empty()) {
            std::abort();  // kept songs always have an address
        }
        delete song;
    }
    return 0;
}
