// Console reporter that ends the run with the ratio of each measured rate to
// its baseline's rate, both measured in this process (medians when the runs
// are repeated).
#pragma once

#include <benchmark/benchmark.h>

#include "bench_rows.h"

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
            bool median = false;
            const auto it = run.counters.find(counter_);
            if (it == run.counters.end() || !IsFigureRun(run, &median)) {
                continue;
            }
            const std::string name = run.run_name.str();
            if (median || medians_.count(name) == 0) {
                rates_[name] = it->second.value;
            }
            if (median) {
                medians_.insert(name);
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
                    PrintBenchRow(name, rate, base->second, rate / base->second, counter_.c_str());
                }
            }
        }
    }

protected:
    // Each run's figure by its full name (the median of repeated runs).
    const std::map<std::string, double>& Rates() const { return rates_; }

private:
    std::vector<std::pair<std::string, std::string>> pairs_;
    std::string counter_;
    std::map<std::string, double> rates_;
    std::set<std::string> medians_;
};
