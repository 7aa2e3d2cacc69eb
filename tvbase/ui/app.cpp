#include "tvbase/ui/app.h"

#include <QApplication>
#include <QBackingStore>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <mutex>
#include <thread>

#include "tvbase/theme/theme.h"
#include "tvbase/ui/pack_layout.h"
#include "tvbase/ui/palette.h"
#include "tvbase/ui/style.h"
#include "tvbase/ui/widgets.h"

namespace tvbase::ui {

// --- resources ---------------------------------------------------------------

namespace {

QString canonical(const QString& path) {
    return QFileInfo(path).canonicalFilePath();
}

bool is_inside(const QString& path, const QString& folder) {
#ifdef Q_OS_WIN
    constexpr auto sensitivity = Qt::CaseInsensitive;
#else
    constexpr auto sensitivity = Qt::CaseSensitive;
#endif
    const QString inner = canonical(path);
    const QString outer = canonical(folder);
    if (inner.isEmpty() || outer.isEmpty()) return false;
    return inner.compare(outer, sensitivity) == 0 ||
           inner.startsWith(outer + QLatin1Char('/'), sensitivity);
}

} // namespace

QString resource(const QString& name) {
    const QString program_folder = QCoreApplication::applicationDirPath();
    const bool from_build_tree = is_inside(program_folder, QStringLiteral(TV_BINARY_DIR));
    return QDir(from_build_tree ? QStringLiteral(TV_SOURCE_DIR) : program_folder).filePath(name);
}

// --- left press ----------------------------------------------------------------

namespace {

class PressFilter : public QObject {
  public:
    PressFilter(QWidget* widget, std::function<void()> action)
        : QObject(widget), action_(std::move(action)) {
        widget->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            action_();
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> action_;
};

QPointer<QWidget> latest_main_window;

} // namespace

void on_press(QWidget* widget, std::function<void()> action) {
    new PressFilter(widget, std::move(action));
}

QWidget* main_window() {
    return latest_main_window.data();
}

// --- work ----------------------------------------------------------------------

namespace detail {

// What a worker shares with its App: the receiver of completion steps, which
// the App's destructor takes away under the lock. A worker that finishes
// after that posts nothing.
struct WorkGate {
    std::mutex mutex;
    QObject* receiver = new QObject;

    template <typename Step> void post(Step step) {
        const std::lock_guard lock(mutex);
        if (receiver) QMetaObject::invokeMethod(receiver, std::move(step), Qt::QueuedConnection);
    }

    void close() {
        QObject* closed = nullptr;
        {
            const std::lock_guard lock(mutex);
            std::swap(closed, receiver);
        }
        delete closed; // drops completion steps already posted to it
    }
};

} // namespace detail

namespace {

// A button keeps the text it had before any work started on it, however many
// works overlap on it.
constexpr char IDLE_TEXT[] = "tv_idle_text";
constexpr char BUSY_COUNT[] = "tv_busy_count";

void mark_busy(QPushButton* button, const QString& busy_label) {
    const int busy = button->property(BUSY_COUNT).toInt();
    if (busy == 0) button->setProperty(IDLE_TEXT, button->text());
    button->setProperty(BUSY_COUNT, busy + 1);
    button->setEnabled(false);
    button->setText(busy_label);
}

void mark_idle(QPushButton* button) {
    const int busy = button->property(BUSY_COUNT).toInt() - 1;
    button->setText(button->property(IDLE_TEXT).toString());
    button->setEnabled(true);
    button->setProperty(BUSY_COUNT, busy > 0 ? QVariant(busy) : QVariant());
    if (busy <= 0) button->setProperty(IDLE_TEXT, QVariant());
}

// One run of work: built on the UI thread; the worker fills in the outcome.
struct Job {
    std::function<App::Outcome()> fn;
    App::Done done;
    QPointer<QPushButton> button;
    App::Outcome result;
    std::exception_ptr error;

    void run_fn() {
        try {
            result = fn();
        } catch (...) {
            error = std::current_exception();
        }
    }

