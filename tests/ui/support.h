#pragma once

// What a user would see of a widget: its pixels and the colours it paints with.

#include <QColor>
#include <QImage>
#include <QWidget>

#include <string_view>

#include "tvbase/ui/palette.h"

namespace ui_test {

inline QColor colour(std::string_view name) {
    return tvbase::ui::qcolour(name);
}

// The pixel at `at` of the widget as drawn.
inline QColor pixel(QWidget* widget, QPoint at) {
    return QColor(widget->grab().toImage().pixel(at));
}

// Whether the widget as drawn has at least one pixel of exactly `wanted`.
inline bool shows(QWidget* widget, const QColor& wanted) {
    const QImage image = widget->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (QColor(image.pixel(x, y)) == wanted) return true;
    return false;
}

// The colour a label-like widget draws its text in.
inline QColor text_colour(QWidget* widget) {
    // Callers QVERIFY the widget first; the analyzer cannot see that
    // QVERIFY returns on a null pointer.
    widget->ensurePolished(); // NOLINT(clang-analyzer-core.CallAndMessage)
    return widget->palette().color(widget->foregroundRole());
}

// The colour a widget fills its background with.
inline QColor background(QWidget* widget) {
    widget->ensurePolished();
    return widget->palette().color(widget->backgroundRole());
}

} // namespace ui_test
