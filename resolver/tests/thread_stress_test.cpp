// Host threads calling the built library's exports at once, over a loopback
// page server: the process lives, no call waits past a bound, and every call
// gets its own page's answer and result code.
//
// Each case runs for LINKPROBE_STRESS_SECONDS seconds (2 when unset). A longer
// trial, under any preset:
//   LINKPROBE_STRESS_SECONDS=120 ctest --preset asan -R resolver_thread_stress
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "library_under_test.h"
#include "loopback_settings.h"
#include "page_server.h"
#include "refusing_port.h"

using namespace linkprobe_test;
using Clock = std::chrono::steady_clock;

namespace {

// A call queued behind the others never waits this long; the calls here take
// milliseconds each, even under a sanitizer.
constexpr auto kWaitBound = std::chrono::seconds(30);

// atoi gives 0 for non-numeric text, so unset, zero, negative or unreadable values all fall back
// to 2 seconds.
std::chrono::seconds StressDuration() {
    const char* text = std::getenv("LINKPROBE_STRESS_SECONDS");
    const int seconds = text != nullptr ? std::atoi(text) : 0;
    return std::chrono::seconds(seconds > 0 ? seconds : 2);
}

// Pages whose answers name their own id: the m1905 rule cuts "/v/ID.flv" out
// of the page, its parameter rule the hash "hID", and the parse service
// answers "http://media.test/ID/a.mp4" for a page address ending in ID.
class Site {
public:
    Site() {
        server_.Handle("/m1905_domain/page",
                       [](const httplib::Request& req, httplib::Response& res) {
                           // The page echoes its id query parameter, which is how each answer
                           // names its own page.
                           const std::string id = req.get_param_value("id");
                           res.set_content("<script>streamflv = \"/v/" + id +
                                               ".flv\";\nvar info={\"mp4\":" + "{\"hashid\":\"h" +
                                               id + "\"},\"fileformat\":\"mp4\"};</script>",
                                           "text/html");
                       });
        server_.Handle("/parse.php", [](const httplib::Request& req, httplib::Response& res) {
            const std::string page = req.get_param_value("kw");
            // The id is whatever follows the last '=' in kw, so for a kw ending in "page?id=17" it
            // is "17". Without any '=', npos + 1 wraps to 0 and the whole kw is used.
            const std::string id = page.substr(page.rfind('=') + 1);
            res.set_content("<table><td><br>\xCF\xC2 \"http://media.test/" + id +
                                "/a.mp4\" target=_blank</td></table>",
                            "text/html");
        });
        // The tudou play list is asked of a port that refuses: a failing fetch.
        UseLoopbackSettings(server_, {{"tudou_play_host", refusing_.host()}});
    }

    std::string Page(int id) const {
        return server_.url("/m1905_domain/page?id=" + std::to_string(id));
    }
    std::string FailingPage() const { return server_.url("/tudou_domain/playlist/i7.html"); }
    // Only the prefix of the answer, without its closing braces; IsPageAnswer appends the accepted
    // endings.
    std::string Answer(int id) const {
        return "{\"hd\":[\"http://" + server_.host() + "/m1905_file_host/movie/v/" +
               std::to_string(id) + ".flv\"],\"video_properties\":{\"vxtlisttype\":\"m1905\"";
    }

private:
    // Keeps its port bound for the Site's whole life, so the address named in the settings keeps
    // refusing.
    RefusingPort refusing_;
    PageServer server_;
};

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The m1905 answer is the same for both product versions; the version code
// may add "autoplaynext" as the last property.
bool IsPageAnswer(const std::string& out, const std::string& prefix) {
    // For id 5 this accepts Answer(5) + "}}" or Answer(5) followed by the autoplaynext property
    // and "}}".
    return out == prefix + "}}" || out == prefix + ",\"autoplaynext\":\"true\"}}";
}

// Globals rather than fixture members, because the plain function-pointer callback has no context.
// This counts the callbacks currently running, so a non-zero value before an increment means two
// threads were inside at once.
std::atomic<int> g_insideCallback{0};
std::atomic<int> g_overlappingCallbacks{0};
std::atomic<int> g_callbacks{0};
// Set by each SetUp so that HostLog can call back into the current test's library.
Linkprobe* g_library = nullptr;

// Calls back into the library from inside, as a host's log window might.
void HostLog(const char* message) {
    if (g_insideCallback.fetch_add(1) != 0)
        g_overlappingCallbacks.fetch_add(1);
    g_callbacks.fetch_add(1);
    // volatile keeps the two reads from being dropped; calling OutputErrorMsg and URLTIsRunning
    // from inside the callback exercises re-entry into the library.
    volatile size_t length = std::strlen(message) + std::strlen(g_library->OutputErrorMsg());
    (void)length;
    g_library->URLTIsRunning();
    g_insideCallback.fetch_sub(1);
}

// Runs one body per thread, over and over, until the time is up; collects
// what went wrong and how long the longest call took.
class Stress : public ::testing::Test {
protected:
    // The counters are globals that outlive each test, so they are reset here. lib_ is already
    // loaded by its member initializer, which runs before SetUp.
    void SetUp() override {
        g_library = &lib_;
        g_insideCallback = 0;
        g_overlappingCallbacks = 0;
        g_callbacks = 0;
        ASSERT_NE(lib_.handle, nullptr);
    }

