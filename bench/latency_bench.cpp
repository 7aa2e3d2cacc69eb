// What a press on a picker card and then on Generate cost, for every
// template, on a shown generator window: `select(t)` then `generate()`.
//   calls/ID    the two calls alone;
//   to_idle/ID  the two calls and then the event loop until it has nothing
//               left to do, layout and paint included;
//   text/ID     for comparison, what showing the same script alone costs on
//               this machine: a bare Qt text area of the output box's size
//               and font, without scroll bars, is emptied and given the
//               script, until idle.
// Each repetition is one press pair; the median and the maximum of the
// repetitions are the figures to read. Runs on the display given (DISPLAY,
// or QT_QPA_PLATFORM).

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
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
#include "tvbase/psgen/psgen.h"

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

void show_text_alone(benchmark::State& state, QPlainTextEdit* text, const QString& script) {
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        text->clear();
        text->setPlainText(script);
        run_until_idle();
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - begin;
        state.SetIterationTime(spent.count());
    }
}

// A bare text area in a window of its own, of the output box's size and font.
// It shows no scroll bars: the stock style paints their edges as lines, which
// Qt hands in pieces to its thread pool, and on a machine whose threads wake
// slowly that would cost more than the text and make the floor no floor.
std::unique_ptr<QPlainTextEdit> bare_text_like(const QPlainTextEdit* out) {
    auto text = std::make_unique<QPlainTextEdit>();
    text->setFont(out->font());
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setReadOnly(true);
    text->resize(out->size());
    text->show();
    return text;
}

double maximum(const std::vector<double>& values) {
    return *std::max_element(values.begin(), values.end());
}

void set_up(benchmark::internal::Benchmark* benchmark) {
    benchmark->UseManualTime()
        ->Iterations(1)
        ->Repetitions(REPETITIONS)
        ->ComputeStatistics("max", maximum)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
}

void register_benchmarks(Generator* generator, QPlainTextEdit* bare_text) {
    for (std::size_t i = 0; i < generator->templates.size(); ++i) {
        const std::string& id = generator->templates[i].id;
        for (const bool to_idle : {false, true}) {
            const std::string name = (to_idle ? "to_idle/" : "calls/") + id;
            set_up(benchmark::RegisterBenchmark(name.c_str(), select_and_generate, generator, i,
                                                to_idle));
        }
        const auto& entry = tvbase::psgen::template_by_id(id);
        const QString script =
            QString::fromStdString(tvbase::psgen::build(entry, tvbase::psgen::examples_of(entry)));
        set_up(benchmark::RegisterBenchmark(("text/" + id).c_str(), show_text_alone, bare_text,
                                            script));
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
                    "max <= 5); the script alone in a bare text area, to idle\n"
                    "%-26s %12s %12s %12s %12s %12s\n",
                    "template", "calls median", "calls max", "idle median", "idle max",
                    "text median");
        for (const auto& task : generator.templates)
            std::printf("%-26s %12.2f %12.2f %12.2f %12.2f %12.2f\n", task.id.c_str(),
                        figure("calls/" + task.id + " median"), figure("calls/" + task.id + " max"),
                        figure("to_idle/" + task.id + " median"),
                        figure("to_idle/" + task.id + " max"),
                        figure("text/" + task.id + " median"));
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
    const std::unique_ptr<QPlainTextEdit> bare_text = bare_text_like(generator->out);
    if (!wait_until_exposed(bare_text.get())) {
        std::fprintf(stderr, "latency_bench: the bare text area was never shown\n");
        return 1;
    }
    register_benchmarks(generator.get(), bare_text.get());
    Summary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);
    summary.print_table(*generator);
    benchmark::Shutdown();
    return 0;
}
