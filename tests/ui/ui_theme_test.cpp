// The palette and fonts as the kit hands them to Qt.

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QUrl>

#include <map>

#include "tvbase/theme/look.h"
#include "tvbase/theme/theme.h"
#include "tvbase/ui/internal/families.h"
#include "tvbase/ui/internal/style.h"
#include "tvbase/ui/palette.h"

namespace theme = tvbase::theme;
using tvbase::ui::qcolour;
using tvbase::ui::qfont;

// Test table columns store their values through Qt's metatype system, so a type used with
// addColumn and QFETCH has to be known to it. A std::string_view column keeps only a pointer and a
// length: the characters must outlive the table, which string literals do and a temporary
// std::string would not.
Q_DECLARE_METATYPE(std::string_view)
Q_DECLARE_METATYPE(theme::Font)

namespace {

// A sans-serif font's families as the kit lists them: the theme's, then stand-ins.
const QStringList SANS_CANDIDATES{"Segoe UI", "DejaVu Sans", "Arial"};

// Every system colour a value of its own, so that a colour taken from the
// wrong one shows.
const theme::SystemColours SYSTEM{"#000001", "#000002", "#000003", "#000004",
                                  "#000005", "#000006", "#000007", "#000008"};

// The system colour of each of the kit's colours, by the palette's names.
const std::map<QString, std::string theme::Palette::*>& palette_colours() {
    using P = theme::Palette;
    // Pointers to members let a table row name a colour by text and a test read that field from
    // whichever palette it built. The map is static because the function returns a reference to
    // it, and it is filled once, on the first call.
    static const std::map<QString, std::string P::*> colours{
        {"ground", &P::ground},
        {"surface", &P::surface},
        {"card", &P::card},
        {"card_2", &P::card_2},
        {"line", &P::line},
        {"ink", &P::ink},
        {"ink_2", &P::ink_2},
        {"ink_3", &P::ink_3},
        {"blue", &P::blue},
        {"cyan", &P::cyan},
        {"amber", &P::amber},
        {"navy", &P::navy},
        {"good", &P::good},
        {"warn", &P::warn},
        {"bad", &P::bad},
        {"high", &P::high},
        {"button_face", &P::button_face},
        {"button_text", &P::button_text},
        {"button_border", &P::button_border},
        {"primary_face", &P::primary_face},
        {"primary_text", &P::primary_text},
        {"danger_face", &P::danger_face},
        {"danger_text", &P::danger_text},
        {"pressed_face", &P::pressed_face},
        {"pressed_text", &P::pressed_text},
        {"primary_pressed_face", &P::primary_pressed_face},
        {"disabled_text", &P::disabled_text},
        {"entry_focus_border", &P::entry_focus_border},
        {"focus_ring", &P::focus_ring},
        {"scroll_trough", &P::scroll_trough},
        {"scroll_thumb", &P::scroll_thumb},
        {"scroll_arrow", &P::scroll_arrow},
        {"selection", &P::selection},
        {"selection_text", &P::selection_text},
        {"link", &P::link},
    };
    return colours;
}

// Collects the distinct six-digit colours of a style sheet in upper case, so "#0b3768" and
// "#0B3768" count as one entry. A colour written another way, such as by name or as rgb(), is not
// picked up.
QSet<QString> colours_in(const QString& sheet) {
    QSet<QString> found;
    static const QRegularExpression colour(QStringLiteral("#[0-9A-Fa-f]{6}"));
    // The loop has no step expression because next() both returns the match and moves on.
    for (auto match = colour.globalMatch(sheet); match.hasNext();)
        found.insert(match.next().captured().toUpper());
    return found;
}

// Tells a monospaced font by measurement: a narrow and a wide letter must advance equally, in two
// separate pairs. A proportional face would have to match in both pairs to be mistaken for one.
// Font metrics need the application object to exist.
bool equal_advances(const QFont& font) {
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(QLatin1Char('i')) ==
               metrics.horizontalAdvance(QLatin1Char('W')) &&
           metrics.horizontalAdvance(QLatin1Char('.')) ==
               metrics.horizontalAdvance(QLatin1Char('m'));
}

} // namespace

