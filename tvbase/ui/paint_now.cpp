#include "tvbase/ui/internal/paint_now.h"

#include <QBackingStore>
#include <QPainter>
#include <QWidget>
#include <QWindow>

namespace tvbase::ui {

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

} // namespace tvbase::ui
