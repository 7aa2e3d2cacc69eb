#include "tvbase/ui/focus_ring.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyleOption>
#include <QTextEdit>

#include "tvbase/ui/internal/style.h"

namespace tvbase::ui {
namespace {

constexpr int RING_WIDTH = 2;
constexpr char HOST_PROPERTY[] = "tv_focus_ring_host";
constexpr char INSIDE_PROPERTY[] = "tv_focus_ring_inside";

bool is_text_box(const QWidget* widget) {
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QTextEdit*>(widget);
}

bool is_modifier(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
           key == Qt::Key_Meta || key == Qt::Key_AltGr;
}

// Keys that show the keyboard is steering: Tab and Shift+Tab anywhere; any
// other key except in a text box, where typing and the copy keys go on
// without a ring.
bool steers(const QKeyEvent* key) {
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) return true;
    return !is_modifier(key->key()) && !is_text_box(QApplication::focusWidget());
}

QWidget* host_of(QWidget* focus) {
    auto* host = qobject_cast<QWidget*>(focus->property(HOST_PROPERTY).value<QObject*>());
    return host ? host : focus;
}

bool is_scroll_view(const QWidget* widget) {
    const auto* area = qobject_cast<const QAbstractScrollArea*>(widget->parentWidget());
    return area && area->viewport() == widget;
}

} // namespace

FocusRing::FocusRing(QWidget* window) : QFocusFrame(window), window_(window) {
    setObjectName(QStringLiteral("focus_ring"));
    style::set_role(this, style::Role::focus_ring);
    hide();
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { _follow(now); });
}

FocusRing::~FocusRing() {
    qApp->removeEventFilter(this);
}

void FocusRing::ring_around(QWidget* focusable, QWidget* host) {
    focusable->setProperty(HOST_PROPERTY, QVariant::fromValue(static_cast<QObject*>(host)));
}

void FocusRing::ring_inside(QWidget* widget) {
    widget->setProperty(INSIDE_PROPERTY, true);
}

QWidget* FocusRing::shown_around() const {
    return isVisible() ? host_.data() : nullptr;
}

void FocusRing::_follow(QWidget* focus) {
    host_ = focus && focus->window() == window_ ? host_of(focus) : nullptr;
    _place();
}

// Around the host in the window's coordinates, cut to the scrolling views
// it lies in.
void FocusRing::_place() {
    if (!steering_ || !host_ || !host_->isVisible()) {
        hide();
        return;
    }
    QRect ring(host_->mapTo(window_, QPoint(0, 0)), host_->size());
    if (!host_->property(INSIDE_PROPERTY).toBool())
        ring.adjust(-RING_WIDTH, -RING_WIDTH, RING_WIDTH, RING_WIDTH);
    for (QWidget* above = host_->parentWidget(); above && above != window_;
         above = above->parentWidget()) {
        if (is_scroll_view(above))
            ring &= QRect(above->mapTo(window_, QPoint(0, 0)), above->size());
    }
    if (ring.isEmpty()) {
        hide();
        return;
    }
    setGeometry(ring);
    raise();
    show();
}

bool FocusRing::_moves_host(QObject* watched) const {
    if (!host_ || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    return widget == host_ || widget->isAncestorOf(host_);
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        if (!steering_ && steers(static_cast<QKeyEvent*>(event))) {
            steering_ = true;
            _place();
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (steering_) {
            steering_ = false;
            hide();
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        if (watched != this && _moves_host(watched)) _place();
        break;
    default:
        break;
    }
    return QFocusFrame::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent*) {
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

} // namespace tvbase::ui
