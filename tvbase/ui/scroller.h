#pragma once

// A vertically scrolling container: callers put their widgets into `inner`;
// the area shows a scrollbar beside it and answers the mouse wheel while the
// pointer is over it.

#include <QObject>

class QEvent;
class QScrollArea;
class QScrollBar;
class QWheelEvent;
class QWidget;

namespace tvbase::ui {

// Create with `new Scroller(parent)`: it is owned by its `outer` widget and
// destroyed with it. Nothing is shown in `parent` until `pack` is called.
class Scroller : public QObject {
    Q_OBJECT

  public:
    explicit Scroller(QWidget* parent);
    ~Scroller() override;

    QWidget* outer;      // placed by the caller through pack; background GROUND
    QScrollArea* canvas; // the scrolling view; its own scrollbars are off
    QScrollBar* bar;     // the vertical scrollbar beside the canvas
    QWidget* inner;      // parent for the caller's widgets (has a QVBoxLayout)
    // The canvas's scrolled item, as wide as the canvas and at least as tall,
    // with inner at its top: the view of the column, not the top-level
    // widget that QWidget::window() returns.
    QWidget* window;

    // Adds outer to the parent's layout (a QVBoxLayout is made for a parent
    // that has none) with `stretch`, shows it and returns this scroller.
    Scroller& pack(int stretch = 0);
    // Destroys every widget inside inner and every gap of its column.
    void clear();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Moves the view by -delta/120 whole units (truncated toward zero) of one
    // tenth of the visible height (UNITS_PER_VIEW in scroller.cpp), held
    // between the top and the end.
    void _wheel(QWheelEvent* event);
    void _bind_wheel();
    void _unbind_wheel();
};

} // namespace tvbase::ui
