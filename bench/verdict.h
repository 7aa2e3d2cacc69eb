#pragma once

// One line per goal at the end of a benchmark's report, which
// scripts/bench.sh gathers at the end of its output:
//   verdict: <goal>: met (figure 1.35x, spread 1.30x-1.41x over 14 runs; goal <= 1.40x)

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

// `figures` are the measurements of the runs, `figure` the one the goal is
// judged by (a median, a total, a worst case); met when it is at most
// `limit`. `unit` follows each number ("x", " ms", ...).
inline void verdict(const char* goal, double figure, const std::vector<double>& figures,
                    double limit, const char* unit) {
    const bool met = figure <= limit;
    std::printf("verdict: %s: %s (figure %.2f%s", goal, met ? "met" : "NOT MET", figure, unit);
    if (figures.size() > 1) {
        const auto [low, high] = std::minmax_element(figures.begin(), figures.end());
        std::printf(", spread %.2f%s-%.2f%s over %zu runs", *low, unit, *high, unit,
                    figures.size());
    }
    std::printf("; goal <= %.2f%s)\n", limit, unit);
}

} // namespace bench
