// The window shell: window, strips, status line, badges, link, resources and work.

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <atomic>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

#include "support.h"
#include "tests/shared/accessibility.h"
#include "tvbase/theme/theme.h"
#include "tvbase/ui/internal/announce.h"
#include "tvbase/ui/ui.h"
#include "tvbase/version.h"

#ifdef Q_OS_WIN
#include <qt_windows.h>

#include "tests/shared/uia_probe.h"
#endif

namespace theme = tvbase::theme;
namespace ui = tvbase::ui;
using shared_test::accessible;
using shared_test::ScreenReader;
using ui_test::colour;
using ui_test::text_colour;

Q_DECLARE_METATYPE(std::string_view)

namespace {

constexpr char CLOSE_WHILE_WORKING[] = "--close-while-working";
constexpr char PRINT_RESOURCE[] = "--print-resource";

QString text_of(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QLabel* named(ui::App& app, const char* name) {
    return app.root->findChild<QLabel*>(QString::fromLatin1(name));
}

// A piece of work the test lets finish when it chooses.
struct Gate {
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
    std::function<std::any()> work(const std::any& result) const {
        return [opened = opened, result] {
            opened.wait();
            return result;
        };
    }
};

// Where `label`'s text lies within the window.
QRect text_rect(QLabel* label) {
    return QRect(label->mapTo(label->window(), label->contentsRect().topLeft()),
                 label->contentsRect().size());
}

bool window_shows_colour_in(QWidget* window, const QRect& area, const QColor& wanted) {
    // The offscreen platform hands back what the window last painted.
    const QImage shown = window->screen()->grabWindow(window->winId()).toImage().copy(area);
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (QColor(shown.pixel(x, y)) == wanted) return true;
    return false;
}

// Counts the paint events one widget is given.
class PaintCounter : public QObject {
  public:
    explicit PaintCounter(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }
    int paints = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// A widget that counts the left presses it is given, and like a plain
// widget passes every press on to its parent.
class PressCounter : public QWidget {
  public:
    using QWidget::QWidget;
    int presses = 0;

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) ++presses;
        QWidget::mousePressEvent(event);
    }
};

} // namespace

class AppTest : public QObject {
    Q_OBJECT

  public slots:
    void open_url(const QUrl& url) { opened << url; }

  private:
    QList<QUrl> opened;

  private slots:
    // --- the window --------------------------------------------------------

