#include "tvbase/ui/internal/style.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <set>
#include <vector>

#include "tvbase/theme/theme.h"
#include "tvbase/ui/look.h"
#include "tvbase/ui/palette.h"

namespace tvbase::ui::style {
namespace {

constexpr char ROLE_PROPERTY[] = "kit";
constexpr char TONE_PROPERTY[] = "tone";
constexpr char SHEET_MARK[] = "/* tvbase kit style */";
constexpr char SHEET_END[] = "/* end of tvbase kit style */";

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

constexpr char TEXT_PROPERTY[] = "tv_text";     // the name of the text colour
constexpr char GROUND_PROPERTY[] = "tv_ground"; // the name of the background colour
constexpr char FILLS_PROPERTY[] = "tv_fills";   // the kit fills the background itself
constexpr char FONT_PROPERTY[] = "tv_font";     // "family|points|weight" of a theme font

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

std::string name_in(const QVariant& value) {
    return value.toString().toStdString();
}

// Shows the colours the widget was given by name in the palette in effect.
void show_colours(QWidget* widget) {
    const theme::Palette& now = palette_now();
    QPalette palette = widget->palette();
    const QVariant text = widget->property(TEXT_PROPERTY);
    if (text.isValid())
        palette.setColor(QPalette::WindowText, qcolour(now.for_text(name_in(text))));
    palette.setColor(QPalette::Window,
                     qcolour(now.for_surface(name_in(widget->property(GROUND_PROPERTY)))));
    set_palette(widget, palette);
    widget->setAutoFillBackground(true);
}

// These surfaces fill themselves from their palette rather than from the
// sheet: a widget that fills its own background is known to cover what
// lies beneath it, which a repaint then does not paint first.
void fill_with(QWidget* widget, std::string_view background) {
    widget->setProperty(GROUND_PROPERTY, qtext(background));
    widget->setProperty(FILLS_PROPERTY, true);
    show_colours(widget);
}

// The family's name for the background of a kit surface; empty for a
// widget whose background varies (buttons) or that has none of its own.
std::string_view ground_of(Role role) {
    switch (role) {
    case Role::ground:
        return theme::GROUND;
    case Role::card:
    case Role::card_fill:
    case Role::row:
        return theme::CARD;
    case Role::entry:
    case Role::mono_box:
    case Role::mono_text:
        return theme::CARD_2;
    default:
        return {};
    }
}

QString font_text(const theme::Font& font) {
    return qtext(font.family) + QLatin1Char('|') + QString::number(font.points) +
           (font.weight == theme::Weight::bold ? QStringLiteral("|bold") : QStringLiteral("|"));
}

// The theme font that font_text wrote; its family's text is kept for the
// life of the program, as the theme's own fonts are.
theme::Font font_in(const QVariant& value) {
    static std::set<std::string, std::less<>> families;
    const QStringList parts = value.toString().split(QLatin1Char('|'));
    const std::string& family = *families.insert(parts.value(0).toStdString()).first;
    return {family, parts.value(1).toInt(),
            parts.value(2) == QLatin1String("bold") ? theme::Weight::bold : theme::Weight::normal};
}

// The sides of an arrow's box that its triangle is made of: the two across
// it, then the one it points away from.
struct ArrowSides {
    const char* across_1;
    const char* across_2;
    const char* back;
};
constexpr std::pair<const char*, ArrowSides> ARROWS[]{
    {"@up-arrow@", {"left", "right", "bottom"}},
    {"@down-arrow@", {"left", "right", "top"}},
    {"@left-arrow@", {"top", "bottom", "right"}},
    {"@right-arrow@", {"top", "bottom", "left"}},
};

// An arrow as a triangle of borders around an empty box; none in high
// contrast, where the bar draws its arrows itself (see Bar).
QString arrow(const theme::Palette& palette, const ArrowSides& sides) {
    if (palette.high_contrast) return QStringLiteral("border: none;");
    const QString thumb = QString::fromStdString(palette.scroll_thumb);
    return QStringLiteral(
               "border-%1: 4px solid %3; border-%2: 4px solid %3; border-%4: 5px solid %5;")
        .arg(QLatin1String(sides.across_1), QLatin1String(sides.across_2), thumb,
             QLatin1String(sides.back), QString::fromStdString(palette.scroll_arrow));
}

// The kit's scroll bar in one orientation: 16 pixels thick, a 16-pixel
// button with an arrow at each end, a thumb of at least 24 pixels.
struct Orientation {
    const char* name;          // "vertical" or "horizontal"
    const char* across;        // the size across the bar: "width" or "height"
    const char* along;         // the size along it
    const char* bar_margin;    // room for the two buttons at its ends
    const char* handle_margin; // the thumb's gap from the buttons
    const char* start;         // where the first button stands, and its arrow
    const char* start_arrow;
    const char* end;
    const char* end_arrow;
};
constexpr Orientation ORIENTATIONS[]{
    {"vertical", "width", "height", "16px 0px 16px 0px", "1px 0px", "top", "up", "bottom", "down"},
    {"horizontal", "height", "width", "0px 16px 0px 16px", "0px 1px", "left", "left", "right",
     "right"},
};

// The rules of the scroll bar in `o`, with the placeholders of its colours
// and arrows.
QString scroll_bar_rules(const Orientation& o) {
    QString rules = QStringLiteral(
        "QScrollBar[kit=\"bar\"]:%1 { background: @trough@; border: none; %2: 16px; margin: %4; }\n"
        "QScrollBar[kit=\"bar\"]::handle:%1 { background: @thumb@; border: none; min-%3: 24px; "
        "margin: %5; }\n"
        "QScrollBar[kit=\"bar\"]::sub-line:%1 { background: @thumb@; border: none; %3: 16px; "
        "subcontrol-position: %6; subcontrol-origin: margin; }\n"
        "QScrollBar[kit=\"bar\"]::add-line:%1 { background: @thumb@; border: none; %3: 16px; "
        "subcontrol-position: %7; subcontrol-origin: margin; }\n"
        "QScrollBar[kit=\"bar\"]::add-page:%1, QScrollBar[kit=\"bar\"]::sub-page:%1 { background: "
        "none; }\n");
    rules = rules.arg(QLatin1String(o.name), QLatin1String(o.across), QLatin1String(o.along),
                      QLatin1String(o.bar_margin), QLatin1String(o.handle_margin),
                      QLatin1String(o.start), QLatin1String(o.end));
    for (const char* arrow_name : {o.start_arrow, o.end_arrow})
        rules += QStringLiteral("QScrollBar[kit=\"bar\"]::%1-arrow:%2 { width: 0px; height: 0px; "
                                "@%1-arrow@ }\n")
                     .arg(QLatin1String(arrow_name), QLatin1String(o.name));
    return rules;
}

QString border(const std::string& colour) {
    return colour.empty() ? QStringLiteral("none")
                          : QStringLiteral("1px solid ") + QString::fromStdString(colour);
}

} // namespace

QString sheet(const theme::Palette& palette) {
    // In the family's palette the focus ring is INK, the one colour that
    // stands out at least 3:1 from everything it touches (WCAG contrast
    // ratios): GROUND 15.6, CARD 10.6, CARD_2 16.9, LINE 8.0, BLUE (primary
    // button, focused field's border) 4.4. The field's border is the
    // family's BLUE rather than the system's highlight, which on Windows is
    // the user's accent colour.
    QString text = QStringLiteral(R"(@mark@
QScrollArea[kit="ground"] { border: none; }
QFrame[kit="card"] { background-color: @card@; border: 1px solid @line@; }
QFrame[kit="card-fill"] { background-color: @card@; border: none; }
QFrame[kit="row"] { background-color: @card@; border: none; margin: 1px; }
QLineEdit[kit="entry"] { background-color: @field@; color: @ink@; border: 1px solid @line@; padding: 0px; }
QLineEdit[kit="entry"]:focus { border-color: @entry-focus@; }
QFrame[kit="mono-box"] { border: 1px solid @line@; }
QPlainTextEdit[kit="mono-text"] { background-color: @field@; color: @ink-2@; border: none; }
@scroll-bars@
QPushButton[kit="button"] { background-color: @button-face@; color: @button-text@; border: @button-border@; padding: 7px 16px; }
QPushButton[kit="button"]:pressed { background-color: @pressed-face@; color: @pressed-text@; }
QPushButton[kit="button"][tone="primary"] { background-color: @primary-face@; color: @primary-text@; }
QPushButton[kit="button"][tone="primary"]:pressed { background-color: @primary-pressed-face@; color: @pressed-text@; }
QPushButton[kit="button"][tone="danger"] { background-color: @danger-face@; color: @danger-text@; }
QPushButton[kit="button"][tone="danger"]:pressed { background-color: @pressed-face@; color: @pressed-text@; }
QPushButton[kit="button"][tone="primary-danger"] { background-color: @danger-face@; color: @danger-text@; }
QPushButton[kit="button"][tone="primary-danger"]:pressed { background-color: @primary-pressed-face@; color: @pressed-text@; }
QPushButton[kit="button"]:disabled { color: @disabled@; }
QFocusFrame[kit="focus-ring"] { border: 2px solid @focus-ring@; background: transparent; }
)");
    // Selected text keeps the toolkit's selection colours, except in high
    // contrast, where the palette names the system's highlight for them.
    if (!palette.selection.empty())
        text += QStringLiteral(
            "QLineEdit[kit=\"entry\"], QPlainTextEdit[kit=\"mono-text\"] { "
            "selection-background-color: @selection@; selection-color: @selection-text@; }\n");
    text += QStringLiteral("@end@\n");
    const std::vector<std::pair<const char*, const std::string*>> colours{
        {"@card@", &palette.card},
        {"@line@", &palette.line},
        {"@field@", &palette.card_2},
        {"@ink@", &palette.ink},
        {"@ink-2@", &palette.ink_2},
        {"@entry-focus@", &palette.entry_focus_border},
        {"@trough@", &palette.scroll_trough},
        {"@thumb@", &palette.scroll_thumb},
        {"@arrow@", &palette.scroll_arrow},
        {"@button-face@", &palette.button_face},
        {"@button-text@", &palette.button_text},
        {"@pressed-face@", &palette.pressed_face},
        {"@pressed-text@", &palette.pressed_text},
        {"@primary-face@", &palette.primary_face},
        {"@primary-text@", &palette.primary_text},
        {"@primary-pressed-face@", &palette.primary_pressed_face},
        {"@danger-face@", &palette.danger_face},
        {"@danger-text@", &palette.danger_text},
        {"@disabled@", &palette.disabled_text},
        {"@focus-ring@", &palette.focus_ring},
        {"@selection@", &palette.selection},
        {"@selection-text@", &palette.selection_text},
    };
    text.replace(QStringLiteral("@mark@"), QString::fromLatin1(SHEET_MARK));
    text.replace(QStringLiteral("@end@"), QString::fromLatin1(SHEET_END));
    QString scroll_bars;
    for (const Orientation& orientation : ORIENTATIONS)
        scroll_bars += scroll_bar_rules(orientation);
    scroll_bars.chop(1); // the line feed after the placeholder ends the last rule
    text.replace(QStringLiteral("@scroll-bars@"), scroll_bars);
    text.replace(QStringLiteral("@button-border@"), border(palette.button_border));
    for (const auto& [placeholder, sides] : ARROWS)
        text.replace(QLatin1String(placeholder), arrow(palette, sides));
    for (const auto& [placeholder, colour] : colours)
        text.replace(QLatin1String(placeholder), QString::fromStdString(*colour));
    return text;
}

void install() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || app->styleSheet().contains(QString::fromLatin1(SHEET_MARK))) return;
    app->setStyleSheet(app->styleSheet() + sheet(palette_now()));
}

