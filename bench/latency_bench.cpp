// What a press on a picker card and then on Generate costs, for every
// template, on a shown generator window: `select(t)` then `generate()`, and
// the event loop until it has nothing left to do, layout and paint included.
// Each press comes from the template before it in the catalogue, generated
// (the first from the last), as a user goes from task to task. Beside each
// press the same process measures the floor: what showing the same script
// alone costs here, in a bare Qt text area of the output box's size and
// font, without scroll bars, that shows the previous template's script and
// is emptied, given the script and brought to idle.
//
//   latency_bench                        wall clock: presses and floors in
//                                        pairs, the order alternating; the
//                                        blocking waits (voluntary context
//                                        switches of the UI thread), the round
//                                        trips to the X server and the paint
//                                        passes of each press
//   latency_bench --instructions FILE    under callgrind, started with
//                                        --instr-atstart=no and
//                                        --callgrind-out-file=FILE: the
//                                        instructions of a press and of its
//                                        floor, read back from the dumps
//
// Runs on the display given (DISPLAY, or QT_QPA_PLATFORM).

#include "verdict.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QSet>
#include <QWidget>
#include <QWindow>

#include <dlfcn.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#ifdef TV_HAVE_CALLGRIND
#include <valgrind/callgrind.h>
#endif

#include "apps/powershell/generator.h"
#include "tvbase/psgen/psgen.h"

// Every round trip to the X server, a request whose reply Qt waits for,
// ends in one of these two; this program's own definitions, exported,
// count the calls and hand them on to the library's.
namespace {
std::atomic<long> round_trips{0};

template <typename Function> Function* next_definition(const char* name) {
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}
} // namespace

extern "C" void* xcb_wait_for_reply(void* connection, unsigned int request, void** error) {
    static auto* library =
        next_definition<void*(void*, unsigned int, void**)>("xcb_wait_for_reply");
    ++round_trips;
    return library(connection, request, error);
}

extern "C" void* xcb_wait_for_reply64(void* connection, std::uint64_t request, void** error) {
    static auto* library =
        next_definition<void*(void*, std::uint64_t, void**)>("xcb_wait_for_reply64");
    ++round_trips;
    return library(connection, request, error);
}

namespace {

using tarnvale::powershell::Generator;

constexpr int PAIRS = 40;  // timed pairs of press and floor per template
constexpr int COUNTED = 5; // presses per template under callgrind
constexpr double FRAME_MS = 1000.0 / 60;
constexpr int EXPOSE_WAIT_MS = 10000;

// Counts the paint passes and paint events that reach the widgets of one
// window. A pass is one run of paint events that no other event interrupts
// at the outermost level: the loop's repaint of the window (all of its paint
// events inside one update request) or a paint made at once from a call,
// such as the status line's.
class CountingApplication : public QApplication {
  public:
    using QApplication::QApplication;

    void watch(const QWidget* window) { window_ = window; }
    void reset() {
        in_pass_ = false;
        passes_ = 0;
        paints_ = 0;
        painted_.clear();
    }
    int passes() const { return passes_; }
    int paints() const { return paints_; }
    const QSet<QString>& painted() const { return painted_; }

    bool notify(QObject* receiver, QEvent* event) override {
        const bool paint = event->type() == QEvent::Paint && receiver->isWidgetType();
        if (depth_ == 0 && !paint) in_pass_ = false;
        if (paint) note_paint(static_cast<QWidget*>(receiver));
        ++depth_;
        const bool handled = QApplication::notify(receiver, event);
        --depth_;
        return handled;
    }

  private:
    void note_paint(const QWidget* widget) {
        if (widget->window() != window_) return;
        if (!in_pass_) ++passes_;
        in_pass_ = true;
        ++paints_;
        painted_.insert(name_of(widget));
    }

    // The widget's name, or its nearest named parent's; Qt's own parts (a
    // scrolling area's viewport) with their owner's name before theirs.
    static QString name_of(const QWidget* widget) {
        QString name;
        for (; widget; widget = widget->parentWidget()) {
            const QString own = widget->objectName();
            if (own.isEmpty()) continue;
            name = name.isEmpty() ? own : own + QLatin1Char('/') + name;
            if (!own.startsWith(QLatin1String("qt_"))) break;
        }
        return name.isEmpty() ? QStringLiteral("(unnamed)") : name;
    }

