#include "tvbase/ui/internal/linked_bar.h"

#include <QAbstractScrollArea>

namespace tvbase::ui {

MirrorBar::MirrorBar(QScrollBar* shown) : QScrollBar(Qt::Vertical), shown_(shown) {
    connect(shown, &QScrollBar::valueChanged, this, &QScrollBar::setValue);
}

void MirrorBar::sliderChange(SliderChange change) {
    QScrollBar::sliderChange(change);
    if (!shown_) return;
    shown_->setRange(minimum(), maximum());
    shown_->setPageStep(pageStep());
    shown_->setSingleStep(singleStep());
    shown_->setValue(value());
}

void link_bar(QAbstractScrollArea* area, QScrollBar* shown) {
    area->setVerticalScrollBar(new MirrorBar(shown));
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

} // namespace tvbase::ui
