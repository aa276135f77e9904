/*
 * Calls the library's exports from several threads at once for a set time, then reports how many
 * calls were made and which one took longest. Stress gives each thread a Caller, which draws an
 * export and its arguments from its own generator and times the call. Each thread also gets an
 * Activity, through which the Caller tells the Watch thread which call is running and since when.
 * The watchdog polls every Activity and ends the process when a call overstays the bound. Once the
 * worker threads finish, Stress stops the watchdog and folds the per-Caller counts into one
 * result.
 */
#include "host_stress.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "dtv_testing/ts_generator.h"

namespace dtv_host {
namespace {

using Clock = std::chrono::steady_clock;

// Service indices are drawn from 0..3 with this.
constexpr int kServices = 4;             // of the generated multiplex
constexpr int32_t kPlaying = 474000000;  // the frequency the simulator plays
constexpr int32_t kSilent = 482000000;   // one it does not
constexpr unsigned kIndexSpan = 34;      // the 32 filters and two beyond
// Read asks for between 0 and this many bytes, so it never asks for more than the Caller's buffer
// holds.
constexpr int kReadBuffer = 64 * 1024;
// How rarely an init pick of threads 0 and 1 is a reset instead: a reset
// and the init after it rebuild the tuner's graph, which takes long enough
// to hold the other threads up.
constexpr uint32_t kResetOneIn = 20;

// What one thread is doing, for the watchdog: the start of the call in
// progress (0 when between calls) and its name.
struct Activity {
    std::atomic<int64_t> since{0};
    std::atomic<const char*> call{""};
};

// Milliseconds on the steady clock. Its epoch is unspecified, so only the difference between two
// readings means anything.
int64_t Now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
        .count();
}

class Caller {
public:
    // The generator's seed mixes the run seed with the thread index, so threads draw different
    // sequences and the same seed repeats each thread's choices. For example, seed 1 on thread 2
    // gives 7921.
    Caller(const Exports& e, int index, uint32_t seed, Activity& activity)
        : e(e),
          m_index(index),
          m_random(seed * 7919u + static_cast<uint32_t>(index)),
          m_activity(activity),
          m_buffer(kReadBuffer) {}

    // One export, chosen at random by the weights of kPicks, and timed.
    void CallOne() {
        // The weights in kPicks add up to 100, so ticket is 0..99 and each weight is a percentage.
        // Ticket 25 passes switchchannel (14) and settuner (6), leaving 5, which lands in
        // filter_create.
        uint32_t ticket = Below(TotalWeight());
        const Pick* pick = kPicks;
        while (ticket >= pick->weight) {
            ticket -= pick->weight;
            ++pick;
        }
        // The picks are compared by function rather than by address because the last entry of
        // kPicks is a copy of kInit. On threads 0 and 1, one init pick in 20 becomes a reset.
        if (pick->call == kInit.call && m_index <= 1 && Below(kResetOneIn) == 0) {
            pick = &kReset;
        }
        Timed(pick->name, [&] { pick->call(*this); });
    }

    uint64_t Calls() const { return m_calls; }
    int64_t SlowestMs() const { return m_slowestMs; }
    const char* SlowestCall() const { return m_slowestCall; }

private:
    struct Pick {
        uint32_t weight;
        const char* name;
        void (*call)(Caller&);
    };
    // kReset has weight 0 and is not in kPicks. CallOne reaches it only through the swap on an
    // init pick.
    static const Pick kInit;
    static const Pick kReset;
    static const Pick kPicks[17];

    static uint32_t TotalWeight() {
        uint32_t total = 0;
        for (const Pick& pick : kPicks) {
            total += pick.weight;
        }
        return total;
    }

    // The name is stored before the start time, so once the watchdog reads a non-zero since, call
    // already names this call. When two calls take equally long, the earlier one stays the
    // slowest.
    template <typename Call>
    void Timed(const char* name, Call call) {
        m_activity.call = name;
        const int64_t start = Now();
        m_activity.since = start;
        call();
        m_activity.since = 0;
        const int64_t took = Now() - start;
        if (took > m_slowestMs) {
            m_slowestMs = took;
            m_slowestCall = name;
        }
        ++m_calls;
    }

