// Console reporter for the window-system benchmarks: after the run it prints
// each measured time per iteration beside its baseline's and their ratio,
// both measured in this process. With repetitions (interleaved, so a load
// that comes and goes falls on both) each side counts by its median.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class PlatformUiRatioReporter : public benchmark::ConsoleReporter {
public:
    // Pairs of (benchmark, baseline) names.
    explicit PlatformUiRatioReporter(std::vector<std::pair<std::string, std::string>> pairs)
        : pairs_(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0) {
                // Microseconds of wall-clock time per iteration.
                micros_[run.run_name.function_name].push_back(run.real_accumulated_time * 1e6 /
                                                              static_cast<double>(run.iterations));
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nTime per iteration against the baseline (the floor):\n");
        for (const auto& [subject, baseline] : pairs_) {
            const auto s = micros_.find(subject);
            const auto b = micros_.find(baseline);
            if (s == micros_.end() || b == micros_.end()) {
                continue;
            }
            const double subjectMicros = Median(s->second);
            const double baselineMicros = Median(b->second);
            if (baselineMicros > 0) {
                std::printf("  %-28s %10.1f us\n  %-28s %10.1f us\n  ratio %28.1f x\n",
                            subject.c_str(), subjectMicros, baseline.c_str(), baselineMicros,
                            subjectMicros / baselineMicros);
            }
        }
    }

private:
    static double Median(std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }

    std::vector<std::pair<std::string, std::string>> pairs_;
    std::map<std::string, std::vector<double>> micros_;
};
