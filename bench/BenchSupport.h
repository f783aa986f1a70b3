#pragma once

// What the benchmarks share. The quick pass (`scripts/bench --quick` sets ZENLAR_BENCH_QUICK=1):
// every benchmark runs the fewest iterations that still go through each path it measures, so
// that CI sees it run to its end in seconds; its figures are not meant to hold.

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <vector>

inline bool quickPass() {
    static const bool quick = [] {
        const char* value = std::getenv("ZENLAR_BENCH_QUICK");
        return value && std::strcmp(value, "1") == 0;
    }();
    return quick;
}

// `full` in a full run, `quick` in the quick pass.
inline int rounds(int full, int quick = 1) {
    return quickPass() ? quick : full;
}

// For a benchmark whose full run lets the library choose its iterations: one in the quick pass.
inline void onceInQuickPass(benchmark::internal::Benchmark* b) {
    if (quickPass()) b->Iterations(1);
}

inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}
