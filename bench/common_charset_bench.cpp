// MB/s of UTF-8 -> GB2312 and back on 1 MB texts, against a raw iconv() loop
// over a descriptor opened once.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/charset.h"
#include "common_bench_ratio.h"

namespace {

// The text is built from whole pieces only, so it ends a little under this size and no multi-byte
// character is ever cut at its end.
constexpr size_t kInputBytes = 1 << 20;

const std::string& Utf8Text() {
    // A function-local static, so the text is built once, on the first call, and the later
    // benchmarks reuse it.
    static const std::string text = [] {
        // Chinese, full-width punctuation and ASCII, all within GB2312.
        const std::string piece =
            "\xE4\xB8\xAD\xE6\x96\x87 update \xE6\xB5\x8B\xE8\xAF\x95\xEF\xBC\x8C"
            "42; ";
        std::string all;
        while (all.size() + piece.size() <= kInputBytes) {
            all += piece;
        }
        return all;
    }();
    return text;
}

const std::string& GbText() {
    // The GB2312 input is made by the library's own conversion of the UTF-8 text, so both
    // directions work on the same content; the first call comes before a timed loop.
    static const std::string text = [] {
        CTextString out;
        Utf8ToLocal(Utf8Text(), "gb2312", out);
        return std::string(out);
    }();
    return text;
}

void RawIconv(benchmark::State& state, const char* to, const char* from, const std::string& input,
              size_t room) {
    iconv_t descriptor = iconv_open(to, from);
    if (descriptor == reinterpret_cast<iconv_t>(-1)) {
        state.SkipWithError("iconv_open failed");
        return;
    }
    // iconv() takes a non-const input pointer, so the input is copied into a string of this
    // benchmark's own.
    std::string source = input;
    std::vector<char> output(room);
    for (auto _ : state) {
        char* in = source.data();
        // The count includes the terminating NUL, so it is converted too; this is why each
        // caller's room has one byte more than the input.
        size_t inLeft = source.size() + 1;
        char* out = output.data();
        size_t outLeft = output.size();
        if (iconv(descriptor, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) {
            state.SkipWithError("iconv failed");
            break;
        }
        // A call with null input writes any closing shift sequence and resets the descriptor's
        // state, so each iteration starts fresh.
        iconv(descriptor, nullptr, nullptr, &out, &outLeft);
        benchmark::DoNotOptimize(output.data());
    }
    iconv_close(descriptor);
    // The NUL is not counted, so the raw rate uses the same byte count as the library benchmarks
    // it is compared with.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}

void BM_RawUtf8ToGb2312(benchmark::State& state) {
    RawIconv(state, "gb2312", "UTF-8", Utf8Text(), Utf8Text().size() + 1);
}

void BM_RawGb2312ToUtf8(benchmark::State& state) {
    // Six output bytes for each input byte and the NUL are more than the conversion to UTF-8 can
    // produce from one input byte.
    RawIconv(state, "UTF-8", "gb2312", GbText(), 6 * (GbText().size() + 1));
}

void BM_Utf8ToLocal(benchmark::State& state) {
    const std::string& input = Utf8Text();
    for (auto _ : state) {
        // The output string is made inside the loop, so its allocation is part of each measured
        // conversion.
        CTextString out;
        Utf8ToLocal(input, "gb2312", out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}

void BM_LocalToUtf8(benchmark::State& state) {
    const std::string& input = GbText();
    for (auto _ : state) {
        CTextString out;
        LocalToUtf8(input, "gb2312", out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}

BENCHMARK(BM_RawUtf8ToGb2312)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf8ToLocal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawGb2312ToUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocalToUtf8)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(
        {{"BM_Utf8ToLocal", "BM_RawUtf8ToGb2312"}, {"BM_LocalToUtf8", "BM_RawGb2312ToUtf8"}},
        "bytes_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
