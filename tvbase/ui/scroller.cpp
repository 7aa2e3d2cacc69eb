#include "tvbase/ui/scroller.h"

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "tvbase/ui/internal/linked_bar.h"
#include "tvbase/ui/internal/style.h"
#include "tvbase/ui/widgets.h"

namespace tvbase::ui {
namespace {

constexpr int NOTCH = 120;
// One wheel unit moves the view by this fraction of its visible height.
constexpr int UNITS_PER_VIEW = 10;

// The one scroller whose wheel handler is bound to the whole application.
QPointer<Scroller> wheel_owner;

// The column of `inner`. Qt tells the layout around a widget that the
// widget's content changed only once the widget's own layout runs again, and
// until then that layout keeps the size it last read. This column tells the
// canvas's item at once, so that the canvas is never fitted to an outdated
// size of the content (as it would be on the first show, after the caller
// filled the area, and shown so until a later event round).
class InnerColumn : public QVBoxLayout {
  public:
    using QVBoxLayout::QVBoxLayout;
    void invalidate() override {
        QVBoxLayout::invalidate();
        if (QWidget* owner = parentWidget()) owner->updateGeometry();
    }
};

// The container of an area's content. Once the content is taller than the
// view, the canvas sizes its item to the content's minimum; asking for the
// natural height as the least keeps every widget inside at its own height.
class Inner : public QWidget {
  public:
    using QWidget::QWidget;
    QSize minimumSizeHint() const override {
        return {QWidget::minimumSizeHint().width(), sizeHint().height()};
    }
};

QWidget* ground(QWidget* widget) {
    style::set_role(widget, style::Role::ground);
    return widget;
}

} // namespace

Scroller::Scroller(QWidget* parent) {
    outer = ground(new QWidget(parent));
    outer->hide();
    setParent(outer);

    canvas = new QScrollArea(outer);
    ground(canvas);
    canvas->setFrameShape(QFrame::NoFrame);
    canvas->setFocusPolicy(Qt::NoFocus);
    canvas->setWidgetResizable(true);
    bar = new Bar(Qt::Vertical, outer);
    link_bar(canvas, bar);

    // The canvas stretches `window` to its width and to at least its height;
    // `inner` keeps its own height at the top of it.
    window = ground(new QWidget);
    inner = ground(new Inner(window));
    bare(new InnerColumn(inner));
    QVBoxLayout* window_column = column_of(window);
    window_column->addWidget(inner);
    window_column->addStretch(1);
    canvas->setWidget(window);
    ground(canvas->viewport());

    QHBoxLayout* row = row_of(outer);
    row->addWidget(canvas, 1);
    row->addWidget(bar);

    canvas->installEventFilter(this);
    canvas->viewport()->installEventFilter(this);
}

Scroller::~Scroller() {
    if (wheel_owner == this) _unbind_wheel();
}

Scroller& Scroller::pack(int stretch) {
    QWidget* parent = outer->parentWidget();
    if (!parent->layout()) column_of(parent);
    if (auto* box = qobject_cast<QBoxLayout*>(parent->layout()))
        box->addWidget(outer, stretch);
    else
        parent->layout()->addWidget(outer);
    outer->show();
    return *this;
}

void Scroller::clear() {
    clear_container(inner);
}

void Scroller::_bind_wheel() {
    if (wheel_owner && wheel_owner != this) wheel_owner->_unbind_wheel();
    wheel_owner = this;
    qApp->installEventFilter(this);
}

void Scroller::_unbind_wheel() {
    if (wheel_owner) qApp->removeEventFilter(wheel_owner);
    wheel_owner = nullptr;
}

bool Scroller::eventFilter(QObject* watched, QEvent* event) {
    if (watched == canvas && event->type() == QEvent::Enter)
        _bind_wheel();
    else if (watched == canvas && event->type() == QEvent::Leave)
        _unbind_wheel();
    else if (event->type() == QEvent::Wheel && wheel_owner == this) {
        _wheel(static_cast<QWheelEvent*>(event));
        return true;
    } else if (event->type() == QEvent::Wheel && watched == canvas->viewport()) {
        // The canvas moves by the kit's wheel rule only, never by its own.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void Scroller::_wheel(QWheelEvent* event) {
    const int units = -event->angleDelta().y() / NOTCH;
    const int unit = canvas->viewport()->height() / UNITS_PER_VIEW;
    QScrollBar* view = canvas->verticalScrollBar();
    view->setValue(view->value() + units * unit);
}

} // namespace tvbase::ui