namespace {

// Puts the kit's sheet in the palette in effect in place of the one there.
void replace_sheet(QApplication* app) {
    QString all = app->styleSheet();
    const auto from = all.indexOf(QString::fromLatin1(SHEET_MARK));
    const auto to = all.indexOf(QString::fromLatin1(SHEET_END));
    if (from < 0 || to < from) return;
    const auto end = to + static_cast<qsizetype>(qstrlen(SHEET_END)) + 1; // and its line feed
    const QString now = sheet(palette_now());
    if (all.mid(from, end - from) == now) return;
    all.replace(from, end - from, now);
    app->setStyleSheet(all);
}

std::optional<theme::Font>& application_font() {
    static std::optional<theme::Font> font;
    return font;
}

} // namespace

void set_application_font(const theme::Font& font) {
    application_font() = font;
    QApplication::setFont(qfont(font));
}

void restyle_all() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) return;
    replace_sheet(app);
    if (application_font()) QApplication::setFont(qfont(*application_font()));
    const QWidgetList widgets = QApplication::allWidgets();
    // A new sheet has the style polish every widget, shown or not, and
    // remember its palette; a widget not yet polished itself would get
    // that palette back once it is, whatever it is given now.
    for (QWidget* widget : widgets)
        widget->ensurePolished();
    for (QWidget* widget : widgets) {
        if (widget->property(FILLS_PROPERTY).toBool()) show_colours(widget);
        const QVariant font = widget->property(FONT_PROPERTY);
        if (font.isValid()) widget->setFont(qfont(font_in(font)));
    }
}