    using Body = std::function<void(std::mt19937&)>;

    void Run(const std::vector<Body>& bodies) {
        const auto end = Clock::now() + StressDuration();
        std::vector<std::thread> threads;
        for (size_t i = 0; i < bodies.size(); ++i) {
            threads.emplace_back([&, i] {
                // A different fixed seed for each thread, so thread 0 seeds 1 and thread 1 seeds
                // 7920, and the call sequence repeats from run to run.
                std::mt19937 random(static_cast<unsigned>(i * 7919 + 1));
                // Bodies run whole iterations, so the last call may end after the deadline.
                while (Clock::now() < end)
                    bodies[i](random);
            });
        }
        for (auto& thread : threads)
            thread.join();
        std::printf("%llu calls, %zu wrong, longest %lld ms, %d log messages\n",
                    static_cast<unsigned long long>(calls_.load()), wrong_.size(),
                    static_cast<long long>(longest_.load() / 1000000), g_callbacks.load());
        // Each thread must have completed more than one call on average.
        EXPECT_GT(calls_.load(), bodies.size());
        // longest_ holds steady_clock tick counts and is read back here as nanoseconds.
        EXPECT_LT(std::chrono::nanoseconds(longest_.load()), kWaitBound);
        EXPECT_EQ(g_overlappingCallbacks.load(), 0) << "the log callback ran on two threads";
        std::lock_guard<std::mutex> lock(mutex_);
        // The lock is still taken after the join because wrong_ is always accessed under mutex_.
        EXPECT_TRUE(wrong_.empty()) << wrong_.size() << " wrong, the first: " << wrong_.front();
    }

    // Times one call.
    template <typename Fn>
    auto Timed(Fn&& fn) {
        const auto start = Clock::now();
        // fn must return a value; calls that return nothing are wrapped in lambdas that return 0.
        auto result = fn();
        const int64_t took = (Clock::now() - start).count();
        int64_t seen = longest_.load();
        // On failure, compare_exchange_weak reloads seen, so the loop ends once took is stored or
        // another thread has stored a larger value.
        while (took > seen && !longest_.compare_exchange_weak(seen, took)) {
        }
        ++calls_;
        return result;
    }

    // Threads record failures here instead of asserting, so one bad call does not stop the others;
    // the first recorded message is reported in Run.
    void Check(bool ok, const std::string& what) {
        if (ok)
            return;
        std::lock_guard<std::mutex> lock(mutex_);
        wrong_.push_back(what);
    }

    // One resolve of page `id` through the main rule tables.
    void ResolvePage(std::mt19937& random) {
        // Ids 0 to 999, so threads often resolve the same page at once.
        const int id = static_cast<int>(random() % 1000);
        std::string out(4096, '\0');
        const int code = Timed([&] {
            return lib_.AnalysisRealUrl2(0, site_.Page(id).c_str(), out.data(), 4096, 0, "", "",
                                         "");
        });
        // Trims the buffer to the text before its first NUL.
        out.resize(std::strlen(out.c_str()));
        Check(code == 0 && IsPageAnswer(out, site_.Answer(id)),
              "page " + std::to_string(id) + ": " + std::to_string(code) + " " + out);
    }

