// A whole resolve of one representative rule (the tudou page rule: fetch the
// page, cut the id, fetch the play list, list and choose an address) against
// fetching its two pages alone from the same loopback server. The ratio is
// the engine's own overhead.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "common_bench_ratio.h"
#include "page_fetch.h"
#include "page_server.h"
#include "resolver_state.h"
#include "rule_frame.h"
#include "settings.h"
#include "site_rules.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

// A loopback server serves two documents: a page of about 200 KB that carries the id, and a play
// list with eight addresses.
struct Site {
    linkprobe_test::PageServer server;
    std::string pageUrl;
    std::string listUrl;

    Site() {
        std::string page = "<html><head><title>video</title></head><body>\n";
        // 200u << 10 is 204,800 bytes of filler before the script.
        while (page.size() < (200u << 10)) {
            page += "<div class=\"item\"><a href=\"/v/other.html\">another video</a></div>\n";
        }
        // The id 4242 here is the same value as the it= parameter in the list address below.
        page += "<script>\nvar iid:4242\n,other</script></body></html>";
        std::string list = "<v>";
        for (int i = 0; i < 8; ++i) {
            // The brt values cycle 0, 1, 2, 3 twice. Only item 5 gets the ?brt=3 suffix, and
            // BM_ResolveTudouRule checks for that address.
            list += "<f brt=\"" + std::to_string(i % 4) + "\">http://media.test/seg" +
                    std::to_string(i) + (i == 5 ? ".flv?brt=3" : ".flv") + "</f>";
        }
        list += "</v>";
        server.Serve("/tudou_domain/view/1.html", page);
        const std::string listTarget = "/tudou_play_host/v.action?vn=02&st=1%2C2%2C3&hd=2&it=4242";
        server.Serve(listTarget, list);
        pageUrl = server.url("/tudou_domain/view/1.html");
        listUrl = server.url(listTarget);

        // Points both settings keys at this server's host, loads them, then deletes the file. The
        // file is only needed while LoadSettingsFile reads it.
        const std::string path = "/tmp/linkprobe_rule_bench.cfg";
        std::ofstream out(path);
        out << "tudou_domain = " << server.host() << "/tudou_domain\n";
        out << "tudou_play_host = " << server.host() << "/tudou_play_host\n";
        out.close();
        linkprobe::LoadSettingsFile(path);
        std::remove(path.c_str());
    }
};

// The site is built on first use and shared by both benchmarks, so the setup is never timed more
// than once per run.
Site& TheSite() {
    static Site site;
    return site;
}

void BM_ResolveTudouRule(benchmark::State& state) {
    Site& site = TheSite();
    // One 64 KB output buffer is reused by every resolve.
    std::string out(1 << 16, '\0');
    for (auto _ : state) {
        linkprobe::RuleRequest request;
        request.url = site.pageUrl;
        const int code =
            linkprobe::RunRuleCall(request, {out.data(), static_cast<int>(out.size())},
                                   linkprobe::FrameOptions{}, linkprobe::ChooseSiteRule);
        // A resolve counts only if it returns 0 and its output holds the seg5 address. Otherwise
        // the run is marked failed and stops.
        if (code != 0 || out.find("seg5.flv?brt=3") == std::string::npos) {
            state.SkipWithError("the rule did not resolve");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_FetchPagesOnly(benchmark::State& state) {
    Site& site = TheSite();
    for (auto _ : state) {
        linkprobe::GetDocumentByUrls(site.pageUrl);
        linkprobe::GetDocumentByUrls(site.listUrl);
        // Reading the document size keeps the two fetches from being discarded.
        benchmark::DoNotOptimize(linkprobe::State().document.size());
    }
    state.SetItemsProcessed(state.iterations());
}

// Real time is used so that time spent waiting on the loopback server is counted.
BENCHMARK(BM_ResolveTudouRule)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FetchPagesOnly)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The ratio compares items per second of the full resolve with the fetch-only baseline.
    RatioReporter reporter({{"BM_ResolveTudouRule", "BM_FetchPagesOnly"}}, "items_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
