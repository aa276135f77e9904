// Downloads from the loopback stand-in server: one 1 GiB file, and 10,000
// small files (100 folders of 100) over one connection, against the curl program doing the same
// (`curl -o` for the big file, one curl with a config file of 10,000
// transfers for the small ones). The peak memory counter shows that a
// download does not grow with the file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/app_path.h"
#include "common_bench_ratio.h"
#include "platform/clock.h"
#include "update_server/update_server.h"
#include "updater/action_download.h"
#include "updater_bench_support.h"

namespace {

// 2^30 = 1,073,741,824 bytes; the small files total 10,000 × 1,024 = 10,240,000 bytes.
constexpr uint64_t kBigSize = 1ull << 30;
constexpr int kSmallCount = 10000;
constexpr size_t kSmallSize = 1024;

// Lives through every benchmark; main stops it after Shutdown.
std::unique_ptr<standin::UpdateServer> g_server;
std::string g_served;

// Spread over 100 folders, as an installation's files are.
std::string SmallName(int i) {
    char name[40];
    // For example i = 1234 gives "small/d34/f01234.bin", 20 characters, well within the buffer;
    // five digits hold every i below 10,000.
    std::snprintf(name, sizeof(name), "small/d%02d/f%05d.bin", i % 100, i);
    return name;
}

void PrepareServer() {
    g_served = updater_bench::Root() + "/served";
    std::filesystem::create_directories(g_served);
    // A sparse file: the bytes cost no disk, and both sides read the same.
    const int fd = open((g_served + "/big.bin").c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    // ftruncate lengthens the empty file to 1 GiB; if open or ftruncate fails the run stops, since
    // both benchmarks of the big file need it.
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(kBigSize)) != 0) {
        std::perror("big.bin");
        std::exit(1);
    }
    close(fd);
    const std::string block(kSmallSize, 's');
    for (int i = 0; i < kSmallCount; ++i) {
        updater_bench::WriteText(g_served + "/" + SmallName(i), block);
    }
    standin::ServerOptions options;
    options.root = g_served;
    options.blockSize = 256 * 1024;
    g_server = std::make_unique<standin::UpdateServer>(options);
    if (!g_server->Start()) {
        std::fprintf(stderr, "cannot start the stand-in server\n");
        std::exit(1);
    }
    // Configured after Start(), so the configuration names this server's BaseUrl().
    updater_bench::SetUpUpdater(g_server->BaseUrl());
}

std::string Destination() {
    return updater_bench::Root() + "/received";
}

void RunDownload(benchmark::State& state, std::vector<FilePair> files) {
    const CTextString saveDir = CAppPath::GetInstance().GetUserdataPath() + "/received";
    for (auto _ : state) {
        state.PauseTiming();
        // The same folder as saveDir: SetUpUpdater puts the user-data folder at Root()/userdata.
        std::filesystem::remove_all(updater_bench::Root() + "/userdata/received");
        CEventQueue::GetInstance().Create();  // room for the percentages
        CActionDownLoad action(CTextString(g_server->BaseUrl()), saveDir, files);
        state.ResumeTiming();
        // kInfinite lets the timing cover the whole transfer; a failed start or wait marks the run
        // as an error.
        if (action.Start() != 0 || !action.WaitDone(plat::kInfinite)) {
            state.SkipWithError("download did not run");
        }
    }
}

void BM_Download_Big(benchmark::State& state) {
    // PeakRssMiB is a high-water mark, so the growth is the rise over every iteration; it reads 0
    // when an earlier benchmark already went higher.
    const double before = updater_bench::PeakRssMiB();
    RunDownload(state, {{"", "big.bin"}});
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kBigSize));
    state.counters["peak_rss_growth_MiB"] = updater_bench::PeakRssMiB() - before;
}

void BM_Curl_Big(benchmark::State& state) {
    // A folder of its own under Root(), apart from the action's, made empty again for each run.
    const std::string target = Destination() + "/big.bin";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(Destination());
        std::filesystem::create_directories(Destination());
        state.ResumeTiming();
        if (!updater_bench::Shell("curl -s -o '" + target + "' '" + g_server->BaseUrl() +
                                  "big.bin'")) {
            state.SkipWithError("curl failed (is it installed?)");
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kBigSize));
}

void BM_Download_Small(benchmark::State& state) {
    std::vector<FilePair> files;
    // The 10,000 names are built once, outside the timed part.
    for (int i = 0; i < kSmallCount; ++i) {
        files.push_back({"", CTextString(SmallName(i))});
    }
    const double before = updater_bench::PeakRssMiB();
    RunDownload(state, files);
    state.SetItemsProcessed(state.iterations() * kSmallCount);
    state.SetBytesProcessed(state.iterations() * kSmallCount * static_cast<int64_t>(kSmallSize));
    state.counters["peak_rss_growth_MiB"] = updater_bench::PeakRssMiB() - before;
}

void BM_Curl_Small(benchmark::State& state) {
    // One curl process, one connection reused for every transfer; it makes
    // the folders as the download action does.
    const std::string config = updater_bench::Root() + "/curl-small.cfg";
    // create-dirs makes curl create the hundred folders d00 to d99 as it writes.
    std::string lines = "create-dirs\n";
    for (int i = 0; i < kSmallCount; ++i) {
        lines += "url = \"" + g_server->BaseUrl() + SmallName(i) + "\"\noutput = \"" +
                 Destination() + "/" + SmallName(i) + "\"\n";
    }
    // Written once, before the loop; each iteration only reruns curl on it.
    updater_bench::WriteText(config, lines);
    for (auto _ : state) {
        state.PauseTiming();
        // No folder is made here; create-dirs takes care of it.
        std::filesystem::remove_all(Destination());
        state.ResumeTiming();
        if (!updater_bench::Shell("curl -s -K '" + config + "'")) {
            state.SkipWithError("curl failed (is it installed?)");
        }
    }
    state.SetItemsProcessed(state.iterations() * kSmallCount);
    state.SetBytesProcessed(state.iterations() * kSmallCount * static_cast<int64_t>(kSmallSize));
}

// Three fixed iterations, since one iteration moves a whole gigabyte.
BENCHMARK(BM_Curl_Big)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Download_Big)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Curl_Small)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Download_Small)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    updater_bench::Root();
    PrepareServer();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(
        {{"BM_Download_Big", "BM_Curl_Big"}, {"BM_Download_Small", "BM_Curl_Small"}},
        "bytes_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Stopped after Shutdown, once no benchmark can still reach it.
    g_server->Stop();
    updater_bench::Cleanup();
    return 0;
}
