// The kit following the system's look: the system's colours in high
// contrast and back, and text that grows with the system's text size.

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "support.h"
#include "tvbase/theme/look.h"
#include "tvbase/theme/theme.h"
#include "tvbase/ui/focus_ring.h"
#include "tvbase/ui/ui.h"

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace theme = tvbase::theme;
namespace ui = tvbase::ui;
using ui_test::colour;
using ui_test::text_colour;

Q_DECLARE_METATYPE(theme::Font)

namespace {

// Windows 10's High Contrast Black.
const theme::SystemColours HIGH_CONTRAST_BLACK{"#000000", "#FFFFFF", "#000000", "#FFFFFF",
                                               "#1AEBFF", "#000000", "#3FF23F", "#FFFF00"};

ui::SystemLook high_contrast(const theme::SystemColours& colours = HIGH_CONTRAST_BLACK) {
    return {true, colours, ui::TEXT_SCALE_MIN};
}

ui::SystemLook text_at(int percent) {
    return {false, {}, percent};
}

QSet<QRgb> system_colours(const theme::SystemColours& colours) {
    QSet<QRgb> all;
    for (const std::string* c :
         {&colours.window, &colours.window_text, &colours.button_face, &colours.button_text,
          &colours.highlight, &colours.highlight_text, &colours.grey_text, &colours.hot_light})
        all.insert(QColor(QString::fromStdString(*c)).rgb());
    return all;
}

// The colours of the image that are not among `allowed`, with how many pixels
// show each, as "#rrggbb: count" lines.
QStringList other_colours(const QImage& image, const QSet<QRgb>& allowed) {
    QHash<QRgb, int> found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QRgb pixel = image.pixel(x, y) | 0xFF000000u; !allowed.contains(pixel))
                ++found[pixel];
    QStringList lines;
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        lines << QStringLiteral("%1: %2").arg(QColor(it.key()).name()).arg(it.value());
    return lines;
}

void settle(const QWidget* window) {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    QTest::qWait(0);
    Q_UNUSED(window);
}

// A window with something of every factory in it: labels and a heading,
// captioned fields (one masked), every kind of button and a disabled one,
// a mono box with text, a card, panels, findings of several severities, a
// scrolling area, a badge and a status message.
struct Gallery {
    ui::App app{QStringLiteral("Gallery"), QStringLiteral("Everything the kit makes.")};
    QPushButton* disabled = nullptr;
    QPlainTextEdit* text = nullptr;

    Gallery() {
        app.badge(QStringLiteral("Offline"), theme::GOOD);
        QVBoxLayout* column = ui::column_of(app.body);
        QFrame* panel = ui::panel(app.body, ui::Surface::bordered_card);
        column->addWidget(panel);
        QVBoxLayout* inside = ui::column_of(panel);
        inside->addWidget(ui::heading(panel, QStringLiteral("Heading")));
        inside->addWidget(ui::label(panel, QStringLiteral("A caution"), theme::AMBER));
        ui::field(panel, QStringLiteral("Name"), QStringLiteral("Value"));
        ui::field(panel, QStringLiteral("Secret"), QStringLiteral("hidden"), 32,
                  QStringLiteral("*"));
        auto* row = new QWidget(panel);
        QHBoxLayout* buttons = ui::row_of(row);
        buttons->addWidget(ui::button(row, QStringLiteral("Normal"), {}));
        buttons->addWidget(ui::button(row, QStringLiteral("Primary"), {}, true));
        buttons->addWidget(ui::button(row, QStringLiteral("Danger"), {}, false, true));
        buttons->addWidget(ui::button(row, QStringLiteral("Both"), {}, true, true));
        disabled = ui::button(row, QStringLiteral("Disabled"), {});
        disabled->setEnabled(false);
        buttons->addWidget(disabled);
        inside->addWidget(row);
        const ui::MonoBox box = ui::mono_box(app.body, 4);
        text = box.text;
        text->setPlainText(QStringLiteral("line one\nline two\nline three\nline four\nline five"));
        column->addWidget(box.outer);
        QFrame* card = ui::card(app.body);
        card->setFixedHeight(20);
        column->addWidget(card);
        auto* findings = new ui::Scroller(app.body);
        findings->pack(1);
        for (const char* severity : {"critical", "medium", "good", "notice", "unheard-of"})
            ui::finding_row(findings->inner, QString::fromLatin1(severity),
                            QStringLiteral("A finding"), QStringLiteral("What it means."),
                            QStringLiteral("What to do."), QStringLiteral("Evidence"));
        app.say(QStringLiteral("Generated 35 lines."), theme::GOOD);
    }
};

} // namespace

