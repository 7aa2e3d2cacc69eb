#include "tvbase/ui/labels.h"

#include <QCache>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

#include <cmath>
#include <memory>

namespace tvbase::ui {

// What decides a measure: the label's inputs and the width offered; `kind`
// tells the measures apart.
struct MeasureKey {
    MeasuredLabel::Inputs inputs;
    char kind = 0;
    int width = 0;
    bool operator==(const MeasureKey& other) const = default;
};

size_t qHash(const MeasureKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.inputs.text, key.inputs.font, key.inputs.flags, key.kind,
                      key.width);
}

// What decides the pixels: the measure's inputs at the label's size, and
// the colours, indent, pixel ratio and direction it is painted with.
struct PaintKey {
    MeasureKey measure;
    QSize size;
    int indent = 0;
    QRgb ink = 0;
    QRgb ground = 0;
    qreal ratio = 1;
    int direction = 0;
    bool operator==(const PaintKey& other) const = default;
};

size_t qHash(const PaintKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.measure, key.size.width(), key.size.height(), key.ink, key.ground);
}

namespace {

// Enough for every text of a tool's screens at a few window widths.
constexpr qsizetype MEASURED_LIMIT = 512;

// Painted labels are kept up to this many kibibytes of pixels.
constexpr qsizetype PAINTED_LIMIT_KIB = qsizetype{8} * 1024;

QCache<PaintKey, QPixmap>& painted_labels() {
    static QCache<PaintKey, QPixmap> painted(PAINTED_LIMIT_KIB);
    return painted;
}

QHash<MeasureKey, QSize>& measured_sizes() {
    static QHash<MeasureKey, QSize> sizes;
    return sizes;
}

} // namespace

// The alignment, and whether the text wraps.
int MeasuredLabel::text_flags() const {
    return static_cast<int>(alignment()) | (wordWrap() ? 1 << 30 : 0);
}

MeasuredLabel::Inputs MeasuredLabel::inputs() const {
    return {text(), font(), contentsMargins(), text_flags()};
}

// Layouts ask a label the same questions many times over; the label keeps
// its own latest answers, which cost less to find than the shared record's.
QSize MeasuredLabel::measured(char kind, int width, const std::function<QSize()>& measure) const {
    const Inputs now = inputs();
    if (!(now == answered_for_) || answers_.size() >= ANSWERS_KEPT) {
        answers_.clear();
        answered_for_ = now;
    }
    for (const Answer& answer : answers_)
        if (answer.kind == kind && answer.width == width) return answer.size;

    auto& sizes = measured_sizes();
    const MeasureKey key{now, kind, width};
    auto found = sizes.constFind(key);
    if (found == sizes.constEnd()) {
        if (sizes.size() >= MEASURED_LIMIT) sizes.clear();
        found = sizes.insert(key, measure());
    }
    answers_.push_back({kind, width, found.value()});
    return found.value();
}

// The key of this label's pixels in the shared record.
PaintKey MeasuredLabel::paint_key() const {
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    return {{inputs(), 'p', width()},
            size(),
            indent(),
            palette().color(group, foregroundRole()).rgba(),
            palette().color(group, backgroundRole()).rgba(),
            devicePixelRatioF(),
            static_cast<int>(layoutDirection())};
}

// Whether QLabel paints this label as one text item in its contents, not
// through a text document, on a background of its own: then painting the
// same item into a pixmap filled with that background gives its pixels.
bool MeasuredLabel::paints_one_text_item() const {
    const bool plain = textFormat() == Qt::PlainText ||
                       (textFormat() == Qt::AutoText && !Qt::mightBeRichText(text()));
    const auto selectable = Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard;
    return plain && focusPolicy() == Qt::NoFocus && !(textInteractionFlags() & selectable) &&
           frameWidth() == 0 && margin() == 0 && indent() < 0 && !buddy() && autoFillBackground();
}

