// CBEncode::Parse of a generated 64 MB metainfo with 200,000 files, against
// a minimal walker that validates the same bytes without building values.
// BM_Parse parses again into one document, as a reader of many torrents
// would (the arena's pages are reused); BM_ParseFreshDocument builds a new
// document each time and so also pays for first touching ~70 MB of values.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "common_bench_ratio.h"
#include "mls/torrent/bencode.h"
#include "torrent_test_writer.h"

namespace {

const std::string& Metainfo() {
    // Built once on first call; Dict, List, Str and Int return encoded text, so the files list is
    // raw bencode concatenated between "l" and "e" and placed into the info dictionary as it
    // stands.
    static const std::string data = [] {
        using namespace torrent_test;
        std::string files = "l";
        for (int i = 0; i < 200000; ++i) {
            files += Dict({{"length", Int(1000 + i)},
                           {"path", List({Str("dir" + std::to_string(i % 100)),
                                          Str("file" + std::to_string(i) + ".dat")})}});
        }
        files += "e";
        // The pieces string is sized so files plus pieces reach at most 64 MiB, in whole 20-byte
        // units; the floor division drops up to 19 bytes, and the surrounding keys add a few dozen
        // more.
        const size_t pieces = ((size_t{64} << 20) - files.size()) / 20;
        return Dict({{"announce", Str("http://127.0.0.1/announce")},
                     {"info", Dict({{"files", files},
                                    {"name", Str("bench")},
                                    {"piece length", Int(262144)},
                                    {"pieces", Str(std::string(pieces * 20, 'p'))}})}});
    }();
    return data;
}

// The floor: checks the grammar and bounds, builds nothing.
const char* Walk(const char* p, const char* end, int depth) {
    // The top call passes depth 1, and each nested value adds one, checked against the same limit
    // the parser uses.
    if (p >= end || depth > CBEncode::kMaxDepth) {
        return nullptr;
    }
    // An integer must have at least one digit and a closing 'e'; "i42e" returns the byte after
    // 'e', while a sign such as "i-1e" fails here.
    if (*p == 'i') {
        const char* q = p + 1;
        while (q < end && *q >= '0' && *q <= '9') {
            ++q;
        }
        return q > p + 1 && q < end && *q == 'e' ? q + 1 : nullptr;
    }
    if (*p == 'l' || *p == 'd') {
        const bool dict = *p == 'd';
        ++p;
        // For a dictionary the key is walked as any value, then its value; the loop ends at 'e' or
        // on the first failure.
        while (p != nullptr && p < end && *p != 'e') {
            if (dict) {
                p = Walk(p, end, depth + 1);  // the key
            }
            p = p == nullptr ? nullptr : Walk(p, end, depth + 1);
        }
        // Requires the closing 'e' inside the buffer; a list cut off at the end fails rather than
        // reading past it.
        return p != nullptr && p < end ? p + 1 : nullptr;
    }
    int64_t length = 0;
    const char* q = p;
    while (q < end && *q >= '0' && *q <= '9') {
        length = length * 10 + (*q++ - '0');
    }
    // The length must leave that many bytes after the colon: "4:spam" has q at ':', length 4, and
    // returns q + 5, just past "spam".
    if (q == p || q >= end || *q != ':' || length > end - (q + 1)) {
        return nullptr;
    }
    return q + 1 + length;
}

void BM_Walker(benchmark::State& state) {
    const std::string& data = Metainfo();
    for (auto _ : state) {
        const char* end = Walk(data.data(), data.data() + data.size(), 1);
        // Success means the walk consumed exactly the whole buffer; trailing bytes also fail.
        if (end != data.data() + data.size()) {
            state.SkipWithError("walker failed");
        }
    }
    // Bytes per second is the measure the reporter compares, so both parses and the walker set it
    // from the same data size.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

void BM_Parse(benchmark::State& state) {
    const std::string& data = Metainfo();
    // One document outlives all iterations, so each Parse reuses what the previous one left.
    CBEncode document;
    for (auto _ : state) {
        if (!document.Parse(reinterpret_cast<const uint8_t*>(data.data()), data.size())) {
            state.SkipWithError("parse failed");
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

void BM_ParseFreshDocument(benchmark::State& state) {
    const std::string& data = Metainfo();
    for (auto _ : state) {
        // Built and destroyed inside the loop, so construction, first use of its memory and
        // teardown are all timed.
        CBEncode document;
        if (!document.Parse(reinterpret_cast<const uint8_t*>(data.data()), data.size())) {
            state.SkipWithError("parse failed");
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

BENCHMARK(BM_Walker)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ParseFreshDocument)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
    // Generating the 64 MB metainfo here keeps it out of the first timed iteration.
    Metainfo();
    benchmark::Initialize(&argc, argv);
    // Both parse variants are measured against the walker, by bytes per second.
    RatioReporter reporter({{"BM_Parse/", "BM_Walker/"}, {"BM_ParseFreshDocument", "BM_Walker"}},
                           "bytes_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
