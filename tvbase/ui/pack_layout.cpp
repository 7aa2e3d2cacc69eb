#include "tvbase/ui/internal/pack_layout.h"

#include <QWidget>

#include <algorithm>

namespace tvbase::ui {
namespace {

// Hidden widgets take no room; gaps always do (Qt counts every spacer as empty).
bool takes_no_room(QLayoutItem* item) {
    return item->isEmpty() && !item->spacerItem();
}

} // namespace

PackLayout::PackLayout(Qt::Orientation axis, QWidget* parent) : QLayout(parent), axis_(axis) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

PackLayout::~PackLayout() {
    for (const Item& entry : items_)
        delete entry.item;
}

void PackLayout::pack(QWidget* widget, bool expand) {
    addChildWidget(widget);
    append(new QWidgetItem(widget), expand);
}

void PackLayout::pack_gap(int length, bool expand) {
    const int natural = expand ? 0 : length;
    const auto policy = expand ? QSizePolicy::Expanding : QSizePolicy::Fixed;
    append(axis_ == Qt::Horizontal ? new QSpacerItem(natural, 0, policy, QSizePolicy::Minimum)
                                   : new QSpacerItem(0, natural, QSizePolicy::Minimum, policy),
           expand);
}

void PackLayout::addItem(QLayoutItem* item) {
    append(item, false);
}

void PackLayout::append(QLayoutItem* item, bool expand) {
    items_.push_back({item, expand});
    invalidate();
}

int PackLayout::count() const {
    return static_cast<int>(items_.size());
}

QLayoutItem* PackLayout::itemAt(int index) const {
    return index >= 0 && index < count() ? items_[static_cast<size_t>(index)].item : nullptr;
}

QLayoutItem* PackLayout::takeAt(int index) {
    if (index < 0 || index >= count()) return nullptr;
    QLayoutItem* item = items_[static_cast<size_t>(index)].item;
    items_.erase(items_.begin() + index);
    invalidate();
    return item;
}

int PackLayout::along(const QSize& size) const {
    return axis_ == Qt::Horizontal ? size.width() : size.height();
}

int PackLayout::across(const QSize& size) const {
    return axis_ == Qt::Horizontal ? size.height() : size.width();
}

QSize PackLayout::oriented(int along_length, int across_length) const {
    return axis_ == Qt::Horizontal ? QSize(along_length, across_length)
                                   : QSize(across_length, along_length);
}

QSize PackLayout::with_margins(QSize size) const {
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize PackLayout::sizeHint() const {
    int total = 0;
    int widest = 0;
    for (const Item& it : items_) {
        if (takes_no_room(it.item)) continue;
        total += along(it.item->sizeHint());
        widest = std::max(widest, across(it.item->sizeHint()));
    }
    return with_margins(oriented(total, widest));
}

QSize PackLayout::minimumSize() const {
    int widest = 0;
    for (const Item& it : items_)
        if (!takes_no_room(it.item)) widest = std::max(widest, across(it.item->minimumSize()));
    return with_margins(oriented(0, widest));
}

Qt::Orientations PackLayout::expandingDirections() const {
    const bool any =
        std::any_of(items_.begin(), items_.end(), [](const Item& it) { return it.expand; });
    return any ? Qt::Orientations(axis_) : Qt::Orientations();
}

// Each item in order takes its natural length (an expanding one its minimum)
// from what is left; the rest goes to the first expanding item.
std::vector<int> PackLayout::lengths(int room) const {
    std::vector<int> result(items_.size(), 0);
    int expanding = -1;
    for (size_t i = 0; i < items_.size(); ++i) {
        const Item& it = items_[i];
        if (takes_no_room(it.item)) continue;
        const int wanted = along(it.expand ? it.item->minimumSize() : it.item->sizeHint());
        result[i] = std::clamp(wanted, 0, room);
        room -= result[i];
        if (it.expand && expanding < 0) expanding = static_cast<int>(i);
    }
    if (expanding >= 0) result[static_cast<size_t>(expanding)] += room;
    return result;
}

void PackLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRect area = contentsRect();
    const std::vector<int> length = lengths(along(area.size()));
    int position = axis_ == Qt::Horizontal ? area.left() : area.top();
    for (size_t i = 0; i < items_.size(); ++i) {
        QLayoutItem* item = items_[i].item;
        if (takes_no_room(item)) continue;
        if (axis_ == Qt::Horizontal) {
            const int height = std::min(item->sizeHint().height(), area.height());
            const int top = area.top() + (area.height() - height) / 2;
            item->setGeometry(QRect(position, top, length[i], height));
        } else {
            item->setGeometry(QRect(area.left(), position, area.width(), length[i]));
        }
        position += length[i];
    }
}

} // namespace tvbase::ui
