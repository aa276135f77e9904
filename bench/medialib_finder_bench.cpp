// The local media finder's walk over 100,000 generated files (mixed-case
// folders to depth 6, one file in ten a tagged MP3 of 40 KB sorting first in
// its folder), pauses off, into a fake tree window, against `find` with the
// same size and extension tests over the same tree (warm cache) followed by
// reading the same tags of every file it found with the same library
// (TagLib). Both must find the same files. Over the first 5 and all 10 top
// folders (50,000 and 100,000 files). Goals: at least 0.8 of the floor's
// rate, and a rate at 100,000 files within 10 % of the rate at 50,000
// (BM_FinderGrowth: the walk grows linearly). Also shown without the
// layer's memory of folder spellings.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/mpegfile.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "common_bench_ratio.h"
#include "fake_finder_owner.h"
#include "media_fixtures.h"
#include "mlsv/media/disk_media_scanner.h"
#include "mlsv/media/media_info.h"
#include "platform/paths.h"
#include "platform/text_case.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 100000;

const char* const kExtensions[] = {"pmv", "asf", "wma", "wmv", "rm",  "rmvb", "ra",  "mpga", "mpeg",
                                   "mpg", "avi", "mov", "mp3", "mkv", "flv",  "mod", "qt"};

constexpr int kTopFolders = 10;

struct Tree {
    std::string native;
    std::vector<std::string> top;              // the top folders' names
    std::vector<std::set<std::string>> media;  // per top folder: lower-cased native paths
};

std::string FolderName(int level, int i) {
    static const char* stems[] = {"Music", "VIDEO", "Clips", "photos", "Work", "Mixed"};
    return std::string(stems[(level + i) % 6]) + "_L" + std::to_string(level) + "x" +
           std::to_string(i);
}

// 10 x 10 x 10 x 10 folders at level 5, each with one at level 6; five
// files in each of these, the first of every other folder a media file.
const Tree& TheTree() {
    static const Tree tree = [] {
        Tree made;
        made.native = (fs::current_path() / "finder-bench-tagged-tree").string();
        setenv("VXT_DRIVE_D", made.native.c_str(), 1);
        setenv("TMP", "/var/tmp", 1);
        setenv("TEMP", "/var/tmp", 1);
        media_fixtures::InstallRuntime("WMVCORE.DLL");
        const bool exists = fs::exists(made.native + "/done");
        int files = 0;
        int folder = 0;
        made.media.resize(kTopFolders);
        for (int a = 0; a < kTopFolders; ++a) {
            made.top.push_back(FolderName(2, a));
            for (int b = 0; b < 10; ++b) {
                for (int c = 0; c < 10; ++c) {
                    for (int d = 0; d < 10; ++d) {
                        const std::string level5 = made.native + "/" + FolderName(2, a) + "/" +
                                                   FolderName(3, b) + "/" + FolderName(4, c) + "/" +
                                                   FolderName(5, d);
                        for (const std::string& dir : {level5, level5 + "/" + FolderName(6, d)}) {
                            ++folder;
                            for (int f = 0; f < 5 && files < kFiles; ++f, ++files) {
                                const bool media = f == 0 && folder % 2 == 0;
                                const std::string name = media
                                                             ? "A_Clip" + std::to_string(folder) +
                                                                   "." + kExtensions[folder % 17]
                                                             : "note" + std::to_string(f) + ".txt";
                                const std::string path = dir + "/" + name;
                                if (!exists) {
                                    const std::u16string n =
                                        plat::Utf8ToUtf16(std::to_string(folder));
                                    media_fixtures::WriteFile(
                                        path,
                                        media ? media_fixtures::MakeMp3(
                                                    {u"Song " + n, u"Singer " + n, u"Album", 0})
                                              : std::vector<uint8_t>{},
                                        media ? 40960 : 0);
                                }
                                if (media) {
                                    made.media[a].insert(plat::LowerCaseUtf8(path));
                                }
                            }
                        }
                    }
                }
            }
        }
        std::fclose(std::fopen((made.native + "/done").c_str(), "w"));
        return made;
    }();
    return tree;
}

std::set<std::string> Expected(int topFolders) {
    std::set<std::string> all;
    for (int a = 0; a < topFolders; ++a) {
        all.insert(TheTree().media[a].begin(), TheTree().media[a].end());
    }
    return all;
}

// What a reader of the tags takes of each file: artist, title, album and
// the playing time, as the finder's tags runtime reads them.
size_t ReadTags(const std::string& path) {
    TagLib::MPEG::File file(path.c_str(), TagLib::ID3v2::FrameFactory::instance(), true);
    if (!file.isValid() || file.tag() == nullptr || file.audioProperties() == nullptr) {
        return 0;
    }
    const TagLib::Tag* tag = file.tag();
    return tag->artist().size() + tag->title().size() + tag->album().size() +
           static_cast<size_t>(file.audioProperties()->lengthInMilliseconds() > 0);
}

