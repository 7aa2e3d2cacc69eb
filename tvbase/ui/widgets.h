#pragma once

// Widget factories: the recurring elements of every tool's screens, in the
// kit's colours and fonts. They return the new widget unplaced, except
// `field` and `finding_row`, which append their widgets to the parent's
// layout; a parent without a layout first gets a QVBoxLayout with no margins
// and no spacing. Space that a factory puts around its widget belongs to the
// widget (its contents margins), so destroying the widget takes it along.

#include <QString>

#include <functional>
#include <optional>
#include <string_view>

#include "tvbase/theme/theme.h"

class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace tvbase::ui {

// `box` without margins or spacing of its own, so that every gap in it is
// one that its owner adds; returns `box`.
template <typename Box> Box* bare(Box* box) {
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    return box;
}

// The container's top-to-bottom layout, or its left-to-right one: a
// container without a layout first gets a bare one. A container that has a
// layout of another kind gets null.
QVBoxLayout* column_of(QWidget* container);
QHBoxLayout* row_of(QWidget* container);

// Destroys every widget inside the container and every gap and item of its
// layout, which keeps working for new content.
void clear_container(QWidget* container);

// Gives `widget` the object name that tests find it by, and returns it.
// Nothing in the kit looks at object names: they never change the look.
template <typename Widget> Widget* named(Widget* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

// A container on CARD with a 1-pixel LINE border. Its size does not follow
// its content: the caller sizes it or lets a layout stretch it. `pad` is
// accepted and applied to nothing.
QFrame* card(QWidget* parent, int pad = 14);

// What a panel shows behind its content: GROUND, CARD, or CARD inside a
// 1-pixel LINE border.
enum class Surface { ground, card, bordered_card };

// A plain container on `surface`, coloured by the kit style sheet; unlike a
// `card`, its size follows its content. A tool builds its own containers
// from panels instead of giving widgets style sheets of their own.
QFrame* panel(QWidget* parent, Surface surface);

// Makes a container that the caller made (of its own QFrame subclass, say)
// a panel on `surface`.
void set_surface(QFrame* container, Surface surface);

// Gives a label that the caller made (of its own QLabel subclass, say) text
// in `colour` on `background`, in `font`, anchored left: the look `label`
// gives the labels it makes, without a style sheet of the label's own.
void paint_label(QLabel* label, std::string_view colour, std::string_view background,
                 const theme::Font& font);

// Sets `text` on a label that the caller made and paints it as paint_label
// does; returns the label.
template <typename Label>
Label* painted_label(Label* label, const QString& text, std::string_view colour,
                     std::string_view background, const theme::Font& font) {
    label->setText(text);
    paint_label(label, colour, background, font);
    return label;
}

// A label in INK, "Segoe UI" bold at `size` points, on the parent's background.
QLabel* heading(QWidget* parent, const QString& text, int size = 11);

// A label on the background the parent shows now, in `colour` (INK_2 when
// empty) and `font` (FONT when none), anchored left, not wrapping.
QLabel* label(QWidget* parent, const QString& text, std::string_view colour = {},
              std::optional<theme::Font> font = std::nullopt);

// The most characters (UTF-16 code units) an input holds: the longest
// Windows path. An edit that would make its text longer, a paste or a typed
// character, is refused whole: the text stays as it was and the input
// emits QLineEdit::inputRejected, which only this limit raises.
inline constexpr int ENTRY_LIMIT = 32767;

// A single-line input `width` average MONO characters wide; when `show` is
// not empty every character is displayed as its first character. It holds
// at most ENTRY_LIMIT characters.
QLineEdit* entry(QWidget* parent, int width = 32, const QString& show = {});

// Appends a caption and an input holding `value` to the parent; returns the input.
QLineEdit* field(QWidget* parent, const QString& caption, const QString& value = {}, int width = 32,
                 const QString& show = {});

// A flat push button that calls `command` when clicked, or pressed with
// Space or Enter while it has the focus.
QPushButton* button(QWidget* parent, const QString& text, std::function<void()> command,
                    bool primary = false, bool danger = false);

// Line wrapping of a mono box: none, at any character, or between words.
enum class Wrap { none, character, word };

// The text area fills the box, with a vertical scrollbar at its right edge
// that fills the height, and a horizontal one below the text that is there
// only while a line is wider than the text area; the wheel with Shift held
// scrolls sideways.
struct MonoBox {
    QFrame* outer;        // CARD_2 with a 1-pixel LINE border
    QPlainTextEdit* text; // the editable text area, `height` lines tall
};
MonoBox mono_box(QWidget* parent, int height = 14, Wrap wrap = Wrap::none);

// Appends the block of one finding to the parent and returns it: the severity
// dot, the title and the severity word; the detail; the evidence (its first
// 400 characters) and "Fix: " with the fix, each only when not empty.
QWidget* finding_row(QWidget* parent, const QString& severity, const QString& title,
                     const QString& detail, const QString& fix = {}, const QString& evidence = {});

} // namespace tvbase::ui