void set_role(QWidget* widget, Role role) {
    install();
    widget->setProperty(ROLE_PROPERTY, QString::fromLatin1(role_name(role)));
    if (const std::string_view ground = ground_of(role); !ground.empty())
        widget->setProperty(GROUND_PROPERTY, qtext(ground));
    if (role == Role::ground || role == Role::mono_box) fill_with(widget, ground_of(role));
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

std::string background_of(QWidget* widget) {
    std::vector<QWidget*> chain;
    for (QWidget* w = widget; w; w = w->parentWidget())
        chain.push_back(w);
    std::for_each(chain.rbegin(), chain.rend(), [](QWidget* w) { w->ensurePolished(); });
    // Under a style sheet, palettes are not inherited: a widget without a
    // background of its own shows that of the nearest ancestor with one.
    for (QWidget* w : chain) {
        const QVariant named = w->property(GROUND_PROPERTY);
        if (named.isValid()) return name_in(named);
        if (w->palette().isBrushSet(QPalette::Active, w->backgroundRole()) || w->isWindow())
            return w->palette().color(w->backgroundRole()).name().toUpper().toStdString();
    }
    return {}; // no widget: every chain ends at a window
}

void paint(QWidget* widget, std::string_view text, std::string_view background) {
    widget->setProperty(TEXT_PROPERTY, qtext(text));
    fill_with(widget, background);
}

void dress_label(QLabel* made, std::string_view ground, const QString& text,
                 std::string_view colour, std::optional<theme::Font> font) {
    made->setTextFormat(Qt::PlainText);
    made->setText(text);
    made->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const bool no_font = !font || font->family.empty();
    set_font(made, no_font ? theme::FONT : *font);
    paint(made, colour.empty() ? theme::INK_2 : colour, ground);
}

void set_text_colour(QWidget* widget, std::string_view text) {
    widget->setProperty(TEXT_PROPERTY, qtext(text));
    // Changing a palette repolishes the widget, which costs more than the
    // rest of a status message; the same colour again changes nothing.
    const QColor shown = qcolour(palette_now().for_text(text));
    if (widget->palette().color(QPalette::WindowText) == shown) return;
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, shown);
    set_palette(widget, palette);
}

void set_font(QWidget* widget, const theme::Font& font) {
    widget->setProperty(FONT_PROPERTY, font_text(font));
    widget->setFont(qfont(font));
}

} // namespace tvbase::ui::style
