// MultiSubstring of 100 items over 1 MB and 4 MB pages against a loop of
// plain memmem / strcasestr searches over the same text, and the peak heap
// of a whole resolve of a 4 MB page against its body size.
#include <benchmark/benchmark.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "common_bench_ratio.h"
#include "page_server.h"
#include "pattern_commands.h"
#include "resolver_state.h"
#include "rule_frame.h"

// Heap accounting for the peak-memory run: every allocation of the engine
// (linked statically here) goes through these.
namespace {
std::atomic<size_t> g_current{0};
std::atomic<size_t> g_peak{0};
}  // namespace

void* operator new(size_t size) {
    void* p = std::malloc(size + 16);
    if (p == nullptr)
        throw std::bad_alloc();
    *static_cast<size_t*>(p) = size;
    const size_t now = g_current += size;
    size_t peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
    return static_cast<char*>(p) + 16;
}
void operator delete(void* p) noexcept {
    if (p == nullptr)
        return;
    char* base = static_cast<char*>(p) - 16;
    g_current -= *reinterpret_cast<size_t*>(base);
    std::free(base);
}
void operator delete(void* p, size_t) noexcept {
    operator delete(p);
}

namespace {

// A page of `bytes` with 100 list items spread through it.
std::string MakePage(size_t bytes) {
    std::string page;
    page.reserve(bytes + 4096);
    const std::string filler =
        "<div class=\"row\"><span>Lorem ipsum dolor sit amet, consectetur</span></div>\n";
    const size_t step = bytes / 100;
    for (int item = 0; item < 100; ++item) {
        while (page.size() < step * static_cast<size_t>(item + 1))
            page += filler;
        page += "<a href=\"http://media.test/seg" + std::to_string(item) + ".flv\">";
    }
    return page;
}

void BM_MultiSubstring(benchmark::State& state) {
    const std::string page = MakePage(static_cast<size_t>(state.range(0)) << 20);
    for (auto _ : state) {
        const std::string list = linkprobe::MultiSubstring(page, "", "&*http:&*%$$%\">");
        benchmark::DoNotOptimize(list);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}

// The plain baseline: find each of the 100 items front to back with memmem,
// then the same count of case-insensitive strcasestr scans.
void BM_PlainSearchLoop(benchmark::State& state) {
    const std::string page = MakePage(static_cast<size_t>(state.range(0)) << 20);
    for (auto _ : state) {
        const char* at = page.c_str();
        size_t found = 0;
        for (int i = 0; i < 100; ++i) {
            const void* hit = memmem(at, page.size() - (at - page.c_str()), "http:", 5);
            if (hit == nullptr)
                break;
            at = static_cast<const char*>(hit) + 5;
            ++found;
            benchmark::DoNotOptimize(strcasestr(at, "\">"));
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}

BENCHMARK(BM_MultiSubstring)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSearchLoop)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// A resolve of a 4 MB page: fetch, list extraction, answer. Reports the peak
// heap of the call divided by the body size (target: under 5).
void BM_ResolvePeakMemory(benchmark::State& state) {
    linkprobe_test::PageServer server;
    const std::string page = MakePage(4u << 20);
    // Streamed from the one copy of the page, so the server adds no heap.
    server.Handle("/page", [&page](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(page.size(), "application/octet-stream",
                                 [&page](size_t offset, size_t length, httplib::DataSink& sink) {
                                     return sink.write(page.data() + offset,
                                                       std::min<size_t>(length, 1 << 16));
                                 });
    });
    double ratio = 0;
    for (auto _ : state) {
        std::string out(1 << 16, '\0');
        linkprobe::RuleRequest request;
        request.url = server.url("/page");
        const size_t before = g_current.load();
        g_peak = before;
        linkprobe::RunRuleCall(
            request, {out.data(), static_cast<int>(out.size())}, linkprobe::FrameOptions{},
            [](const linkprobe::RuleRequest&) {
                return linkprobe::RuleChoice{
                    {"RequestHttp(URL)", "MultiSubstring(<%key0%>,,&*http:&*%$$%\">)",
                     "ResetOrder(<%key1%>)", "GetResultForSina(<%key2%>)"},
                    false};
            });
        ratio = static_cast<double>(g_peak.load() - before) / static_cast<double>(page.size());
    }
    state.counters["peak_per_body"] = ratio;
}
BENCHMARK(BM_ResolvePeakMemory)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({{"BM_MultiSubstring", "BM_PlainSearchLoop"}}, "bytes_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