    // Uniform in 0..n-1. Every caller passes a constant of at least 2.
    uint32_t Below(uint32_t n) {
        return std::uniform_int_distribution<uint32_t>(0, n - 1)(m_random);
    }
    unsigned Index() { return Below(kIndexSpan); }
    // One tune in 16 goes to the frequency that plays nothing.
    int32_t Frequency() { return Below(16) == 0 ? kSilent : kPlaying; }

    // A PID of the multiplex mostly, now and then any value a host might pass.
    uint16_t Pid() {
        // One PID in eight is any 16-bit value. The rest are one of the four switch PIDs of a
        // random service.
        if (Below(8) == 0) {
            return static_cast<uint16_t>(Below(0x10000));
        }
        return dtv_testing::ServiceLayout(static_cast<int>(Below(kServices)))
            .SwitchPids()[Below(4)];
    }

    std::vector<uint16_t> Pids() {
        // Draws 0 to 3 PIDs, so the filter calls also receive empty lists.
        std::vector<uint16_t> pids(Below(4));
        for (uint16_t& pid : pids) {
            pid = Pid();
        }
        return pids;
    }

    void Switch() {
        const auto service = dtv_testing::ServiceLayout(static_cast<int>(Below(kServices)));
        const auto pids = service.SwitchPids();
        // The chosen service's four switch PIDs are passed in order, and the other arguments are
        // fixed.
        e.switchChannel(Frequency(), service.serviceId, 0x0708, 0x0506, 0x0304, pids[0], pids[1],
                        pids[2], pids[3]);
    }

    void Create() {
        const std::vector<uint16_t> pids = Pids();
        // Mode is 0 seven times in eight, otherwise 0, 1 or 2 at random.
        const int mode = Below(8) == 0 ? static_cast<int>(Below(3)) : 0;
        // With an empty list, half the calls pass a null pointer instead of the empty vector's
        // data().
        e.filterCreate(static_cast<int>(Below(4)), mode, static_cast<int>(pids.size()),
                       pids.empty() && Below(2) == 0 ? nullptr : pids.data());
    }

    void AddPids() {
        const std::vector<uint16_t> pids = Pids();
        e.filterAddPid(Index(), static_cast<int>(pids.size()), pids.data());
    }

    void Read() {
        const unsigned index = Index();
        if (Below(16) == 0) {
            // One read in 16 passes a null buffer with a length of 188.
            e.filterRead(index, nullptr, 188);
            return;
        }
        e.filterRead(index, m_buffer.data(), static_cast<int>(Below(kReadBuffer + 1)));
    }

