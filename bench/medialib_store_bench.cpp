// The media store against TinyXML 2.6 doing the same work on the same
// files: one download saved into files of 100 and 1,000 downloads (load,
// find the element by its address, set its attributes, save), and the load
// of 100,000 local media records (load, walk, read every stored item).
#include <benchmark/benchmark.h>
#include <strings.h>
#include <tinyxml.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common_bench_ratio.h"
#include "mlc/media_library_store.h"
#include "mls/settings/setting.h"

namespace {

constexpr int kLocalMedia = 100000;

// Made once, on first call, through a function-local static. mkdtemp replaces the trailing XXXXXX
// in place, so the path is kept in a mutable string and its data() is passed. If the folder cannot
// be made the program exits, since every benchmark writes below it. main removes the whole folder
// after the run.
const std::string& Folder() {
    static const std::string folder = [] {
        std::string path = (std::filesystem::temp_directory_path() / "store-bench-XXXXXX").string();
        if (mkdtemp(path.data()) == nullptr) {
            std::perror("scratch folder");
            std::exit(1);
        }
        return path;
    }();
    return folder;
}

void WriteText(const std::string& path, const std::string& text) {
    // The temporary ofstream flushes and closes at the end of the statement, so the file is
    // complete before anyone reads it. Binary mode keeps the \r\n line ends exactly as written.
    std::ofstream(path, std::ios::binary) << text;
}

// A store file of `count` elements under Root / `second`, each line made by
// `line` as the store writes it.
template <typename Line>
std::string StoreText(const char* second, int count, Line line) {
    std::string out =
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Root>\r\n<") + second + ">\r\n";
    // Each generated line must fit in these 512 bytes; snprintf would cut a longer line short
    // rather than write past the buffer.
    char text[512];
    for (int i = 0; i < count; ++i) {
        line(text, sizeof text, i);
        out += text;
    }
    return out + "</" + second + ">\r\n</Root>\r\n";
}

std::string DownloadsFile(int count) {
    return StoreText("Chs", count, [](char* text, size_t size, int i) {
        std::snprintf(text, size,
                      "<Ch Name=\"\xE7\x94\xB5\xE5\xBD\xB1 %d\" NamePinYin=\"dianying %d\" "
                      "Percent=\"%d.50\" State=\"1\" SaveDir=\"D:\\Movies\\\" "
                      "SaveFileName=\"film%d.rmvb\" Bitrate=\"800\" Duration=\"1:30:00\" "
                      "FileSize=\"%d\">zep://host/film/%d</Ch>\r\n",
                      i, i, i % 100, i, 700000000 + i, i);
    });
}

std::string LocalMediaFile(int count) {
    // FileSize is 100000 + i * 37, so i = 2 gives 100074. The index in the text path is
    // zero-padded to eight digits, so i = 2 ends in 00000002.rmvb.
    return StoreText("Medias", count, [](char* text, size_t size, int i) {
        std::snprintf(text, size,
                      "<LM Name=\"\xE4\xB8\x80\xE9\x83\xA8\xE7\x94\xB5\xE5\xBD\xB1 %d\" "
                      "NamePinYin=\"yibudianying %d\" ExtName=\".rmvb\" "
                      "Genera=\"\xE7\x94\xB5\xE5\xBD\xB1\" Duration=\"1:30:00\" FileSize=\"%d\">"
                      "D:\\\xE8\xA7\x86\xE9\xA2\x91\\%08d.rmvb</LM>\r\n",
                      i, i, 100000 + i * 37, i);
    });
}

// Counts the records and frees them, as the tree would take them over.
class CountingOwner : public IMediaStoreOwner {
public:
    // Keeps every local media record in unique_ptrs, so all of them are freed with the owner. The
    // load benchmark checks the size of media_ against kLocalMedia.
    void AddLocalMedia(tagLocalMedia* media, int32_t) override { media_.emplace_back(media); }
    void PostAddDownload(tagChannelDownload* download, int32_t) override { delete download; }
    void AddPlaylist(tagPlaylist* playlist, int32_t) override { delete playlist; }
    plat::WString GetConfigPlaylistName() override { return {}; }
    void SetConfigPlaylistName(const plat::WString&) override {}
    CCritSection& PlaylistLock() override { return lock_; }
    bool IsPlaylistMapEmpty() override { return false; }
    std::vector<tagPlaylistNodeRef> PlaylistNodes() override { return {}; }
    // The record is reached through the block, so it is deleted before the block itself.
    void PostPlaylistEntry(tagPlaylistEntryBlock* block) override {
        delete block->record;
        delete block;
    }
    void PostLoadPlaylist(plat::WString* name, MediaTreeItem) override { delete name; }

