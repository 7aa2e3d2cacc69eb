#include "tvbase/ui/internal/window_frame.h"

#include <QEvent>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <algorithm>

#include "tvbase/ui/app.h"
#include "tvbase/ui/internal/style.h"
#include "tvbase/ui/look.h"

namespace tvbase::ui {
namespace {

constexpr QSize MINIMUM(880, 600);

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

} // namespace

QWidget* top_level_window(const QString& title, QSize wanted, const QString& icon) {
    auto* window = new MainWindow;
    style::set_role(window, style::Role::ground);
    window->setWindowTitle(title);
    // Without the frame, which is not known yet; FitWhenShown allows for it.
    const QSize room = room_on(window->screen(), QSize());
    window->resize(opening_size(wanted, room));
    window->setMinimumSize(least_size(room));
    const QIcon image = window_icon(resource(icon));
    if (!image.isNull()) window->setWindowIcon(image);
    return window;
}

namespace {

// With its frame known: at opening_size on the screen it opens on, and moved
// back inside that screen's available area only where its frame spills
// over, so that the status line is never off screen.
void fit_on_screen(QWidget* window, QSize wanted) {
    const QScreen* screen = window->screen();
    if (!screen) return;
    const QSize frame = window->frameGeometry().size() - window->size();
    const QSize room = room_on(screen, frame);
    window->setMinimumSize(least_size(room));
    window->resize(opening_size(wanted, room));
    const QRect area = screen->availableGeometry();
    const QRect outer = window->frameGeometry();
    const QPoint inside(std::clamp(outer.left(), area.left(),
                                   std::max(area.left(), area.right() + 1 - outer.width())),
                        std::clamp(outer.top(), area.top(),
                                   std::max(area.top(), area.bottom() + 1 - outer.height())));
    if (inside != outer.topLeft()) window->move(inside);
}

} // namespace

FitWhenShown::FitWhenShown(QWidget* window, QSize wanted) : QObject(window), wanted_(wanted) {
    window->installEventFilter(this);
}

bool FitWhenShown::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        watched->removeEventFilter(this);
        fit_on_screen(static_cast<QWidget*>(watched), wanted_);
        deleteLater();
    }
    return QObject::eventFilter(watched, event);
}

void show_when_the_loop_runs(QWidget* window) {
    window->winId();
    QTimer::singleShot(0, window, [window] {
        if (!window->testAttribute(Qt::WA_WState_ExplicitShowHide)) window->show();
    });
}

void fit_minimum_to_text(QWidget* window) {
    const QSize frame = window->frameGeometry().size() - window->size();
    window->setMinimumSize(least_size(room_on(window->screen(), frame)));
}

QSize least_size(QSize room) {
    return scaled_by_text(MINIMUM).boundedTo(room).expandedTo(MINIMUM);
}

QSize opening_size(QSize wanted, QSize room) {
    return scaled_by_text(wanted).boundedTo(room).expandedTo(least_size(room));
}

} // namespace tvbase::ui
