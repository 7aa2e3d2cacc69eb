// Start-up of the generator window beside a stock Qt window with the same
// texts, fonts and kinds of widget (see startup_harness), each started as a new process of
// startup_harness on the display given (DISPLAY, or QT_QPA_PLATFORM). The two are started in pairs,
// in alternating order, and for each start the time from exec to the first frame that shows the
// whole window and the peak resident memory are taken. Prints the medians and the medians of the
// pairwise ratios.
//
//   startup_bench [pairs]   (25 pairs unless given; the harness is found
//                            beside this program)

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "verdict.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int DEFAULT_PAIRS = 25;

long long monotonic_ns() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

struct Start {
    double first_frame_ms; // exec to the first complete frame
    double cpu_ms;         // processor time used by then
    double peak_mib;       // peak resident memory
};

std::string read_all(int fd) {
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    return text;
}

// Runs the harness once in `mode`; empty when it did not report a frame.
std::optional<Start> start(const std::string& harness, const char* mode) {
    int out[2];
    if (pipe(out) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string program = harness;
    std::string mode_text = mode;
    char* argv[] = {program.data(), mode_text.data(), nullptr};

    pid_t child = 0;
    const long long spawned = monotonic_ns();
    const int failed = posix_spawn(&child, harness.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (failed != 0) {
        close(out[0]);
        return std::nullopt;
    }
    const std::string said = read_all(out[0]);
    close(out[0]);

    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    long long painted = 0;
    long long cpu = 0;
    if (std::sscanf(said.c_str(), "painted %lld %lld", &painted, &cpu) != 2 || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return std::nullopt;
    return Start{static_cast<double>(painted - spawned) / 1e6, static_cast<double>(cpu) / 1e6,
                 static_cast<double>(usage.ru_maxrss) / 1024.0};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Pair {
    Start window;
    Start stock;
};

// One row of the report: the medians of both and the median of the ratios.
void row(const char* what, const std::vector<Pair>& pairs, double Start::*measure) {
    std::vector<double> window, stock, ratio;
    for (const Pair& pair : pairs) {
        window.push_back(pair.window.*measure);
        stock.push_back(pair.stock.*measure);
        ratio.push_back(pair.window.*measure / pair.stock.*measure);
    }
    std::printf("%-36s %9.1f   %9.1f   %5.2fx\n", what, median(window), median(stock),
                median(ratio));
}

void report(const std::vector<Pair>& pairs) {
    std::printf("start-up, %zu pairs (medians)         generator   stock Qt    ratio\n",
                pairs.size());
    row("exec to first complete frame (ms)", pairs, &Start::first_frame_ms);
    row("  processor time by then (ms)", pairs, &Start::cpu_ms);
    row("peak resident memory (MiB)", pairs, &Start::peak_mib);
    std::vector<double> ratios;
    ratios.reserve(pairs.size());
    for (const Pair& pair : pairs)
        ratios.push_back(pair.window.first_frame_ms / pair.stock.first_frame_ms);
    bench::verdict("start-up to first complete frame, generator / stock (median of pairs)",
                   median(ratios), ratios, "pairs", 1.00, "x");
}

} // namespace

int main(int argc, char** argv) {
    const int pairs = argc > 1 ? std::atoi(argv[1]) : DEFAULT_PAIRS;
    if (pairs < 1) {
        std::fprintf(stderr, "usage: startup_bench [pairs]\n");
        return 2;
    }
    const std::string harness =
        (std::filesystem::path(argv[0]).parent_path() / "startup_harness").string();
    // One start of each, unmeasured, so that both find the program and the
    // libraries in the page cache.
    start(harness, "generator");
    start(harness, "stock");

    std::vector<Pair> measured;
    for (int i = 0; i < pairs; ++i) {
        const bool window_first = i % 2 == 0;
        std::optional<Start> first = start(harness, window_first ? "generator" : "stock");
        std::optional<Start> second = start(harness, window_first ? "stock" : "generator");
        if (!first || !second) {
            std::fprintf(stderr, "startup_bench: a start of %s reported no complete frame\n",
                         harness.c_str());
            return 1;
        }
        measured.push_back(window_first ? Pair{*first, *second} : Pair{*second, *first});
    }
    report(measured);
    return 0;
}
