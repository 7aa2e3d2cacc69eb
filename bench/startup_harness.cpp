// One start of a window, for the start-up benchmark: `startup_harness
// generator` opens the generator window as the program does, `startup_harness
// label` a bare Qt window of the same size that shows one label. Either quits
// on the first frame that shows the whole window and prints, on one line,
// "painted", the CLOCK_MONOTONIC time of that frame's last paint event and
// the processor time the process had used by then, both in nanoseconds. The
// runner that started the process knows when it did, and reads the peak
// memory from the exit status.

#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <string_view>
#include <thread>
#include <utility>

#include "apps/powershell/generator.h"
#include "tvbase/ui/app.h"

namespace {

constexpr int WIDTH = 1120;
constexpr int HEIGHT = 800;
constexpr int CARDS = 14;
constexpr int GIVE_UP_MS = 60000;

long long clock_ns(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

// Watches every paint of every widget. After each frame (the paint events
// that one repaint of a window sends, all within one event) it asks whether
// the window is complete: the widgets that it must show are there and
// visible, and every widget that shows some part of itself has been painted
// where it now is. Then it prints the time and quits. It watches from before
// the window is built, so that no paint goes unseen.
class FirstCompleteFrame : public QObject {
  public:
    FirstCompleteFrame() {
        qApp->installEventFilter(this);
        // A window that never completes a frame fails its start, not the run.
        QTimer::singleShot(GIVE_UP_MS, this, [] { QCoreApplication::exit(1); });
    }

    // The window to wait for, and the widgets that it must show.
    void wait_for(QWidget* window, QList<QWidget*> required, qsizetype required_count) {
        window_ = window;
        required_ = std::move(required);
        required_count_ = required_count;
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            note_paint(static_cast<QWidget*>(watched));
        return QObject::eventFilter(watched, event);
    }

  private:
    void note_paint(QWidget* widget) {
        painted_at_.insert(widget, widget->geometry());
        last_paint_ns_ = clock_ns(CLOCK_MONOTONIC);
        last_paint_cpu_ns_ = clock_ns(CLOCK_PROCESS_CPUTIME_ID);
        if (check_pending_) return;
        check_pending_ = true;
        QMetaObject::invokeMethod(
            this, [this] { check(); }, Qt::QueuedConnection);
    }

    bool painted_where_it_is(QWidget* widget) const {
        const auto found = painted_at_.constFind(widget);
        return found != painted_at_.constEnd() && found.value() == widget->geometry();
    }

    bool complete() const {
        if (!window_ || required_.size() != required_count_) return false;
        for (QWidget* widget : required_)
            if (!widget->isVisible() || widget->geometry().isEmpty()) return false;
        const auto all = window_->findChildren<QWidget*>();
        for (QWidget* widget : all)
            if (widget->isVisible() && !widget->visibleRegion().isEmpty() &&
                !painted_where_it_is(widget))
                return false;
        return painted_where_it_is(window_);
    }

    void check() {
        check_pending_ = false;
        if (!complete()) return;
        std::printf("painted %lld %lld\n", last_paint_ns_, last_paint_cpu_ns_);
        std::fflush(stdout);
        qApp->removeEventFilter(this);
        QCoreApplication::quit();
    }

    QWidget* window_ = nullptr;
    QList<QWidget*> required_;
    qsizetype required_count_ = 0;
    QHash<QWidget*, QRect> painted_at_;
    long long last_paint_ns_ = 0;
    long long last_paint_cpu_ns_ = 0;
    bool check_pending_ = false;
};

int open_generator() {
    FirstCompleteFrame watch;
    tarnvale::powershell::Generator generator;
    QWidget* window = generator.app.root;
    watch.wait_for(window, window->findChildren<QWidget*>(QStringLiteral("picker_card")), CARDS);
    return generator.app.run();
}

int open_label() {
    FirstCompleteFrame watch;
    QWidget window;
    window.resize(WIDTH, HEIGHT);
    auto* label = new QLabel(QStringLiteral("Tarnvale PowerShell Generator"), &window);
    label->move(22, 16);
    window.show();
    watch.wait_for(&window, {label}, 1);
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc == 2 ? argv[1] : "";
    if (mode != "generator" && mode != "label") {
        std::fprintf(stderr, "usage: startup_harness generator|label\n");
        return 2;
    }
    // Like the program, Qt is given the program's name only, and the
    // generator has the font configuration read while Qt starts.
    std::jthread font_configuration;
    if (mode == "generator") font_configuration = tvbase::ui::read_font_configuration();
    int qt_argc = 1;
    QApplication application(qt_argc, argv);
    if (font_configuration.joinable()) font_configuration.join();
    return mode == "generator" ? open_generator() : open_label();
}