    // Any export, at random.
    void AnyExport(std::mt19937& random) {
        const int id = static_cast<int>(random() % 1000);
        const std::string idText = std::to_string(id);
        const std::string page = site_.Page(id);
        std::string out(4096, '\0');
        char* buffer = out.data();
        auto text = [&] { return std::string(buffer); };
        // Each of the 16 arms is equally likely.
        switch (random() % 16) {
            case 0:
                ResolvePage(random);
                break;
            case 1: {
                const int code = Timed(
                    [&] { return lib_.AnalysisRealUrl(0, page.c_str(), buffer, 4096, 5, ""); });
                Check(code == 0 && IsPageAnswer(text(), site_.Answer(id)), "plain " + text());
                break;
            }
            case 2: {
                const int code = Timed([&] {
                    return lib_.AnalysisRealUrlForVextora2(0, page.c_str(), buffer, 4096, "", "",
                                                           "", "");
                });
                Check(code == 0 && IsPageAnswer(text(), site_.Answer(id)), "product " + text());
                break;
            }
            case 3: {
                const int code = Timed([&] {
                    return lib_.AnalysisParam2(0, page.c_str(), buffer, 4096, 0, "", "", "");
                });
                Check(
                    code == 0 && text() == "{\"hd\":[\"\"],\"video_properties\":{\"videoId\":\"h" +
                                               idText + "\"}}",
                    "param " + text());
                break;
            }
            case 4: {
                const int code = Timed([&] {
                    return lib_.AnalysisRealUrlFromFlvcd2(0, page.c_str(), buffer, 4096, 0, "hd",
                                                          "");
                });
                Check(code == 0 && StartsWith(text(), "{\"hd\":[\"http://media.test/" + idText +
                                                          "/a.mp4\"]"),
                      "parse service " + text());
                break;
            }
            case 5: {
                const int code = Timed([&] {
                    return lib_.AnalysisRealUrl2(0, site_.FailingPage().c_str(), buffer, 4096, 0,
                                                 "", "", "");
                });
                // The refusing port makes the fetch fail, yet a partial answer starting with the
                // hd list is still expected beside code -1.
                Check(code == -1 && StartsWith(text(), "{\"hd\":["),
                      "failing fetch " + std::to_string(code) + " " + text());
                break;
            }
            case 6: {
                const std::string unknown = "http://unknown.test/" + idText + ".mp4";
                const int code = Timed([&] {
                    return lib_.AnalysisRealUrl2(0, unknown.c_str(), buffer, 4096, 0, "", "", "");
                });
                // An address on an unknown host comes back unchanged as the only hd entry.
                Check(code == 0 && text() == "{\"hd\":[\"" + unknown + "\"]}", "direct " + text());
                break;
            }
            case 7: {
                const std::string agent = "Agent/" + idText;
                Timed([&] { return lib_.SetUserAgent(agent.c_str()); });
                Timed([&] { return lib_.SetClientId(idText.c_str()); });
                break;
            }
            case 8:
                // Switching between two version codes is why IsPageAnswer accepts both endings.
                Timed([&] { return lib_.SetVxversionCode(id % 2 ? "0.9.9.71" : "0.9.9.70"); });
                Timed([&] { return lib_.SetVxversion(1 + id % 2); });
                break;
            case 9:
                Timed([&] { return lib_.URLTSetLogLevel(3 + id % 6); });
                // One call in three unregisters the callback, so registration changes while other
                // threads are logging.
                Timed([&] { return lib_.RegistCallBackFun(id % 3 ? &HostLog : nullptr); });
                break;
            case 10:
                Timed([&] {
                    lib_.URLTDeleteGlobalVar();
                    return 0;
                });
                break;
            case 11: {
                static const std::set<std::string> kTexts = {
                    "", "RegistCallBackFun", "GetDocumentByUrls CURLE_ERRORCODE :7"};
                const std::string error = Timed([&] { return std::string(lib_.OutputErrorMsg()); });
                Check(kTexts.count(error) == 1, "error text " + error);
                break;
            }
            case 12: {
                const int timeout = Timed([&] { return lib_.GetRequestTimeOut(); });
                // Either of the two values is accepted, since calls on other threads may change
                // the time-out.
                Check(timeout == 60 || timeout == 5, "time-out " + std::to_string(timeout));
                Timed([&] { return lib_.URLTIsRunning(); });
                break;
            }
            case 13: {
                Check(std::string(lib_.GetUserAgent()).rfind("Mozilla/5.0", 0) == 0, "agent");
                Check(std::string(lib_.URLTGetVersion()) == "2.01", "version");
                Check(std::string(lib_.URLTGetDefaultSplit()) == "\\n", "split");
                break;
            }
            case 14: {
                const int code = Timed([&] {
                    return lib_.AnalysisSeekOption("letv", id, "http://m.test/a", 0, 0, buffer,
                                                   4096);
                });
                // The expected seek option carries the id on both sides of the ':'.
                Check(code == 0 && text() == "?begin=" + idText + ":" + idText, "seek " + text());
                break;
            }
            case 15: {
                const int64_t total =
                    Timed([&] { return lib_.GetTotalTimeInMsec("qiyi", 3, 250); });
                Check(total == 3250 || total == 250, "total " + std::to_string(total));
                const int seekType = Timed([&] { return lib_.GetDemuxOpenSeekType(85, ""); });
                Check(seekType == 1 || seekType == 2, "seek type " + std::to_string(seekType));
                Check(lib_.isReadDemuxPackageForDuration("youku"), "demux");
                break;
            }
        }
    }

