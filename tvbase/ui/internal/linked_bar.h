#pragma once

// A separate, visible scrollbar for a scroll area, linked both ways: the
// area's own vertical bar stays hidden and mirrors its range, steps and
// position onto the visible one, and follows it when the user drags it.
// Internal to the kit.

#include <QPointer>
#include <QScrollBar>

class QAbstractScrollArea;

namespace tvbase::ui {

class MirrorBar : public QScrollBar {
  public:
    explicit MirrorBar(QScrollBar* shown);

  protected:
    void sliderChange(SliderChange change) override;

  private:
    QPointer<QScrollBar> shown_;
};

// Turns off the area's own bars and links `shown` to its vertical position.
void link_bar(QAbstractScrollArea* area, QScrollBar* shown);

} // namespace tvbase::ui
