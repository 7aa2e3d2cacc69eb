// What a press on a picker card and then on Generate cost, for every
// template, on a shown generator window: `select(t)` then `generate()`.
//   calls/ID    the two calls alone;
//   to_idle/ID  the two calls and then the event loop until it has nothing
//               left to do, layout and paint included.
// Each repetition is one press pair; the median and the maximum of the
// repetitions are the figures to read. Runs on the display given (DISPLAY,
// or QT_QPA_PLATFORM).

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "apps/powershell/generator.h"

namespace {

using tarnvale::powershell::Generator;

constexpr int REPETITIONS = 40;
constexpr int EXPOSE_WAIT_MS = 10000;

// Handles every pending event, and what those post in turn, until there is none.
void run_until_idle() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    while (dispatcher->processEvents(QEventLoop::AllEvents)) {
    }
}

bool wait_until_exposed(QWidget* window) {
    QElapsedTimer waited;
    waited.start();
    while (!(window->windowHandle() && window->windowHandle()->isExposed())) {
        if (waited.elapsed() > EXPOSE_WAIT_MS) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    run_until_idle();
    return true;
}

void select_and_generate(benchmark::State& state, Generator* generator, std::size_t index,
                         bool to_idle) {
    const auto task = generator->templates.at(index);
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        generator->select(task);
        generator->generate();
        if (to_idle) run_until_idle();
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - begin;
        state.SetIterationTime(spent.count());
        // Untimed for the calls alone: the next press starts from an idle loop.
        if (!to_idle) run_until_idle();
    }
}

double maximum(const std::vector<double>& values) {
    return *std::max_element(values.begin(), values.end());
}

void register_benchmarks(Generator* generator) {
    for (std::size_t i = 0; i < generator->templates.size(); ++i) {
        const std::string& id = generator->templates[i].id;
        for (const bool to_idle : {false, true}) {
            const std::string name = (to_idle ? "to_idle/" : "calls/") + id;
            benchmark::RegisterBenchmark(name.c_str(), select_and_generate, generator, i, to_idle)
                ->UseManualTime()
                ->Iterations(1)
                ->Repetitions(REPETITIONS)
                ->ComputeStatistics("max", maximum)
                ->ReportAggregatesOnly(true)
                ->Unit(benchmark::kMillisecond);
        }
    }
}

// The console report, and afterwards one table of the figures to read: for
// every template the median and the maximum of both measures, in ms.
class Summary : public benchmark::ConsoleReporter {
  public:
    // In colour on a terminal only, like the library's own report.
    Summary() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate &&
                (run.aggregate_name == "median" || run.aggregate_name == "max"))
                figures_[run.run_name.function_name + " " + run.aggregate_name] =
                    run.GetAdjustedRealTime();
    }

    void print_table(const Generator& generator) const {
        std::printf("\nselect + generate, ms (goals: calls median <= 1; to idle median <= 2, "
                    "max <= 5)\n%-26s %12s %12s %12s %12s\n",
                    "template", "calls median", "calls max", "idle median", "idle max");
        for (const auto& task : generator.templates)
            std::printf("%-26s %12.2f %12.2f %12.2f %12.2f\n", task.id.c_str(),
                        figure("calls/" + task.id + " median"), figure("calls/" + task.id + " max"),
                        figure("to_idle/" + task.id + " median"),
                        figure("to_idle/" + task.id + " max"));
    }

  private:
    double figure(const std::string& key) const {
        const auto found = figures_.find(key);
        return found == figures_.end() ? 0.0 : found->second;
    }

    std::map<std::string, double> figures_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    int qt_argc = 1;
    QApplication application(qt_argc, argv);
    auto generator = std::make_unique<Generator>();
    if (!wait_until_exposed(generator->app.root)) {
        std::fprintf(stderr, "latency_bench: the window was never shown\n");
        return 1;
    }
    register_benchmarks(generator.get());
    Summary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);
    summary.print_table(*generator);
    benchmark::Shutdown();
    return 0;
}
