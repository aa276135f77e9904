// The local media finder's walk over 100,000 generated files (mixed-case
// folders to depth 6, one file in ten a sparse media file of 40 KB sorting
// first in its folder), pauses off, into a fake tree window, against `find`
// with the same size and extension tests over the same tree (warm cache).
// Both must find the same files. Goal: at least 0.8 of find's rate. Also
// shown without the layer's memory of folder spellings.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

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

struct Tree {
    std::string native;
    std::set<std::string> media;  // lower-cased native paths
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
        made.native = (fs::current_path() / "finder-bench-tree").string();
        setenv("VXT_DRIVE_D", made.native.c_str(), 1);
        setenv("TMP", "/var/tmp", 1);
        setenv("TEMP", "/var/tmp", 1);
        media_fixtures::InstallRuntime("WMVCORE.DLL");
        const bool exists = fs::exists(made.native + "/done");
        int files = 0;
        int folder = 0;
        for (int a = 0; a < 10; ++a) {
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
                                    media_fixtures::WriteFile(path, {}, media ? 40960 : 0);
                                }
                                if (media) {
                                    made.media.insert(plat::LowerCaseUtf8(path));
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

std::set<std::string> RunFind() {
    std::string command = "find '" + TheTree().native + "' -type f -size +40959c \\(";
    for (size_t i = 0; i < std::size(kExtensions); ++i) {
        command += std::string(i == 0 ? "" : " -o") + " -iname '*." + kExtensions[i] + "'";
    }
    command += " \\)";
    std::set<std::string> found;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char line[4096];
        while (std::fgets(line, sizeof(line), pipe) != nullptr) {
            std::string path = line;
            path.pop_back();
            found.insert(plat::LowerCaseUtf8(path));
        }
        pclose(pipe);
    }
    return found;
}

std::set<std::string> RunFinder() {
    FakeFinderOwner owner;
    CDiskMediaScanner scanner(&owner, nullptr);
    scanner.SetPauseMs(0);
    int32_t depth = 0;
    int32_t found = 0;
    scanner.ScanFolder(u"D:\\", depth, found, nullptr, TRUE);
    std::set<std::string> paths;
    for (const tagLocalMedia* record : owner.Added()) {
        const auto native = plat::ToNativePathW(record->path);
        paths.insert(plat::LowerCaseUtf8(native.value_or("?")));
    }
    return paths;
}

void Check(const std::set<std::string>& found, benchmark::State& state) {
    if (found != TheTree().media) {
        state.SkipWithError("the found set differs from the generated media files");
    }
}

void BM_Find(benchmark::State& state) {
    TheTree();
    RunFind();  // warm the cache
    for (auto _ : state) {
        Check(RunFind(), state);
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}

void Finder(benchmark::State& state, bool spellingCache) {
    TheTree();
    plat::SetFolderSpellingCache(spellingCache);
    RunFinder();
    for (auto _ : state) {
        Check(RunFinder(), state);
    }
    plat::SetFolderSpellingCache(true);
    state.SetItemsProcessed(state.iterations() * kFiles);
}

void BM_Finder(benchmark::State& state) {
    Finder(state, true);
}
void BM_FinderNoSpellingCache(benchmark::State& state) {
    Finder(state, false);
}

// Wall time: find runs in a process of its own.
BENCHMARK(BM_Find)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_Finder)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_FinderNoSpellingCache)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    setenv("VXT_ROOT", (fs::current_path() / "finder-bench-root").c_str(), 0);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({{"BM_Finder", "BM_Find"}, {"BM_FinderNoSpellingCache", "BM_Find"}},
                           "items_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    FreeWmvCore();
    return 0;
}
