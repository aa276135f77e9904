// Console reporter that ends the run with the ratio of each measured rate to
// its baseline's rate, both measured in this process.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Each pair names a benchmark and its baseline; runs are matched by what
    // follows the name (arguments, threads), and compared by `counter`.
    RatioReporter(std::vector<std::pair<std::string, std::string>> pairs, std::string counter)
        : pairs_(std::move(pairs)), counter_(std::move(counter)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto it = run.counters.find(counter_);
            if (run.error_occurred || it == run.counters.end()) {
                continue;
            }
            // With repetitions, the median of the runs stands for them all.
            if (run.run_type == Run::RT_Iteration && medians_.count(run.run_name.str()) == 0) {
                rates_[run.benchmark_name()] = it->second.value;
            } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                rates_[run.run_name.str()] = it->second.value;
                medians_.insert(run.run_name.str());
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nRatio of %s against the baseline (above 1 is faster):\n", counter_.c_str());
        for (const auto& [subject, baseline] : pairs_) {
            for (const auto& [name, rate] : rates_) {
                if (name.compare(0, subject.size(), subject) != 0) {
                    continue;
                }
                const std::string suffix = name.substr(subject.size());
                const auto base = rates_.find(baseline + suffix);
                if (base != rates_.end() && base->second > 0) {
                    std::printf("  %-44s %6.2f  (vs %s)\n", name.c_str(), rate / base->second,
                                base->first.c_str());
                }
            }
        }
    }

private:
    std::vector<std::pair<std::string, std::string>> pairs_;
    std::string counter_;
    std::map<std::string, double> rates_;
    std::set<std::string> medians_;
};
