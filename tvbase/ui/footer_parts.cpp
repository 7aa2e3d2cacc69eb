#include "tvbase/ui/internal/footer_parts.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QUrl>

#include <mutex>

#include "tvbase/theme/theme.h"
#include "tvbase/ui/internal/announce.h"
#include "tvbase/ui/internal/window_frame.h"
#include "tvbase/ui/palette.h"
#include "tvbase/ui/press.h"

namespace tvbase::ui {

void open_site() {
    QDesktopServices::openUrl(QUrl(qtext(theme::SITE)));
}

void SiteLink::keyPressEvent(QKeyEvent* event) {
    if (!is_activation_key(event)) {
        QLabel::keyPressEvent(event);
        return;
    }
    open_site();
    event->accept();
}

namespace {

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
            return QCoreApplication::translate("App", "Opens %1 in your web browser")
                .arg(qtext(theme::SITE));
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

} // namespace

void install_shell_interfaces() {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(shell_interface); });
}

} // namespace tvbase::ui