    // After the threads: one call on settled settings answers exactly.
    void ExpectOneCallAnswers() {
        // Fixes the version and code first, so this call's answer must take exactly the "}}"
        // ending.
        lib_.SetVxversion(2);
        lib_.SetVxversionCode("0.9.9.70");
        std::string out(4096, '\0');
        EXPECT_EQ(
            lib_.AnalysisRealUrl2(0, site_.Page(4242).c_str(), out.data(), 4096, 0, "", "", ""), 0);
        EXPECT_EQ(std::string(out.c_str()), site_.Answer(4242) + "}}");
        EXPECT_STREQ(lib_.OutputErrorMsg(), "");
        // All threads are joined, so no call may still count as running.
        EXPECT_FALSE(lib_.URLTIsRunning());
    }

    // Loads the library when the fixture is built; the library is unloaded again when the test
    // ends.
    Linkprobe& lib_ = LoadLinkprobe();
    Site site_;

private:
    std::atomic<uint64_t> calls_{0};
    std::atomic<int64_t> longest_{0};
    std::mutex mutex_;
    std::vector<std::string> wrong_;
};

}  // namespace

TEST_F(Stress, FourResolvingThreads) {
    // Registered before the threads start, so concurrent resolves log through HostLog and any
    // overlap is counted.
    lib_.RegistCallBackFun(&HostLog);
    Body resolve = [this](std::mt19937& random) { ResolvePage(random); };
    Run({resolve, resolve, resolve, resolve});
    ExpectOneCallAnswers();
}

// One thread resolves while another keeps changing the agent, global variables, version code,
// callback and log level beneath it.
TEST_F(Stress, OneResolverBesideASetter) {
    lib_.RegistCallBackFun(&HostLog);
    Run({[this](std::mt19937& random) { ResolvePage(random); },
         [this](std::mt19937& random) {
             const std::string agent = "Agent/" + std::to_string(random() % 1000);
             Timed([&] { return lib_.SetUserAgent(agent.c_str()); });
             Timed([&] {
                 lib_.URLTDeleteGlobalVar();
                 return 0;
             });
             Timed([&] { return lib_.SetVxversionCode(random() % 2 ? "0.9.9.71" : "0.9.9.70"); });
             Timed([&] { return lib_.RegistCallBackFun(random() % 2 ? &HostLog : nullptr); });
             Timed([&] { return lib_.URLTSetLogLevel(3 + static_cast<int>(random() % 6)); });
         }});
    ExpectOneCallAnswers();
}

// Six threads pick exports at random, so setters, queries and resolves all interleave.
TEST_F(Stress, SixThreadsCallingAnyExport) {
    Body any = [this](std::mt19937& random) { AnyExport(random); };
    Run({any, any, any, any, any, any});
    ExpectOneCallAnswers();
}
