// The palette and fonts as the kit hands them to Qt.

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QTest>
#include <QUrl>

#include "tvbase/theme/theme.h"
#include "tvbase/ui/internal/families.h"
#include "tvbase/ui/palette.h"

namespace theme = tvbase::theme;
using tvbase::ui::qcolour;
using tvbase::ui::qfont;

// Checks how the theme's colour strings and font descriptions become QColor and QFont, and which
// font families are requested. Qt Test runs a slot ending in _data to fill a table, then the slot
// of the same name once per row, where QFETCH reads each column by name and type. The metatype
// declarations let std::string_view and theme::Font be stored in those tables. The fonts test
// depends on what the machine has installed, while the choice of families is tested with made-up
// lists and so gives the same answer everywhere.
Q_DECLARE_METATYPE(std::string_view)
Q_DECLARE_METATYPE(theme::Font)

namespace {

// A sans-serif font's families as the kit lists them: the theme's, then stand-ins.
const QStringList SANS_CANDIDATES{"Segoe UI", "DejaVu Sans", "Arial"};

// Compares a narrow glyph with a wide one in two pairs, i with W and the full stop with m. A
// proportional face fails at the first pair, because its W is wider than its i.
bool equal_advances(const QFont& font) {
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(QLatin1Char('i')) ==
               metrics.horizontalAdvance(QLatin1Char('W')) &&
           metrics.horizontalAdvance(QLatin1Char('.')) ==
               metrics.horizontalAdvance(QLatin1Char('m'));
}

} // namespace

class ThemeTest : public QObject {
    Q_OBJECT

  private slots:
    void amber_and_warn_are_the_same_colour() {
        QCOMPARE(qcolour(theme::AMBER), qcolour(theme::WARN));
    }

    void colours_become_their_red_green_blue_data() {
        QTest::addColumn<std::string_view>("colour");
        QTest::addColumn<QColor>("expected");
        // The bytes are written out here instead of being derived with qcolour. Each row has three
        // different channel values, such as 04, 1A and 34, so two swapped channels would show.
        QTest::newRow("GROUND") << theme::GROUND << QColor(0x04, 0x1A, 0x34);
        QTest::newRow("CARD") << theme::CARD << QColor(0x0B, 0x37, 0x68);
        QTest::newRow("HIGH") << theme::HIGH << QColor(0xFF, 0x9C, 0x6B);
    }
    void colours_become_their_red_green_blue() {
        QFETCH(std::string_view, colour);
        QFETCH(QColor, expected);
        QCOMPARE(qcolour(colour), expected);
    }

    void severity_colours_data() {
        QTest::addColumn<QString>("severity");
        QTest::addColumn<std::string_view>("expected");
        // INK_3 is both the colour of low, info and unknown and the answer for text that matches
        // no key.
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
        // The lookup is exact: neither case nor surrounding space is normalised, so a caller must
        // pass the lower-case key.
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
        // A failed QVERIFY returns from the slot, so the end iterator is not dereferenced below.
        QVERIFY(found != theme::GRADE_COLOUR.end());
        QCOMPARE(found->second, expected);
    }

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
        // A single family shows that the choice among the candidates was already made, rather than
        // the whole list being handed to Qt.
        QCOMPARE(asked.families().size(), 1);
        QVERIFY2(QFontDatabase::hasFamily(asked.family()), qPrintable(asked.family()));
        QCOMPARE(asked.pointSize(), points);
        QCOMPARE(asked.bold(), bold);
        QCOMPARE(asked.styleHint(), monospaced ? QFont::Monospace : QFont::SansSerif);
        // The getters of QFont repeat the request; QFontInfo reports the face the system matched
        // to it.
        const QFontInfo found(asked);
        QCOMPARE(found.family(), asked.family());
        QCOMPARE(found.pointSize(), points);
        QCOMPARE(found.bold(), bold);
        QCOMPARE(equal_advances(asked), monospaced);
    }

    void families_asked_for_data() {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QStringList>("asked");
        // The order of the candidates decides, not that of the installed list: Arial is installed
        // first here, yet Segoe UI wins.
        QTest::newRow("the theme's family is there")
            << QStringList{"Arial", "DejaVu Sans", "Segoe UI"} << QStringList{"Segoe UI"};
        QTest::newRow("the first stand-in that is there")
            << QStringList{"Arial", "Noto Serif", "DejaVu Sans"} << QStringList{"DejaVu Sans"};
        // The match ignores case and the bracketed foundry, and the answer keeps the candidate's
        // own spelling.
        QTest::newRow("another case, and a foundry")
            << QStringList{"dejavu sans [PfEd]"} << QStringList{"DejaVu Sans"};
        QTest::newRow("a longer name is another family")
            << QStringList{"Segoe UI Light", "Arial"} << QStringList{"Arial"};
        // With no match the whole candidate list comes back in its order, not an empty list.
        QTest::newRow("none of them is there") << QStringList{"Noto Serif"} << SANS_CANDIDATES;
    }
    void families_asked_for() {
        QFETCH(QStringList, installed);
        QFETCH(QStringList, asked);
        QCOMPARE(tvbase::ui::families_to_ask(SANS_CANDIDATES, installed), asked);
    }

    void the_footer_domain_is_the_host_of_the_site() {
        // The view is converted with its explicit size, so it needs no terminating null. The host
        // leaves out scheme and path, so the domain shown to users must change together with the
        // address.
        const QUrl site(QString::fromUtf8(theme::SITE.data(), qsizetype(theme::SITE.size())));
        QVERIFY(site.isValid());
        QCOMPARE(site.host(), QString::fromUtf8(theme::SITE_DOMAIN_NAME.data(),
                                                qsizetype(theme::SITE_DOMAIN_NAME.size())));
    }
};

// Supplies main with the application object the font classes need. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(ThemeTest)
#include "ui_theme_test.moc"
