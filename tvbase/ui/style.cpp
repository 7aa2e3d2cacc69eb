#include "tvbase/ui/internal/style.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "tvbase/theme/theme.h"
#include "tvbase/ui/palette.h"

namespace tvbase::ui::style {
namespace {

constexpr char ROLE_PROPERTY[] = "kit";
constexpr char TONE_PROPERTY[] = "tone";
constexpr char SHEET_MARK[] = "/* tvbase kit style */";

const char* role_name(Role role) {
    switch (role) {
    case Role::ground:
        return "ground";
    case Role::card:
        return "card";
    case Role::card_fill:
        return "card-fill";
    case Role::row:
        return "row";
    case Role::entry:
        return "entry";
    case Role::button:
        return "button";
    case Role::mono_box:
        return "mono-box";
    case Role::mono_text:
        return "mono-text";
    case Role::bar:
        return "bar";
    case Role::focus_ring:
        return "focus-ring";
    }
    return "";
}

const char* tone_name(Tone tone) {
    switch (tone) {
    case Tone::normal:
        return "normal";
    case Tone::primary:
        return "primary";
    case Tone::danger:
        return "danger";
    case Tone::primary_danger:
        return "primary-danger";
    }
    return "";
}

// Colours of buttons that are written where they are used: the danger red and
// the white text of primary, danger and pressed buttons.
constexpr std::string_view DANGER_RED = "#7A2020";
constexpr std::string_view WHITE = "#FFFFFF";

// Under a style sheet, Qt remembers the palette a widget had when it was
// polished and puts it back whenever it polishes the widget again (when any
// style sheet changes). A palette changed after polishing must therefore be
// set while the widget is unpolished, so that it is the one remembered.
void set_palette(QWidget* widget, const QPalette& palette) {
    const bool polished = widget->testAttribute(Qt::WA_WState_Polished);
    if (polished) widget->style()->unpolish(widget);
    widget->setPalette(palette);
    if (polished) widget->style()->polish(widget);
}

void fill_with(QWidget* widget, const QColor& background) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, background);
    set_palette(widget, palette);
    widget->setAutoFillBackground(true);
}

} // namespace

QString sheet() {
    using namespace theme;
    // The focus ring is INK, the one palette colour that stands out at least
    // 3:1 from everything it touches (WCAG contrast ratios): GROUND 15.6,
    // CARD 10.6, CARD_2 16.9, LINE 8.0, BLUE (primary button, focused field's
    // border) 4.4. The field's border is the family's BLUE rather than the
    // system's highlight, which on Windows is the user's accent colour.
    // Placeholders: %G GROUND, %C CARD, %D CARD_2, %L LINE, %I INK, %J INK_2,
    // %K INK_3, %B BLUE, %Y CYAN, %R danger red, %W white.
    QString text = QStringLiteral(R"(%MARK
QScrollArea[kit="ground"] { border: none; }
QFrame[kit="card"] { background-color: %C; border: 1px solid %L; }
QFrame[kit="card-fill"] { background-color: %C; border: none; }
QFrame[kit="row"] { background-color: %C; border: none; margin: 1px; }
QLineEdit[kit="entry"] { background-color: %D; color: %I; border: 1px solid %L; padding: 0px; }
QLineEdit[kit="entry"]:focus { border-color: %B; }
QFrame[kit="mono-box"] { border: 1px solid %L; }
QPlainTextEdit[kit="mono-text"] { background-color: %D; color: %J; border: none; }
QScrollBar[kit="bar"]:vertical { background: %G; border: none; width: 16px; margin: 16px 0px 16px 0px; }
QScrollBar[kit="bar"]::handle:vertical { background: %C; border: none; min-height: 24px; margin: 1px 0px; }
QScrollBar[kit="bar"]::sub-line:vertical { background: %C; border: none; height: 16px; subcontrol-position: top; subcontrol-origin: margin; }
QScrollBar[kit="bar"]::add-line:vertical { background: %C; border: none; height: 16px; subcontrol-position: bottom; subcontrol-origin: margin; }
QScrollBar[kit="bar"]::add-page:vertical, QScrollBar[kit="bar"]::sub-page:vertical { background: none; }
QScrollBar[kit="bar"]::up-arrow:vertical { width: 0px; height: 0px; border-left: 4px solid %C; border-right: 4px solid %C; border-bottom: 5px solid %J; }
QScrollBar[kit="bar"]::down-arrow:vertical { width: 0px; height: 0px; border-left: 4px solid %C; border-right: 4px solid %C; border-top: 5px solid %J; }
QScrollBar[kit="bar"]:horizontal { background: %G; border: none; height: 16px; margin: 0px 16px 0px 16px; }
QScrollBar[kit="bar"]::handle:horizontal { background: %C; border: none; min-width: 24px; margin: 0px 1px; }
QScrollBar[kit="bar"]::sub-line:horizontal { background: %C; border: none; width: 16px; subcontrol-position: left; subcontrol-origin: margin; }
QScrollBar[kit="bar"]::add-line:horizontal { background: %C; border: none; width: 16px; subcontrol-position: right; subcontrol-origin: margin; }
QScrollBar[kit="bar"]::add-page:horizontal, QScrollBar[kit="bar"]::sub-page:horizontal { background: none; }
QScrollBar[kit="bar"]::left-arrow:horizontal { width: 0px; height: 0px; border-top: 4px solid %C; border-bottom: 4px solid %C; border-right: 5px solid %J; }
QScrollBar[kit="bar"]::right-arrow:horizontal { width: 0px; height: 0px; border-top: 4px solid %C; border-bottom: 4px solid %C; border-left: 5px solid %J; }
QPushButton[kit="button"] { background-color: %C; color: %I; border: none; padding: 7px 16px; }
QPushButton[kit="button"]:pressed { background-color: %L; color: %W; }
QPushButton[kit="button"][tone="primary"] { background-color: %B; color: %W; }
QPushButton[kit="button"][tone="primary"]:pressed { background-color: %Y; }
QPushButton[kit="button"][tone="danger"] { background-color: %R; color: %W; }
QPushButton[kit="button"][tone="danger"]:pressed { background-color: %L; }
QPushButton[kit="button"][tone="primary-danger"] { background-color: %R; color: %W; }
QPushButton[kit="button"][tone="primary-danger"]:pressed { background-color: %Y; }
QPushButton[kit="button"]:disabled { color: %K; }
QFocusFrame[kit="focus-ring"] { border: 2px solid %I; background: transparent; }
)");
    const std::vector<std::pair<const char*, std::string_view>> colours{
        {"%G", GROUND}, {"%C", CARD},       {"%D", CARD_2}, {"%L", LINE},
        {"%I", INK},    {"%J", INK_2},      {"%K", INK_3},  {"%B", BLUE},
        {"%Y", CYAN},   {"%R", DANGER_RED}, {"%W", WHITE},
    };
    text.replace(QStringLiteral("%MARK"), QString::fromLatin1(SHEET_MARK));
    for (const auto& [placeholder, colour] : colours)
        text.replace(QLatin1String(placeholder), qtext(colour));
    return text;
}

