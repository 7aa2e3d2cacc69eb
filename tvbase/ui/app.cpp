#include "tvbase/ui/app.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QBackingStore>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <mutex>
#include <thread>

#include "tvbase/theme/theme.h"
#include "tvbase/ui/focus_ring.h"
#include "tvbase/ui/internal/announce.h"
#include "tvbase/ui/internal/pack_layout.h"
#include "tvbase/ui/internal/style.h"
#include "tvbase/ui/labels.h"
#include "tvbase/ui/palette.h"
#include "tvbase/ui/widgets.h"
#include "tvbase/version.h"

#ifdef TVBASE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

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
    PressFilter(QObject* owner, std::function<void()> action, Press press)
        : QObject(owner), action_(std::move(action)), press_(press) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            action_();
            if (press_ == Press::swallow) return true;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> action_;
    Press press_;
};

QPointer<QWidget> latest_main_window;

} // namespace

void on_press(std::initializer_list<QWidget*> widgets, std::function<void()> action, Press press) {
    if (widgets.size() == 0) return;
    auto* filter = new PressFilter(*widgets.begin(), std::move(action), press);
    for (QWidget* widget : widgets)
        widget->installEventFilter(filter);
}

void on_press(QWidget* widget, std::function<void()> action, Press press) {
    on_press({widget}, std::move(action), press);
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
// Between the version and the web site link in the footer.
constexpr int VERSION_GAP = 14;

// The room the screen has for a window with `frame` around it.
QSize room_on(const QScreen* screen, QSize frame) {
    return screen ? screen->availableGeometry().size() - frame
                  : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

// A window shows its icon at most this large: in its title bar, the task bar
// and the window switcher, at up to twice the usual pixel density.
constexpr int WINDOW_ICON_MAX = 64;

// The images of the icon file that a window shows. Larger ones (an .ico
// carries one of 256 pixels for file browsers) would only cost decoding
// time at every start; a file with no small image is taken whole.
QIcon window_icon(const QString& path) {
    QImageReader reader(path);
    QIcon icon;
    for (int i = 0; i < reader.imageCount() && reader.jumpToImage(i); ++i) {
        const QSize size = reader.size();
        if (size.width() > WINDOW_ICON_MAX || size.height() > WINDOW_ICON_MAX) continue;
        const QImage image = reader.read();
        if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon.isNull() ? QIcon(path) : icon;
}

// The top-level window of an App. Screen readers know it as a window: a
// plain widget would be a filler to them, and Orca presents the focus only
// inside the window it takes for the active one.
class MainWindow : public QWidget {};

void install_shell_interfaces();

QWidget* top_level_window(const QString& title, QSize wanted, const QString& icon) {
    auto* window = new MainWindow;
    style::set_role(window, style::Role::ground);
    window->setWindowTitle(title);
    // Without the frame, which is not known yet; FitWhenShown allows for it.
    window->resize(opening_size(wanted, room_on(window->screen(), QSize())));
    window->setMinimumSize(MIN_WIDTH, MIN_HEIGHT);
    const QIcon image = window_icon(resource(icon));
    if (!image.isNull()) window->setWindowIcon(image);
    return window;
}

// With its frame known: at opening_size on the screen it opens on, and moved
// back inside that screen's available area only where its frame spills
// over, so that the status line is never off screen.
void fit_on_screen(QWidget* window, QSize wanted) {
    const QScreen* screen = window->screen();
    if (!screen) return;
    const QSize frame = window->frameGeometry().size() - window->size();
    window->resize(opening_size(wanted, room_on(screen, frame)));
    const QRect area = screen->availableGeometry();
    const QRect outer = window->frameGeometry();
    const QPoint inside(std::clamp(outer.left(), area.left(),
                                   std::max(area.left(), area.right() + 1 - outer.width())),
                        std::clamp(outer.top(), area.top(),
                                   std::max(area.top(), area.bottom() + 1 - outer.height())));
    if (inside != outer.topLeft()) window->move(inside);
}

// Fits the window on its screen when it is first shown, whoever shows it:
// the window system's window exists by then and its frame is known, but it
// is not on the screen yet.
class FitWhenShown : public QObject {
  public:
    FitWhenShown(QWidget* window, QSize wanted) : QObject(window), wanted_(wanted) {
        window->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            watched->removeEventFilter(this);
            fit_on_screen(static_cast<QWidget*>(watched), wanted_);
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QSize wanted_;
};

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

// Paints `part` of `widget` (in its own coordinates) into the window's
// backing store now and puts that part on the screen, leaving the window's
// other pending updates to the event loop (QWidget::repaint would paint them
// all first). A window that has not been painted at its present size yet is
// painted whole, the way repaint does it.
void paint_now(QWidget* widget, const QRect& part) {
    QWidget* window = widget->window();
    QWindow* handle = window->windowHandle();
    QBackingStore* store = window->backingStore();
    if (!handle || !handle->isExposed() || !widget->isVisible()) return;
    if (!store || store->size() != window->size()) {
        widget->repaint();
        return;
    }
    const QRect area = part.intersected(widget->rect()).translated(widget->mapTo(window, QPoint()));
    store->beginPaint(area);
    {
        QPainter painter(store->paintDevice());
        window->render(&painter, area.topLeft(), area);
    }
    store->endPaint();
    store->flush(area, handle);
}

} // namespace

std::jthread read_font_configuration() {
#ifdef TVBASE_FONTCONFIG
    return std::jthread([] { FcInit(); });
#else
    return {};
#endif
}

QSize opening_size(QSize wanted, QSize room) {
    return wanted.boundedTo(room).expandedTo(QSize(MIN_WIDTH, MIN_HEIGHT));
}

App::App(const QString& title, const QString& tagline, int width, int height, const QString& icon)
    : gate_(std::make_shared<detail::WorkGate>()) {
    const QString full_title = QStringLiteral("Tarnvale ") + title;
    install_shell_interfaces();
    root = top_level_window(full_title, QSize(width, height), icon);
    // What has no font of its own uses the theme's label font, as text
    // documents do before they are given theirs: the face of the platform's
    // own default, and one font fewer to find and load.
    QApplication::setFont(qfont(theme::FONT));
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
    new FocusRing(root);
    new FitWhenShown(root, QSize(width, height));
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

// --- the footer for the keyboard and screen readers ---------------------------

namespace {

void open_site() {
    QDesktopServices::openUrl(QUrl(qtext(theme::SITE)));
}

bool is_activation_key(const QKeyEvent* event) {
    const int key = event->key();
    return !(event->modifiers() & ~Qt::KeypadModifier) &&
           (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter);
}

// The status line; screen readers know it as a status bar named by its
// message. Its few messages come back again and again, and each is painted
// at once and again with the window, so it measures and paints each of them
// once from the shared records.
class StatusLine : public NaturalLabel {
  public:
    using NaturalLabel::NaturalLabel;
};

// The web site link: a Tab stop that opens the site on Space or Enter as on
// a left press. A click does not take the focus from where the user was.
class SiteLink : public QLabel {
  public:
    explicit SiteLink(QWidget* parent) : QLabel(parent) { setFocusPolicy(Qt::TabFocus); }

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (!is_activation_key(event)) {
            QLabel::keyPressEvent(event);
            return;
        }
        open_site();
        event->accept();
    }
};

// The status bar, named by its message, holds one child: its message as a
// notification (see StatusMessageInterface).
class StatusLineInterface : public QAccessibleWidget {
  public:
    explicit StatusLineInterface(QLabel* line)
        : QAccessibleWidget(line, QAccessible::StatusBar),
          message_(new StatusMessageInterface(line)) {
        // The cache owns it from now on and deletes it with the others.
        QAccessible::registerAccessibleInterface(message_);
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) return static_cast<QLabel*>(widget())->text();
        return QAccessibleWidget::text(kind);
    }

    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? message_ : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child == message_ ? 0 : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        return rect().contains(x, y) ? message_ : nullptr;
    }

  private:
    StatusMessageInterface* message_;
};

class SiteLinkInterface : public QAccessibleWidget {
  public:
    explicit SiteLinkInterface(QWidget* link) : QAccessibleWidget(link, QAccessible::Link) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) return static_cast<QLabel*>(widget())->text();
        if (kind == QAccessible::Description)
            return QStringLiteral("Opens %1 in your web browser").arg(qtext(theme::SITE));
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.linked = true;
        return state;
    }

    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action == pressAction())
            open_site();
        else
            QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface* shell_interface(const QString&, QObject* object) {
    if (auto* window = dynamic_cast<MainWindow*>(object))
        return new QAccessibleWidget(window, QAccessible::Window);
    if (auto* line = dynamic_cast<StatusLine*>(object)) return new StatusLineInterface(line);
    if (auto* link = dynamic_cast<SiteLink*>(object)) return new SiteLinkInterface(link);
    return nullptr;
}

