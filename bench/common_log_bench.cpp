// Lines per second of WriteLog from 1 and 8 threads, against a plain
// fprintf + fflush loop that formats the same line and stores CR LF.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "common/log.h"
#include "common_bench_ratio.h"

namespace {

// Opened in main before any benchmark runs; all threads of the baseline write to this one stream.
FILE* g_baselineFile = nullptr;

void BM_WriteLog(benchmark::State& state) {
    // The counter belongs to each thread, so with 8 threads every thread writes its own numbered
    // lines.
    int64_t n = 0;
    for (auto _ : state) {
        WriteLog(LOG_INFO, "CUpdateManager::Process - line %lld of thread %d",
                 static_cast<long long>(n++), state.thread_index());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_FprintfBaseline(benchmark::State& state) {
    int64_t n = 0;
    char message[256];
    char line[512];
    std::string stored;
    for (auto _ : state) {
        std::snprintf(message, sizeof(message), "CUpdateManager::Process - line %lld of thread %d",
                      static_cast<long long>(n++), state.thread_index());
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        // The date is written as YYYYMMDD#HH:MM:SS and the level is right-aligned in seven columns
        // ahead of a tab and the message.
        std::snprintf(line, sizeof(line), " %04d%02d%02d#%02d:%02d:%02d %7s: \t%s\n",
                      local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                      local.tm_min, local.tm_sec, "INFO", message);
        stored.clear();
        // A CR goes before every LF, so the stored line ends in CR LF.
        for (const char* c = line; *c != '\0'; ++c) {
            if (*c == '\n') {
                stored.push_back('\r');
            }
            stored.push_back(*c);
        }
        // The stream lock covers both the write and the flush, so lines from the 8 threads never
        // interleave and each line is flushed whole.
        flockfile(g_baselineFile);
        std::fprintf(g_baselineFile, "%s", stored.c_str());
        std::fflush(g_baselineFile);
        funlockfile(g_baselineFile);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_FprintfBaseline)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_WriteLog)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // The log goes to the current folder: work in a scratch folder.
    std::string folder =
        (std::filesystem::temp_directory_path() / "common-log-bench-XXXXXX").string();
    // Both logs use relative paths, so after chdir they land in the scratch folder.
    if (mkdtemp(folder.data()) == nullptr || chdir(folder.c_str()) != 0) {
        std::perror("scratch folder");
        return 1;
    }
    // Binary append mode writes the CR LF bytes unchanged.
    g_baselineFile = std::fopen("baseline.log", "ab");
    if (g_baselineFile == nullptr) {
        std::perror("baseline.log");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({{"BM_WriteLog", "BM_FprintfBaseline"}}, "items_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The log is closed before the folder that holds it is removed.
    CloseLog();
    std::fclose(g_baselineFile);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