    void window_size_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("defaults") << 0 << 0 << QSize(1040, 740);
        QTest::newRow("given") << 1120 << 800 << QSize(1120, 800);
    }
    void window_size() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QSize, expected);
        auto app = width == 0
                       ? std::make_unique<ui::App>(QStringLiteral("Tool"), QStringLiteral("Tag"))
                       : std::make_unique<ui::App>(QStringLiteral("Tool"), QStringLiteral("Tag"),
                                                   width, height);
        QVERIFY(QTest::qWaitForWindowExposed(app->root));
        QCOMPARE(app->root->size(), expected);
        QCOMPARE(app->root->minimumSize(), QSize(880, 600));
        app->root->resize(500, 300);
        QCOMPARE(app->root->size(), QSize(880, 600));
    }

    void opening_size_data() {
        QTest::addColumn<QSize>("wanted");
        QTest::addColumn<QSize>("room");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("room to spare") << QSize(1120, 800) << QSize(1916, 1036) << QSize(1120, 800);
        QTest::newRow("exactly the room")
            << QSize(1120, 800) << QSize(1120, 800) << QSize(1120, 800);
        QTest::newRow("1366 by 768 less a task bar and a frame")
            << QSize(1120, 800) << QSize(1350, 697) << QSize(1120, 697);
        QTest::newRow("1920 by 1080 at 150 %")
            << QSize(1120, 800) << QSize(1264, 649) << QSize(1120, 649);
        QTest::newRow("narrow and short")
            << QSize(1120, 800) << QSize(1000, 650) << QSize(1000, 650);
        QTest::newRow("never below the minimum")
            << QSize(1120, 800) << QSize(800, 500) << QSize(880, 600);
        QTest::newRow("a small ask stays small")
            << QSize(900, 620) << QSize(1916, 1036) << QSize(900, 620);
        QTest::newRow("an ask below the minimum")
            << QSize(500, 300) << QSize(1916, 1036) << QSize(880, 600);
    }
    void opening_size() {
        QFETCH(QSize, wanted);
        QFETCH(QSize, room);
        QFETCH(QSize, expected);
        QCOMPARE(ui::opening_size(wanted, room), expected);
    }

    // Run on screens of several sizes (see CMakeLists.txt): the whole window,
    // frame and status line included, is on the screen it opened on.
    void the_window_fits_the_screen_it_opens_on() {
        ui::App app(QStringLiteral("Tool"), QStringLiteral("Tag"), 1120, 800);
        QVERIFY(QTest::qWaitForWindowExposed(app.root));
        const QRect area = app.root->screen()->availableGeometry();
        const QRect outer = app.root->frameGeometry();
        const QSize frame = outer.size() - app.root->size();
        QCOMPARE(app.root->size(), QSize(1120, 800).boundedTo(area.size() - frame));
        QVERIFY2(area.contains(outer), qPrintable(QStringLiteral("%1 by %2 on %3 by %4")
                                                      .arg(outer.width())
                                                      .arg(outer.height())
                                                      .arg(area.width())
                                                      .arg(area.height())));
        const QRect status(app.status->mapTo(app.root, QPoint(0, 0)), app.status->size());
        QVERIFY(app.root->rect().contains(status));
    }

    void title_and_tagline() {
        ui::App app(QStringLiteral("PowerShell Generator"), QStringLiteral("Ready to review."));
        QCOMPARE(app.root->windowTitle(), QStringLiteral("Tarnvale PowerShell Generator"));
        const auto labels = app.root->findChildren<QLabel*>();
        QLabel* title = nullptr;
        for (QLabel* label : labels)
            if (label->text() == QStringLiteral("Tarnvale PowerShell Generator")) title = label;
        QVERIFY(title);
        QCOMPARE(text_colour(title), colour(theme::INK));
        QCOMPARE(title->font(), ui::qfont(theme::FONT_H));
        QLabel* tagline = named(app, "tagline");
        QCOMPARE(tagline->text(), QStringLiteral("Ready to review."));
        QCOMPARE(text_colour(tagline), colour(theme::INK_3));
        QCOMPARE(tagline->font(), ui::qfont(theme::FONT_SUB));
        QCOMPARE(ui_test::pixel(app.root, {5, 5}), colour(theme::GROUND));
    }

    // What the tool adds without a font of its own shows the theme's label font.
    void a_widget_without_a_font_has_the_label_font() {
        ui::App app(QStringLiteral("Tool"), QStringLiteral("Tag"));
        auto* plain = new QLabel(QStringLiteral("plain"), app.body);
        QCOMPARE(plain->font(), ui::qfont(theme::FONT));
    }

    // The window opens when the event loop runs, with what the tool put into
    // it before, laid out in full in its first show.
    void the_window_opens_with_the_tools_content() {
        ui::App app(QStringLiteral("Tool"), QStringLiteral("Tag"));
        QVERIFY(!app.root->isVisible());
        auto* content = new QWidget(app.body);
        content->setMinimumSize(300, 200);
        auto* column = new QVBoxLayout(app.body);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(content);
        QVERIFY(QTest::qWaitForWindowExposed(app.root));
        QVERIFY(content->isVisible());
        QCOMPARE(content->width(), app.body->width());
        QCOMPARE(content->height(), app.body->height());
    }

    void a_window_the_tool_hid_stays_hidden() {
        ui::App app(QStringLiteral("Tool"), QStringLiteral("Tag"));
        app.root->hide();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY(!app.root->isVisible());
    }

    void parts_are_spaced_top_to_bottom() {
        ui::App app(QStringLiteral("Tool"), QStringLiteral("Tag"));
        QVERIFY(QTest::qWaitForWindowExposed(app.root));
        QWidget* strip = app.head_right->parentWidget();
        QLabel* tagline = named(app, "tagline");
        QWidget* footer = app.root->findChild<QWidget*>(QStringLiteral("footer"));
        const int width = app.root->width();
        QCOMPARE(strip->geometry(), QRect(22, 16, width - 44, strip->height()));
        QCOMPARE(tagline->geometry(),
                 QRect(22, strip->geometry().bottom() + 1 + 6, width - 44, tagline->height()));
        QCOMPARE(app.body->geometry().top(), tagline->geometry().bottom() + 1 + 10);
        QCOMPARE(app.body->geometry().left(), 22);
        QCOMPARE(app.body->width(), width - 44);
        QCOMPARE(footer->geometry().top(), app.body->geometry().bottom() + 1 + 6);
        QCOMPARE(footer->geometry().bottom(), app.root->height() - 1 - 12);
        QCOMPARE(footer->geometry().left(), 22);
        QCOMPARE(footer->width(), width - 44);
        QCOMPARE(footer->height(), footer->sizeHint().height());
    }

    // A body that needs all but part of the footer's height keeps it; the
    // footer loses its height first.
    void footer_yields_its_height_first() {
        ui::App app(QStringLiteral("Tool"), QStringLiteral("Tag"), 880, 600);
        QWidget* footer = app.root->findChild<QWidget*>(QStringLiteral("footer"));
        QWidget* strip = app.head_right->parentWidget();
        const int above_body =
            16 + strip->sizeHint().height() + 6 + named(app, "tagline")->sizeHint().height() + 10;
        const int footer_height = footer->sizeHint().height();
        const int body_height = 600 - above_body - 6 - footer_height / 2 - 12;
        auto* column = new QVBoxLayout(app.body);
        column->setContentsMargins(0, 0, 0, 0);
        auto* tall = new QWidget(app.body);
        tall->setMinimumHeight(body_height);
        column->addWidget(tall);
        QVERIFY(QTest::qWaitForWindowExposed(app.root));
        QCOMPARE(strip->height(), strip->sizeHint().height());
        QCOMPARE(app.body->height(), body_height);
        QCOMPARE(footer->height(), footer_height / 2);
    }

    // The title and the status keep their natural widths; the badge area and
    // the link get what is left.
    void right_hand_items_are_cut_off_first() {
        const int inner_width = 880 - 2 * 22;
        // Text after `shown_before` that leaves `room` pixels of the width.
        const auto filling = [inner_width](const theme::Font& font, const QString& shown_before,
                                           int room) {
            const QFontMetrics metrics(ui::qfont(font));
            QString text;
            while (metrics.horizontalAdvance(shown_before + text + QLatin1Char('W')) <=
                   inner_width - room)
                text += QLatin1Char('W');
            return text;
        };
        ui::App app(filling(theme::FONT_H, QStringLiteral("Tarnvale "), 20), QStringLiteral("Tag"),
                    880, 600);
        QLabel* badge = app.badge(QStringLiteral("Offline \u00B7 generation only"), theme::GOOD);
        // The version keeps its width before the link, 14 pixels from it.
        QLabel* version = named(app, "version");
        app.say(filling(theme::MONO, QString(), version->sizeHint().width() + 14 + 20));
        QVERIFY(QTest::qWaitForWindowExposed(app.root));
        QLabel* title = nullptr;
        for (QLabel* label : app.head_right->parentWidget()->findChildren<QLabel*>(
                 QString(), Qt::FindDirectChildrenOnly))
            title = label;
        QVERIFY(title);
        // NOLINTNEXTLINE(clang-analyzer-core.CallAndMessage): QVERIFY returned on null.
        QCOMPARE(title->width(), title->sizeHint().width());
        QVERIFY(app.head_right->width() < badge->sizeHint().width());
        QVERIFY(app.head_right->width() > 0);
        QLabel* link = named(app, "link");
        QCOMPARE(app.status->width(), app.status->sizeHint().width());
        QCOMPARE(version->width(), version->sizeHint().width());
        QVERIFY(link->width() < link->sizeHint().width());
        QVERIFY(link->width() > 0);
    }

    void icon_data() {
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("shown");
        QTest::newRow("shipped icon") << "icon.ico" << true;
        QTest::newRow("missing file") << "no-such-icon.ico" << false;
        QTest::newRow("unreadable file") << "broken" << false;
    }
    void icon() {
        QFETCH(QString, icon);
        QFETCH(bool, shown);
        QTemporaryDir folder;
        QString name = icon;
        if (icon == QLatin1String("broken")) {
            name = folder.filePath(QStringLiteral("broken.ico"));
            QFile file(name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not an icon at all");
        }
        ui::App app(QStringLiteral("Tool"), QStringLiteral("Tag"), 1040, 740, name);
        QVERIFY(QTest::qWaitForWindowExposed(app.root));
        QVERIFY(app.root->isVisible());
        QCOMPARE(!app.root->windowIcon().availableSizes().isEmpty(), shown);
        if (!shown) return;
        // What a window shows, not the 256-pixel image for file browsers.
        const QList<QSize> sizes = app.root->windowIcon().availableSizes();
        for (const int side : {16, 20, 24, 32, 40, 48, 64})
            QVERIFY2(sizes.contains(QSize(side, side)), qPrintable(QString::number(side)));
        QVERIFY(!sizes.contains(QSize(256, 256)));
    }

    // --- resources ---------------------------------------------------------

    void resource_from_the_build_tree_is_in_the_source_tree() {
        QCOMPARE(
            QFileInfo(ui::resource(QStringLiteral("icon.ico"))).canonicalFilePath(),
            QFileInfo(QDir(QStringLiteral(TV_TEST_SOURCE_DIR)).filePath(QStringLiteral("icon.ico")))
                .canonicalFilePath());
        QCOMPARE(QFileInfo(ui::resource(QStringLiteral("absent.dat"))).fileName(),
                 QStringLiteral("absent.dat"));
    }

    void resource_of_an_installed_program_is_beside_it() {
        QTemporaryDir installed;
#ifdef Q_OS_WIN
        // Windows starts only a program whose name ends in .exe.
        const QString program = installed.filePath(QStringLiteral("installed-program.exe"));
#else
        const QString program = installed.filePath(QStringLiteral("installed-program"));
#endif
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));
        QProcess run;
        run.start(program, {QString::fromLatin1(PRINT_RESOURCE), QStringLiteral("icon.ico")});
        QVERIFY(run.waitForFinished(-1));
        QCOMPARE(run.exitCode(), 0);
        const QString printed = QString::fromUtf8(run.readAllStandardOutput()).trimmed();
        QCOMPARE(
            QDir::cleanPath(printed),
            QDir::cleanPath(
                QDir(QFileInfo(program).canonicalPath()).filePath(QStringLiteral("icon.ico"))));
    }

    void appdata_is_the_product_folder_under_the_data_directory() {
        QTemporaryDir roaming;
        const bool was_set = qEnvironmentVariableIsSet("APPDATA");
        const QByteArray before = qgetenv("APPDATA");
        qputenv("APPDATA", QFile::encodeName(roaming.path()));
        const std::filesystem::path folder = ui::appdata(QStringLiteral("Pr\u00FCfung"));
        if (was_set)
            qputenv("APPDATA", before);
        else
            qunsetenv("APPDATA");
        const QString made = QString::fromStdU16String(folder.u16string());
        QCOMPARE(QDir::cleanPath(made),
                 QDir(roaming.path()).filePath(QStringLiteral("Tarnvale/Pr\u00FCfung")));
        QVERIFY(QFileInfo(made).isDir());
    }

    // --- status line, badges, link -----------------------------------------

    void say_data() {
        QTest::addColumn<bool>("colour_given");
        QTest::addColumn<std::string_view>("given");
        QTest::addColumn<std::string_view>("expected");
        QTest::newRow("no colour") << false << std::string_view{} << theme::INK_3;
        QTest::newRow("empty colour") << true << std::string_view{""} << theme::INK_3;
        QTest::newRow("GOOD") << true << theme::GOOD << theme::GOOD;
        QTest::newRow("BAD") << true << theme::BAD << theme::BAD;
    }
    void say() {
        QFETCH(bool, colour_given);
        QFETCH(std::string_view, given);
        QFETCH(std::string_view, expected);
        ui::App app(QStringLiteral("Tool"), QStringLiteral("Tag"));
        QCOMPARE(app.status->text(), QString());
        app.say(QStringLiteral("Before"), theme::AMBER);
        if (colour_given)
            app.say(QStringLiteral("Generated 12 lines."), given);
        else
            app.say(QStringLiteral("Generated 12 lines."));
        QCOMPARE(app.status->text(), QStringLiteral("Generated 12 lines."));
        QCOMPARE(text_colour(app.status), colour(expected));
        QCOMPARE(app.status->font(), ui::qfont(theme::MONO));
        app.say(QString());
        QCOMPARE(app.status->text(), QString());
    }

    void say_shows_at_once_while_the_caller_stays_busy() {
        ui::App app(QStringLiteral("Tool"), QStringLiteral("Tag"));
        QVERIFY(QTest::qWaitForWindowExposed(app.root));
        QTRY_VERIFY(!app.root->screen()->grabWindow(app.root->winId()).isNull());
        const QColor white(Qt::white);
        // No event is processed between say and the look at the window.
        app.say(QStringLiteral("A long message that needs a wider status label ") +
                    QString(20, QLatin1Char('W')),
                std::string_view("#FFFFFF"));
        QCOMPARE(app.status->width(), app.status->sizeHint().width());
        QVERIFY(window_shows_colour_in(app.root, text_rect(app.status), white));
    }

    // A caller that goes back to the event loop at once has its message
    // laid out and painted there, in the window's one pass, and not before.
    void said_with_the_window_the_loop_paints_it() {
        ui::App app(QStringLiteral("Tool"), QStringLiteral("Tag"));
        QVERIFY(QTest::qWaitForWindowExposed(app.root));
        QTRY_VERIFY(!app.root->screen()->grabWindow(app.root->winId()).isNull());
        const auto* counter = new PaintCounter(app.status);
        const QColor white(Qt::white);
        const QString message =
            QStringLiteral("Generated 35 lines. ") + QString(20, QLatin1Char('W'));
        app.say(message, std::string_view("#FFFFFF"), ui::App::Redraw::with_the_window);
        QCOMPARE(app.status->text(), message);
        QCOMPARE(counter->paints, 0);
        QTRY_VERIFY(window_shows_colour_in(app.root, text_rect(app.status), white));
        QCOMPARE(app.status->width(), app.status->sizeHint().width());
    }

    // A shorter message at once leaves nothing of the longer one beside it.
    void a_shorter_message_at_once_clears_the_longer_one() {
        ui::App app(QStringLiteral("Tool"), QStringLiteral("Tag"));
        QVERIFY(QTest::qWaitForWindowExposed(app.root));
        const QColor white(Qt::white);
        app.say(QString(60, QLatin1Char('W')), std::string_view("#FFFFFF"));
        QTRY_VERIFY(window_shows_colour_in(app.root, text_rect(app.status), white));
        const QRect long_text = text_rect(app.status);

        app.say(QString(12, QLatin1Char('W')), std::string_view("#FFFFFF"));
        const QRect short_text = text_rect(app.status);
        QVERIFY(short_text.width() < long_text.width() / 2);
        QVERIFY(window_shows_colour_in(app.root, short_text, white));
        const QRect beside(short_text.right() + 1, long_text.top(),
                           long_text.right() - short_text.right(), long_text.height());
        QVERIFY(!window_shows_colour_in(app.root, beside, white));
    }

    void status_colour_survives_a_new_style() {
        ui::App app(QStringLiteral("Tool"), QStringLiteral("Tag"));
        QVERIFY(QTest::qWaitForWindowExposed(app.root));
        app.say(QStringLiteral("Saved"), theme::GOOD);
        app.root->setStyleSheet(QStringLiteral("QToolTip { color: red; }"));
        QCOMPARE(text_colour(app.status), colour(theme::GOOD));
    }

    void badges_sit_right_in_order_14_pixels_apart() {
        ui::App app(QStringLiteral("Tool"), QStringLiteral("Tag"));
        QLabel* first = app.badge(QStringLiteral("Offline \u00B7 generation only"), theme::GOOD);
        QLabel* second = app.badge(QStringLiteral("Beta"), theme::AMBER);
        QVERIFY(QTest::qWaitForWindowExposed(app.root));
        QCOMPARE(first->text(), QStringLiteral("Offline \u00B7 generation only"));
        QCOMPARE(text_colour(first), colour(theme::GOOD));
        QCOMPARE(text_colour(second), colour(theme::AMBER));
        QCOMPARE(first->font(), ui::qfont(theme::MONO));
        const QRect one = text_rect(first);
        const QRect two = text_rect(second);
        QCOMPARE(two.left() - (one.right() + 1), 14);
        QCOMPARE(two.right(), app.root->width() - 1 - 22);
        QCOMPARE(ui_test::pixel(first, {0, 0}), colour(theme::GROUND));
    }

    // The version, from the one project version, quietly beside the link.
    void footer_shows_the_version_beside_the_link() {
        ui::App app(QStringLiteral("Tool"), QStringLiteral("Tag"));
        QVERIFY(QTest::qWaitForWindowExposed(app.root));
        QLabel* version = named(app, "version");
        QCOMPARE(version, app.version);
        QCOMPARE(version->text(), QStringLiteral("v") + text_of(tvbase::VERSION));
        QCOMPARE(version->accessibleName(), QStringLiteral("Version ") + text_of(tvbase::VERSION));
        QCOMPARE(text_colour(version), colour(theme::INK_3));
        QCOMPARE(version->font(), ui::qfont(theme::MONO_S));
        QLabel* link = named(app, "link");
        QCOMPARE(link->geometry().left() - (version->geometry().right() + 1), 14);
        QCOMPARE(version->width(), version->sizeHint().width());
    }

    void link_opens_the_site_on_a_left_press() {
        ui::App app(QStringLiteral("Tool"), QStringLiteral("Tag"));
        QVERIFY(QTest::qWaitForWindowExposed(app.root));
        QLabel* link = named(app, "link");
        QCOMPARE(link->text(), text_of(theme::SITE_DOMAIN_NAME));
        QCOMPARE(text_colour(link), colour(theme::CYAN));
        QCOMPARE(link->font(), ui::qfont(theme::MONO));
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(link->geometry().right(), link->parentWidget()->width() - 1);
        const QUrl site(text_of(theme::SITE));
        opened.clear();
        QDesktopServices::setUrlHandler(site.scheme(), this, "open_url");
        QTest::mousePress(link, Qt::RightButton);
        QTest::mouseRelease(link, Qt::RightButton);
        QCOMPARE(opened.size(), 0);
        QTest::mousePress(link, Qt::LeftButton);
        QTest::mouseRelease(link, Qt::LeftButton);
        QDesktopServices::unsetUrlHandler(site.scheme());
        QCOMPARE(opened, QList<QUrl>{site});
    }

    // A press handler for a part and the part inside it, and a sibling
    // outside the set: passed on, a press on the inner part reaches the
    // outer one too and acts twice; swallowed, it acts once and no part
    // sees it.
    void on_press_acts_on_left_presses_on_its_widgets_data() {
        QTest::addColumn<ui::Press>("press");
        QTest::addColumn<int>("actions_for_inner");
        QTest::addColumn<int>("seen_by_outer");
        QTest::newRow("passed on") << ui::Press::pass_on << 2 << 2;
        QTest::newRow("swallowed") << ui::Press::swallow << 1 << 0;
    }
    void on_press_acts_on_left_presses_on_its_widgets() {
        QFETCH(ui::Press, press);
        QFETCH(int, actions_for_inner);
        QFETCH(int, seen_by_outer);
        QWidget window;
        auto* outer = new PressCounter(&window);
        auto* inner = new PressCounter(outer);
        auto* beside = new PressCounter(&window);
        int actions = 0;
        ui::on_press(
            {outer, inner}, [&actions] { ++actions; }, press);
        QTest::mousePress(inner, Qt::RightButton);
        QCOMPARE(actions, 0);
        QTest::mousePress(inner, Qt::LeftButton);
        QCOMPARE(actions, actions_for_inner);
        QTest::mousePress(outer, Qt::LeftButton);
        QCOMPARE(actions, actions_for_inner + 1);
        QCOMPARE(outer->presses, seen_by_outer);
        QCOMPARE(inner->presses, press == ui::Press::swallow ? 0 : 1);
        QTest::mousePress(beside, Qt::LeftButton);
        QCOMPARE(actions, actions_for_inner + 1);
        QCOMPARE(beside->presses, 1);
    }

    void the_link_opens_the_site_on_space_or_enter_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("opens");
        QTest::newRow("Space") << int(Qt::Key_Space) << true;
        QTest::newRow("Enter") << int(Qt::Key_Enter) << true;
        QTest::newRow("Return") << int(Qt::Key_Return) << true;
        QTest::newRow("a letter") << int(Qt::Key_O) << false;
    }
    void the_link_opens_the_site_on_space_or_enter() {
        QFETCH(int, key);
        QFETCH(bool, opens);
        ui::App app(QStringLiteral("Tool"), QStringLiteral("Tag"));
        app.root->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(app.root));
        // The link is the only Tab stop of an empty window. The focus is read
        // from the window, not the application: under wine the window may
        // lose activation between tests, and keys go to the window's focus
        // widget all the same.
        QTest::keyClick(app.root->windowHandle(), Qt::Key_Tab);
        QTRY_COMPARE(app.root->focusWidget(), app.link);
        const QUrl site(text_of(theme::SITE));
        opened.clear();
        QDesktopServices::setUrlHandler(site.scheme(), this, "open_url");
        QTest::keyClick(app.root->windowHandle(), Qt::Key(key));
        QDesktopServices::unsetUrlHandler(site.scheme());
        QCOMPARE(opened, opens ? QList<QUrl>{site} : QList<QUrl>{});
    }

    void a_click_on_the_link_leaves_the_focus_where_it_was() {
        ui::App app(QStringLiteral("Tool"), QStringLiteral("Tag"));
        auto* input = ui::field(app.body, QStringLiteral("Name"));
        app.root->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(app.root));
        input->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), input);
        QDesktopServices::setUrlHandler(QUrl(text_of(theme::SITE)).scheme(), this, "open_url");
        QTest::mouseClick(app.link, Qt::LeftButton);
        QDesktopServices::unsetUrlHandler(QUrl(text_of(theme::SITE)).scheme());
        QCOMPARE(QApplication::focusWidget(), input);
    }

    void screen_readers_meet_a_status_bar_and_a_link() {
        ScreenReader reader;
        ui::App app(QStringLiteral("Tool"), QStringLiteral("Tag"));
        app.say(QStringLiteral("Saved C:\\Scripts\\x.ps1"), theme::GOOD);
        QAccessibleInterface* status = accessible(app.status);
        QCOMPARE(status->role(), QAccessible::StatusBar);
        QCOMPARE(status->text(QAccessible::Name), QStringLiteral("Saved C:\\Scripts\\x.ps1"));

        QAccessibleInterface* link = accessible(app.link);
        QCOMPARE(link->role(), QAccessible::Link);
        QCOMPARE(link->text(QAccessible::Name), text_of(theme::SITE_DOMAIN_NAME));
        QVERIFY(link->text(QAccessible::Description).contains(text_of(theme::SITE)));
        QVERIFY(link->state().focusable);
        QAccessibleActionInterface* actions = link->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        const QUrl site(text_of(theme::SITE));
        opened.clear();
        QDesktopServices::setUrlHandler(site.scheme(), this, "open_url");
        actions->doAction(QAccessibleActionInterface::pressAction());
        QDesktopServices::unsetUrlHandler(site.scheme());
        QCOMPARE(opened, QList<QUrl>{site});
    }

    // Orca speaks a notification inside a status bar, as its bare message,
    // when it is shown, and no name change of anything but the focus: each
    // message shows the status bar's notification once, a repeated one too,
    // and the focus stays where it was.
    void every_message_is_announced_once() {
        ScreenReader reader;
        ui::App app(QStringLiteral("Tool"), QStringLiteral("Tag"));
        auto* input = ui::field(app.body, QStringLiteral("Name"));
        app.root->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(app.root));
        input->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), input);
        const QStringList messages{QStringLiteral("Generate it first."),
                                   QStringLiteral("Generate it first."),
                                   QStringLiteral("Fill in: Name"), QStringLiteral("Saved x.ps1")};
        for (const QString& message : messages) {
            ScreenReader::events().clear();
            app.say(message, theme::AMBER);
            QCOMPARE(ScreenReader::announced(), QStringList{message});
            QCOMPARE(QApplication::focusWidget(), input);
        }

        QAccessibleInterface* bar = accessible(app.status);
        QCOMPARE(bar->childCount(), 1);
        QAccessibleInterface* notification = bar->child(0);
        QCOMPARE(notification->role(), QAccessible::Notification);
        QCOMPARE(notification->parent(), bar);
        QCOMPARE(bar->indexOfChild(notification), 0);
        QCOMPARE(notification->text(QAccessible::Name), QStringLiteral("Saved x.ps1"));
        QCOMPARE(notification->rect(), bar->rect());
        QVERIFY(!notification->state().focusable);
        QVERIFY(!notification->state().invisible);
    }

    // Windows screen readers hear each message as a UI Automation
    // notification of the window, where the system has those (Windows 10
    // 1709 and later; wine 8 has the window's host provider but not them).
    void a_message_is_a_ui_automation_notification_where_windows_has_them() {
#ifdef Q_OS_WIN
        ui::App app(QStringLiteral("Tool"), QStringLiteral("Tag"));
        app.root->show();
        QVERIFY(QTest::qWaitForWindowExposed(app.root));
        HMODULE core = LoadLibraryW(L"uiautomationcore.dll");
        QVERIFY(core);
        const bool has_notifications = GetProcAddress(core, "UiaRaiseNotificationEvent");
        const ui::UiaNotice notice =
            ui::raise_uia_notification(app.root, QStringLiteral("Copied to the clipboard."));
        QVERIFY(notice == (has_notifications ? ui::UiaNotice::raised : ui::UiaNotice::unsupported));
        if (!has_notifications) qInfo("This system has no UI Automation notifications.");
#else
        QSKIP("UI Automation is Windows' own");
#endif
    }

    // Where UI Automation notifications are missing (before Windows 10
    // 1709; wine) screen readers still hear every message: the status line
    // is a polite live region, and each message raises its content change,
    // for an element that is the status bar Qt shows them (the same
    // runtime id), in the window's tree. Probed here as a client would get
    // it: directly, and through the system's UI Automation core.
    void the_status_line_is_a_polite_live_region_for_ui_automation() {
#ifdef Q_OS_WIN
        ScreenReader reader;
        ui::App app(QStringLiteral("Tool"), QStringLiteral("Tag"));
        app.root->show();
        QVERIFY(QTest::qWaitForWindowExposed(app.root));
        app.say(QStringLiteral("Copied to the clipboard."), theme::GOOD);
        QCOMPARE(ui::raise_live_region_changed(app.status), ui::UiaNotice::raised);

        IRawElementProviderSimple* element = ui::uia_stand_in(app.status);
        QVERIFY(element);
        const auto release = qScopeGuard([element] { element->Release(); });
        const shared_test::UiaValue live =
            shared_test::uia_property(element, shared_test::UIA_LIVE_SETTING);
        QCOMPARE(live.type, VARTYPE(VT_I4));
        QCOMPARE(live.number, shared_test::UIA_POLITE);
        QCOMPARE(shared_test::uia_property(element, shared_test::UIA_CONTROL_TYPE).number,
                 shared_test::UIA_STATUS_BAR);
        QCOMPARE(shared_test::uia_property(element, shared_test::UIA_NAME).text,
                 QStringLiteral("Copied to the clipboard."));
        QCOMPARE(shared_test::uia_runtime_id(element),
                 (QList<long>{shared_test::UIA_APPEND_RUNTIME_ID,
                              static_cast<long>(QAccessible::uniqueId(accessible(app.status)))}));

        IRawElementProviderFragment* fragment = nullptr;
        QVERIFY(SUCCEEDED(element->QueryInterface(__uuidof(IRawElementProviderFragment),
                                                  reinterpret_cast<void**>(&fragment))));
        IRawElementProviderFragmentRoot* root = nullptr;
        QVERIFY(SUCCEEDED(fragment->get_FragmentRoot(&root)) && root);
        IRawElementProviderSimple* root_element = nullptr;
        QVERIFY(SUCCEEDED(root->QueryInterface(__uuidof(IRawElementProviderSimple),
                                               reinterpret_cast<void**>(&root_element))));
        IRawElementProviderSimple* host = nullptr;
        QVERIFY(SUCCEEDED(root_element->get_HostRawElementProvider(&host)) && host);
        host->Release();
        root_element->Release();
        root->Release();
        fragment->Release();

        // The system's UI Automation core reads the same.
        HMODULE core = LoadLibraryW(L"uiautomationcore.dll");
        using Node = void*; // HUIANODE
        using FromProvider = HRESULT(WINAPI*)(IRawElementProviderSimple*, Node*);
        using GetProperty = HRESULT(WINAPI*)(Node, PROPERTYID, VARIANT*);
        using ReleaseNode = BOOL(WINAPI*)(Node);
        const auto from_provider = reinterpret_cast<FromProvider>(
            reinterpret_cast<void*>(GetProcAddress(core, "UiaNodeFromProvider")));
        const auto get_property = reinterpret_cast<GetProperty>(
            reinterpret_cast<void*>(GetProcAddress(core, "UiaGetPropertyValue")));
        const auto release_node = reinterpret_cast<ReleaseNode>(
            reinterpret_cast<void*>(GetProcAddress(core, "UiaNodeRelease")));
        QVERIFY(from_provider && get_property && release_node);
        Node node = nullptr;
        QVERIFY(SUCCEEDED(from_provider(element, &node)) && node);
        VARIANT through_core;
        VariantInit(&through_core);
        QVERIFY(SUCCEEDED(get_property(node, shared_test::UIA_LIVE_SETTING, &through_core)));
        QCOMPARE(through_core.vt, VARTYPE(VT_I4));
        QCOMPARE(through_core.lVal, shared_test::UIA_POLITE);
        release_node(node);
#else
        QSKIP("UI Automation is Windows' own");
#endif
    }

    // The window is a window to screen readers and every container inside
    // it a plain container: Orca presents the focus only inside the window
    // it takes for the active one, and takes a frame for a window.
    void screen_readers_meet_one_window_of_containers() {
        ScreenReader reader;
        ui::App app(QStringLiteral("Tool"), QStringLiteral("Tag"));
        QFrame* panel = ui::panel(app.body, ui::Surface::card);
        QFrame* card = ui::card(panel);
        QWidget* row =
            ui::finding_row(panel, QStringLiteral("low"), QStringLiteral("T"), QStringLiteral("D"));
        const ui::MonoBox box = ui::mono_box(panel);
        app.root->show();
        QVERIFY(QTest::qWaitForWindowExposed(app.root));
        QCOMPARE(accessible(app.root)->role(), QAccessible::Window);
        QCOMPARE(accessible(app.root)->text(QAccessible::Name), QStringLiteral("Tarnvale Tool"));
        for (QWidget* container : QList<QWidget*>{app.body, panel, card, row, box.outer})
            QCOMPARE(accessible(container)->role(), QAccessible::Client);
        // Every other window role is the window's own.
        QList<QAccessibleInterface*> below{accessible(app.root)};
        while (!below.isEmpty()) {
            QAccessibleInterface* item = below.takeFirst();
            for (int i = 0; i < item->childCount(); ++i) {
                QAccessibleInterface* child = item->child(i);
                QVERIFY2(child->role() != QAccessible::Window &&
                             child->role() != QAccessible::Border,
                         qPrintable(child->text(QAccessible::Name)));
                below.append(child);
            }
        }
    }

    void run_returns_when_the_window_closes() {
        ui::App app(QStringLiteral("Tool"), QStringLiteral("Tag"));
        QTimer::singleShot(0, app.root, [&app] { app.root->close(); });
        QCOMPARE(app.run(), 0);
    }

    // --- work ----------------------------------------------------------------

    void work_restores_the_button_before_done_data() {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("enabled_before");
        QTest::addColumn<QString>("busy_label");
        QTest::addColumn<QString>("shown_while_busy");
        const QString working = QStringLiteral("Working\u2026");
        QTest::newRow("success") << false << true << QString() << working;
        QTest::newRow("failure") << true << true << QString() << working;
        QTest::newRow("disabled before") << false << false << QString() << working;
        QTest::newRow("failure, disabled before") << true << false << QString() << working;
        QTest::newRow("own busy label") << false << true << "Scanning"
                                        << "Scanning";
    }
    void work_restores_the_button_before_done() {
        QFETCH(bool, fails);
        QFETCH(bool, enabled_before);
        QFETCH(QString, busy_label);
        QFETCH(QString, shown_while_busy);
        ui::App app(QStringLiteral("Tool"), QStringLiteral("Tag"));
        QPushButton* button = ui::button(app.body, QStringLiteral("Scan"), {});
        button->setEnabled(enabled_before);
        Gate gate;
        const std::shared_future<void> gate_opened = gate.opened;
        auto fn = [gate_opened, fails]() -> std::any {
            gate_opened.wait();
            if (fails) throw std::runtime_error("share not found");
            return 42;
        };
        bool called = false;
        auto done = [&](const std::any& result, const std::exception_ptr& error) {
            called = true;
            QCOMPARE(QThread::currentThread(), app.root->thread());
            QVERIFY(button->isEnabled());
            QCOMPARE(button->text(), QStringLiteral("Scan"));
            QCOMPARE(result.has_value(), !fails);
            QCOMPARE(bool(error), fails);
            if (fails) {
                try {
                    std::rethrow_exception(error);
                } catch (const std::runtime_error& failure) {
                    QCOMPARE(QString::fromUtf8(failure.what()), QStringLiteral("share not found"));
                }
            } else {
                QCOMPARE(std::any_cast<int>(result), 42);
            }
        };
        if (busy_label.isEmpty())
            app.work(fn, done, button);
        else
            app.work(fn, done, button, busy_label);
        QVERIFY(!button->isEnabled());
        QCOMPARE(button->text(), shown_while_busy);
        QTest::qWait(0);
        QVERIFY(!called);
        gate.open.set_value();
        QTRY_VERIFY(called);
    }

    void work_without_a_button() {
        ui::App app(QStringLiteral("Tool"), QStringLiteral("Tag"));
        std::any received;
        app.work([] { return std::any(QStringLiteral("done")); },
                 [&received](std::any result, const std::exception_ptr&) {
                     received = std::move(result);
                 });
        QTRY_VERIFY(received.has_value());
        QCOMPARE(std::any_cast<QString>(received), QStringLiteral("done"));
    }

    void overlapping_works_each_get_their_own_completion() {
        ui::App app(QStringLiteral("Tool"), QStringLiteral("Tag"));
        QPushButton* left = ui::button(app.body, QStringLiteral("Left"), {});
        QPushButton* right = ui::button(app.body, QStringLiteral("Right"), {});
        Gate first;
        Gate second;
        QList<int> finished;
        app.work(
            first.work(1),
            [&](const std::any& r, const std::exception_ptr&) {
                finished << std::any_cast<int>(r);
            },
            left);
        app.work(
            second.work(2),
            [&](const std::any& r, const std::exception_ptr&) {
                finished << std::any_cast<int>(r);
            },
            right);
        second.open.set_value();
        QTRY_COMPARE(finished, QList<int>{2});
        QVERIFY(right->isEnabled());
        QVERIFY(!left->isEnabled());
        first.open.set_value();
        QTRY_COMPARE(finished, (QList<int>{2, 1}));
        QCOMPARE(left->text(), QStringLiteral("Left"));
        QCOMPARE(right->text(), QStringLiteral("Right"));
    }

    void overlapping_works_on_one_button_leave_its_own_text() {
        ui::App app(QStringLiteral("Tool"), QStringLiteral("Tag"));
        QPushButton* button = ui::button(app.body, QStringLiteral("Scan"), {});
        Gate first;
        Gate second;
        int finished = 0;
        auto done = [&finished](const std::any&, const std::exception_ptr&) { ++finished; };
        app.work(first.work(1), done, button);
        app.work(second.work(2), done, button);
        first.open.set_value();
        second.open.set_value();
        QTRY_COMPARE(finished, 2);
        QVERIFY(button->isEnabled());
        QCOMPARE(button->text(), QStringLiteral("Scan"));
    }

    void a_worker_outliving_its_app_posts_nothing() {
        Gate gate;
        auto worker_gone = std::make_shared<std::atomic<bool>>(false);
        struct Sentinel {
            std::shared_ptr<std::atomic<bool>> gone;
            ~Sentinel() { *gone = true; }
        };
        bool called = false;
        {
            ui::App app(QStringLiteral("Tool"), QStringLiteral("Tag"));
            QPushButton* button = ui::button(app.body, QStringLiteral("Scan"), {});
            auto sentinel = std::make_shared<Sentinel>(Sentinel{worker_gone});
            app.work(
                gate.work(7),
                [&called, sentinel](const std::any&, const std::exception_ptr&) { called = true; },
                button);
        }
        gate.open.set_value();
        QTRY_VERIFY(worker_gone->load());
        QTest::qWait(0);
        QVERIFY(!called);
    }

    void closing_the_window_while_work_runs_ends_the_program() {
        QProcess program;
        program.start(QCoreApplication::applicationFilePath(),
                      {QString::fromLatin1(CLOSE_WHILE_WORKING)});
        QVERIFY(program.waitForFinished(-1));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(program.readAllStandardOutput()).trimmed(),
                 QStringLiteral("closed while working"));
    }
};

namespace {

// A tool whose window closes while its work still runs for an hour: the
// program must end at once, normally.
int close_while_working(int argc, char** argv) {
    QApplication application(argc, argv);
    ui::App app(QStringLiteral("Tool"), QStringLiteral("Tag"));
    QPushButton* button = ui::button(app.body, QStringLiteral("Scan"), {});
    app.work(
        [] {
            std::this_thread::sleep_for(std::chrono::hours(1));
            return std::any();
        },
        [](const std::any&, const std::exception_ptr&) { std::puts("done must not run"); }, button);
    QTimer::singleShot(0, app.root, [&app] { app.root->close(); });
    const int code = app.run();
    std::puts("closed while working");
    return code;
}

int print_resource(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    std::puts(ui::resource(QString::fromLocal8Bit(argv[2])).toLocal8Bit().constData());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == CLOSE_WHILE_WORKING)
        return close_while_working(argc, argv);
    if (argc == 3 && std::string_view(argv[1]) == PRINT_RESOURCE) return print_resource(argc, argv);
    QApplication application(argc, argv);
    AppTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ui_app_test.moc"
