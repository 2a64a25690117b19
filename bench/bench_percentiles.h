// Latency benchmarks time each iteration by hand and report the median and
// the 99th percentile of all of them as counters (µs).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

inline void ReportPercentiles(benchmark::State& state, std::vector<double>& us)
{
    if (us.empty())
        return;
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}
