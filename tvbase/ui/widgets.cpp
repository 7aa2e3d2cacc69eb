#include "tvbase/ui/widgets.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>
#include <QValidator>
#include <QWheelEvent>

#include <algorithm>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <cmath>
#include <limits>
#include <mutex>

#include "tvbase/ui/focus_ring.h"
#include "tvbase/ui/fold.h"
#include "tvbase/ui/internal/containers.h"
#include "tvbase/ui/internal/linked_bar.h"
#include "tvbase/ui/internal/pack_layout.h"
#include "tvbase/ui/internal/style.h"
#include "tvbase/ui/labels.h"
#include "tvbase/ui/palette.h"

namespace tvbase::ui {
namespace {

constexpr int BORDER = 1;

template <typename Box> Box* box_of(QWidget* container) {
    if (!container->layout()) return bare(new Box(container));
    return qobject_cast<Box*>(container->layout());
}

// A plain frame (a panel, a card, a finding's row, a text area's box) is a
// container to screen readers, as a plain widget is. Qt gives frames the
// role of a border, which AT-SPI exposes as a window frame; Orca takes the
// controls inside such a frame for parts of a window that is not active
// and says nothing when they get the focus. Its folded children are not
// among the children it reports.
class ContainerAccessible : public QAccessibleWidget {
  public:
    explicit ContainerAccessible(QFrame* frame) : QAccessibleWidget(frame, QAccessible::Client) {}

    int childCount() const override { return static_cast<int>(unfolded().size()); }

    QAccessibleInterface* child(int index) const override {
        const QList<QAccessibleInterface*> children = unfolded();
        return index >= 0 && index < children.size() ? children.at(index) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        return static_cast<int>(unfolded().indexOf(child));
    }

  private:
    QList<QAccessibleInterface*> unfolded() const {
        QList<QAccessibleInterface*> children;
        for (int i = 0; i < QAccessibleWidget::childCount(); ++i) {
            QAccessibleInterface* child = QAccessibleWidget::child(i);
            const auto* widget = child ? qobject_cast<const QWidget*>(child->object()) : nullptr;
            if (child && !(widget && folded(widget))) children.append(child);
        }
        return children;
    }
};

QAccessibleInterface* container_interface(const QString& class_name, QObject* object) {
    if (class_name != QLatin1String("QFrame")) return nullptr;
    return new ContainerAccessible(static_cast<QFrame*>(object));
}

} // namespace

QLayout* layout_of(QWidget* parent) {
    if (!parent->layout()) return column_of(parent);
    return parent->layout();
}

void install_container_interface() {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(container_interface); });
}

namespace {

// A card reports only its border as its size, whatever it holds.
class CardFrame : public QFrame {
  public:
    using QFrame::QFrame;
    QSize sizeHint() const override { return {2 * BORDER, 2 * BORDER}; }
    QSize minimumSizeHint() const override { return sizeHint(); }
};

// Refuses a text longer than ENTRY_LIMIT. An input undoes an edit that
// its validator refuses, a paste or a typed character alike, and says so
// with inputRejected; it validates only the text, so the check is cheap.
class LengthLimit : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& text, int& /*position*/) const override {
        return text.size() > ENTRY_LIMIT ? Invalid : Acceptable;
    }
};

// An input whose natural width is a number of average characters.
class Entry : public QLineEdit {
  public:
    Entry(QWidget* parent, int characters) : QLineEdit(parent), characters_(characters) {
        // Qt's own limit cuts a paste silently at its end; the validator
        // refuses it whole instead.
        setMaxLength(std::numeric_limits<int>::max());
        setValidator(new LengthLimit(this));
        // For text set by the program or through the accessibility
        // interface (a screen reader, an automation tool), Qt asks the
        // validator and emits inputRejected, but keeps the text: it is put
        // back here.
        connect(this, &QLineEdit::textChanged, this, &Entry::keep_to_the_limit);
    }

    QSize sizeHint() const override {
        // Qt's own hint is 17 'x' wide plus margins and frame; keep the rest.
        QSize hint = QLineEdit::sizeHint();
        const QFontMetrics metrics(font());
        const int qt_text = metrics.horizontalAdvance(QLatin1Char('x')) * 17;
        hint.setWidth(hint.width() - qt_text + metrics.averageCharWidth() * characters_);
        return hint;
    }

