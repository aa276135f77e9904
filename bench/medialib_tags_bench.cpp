// The tags reader over 2,000 fixtures (1,000 ASF, 1,000 MP3) through the
// Windows Media runtime, against TagLib's own reading of the same four
// values (FileRef, as its example tag reader does). Goal: at most 1.3 times
// TagLib's time (a ratio of 0.77 or more).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <filesystem>

#include "common_bench_ratio.h"
#include "media_fixtures.h"
#include "mlsv/media/media_info.h"
#include "platform/codepage.h"

namespace fs = std::filesystem;

namespace {

// Each file is named twice: native is the host path that TagLib opens, and windows is the M: path
// given to CGetMediaInfo.
struct Fixture {
    std::string native;
    plat::WString windows;
};

const std::vector<Fixture>& Fixtures() {
    static const std::vector<Fixture> fixtures = [] {
        const std::string folder = media_fixtures::MapDrive('M');
        media_fixtures::InstallRuntime("WMVCORE.DLL");
        std::vector<Fixture> made;
        for (int i = 0; i < 2000; ++i) {
            // Even indexes become ASF (.wma) and odd indexes MP3, giving 1,000 of each. The
            // duration is 60 + i % 600 seconds, so i = 1999 gives 259.
            const bool asf = i % 2 == 0;
            const std::u16string n = plat::Utf8ToUtf16(std::to_string(i));
            const media_fixtures::Tags tags{u"Title " + n + u" (live)", u"Artist " + n,
                                            u"Album " + n, static_cast<uint64_t>(60 + i % 600)};
            const std::string name = "f" + std::to_string(i) + (asf ? ".wma" : ".mp3");
            media_fixtures::WriteFile(
                folder + "/" + name,
                asf ? media_fixtures::MakeAsf(tags)
                    : media_fixtures::MakeMp3({tags.title, tags.author, tags.album, 3}));
            // The Windows path uses the same file name under M:, the drive mapped to this folder
            // above.
            made.push_back({folder + "/" + name, plat::Utf8ToUtf16("M:\\" + name)});
        }
        return made;
    }();
    return fixtures;
}

void BM_TagLibFileRef(benchmark::State& state) {
    const auto& fixtures = Fixtures();
    for (auto _ : state) {
        for (const Fixture& f : fixtures) {
            TagLib::FileRef file(f.native.c_str());
            // TagLib may fail to open a file or give no tag, so each value is read only when
            // present.
            if (!file.isNull() && file.tag() != nullptr) {
                benchmark::DoNotOptimize(file.tag()->artist());
                benchmark::DoNotOptimize(file.tag()->title());
                benchmark::DoNotOptimize(file.tag()->album());
            }
            if (!file.isNull() && file.audioProperties() != nullptr) {
                benchmark::DoNotOptimize(file.audioProperties()->lengthInSeconds());
            }
        }
    }
    // Counts one item per fixture per iteration, so items_per_second is files per second.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * fixtures.size()));
}

void BM_GetMediaInfo(benchmark::State& state) {
    const auto& fixtures = Fixtures();
    for (auto _ : state) {
        for (const Fixture& f : fixtures) {
            // One CGetMediaInfo is built per file, and the seconds it read are kept so the work is
            // not dropped.
            const CGetMediaInfo info(f.windows);
            benchmark::DoNotOptimize(info.m_nSeconds);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * fixtures.size()));
}

BENCHMARK(BM_TagLibFileRef)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_GetMediaInfo)->Unit(benchmark::kMillisecond)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
    // The last argument 0 leaves an existing VXT_ROOT untouched.
    setenv("VXT_ROOT", (fs::current_path() / "tags-bench-root").c_str(), 0);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({{"BM_GetMediaInfo", "BM_TagLibFileRef"}}, "items_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // WMVCORE is released once all the runs are done.
    FreeWmvCore();
    return 0;
}
