#include "tvbase/ui/internal/linked_bar.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QPolygon>
#include <QStyleOptionSlider>

#include "tvbase/ui/fold.h"
#include "tvbase/ui/internal/style.h"
#include "tvbase/ui/look.h"
#include "tvbase/ui/palette.h"

namespace tvbase::ui {
namespace {

// The size of an arrow, across and along the way it points, as the sheet
// draws it.
constexpr int ARROW_ACROSS = 8;
constexpr int ARROW_ALONG = 5;

// A triangle centred in `box`, pointing to the start of the bar (up or
// left) or to its end.
QPolygon arrow_in(const QRect& box, Qt::Orientation orientation, bool to_start) {
    const QPoint c = box.center();
    const int half = ARROW_ACROSS / 2;
    const int tip = to_start ? -(ARROW_ALONG / 2) : ARROW_ALONG / 2;
    const int base = to_start ? ARROW_ALONG - ARROW_ALONG / 2 : -(ARROW_ALONG - ARROW_ALONG / 2);
    if (orientation == Qt::Vertical)
        return QPolygon({QPoint(c.x(), c.y() + tip), QPoint(c.x() - half, c.y() + base),
                         QPoint(c.x() + half, c.y() + base)});
    return QPolygon({QPoint(c.x() + tip, c.y()), QPoint(c.x() + base, c.y() - half),
                     QPoint(c.x() + base, c.y() + half)});
}

} // namespace

Bar::Bar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {
    style::set_role(this, style::Role::bar);
}

void Bar::paintEvent(QPaintEvent* event) {
    QScrollBar::paintEvent(event);
    if (!palette_now().high_contrast) return;
    QStyleOptionSlider option;
    initStyleOption(&option);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(qcolour(palette_now().scroll_arrow));
    for (const auto& [part, to_start] :
         {std::pair{QStyle::SC_ScrollBarSubLine, true}, {QStyle::SC_ScrollBarAddLine, false}}) {
        const QRect box = style()->subControlRect(QStyle::CC_ScrollBar, &option, part, this);
        if (!box.isEmpty()) painter.drawPolygon(arrow_in(box, orientation(), to_start));
    }
}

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