  protected:
    // A paste or a drop that would not fit is refused before it reaches
    // QLineEdit, which would record every character of it for undo (24 bytes
    // each, 240 MB for a 10 MB paste) and keep that memory after the
    // validator has refused the text.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Paste) && !isReadOnly() &&
            !accepts(clipboard_text(QClipboard::Clipboard), selectedText().size()))
            return;
        QLineEdit::keyPressEvent(event);
    }

    // A middle click pastes the selection of the window system where it has one.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::MiddleButton &&
            QGuiApplication::clipboard()->supportsSelection() && !isReadOnly() &&
            !accepts(clipboard_text(QClipboard::Selection), 0))
            return;
        QLineEdit::mouseReleaseEvent(event);
    }

    void dropEvent(QDropEvent* event) override {
        // Text dragged within the input only moves.
        const bool from_here = event->source() == this;
        if (!from_here && event->mimeData()->hasText() && !accepts(event->mimeData()->text(), 0)) {
            event->ignore();
            return;
        }
        QLineEdit::dropEvent(event);
    }

    // The menu's Paste takes the same check as the keys.
    void contextMenuEvent(QContextMenuEvent* event) override {
        QMenu* menu = createStandardContextMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        if (QAction* paste_action = menu->findChild<QAction*>(QStringLiteral("edit-paste"))) {
            disconnect(paste_action, &QAction::triggered, nullptr, nullptr);
            connect(paste_action, &QAction::triggered, this, [this] {
                if (accepts(clipboard_text(QClipboard::Clipboard), selectedText().size())) paste();
            });
        }
        menu->popup(event->globalPos());
    }

  private:
    static QString clipboard_text(QClipboard::Mode mode) {
        return QGuiApplication::clipboard()->text(mode);
    }

    // Whether `incoming`, put in place of `replaced` characters, fits; when it
    // does not, the input says so with inputRejected, as the validator would.
    bool accepts(const QString& incoming, qsizetype replaced) {
        if (text().size() - replaced + incoming.size() <= ENTRY_LIMIT) return true;
        emit inputRejected();
        give_back_freed_memory();
        return false;
    }

    // The refused text was copied out of the clipboard; once it is freed,
    // glibc keeps a free block that large in its heap unless asked to give
    // it back to the system.
    static void give_back_freed_memory() {
#ifdef __GLIBC__
        QTimer::singleShot(0, [] { malloc_trim(0); });
#endif
    }

    void keep_to_the_limit(const QString& text) {
        if (text.size() <= ENTRY_LIMIT) {
            accepted_ = text;
            return;
        }
        // The validator has refused it and said so with inputRejected.
        setText(accepted_);
    }

    int characters_;
    QString accepted_; // the last text within the limit
};

// Qt lays out the lines of a plain text area only as they come into view
// (and again after every resize), and measures the widest line among those
// it has laid out: a long line below the view would leave the horizontal
// scroll range short of it. This layout lays out every changed line at once,
// and the text area every line after a resize, so the range always reaches
// the end of the widest line.
class WholeWidthLayout : public QPlainTextDocumentLayout {
  public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;

    void lay_out(QTextBlock from, const QTextBlock& to) {
        for (; from.isValid(); from = from.next()) {
            blockBoundingRect(from); // lays out a block that is not laid out
            if (from == to) break;
        }
    }

    // In whole pixels, so that scrolled to its end the view shows the
    // whole of the last character (Qt's scroll range drops the fraction).
    QSizeF documentSize() const override {
        QSizeF size = QPlainTextDocumentLayout::documentSize();
        size.setWidth(std::ceil(size.width()));
        return size;
    }

  protected:
    void documentChanged(int from, int removed, int added) override {
        QPlainTextDocumentLayout::documentChanged(from, removed, added);
        lay_out(document()->findBlock(from), document()->findBlock(from + added));
    }
};

// A text area whose natural height is a number of lines, with an inner
// margin of 10 pixels left and right and 8 above and below. The wheel with
// Shift held scrolls it sideways.
class MonoText : public QPlainTextEdit {
  public:
    MonoText(QWidget* parent, int lines) : QPlainTextEdit(parent), lines_(lines) {
        auto* text = new QTextDocument(this);
        layout_ = new WholeWidthLayout(text);
        text->setDocumentLayout(layout_);
        setDocument(text);
        document()->setDocumentMargin(0);
        setViewportMargins(MARGIN_X, MARGIN_Y, MARGIN_X, MARGIN_Y);
    }

    QSize sizeHint() const override {
        return {QPlainTextEdit::sizeHint().width(), height_of(lines_)};
    }

    // Qt's minimum counts the hidden scrollbars; one line is enough.
    QSize minimumSizeHint() const override {
        return {QPlainTextEdit::minimumSizeHint().width(), height_of(1)};
    }

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QPlainTextEdit::resizeEvent(event);
        layout_->lay_out(document()->firstBlock(), document()->lastBlock());
    }

    void wheelEvent(QWheelEvent* event) override {
        const QPoint delta = event->angleDelta();
        if (!(event->modifiers() & Qt::ShiftModifier) || delta.x() != 0) {
            QPlainTextEdit::wheelEvent(event);
            return;
        }
        QWheelEvent sideways(event->position(), event->globalPosition(),
                             event->pixelDelta().transposed(), delta.transposed(), event->buttons(),
                             event->modifiers() & ~Qt::ShiftModifier, event->phase(),
                             event->inverted(), event->source());
        QPlainTextEdit::wheelEvent(&sideways);
        event->setAccepted(sideways.isAccepted());
    }

  private:
    int height_of(int lines) const {
        return lines * QFontMetrics(font()).lineSpacing() + 2 * MARGIN_Y + 2 * frameWidth();
    }

    static constexpr int MARGIN_X = 10;
    static constexpr int MARGIN_Y = 8;
    int lines_;
    WholeWidthLayout* layout_;
};