    std::vector<std::unique_ptr<tagLocalMedia>> media_;

private:
    CCritSection lock_;
};

// kIsRate divides the value by the elapsed time, so the counter reads as units per second. The
// reporter in main compares benchmarks on this "rate" counter.
void SetRate(benchmark::State& state, double unitsPerIteration) {
    state.counters["rate"] = benchmark::Counter(
        unitsPerIteration * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The download in the middle of the file, its address in another case.
tagChannelDownload MiddleDownload(int count, int round) {
    tagChannelDownload download;
    // The address is upper case, while the file holds it in lower case. It names the middle
    // element: count 1000 gives FILM/500, and count 100 gives FILM/50.
    download.address = plat::Utf8ToUtf16("ZEP://HOST/FILM/" + std::to_string(count / 2));
    download.name = u"\u7535\u5f71";
    download.namePinYin = u"dianying";
    // The percent changes with each round, so every save writes a new value. Round 137 gives 37.5.
    download.percent = static_cast<float>(round % 100) + 0.5f;
    download.state = 0x02;
    download.saveDir = u"D:\\Movies\\";
    download.saveFileName = u"film.rmvb";
    download.bitrate = u"800";
    download.duration = u"1:30:00";
    download.fileSize = 700000000;
    return download;
}

void BM_StoreSaveDownload(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    // Each count gets its own folder, and the file is rewritten before each run, so the 100 and
    // 1,000 runs never share a file or earlier saves.
    const std::string folder = Folder() + "/save-" + std::to_string(count);
    std::filesystem::create_directories(folder);
    WriteText(folder + "/ChsDownload.xml", DownloadsFile(count));
    theSetting.m_strDataFolder = plat::Utf8ToUtf16(folder);
    CountingOwner owner;
    // The store is built once, outside the loop, so only SaveDownload is timed.
    CMediaLibraryStore store(&owner);
    int round = 0;
    for (auto _ : state) {
        const tagChannelDownload download = MiddleDownload(count, round++);
        store.SaveDownload(&download);
    }
    SetRate(state, 1);
}

void BM_TinyXmlSaveDownload(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::string path = Folder() + "/tiny-downloads-" + std::to_string(count) + ".xml";
    WriteText(path, DownloadsFile(count));
    const std::string address = "ZEP://HOST/FILM/" + std::to_string(count / 2);
    int round = 0;
    for (auto _ : state) {
        // The document is reloaded each iteration and saved back whole, so every iteration does
        // the full load, find, set and save cycle.
        TiXmlDocument doc(path);
        if (!doc.LoadFile(TIXML_ENCODING_UTF8)) {
            state.SkipWithError("TinyXML load failed");
            break;
        }
        // This relies on Root and Chs being present, as DownloadsFile writes them.
        TiXmlElement* chs = doc.RootElement()->FirstChildElement("Chs");
        for (TiXmlElement* ch = chs->FirstChildElement("Ch"); ch != nullptr;
             ch = ch->NextSiblingElement("Ch")) {
            const char* text = ch->GetText();
            // GetText is null for an element with no text. strcasecmp lets the upper-case address
            // match the lower-case text in the file.
            if (text != nullptr && strcasecmp(text, address.c_str()) == 0) {
                char percent[32];
                // "%2.2f" writes the same form as the file's values, so round 37 gives "37.50".
                // round advances only when a match is found.
                std::snprintf(percent, sizeof percent, "%2.2f", (round++ % 100) + 0.5);
                ch->SetAttribute("Percent", percent);
                break;
            }
        }
        doc.SaveFile(path);
    }
    SetRate(state, 1);
}

const std::string& LocalMediaFolder() {
    // The 100,000-record file is written once and shared by both load benchmarks.
    static const std::string folder = [] {
        const std::string path = Folder() + "/load";
        std::filesystem::create_directories(path);
        WriteText(path + "/LocalMedia.xml", LocalMediaFile(kLocalMedia));
        return path;
    }();
    return folder;
}

void BM_StoreLoadLocalMedia(benchmark::State& state) {
    theSetting.m_strDataFolder = plat::Utf8ToUtf16(LocalMediaFolder());
    for (auto _ : state) {
        // Making and destroying the owner and store are kept out of the timing, so only
        // LoadLocalMedia is measured.
        state.PauseTiming();
        auto owner = std::make_unique<CountingOwner>();
        auto store = std::make_unique<CMediaLibraryStore>(owner.get());
        state.ResumeTiming();
        store->LoadLocalMedia();
        state.PauseTiming();
        // Every record must have arrived through AddLocalMedia.
        if (owner->media_.size() != kLocalMedia) {
            state.SkipWithError("records missing");
        }
        // The store is destroyed before the owner it was given a raw pointer to. Freeing the
        // 100,000 records stays untimed.
        store.reset();
        owner.reset();
        state.ResumeTiming();
    }
    SetRate(state, kLocalMedia);
}

void BM_TinyXmlLoadLocalMedia(benchmark::State& state) {
    const std::string path = LocalMediaFolder() + "/LocalMedia.xml";
    for (auto _ : state) {
        TiXmlDocument doc(path);
        if (!doc.LoadFile(TIXML_ENCODING_UTF8)) {
            state.SkipWithError("TinyXML load failed");
            break;
        }
        size_t read = 0;
        TiXmlElement* medias = doc.RootElement()->FirstChildElement("Medias");
        for (TiXmlElement* lm = medias->FirstChildElement("LM"); lm != nullptr;
             lm = lm->NextSiblingElement("LM")) {
            // The same six attributes are read from each element. DoNotOptimize keeps the reads
            // from being dropped.
            for (const char* name :
                 {"Name", "NamePinYin", "ExtName", "Genera", "Duration", "FileSize"}) {
                const char* value = lm->Attribute(name);
                benchmark::DoNotOptimize(value);
            }
            benchmark::DoNotOptimize(lm->GetText());
            ++read;
        }
        if (read != kLocalMedia) {
            state.SkipWithError("TinyXML records missing");
        }
    }
    SetRate(state, kLocalMedia);
}

// Each store benchmark is registered right after its TinyXML counterpart, with the same arguments.
BENCHMARK(BM_TinyXmlSaveDownload)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreSaveDownload)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TinyXmlLoadLocalMedia)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreLoadLocalMedia)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Each store benchmark is paired with its TinyXML counterpart and compared on the "rate"
    // counter.
    RatioReporter reporter({{"BM_StoreSaveDownload", "BM_TinyXmlSaveDownload"},
                            {"BM_StoreLoadLocalMedia", "BM_TinyXmlLoadLocalMedia"}},
                           "rate");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Called after Shutdown, this removes the scratch folder together with the save and load
    // files.
    std::filesystem::remove_all(Folder());
    return 0;
}