    const QWidget* window_ = nullptr;
    int depth_ = 0;
    bool in_pass_ = false;
    int passes_ = 0;
    int paints_ = 0;
    QSet<QString> painted_;
};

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

QString script_of(const std::string& id) {
    const auto& entry = tvbase::psgen::template_by_id(id);
    return QString::fromStdString(tvbase::psgen::build(entry, tvbase::psgen::examples_of(entry)));
}

struct Bench {
    CountingApplication* application;
    Generator* generator;
    QPlainTextEdit* bare_text;
};

void press(const Bench& bench, std::size_t index) {
    bench.generator->select(bench.generator->templates.at(index));
    bench.generator->generate();
    run_until_idle();
}

void floor(const Bench& bench, const QString& script) {
    bench.bare_text->clear();
    bench.bare_text->setPlainText(script);
    run_until_idle();
}

long waits_so_far() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

double thread_cpu_ms() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct Timed {
    double ms;
    double cpu_ms;
    long waits;
    long trips;
};

template <typename Step> Timed timed(Step step) {
    const long waits_before = waits_so_far();
    const long trips_before = round_trips;
    const double cpu_before = thread_cpu_ms();
    const auto begin = std::chrono::steady_clock::now();
    step();
    const std::chrono::duration<double, std::milli> spent =
        std::chrono::steady_clock::now() - begin;
    return {spent.count(), thread_cpu_ms() - cpu_before, waits_so_far() - waits_before,
            round_trips - trips_before};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double mean(const std::vector<double>& values) {
    return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

// The template a press of `index` comes from.
std::size_t previous(const Bench& bench, std::size_t index) {
    return (index + bench.generator->templates.size() - 1) % bench.generator->templates.size();
}

// One template's wall-clock figures.
struct WallRow {
    std::vector<double> press_ms, press_cpu_ms, floor_ms, ratio, press_waits, press_trips;
    int passes = 0; // the most of any press
    int paints = 0;
};

WallRow measure_wall(const Bench& bench, std::size_t index, const std::vector<QString>& scripts) {
    const std::size_t before = previous(bench, index);
    WallRow row;
    for (int pair = 0; pair < PAIRS; ++pair) {
        press(bench, before);
        floor(bench, scripts[before]);
        const auto timed_press = [&] {
            bench.application->reset();
            return timed([&] { press(bench, index); });
        };
        const auto timed_floor = [&] { return timed([&] { floor(bench, scripts[index]); }); };
        Timed pressed{};
        Timed floored{};
        if (pair % 2 == 0) {
            pressed = timed_press();
            floored = timed_floor();
        } else {
            floored = timed_floor();
            pressed = timed_press();
        }
        row.press_ms.push_back(pressed.ms);
        row.press_cpu_ms.push_back(pressed.cpu_ms);
        row.floor_ms.push_back(floored.ms);
        row.ratio.push_back(pressed.ms / floored.ms);
        row.press_waits.push_back(static_cast<double>(pressed.waits));
        row.press_trips.push_back(static_cast<double>(pressed.trips));
        row.passes = std::max(row.passes, bench.application->passes());
        row.paints = std::max(row.paints, bench.application->paints());
    }
    return row;
}

double maximum(const std::vector<double>& values) {
    return *std::max_element(values.begin(), values.end());
}

std::vector<QString> scripts_of(const Bench& bench) {
    std::vector<QString> scripts;
    for (const auto& task : bench.generator->templates)
        scripts.push_back(script_of(task.id));
    return scripts;
}

void report_wall(const Bench& bench, bool list_painted) {
    std::printf("press = select + generate until idle, from the template above; floor = the "
                "same script\nin a bare text area until idle; %d pairs per template in one "
                "process, alternating order;\nmedians unless marked\n\n",
                PAIRS);
    std::printf("%-24s %7s %7s %7s %7s %7s %6s %6s %6s %6s\n", "template", "press", "max",
                "max cpu", "floor", "ratio", "waits", "trips", "passes", "paints");
    std::printf("%-24s %7s %7s %7s %7s %7s %6s %6s %6s %6s\n", "", "ms", "ms", "ms", "ms", "",
                "mean", "mean", "max", "max");
    const std::vector<QString> scripts = scripts_of(bench);
    std::vector<double> all_ratios, all_waits, all_trips;
    // Each template's figures, the spread of the verdicts.
    std::vector<double> template_ratios, template_worst_ms, template_waits, template_passes;
    double worst_ms = 0;
    double worst_cpu_ms = 0;
    double worst_waits = 0;
    double worst_trips = 0;
    int worst_passes = 0;
    for (std::size_t i = 0; i < bench.generator->templates.size(); ++i) {
        const WallRow row = measure_wall(bench, i, scripts);
        all_ratios.insert(all_ratios.end(), row.ratio.begin(), row.ratio.end());
        all_waits.insert(all_waits.end(), row.press_waits.begin(), row.press_waits.end());
        all_trips.insert(all_trips.end(), row.press_trips.begin(), row.press_trips.end());
        worst_ms = std::max(worst_ms, maximum(row.press_ms));
        worst_cpu_ms = std::max(worst_cpu_ms, maximum(row.press_cpu_ms));
        worst_waits = std::max(worst_waits, mean(row.press_waits));
        worst_trips = std::max(worst_trips, mean(row.press_trips));
        worst_passes = std::max(worst_passes, row.passes);
        template_ratios.push_back(median(row.ratio));
        template_worst_ms.push_back(maximum(row.press_ms));
        template_waits.push_back(mean(row.press_waits));
        template_passes.push_back(row.passes);
        std::printf("%-24s %7.2f %7.2f %7.2f %7.2f %6.2fx %6.1f %6.1f %6d %6d\n",
                    bench.generator->templates[i].id.c_str(), median(row.press_ms),
                    maximum(row.press_ms), maximum(row.press_cpu_ms), median(row.floor_ms),
                    median(row.ratio), mean(row.press_waits), mean(row.press_trips), row.passes,
                    row.paints);
        if (list_painted) {
            QStringList names = bench.application->painted().values();
            names.sort();
            std::printf("    painted: %s\n", qPrintable(names.join(QStringLiteral(", "))));
        }
    }
    std::printf("\nwaits: voluntary context switches of the UI thread; trips: round trips to the "
                "X server\n\n"
                "wall clock, press / floor, paired (median of all pairs)  %6.2fx   goal <= 2.30x\n"
                "worst press, any template (wall clock)                  %6.2f ms goal <= %.1f ms\n"
                "worst press, any template (processor time)              %6.2f ms\n"
                "blocking waits per press, all / worst template      %4.1f / %.1f   goal <= 2\n"
                "round trips per press, all / worst template         %4.1f / %.1f\n"
                "paint passes per press, worst template                  %6d    goal 1\n",
                median(all_ratios), worst_ms, FRAME_MS, worst_cpu_ms, mean(all_waits), worst_waits,
                mean(all_trips), worst_trips, worst_passes);
    bench::verdict("wall clock, press / floor, paired (median of all pairs)", median(all_ratios),
                   template_ratios, "templates", 2.30, "x");
    bench::verdict("worst press, any template, wall clock (one frame)", worst_ms, template_worst_ms,
                   "templates", FRAME_MS, " ms");
    bench::verdict("blocking waits per press, worst template", worst_waits, template_waits,
                   "templates", 2, "");
    bench::verdict("paint passes per press, worst template", worst_passes, template_passes,
                   "templates", 1, "");
}

#ifdef TV_HAVE_CALLGRIND
// The instructions counted since the last dump, from the dump callgrind
// has just written: FILE.1, FILE.2, ... in order.
double dumped_instructions(const std::string& file, int dump) {
    QFile dumped(QString::fromStdString(file + "." + std::to_string(dump)));
    if (!dumped.open(QIODevice::ReadOnly)) return -1;
    while (!dumped.atEnd()) {
        const QByteArray line = dumped.readLine().trimmed();
        if (line.startsWith("totals:")) return line.mid(7).trimmed().toDouble();
    }
    return -1;
}

int report_instructions(const Bench& bench, const std::string& file) {
    if (!RUNNING_ON_VALGRIND) {
        std::fprintf(stderr, "latency_bench: --instructions needs callgrind\n");
        return 2;
    }
    const auto& templates = bench.generator->templates;
    const std::vector<QString> scripts = scripts_of(bench);
    CALLGRIND_START_INSTRUMENTATION;
    // One round unmeasured: each template's texts measured and its glyphs
    // cached once, as a user's window has after a while.
    for (std::size_t i = 0; i < templates.size(); ++i) {
        press(bench, i);
        floor(bench, scripts[i]);
    }
    std::printf("instructions per press under callgrind, from the template above, %d presses "
                "per template (millions)\n\n"
                "%-24s %8s %8s %7s\n",
                COUNTED, "template", "press", "floor", "ratio");
    // The presses and the floors of a template run between a zeroing and a
    // dump of the counts, each from the template before it, uncounted; the
    // dumps are read once all are written.
    for (std::size_t i = 0; i < templates.size(); ++i) {
        const std::size_t before = previous(bench, i);
        CALLGRIND_ZERO_STATS;
        for (int n = 0; n < COUNTED; ++n) {
            CALLGRIND_TOGGLE_COLLECT;
            press(bench, before);
            CALLGRIND_TOGGLE_COLLECT;
            press(bench, i);
        }
        CALLGRIND_DUMP_STATS_AT("press");
        CALLGRIND_ZERO_STATS;
        for (int n = 0; n < COUNTED; ++n) {
            CALLGRIND_TOGGLE_COLLECT;
            floor(bench, scripts[before]);
            CALLGRIND_TOGGLE_COLLECT;
            floor(bench, scripts[i]);
        }
        CALLGRIND_DUMP_STATS_AT("floor");
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    double press_total = 0;
    double floor_total = 0;
    double worst = 0;
    std::vector<double> template_ratios;
    for (std::size_t i = 0; i < templates.size(); ++i) {
        const int dump = 2 * static_cast<int>(i) + 1;
        const double pressed = dumped_instructions(file, dump) / COUNTED;
        const double floored = dumped_instructions(file, dump + 1) / COUNTED;
        if (pressed < 0 || floored < 0) {
            std::fprintf(stderr, "latency_bench: no callgrind dump at %s\n", file.c_str());
            return 1;
        }
        press_total += pressed;
        floor_total += floored;
        worst = std::max(worst, pressed / floored);
        template_ratios.push_back(pressed / floored);
        std::printf("%-24s %8.2f %8.2f %6.2fx\n", templates[i].id.c_str(), pressed / 1e6,
                    floored / 1e6, pressed / floored);
    }
    const auto count = static_cast<double>(templates.size());
    std::printf("\ninstructions, press / floor, all templates   %5.2fx (%.2f M vs %.2f M)   "
                "goal <= 1.40x\n"
                "instructions, press / floor, worst template  %5.2fx\n",
                press_total / floor_total, press_total / count / 1e6, floor_total / count / 1e6,
                worst);
    bench::verdict("instructions, press / floor, all templates", press_total / floor_total,
                   template_ratios, "templates", 1.40, "x");
    return 0;
}
#else
int report_instructions(const Bench&, const std::string&) {
    std::fprintf(stderr, "latency_bench: built without valgrind/callgrind.h\n");
    return 2;
}
#endif

} // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    const bool instructions = mode == "--instructions" && argc == 3;
    const bool list_painted = mode == "--painted";
    if (!mode.empty() && !instructions && !list_painted) {
        std::fprintf(stderr, "usage: latency_bench [--painted | --instructions CALLGRIND_FILE]\n");
        return 2;
    }
    int qt_argc = 1;
    CountingApplication application(qt_argc, argv);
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
    application.watch(generator->app.root);
    const Bench bench{&application, generator.get(), bare_text.get()};
    if (instructions) return report_instructions(bench, argv[2]);
    report_wall(bench, list_painted);
    return 0;
}