    // Neither the Exports nor the Activity is owned here. Stress keeps both alive until every
    // worker thread has been joined.
    const Exports& e;
    const int m_index;
    std::mt19937 m_random;
    Activity& m_activity;
    std::vector<uint8_t> m_buffer;
    uint64_t m_calls = 0;
    int64_t m_slowestMs = 0;
    const char* m_slowestCall = "";
};

const Caller::Pick Caller::kInit{5, "vxt_dtv_init", [](Caller& c) { c.e.init(); }};
const Caller::Pick Caller::kReset{0, "vxt_dtv_reset", [](Caller& c) { c.e.reset(); }};
const Caller::Pick Caller::kPicks[17] = {
    {14, "vxt_dtv_switchchannel", [](Caller& c) { c.Switch(); }},
    {6, "vxt_dtv_settuner", [](Caller& c) { c.e.setTuner(c.Frequency()); }},
    {10, "vxt_dtv_filter_create", [](Caller& c) { c.Create(); }},
    {8, "vxt_dtv_filter_close", [](Caller& c) { c.e.filterClose(c.Index()); }},
    {14, "vxt_dtv_filter_read", [](Caller& c) { c.Read(); }},
    {6, "vxt_dtv_filter_enable", [](Caller& c) { c.e.filterEnable(c.Index()); }},
    {3, "vxt_dtv_filter_disable", [](Caller& c) { c.e.filterDisable(c.Index()); }},
    {5, "vxt_dtv_filter_clear", [](Caller& c) { c.e.filterClear(c.Index()); }},
    {5, "vxt_dtv_filter_addpid", [](Caller& c) { c.AddPids(); }},
    {3, "vxt_dtv_process_pause", [](Caller& c) { c.e.pause(); }},
    {4, "vxt_dtv_process_resume", [](Caller& c) { c.e.resume(); }},
    {3, "vxt_dtv_process_pes_pause", [](Caller& c) { c.e.pesPause(); }},
    {4, "vxt_dtv_process_pes_resume", [](Caller& c) { c.e.pesResume(); }},
    {4, "vxt_dtv_is_removed", [](Caller& c) { c.e.isRemoved(); }},
    {3, "vxt_dtv_get_current_tsid", [](Caller& c) { c.e.currentTsid(); }},
    {3, "vxt_dtv_get_current_serviceid", [](Caller& c) { c.e.currentServiceId(); }},
    kInit,
};

// Ends the process when a call has run past the bound: a host thread that
// waits for ever is the fault this looks for, and a hung run tells nothing.
void Watch(const std::vector<std::unique_ptr<Activity>>& activities, uint32_t boundMs,
           const std::atomic<bool>& done) {
    // Polls every 50 ms until Stress sets done, so a hang is caught up to about 50 ms after the
    // bound has passed.
    while (!done) {
        const int64_t now = Now();
        for (const auto& activity : activities) {
            const int64_t since = activity->since;
            if (since != 0 && now - since > static_cast<int64_t>(boundMs)) {
                std::fprintf(stderr, "dtv_host: %s has not returned after %lld ms\n",
                             activity->call.load(), static_cast<long long>(now - since));
                // stderr is flushed first because _exit does not flush stdio.
                std::fflush(stderr);
                // _exit ends the process at once, running no destructors or atexit handlers, so
                // threads still inside the library are not waited for.
                _exit(3);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace

StressResult Stress(const Exports& exports, const StressOptions& options) {
    // Each Activity and Caller sits behind a unique_ptr, so the references held by Callers and
    // threads stay valid while the vectors grow.
    std::vector<std::unique_ptr<Activity>> activities;
    std::vector<std::unique_ptr<Caller>> callers;
    for (int i = 0; i < options.threads; ++i) {
        activities.push_back(std::make_unique<Activity>());
        callers.push_back(std::make_unique<Caller>(exports, i, options.seed, *activities.back()));
    }
    std::atomic<bool> done{false};
    // The watchdog starts before any worker, so the very first calls are covered.
    std::thread watchdog([&] { Watch(activities, options.boundMs, done); });
    // The deadline is checked only between calls. A thread finishes the call in progress, so the
    // run can outlast durationMs by up to one call.
    const auto end = Clock::now() + std::chrono::milliseconds(options.durationMs);
    std::vector<std::thread> threads;
    for (auto& caller : callers) {
        threads.emplace_back([&caller, end] {
            while (Clock::now() < end) {
                caller->CallOne();
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // done is set only after every worker has returned, so the watchdog keeps watching until the
    // last call ends.
    done = true;
    watchdog.join();

    StressResult result;
    for (const auto& caller : callers) {
        result.calls += caller->Calls();
        // With >=, a later caller with an equal time takes over the slowest call. With zero
        // threads the result stays zero with an empty name.
        if (caller->SlowestMs() >= static_cast<int64_t>(result.slowestMs)) {
            result.slowestMs = static_cast<uint32_t>(caller->SlowestMs());
            result.slowestCall = caller->SlowestCall();
        }
    }
    return result;
}

}  // namespace dtv_host