    void complete() {
        if (button) mark_idle(button);
        done(std::move(result), error);
    }
};

} // namespace

void App::work(std::function<Outcome()> fn, Done done, QPushButton* button,
               const QString& busy_label) {
    auto job = std::make_shared<Job>(Job{std::move(fn), std::move(done), button, {}, {}});
    if (button) mark_busy(button, busy_label);
    std::thread([gate = gate_, job] {
        job->run_fn();
        gate->post([job] { job->complete(); });
    }).detach();
}

// --- the window ----------------------------------------------------------------

namespace {

constexpr int MIN_WIDTH = 880;
constexpr int MIN_HEIGHT = 600;
constexpr int SIDE = 22;
constexpr int BADGE_GAP = 14;

QWidget* top_level_window(const QString& title, int width, int height, const QString& icon) {
    auto* window = new QWidget;
    style::set_role(window, style::Role::ground);
    window->setWindowTitle(title);
    window->resize(width, height);
    window->setMinimumSize(MIN_WIDTH, MIN_HEIGHT);
    const QIcon image(resource(icon));
    if (!image.isNull()) window->setWindowIcon(image);
    return window;
}

// Shows the window once the event loop runs, unless the tool has shown or
// hidden it itself by then. The tool fills the window first, so the window
// is laid out once, with all of its content, and its first frame shows it all.
// The window system's window exists from now on, as it would once shown.
void show_when_the_loop_runs(QWidget* window) {
    window->winId();
    QTimer::singleShot(0, window, [window] {
        if (!window->testAttribute(Qt::WA_WState_ExplicitShowHide)) window->show();
    });
}

// Paints `widget`'s part of its window into the window's backing store now
// and puts that part on the screen, leaving the window's other pending
// updates to the event loop (QWidget::repaint would paint them all first).
// A window that has not been painted at its present size yet is painted
// whole, the way repaint does it.
void paint_now(QWidget* widget) {
    QWidget* window = widget->window();
    QWindow* handle = window->windowHandle();
    QBackingStore* store = window->backingStore();
    if (!handle || !handle->isExposed() || !widget->isVisible()) return;
    if (!store || store->size() != window->size()) {
        widget->repaint();
        return;
    }
    const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
    store->beginPaint(area);
    {
        QPainter painter(store->paintDevice());
        window->render(&painter, area.topLeft(), area);
    }
    store->endPaint();
    store->flush(area, handle);
}

} // namespace

App::App(const QString& title, const QString& tagline, int width, int height, const QString& icon)
    : gate_(std::make_shared<detail::WorkGate>()) {
    const QString full_title = QStringLiteral("Tarnvale ") + title;
    root = top_level_window(full_title, width, height, icon);
    // Top to bottom; when the window is too short, the footer yields first.
    auto* column = new PackLayout(Qt::Vertical, root);
    column->setContentsMargins(SIDE, 16, SIDE, 12);
    column->pack(_title_strip(full_title));
    column->pack_gap(6);
    QLabel* tagline_label = label(root, tagline, theme::INK_3, theme::FONT_SUB);
    tagline_label->setObjectName(QStringLiteral("tagline"));
    column->pack(tagline_label);
    column->pack_gap(10);
    body = new QWidget(root);
    body->setObjectName(QStringLiteral("body"));
    column->pack(body, true);
    column->pack_gap(6);
    column->pack(_footer());
    latest_main_window = root;
    show_when_the_loop_runs(root);
}

// The title at its natural width, then the badge area at the right end,
// which a narrow window cuts off first.
QWidget* App::_title_strip(const QString& full_title) {
    auto* strip = new QWidget(root);
    auto* row = new PackLayout(Qt::Horizontal, strip);
    row->pack(label(strip, full_title, theme::INK, theme::FONT_H));
    row->pack_gap(0, true);
    head_right = new QWidget(strip);
    head_right->setObjectName(QStringLiteral("head_right"));
    new PackLayout(Qt::Horizontal, head_right);
    row->pack(head_right);
    return strip;
}

// The status line at its natural width, then the link at the right end,
// which a narrow window cuts off first.
QWidget* App::_footer() {
    auto* footer = new QWidget(root);
    footer->setObjectName(QStringLiteral("footer"));
    auto* row = new PackLayout(Qt::Horizontal, footer);
    status = label(footer, {}, theme::INK_3, theme::MONO);
    status->setObjectName(QStringLiteral("status"));
    row->pack(status);
    row->pack_gap(0, true);
    QLabel* link = label(footer, qtext(theme::SITE_DOMAIN_NAME), theme::CYAN, theme::MONO);
    link->setObjectName(QStringLiteral("link"));
    link->setCursor(Qt::PointingHandCursor);
    on_press(link, [] { QDesktopServices::openUrl(QUrl(qtext(theme::SITE))); });
    row->pack(link);
    return footer;
}

App::~App() {
    gate_->close();
    delete root;
}

void App::say(const QString& text, std::string_view colour) {
    status->setText(text);
    style::set_text_colour(status, qcolour(colour.empty() ? theme::INK_3 : colour));
    // Lay out and paint the status line now, without handling input or other
    // posted work, so that the message shows even if the caller keeps the UI
    // thread busy. The rest of the window is painted when the loop next runs.
    QWidget* footer = status->parentWidget();
    QCoreApplication::sendPostedEvents(footer, QEvent::LayoutRequest);
    paint_now(footer);
}

QLabel* App::badge(const QString& text, std::string_view colour) {
    QLabel* badge = label(head_right, text, colour, theme::MONO);
    badge->setContentsMargins(BADGE_GAP, 0, 0, 0);
    static_cast<PackLayout*>(head_right->layout())->pack(badge);
    return badge;
}

int App::run() {
    return QApplication::exec();
}

} // namespace tvbase::ui