// Checks the theme's constants, and what the kit derives from them, against values written out
// here. Qt Test pairs a slot with the one of the same name ending in _data, which runs first and
// fills the table; the test then runs once for each row and fetches columns by name, so the names
// and types in addColumn and QFETCH must agree. The palette tests share SYSTEM, whose eight
// distinct values reveal which system colour a palette field came from.
class ThemeTest : public QObject {
    Q_OBJECT

  private slots:
    void amber_and_warn_are_the_same_colour() {
        QCOMPARE(qcolour(theme::AMBER), qcolour(theme::WARN));
    }

    // The expected colours are given as separate channels rather than parsed from text, and the
    // three channels differ within each row, so a swap of two would show: GROUND must give red 04,
    // green 1A and blue 34.
    void colours_become_their_red_green_blue_data() {
        QTest::addColumn<std::string_view>("colour");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("GROUND") << theme::GROUND << QColor(0x04, 0x1A, 0x34);
        QTest::newRow("CARD") << theme::CARD << QColor(0x0B, 0x37, 0x68);
        QTest::newRow("HIGH") << theme::HIGH << QColor(0xFF, 0x9C, 0x6B);
    }
    void colours_become_their_red_green_blue() {
        QFETCH(std::string_view, colour);
        QFETCH(QColor, expected);
        QCOMPARE(qcolour(colour), expected);
    }

    // The lookup is exact: only the lower-case keys match, and whatever else comes in, even an
    // empty string, gets INK_3. The keys "low" and "info" share that colour with the fallback.
    void severity_colours_data() {
        QTest::addColumn<QString>("severity");
        QTest::addColumn<std::string_view>("expected");
        QTest::newRow("critical") << "critical" << theme::BAD;
        QTest::newRow("high") << "high" << theme::HIGH;
        QTest::newRow("medium") << "medium" << theme::AMBER;
        QTest::newRow("low") << "low" << theme::INK_3;
        QTest::newRow("info") << "info" << theme::INK_3;
        QTest::newRow("good") << "good" << theme::GOOD;
        QTest::newRow("expired") << "expired" << theme::BAD;
        QTest::newRow("warning") << "warning" << theme::AMBER;
        QTest::newRow("notice") << "notice" << theme::CYAN;
        QTest::newRow("ok") << "ok" << theme::GOOD;
        QTest::newRow("unknown") << "unknown" << theme::INK_3;
        QTest::newRow("capitals are not found") << "Critical" << theme::INK_3;
        QTest::newRow("all capitals are not found") << "HIGH" << theme::INK_3;
        QTest::newRow("surrounding space is not trimmed") << " good" << theme::INK_3;
        QTest::newRow("empty") << "" << theme::INK_3;
        QTest::newRow("not a key") << "catastrophic" << theme::INK_3;
    }
    void severity_colours() {
        QFETCH(QString, severity);
        QFETCH(std::string_view, expected);
        QCOMPARE(tvbase::ui::severity_colour(severity), expected);
    }

    void grade_colours_data() {
        QTest::addColumn<QString>("grade");
        QTest::addColumn<std::string_view>("expected");
        QTest::newRow("A") << "A" << theme::GOOD;
        QTest::newRow("B") << "B" << theme::GOOD;
        QTest::newRow("C") << "C" << theme::AMBER;
        QTest::newRow("D") << "D" << theme::HIGH;
        QTest::newRow("E") << "E" << theme::BAD;
        QTest::newRow("F") << "F" << theme::BAD;
    }
    void grade_colours() {
        QFETCH(QString, grade);
        QFETCH(std::string_view, expected);
        const auto found = theme::GRADE_COLOUR.find(grade.toStdString());
        // QVERIFY returns from the test when it fails, so the end iterator is not dereferenced
        // below.
        QVERIFY(found != theme::GRADE_COLOUR.end());
        QCOMPARE(found->second, expected);
    }