// A push button that Enter presses as well as Space, as Windows users
// expect; Qt's buttons take Enter only in dialogs.
class Button : public QPushButton {
  public:
    using QPushButton::QPushButton;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
            !(event->modifiers() & ~Qt::KeypadModifier)) {
            click();
            event->accept();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

style::Tone tone_of(bool primary, bool danger) {
    if (primary && danger) return style::Tone::primary_danger;
    if (danger) return style::Tone::danger;
    return primary ? style::Tone::primary : style::Tone::normal;
}

void set_wrap(QPlainTextEdit* text, Wrap wrap) {
    text->setLineWrapMode(wrap == Wrap::none ? QPlainTextEdit::NoWrap
                                             : QPlainTextEdit::WidgetWidth);
    if (wrap != Wrap::none)
        text->setWordWrapMode(wrap == Wrap::character ? QTextOption::WrapAnywhere
                                                      : QTextOption::WordWrap);
}

} // namespace

QVBoxLayout* column_of(QWidget* container) {
    return box_of<QVBoxLayout>(container);
}

QHBoxLayout* row_of(QWidget* container) {
    return box_of<QHBoxLayout>(container);
}

void clear_container(QWidget* container) {
    if (QLayout* layout = container->layout()) {
        while (QLayoutItem* item = layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
    }
    const auto children = container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children)
        delete child;
}

QFrame* card(QWidget* parent, [[maybe_unused]] int pad) {
    auto* frame = new_container<CardFrame>(parent);
    style::set_role(frame, style::Role::card);
    return frame;
}

QFrame* panel(QWidget* parent, Surface surface) {
    auto* container = new_container(parent);
    set_surface(container, surface);
    return container;
}

void set_surface(QFrame* container, Surface surface) {
    style::set_role(container, surface == Surface::ground ? style::Role::ground
                               : surface == Surface::card ? style::Role::card_fill
                                                          : style::Role::card);
}

void paint_label(QLabel* label, std::string_view colour, std::string_view background,
                 const theme::Font& font) {
    style::set_font(label, font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    style::paint(label, colour, background);
}

QLabel* heading(QWidget* parent, const QString& text, int size) {
    return label(parent, text, theme::INK, heading_font(size));
}

QLabel* label(QWidget* parent, const QString& text, std::string_view colour,
              std::optional<theme::Font> font) {
    return style::new_label<QLabel>(parent, text, colour, font);
}

QLineEdit* entry(QWidget* parent, int width, const QString& show) {
    auto* input = new Entry(parent, width);
    style::set_role(input, style::Role::entry);
    style::set_font(input, theme::MONO);
    if (!show.isEmpty()) style::set_mask(input, show.at(0));
    return input;
}

QLineEdit* field(QWidget* parent, const QString& caption, const QString& value, int width,
                 const QString& show) {
    QLayout* column = layout_of(parent);
    QLabel* title = style::new_label<NaturalLabel>(parent, caption, theme::INK_2, theme::FONT_SUB);
    title->setContentsMargins(0, 8, 0, 2);
    column->addWidget(title);
    QLineEdit* input = entry(parent, width, show);
    input->setAccessibleName(caption); // a screen reader names the input by its caption
    input->setText(value);
    input->setTextMargins(0, 4, 0, 4);
    column->addWidget(input);
    return input;
}

QPushButton* button(QWidget* parent, const QString& text, std::function<void()> command,
                    bool primary, bool danger) {
    auto* result = new Button(text, parent);
    style::set_role(result, style::Role::button);
    style::set_tone(result, tone_of(primary, danger));
    style::set_font(result, theme::FONT_B);
    result->setCursor(Qt::PointingHandCursor);
    QObject::connect(result, &QPushButton::clicked, result, [command = std::move(command)] {
        if (command) command();
    });
    return result;
}

MonoBox mono_box(QWidget* parent, int height, Wrap wrap) {
    auto* outer = new_container(parent);
    style::set_role(outer, style::Role::mono_box);
    auto* text = new MonoText(outer, height);
    style::set_role(text, style::Role::mono_text);
    FocusRing::ring_around(text, outer);
    style::set_font(text, theme::MONO);
    set_wrap(text, wrap);
    auto* bar = new Bar(Qt::Vertical, outer);
    // The text area's lines decide the height, not the scrollbar's minimum.
    bar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    link_bar(text, bar);
    auto* sideways = new Bar(Qt::Horizontal, outer);
    sideways->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    link_horizontal_bar(text, sideways);
    // The vertical bar fills the height; the horizontal one, while shown,
    // lies below the text alone.
    auto* grid = bare(new QGridLayout(outer));
    grid->addWidget(text, 0, 0);
    grid->addWidget(bar, 0, 1, 2, 1);
    grid->addWidget(sideways, 1, 0);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(0, 1);
    return {outer, text};
}

} // namespace tvbase::ui
