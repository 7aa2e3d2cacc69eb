#pragma once

// Painting a part of a window at once. Internal to the kit.

#include <QRect>

class QWidget;

namespace tvbase::ui {

// Paints `part` of `widget` (in its own coordinates) into the window's
// backing store now and puts that part on the screen, leaving the window's
// other pending updates to the event loop (QWidget::repaint would paint them
// all first). A window that has not been painted at its present size yet is
// painted whole, the way repaint does it.
void paint_now(QWidget* widget, const QRect& part);

} // namespace tvbase::ui