class LookTest : public QObject {
    Q_OBJECT

  private slots:
    // As a program does when it makes its first window.
    void initTestCase() { ui::follow_system_look(); }
    void cleanup() { ui::apply_look({}); }

    // --- high contrast -----------------------------------------------------

    // Every pixel of the window is one of the system's colours while high
    // contrast is on; when it is off again the window looks exactly as it
    // did before.
    void the_window_follows_high_contrast_and_back() {
        Gallery gallery;
        QWidget* window = gallery.app.root;
        QVERIFY(QTest::qWaitForWindowExposed(window));
        settle(window);
        const QImage before = window->grab().toImage();

        ui::apply_look(high_contrast());
        settle(window);
        const QImage contrasted = window->grab().toImage();
        QCOMPARE(other_colours(contrasted, system_colours(HIGH_CONTRAST_BLACK)).join(u'\n'),
                 QString());
        QCOMPARE(text_colour(gallery.app.status), QColor(Qt::white));
        QCOMPARE(text_colour(gallery.app.link), QColor(Qt::yellow));
        QVERIFY(ui_test::shows(gallery.disabled, QColor(0x3F, 0xF2, 0x3F))); // grey text
        // The scroll bars keep their arrows: the window colour on the text colour.
        for (QScrollBar* bar : window->findChildren<QScrollBar*>()) {
            if (!bar->isVisible() || bar->height() < 40) continue;
            const QImage arrow = bar->grab(QRect(0, 0, bar->width(), 16)).toImage();
            QCOMPARE(other_colours(arrow, {qRgb(0, 0, 0)}).size(), 1);       // white around it
            QCOMPARE(other_colours(arrow, {qRgb(255, 255, 255)}).size(), 1); // black in it
        }

        ui::apply_look({});
        settle(window);
        QVERIFY(window->grab().toImage() == before);
    }

    // What is made while high contrast is on is in the system's colours, and
    // takes the family's when it is off again.
    void what_is_made_in_high_contrast_follows_too() {
        ui::App app(QStringLiteral("Tool"), QStringLiteral("Tag"));
        ui::apply_look(high_contrast());
        QFrame* card = ui::panel(app.body, ui::Surface::card);
        QLabel* label = ui::label(card, QStringLiteral("Made in high contrast"), theme::GOOD);
        QCOMPARE(text_colour(label), QColor(Qt::white));
        QCOMPARE(ui_test::background(label), QColor(Qt::black));
        app.say(QStringLiteral("Fill in: Name"), theme::BAD);
        QCOMPARE(text_colour(app.status), QColor(Qt::white));
        ui::apply_look({});
        QCOMPARE(text_colour(label), colour(theme::GOOD));
        QCOMPARE(ui_test::background(label), colour(theme::CARD));
        QCOMPARE(text_colour(app.status), colour(theme::BAD));
    }

    // The keyboard focus ring stays visible: in the highlight colour, on
    // the window colour around it.
    void the_focus_ring_shows_in_high_contrast() {
        Gallery gallery;
        QWidget* window = gallery.app.root;
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        ui::apply_look(high_contrast());
        auto* first = window->findChild<QLineEdit*>();
        first->setFocus(Qt::TabFocusReason);
        QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
        settle(window);
        auto* ring = window->findChild<ui::FocusRing*>();
        QVERIFY(ring && ring->shown_around());
        const QImage shown = window->grab().toImage();
        const QRect around = ring->geometry();
        QCOMPARE(QColor(shown.pixel(around.center().x(), around.top())), QColor(0x1A, 0xEB, 0xFF));
        QCOMPARE(QColor(shown.pixel(around.center().x(), around.top() - 1)), QColor(Qt::black));
    }

