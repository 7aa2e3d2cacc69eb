// One start of a window, for the start-up benchmark: `startup_harness
// generator` opens the generator window as the program does, `startup_harness
// stock` a stock Qt window of the same size with the same content: the same
// texts in the same fonts, in widgets of the same kinds (labels, framed
// cards in a scrolling area, line edits, push buttons, a plain text area),
// laid out by Qt's own layouts, without the kit and without a style sheet.
// Either quits
// on the first frame that shows the whole window and prints, on one line,
// "painted", the CLOCK_MONOTONIC time of that frame's last paint event and
// the processor time the process had used by then, both in nanoseconds. The
// runner that started the process knows when it did, and reads the peak
// memory from the exit status.

#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <string_view>
#include <thread>
#include <utility>

#include "apps/powershell/generator.h"
#include "apps/powershell/texts.h"
#include "tvbase/psgen/psgen.h"
#include "tvbase/theme/theme.h"
#include "tvbase/ui/app.h"
#include "tvbase/ui/palette.h"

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

namespace texts = tarnvale::powershell::texts;
namespace theme = tvbase::theme;

// The theme's fonts as the generator's widgets get them: each asks for a
// family that the system has.
QLabel* stock_label(QWidget* parent, const QString& text, const theme::Font& font) {
    auto* label = new QLabel(text, parent);
    label->setFont(tvbase::ui::qfont(font));
    return label;
}

QWidget* stock_card(QWidget* parent, const tvbase::psgen::TemplateSummary& t) {
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("picker_card"));
    card->setFrameShape(QFrame::Box);
    auto* column = new QVBoxLayout(card);
    QLabel* name = stock_label(card, QString::fromStdString(t.name), theme::FONT_B);
    name->setWordWrap(true);
    column->addWidget(name);
    column->addWidget(stock_label(
        card, t.destructive ? texts::changes_things() : texts::reads_only(), theme::MONO_S));
    return card;
}

QWidget* stock_picker(QWidget* parent, const std::vector<tvbase::psgen::TemplateSummary>& all) {
    auto* column = new QWidget(parent);
    column->setFixedWidth(330);
    auto* layout = new QVBoxLayout(column);
    layout->addWidget(stock_label(column, texts::choose_a_task(), theme::FONT_B));
    auto* scroller = new QScrollArea(column);
    scroller->setWidgetResizable(true);
    auto* list = new QWidget;
    auto* cards = new QVBoxLayout(list);
    for (const auto& t : all)
        cards->addWidget(stock_card(list, t));
    scroller->setWidget(list);
    layout->addWidget(scroller, 1);
    return column;
}

QWidget* stock_task(QWidget* parent, const tvbase::psgen::TemplateSummary& t) {
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->addWidget(
        stock_label(column, QString::fromStdString(t.name), tvbase::ui::heading_font(12)));
    layout->addWidget(stock_label(
        column, QString::fromStdString(tvbase::psgen::why_as_one_line(t.why)), theme::FONT));
    layout->addWidget(
        stock_label(column, texts::requirement(QString::fromStdString(t.needs)), theme::MONO_S));
    QLabel* warning = stock_label(column, texts::warning(), theme::FONT_SUB);
    warning->setWordWrap(true);
    layout->addWidget(warning);
    for (const auto& param : t.params) {
        layout->addWidget(
            stock_label(column, QString::fromStdString(param.label), theme::FONT_SUB));
        auto* input = new QLineEdit(QString::fromStdString(param.example.value_or("")), column);
        input->setFont(tvbase::ui::qfont(theme::MONO));
        layout->addWidget(input);
    }
    auto* buttons = new QHBoxLayout;
    for (const QString& text : {texts::generate(), texts::copy(), texts::save()}) {
        auto* button = new QPushButton(text, column);
        button->setFont(tvbase::ui::qfont(theme::FONT_B));
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    auto* output = new QPlainTextEdit(column);
    output->setFont(tvbase::ui::qfont(theme::MONO));
    output->setLineWrapMode(QPlainTextEdit::NoWrap);
    output->setReadOnly(true);
    layout->addWidget(output, 1);
    return column;
}

int open_stock() {
    FirstCompleteFrame watch;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Tarnvale ") + texts::title());
    window.resize(WIDTH, HEIGHT);
    const auto all = tvbase::psgen::list_templates();
    auto* layout = new QVBoxLayout(&window);
    auto* strip = new QHBoxLayout;
    strip->addWidget(
        stock_label(&window, QStringLiteral("Tarnvale ") + texts::title(), theme::FONT_H));
    strip->addStretch(1);
    strip->addWidget(stock_label(&window, texts::badge(), theme::MONO));
    layout->addLayout(strip);
    layout->addWidget(stock_label(&window, texts::tagline(), theme::FONT_SUB));
    auto* body = new QHBoxLayout;
    body->addWidget(stock_picker(&window, all));
    body->addWidget(stock_task(&window, all.front()), 1);
    layout->addLayout(body, 1);
    auto* footer = new QHBoxLayout;
    footer->addWidget(stock_label(&window, texts::opening(), theme::MONO));
    footer->addStretch(1);
    footer->addWidget(
        stock_label(&window, tvbase::ui::qtext(theme::SITE_DOMAIN_NAME), theme::MONO));
    layout->addLayout(footer);
    window.show();
    watch.wait_for(&window, window.findChildren<QWidget*>(QStringLiteral("picker_card")), CARDS);
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc == 2 ? argv[1] : "";
    if (mode != "generator" && mode != "stock") {
        std::fprintf(stderr, "usage: startup_harness generator|stock\n");
        return 2;
    }
    // Like the program, Qt is given the program's name only, and the
    // generator has the font configuration read while Qt starts.
    std::jthread font_configuration;
    if (mode == "generator") font_configuration = tvbase::ui::read_font_configuration();
    int qt_argc = 1;
    QApplication application(qt_argc, argv);
    if (font_configuration.joinable()) font_configuration.join();
    return mode == "generator" ? open_generator() : open_stock();
}
