#pragma once

// The kit's one style sheet and the few per-widget colours and fonts that a
// style sheet cannot express (a label's own text colour and the background it
// took from its parent). Every colour is kept as the family's name for it and
// shown in the palette in effect, so that a change of palette or text size
// (see look.h) reaches every widget. Internal to the kit.

#include <QColor>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

#include "tvbase/theme/look.h"
#include "tvbase/theme/theme.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tvbase::ui::style {

// What a widget is to the kit style sheet; set as the dynamic property "kit".
enum class Role {
    ground,
    card,
    card_fill,
    row,
    entry,
    button,
    mono_box,
    mono_text,
    bar,
    focus_ring
};

// The variant of a button; set as the dynamic property "tone".
enum class Tone { normal, primary, danger, primary_danger };

// The application-wide style sheet in the colours of `palette`.
QString sheet(const theme::Palette& palette);

// Adds the kit style sheet to the application once.
void install();

// Shows every kit widget of the application in the palette and text size in
// effect now: the style sheet, and the colours and fonts given below.
void restyle_all();

void set_role(QWidget* widget, Role role);
void set_tone(QPushButton* button, Tone tone);

// Makes an input show every character as `mask`.
void set_mask(QLineEdit* input, QChar mask);

// The background that `widget` shows now, after the style sheet has been
// applied to it and its ancestors: the family's name for it where a kit
// surface gives it, else the colour itself.
std::string background_of(QWidget* widget);

// Gives a new label the kit's look: `text` in `colour` (INK_2 when empty) and
// `font` (FONT when none or empty) on `ground`, anchored left, not wrapping.
void dress_label(QLabel* made, std::string_view ground, const QString& text,
                 std::string_view colour, std::optional<theme::Font> font);

// A new label of kind `Label` (QLabel or a subclass) in the kit's look, on
// the background its parent shows now.
template <typename Label>
Label* new_label(QWidget* parent, const QString& text, std::string_view colour,
                 std::optional<theme::Font> font) {
    install();
    // Read before the label exists: reading polishes the parent's children,
    // and a label polished before it has its colours would lose them when
    // it is next polished.
    const std::string ground = background_of(parent);
    auto* made = new Label(parent);
    dress_label(made, ground, text, colour, font);
    return made;
}

// Gives a label-like widget its own text and background colours, each a
// colour of the family by its name (or any other colour).
void paint(QWidget* widget, std::string_view text, std::string_view background);

// Changes only the text colour that paint gave.
void set_text_colour(QWidget* widget, std::string_view text);

// Gives the widget the theme font `font` at the text size in effect.
void set_font(QWidget* widget, const theme::Font& font);

// Makes `font`, at the text size in effect, the font of whatever has none
// of its own.
void set_application_font(const theme::Font& font);

} // namespace tvbase::ui::style