    // --- text size -----------------------------------------------------------

    void text_grows_with_the_system_text_size_data() {
        QTest::addColumn<int>("percent");
        QTest::newRow("100 %") << 100;
        QTest::newRow("150 %") << 150;
        QTest::newRow("225 %") << 225;
    }
    // Every font of the kit at its theme size times the text size; the
    // window's least and opening sizes grown as much, up to the screen.
    void text_grows_with_the_system_text_size() {
        QFETCH(int, percent);
        ui::apply_look(text_at(percent));
        ui::App app(QStringLiteral("Tool"), QStringLiteral("Tag"), 1040, 740);
        QLabel* caption = ui::label(app.body, QStringLiteral("Caption"), {}, theme::FONT_SUB);
        QLabel* heading = ui::heading(app.body, QStringLiteral("Heading"));
        QLineEdit* input = ui::field(app.body, QStringLiteral("Field"));
        QPushButton* button = ui::button(app.body, QStringLiteral("Generate"), {});
        const ui::MonoBox box = ui::mono_box(app.body, 14);
        QVERIFY(QTest::qWaitForWindowExposed(app.root));
        const auto points = [percent](int at_100) { return at_100 * percent / 100.0; };
        QCOMPARE(caption->font().pointSizeF(), points(theme::FONT_SUB.points));
        QCOMPARE(heading->font().pointSizeF(), points(11));
        QCOMPARE(input->font().pointSizeF(), points(theme::MONO.points));
        QCOMPARE(button->font().pointSizeF(), points(theme::FONT_B.points));
        QCOMPARE(box.text->font().pointSizeF(), points(theme::MONO.points));
        QCOMPARE(app.status->font().pointSizeF(), points(theme::MONO.points));
        QCOMPARE(QApplication::font().pointSizeF(), points(theme::FONT.points));

        const QSize room = app.root->screen()->availableGeometry().size() -
                           (app.root->frameGeometry().size() - app.root->size());
        const QSize least = QSize(880 * percent / 100, 600 * percent / 100).boundedTo(room);
        QCOMPARE(app.root->minimumSize(), least.expandedTo(QSize(880, 600)));
        QCOMPARE(
            app.root->size(),
            QSize(1040 * percent / 100, 740 * percent / 100).boundedTo(room).expandedTo(least));
    }

    // The text size changing while the window is open: every font and the
    // least size follow, and come back.
    void an_open_window_follows_the_text_size() {
        ui::App app(QStringLiteral("Tool"), QStringLiteral("Tag"), 1040, 740);
        QLabel* label = ui::label(app.body, QStringLiteral("Text"));
        QVERIFY(QTest::qWaitForWindowExposed(app.root));
        const qreal line = QFontMetricsF(label->font()).height();
        ui::apply_look(text_at(150));
        QCOMPARE(label->font().pointSizeF(), 13.5);
        QVERIFY(QFontMetricsF(label->font()).height() > 1.4 * line);
        const QSize room = app.root->screen()->availableGeometry().size() -
                           (app.root->frameGeometry().size() - app.root->size());
        const QSize least = QSize(1320, 900).boundedTo(room).expandedTo(QSize(880, 600));
        QCOMPARE(app.root->minimumSize(), least);
        QVERIFY(app.root->width() >= least.width() && app.root->height() >= least.height());
        ui::apply_look({});
        QCOMPARE(label->font(), ui::qfont(theme::FONT));
        QCOMPARE(app.root->minimumSize(), QSize(880, 600));
    }

    void text_size_is_kept_within_its_range_data() {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("taken");
        QTest::newRow("below") << 50 << 100;
        QTest::newRow("within") << 175 << 175;
        QTest::newRow("above") << 300 << 225;
    }
    void text_size_is_kept_within_its_range() {
        QFETCH(int, asked);
        QFETCH(int, taken);
        ui::apply_look(text_at(asked));
        QCOMPARE(ui::look_now().text_scale, taken);
    }

