// ParseTorrentInfo on a torrent of 10,000 files, against one SHA-1 (EVP) of
// the whole file read from disk: the least any reader of it must do.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common_bench_ratio.h"
#include "mls/torrent/torrent_parser.h"
#include "torrent_test_writer.h"

namespace {

// Set once by WriteTorrent, before any benchmark runs.
std::string g_folder;
std::string g_path;
size_t g_size = 0;

void WriteTorrent() {
    using namespace torrent_test;
    TorrentSpec spec;
    // The spec's default files are cleared so the torrent holds exactly the 10,000 below.
    spec.files.clear();
    for (int i = 0; i < 10000; ++i) {
        // Spreads the files over ten folders, disc0 to disc9, each file 3,000,000 bytes, for
        // 30,000,000,000 bytes in all.
        spec.files.push_back(
            {{"disc" + std::to_string(i % 10), "track" + std::to_string(i)}, 3000000});
    }
    spec.pieceLength = 262144;
    // Computed in 64-bit arithmetic before the cast. 30000000000 / 262144 truncates to 114440, and
    // the extra piece covers the 240,640 remaining bytes, giving 114441.
    spec.pieces = Pieces(static_cast<int>(30000000000 / 262144) + 1);
    const std::string bytes = Torrent(spec);
    std::string pattern = (std::filesystem::temp_directory_path() / "mls-torrent-XXXXXX").string();
    g_folder = mkdtemp(pattern.data());
    g_path = g_folder + "/bench.torrent";
    std::ofstream(g_path, std::ios::binary) << bytes;
    g_size = bytes.size();
}

void BM_Sha1OfFile(benchmark::State& state) {
    for (auto _ : state) {
        std::ifstream file(g_path, std::ios::binary);
        // The file is read from disk each iteration, so the floor includes the read as well as the
        // hash.
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha1(), nullptr);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g_size));
}

void BM_ParseTorrentInfo(benchmark::State& state) {
    for (auto _ : state) {
        tagTorrentInfo* info = nullptr;
        // Fails if parsing fails or the file count is not the 10,000 written.
        if (!ParseTorrentInfo(g_path.c_str(), &info) || info->fileCount != 10000) {
            state.SkipWithError("ParseTorrentInfo failed");
        }
        FreeTorrentInfo(info);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g_size));
}

// Real time is measured because file reads dominate. MinTime(2) runs each benchmark for at least
// two seconds.
BENCHMARK(BM_Sha1OfFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_ParseTorrentInfo)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
    WriteTorrent();
    benchmark::Initialize(&argc, argv);
    // The parser is compared with the SHA-1 floor on bytes per second.
    RatioReporter reporter({{"BM_ParseTorrentInfo", "BM_Sha1OfFile"}}, "bytes_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::filesystem::remove_all(g_folder);
    return 0;
}