void install() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || app->styleSheet().contains(QString::fromLatin1(SHEET_MARK))) return;
    app->setStyleSheet(app->styleSheet() + sheet());
}

void set_role(QWidget* widget, Role role) {
    install();
    widget->setProperty(ROLE_PROPERTY, QString::fromLatin1(role_name(role)));
    // These surfaces fill themselves from their palette rather than from the
    // sheet: a widget that fills its own background is known to cover what
    // lies beneath it, which a repaint then does not paint first.
    if (role == Role::ground) fill_with(widget, qcolour(theme::GROUND));
    if (role == Role::mono_box) fill_with(widget, qcolour(theme::CARD_2));
}

void set_tone(QPushButton* button, Tone tone) {
    button->setProperty(TONE_PROPERTY, QString::fromLatin1(tone_name(tone)));
}

void set_mask(QLineEdit* input, QChar mask) {
    input->setEchoMode(QLineEdit::Password);
    input->setStyleSheet(QStringLiteral("lineedit-password-character: %1;").arg(mask.unicode()));
    // An input reads its mask character only when told that its style
    // changed, and under the application style sheet its own rule is in
    // place only once it is polished; without both, text set before the
    // input is first shown keeps Qt's default mask.
    input->ensurePolished();
    QEvent changed(QEvent::StyleChange);
    QCoreApplication::sendEvent(input, &changed);
}

QColor background_of(QWidget* widget) {
    std::vector<QWidget*> chain;
    for (QWidget* w = widget; w; w = w->parentWidget())
        chain.push_back(w);
    std::for_each(chain.rbegin(), chain.rend(), [](QWidget* w) { w->ensurePolished(); });
    // Under a style sheet, palettes are not inherited: a widget without a
    // background of its own shows that of the nearest ancestor with one.
    for (QWidget* w : chain) {
        if (w->palette().isBrushSet(QPalette::Active, w->backgroundRole()) || w->isWindow())
            return w->palette().color(w->backgroundRole());
    }
    return {}; // no widget: every chain ends at a window
}

void paint(QWidget* widget, const QColor& text, const QColor& background) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Window, background);
    set_palette(widget, palette);
    widget->setAutoFillBackground(true);
}

void dress_label(QLabel* made, const QColor& ground, const QString& text, std::string_view colour,
                 std::optional<theme::Font> font) {
    made->setTextFormat(Qt::PlainText);
    made->setText(text);
    made->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const bool no_font = !font || font->family.empty();
    made->setFont(qfont(no_font ? theme::FONT : *font));
    paint(made, qcolour(colour.empty() ? theme::INK_2 : colour), ground);
}

void set_text_colour(QWidget* widget, const QColor& text) {
    // Changing a palette repolishes the widget, which costs more than the
    // rest of a status message; the same colour again changes nothing.
    if (widget->palette().color(QPalette::WindowText) == text) return;
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, text);
    set_palette(widget, palette);
}

} // namespace tvbase::ui::style
