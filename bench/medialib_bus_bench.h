// What the message-bus benchmarks share: a scratch root for the bus folder,
// the progress reply they exchange, and a console reporter that prints the
// median wall-clock time per iteration of each benchmark beside its floor's,
// measured in the same process, and their ratio.
#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "record_kinds.h"

// A fresh VXT_ROOT for this process and the processes it starts, removed at
// the end.
class BusBenchRoot {
public:
    BusBenchRoot() {
        char pattern[] = "/tmp/medialib-bus-bench-XXXXXX";
        if (mkdtemp(pattern) != nullptr) {
            m_path = pattern;
            setenv("VXT_ROOT", pattern, 1);
        }
    }
    ~BusBenchRoot() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    bool Ok() const { return !m_path.empty(); }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

inline const std::u16string kBenchKey = u"C:\\Videos\\holiday-2011.mp4";
inline constexpr int64_t kBenchUploadId = 4242;

// The payload of the progress reply to a request for kBenchKey.
inline std::vector<uint8_t> BenchProgressPayload() {
    tagUploadProgress progress;
    progress.flags = 1;
    progress.key = kBenchKey;
    progress.uploadId = kBenchUploadId;
    progress.progress = 0.5f;
    progress.uploadedBytes = 1 << 20;
    progress.fileSize = 8 << 20;
    progress.textA = u"5f3a9c0e2b";
    progress.textC = u"\u4e0a\u4f20\u4e2d";
    return record_kinds::Encode(WriteUploadProgress, progress);
}

class BusRatioReporter : public benchmark::ConsoleReporter {
public:
    struct Pair {
        std::string subject;
        std::string floor;
        double goal = 0;  // > 0: printed with the ratio
    };
    // Pairs of (benchmark, floor) names; `goal` > 0 is printed with them.
    BusRatioReporter(const std::vector<std::pair<std::string, std::string>>& pairs, double goal) {
        for (const auto& [subject, floor] : pairs) {
            pairs_.push_back({subject, floor, goal});
        }
    }
    explicit BusRatioReporter(std::vector<Pair> pairs) : pairs_(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" &&
                !run.error_occurred && run.iterations > 0) {
                micros_[run.run_name.function_name] =
                    run.real_accumulated_time * 1e6 / static_cast<double>(run.iterations);
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nMedian time per iteration against the floor:\n");
        for (const auto& [subject, floor, goal] : pairs_) {
            const auto s = micros_.find(subject);
            const auto f = micros_.find(floor);
            if (s == micros_.end() || f == micros_.end() || f->second <= 0) {
                continue;
            }
            std::printf("  %-30s %9.2f us\n  %-30s %9.2f us\n  ratio %31.2f x", subject.c_str(),
                        s->second, floor.c_str(), f->second, s->second / f->second);
            if (goal > 0) {
                std::printf("  (goal <= %.1f x)", goal);
            }
            std::printf("\n");
        }
    }

private:
    std::vector<Pair> pairs_;
    std::map<std::string, double> micros_;
};
