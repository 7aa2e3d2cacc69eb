#pragma once

// Whether a text of the window shows whole in the room it is given.

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

namespace powershell_test {

// A button's whole text within its width; a label's text within its
// contents, on one line or, where it wraps, in its height.
inline bool fits(const QWidget* widget) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->sizeHint().width() <= button->width();
    const auto* label = static_cast<const QLabel*>(widget);
    const QRect room = label->contentsRect();
    if (label->wordWrap()) return label->heightForWidth(label->width()) <= label->height();
    return label->fontMetrics().horizontalAdvance(label->text()) <= room.width();
}

} // namespace powershell_test
