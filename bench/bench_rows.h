// One line per compared figure, for scripts/bench to gather into its table:
//   BENCH-ROW <tab> path <tab> ours <tab> floor <tab> ratio <tab> unit
// where the ratio is the one the benchmark itself prints beside it.
// Benchmarks measured with --benchmark_repetitions report their medians.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

inline void PrintBenchRow(const std::string& path, double ours, double floor, double ratio,
                          const char* unit) {
    std::printf("BENCH-ROW\t%s\t%.6g\t%.6g\t%.4f\t%s\n", path.c_str(), ours, floor, ratio, unit);
    std::fflush(stdout);
}

// Whether a run holds the figure to compare: a single run's iteration, or
// the median of repeated runs (which then wins over the single ones).
inline bool IsFigureRun(const benchmark::BenchmarkReporter::Run& run, bool* isMedian) {
    using Run = benchmark::BenchmarkReporter::Run;
    if (run.error_occurred) {
        return false;
    }
    *isMedian = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    return run.run_type == Run::RT_Iteration || *isMedian;
}