    // --- the system's settings -----------------------------------------------

#ifdef Q_OS_WIN
    // Windows' text size setting, as the kit reads it, and a window that
    // follows when Windows says the setting changed.
    void windows_text_size_is_read_and_followed() {
        const wchar_t* key = L"Software\\Microsoft\\Accessibility";
        const auto set_scale = [key](DWORD percent) {
            return RegSetKeyValueW(HKEY_CURRENT_USER, key, L"TextScaleFactor", REG_DWORD, &percent,
                                   sizeof percent) == ERROR_SUCCESS;
        };
        const auto forget =
            qScopeGuard([key] { RegDeleteKeyValueW(HKEY_CURRENT_USER, key, L"TextScaleFactor"); });
        for (const auto& [written, read] : std::initializer_list<std::pair<DWORD, int>>{{150, 150},
                                                                                        {300, 225},
                                                                                        { 90,
                                                                                          100 }}) {
            QVERIFY(set_scale(written));
            QCOMPARE(ui::read_system_look().text_scale, read);
        }
        RegDeleteKeyValueW(HKEY_CURRENT_USER, key, L"TextScaleFactor");
        QCOMPARE(ui::read_system_look().text_scale, 100);

        ui::App app(QStringLiteral("Tool"), QStringLiteral("Tag"));
        QLabel* label = ui::label(app.body, QStringLiteral("Text"));
        app.root->show();
        QVERIFY(QTest::qWaitForWindowExposed(app.root));
        QVERIFY(set_scale(200));
        SendMessageW(reinterpret_cast<HWND>(app.root->winId()), WM_SETTINGCHANGE, 0,
                     reinterpret_cast<LPARAM>(L"WindowMetrics"));
        QTRY_COMPARE(ui::look_now().text_scale, 200);
        QCOMPARE(label->font().pointSizeF(), 18.0);
    }

    // The system's colours, as GetSysColor gives them, once high contrast is
    // on (forced here: wine cannot switch it on), and a window that follows
    // when Windows says the colours changed.
    void windows_colours_are_read_and_followed() {
        QVERIFY(!ui::read_system_look().high_contrast);
        qputenv("TV_TEST_HIGH_CONTRAST", "1");
        const auto unforce = qScopeGuard([] { qunsetenv("TV_TEST_HIGH_CONTRAST"); });
        const ui::SystemLook look = ui::read_system_look();
        QVERIFY(look.high_contrast);
        const auto hex = [](int index) {
            const COLORREF c = GetSysColor(index);
            return QColor(GetRValue(c), GetGValue(c), GetBValue(c)).name().toUpper().toStdString();
        };
        QCOMPARE(look.colours.window, hex(COLOR_WINDOW));
        QCOMPARE(look.colours.window_text, hex(COLOR_WINDOWTEXT));
        QCOMPARE(look.colours.button_face, hex(COLOR_BTNFACE));
        QCOMPARE(look.colours.button_text, hex(COLOR_BTNTEXT));
        QCOMPARE(look.colours.highlight, hex(COLOR_HIGHLIGHT));
        QCOMPARE(look.colours.highlight_text, hex(COLOR_HIGHLIGHTTEXT));
        QCOMPARE(look.colours.grey_text, hex(COLOR_GRAYTEXT));
        QCOMPARE(look.colours.hot_light, hex(COLOR_HOTLIGHT));

        ui::App app(QStringLiteral("Tool"), QStringLiteral("Tag"));
        app.root->show();
        QVERIFY(QTest::qWaitForWindowExposed(app.root));
        SendMessageW(reinterpret_cast<HWND>(app.root->winId()), WM_SYSCOLORCHANGE, 0, 0);
        QTRY_VERIFY(ui::look_now().high_contrast);
        QCOMPARE(ui_test::background(app.root),
                 QColor(QString::fromStdString(look.colours.window)));
    }
#else
    void elsewhere_the_system_look_is_the_default() {
        QCOMPARE(ui::read_system_look(), ui::SystemLook{});
    }
#endif
};

QTEST_MAIN(LookTest)
#include "ui_look_test.moc"