// The text item as QLabel paints it.
void MeasuredLabel::paint_text_item(QPainter& painter) const {
    const Qt::LayoutDirection direction =
        text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const int wrap = wordWrap() ? Qt::TextWordWrap : 0;
    int flags = static_cast<int>(QStyle::visualAlignment(
        direction, QFlag(static_cast<int>(alignment()) | Qt::TextExpandTabs | wrap)));
    flags |= direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft;
    QStyleOption option;
    option.initFrom(this);
    style()->drawItemText(&painter, contentsRect(), flags, option.palette, isEnabled(),
                          painted_text(), foregroundRole());
}

QString MeasuredLabel::painted_text() const {
    return text();
}

void MeasuredLabel::paint_unrecorded(QPaintEvent* event) {
    QLabel::paintEvent(event);
}

std::unique_ptr<QPixmap> MeasuredLabel::painted_alone() const {
    const qreal ratio = devicePixelRatioF();
    auto painted = std::make_unique<QPixmap>(size() * ratio);
    painted->setDevicePixelRatio(ratio);
    if (painted->logicalDpiY() != logicalDpiY())
        return nullptr; // its text would be sized otherwise
    painted->fill(palette().color(backgroundRole()));
    QPainter painter(painted.get());
    painter.setFont(font());
    painter.setLayoutDirection(layoutDirection());
    paint_text_item(painter);
    return painted;
}

void MeasuredLabel::paintEvent(QPaintEvent* event) {
    // At a fractional pixel ratio a label's device pixels need not start on
    // a whole pixel, and a pixmap drawn there would be resampled.
    const qreal ratio = devicePixelRatioF();
    const bool whole_ratio = ratio == std::floor(ratio);
    if (!whole_ratio || !paints_one_text_item() || size().isEmpty()) {
        paint_unrecorded(event);
        return;
    }
    const PaintKey key = paint_key();
    QPixmap* painted = painted_labels().object(key);
    if (!painted) {
        std::unique_ptr<QPixmap> made = painted_alone();
        if (!made) {
            paint_unrecorded(event);
            return;
        }
        const qsizetype kib =
            qsizetype{made->width()} * made->height() * made->depth() / 8 / 1024 + 1;
        painted = made.get();
        if (!painted_labels().insert(key, made.release(), kib)) {
            paint_unrecorded(event); // larger than the whole record
            return;
        }
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, *painted);
}

int MeasuredLabel::measured_height(int width) const {
    return measured('h', width, [this, width] { return QSize(0, QLabel::heightForWidth(width)); })
        .height();
}

NaturalLabel::NaturalLabel(QWidget* parent) : MeasuredLabel(parent) {
    setTextFormat(Qt::PlainText);
}

QSize NaturalLabel::sizeHint() const {
    return measured('s', 0, [this] { return QLabel::sizeHint(); });
}

QSize NaturalLabel::minimumSizeHint() const {
    return measured('m', 0, [this] { return QLabel::minimumSizeHint(); });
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

QString EllipsisLabel::shown_text() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

// The cut text is painted from the shared record like any other: where it
// is cut follows from the text, the font and the width alone.
QString EllipsisLabel::painted_text() const {
    return shown_text();
}

void EllipsisLabel::paint_unrecorded(QPaintEvent* event) {
    const QString shown = shown_text();
    if (shown == text()) {
        OneLineLabel::paint_unrecorded(event);
        return;
    }
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), option.palette,
                          isEnabled(), shown, foregroundRole());
}

WrappingLabel::WrappingLabel(QWidget* parent) : MeasuredLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

int WrappingLabel::heightForWidth(int width) const {
    return measured_height(width);
}

QSize WrappingLabel::sizeHint() const {
    return measured('s', 0, [this] { return QLabel::sizeHint(); });
}

QSize WrappingLabel::minimumSizeHint() const {
    return measured('m', 0, [this] { return QLabel::minimumSizeHint(); });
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
