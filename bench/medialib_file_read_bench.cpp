// CCyFile::ReadToBuffer of a 512 MiB file against opening it and one read()
// into a new buffer, both from the page cache.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common_bench_ratio.h"
#include "mls/io/cy_file.h"

namespace {

// 512 shifted left by 20 is 536,870,912 bytes.
constexpr size_t kBytes = size_t{512} << 20;
std::string g_folder;
std::string g_path;

// Writes 512 blocks of 1 MiB each; any short write aborts the run before a benchmark starts.
void WriteFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mls-read-XXXXXX").string();
    g_folder = mkdtemp(pattern.data());
    g_path = g_folder + "/big.bin";
    const int fd = open(g_path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    std::vector<char> block(size_t{1} << 20, 'r');
    for (size_t done = 0; done < kBytes; done += block.size()) {
        if (write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) {
            std::abort();
        }
    }
    close(fd);
}

void BM_PlainRead(benchmark::State& state) {
    for (auto _ : state) {
        const int fd = open(g_path.c_str(), O_RDONLY | O_CLOEXEC);
        // One spare byte so the terminating zero at buffer[done] fits even when all kBytes arrive.
        char* buffer = new char[kBytes + 1];
        size_t done = 0;
        // read may return fewer bytes than asked, so the loop continues until the file is done;
        // zero (end of file) or an error stops it early.
        while (done < kBytes) {
            const ssize_t n = read(fd, buffer + done, kBytes - done);
            if (n <= 0) {
                break;
            }
            done += static_cast<size_t>(n);
        }
        buffer[done] = '\0';
        benchmark::DoNotOptimize(buffer);
        delete[] buffer;
        close(fd);
        // A short read is reported only after the buffer and descriptor have been released.
        if (done != kBytes) {
            state.SkipWithError("short read");
        }
    }
    // Feeds bytes_per_second, the counter main compares between the two benchmarks.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

void BM_ReadToBuffer(benchmark::State& state) {
    for (auto _ : state) {
        CCyFile file(g_folder.c_str());
        if (!file.Open("big.bin") || file.ReadToBuffer(0, 0) == nullptr ||
            file.GetBufferLength() != kBytes) {
            state.SkipWithError("ReadToBuffer failed");
        }
        // The buffer is freed every round, even after a failed check.
        file.FreeBuffer();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_ReadToBuffer)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

}  // namespace

int main(int argc, char** argv) {
    // The file is written before any benchmark runs, and the whole folder is removed after
    // Shutdown.
    WriteFile();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({{"BM_ReadToBuffer", "BM_PlainRead"}}, "bytes_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::filesystem::remove_all(g_folder);
    return 0;
}
