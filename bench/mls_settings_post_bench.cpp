// The statistics sender: 200 Post() calls to a loopback server until every
// request is freed, against 200 POSTs of the same request through one
// libcurl easy handle in a loop. A thread per request is the design; the
// goal is at most three times the loop's time (a ratio of 0.33 or more).
// The peak number of the process's threads while the posts run is printed
// too, and so is the floor that the design sets: 200 bare thread starts of
// the platform (each waits for its thread's id) against the same loop.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "capture_server/capture_server.h"
#include "common_bench_ratio.h"
#include "mls/io/post_task.h"
#include "platform/clock.h"
#include "platform/http_request.h"
#include "platform/thread.h"
#include "platform/ui/message.h"
#include "platform/ui/message_ids.h"

namespace {

constexpr int kPosts = 200;

standin::CaptureServer& Server() {
    static standin::CaptureServer server;
    static const bool started = server.Start();
    (void)started;
    return server;
}

class CountedTask : public CPostTask {
public:
    size_t Listed() {
        CCritSectionLock lock(&m_Lock);
        return m_vecThreads.size();
    }
};

int ProcessThreads() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Threads:", 0) == 0) {
            return std::stoi(line.substr(8));
        }
    }
    return 0;
}

void BM_Post200(benchmark::State& state) {
    plat::http::SetDefaultPortOverride(Server().Port());
    CountedTask task;
    task.StartThread(nullptr);
    // A report sent before the collector's thread has a message queue is
    // lost (its request stays listed until the owner goes): post only once
    // the queue takes messages.
    while (!plat::ui::PostThreadMessage(task.GetThreadId(), plat::ui::WM_NULL, 0, 0)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    int peak = 0;
    for (auto _ : state) {
        for (int i = 0; i < kPosts; ++i) {
            task.Post(u"127.0.0.1", u"/stat.php?cid=1&t=play");
            if (i % 10 == 9) {
                peak = std::max(peak, ProcessThreads());
            }
        }
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (task.Listed() != 0) {
            peak = std::max(peak, ProcessThreads());
            std::this_thread::sleep_for(std::chrono::microseconds(50));
            if (std::chrono::steady_clock::now() > giveUp) {
                state.SkipWithError("requests still listed after 30 s");
                break;
            }
        }
    }
    task.RequestExit();
    task.StopThread(nullptr, 100);
    state.SetItemsProcessed(state.iterations() * kPosts);
    state.counters["peak_threads"] = peak;
}

// The cost a Post() cannot avoid: 200 threads started, then all waited for
// and closed.
void BM_ThreadStart200(benchmark::State& state) {
    std::vector<plat::ThreadHandle> handles;
    for (auto _ : state) {
        handles.clear();
        for (int i = 0; i < kPosts; ++i) {
            handles.push_back(plat::CreateThread([] { return 0u; }).handle);
        }
        for (const plat::ThreadHandle& handle : handles) {
            plat::WaitForThread(handle, plat::kInfinite);
            plat::CloseThreadHandle(handle);
        }
    }
    state.SetItemsProcessed(state.iterations() * kPosts);
}

size_t Drop(char*, size_t size, size_t count, void*) {
    return size * count;
}

void BM_EasyLoop200(benchmark::State& state) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const std::string url =
        "http://127.0.0.1:" + std::to_string(Server().Port()) + "/stat.php?cid=1&t=play";
    curl_slist* headers = nullptr;
    for (const char* line :
         {"Accept:\t\t*/*",
          "User-Agent:\tMozilla/4.0   (compatible;   MSIE   5.01;   Windows   NT   5.0)",
          "Content-Type:\tapplication/x-www-form-urlencoded", "Connection:\tclose"}) {
        headers = curl_slist_append(headers, line);
    }
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "");
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, 0L);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Drop);
    for (auto _ : state) {
        for (int i = 0; i < kPosts; ++i) {
            curl_easy_perform(easy);
        }
    }
    curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
    state.SetItemsProcessed(state.iterations() * kPosts);
}

class PostReporter : public RatioReporter {
public:
    PostReporter()
        : RatioReporter({{"BM_Post200", "BM_EasyLoop200"}, {"BM_ThreadStart200", "BM_EasyLoop200"}},
                        "items_per_second") {}
    void ReportRuns(const std::vector<Run>& runs) override {
        RatioReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto it = run.counters.find("peak_threads");
            if (it != run.counters.end()) {
                peak_ = std::max(peak_, it->second.value);
            }
        }
    }
    void Finalize() override {
        RatioReporter::Finalize();
        std::printf("  goal: 0.33 or more (at most three times the loop's time)\n");
        std::printf("Peak threads of the process during the posts: %.0f\n", peak_);
    }

private:
    double peak_ = 0;
};

}  // namespace

BENCHMARK(BM_Post200)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_ThreadStart200)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_EasyLoop200)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    PostReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
