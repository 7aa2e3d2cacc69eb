#pragma once

// The kit's one style sheet and the few per-widget colours that a style
// sheet cannot express (a label's own text colour and the background it took
// from its parent). Internal to the kit.

#include <QColor>
#include <QString>

class QLineEdit;
class QPushButton;
class QWidget;

namespace tvbase::ui::style {

// What a widget is to the kit style sheet; set as the dynamic property "kit".
enum class Role { ground, card, card_fill, row, entry, button, mono_box, mono_text, bar };

// The variant of a button; set as the dynamic property "tone".
enum class Tone { normal, primary, danger, primary_danger };

// The application-wide style sheet built from the theme constants.
QString sheet();

// Adds the kit style sheet to the application once.
void install();

void set_role(QWidget* widget, Role role);
void set_tone(QPushButton* button, Tone tone);

// Makes an input show every character as `mask`.
void set_mask(QLineEdit* input, QChar mask);

// The background colour that `widget` shows now, after the style sheet has
// been applied to it and its ancestors.
QColor background_of(QWidget* widget);

// Gives a label-like widget its own text and background colours.
void paint(QWidget* widget, const QColor& text, const QColor& background);

// Changes only the text colour that paint gave.
void set_text_colour(QWidget* widget, const QColor& text);

} // namespace tvbase::ui::style