void install_shell_interfaces() {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(shell_interface); });
}

} // namespace

// The status line at its natural width, then the version, quietly, and the
// link at the right end, which a narrow window cuts off first.
QWidget* App::_footer() {
    auto* footer = new QWidget(root);
    footer->setObjectName(QStringLiteral("footer"));
    auto* row = new PackLayout(Qt::Horizontal, footer);
    status = style::new_label<StatusLine>(footer, {}, theme::INK_3, theme::MONO);
    status->setObjectName(QStringLiteral("status"));
    row->pack(status);
    row->pack_gap(0, true);
    version = style::new_label<QLabel>(footer, QStringLiteral("v") + qtext(tvbase::VERSION),
                                       theme::INK_3, theme::MONO_S);
    version->setObjectName(QStringLiteral("version"));
    version->setAccessibleName(QStringLiteral("Version ") + qtext(tvbase::VERSION));
    row->pack(version);
    row->pack_gap(VERSION_GAP);
    link = style::new_label<SiteLink>(footer, qtext(theme::SITE_DOMAIN_NAME), theme::CYAN,
                                      theme::MONO);
    link->setObjectName(QStringLiteral("link"));
    link->setCursor(Qt::PointingHandCursor);
    on_press(link, open_site);
    row->pack(link);
    return footer;
}

App::~App() {
    gate_->close();
    delete root;
}

void App::say(const QString& text, std::string_view colour, Redraw redraw) {
    status->setText(text);
    announce(status, text);
    style::set_text_colour(status, qcolour(colour.empty() ? theme::INK_3 : colour));
    if (redraw == Redraw::with_the_window) return;
    // Lay out and paint the status line now, without handling input or other
    // posted work, so that the message shows even if the caller keeps the UI
    // thread busy. The rest of the window is painted when the loop next runs.
    // Painted is where the message was and now is, and the link only where
    // a long message moved it.
    QWidget* footer = status->parentWidget();
    const QRect status_before = status->geometry();
    const QRect link_before = link->geometry();
    QCoreApplication::sendPostedEvents(footer, QEvent::LayoutRequest);
    QRect changed = status_before.united(status->geometry());
    if (link->geometry() != link_before) changed |= link_before.united(link->geometry());
    paint_now(footer, changed);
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
