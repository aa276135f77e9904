// 100,000 tasks due at once through a one-worker CTaskqueue, against a
// std::deque with a condition variable and one worker thread. Both queues
// hold their worker in a first task while the producer adds the rest, then
// let it drain: the time covers adding, taking, running and freeing.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "common_bench_ratio.h"
#include "mls/threads/task_queue.h"
#include "platform/clock.h"
#include "platform/sync.h"

namespace {

constexpr int kTasks = 100000;

// The work of every task: count, and wake the producer after the last one.
struct Tally {
    std::atomic<int> done{0};
    plat::Event all;
    void Count() {
        if (done.fetch_add(1) + 1 == kTasks) {
            all.Set();
        }
    }
};

class CountTask : public CTaskObjectBase {
public:
    explicit CountTask(Tally& tally) : tally_(tally) { m_dwDueTick = plat::GetTickCount(); }
    void Run() override { tally_.Count(); }

private:
    Tally& tally_;
};

class GateTask : public CTaskObjectBase {
public:
    explicit GateTask(plat::Event& gate) : gate_(gate) { m_dwDueTick = plat::GetTickCount(); }
    void Run() override { gate_.Wait(); }

private:
    plat::Event& gate_;
};

void BM_TaskQueue(benchmark::State& state) {
    for (auto _ : state) {
        CTaskqueue queue;
        queue.Start(1);
        Tally tally;
        plat::Event gate;
        queue.AddTask(new GateTask(gate));
        for (int i = 0; i < kTasks; ++i) {
            queue.AddTask(new CountTask(tally));
        }
        gate.Set();
        tally.all.Wait();
        state.PauseTiming();
        queue.RequestStop();
        queue.Stop(TRUE, 300);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kTasks);
}

// The baseline: the same task objects through the simplest locked queue.
class DequeWorker {
public:
    DequeWorker() : thread_([this] { Loop(); }) {}
    ~DequeWorker() {
        Add(nullptr);
        thread_.join();
    }
    void Add(CTaskObjectBase* task) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            tasks_.push_back(task);
        }
        ready_.notify_one();
    }

private:
    void Loop() {
        for (;;) {
            CTaskObjectBase* task = nullptr;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                ready_.wait(lock, [&] { return !tasks_.empty(); });
                task = tasks_.front();
                tasks_.pop_front();
            }
            if (task == nullptr) {
                return;
            }
            task->Run();
            delete task;
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<CTaskObjectBase*> tasks_;
    std::thread thread_;
};

void BM_DequeWorker(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto worker = std::make_unique<DequeWorker>();
        state.ResumeTiming();
        Tally tally;
        plat::Event gate;
        worker->Add(new GateTask(gate));
        for (int i = 0; i < kTasks; ++i) {
            worker->Add(new CountTask(tally));
        }
        gate.Set();
        tally.all.Wait();
        state.PauseTiming();
        worker.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kTasks);
}

}  // namespace

BENCHMARK(BM_TaskQueue)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7);
BENCHMARK(BM_DequeWorker)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({{"BM_TaskQueue", "BM_DequeWorker"}}, "items_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