    // Each row gives a theme font and what it must turn into. The last column picks both the style
    // hint expected and the outcome expected of the letter measurement.
    void fonts_data() {
        QTest::addColumn<theme::Font>("font");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("monospaced");
        QTest::newRow("FONT") << theme::FONT << "Segoe UI" << 9 << false << false;
        QTest::newRow("FONT_B") << theme::FONT_B << "Segoe UI" << 9 << true << false;
        QTest::newRow("FONT_H") << theme::FONT_H << "Segoe UI" << 15 << true << false;
        QTest::newRow("FONT_SUB") << theme::FONT_SUB << "Segoe UI" << 8 << false << false;
        QTest::newRow("MONO") << theme::MONO << "Consolas" << 8 << false << true;
        QTest::newRow("MONO_B") << theme::MONO_B << "Consolas" << 8 << true << true;
        QTest::newRow("MONO_S") << theme::MONO_S << "Consolas" << 7 << false << true;
        QTest::newRow("heading at 12")
            << tvbase::ui::heading_font(12) << "Segoe UI" << 12 << true << false;
    }
    // The named family is asked for where the system has it, else a stand-in
    // that it has; the face found is the one asked for, of the same kind
    // (sans-serif or monospaced), point size and weight.
    void fonts() {
        QFETCH(theme::Font, font);
        QFETCH(QString, family);
        QFETCH(int, points);
        QFETCH(bool, bold);
        QFETCH(bool, monospaced);
        const QFont asked = qfont(font);
        if (QFontDatabase::hasFamily(family)) QCOMPARE(asked.family(), family);
        // One family means that a candidate was found on this system; with none installed,
        // families_to_ask returns the whole list, as the last row of families_asked_for shows.
        QCOMPARE(asked.families().size(), 1);
        QVERIFY2(QFontDatabase::hasFamily(asked.family()), qPrintable(asked.family()));
        QCOMPARE(asked.pointSize(), points);
        QCOMPARE(asked.bold(), bold);
        QCOMPARE(asked.styleHint(), monospaced ? QFont::Monospace : QFont::SansSerif);
        // QFont holds only the request, while QFontInfo describes the face the system matched to
        // it. Comparing the two shows up a silent substitution.
        const QFontInfo found(asked);
        QCOMPARE(found.family(), asked.family());
        QCOMPARE(found.pointSize(), points);
        QCOMPARE(found.bold(), bold);
        // The style hint is no more than a wish, so the widths of the real glyphs decide whether
        // the face is monospaced.
        QCOMPARE(equal_advances(asked), monospaced);
    }

    void families_asked_for_data() {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QStringList>("asked");
        QTest::newRow("the theme's family is there")
            << QStringList{"Arial", "DejaVu Sans", "Segoe UI"} << QStringList{"Segoe UI"};
        // The order of the candidates decides, not that of the installed list: Arial comes first
        // among the installed here, yet DejaVu Sans is taken because it stands before Arial in
        // SANS_CANDIDATES.
        QTest::newRow("the first stand-in that is there")
            << QStringList{"Arial", "Noto Serif", "DejaVu Sans"} << QStringList{"DejaVu Sans"};
        // Case and a bracketed foundry are ignored in matching, and the answer is the candidate's
        // own spelling, not the installed one.
        QTest::newRow("another case, and a foundry")
            << QStringList{"dejavu sans [PfEd]"} << QStringList{"DejaVu Sans"};
        // A shared beginning is not enough: "Segoe UI Light" does not stand for "Segoe UI", so the
        // choice falls to Arial.
        QTest::newRow("a longer name is another family")
            << QStringList{"Segoe UI Light", "Arial"} << QStringList{"Arial"};
        QTest::newRow("none of them is there") << QStringList{"Noto Serif"} << SANS_CANDIDATES;
    }
    void families_asked_for() {
        QFETCH(QStringList, installed);
        QFETCH(QStringList, asked);
        QCOMPARE(tvbase::ui::families_to_ask(SANS_CANDIDATES, installed), asked);
    }

    // --- the palette in high contrast ------------------------------------

