#pragma once

// Label kinds for screens that rebuild many labels: each asks a shared
// record of measured text how tall it is at a width, and takes its painted
// text from a shared record of painted labels. Measuring and painting text
// are costly (it is shaped anew each time), layouts ask the same questions
// again and again, and a rebuilt screen shows texts that were measured and
// painted already.
// Make them with `new`, then give them their look with paint_label or
// painted_label (widgets.h).

#include <QLabel>

#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPixmap;

namespace tvbase::ui {

struct MeasureKey;
struct PaintKey;

class MeasuredLabel : public QLabel {
  public:
    using QLabel::QLabel;

  protected:
    // Paints the label as QLabel does, from the shared record where a label
    // of the same text, look and size was painted before.
    void paintEvent(QPaintEvent* event) override;
    // The text the label paints: all of it, unless a kind of label shows a
    // part. It depends on nothing but the record's key (text, font, size).
    virtual QString painted_text() const;
    // Paints the label where the shared record cannot: as QLabel does.
    virtual void paint_unrecorded(QPaintEvent* event);

    // QLabel's height for `width`, from the shared record where the same
    // font, wrapping, alignment, margins, width and text were measured before.
    int measured_height(int width) const;

    // The measure of `kind` at `width` from the shared record, taken by
    // `measure` where the record has none.
    QSize measured(char kind, int width, const std::function<QSize()>& measure) const;

  private:
    friend struct MeasureKey;

    // What a measure depends on besides the width.
    struct Inputs {
        QString text;
        QFont font;
        QMargins margins;
        int flags = 0;
        bool operator==(const Inputs& other) const = default;
    };
    struct Answer {
        char kind = 0;
        int width = 0;
        QSize size;
    };
    static constexpr std::size_t ANSWERS_KEPT = 8;

    int text_flags() const;
    Inputs inputs() const;
    PaintKey paint_key() const;
    bool paints_one_text_item() const;
    void paint_text_item(QPainter& painter) const;
    std::unique_ptr<QPixmap> painted_alone() const;

    mutable Inputs answered_for_;
    mutable std::vector<Answer> answers_;
};

// A plain-text label at its natural size on one line, as QLabel sizes it.
class NaturalLabel : public MeasuredLabel {
  public:
    explicit NaturalLabel(QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

// A plain-text label that keeps to one line and never asks for more width
// than its container has: text beyond the right edge is cut off there. As
// no layout reads its width, only its height is measured.
class OneLineLabel : public MeasuredLabel {
  public:
    explicit OneLineLabel(QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

// A OneLineLabel that shows where its text is cut: text wider than the
// label ends in an ellipsis at the right edge. text() stays the whole text.
class EllipsisLabel : public OneLineLabel {
  public:
    using OneLineLabel::OneLineLabel;

    // The text as the label shows it at its present width.
    QString shown_text() const;

  protected:
    QString painted_text() const override;
    void paint_unrecorded(QPaintEvent* event) override;
};

// A plain-text label that wraps between words at the width its layout gives it.
class WrappingLabel : public MeasuredLabel {
  public:
    explicit WrappingLabel(QWidget* parent);

    int heightForWidth(int width) const override;
    // QLabel's natural and least sizes of wrapping text, which it finds by
    // laying the text out at several widths.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

// A word-wrapping label at most `wrap_at` pixels wide, for a column that
// always gives it that width (one of a fixed width). It is measured at
// `wrap_at` only, and tells layouts that its height does not depend on the
// width offered.
class WrappedLabel : public MeasuredLabel {
  public:
    WrappedLabel(QWidget* parent, int wrap_at);

    bool hasHeightForWidth() const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  private:
    int wrap_at_;
};

} // namespace tvbase::ui
