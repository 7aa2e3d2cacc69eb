#include "tvbase/ui/app.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "tvbase/theme/look.h"
#include "tvbase/theme/theme.h"
#include "tvbase/ui/focus_ring.h"
#include "tvbase/ui/internal/announce.h"
#include "tvbase/ui/internal/footer_parts.h"
#include "tvbase/ui/internal/pack_layout.h"
#include "tvbase/ui/internal/paint_now.h"
#include "tvbase/ui/internal/style.h"
#include "tvbase/ui/internal/window_frame.h"
#include "tvbase/ui/internal/work_gate.h"
#include "tvbase/ui/labels.h"
#include "tvbase/ui/list_selection.h"
#include "tvbase/ui/look.h"
#include "tvbase/ui/palette.h"
#include "tvbase/ui/widgets.h"
#include "tvbase/version.h"

namespace tvbase::ui {
namespace {

constexpr int SIDE = 22;
constexpr int BADGE_GAP = 14;
// Between the version and the web site link in the footer.
constexpr int VERSION_GAP = 14;

QPointer<QWidget> latest_main_window;

} // namespace

QWidget* main_window() {
    return latest_main_window.data();
}

void confirm_selected(QWidget* item) {
    const auto labels = item->window()->findChildren<QLabel*>();
    for (QLabel* label : labels) {
        if (dynamic_cast<StatusLine*>(label)) {
            tell_atspi(label, QCoreApplication::translate("App", "selected"));
            return;
        }
    }
}

App::App(const QString& title, const QString& tagline, int width, int height, const QString& icon)
    : gate_(std::make_shared<detail::WorkGate>()) {
    const QString full_title = QCoreApplication::translate("App", "Tarnvale %1").arg(title);
    install_shell_interfaces();
    install_list_selection();
    follow_system_look();
    root = top_level_window(full_title, QSize(width, height), icon);
    // What has no font of its own uses the theme's label font, as text
    // documents do before they are given theirs: the face of the platform's
    // own default, and one font fewer to find and load.
    style::set_application_font(theme::FONT);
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
    version->setAccessibleName(
        QCoreApplication::translate("App", "Version %1").arg(qtext(tvbase::VERSION)));
    row->pack(version);
    row->pack_gap(VERSION_GAP);
    link = style::new_label<SiteLink>(footer, qtext(theme::SITE_DOMAIN_NAME), theme::LINK,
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
    style::set_text_colour(status, colour.empty() ? theme::INK_3 : colour);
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
