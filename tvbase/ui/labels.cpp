#include "tvbase/ui/labels.h"

#include <QHash>

namespace tvbase::ui {
namespace {

// Enough for every text of a tool's screens at a few window widths.
constexpr qsizetype MEASURED_LIMIT = 512;

QHash<QString, int>& measured_heights() {
    static QHash<QString, int> heights;
    return heights;
}

} // namespace

int MeasuredLabel::measured_height(int width) const {
    // What decides the height: the font, the wrapping and alignment, the
    // margins, the width and the text.
    const QMargins margins = contentsMargins();
    const QString key = QStringLiteral("%1|%2|%3,%4,%5,%6|%7|%8")
                            .arg(font().key())
                            .arg(static_cast<int>(alignment()) | (wordWrap() ? 1 << 30 : 0))
                            .arg(margins.left())
                            .arg(margins.top())
                            .arg(margins.right())
                            .arg(margins.bottom())
                            .arg(width)
                            .arg(text());
    auto& heights = measured_heights();
    const auto found = heights.constFind(key);
    if (found != heights.constEnd()) return found.value();
    if (heights.size() >= MEASURED_LIMIT) heights.clear();
    const int height = QLabel::heightForWidth(width);
    heights.insert(key, height);
    return height;
}

OneLineLabel::OneLineLabel(QWidget* parent) : MeasuredLabel(parent) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, sizePolicy().verticalPolicy());
}

QSize OneLineLabel::sizeHint() const {
    return {0, measured_height(QWIDGETSIZE_MAX)};
}

QSize OneLineLabel::minimumSizeHint() const {
    return sizeHint();
}

WrappingLabel::WrappingLabel(QWidget* parent) : MeasuredLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

int WrappingLabel::heightForWidth(int width) const {
    return measured_height(width);
}

WrappedLabel::WrappedLabel(QWidget* parent, int wrap_at)
    : MeasuredLabel(parent), wrap_at_(wrap_at) {
    setWordWrap(true);
    setMaximumWidth(wrap_at);
}

bool WrappedLabel::hasHeightForWidth() const {
    return false;
}

QSize WrappedLabel::sizeHint() const {
    return {wrap_at_, measured_height(wrap_at_)};
}

QSize WrappedLabel::minimumSizeHint() const {
    return sizeHint();
}

} // namespace tvbase::ui