    void high_contrast_takes_every_colour_from_the_system_data() {
        QTest::addColumn<QString>("colour");
        QTest::addColumn<std::string>("expected");
        const std::map<QString, std::string> expected{
            {"ground", SYSTEM.window},
            {"surface", SYSTEM.window},
            {"card", SYSTEM.window},
            {"card_2", SYSTEM.window},
            {"navy", SYSTEM.window},
            {"line", SYSTEM.window_text},
            {"ink", SYSTEM.window_text},
            {"ink_2", SYSTEM.window_text},
            {"ink_3", SYSTEM.window_text},
            {"amber", SYSTEM.window_text},
            {"good", SYSTEM.window_text},
            {"warn", SYSTEM.window_text},
            {"bad", SYSTEM.window_text},
            {"high", SYSTEM.window_text},
            {"blue", SYSTEM.highlight},
            {"cyan", SYSTEM.window_text},
            {"button_face", SYSTEM.button_face},
            {"primary_face", SYSTEM.button_face},
            {"danger_face", SYSTEM.button_face},
            {"button_text", SYSTEM.button_text},
            {"primary_text", SYSTEM.button_text},
            {"danger_text", SYSTEM.button_text},
            {"button_border", SYSTEM.button_text},
            {"pressed_face", SYSTEM.highlight},
            {"primary_pressed_face", SYSTEM.highlight},
            {"pressed_text", SYSTEM.highlight_text},
            {"disabled_text", SYSTEM.grey_text},
            {"entry_focus_border", SYSTEM.highlight},
            {"focus_ring", SYSTEM.highlight},
            {"scroll_trough", SYSTEM.window},
            {"scroll_thumb", SYSTEM.window_text},
            {"scroll_arrow", SYSTEM.window},
            {"selection", SYSTEM.highlight},
            {"selection_text", SYSTEM.highlight_text},
            {"link", SYSTEM.hot_light},
        };
        // Equal sizes alone would let a misspelt name through, but at() in the test throws for a
        // name that palette_colours() lacks. Together they make both maps hold the same names, so
        // a colour added to one has to be added to the other.
        QCOMPARE(expected.size(), palette_colours().size()); // every colour has its row
        for (const auto& [colour, system] : expected)
            QTest::newRow(qPrintable(colour)) << colour << system;
    }
    void high_contrast_takes_every_colour_from_the_system() {
        QFETCH(QString, colour);
        QFETCH(std::string, expected);
        const theme::Palette palette = theme::palette_for(true, SYSTEM);
        QVERIFY(palette.high_contrast);
        // The call and at() bind tighter than .*, so the member pointer is looked up first and
        // then applied to the palette.
        QCOMPARE(palette.*palette_colours().at(colour), expected);
    }

    // Without high contrast the system's colours change nothing.
    void otherwise_the_family_palette() {
        const theme::Palette palette = theme::palette_for(false, SYSTEM);
        QCOMPARE(palette, theme::default_palette());
        QVERIFY(!palette.high_contrast);
        // The name in each pair is the colour's own text, such as "#0B3768", so in the family's
        // palette a member must hold exactly the name it is listed under.
        for (const auto& [name, member] : theme::colour_names())
            QCOMPARE(palette.*member, std::string(name));
        QCOMPARE(palette.button_face, std::string(theme::CARD));
        QCOMPARE(palette.primary_face, std::string(theme::BLUE));
        QCOMPARE(palette.danger_face, std::string("#7A2020"));
        QCOMPARE(palette.pressed_text, std::string("#FFFFFF"));
        QCOMPARE(palette.focus_ring, std::string(theme::INK));
        QCOMPARE(palette.link, std::string(theme::CYAN));
        // These two have no colour of their own in the family's palette and stay empty; in high
        // contrast they take button_text and highlight. Code that uses them has to allow for the
        // empty value.
        QVERIFY(palette.button_border.empty());
        QVERIFY(palette.selection.empty());
    }

