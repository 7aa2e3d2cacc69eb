#pragma once

// One line per goal at the end of a benchmark's report, which
// scripts/bench.sh gathers at the end of its output:
//   verdict: <goal>: met (figure 1.35x, spread 1.19x-1.60x over 14 templates; goal <= 1.40x)

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

// `figures` are the measurements the spread is taken of (one per `over`:
// "templates", "pairs"), `figure` the one the goal is judged by (a median, a
// total, a worst case); met when it is at most `limit`. `unit` follows each
// number ("x", " ms", ...).
inline void verdict(const char* goal, double figure, const std::vector<double>& figures,
                    const char* over, double limit, const char* unit) {
    const bool met = figure <= limit;
    std::printf("verdict: %s: %s (figure %.2f%s", goal, met ? "met" : "NOT MET", figure, unit);
    if (figures.size() > 1) {
        const auto [low, high] = std::minmax_element(figures.begin(), figures.end());
        std::printf(", spread %.2f%s-%.2f%s over %zu %s", *low, unit, *high, unit, figures.size(),
                    over);
    }
    std::printf("; goal <= %.2f%s)\n", limit, unit);
}

} // namespace bench
