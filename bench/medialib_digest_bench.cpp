// Our own MD5 and SHA-1 against OpenSSL's EVP on the same 256 MiB, and
// CCyHash through the provider (acquired per digest, as its callers do)
// against a bare EVP call. SHA-1 is reported only: EVP may use the CPU's SHA
// instructions.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstring>
#include <random>
#include <vector>

#include "common_bench_ratio.h"
#include "mls/hash/cy_hash.h"
#include "mls/hash/digest.h"

namespace {

// 256 MiB is 268,435,456 bytes, a multiple of 8, so the fill loop below covers every byte.
constexpr size_t kBytes = size_t{256} << 20;

const std::vector<uint8_t>& Data() {
    static const std::vector<uint8_t> data = [] {
        std::vector<uint8_t> bytes(kBytes);
        // A fixed seed gives the same bytes on every run, 8 bytes per draw.
        std::mt19937_64 random(256);
        for (size_t i = 0; i + 8 <= bytes.size(); i += 8) {
            const uint64_t value = random();
            std::memcpy(bytes.data() + i, &value, 8);
        }
        return bytes;
    }();
    return data;
}

void Evp(benchmark::State& state, const EVP_MD* md) {
    uint8_t digest[EVP_MAX_MD_SIZE];
    for (auto _ : state) {
        unsigned int size = 0;
        // One-shot digest of the whole buffer; the return value is not checked.
        EVP_Digest(Data().data(), Data().size(), digest, &size, md, nullptr);
        benchmark::DoNotOptimize(digest);
    }
    // Bytes per second, the measure the reporter compares, from iterations times the buffer size.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

void BM_EvpMd5(benchmark::State& state) {
    Evp(state, EVP_md5());
}

void BM_EvpSha1(benchmark::State& state) {
    Evp(state, EVP_sha1());
}

void BM_OwnMd5(benchmark::State& state) {
    // 16 bytes for MD5 here and 20 for SHA-1 below.
    uint8_t digest[16];
    for (auto _ : state) {
        Md5Digest(Data().data(), Data().size(), kDigestRaw, digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

void BM_OwnSha1(benchmark::State& state) {
    uint8_t digest[20];
    for (auto _ : state) {
        Sha1Digest(Data().data(), Data().size(), kDigestRaw, digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

void BM_CyHashMd5(benchmark::State& state) {
    uint8_t digest[16];
    for (auto _ : state) {
        // A fresh object and context in every iteration, so acquisition is part of each timed
        // digest.
        CCyHash hash;
        hash.AcquireContext();
        // The size fits in 32 bits since 256 MiB is below 4 GiB.
        if (!hash.HashData(CALG_MD5, Data().data(), static_cast<uint32_t>(Data().size()), digest)) {
            state.SkipWithError("HashData failed");
        }
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

// Each benchmark runs for at least 2 seconds, so a 256 MiB digest is repeated enough times.
BENCHMARK(BM_EvpMd5)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_OwnMd5)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_CyHashMd5)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_EvpSha1)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_OwnSha1)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
    // Generating the 256 MiB here keeps it out of the first timed iteration.
    Data();
    benchmark::Initialize(&argc, argv);
    // Own MD5 and CyHash MD5 are each compared with EVP MD5, and own SHA-1 with EVP SHA-1, all by
    // bytes per second.
    RatioReporter reporter(
        {{"BM_OwnMd5", "BM_EvpMd5"}, {"BM_CyHashMd5", "BM_EvpMd5"}, {"BM_OwnSha1", "BM_EvpSha1"}},
        "bytes_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