    // The surface column chooses between for_surface and for_text. It matters for a colour of no
    // name in high contrast: "#123456" becomes window_text, #000002, as text but window, #000001,
    // as a surface. Without high contrast it passes through unchanged.
    void named_colours_are_shown_in_the_palette_data() {
        QTest::addColumn<bool>("high_contrast");
        QTest::addColumn<std::string_view>("named");
        QTest::addColumn<bool>("surface");
        QTest::addColumn<std::string>("expected");
        QTest::newRow("INK") << false << theme::INK << false << std::string(theme::INK);
        QTest::newRow("a colour of no name")
            << false << std::string_view("#123456") << false << std::string("#123456");
        QTest::newRow("high contrast: GOOD") << true << theme::GOOD << false << SYSTEM.window_text;
        QTest::newRow("high contrast: AMBER")
            << true << theme::AMBER << false << SYSTEM.window_text;
        QTest::newRow("high contrast: BAD") << true << theme::BAD << false << SYSTEM.window_text;
        QTest::newRow("high contrast: CYAN") << true << theme::CYAN << false << SYSTEM.window_text;
        // LINK shows as CYAN in the family's palette but parts from it in high contrast, where
        // LINK becomes hot_light and CYAN becomes window_text. A link therefore has to be asked
        // for as LINK, not as CYAN.
        QTest::newRow("the link") << false << theme::LINK << false << std::string(theme::CYAN);
        QTest::newRow("high contrast: the link")
            << true << theme::LINK << false << SYSTEM.hot_light;
        QTest::newRow("high contrast: CARD") << true << theme::CARD << true << SYSTEM.window;
        QTest::newRow("high contrast: text of no name")
            << true << std::string_view("#123456") << false << SYSTEM.window_text;
        QTest::newRow("high contrast: surface of no name")
            << true << std::string_view("#123456") << true << SYSTEM.window;
    }
    void named_colours_are_shown_in_the_palette() {
        QFETCH(bool, high_contrast);
        QFETCH(std::string_view, named);
        QFETCH(bool, surface);
        QFETCH(std::string, expected);
        const theme::Palette palette = theme::palette_for(high_contrast, SYSTEM);
        QCOMPARE(std::string(surface ? palette.for_surface(named) : palette.for_text(named)),
                 expected);
    }

    // The style sheet in high contrast holds no colour but the system's,
    // and in the family's palette none but the family's.
    void the_style_sheet_keeps_to_the_palette() {
        QSet<QString> system;
        for (const std::string* colour :
             {&SYSTEM.window, &SYSTEM.window_text, &SYSTEM.button_face, &SYSTEM.button_text,
              &SYSTEM.highlight, &SYSTEM.highlight_text, &SYSTEM.grey_text, &SYSTEM.hot_light})
            system.insert(QString::fromStdString(*colour));
        const QSet<QString> in_high_contrast =
            colours_in(tvbase::ui::style::sheet(theme::palette_for(true, SYSTEM)));
        // An empty set is contained in every set, so without this check a sheet with no colours
        // would pass the next one.
        QVERIFY(!in_high_contrast.isEmpty());
        QVERIFY2(system.contains(in_high_contrast),
                 qPrintable(QStringList(in_high_contrast.values()).join(u' ')));

        // These two are used by the family's palette, as danger_face and pressed_text, and are
        // added by hand beside the colours from colour_names().
        QSet<QString> family{"#7A2020", "#FFFFFF"};
        // The names go in as they are written, while colours_in gives upper case, so a name with
        // lower-case digits would not match here.
        for (const auto& [name, member] : theme::colour_names())
            family.insert(QString::fromUtf8(name.data(), qsizetype(name.size())));
        const QSet<QString> in_family =
            colours_in(tvbase::ui::style::sheet(theme::default_palette()));
        QVERIFY2(family.contains(in_family),
                 qPrintable(QStringList(in_family.values()).join(u' ')));
        // Finding either colour is enough. It shows that the sheet really carries family colours,
        // since the containment check above would also hold for an empty set.
        QVERIFY(in_family.intersects(QSet<QString>{"#0B3768", "#EAF3FD"}));
    }

    // QUrl's host() leaves out the scheme, port and path and is in lower case, so SITE_DOMAIN_NAME
    // must be the bare lower-case host. Both texts are passed with their length because a
    // string_view need not end in a null character.
    void the_footer_domain_is_the_host_of_the_site() {
        const QUrl site(QString::fromUtf8(theme::SITE.data(), qsizetype(theme::SITE.size())));
        QVERIFY(site.isValid());
        QCOMPARE(site.host(), QString::fromUtf8(theme::SITE_DOMAIN_NAME.data(),
                                                qsizetype(theme::SITE_DOMAIN_NAME.size())));
    }
};

// Supplies main() with the application object that the font database and metrics need before any
// test runs. The moc output is included after it because a class with Q_OBJECT is defined in this
// source file rather than in a header.
QTEST_MAIN(ThemeTest)
#include "ui_theme_test.moc"
