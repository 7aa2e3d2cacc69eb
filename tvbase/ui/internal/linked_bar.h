#pragma once

// Separate, visible scrollbars for a scroll area, linked both ways: the
// area's own bars stay hidden and mirror their range, steps and position onto
// the visible ones, and follow them when the user drags them. Internal to the
// kit.

#include <QPointer>
#include <QScrollBar>

class QAbstractScrollArea;

namespace tvbase::ui {

// A visible bar in the kit's look. Its arrows are the style sheet's, except
// in high contrast: the sheet's triangles are smoothed into shades between
// the arrow's colour and the button's, so there the bar draws them itself,
// sharp, in the palette's arrow colour alone.
class Bar : public QScrollBar {
  public:
    Bar(Qt::Orientation orientation, QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// Whether a visible bar is there at all times, or only while there is
// something to scroll (folded away, see fold.h, while there is nothing).
enum class BarShown { always, when_needed };

class MirrorBar : public QScrollBar {
  public:
    MirrorBar(QScrollBar* shown, BarShown when);

  protected:
    void sliderChange(SliderChange change) override;

  private:
    QPointer<QScrollBar> shown_;
    BarShown when_;
};

// Turns off the area's own bars and links `shown` to its vertical position.
void link_bar(QAbstractScrollArea* area, QScrollBar* shown);

// Links `shown` to the area's horizontal position, and shows it only while
// the content is wider than the view.
void link_horizontal_bar(QAbstractScrollArea* area, QScrollBar* shown);

} // namespace tvbase::ui
