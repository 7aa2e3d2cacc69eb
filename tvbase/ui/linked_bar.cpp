#include "tvbase/ui/internal/linked_bar.h"

#include <QAbstractScrollArea>

#include "tvbase/ui/fold.h"

namespace tvbase::ui {

MirrorBar::MirrorBar(QScrollBar* shown, BarShown when)
    : QScrollBar(shown->orientation()), shown_(shown), when_(when) {
    connect(shown, &QScrollBar::valueChanged, this, &QScrollBar::setValue);
}

void MirrorBar::sliderChange(SliderChange change) {
    QScrollBar::sliderChange(change);
    if (!shown_) return;
    shown_->setRange(minimum(), maximum());
    shown_->setPageStep(pageStep());
    shown_->setSingleStep(singleStep());
    shown_->setValue(value());
    if (when_ == BarShown::when_needed) fold(shown_, maximum() <= minimum());
}

void link_bar(QAbstractScrollArea* area, QScrollBar* shown) {
    area->setVerticalScrollBar(new MirrorBar(shown, BarShown::always));
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void link_horizontal_bar(QAbstractScrollArea* area, QScrollBar* shown) {
    fold(shown, true);
    area->setHorizontalScrollBar(new MirrorBar(shown, BarShown::when_needed));
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

} // namespace tvbase::ui
