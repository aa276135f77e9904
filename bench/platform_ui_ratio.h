// Console reporter for the window-system benchmarks: after the run it prints
// each measured time per iteration beside its baseline's and their ratio,
// both measured in this process.
#pragma once

#include <benchmark/benchmark.h>

#include "bench_rows.h"

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class PlatformUiRatioReporter : public benchmark::ConsoleReporter {
public:
    // Pairs of (benchmark, baseline) names.
    explicit PlatformUiRatioReporter(std::vector<std::pair<std::string, std::string>> pairs)
        : pairs_(std::move(pairs)) {}

    // The normal console rows are printed first, then the time of each accepted run is recorded by
    // function name.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            bool median = false;
            // Runs that IsFigureRun rejects, or that have no iterations, are ignored.
            if (!IsFigureRun(run, &median) || run.iterations <= 0) {
                continue;
            }
            const std::string& name = run.run_name.function_name;
            // Until a median has been seen for a name, each accepted run overwrites its time. Once
            // a median is stored, it is kept.
            if (median || medians_.count(name) == 0) {
                // Microseconds of wall-clock time per iteration.
                micros_[name] = run.GetAdjustedRealTime() /
                                benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e6;
            }
            if (median) {
                medians_.insert(name);
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nTime per iteration against the baseline (the floor):\n");
        for (const auto& [subject, baseline] : pairs_) {
            const auto s = micros_.find(subject);
            const auto b = micros_.find(baseline);
            // A pair is printed only when both names were recorded and the baseline is above zero,
            // which keeps the division defined.
            if (s != micros_.end() && b != micros_.end() && b->second > 0) {
                std::printf("  %-28s %12.4f us\n  %-28s %12.4f us\n  ratio %30.1f x\n",
                            subject.c_str(), s->second, baseline.c_str(), b->second,
                            s->second / b->second);
                // The same figures are also passed to PrintBenchRow.
                PrintBenchRow(subject, s->second, b->second, s->second / b->second, "us");
            }
        }
    }

private:
    std::vector<std::pair<std::string, std::string>> pairs_;
    std::map<std::string, double> micros_;
    std::set<std::string> medians_;
};