// find over the first `topFolders` folders, then the tags of what it found.
std::set<std::string> RunFind(int topFolders) {
    std::string command = "find";
    for (int a = 0; a < topFolders; ++a) {
        command += " '" + TheTree().native + "/" + TheTree().top[a] + "'";
    }
    command += " -type f -size +40959c \\(";
    for (size_t i = 0; i < std::size(kExtensions); ++i) {
        command += std::string(i == 0 ? "" : " -o") + " -iname '*." + kExtensions[i] + "'";
    }
    command += " \\)";
    std::set<std::string> found;
    size_t tagged = 0;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char line[4096];
        while (std::fgets(line, sizeof(line), pipe) != nullptr) {
            std::string path = line;
            path.pop_back();
            tagged += ReadTags(path) != 0 ? 1 : 0;
            found.insert(plat::LowerCaseUtf8(path));
        }
        pclose(pipe);
    }
    if (tagged != found.size()) {
        found.clear();  // a file without its tags: the check fails
    }
    return found;
}

std::set<std::string> RunFinder(int topFolders) {
    FakeFinderOwner owner;
    CDiskMediaScanner scanner(&owner, nullptr);
    scanner.SetPauseMs(0);
    for (int a = 0; a < topFolders; ++a) {
        int32_t depth = 0;
        int32_t found = 0;
        scanner.ScanFolder(u"D:\\" + plat::Utf8ToUtf16(TheTree().top[a]), depth, found, nullptr,
                           TRUE);
    }
    std::set<std::string> paths;
    for (const tagLocalMedia* record : owner.Added()) {
        if (record->author.empty()) {
            return {};  // a file without its tags: the check fails
        }
        const auto native = plat::ToNativePathW(record->path);
        paths.insert(plat::LowerCaseUtf8(native.value_or("?")));
    }
    return paths;
}

void Check(const std::set<std::string>& found, int topFolders, benchmark::State& state) {
    if (found != Expected(topFolders)) {
        std::fprintf(stderr, "found %zu of %zu\n", found.size(), Expected(topFolders).size());
        state.SkipWithError("the found set differs from the generated media files");
    }
}

int FilesIn(int topFolders) {
    return kFiles / kTopFolders * topFolders;
}

void BM_Find(benchmark::State& state) {
    TheTree();
    const int top = static_cast<int>(state.range(0));
    RunFind(top);  // warm the cache
    for (auto _ : state) {
        Check(RunFind(top), top, state);
    }
    state.SetItemsProcessed(state.iterations() * FilesIn(top));
}

void Finder(benchmark::State& state, bool spellingCache) {
    TheTree();
    const int top = static_cast<int>(state.range(0));
    plat::SetFolderSpellingCache(spellingCache);
    RunFinder(top);
    for (auto _ : state) {
        Check(RunFinder(top), top, state);
    }
    plat::SetFolderSpellingCache(true);
    state.SetItemsProcessed(state.iterations() * FilesIn(top));
}

void BM_Finder(benchmark::State& state) {
    Finder(state, true);
}
void BM_FinderNoSpellingCache(benchmark::State& state) {
    Finder(state, false);
}

// Wall time (find runs in a process of its own), over half and all of the
// tree.
void HalfAndWhole(benchmark::internal::Benchmark* bench) {
    bench->Arg(kTopFolders / 2)
        ->Arg(kTopFolders)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->Repetitions(3)
        ->UseRealTime();
}
BENCHMARK(BM_Find)->Apply(HalfAndWhole);
BENCHMARK(BM_Finder)->Apply(HalfAndWhole);
BENCHMARK(BM_FinderNoSpellingCache)->Apply(HalfAndWhole);

// The ratios against find, and the finder's rate over the whole tree
// against its rate over half of it.
class FinderReporter : public RatioReporter {
public:
    FinderReporter()
        : RatioReporter({{"BM_Finder", "BM_Find"}, {"BM_FinderNoSpellingCache", "BM_Find"}},
                        "items_per_second") {}

    void Finalize() override {
        RatioReporter::Finalize();
        const double half = RateOf("BM_Finder/" + std::to_string(kTopFolders / 2) + "/");
        const double whole = RateOf("BM_Finder/" + std::to_string(kTopFolders) + "/");
        if (half > 0 && whole > 0) {
            std::printf("  %-44s %6.2f  (vs BM_Finder/%d)\n", "BM_FinderGrowth/100000_vs_50000",
                        whole / half, kTopFolders / 2);
            PrintBenchRow("BM_FinderGrowth/100000_vs_50000", whole, half, whole / half,
                          "items_per_second");
        }
    }

private:
    double RateOf(const std::string& prefix) const {
        for (const auto& [name, rate] : Rates()) {
            if (name.compare(0, prefix.size(), prefix) == 0) {
                return rate;
            }
        }
        return 0;
    }
};

}  // namespace

int main(int argc, char** argv) {
    setenv("VXT_ROOT", (fs::current_path() / "finder-bench-root").c_str(), 0);
    benchmark::Initialize(&argc, argv);
    FinderReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    FreeWmvCore();
    return 0;
}
