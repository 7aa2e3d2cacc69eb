// The generator window, driven through its real widgets: presses on the
// picker cards, text typed into the fields, clicks on the three buttons.

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTranslator>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <fstream>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <tuple>

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "apps/powershell/generator.h"
#include "tests/shared/accessibility.h"
#include "tests/shared/catalogue_manifest.h"
#include "tests/shared/file_size_cap.h"
#include "tvbase/psgen/psgen.h"
#include "tvbase/theme/theme.h"
#include "tvbase/ui/focus_ring.h"
#include "tvbase/ui/ui.h"

using tarnvale::powershell::Generator;
namespace theme = tvbase::theme;
namespace ui = tvbase::ui;

namespace {

const QString OPENING = QStringLiteral("Pick a task, fill in the blanks, press Generate.");
const QString GENERATE_FIRST = QStringLiteral("Generate it first.");
const QString WARNING = QStringLiteral("This one changes things. It is generated with -WhatIf on, "
                                       "so the first run only reports what it would do.");

// The catalogue as the picker must show it, in order: id, name, whether it
// changes things, and the line feeds of each script.
using shared_test::ManifestEntry;
const std::vector<ManifestEntry>& CATALOGUE = shared_test::manifest();

QColor colour(std::string_view name) {
    return ui::qcolour(name);
}

// The colour a label or text area draws its text in, style sheets applied.
QColor text_colour(QWidget* widget) {
    widget->ensurePolished();
    return widget->palette().color(widget->foregroundRole());
}

QByteArray read_bytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

bool write_bytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A path as the status line shows it: with backslashes on Windows.
QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The files a save may have left behind in `folder`.
QStringList temporaries(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.tmp-*")}, QDir::AllEntries | QDir::System);
}

#ifndef _WIN32
using shared_test::FileSizeCap;
#endif

// Puts `text` into the field as a user's paste would.
void paste_into(const Generator& g, const char* name, const QString& text) {
    QLineEdit* input = g.fields.at(name);
    QGuiApplication::clipboard()->setText(text);
    input->setFocus();
    input->selectAll();
    QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier);
}

QList<QRect> geometries(const QWidget* root) {
    QList<QRect> all{root->geometry()};
    for (const QWidget* widget : root->findChildren<QWidget*>())
        all.append(widget->geometry());
    return all;
}

// Lets polishing and layout run until the window's geometry stops changing:
// the kit's style sheet changes fonts and sizes over several event rounds.
void settle(const QWidget* root) {
    QList<QRect> before = geometries(root);
    for (int unchanged = 0; unchanged < 3;) {
        QCoreApplication::processEvents();
        const QList<QRect> now = geometries(root);
        unchanged = now == before ? unchanged + 1 : 0;
        before = now;
    }
}

// A freshly opened window, shown so that presses reach it as a user's would.
std::unique_ptr<Generator> open_window() {
    auto generator = std::make_unique<Generator>();
    generator->app.root->show();
    if (!QTest::qWaitForWindowExposed(generator->app.root)) return nullptr;
    settle(generator->app.root);
    return generator;
}

QFrame* card_of(const Generator& g, const QString& id) {
    for (QFrame* card : g.app.root->findChildren<QFrame*>(QStringLiteral("picker_card")))
        if (card->property("template_id").toString() == id) return card;
    return nullptr;
}

QLabel* detail_line(const Generator& g, const char* name) {
    return g.detail->findChild<QLabel*>(QString::fromLatin1(name));
}

QPushButton* button(const Generator& g, const char* name) {
    return g.app.root->findChild<QPushButton*>(QString::fromLatin1(name));
}

void click(const Generator& g, const char* name) {
    QTest::mouseClick(button(g, name), Qt::LeftButton);
}

// A left press where the user would make it: at `point` of `part`, given to
// the window, which hands it to whatever widget lies under that point.
void press(const Generator& g, QWidget* part, QPoint point,
           Qt::MouseButton which = Qt::LeftButton) {
    const QPoint at = part->mapTo(g.app.root, point);
    QTest::mousePress(g.app.root->windowHandle(), which, {}, at);
    QTest::mouseRelease(g.app.root->windowHandle(), which, {}, at);
}

QScrollArea* picker_canvas(const Generator& g) {
    return g.app.root->findChild<QWidget*>(QStringLiteral("picker"))->findChild<QScrollArea*>();
}

// Scrolls the picker to the card, as a user would, and presses on it.
// Returns false, pressing nothing, when there is no such card; the caller verifies it.
[[nodiscard]] bool press_card(const Generator& g, const QString& id) {
    QFrame* card = card_of(g, id);
    if (!card) return false;
    picker_canvas(g)->ensureWidgetVisible(card, 0, 0);
    settle(g.app.root);
    press(g, card, {1, 1}); // just inside the border
    settle(g.app.root);
    return true;
}

// Replaces the field's text as a user would: typed, or pasted where it
// holds characters that no key types.
void set_field(const Generator& g, const char* name, const QString& text) {
    QLineEdit* input = g.fields.at(name);
    const bool typeable = std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() < 0x7F;
    });
    if (!typeable) {
        paste_into(g, name, text);
        return;
    }
    input->selectAll();
    QTest::keyClick(input, Qt::Key_Delete);
    QTest::keyClicks(input, text);
}

QString status(const Generator& g) {
    return g.app.status->text();
}
QColor status_colour(const Generator& g) {
    return text_colour(g.app.status);
}

// Whether the widget is there and in view.
bool showing(const QWidget* widget) {
    return widget && widget->isVisible();
}

// The inputs the parameter pane shows, top to bottom.
QList<QLineEdit*> shown_inputs(const Generator& g) {
    QList<QLineEdit*> inputs;
    for (QLineEdit* input : g.params->findChildren<QLineEdit*>())
        if (input->isVisible()) inputs.append(input);
    std::sort(inputs.begin(), inputs.end(),
              [](const QWidget* a, const QWidget* b) { return a->y() < b->y(); });
    return inputs;
}

// The generated script of the current task, as the output box shows it.
QString shown(const Generator& g) {
    return g.out->toPlainText();
}

const QString TOO_LONG =
    QStringLiteral("That is too long for one field (at most 32,767 characters).");

// The horizontal scroll bar below the output box's text.
QScrollBar* sideways_bar(const Generator& g) {
    for (auto* bar : g.app.root->findChild<QWidget*>(QStringLiteral("output_box"))
                         ->findChildren<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly))
        if (bar->orientation() == Qt::Horizontal) return bar;
    return nullptr;
}

// The widest line of the output box, by the width its font gives it.
int widest_line(const Generator& g) {
    const QFontMetrics metrics(g.out->font());
    const QStringList lines = shown(g).split(QLatin1Char('\n'));
    const auto width = [&metrics](const QString& line) { return metrics.horizontalAdvance(line); };
    return static_cast<int>(std::max_element(lines.begin(), lines.end(),
                                             [&width](const QString& a, const QString& b) {
                                                 return width(a) < width(b);
                                             }) -
                            lines.begin());
}

#if defined(__SANITIZE_ADDRESS__)
#define TV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TV_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(__linux__) && !defined(TV_ADDRESS_SANITIZER)
// Limits the address space of this process to what it uses now and
// `headroom` bytes more, so that a build whose size runs away fails with
// bad_alloc instead of taking the machine's memory. Only on Linux, where the
// size in use can be read, and not under AddressSanitizer, which reserves
// far more address space than it uses.
class AddressSpaceCap {
  public:
    explicit AddressSpaceCap(rlim_t headroom) {
        std::ifstream statm("/proc/self/statm");
        unsigned long pages = 0;
        if (!(statm >> pages) || getrlimit(RLIMIT_AS, &old_) != 0) return;
        rlimit capped = old_;
        capped.rlim_cur = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + headroom;
        on_ = setrlimit(RLIMIT_AS, &capped) == 0;
    }
    ~AddressSpaceCap() {
        if (on_) setrlimit(RLIMIT_AS, &old_);
    }
    AddressSpaceCap(const AddressSpaceCap&) = delete;
    AddressSpaceCap& operator=(const AddressSpaceCap&) = delete;
    bool on() const { return on_; }

  private:
    rlimit old_{};
    bool on_ = false;
};
#define TV_ADDRESS_SPACE_CAP 1

// `unit` repeated as often as it fits whole in `length` characters.
QString repeated_within(const QString& unit, qsizetype length) {
    return unit.repeated(length / unit.size());
}
#endif

// --- the keyboard and screen readers -------------------------------------------

using shared_test::accessible;
using shared_test::ScreenReader;

// A freshly opened window that has the keyboard, as a user's would.
std::unique_ptr<Generator> open_active_window() {
    auto generator = open_window();
    if (!generator) return nullptr;
    generator->app.root->activateWindow();
    if (!QTest::qWaitForWindowActive(generator->app.root)) return nullptr;
    settle(generator->app.root);
    return generator;
}

// A key pressed and released on the keyboard: the window hands it to
// whatever has the focus.
void key(const Generator& g, Qt::Key which, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(g.app.root->windowHandle(), which, modifiers);
    settle(g.app.root);
}

QWidget* focused() {
    return QApplication::focusWidget();
}

int index_of(const QString& id) {
    for (std::size_t i = 0; i < CATALOGUE.size(); ++i)
        if (id == QString::fromStdString(CATALOGUE[i].id)) return static_cast<int>(i);
    return -1;
}

// From a focused card, moves the focus to the card of `id` with the arrow keys.
void arrow_to(const Generator& g, const QString& id) {
    key(g, Qt::Key_Home);
    for (int i = 0; i < index_of(id); ++i)
        key(g, Qt::Key_Down);
}

tvbase::ui::FocusRing* ring(const Generator& g) {
    return g.app.root->findChild<tvbase::ui::FocusRing*>();
}

// Whether the whole widget shows inside the scrolling views around it.
bool wholly_visible(QWidget* widget) {
    return widget->visibleRegion().boundingRect() == widget->rect();
}

// The contrast ratio of two colours (WCAG 2 relative luminance).
double contrast(const QColor& one, const QColor& other) {
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double a = luminance(one) + 0.05;
    const double b = luminance(other) + 0.05;
    return a > b ? a / b : b / a;
}

// The widget that has the focus after each Tab from the card that has it,
// until the focus comes back to that card.
QList<QWidget*> tab_round(const Generator& g, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* start = focused();
    QList<QWidget*> stops{start};
    for (int guard = 0; guard < 30; ++guard) {
        key(g, Qt::Key_Tab, modifiers);
        if (focused() == start) break;
        stops.append(focused());
    }
    return stops;
}

// The widgets of one window that are painted while it exists.
class PaintLog : public QObject {
  public:
    explicit PaintLog(const QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~PaintLog() override { qApp->removeEventFilter(this); }
    PaintLog(const PaintLog&) = delete;
    PaintLog& operator=(const PaintLog&) = delete;

    bool painted(const QWidget* widget) const { return painted_.contains(widget); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            const auto* widget = static_cast<QWidget*>(watched);
            if (widget->window() == window_) painted_.insert(widget);
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    const QWidget* window_;
    QSet<const QWidget*> painted_;
};

// What a screen reader reads out of a pane, child by child.
QStringList heard_in(QWidget* pane) {
    QAccessibleInterface* read = accessible(pane);
    QStringList names;
    for (int i = 0; i < read->childCount(); ++i)
        names.append(read->child(i)->text(QAccessible::Name));
    return names;
}

QString name_of(const QWidget* widget) {
    return widget ? widget->objectName() : QStringLiteral("(nothing)");
}

QStringList names_of(const QList<QWidget*>& widgets) {
    QStringList names;
    for (const QWidget* widget : widgets)
        names.append(name_of(widget));
    return names;
}

// A translation of the window's texts that puts each in brackets, and
// leaves every other text as it is.
class Bracketing : public QTranslator {
  public:
    QString translate(const char* context, const char* source, const char* = nullptr,
                      int = -1) const override {
        if (qstrcmp(context, "Generator") != 0) return {};
        return QLatin1Char('[') + QString::fromUtf8(source) + QLatin1Char(']');
    }
    bool isEmpty() const override { return false; }
};

} // namespace

class GeneratorTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        QGuiApplication::clipboard()->setText(QStringLiteral("left over"));
        ui::dialog_seam::set_next_save_answer(std::nullopt);
    }

    void opens_on_the_first_task() {
        auto g = open_window();
        QVERIFY(g);
        QVERIFY(g->current);
        QCOMPARE(g->current->id, std::string("disable-inactive-users"));
        QCOMPARE(detail_line(*g, "task_heading")->text(),
                 QStringLiteral("Disable inactive AD users"));
        QCOMPARE(detail_line(*g, "task_why")->text(),
                 QStringLiteral("Finds accounts that have not signed in for a given number of "
                                "days and disables them. Dormant accounts are the ones nobody "
                                "notices being used."));
        QCOMPARE(detail_line(*g, "task_needs")->text(),
                 QStringLiteral("Requires: ActiveDirectory module, rights to disable users"));
        QLabel* heading = detail_line(*g, "task_heading");
        QCOMPARE(heading->font().pointSize(), 12);
        QVERIFY(heading->font().bold());
        QCOMPARE(text_colour(heading), colour(theme::INK));
        QCOMPARE(text_colour(detail_line(*g, "task_why")), colour(theme::INK_2));
        QCOMPARE(text_colour(detail_line(*g, "task_needs")), colour(theme::INK_3));
        QLabel* warning = detail_line(*g, "task_warning");
        QVERIFY(warning && warning->isVisible());
        QCOMPARE(warning->text(), WARNING);
        QCOMPARE(text_colour(warning), colour(theme::AMBER));

        QCOMPARE(g->fields.size(), std::size_t(2));
        QCOMPARE(g->fields.at("days")->text(), QStringLiteral("90"));
        QCOMPARE(g->fields.at("ou")->text(), QStringLiteral("OU=Staff,DC=example,DC=com"));
        // Declaration order: days above ou.
        QVERIFY(g->fields.at("days")->y() < g->fields.at("ou")->y());

        QVERIFY(shown(*g).isEmpty());
        QCOMPARE(status(*g), OPENING);
        QCOMPARE(status_colour(*g), colour(theme::INK_3));
    }

    void lays_out_the_window() {
        auto g = open_window();
        QVERIFY(g);
        QWidget* root = g->app.root;
        QCOMPARE(root->windowTitle(), QStringLiteral("Tarnvale PowerShell Generator"));
        QCOMPARE(root->size(), QSize(1120, 800));
        QLabel* badge = g->app.head_right->findChild<QLabel*>();
        QVERIFY(badge);
        QCOMPARE(badge->text(), QStringLiteral("Offline \u00B7 generation only"));
        QCOMPARE(text_colour(badge), colour(theme::GOOD));

        auto* picker = root->findChild<QWidget*>(QStringLiteral("picker_column"));
        auto* tasks = root->findChild<QWidget*>(QStringLiteral("task_column"));
        QCOMPARE(picker->width(), 330);
        QCOMPARE(tasks->x() - (picker->x() + picker->width()), 16);
        QCOMPARE(tasks->x() + tasks->width(), g->app.body->width());
        auto* caption = root->findChild<QLabel*>(QStringLiteral("picker_caption"));
        QCOMPARE(caption->text(), QStringLiteral("Choose a task"));

        QPushButton* generate = button(*g, "generate");
        QPushButton* copy = button(*g, "copy");
        QPushButton* save = button(*g, "save");
        QCOMPARE(generate->text(), QStringLiteral("Generate"));
        QCOMPARE(copy->text(), QStringLiteral("Copy"));
        QCOMPARE(save->text(), QStringLiteral("Save as .ps1"));
        QCOMPARE(copy->x() - (generate->x() + generate->width()), 8);
        QCOMPARE(save->x() - (copy->x() + copy->width()), 8);

        auto* actions = root->findChild<QWidget*>(QStringLiteral("actions"));
        auto* output = root->findChild<QWidget*>(QStringLiteral("output_box"));
        QCOMPARE(g->params->y() - (g->detail->y() + g->detail->height()), 8);
        QCOMPARE(actions->y() - (g->params->y() + g->params->height()), 10);
        QCOMPARE(output->y() - (actions->y() + actions->height()), 10);
        QCOMPARE(output->width(), tasks->width());
        QCOMPARE(output->y() + output->height(), tasks->height());
        QCOMPARE(g->out->lineWrapMode(), QPlainTextEdit::NoWrap);
    }

    void the_picker_lists_the_catalogue() {
        auto g = open_window();
        QVERIFY(g);
        const auto cards = g->app.root->findChildren<QFrame*>(QStringLiteral("picker_card"));
        QCOMPARE(cards.size(), qsizetype(CATALOGUE.size()));
        int changing = 0;
        int previous_y = -1;
        for (const ManifestEntry& task : CATALOGUE) {
            QFrame* card = card_of(*g, QString::fromStdString(task.id));
            QVERIFY2(card, task.id.c_str());
            QVERIFY2(card->y() > previous_y, "cards follow the catalogue's order");
            previous_y = card->y();
            QCOMPARE(card->cursor().shape(), Qt::PointingHandCursor);
            auto* name = card->findChild<QLabel*>(QStringLiteral("picker_card_name"));
            auto* tag = card->findChild<QLabel*>(QStringLiteral("picker_card_tag"));
            QCOMPARE(name->text(), QString::fromStdString(task.name));
            QCOMPARE(text_colour(name), colour(theme::INK));
            QCOMPARE(tag->text(), task.destructive ? QStringLiteral("CHANGES THINGS")
                                                   : QStringLiteral("READS ONLY"));
            QCOMPARE(text_colour(tag), colour(task.destructive ? theme::AMBER : theme::GOOD));
            if (tag->text() == QStringLiteral("CHANGES THINGS")) ++changing;
        }
        QCOMPARE(changing, std::count_if(CATALOGUE.begin(), CATALOGUE.end(),
                                         [](const ManifestEntry& t) { return t.destructive; }));
    }

    void a_long_name_wraps_inside_its_card() {
        auto g = open_window();
        QVERIFY(g);
        // Whether a catalogue name is wider than a card depends on the face
        // found; one more card with a name too long for any face makes sure
        // that a wrapped name is among those checked.
        tvbase::psgen::TemplateSummary long_one = g->templates.front();
        long_one.name =
            "Find and disable the stale computer accounts of every domain in the forest";
        QWidget* list = card_of(*g, QString::fromStdString(long_one.id))->parentWidget();
        g->_template_button(list, long_one);
        settle(g->app.root);
        const auto names = g->app.root->findChildren<QLabel*>(QStringLiteral("picker_card_name"));
        QCOMPARE(names.size(), static_cast<qsizetype>(g->templates.size()) + 1);
        int wrapped = 0;
        for (QLabel* name : names) {
            QVERIFY(name->wordWrap());
            QVERIFY(name->width() <= 270);
            // Every wrapped line is shown in full, none clipped by the card.
            const QRect needed = name->fontMetrics().boundingRect(
                QRect(0, 0, 270, 1000), Qt::TextWordWrap | Qt::AlignLeft, name->text());
            QVERIFY2(name->height() >= needed.height(), qPrintable(name->text()));
            if (name->fontMetrics().horizontalAdvance(name->text()) > 270) ++wrapped;
        }
        QVERIFY(wrapped > 0);
    }

    void the_last_card_can_be_scrolled_into_view() {
        auto g = open_window();
        QVERIFY(g);
        g->app.root->resize(880, 600);
        settle(g->app.root);
        // The picker's own scrollbar, beside the canvas, dragged to its end.
        QScrollBar* bar = g->app.root->findChild<QWidget*>(QStringLiteral("picker"))
                              ->findChild<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(bar);
        bar->setValue(bar->maximum());
        settle(g->app.root);
        QFrame* last = card_of(*g, QStringLiteral("empty-groups"));
        QCOMPARE(last->visibleRegion().boundingRect().height(), last->height());
        press(*g, last, {1, 1});
        QCOMPARE(g->current->id, std::string("empty-groups"));
    }

    void a_press_on_any_part_of_a_card_selects_it_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("part");
        QTest::newRow("border") << "mailbox-permissions"
                                << "picker_card";
        QTest::newRow("inner box") << "stale-computers"
                                   << "picker_card_inner";
        QTest::newRow("name") << "large-mailboxes"
                              << "picker_card_name";
        QTest::newRow("tag") << "password-never-expires"
                             << "picker_card_tag";
    }

    void a_press_on_any_part_of_a_card_selects_it() {
        QFETCH(QString, id);
        QFETCH(QString, part);
        auto g = open_window();
        QVERIFY(g);
        QFrame* card = card_of(*g, id);
        QWidget* target = card->objectName() == part ? card : card->findChild<QWidget*>(part);
        QVERIFY(target);
        // A point of that part that no other part covers.
        const QPoint point = part == QStringLiteral("picker_card_inner") ? QPoint(3, 3)
                             : part == QStringLiteral("picker_card")     ? QPoint(0, 0)
                                                                         : target->rect().center();
        QCOMPARE(g->app.root->childAt(target->mapTo(g->app.root, point)), target);

        press(*g, target, point);
        QCOMPARE(g->current->id, id.toStdString());
        QCOMPARE(detail_line(*g, "task_heading")->text(),
                 card->findChild<QLabel*>(QStringLiteral("picker_card_name"))->text());
    }

    void only_the_left_button_selects() {
        auto g = open_window();
        QVERIFY(g);
        QFrame* card = card_of(*g, QStringLiteral("export-users"));
        press(*g, card, {1, 1}, Qt::RightButton);
        QCOMPARE(g->current->id, std::string("disable-inactive-users"));
    }

    // A task without parameters and without the warning shows neither, and
    // neither is there for the keyboard or a screen reader: no field is in
    // view, none is a Tab stop, the panes read out nothing more.
    void a_read_only_task_has_no_fields_and_no_warning() {
        ScreenReader reader;
        auto g = open_active_window();
        QVERIFY(g);
        QVERIFY(press_card(*g, QStringLiteral("password-never-expires")));
        QCOMPARE(detail_line(*g, "task_heading")->text(),
                 QStringLiteral("Accounts whose password never expires"));
        QVERIFY(!showing(detail_line(*g, "task_warning")));
        QLabel* needs = detail_line(*g, "task_needs");
        QCOMPARE(g->detail->height(), needs->geometry().bottom() + 1); // no room kept for it
        QCOMPARE(heard_in(g->detail),
                 (QStringList{detail_line(*g, "task_heading")->text(),
                              detail_line(*g, "task_why")->text(), needs->text()}));
        QVERIFY(g->fields.empty());
        QVERIFY(shown_inputs(*g).isEmpty());
        QCOMPARE(heard_in(g->params), QStringList{});
        const QStringList stops = names_of(tab_round(*g));
        QCOMPARE(stops.mid(0, 2), (QStringList{"picker_card", "generate"}));
    }

    void selecting_refills_the_fields_and_empties_the_output_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("the same card") << "disable-inactive-users"
                                       << QStringList{"Inactive for at least (days)",
                                                      "Search under OU (blank for whole domain)"}
                                       << QStringList{"90", "OU=Staff,DC=example,DC=com"};
        QTest::newRow("another card")
            << "stale-computers" << QStringList{"No contact for (days)"} << QStringList{"180"};
    }

    // What the user typed is gone: each field the task has shows its
    // example, undo included, captioned and named as the task says, and no
    // other field is seen, heard or reached by Tab.
    void selecting_refills_the_fields_and_empties_the_output() {
        QFETCH(QString, id);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, values);
        ScreenReader reader;
        auto g = open_active_window();
        QVERIFY(g);
        set_field(*g, "days", QStringLiteral("30"));
        click(*g, "generate");
        QVERIFY(!shown(*g).isEmpty());
        const QString generated = status(*g);

        QVERIFY(press_card(*g, id));
        QCOMPARE(g->current->id, id.toStdString());
        QVERIFY(shown(*g).isEmpty());
        const QList<QLineEdit*> inputs = shown_inputs(*g);
        QStringList seen_values;
        QStringList heard_captions;
        QStringList heard_pane;
        for (QLineEdit* input : inputs) {
            seen_values.append(input->text());
            heard_captions.append(accessible(input)->text(QAccessible::Name));
        }
        for (const QString& caption : captions)
            heard_pane << caption << caption; // the caption, then its input
        QCOMPARE(seen_values, values);
        QCOMPARE(heard_captions, captions);
        QCOMPARE(heard_in(g->params), heard_pane);
        QCOMPARE(g->fields.size(), std::size_t(captions.size()));
        QCOMPARE(g->fields.at("days"), inputs.front());

        const QList<QWidget*> stops = tab_round(*g);
        QCOMPARE(stops.mid(1, inputs.size()), (QList<QWidget*>(inputs.begin(), inputs.end())));
        QCOMPARE(name_of(stops.at(inputs.size() + 1)), QStringLiteral("generate"));
        QLineEdit* days = g->fields.at("days");
        days->setFocus();
        QTest::keyClick(days, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(days->text(), values.front());

        QCOMPARE(status(*g), generated);
        QCOMPARE(status_colour(*g), colour(theme::GOOD));
    }

    // A screen reader that knows the panes is told when the lines and
    // fields they show change, and not when only their texts do.
    void a_screen_reader_hears_when_the_panes_change() {
        ScreenReader reader;
        auto g = open_active_window();
        QVERIFY(g);
        // From the first task (the warning, two fields): each press, and
        // whether the detail and the parameter pane then show other widgets.
        const struct {
            const char* id;
            bool detail_changes;
            bool params_change;
        } presses[] = {
            {"password-never-expires", true, true}, // no warning, no fields
            {"stale-computers", true, true},        // the warning, one field
            {"force-password-change", false, false},
            {"force-password-change", false, false},
        };
        for (const auto& step : presses) {
            ScreenReader::events().clear();
            QVERIFY(press_card(*g, QString::fromLatin1(step.id)));
            QCOMPARE(ScreenReader::of(g->detail, QAccessible::ObjectReorder).size(),
                     step.detail_changes ? 1 : 0);
            QCOMPARE(ScreenReader::of(g->params, QAccessible::ObjectReorder).size(),
                     step.params_change ? 1 : 0);
        }
    }

    // A press on a card and then on Generate paints what changed: the
    // task's lines and fields, the script, the status line. What stays as
    // it was and where it was, the picker, the buttons and the link, is not
    // painted again.
    void a_press_repaints_only_what_changed() {
        auto g = open_window();
        QVERIFY(g);
        // Like the first task, it has two fields and the warning, so nothing
        // below the fields moves.
        const auto& task = g->templates.at(
            static_cast<std::size_t>(index_of(QStringLiteral("remove-from-all-groups"))));
        QCOMPARE(task.params.size(), g->current->params.size());
        QCOMPARE(task.destructive, g->current->destructive);
        const PaintLog log(g->app.root);
        g->select(task);
        g->generate();
        QTRY_VERIFY(log.painted(g->out->viewport()));
        QVERIFY(log.painted(g->app.status));
        QVERIFY(log.painted(detail_line(*g, "task_heading")));
        QList<QWidget*> unchanged{button(*g, "generate"), button(*g, "copy"), button(*g, "save"),
                                  g->app.link, picker_canvas(*g)->viewport()};
        unchanged += picker_canvas(*g)->widget()->findChildren<QWidget*>();
        for (const QWidget* widget : unchanged)
            QVERIFY2(!log.painted(widget), qPrintable(name_of(widget)));
    }

    void a_failed_generate_message_outlasts_a_selection() {
        auto g = open_window();
        QVERIFY(g);
        set_field(*g, "days", QString());
        click(*g, "generate");
        QVERIFY(press_card(*g, QStringLiteral("export-users")));
        QCOMPARE(status(*g), QStringLiteral("Fill in: Inactive for at least (days)"));
        QCOMPARE(status_colour(*g), colour(theme::BAD));
    }

    void generate_reports_the_line_count_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("lines");
        for (const ManifestEntry& expected : CATALOGUE)
            QTest::newRow(expected.id.c_str())
                << QString::fromStdString(expected.id) << static_cast<int>(expected.line_feeds);
    }

    void generate_reports_the_line_count() {
        QFETCH(QString, id);
        QFETCH(int, lines);
        auto g = open_window();
        QVERIFY(g);
        QVERIFY(press_card(*g, id));
        click(*g, "generate");
        QCOMPARE(status(*g),
                 QStringLiteral("Generated %1 lines. Read it before you run it.").arg(lines));
        QCOMPARE(status_colour(*g), colour(theme::GOOD));
        const QStringList script = shown(*g).split(QLatin1Char('\n'));
        QCOMPARE(script.first(), QStringLiteral("<#"));
        QCOMPARE(script.at(1), QStringLiteral("    ") + g->current->name.c_str());
        QCOMPARE(shown(*g).count(QLatin1Char('\n')), lines);
    }

    void the_ou_may_be_left_blank() {
        auto g = open_window();
        QVERIFY(g);
        set_field(*g, "ou", QString());
        click(*g, "generate");
        QCOMPARE(status(*g), QStringLiteral("Generated 35 lines. Read it before you run it."));
        QVERIFY(shown(*g).contains(QStringLiteral("$SearchBase = \"\"\n")));
    }

    void a_blank_required_field_keeps_the_earlier_script_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("blank");
        QTest::addColumn<QString>("message");
        QTest::newRow("days cleared") << "disable-inactive-users" << QStringList{"days"}
                                      << "Fill in: Inactive for at least (days)";
        QTest::newRow("days only spaces") << "disable-inactive-users" << QStringList{"days:   "}
                                          << "Fill in: Inactive for at least (days)";
        QTest::newRow("both of remove-from-all-groups")
            << "remove-from-all-groups" << QStringList{"user", "path"}
            << "Fill in: Username (sAMAccountName), Evidence CSV";
        QTest::newRow("both of find-files") << "find-files" << QStringList{"path", "ext"}
                                            << "Fill in: Search under, Extensions, comma separated";
        QTest::newRow("days not a whole number")
            << "disable-inactive-users" << QStringList{"days:120 days"}
            << "Enter a whole number from 1 to 99999: Inactive for at least (days)";
    }

    void a_blank_required_field_keeps_the_earlier_script() {
        QFETCH(QString, id);
        QFETCH(QStringList, blank);
        QFETCH(QString, message);
        auto g = open_window();
        QVERIFY(g);
        QVERIFY(press_card(*g, id));
        click(*g, "generate");
        const QString before = shown(*g);
        QVERIFY(!before.isEmpty());

        for (const QString& entry : blank) {
            const QString name = entry.section(QLatin1Char(':'), 0, 0);
            set_field(*g, name.toUtf8().constData(), entry.section(QLatin1Char(':'), 1));
        }
        click(*g, "generate");
        QCOMPARE(status(*g), message);
        QCOMPARE(status_colour(*g), colour(theme::BAD));
        QCOMPARE(shown(*g), before);
    }

    void copy_and_save_need_a_script_data() {
        QTest::addColumn<bool>("after_selecting");
        QTest::newRow("right after start-up") << false;
        QTest::newRow("after selecting another task") << true;
    }

    void copy_and_save_need_a_script() {
        QFETCH(bool, after_selecting);
        QTemporaryDir dir;
        auto g = open_window();
        QVERIFY(g);
        if (after_selecting) {
            click(*g, "generate");
            QVERIFY(press_card(*g, QStringLiteral("export-users")));
        }
        const QString path = dir.filePath(QStringLiteral("early.ps1"));
        ui::dialog_seam::set_next_save_answer(path);

        click(*g, "copy");
        QCOMPARE(status(*g), GENERATE_FIRST);
        QCOMPARE(status_colour(*g), colour(theme::AMBER));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("left over"));

        g->app.say(QString());
        click(*g, "save");
        QCOMPARE(status(*g), GENERATE_FIRST);
        QCOMPARE(status_colour(*g), colour(theme::AMBER));
        QVERIFY(!QFile::exists(path));

        // The dialog was never asked: its answer is still waiting for the
        // first save that has a script.
        click(*g, "generate");
        click(*g, "save");
        QCOMPARE(status(*g), QStringLiteral("Saved ") + shown(path));
#ifdef Q_OS_WIN
        // Paths read as Windows writes them.
        QVERIFY(status(*g).contains(QLatin1Char('\\')));
        QVERIFY(!status(*g).contains(QLatin1Char('/')));
#endif
        QVERIFY(QFile::exists(path));
    }

    void copy_puts_the_whole_script_on_the_clipboard() {
        auto g = open_window();
        QVERIFY(g);
        click(*g, "generate");
        QTextCursor part = g->out->textCursor();
        part.setPosition(3);
        part.setPosition(12, QTextCursor::KeepAnchor);
        g->out->setTextCursor(part);

        click(*g, "copy");
        QCOMPARE(status(*g), QStringLiteral("Copied to the clipboard."));
        QCOMPARE(status_colour(*g), colour(theme::GOOD));
        const QString copied = QGuiApplication::clipboard()->text();
        QVERIFY(copied.startsWith(QStringLiteral("<#\n    Disable inactive AD users\n")));
        QVERIFY(!copied.endsWith(QLatin1Char('\n')));
        QCOMPARE(copied.count(QLatin1Char('\n')), 34);
        QCOMPARE(copied + QLatin1Char('\n'), shown(*g));
    }

    void the_output_box_is_read_only_but_selectable() {
        auto g = open_window();
        QVERIFY(g);
        click(*g, "generate");
        const QString script = shown(*g);
        QVERIFY(g->out->isReadOnly());
        QVERIFY(g->out->isEnabled());
        g->out->setFocus();
        QTest::keyClicks(g->out, QStringLiteral("typed"));
        QTest::keyClick(g->out, Qt::Key_Backspace);
        QCOMPARE(shown(*g), script);

        // The platform's copy keys copy the selection.
        QTest::keyClick(g->out, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(g->out, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(g->out, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(g->out, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("<#"));

        // Read-only does not dim it.
        g->out->ensurePolished();
        QCOMPARE(g->out->palette().color(QPalette::Text), colour(theme::INK_2));
        QCOMPARE(g->out->palette().color(QPalette::Base), colour(theme::CARD_2));
        // At the right end of the first line, "<#": no text there.
        const QImage image = g->out->viewport()->grab().toImage();
        QCOMPARE(QColor(image.pixel(image.width() - 2, 2)), colour(theme::CARD_2));
    }

    void save_writes_the_script_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("written");
        QTest::newRow("ends in .ps1") << "tidy.ps1"
                                      << "tidy.ps1";
        QTest::newRow("ends in .PS1") << "LOUD.PS1"
                                      << "LOUD.PS1";
        QTest::newRow("ends in .txt") << "notes.txt"
                                      << "notes.txt.ps1";
        QTest::newRow("typed without extension") << "bare"
                                                 << "bare.ps1";
    }

    void save_writes_the_script() {
        QFETCH(QString, answer);
        QFETCH(QString, written);
        QTemporaryDir dir;
        auto g = open_window();
        QVERIFY(g);
        click(*g, "generate");
        ui::dialog_seam::set_next_save_answer(dir.filePath(answer));
        click(*g, "save");

        const ui::dialog_seam::SaveRequest asked = ui::dialog_seam::last_save_request();
        QCOMPARE(asked.default_name, QStringLiteral("disable-inactive-users.ps1"));
        QCOMPARE(asked.default_suffix, QStringLiteral("ps1"));
        QCOMPARE(asked.filters.value(0), QStringLiteral("PowerShell file (*.ps1)"));

        const QString path = dir.filePath(written);
        QCOMPARE(status(*g), QStringLiteral("Saved ") + shown(path));
        QCOMPARE(status_colour(*g), colour(theme::GOOD));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{written});

        const QByteArray bytes = read_bytes(path);
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF<#\r\n"));
        QCOMPARE(bytes.back(), '}'); // the body's last line, with no line break after it
        QCOMPARE(bytes.count("\r\n"), 34);
        QCOMPARE(bytes.count('\n'), 34);
        QCOMPARE(bytes.count('\r'), 34);
        QByteArray text = bytes.mid(3);
        text.replace("\r\n", "\n");
        QCOMPARE(QString::fromUtf8(text) + QLatin1Char('\n'), shown(*g));
    }

    void a_cancelled_save_says_nothing() {
        auto g = open_window();
        QVERIFY(g);
        click(*g, "generate");
        const QString generated = status(*g);
        ui::dialog_seam::set_next_save_answer(std::nullopt);
        click(*g, "save");
        QCOMPARE(status(*g), generated);
        QCOMPARE(status_colour(*g), colour(theme::GOOD));
    }

    void a_failed_save_keeps_what_was_there_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<bool>("earlier_file");
        QTest::addColumn<int>("reason");
        QTest::addColumn<int>("size_cap");
        QTest::newRow("missing directory")
            << "missing/x.ps1"
            << "" << false << int(std::errc::no_such_file_or_directory) << 0;
        QTest::newRow("directory at the path")
            << "x.ps1"
            << "x.ps1/keep" << false << int(std::errc::is_a_directory) << 0;
#ifndef _WIN32
        QTest::newRow("disk full part-way") << "x.ps1"
                                            << "" << true << int(std::errc::file_too_large) << 256;
#endif
    }

    void a_failed_save_keeps_what_was_there() {
        QFETCH(QString, target);
        QFETCH(QString, directory);
        QFETCH(bool, earlier_file);
        QFETCH(int, reason);
        QFETCH(int, size_cap);
        QTemporaryDir dir;
        const QString path = dir.filePath(target);
        if (!directory.isEmpty()) QVERIFY(QDir(dir.path()).mkpath(directory));
        if (earlier_file) QVERIFY(write_bytes(path, "earlier"));

        auto g = open_window();
        QVERIFY(g);
        click(*g, "generate");
        const QString script = shown(*g);
        ui::dialog_seam::set_next_save_answer(path);
        {
#ifndef _WIN32
            std::optional<FileSizeCap> cap;
            if (size_cap > 0) cap.emplace(static_cast<rlim_t>(size_cap));
#else
            QCOMPARE(size_cap, 0);
#endif
            click(*g, "save");
        }

        const QString why =
            QString::fromStdString(std::make_error_code(std::errc(reason)).message());
        QCOMPARE(status(*g), QStringLiteral("Could not save %1: %2").arg(shown(path), why));
        QCOMPARE(status_colour(*g), colour(theme::BAD));
        if (earlier_file)
            QCOMPARE(read_bytes(path), QByteArray("earlier"));
        else
            QVERIFY(!QFileInfo(path).isFile());
        QVERIFY(!QFileInfo(path + QStringLiteral(".tmp")).isFile());
        QVERIFY(temporaries(dir.path()).isEmpty());
        if (!directory.isEmpty()) QVERIFY(QFileInfo(dir.filePath(directory)).isDir());

        // The window carries on: the script is still shown and saves elsewhere.
        QCOMPARE(shown(*g), script);
        const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.ps1"));
        ui::dialog_seam::set_next_save_answer(elsewhere);
        click(*g, "save");
        QCOMPARE(status(*g), QStringLiteral("Saved ") + shown(elsewhere));
        QVERIFY(QFile::exists(elsewhere));
    }

    void copy_and_save_give_the_generated_script() {
        QTemporaryDir dir;
        auto g = open_window();
        QVERIFY(g);
        click(*g, "generate");
        set_field(*g, "days", QStringLiteral("7"));

        click(*g, "copy");
        const QString copied = QGuiApplication::clipboard()->text();
        QVERIFY(copied.contains(QStringLiteral("\n$Days = 90\n")));
        QVERIFY(!copied.contains(QStringLiteral("$Days = 7")));

        const QString path = dir.filePath(QStringLiteral("kept.ps1"));
        ui::dialog_seam::set_next_save_answer(path);
        click(*g, "save");
        const QByteArray bytes = read_bytes(path);
        QVERIFY(bytes.contains("\r\n$Days = 90\r\n"));
        QVERIFY(!bytes.contains("$Days = 7"));
    }

    void copy_and_save_hold_exactly_the_built_script_data() {
        QTest::addColumn<QString>("ou");
        QTest::newRow("no-break space") << QStringLiteral("OU=Left\u00A0Right,DC=example");
        QTest::newRow("tab and letters outside ASCII")
            << QStringLiteral("OU=J\u00F6rg\tO\u2019Brien,DC=\u4F8B");
        QTest::newRow("32,767 characters") << QString(32'767, QLatin1Char('x'));
        QTest::newRow("32,767 characters, odd ones among them")
            << QString(16'000, QLatin1Char('x')) + QStringLiteral("\u00A0\t\u00E9") +
                   QString(16'764, QLatin1Char('y'));
    }

    void copy_and_save_hold_exactly_the_built_script() {
        QFETCH(QString, ou);
        QTemporaryDir dir;
        auto g = open_window();
        QVERIFY(g);
        paste_into(*g, "ou", ou);
        QCOMPARE(g->fields.at("ou")->text(), ou);
        click(*g, "generate");
        const std::string built = tvbase::psgen::build("disable-inactive-users",
                                                       {{"days", "90"}, {"ou", ou.toStdString()}});

        click(*g, "copy");
        QCOMPARE(status(*g), QStringLiteral("Copied to the clipboard."));
        QCOMPARE(QGuiApplication::clipboard()->text().toStdString(),
                 std::string(tvbase::psgen::trim_space(built)));

        const QString path = dir.filePath(QStringLiteral("odd.ps1"));
        ui::dialog_seam::set_next_save_answer(path);
        click(*g, "save");
        QCOMPARE(status(*g), QStringLiteral("Saved ") + shown(path));
        QCOMPARE(read_bytes(path).toStdString(), tvbase::psgen::ps1_file_bytes(built));
    }

    void a_save_leaves_alone_what_stands_at_the_old_temporary_name() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.ps1"));
        QVERIFY(write_bytes(path, "earlier"));
        QVERIFY(write_bytes(path + QStringLiteral(".tmp"), "the user's own file"));
        auto g = open_window();
        QVERIFY(g);
        click(*g, "generate");
        ui::dialog_seam::set_next_save_answer(path);
        click(*g, "save");
        QCOMPARE(status(*g), QStringLiteral("Saved ") + shown(path));
        QVERIFY(read_bytes(path).startsWith("\xEF\xBB\xBF<#"));
        QCOMPARE(read_bytes(path + QStringLiteral(".tmp")), QByteArray("the user's own file"));
        QVERIFY(temporaries(dir.path()).isEmpty());
    }

    void the_description_never_widens_the_window() {
        auto g = open_window();
        QVERIFY(g);
        QWidget* root = g->app.root;
        root->resize(880, 600);
        settle(root);
        for (const ManifestEntry& task : CATALOGUE) {
            QVERIFY(press_card(*g, QString::fromStdString(task.id)));
            QLabel* why = detail_line(*g, "task_why");
            QVERIFY(!why->text().contains(QLatin1Char('\n')));
            QVERIFY(!why->wordWrap());
            QCOMPARE(root->width(), 880);
            QVERIFY(root->minimumSizeHint().width() <= 880);
            QCOMPARE(why->width(), g->detail->width());
            QCOMPARE(why->height(), why->sizeHint().height());
            // Where it is cut, an ellipsis says so; the whole text is the
            // tooltip and what a screen reader reads as its description.
            QCOMPARE(why->toolTip(), why->text());
            QCOMPARE(why->accessibleDescription(), why->text());
            const QString seen = static_cast<ui::EllipsisLabel*>(why)->shown_text();
            const bool cut = why->fontMetrics().horizontalAdvance(why->text()) > why->width();
            QCOMPARE(seen == why->text(), !cut);
            if (cut) {
                QVERIFY(seen.endsWith(QChar(0x2026)));
                QVERIFY(why->text().startsWith(seen.chopped(1)));
            }
        }
        // The description is wider than the pane at this size, so its end is cut off.
        QLabel* why = detail_line(*g, "task_why");
        QVERIFY(why->fontMetrics().horizontalAdvance(why->text()) > why->width());
        QVERIFY(static_cast<ui::EllipsisLabel*>(why)->shown_text().endsWith(QChar(0x2026)));
    }
    // --- limits and failures ---------------------------------------------

    // A field takes at most 32,767 characters: more is refused whole, with
    // a word on the status line, never cut.
    void a_field_refuses_what_would_make_it_too_long_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("pasted"); // over the whole text; typed at its end when empty
        QTest::addColumn<bool>("refused");
        const QString full(32'767, QLatin1Char('o'));
        QTest::newRow("a paste of 32,768 characters")
            << QStringLiteral("OU=Staff") << QString(32'768, QLatin1Char('p')) << true;
        QTest::newRow("a paste of 10 MB")
            << QStringLiteral("OU=Staff") << QString(10'000'000, QLatin1Char('p')) << true;
        QTest::newRow("typing at the limit") << full << QString() << true;
        QTest::newRow("a paste of 32,767 characters")
            << QStringLiteral("OU=Staff") << QString(32'767, QLatin1Char('p')) << false;
    }
    void a_field_refuses_what_would_make_it_too_long() {
        QFETCH(QString, before);
        QFETCH(QString, pasted);
        QFETCH(bool, refused);
        auto g = open_window();
        QVERIFY(g);
        QLineEdit* ou = g->fields.at("ou");
        ou->setText(before);
        if (pasted.isEmpty()) {
            ou->setFocus();
            ou->end(false);
            QTest::keyClicks(ou, QStringLiteral("x"));
        } else {
            paste_into(*g, "ou", pasted);
        }
        QCOMPARE(ou->text(), refused ? before : pasted);
        QCOMPARE(status(*g), refused ? TOO_LONG : OPENING);
        QCOMPARE(status_colour(*g), colour(refused ? theme::BAD : theme::INK_3));
    }

    // Marker text pasted into fields, as much as they take, stays as typed:
    // the script is about the template's size plus the values', under an
    // address space that a script of the values multiplied would burst.
    void the_huge_marker_paste_builds_a_script_of_its_values_size() {
#ifndef TV_ADDRESS_SPACE_CAP
        QSKIP("no address space cap here (Linux only, not under AddressSanitizer)");
#else
        auto g = open_window();
        QVERIFY(g);
        QVERIFY(press_card(*g, QStringLiteral("remove-from-all-groups")));
        click(*g, "generate");
        const qsizetype base = shown(*g).size();
        const QString user = repeated_within(QStringLiteral("<<path>>"), 32'767);
        const QString path =
            repeated_within(QStringLiteral("<<user>>"), 32'760) + QStringLiteral("C:\\evid");
        QCOMPARE(path.size(), 32'767);
        paste_into(*g, "user", user);
        paste_into(*g, "path", path);
        QCOMPARE(g->fields.at("user")->text(), user);
        QCOMPARE(g->fields.at("path")->text(), path);
        {
            const AddressSpaceCap cap(256 * 1024 * 1024);
            QVERIFY(cap.on());
            click(*g, "generate");
        }
        QVERIFY(g->app.root->isVisible());
        QCOMPARE(status(*g), QStringLiteral("Generated %1 lines. Read it before you run it.")
                                 .arg(shown(*g).count(QLatin1Char('\n'))));
        QCOMPARE(status_colour(*g), colour(theme::GOOD));
        const QString script = shown(*g);
        QVERIFY(script.contains(QStringLiteral("\"") + user + QStringLiteral("\"")));
        QVERIFY(script.contains(QStringLiteral("\"") + path + QStringLiteral("\"")));
        // Each marker of the template takes its value once; the values hold
        // nothing that is escaped.
        QVERIFY2(script.size() <= base + 4 * (user.size() + path.size()),
                 qPrintable(QString::number(script.size())));
#endif
    }

    // The window says each kind of refusal in its own words, with the
    // captions of the fields at fault, and puts the focus in the first.
    // What the builder's English message says is not read.
    void every_refusal_is_said_with_the_fields_at_fault_data() {
        QTest::addColumn<int>("problem");
        QTest::addColumn<QStringList>("params");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus"); // empty: the focus stays where it was
        using tvbase::psgen::InputProblem;
        const QString days = QStringLiteral("Inactive for at least (days)");
        const QString ou = QStringLiteral("Search under OU (blank for whole domain)");
        QTest::newRow("no such template")
            << int(InputProblem::no_such_template) << QStringList{"retired-task"}
            << "No such template: retired-task"
            << "";
        QTest::newRow("not UTF-8") << int(InputProblem::not_utf8) << QStringList{"ou"}
                                   << "Not valid UTF-8 text: " + ou << "ou";
        QTest::newRow("blank, two fields") << int(InputProblem::blank) << QStringList{"days", "ou"}
                                           << "Fill in: " + days + ", " + ou << "days";
        QTest::newRow("not a whole number")
            << int(InputProblem::not_whole_number) << QStringList{"days"}
            << "Enter a whole number from 1 to 99999: " + days << "days";
        QTest::newRow("hidden characters")
            << int(InputProblem::hidden_characters) << QStringList{"ou"}
            << "Remove the line breaks and hidden characters from: " + ou << "ou";
        QTest::newRow("too long") << int(InputProblem::too_long) << QStringList{"ou"}
                                  << "Too long for one field (at most 32,767 characters): " + ou
                                  << "ou";
    }
    void every_refusal_is_said_with_the_fields_at_fault() {
        QFETCH(int, problem);
        QFETCH(QStringList, params);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        auto g = open_active_window();
        QVERIFY(g);
        click(*g, "generate");
        const QString before = shown(*g);
        std::vector<std::string> names;
        for (const QString& name : params)
            names.push_back(name.toStdString());
        g->builder = [&](std::string_view, const tvbase::psgen::Values&) -> std::string {
            throw tvbase::psgen::InputError(tvbase::psgen::InputProblem(problem), names,
                                            "an English message the window does not show");
        };
        button(*g, "generate")->setFocus(Qt::TabFocusReason);
        key(*g, Qt::Key_Space);
        QCOMPARE(status(*g), message);
        QCOMPARE(status_colour(*g), colour(theme::BAD));
        QCOMPARE(shown(*g), before);
        QCOMPARE(name_of(focused()),
                 focus.isEmpty() ? QStringLiteral("generate") : QStringLiteral("field_") + focus);
    }

    // Whatever else goes wrong while building, the window says it in words
    // and carries on: the script shown before stays, the next Generate works.
    void every_failure_is_said_in_words_data() {
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("message");
        QTest::newRow("out of memory")
            << 0 << QStringLiteral("There is not enough memory to build this script.");
        QTest::newRow("another exception")
            << 1 << QStringLiteral("The script could not be built: the template store is gone");
        QTest::newRow("something that is no exception")
            << 2 << QStringLiteral("The script could not be built.");
    }
    void every_failure_is_said_in_words() {
        QFETCH(int, failure);
        QFETCH(QString, message);
        auto g = open_window();
        QVERIFY(g);
        click(*g, "generate");
        const QString before = shown(*g);
        const auto real = g->builder;
        g->builder = [failure](std::string_view, const tvbase::psgen::Values&) -> std::string {
            if (failure == 0) throw std::bad_alloc();
            if (failure == 1) throw std::runtime_error("the template store is gone");
            throw 42;
        };
        click(*g, "generate");
        QCOMPARE(status(*g), message);
        QCOMPARE(status_colour(*g), colour(theme::BAD));
        QCOMPARE(shown(*g), before);
        QVERIFY(g->out->isReadOnly());
        g->builder = real;
        set_field(*g, "days", QStringLiteral("30"));
        click(*g, "generate");
        QCOMPARE(status(*g), QStringLiteral("Generated 35 lines. Read it before you run it."));
        QVERIFY(shown(*g).contains(QStringLiteral("$Days = 30\n")));
    }

    // A horizontal bar appears below the script exactly when a line is wider
    // than the box, and takes the reader to the end of the widest line.
    void long_lines_scroll_sideways_data() {
        QTest::addColumn<QString>("id");
        for (const ManifestEntry& task : CATALOGUE)
            QTest::newRow(task.id.c_str()) << QString::fromStdString(task.id);
    }
    void long_lines_scroll_sideways() {
        QFETCH(QString, id);
        auto g = open_active_window();
        QVERIFY(g);
        QVERIFY(press_card(*g, id));
        QScrollBar* bar = sideways_bar(*g);
        QVERIFY(bar);
        QVERIFY(!bar->isVisible()); // nothing shown yet
        click(*g, "generate");
        settle(g->app.root);
        const int widest = widest_line(*g);
        const QString line = shown(*g).split(QLatin1Char('\n')).at(widest);
        const bool too_wide =
            QFontMetrics(g->out->font()).horizontalAdvance(line) > g->out->viewport()->width();
        QCOMPARE(bar->isVisible(), too_wide);
        // The longest line of the catalogue (123 characters) is too wide.
        if (id == QStringLiteral("disable-inactive-users")) {
            QCOMPARE(line.size(), 123);
            QVERIFY(too_wide);
        }
        if (!too_wide) return;
        QWidget* box = g->app.root->findChild<QWidget*>(QStringLiteral("output_box"));
        QCOMPARE(bar->geometry().top(), g->out->geometry().bottom() + 1);
        QCOMPARE(bar->geometry().bottom(), box->contentsRect().bottom());

        // The keys take the reader to the line's end: the view follows.
        QTextCursor at(g->out->document()->findBlockByNumber(widest));
        g->out->setTextCursor(at);
        g->out->setFocus(Qt::TabFocusReason);
        key(*g, Qt::Key_End);
        const auto end_in_view = [&g] {
            const int x = g->out->cursorRect().left();
            return x > 0 && x <= g->out->viewport()->width();
        };
        QVERIFY(end_in_view());
        QCOMPARE(bar->value(), bar->maximum());
        // The wheel with Shift held, over the script, takes it back.
        const QPoint inside = g->out->viewport()->rect().center();
        QTest::mouseMove(g->app.root->windowHandle(),
                         g->out->viewport()->mapTo(g->app.root, inside));
        settle(g->app.root);
        for (int notch = 0; notch < 40 && bar->value() > 0; ++notch) {
            QWheelEvent wheel(inside, g->out->viewport()->mapToGlobal(inside), {}, {0, 120},
                              Qt::NoButton, Qt::ShiftModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(g->out->viewport(), &wheel);
        }
        QCOMPARE(bar->value(), 0);
        QVERIFY(!end_in_view());
        // Dragged to its end, the bar shows the line's end again.
        bar->setValue(bar->maximum());
        QVERIFY(end_in_view());
    }

    void save_asks_about_the_file_it_writes_data() {
        QTest::addColumn<bool>("replace");
        QTest::newRow("replace it") << true;
        QTest::newRow("keep it") << false;
    }
    // "report.txt" typed is written as "report.txt.ps1", and that is the
    // file the question is about.
    void save_asks_about_the_file_it_writes() {
        QFETCH(bool, replace);
        QTemporaryDir dir;
        const QString written = dir.filePath(QStringLiteral("report.txt.ps1"));
        QVERIFY(write_bytes(written, "earlier"));
        QVERIFY(write_bytes(dir.filePath(QStringLiteral("report.txt")), "notes"));
        auto g = open_window();
        QVERIFY(g);
        click(*g, "generate");
        const QString generated = status(*g);
        ui::dialog_seam::set_next_save_answer(dir.filePath(QStringLiteral("report.txt")), replace);
        click(*g, "save");
        QCOMPARE(ui::dialog_seam::last_save_request().replace_asked, written);
        QCOMPARE(status(*g), replace ? QStringLiteral("Saved ") + shown(written) : generated);
        QCOMPARE(read_bytes(written).startsWith("\xEF\xBB\xBF<#"), replace);
        QCOMPARE(read_bytes(dir.filePath(QStringLiteral("report.txt"))), QByteArray("notes"));
    }

    // --- the keyboard and screen readers ---------------------------------

    void start_up_focus_is_on_the_current_card() {
        auto g = open_active_window();
        QVERIFY(g);
        QFrame* first = card_of(*g, QStringLiteral("disable-inactive-users"));
        QCOMPARE(focused(), first);
        QCOMPARE(ring(*g)->shown_around(), first);
    }

    void every_task_by_keyboard_alone_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("activation");
        const Qt::Key keys[] = {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter};
        int row = 0;
        for (const ManifestEntry& task : CATALOGUE)
            QTest::newRow(task.id.c_str())
                << QString::fromStdString(task.id) << int(keys[row++ % 3]);
    }

    // Down moves the focus from card to card, scrolling each into view,
    // and selects nothing; Space or Enter selects as a left press does.
    void every_task_by_keyboard_alone() {
        QFETCH(QString, id);
        QFETCH(int, activation);
        auto g = open_active_window();
        QVERIFY(g);
        g->app.root->resize(880, 600);
        settle(g->app.root);
        for (int i = 0; i < index_of(id); ++i) {
            key(*g, Qt::Key_Down);
            auto* card = qobject_cast<QFrame*>(focused());
            QVERIFY(card);
            QCOMPARE(card->property("template_id").toString(),
                     QString::fromStdString(CATALOGUE[static_cast<std::size_t>(i + 1)].id));
            QVERIFY2(wholly_visible(card), CATALOGUE[static_cast<std::size_t>(i + 1)].id.c_str());
            QCOMPARE(g->current->id, std::string("disable-inactive-users"));
        }
        QFrame* card = card_of(*g, id);
        QCOMPARE(focused(), card);
        QCOMPARE(ring(*g)->shown_around(), card);

        set_field(*g, "days", QStringLiteral("30")); // typed, then thrown away
        card->setFocus(Qt::TabFocusReason);
        key(*g, Qt::Key(activation));
        QCOMPARE(g->current->id, id.toStdString());
        QCOMPARE(detail_line(*g, "task_heading")->text(),
                 card->findChild<QLabel*>(QStringLiteral("picker_card_name"))->text());
        const auto& params = g->current->params;
        QCOMPARE(g->fields.size(), params.size());
        for (const auto& param : params)
            QCOMPARE(g->fields.at(param.name)->text(),
                     QString::fromStdString(param.example.value_or("")));
        QVERIFY(shown(*g).isEmpty());
        QCOMPARE(focused(), card);
    }

    void home_end_and_the_ends_of_the_list() {
        auto g = open_active_window();
        QVERIFY(g);
        g->app.root->resize(880, 600);
        settle(g->app.root);
        QFrame* first = card_of(*g, QStringLiteral("disable-inactive-users"));
        QFrame* last = card_of(*g, QStringLiteral("empty-groups"));
        key(*g, Qt::Key_Up);
        QCOMPARE(focused(), first);
        key(*g, Qt::Key_End);
        QCOMPARE(focused(), last);
        QVERIFY(wholly_visible(last));
        key(*g, Qt::Key_Down);
        QCOMPARE(focused(), last);
        key(*g, Qt::Key_Home);
        QCOMPARE(focused(), first);
        QVERIFY(wholly_visible(first));
        QCOMPARE(g->current->id, std::string("disable-inactive-users"));
    }

    void tab_follows_the_screen_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("two fields") << "disable-inactive-users" << QStringList{"days", "ou"};
        QTest::newRow("no fields") << "password-never-expires" << QStringList{};
        QTest::newRow("one field") << "stale-computers" << QStringList{"days"};
        QTest::newRow("two other fields") << "find-files" << QStringList{"path", "ext"};
    }

    // Picker, fields, Generate, Copy, Save as .ps1, the script, the link; and
    // back the same way with Shift+Tab.
    void tab_follows_the_screen() {
        QFETCH(QString, id);
        QFETCH(QStringList, fields);
        auto g = open_active_window();
        QVERIFY(g);
        arrow_to(*g, id);
        key(*g, Qt::Key_Space);
        QCOMPARE(g->current->id, id.toStdString());

        QStringList expected{QStringLiteral("picker_card")};
        for (const QString& field : fields)
            expected.append(QStringLiteral("field_") + field);
        expected.append({QStringLiteral("generate"), QStringLiteral("copy"), QStringLiteral("save"),
                         QStringLiteral("output"), QStringLiteral("link")});
        const QList<QWidget*> forward = tab_round(*g);
        QCOMPARE(names_of(forward), expected);
        QCOMPARE(forward.front(), card_of(*g, id));

        QStringList backward = names_of(tab_round(*g, Qt::ShiftModifier));
        std::reverse(backward.begin() + 1, backward.end());
        QCOMPARE(backward, expected);
    }

    void the_picker_is_one_tab_stop() {
        auto g = open_active_window();
        QVERIFY(g);
        key(*g, Qt::Key_Down);
        key(*g, Qt::Key_Down);
        QFrame* third = card_of(*g, QStringLiteral("mailbox-permissions"));
        QCOMPARE(focused(), third);
        key(*g, Qt::Key_Tab);
        QCOMPARE(focused(), g->fields.at("days"));
        // Back into the picker at the card the focus left it from, and out
        // again at once: the other cards are no stops of their own.
        key(*g, Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(focused(), third);
        key(*g, Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(name_of(focused()), QStringLiteral("link"));
    }

    // A click on a card, while typing in a field, leaves the focus on that card.
    void a_pressed_card_takes_the_focus() {
        auto g = open_active_window();
        QVERIFY(g);
        QTest::mouseClick(g->fields.at("ou"), Qt::LeftButton);
        QTest::keyClicks(g->fields.at("ou"), QStringLiteral(",DC=org"));
        QCOMPARE(focused(), g->fields.at("ou"));
        QVERIFY(press_card(*g, QStringLiteral("export-users")));
        QCOMPARE(g->current->id, std::string("export-users"));
        QCOMPARE(focused(), card_of(*g, QStringLiteral("export-users")));
        // And from there the keyboard goes on: Down moves to the next card.
        key(*g, Qt::Key_Down);
        QCOMPARE(focused(), card_of(*g, QStringLiteral("m365-licences")));
    }

    void generate_copy_and_save_by_keyboard() {
        QTemporaryDir dir;
        auto g = open_active_window();
        QVERIFY(g);
        for (int i = 0; i < 3; ++i)
            key(*g, Qt::Key_Tab);
        QCOMPARE(focused(), button(*g, "generate"));
        key(*g, Qt::Key_Space);
        QCOMPARE(status(*g), QStringLiteral("Generated 35 lines. Read it before you run it."));
        QVERIFY(shown(*g).startsWith(QStringLiteral("<#\n    Disable inactive AD users\n")));

        key(*g, Qt::Key_Tab);
        QCOMPARE(focused(), button(*g, "copy"));
        key(*g, Qt::Key_Space);
        QCOMPARE(status(*g), QStringLiteral("Copied to the clipboard."));
        QCOMPARE(QGuiApplication::clipboard()->text() + QLatin1Char('\n'), shown(*g));

        key(*g, Qt::Key_Tab);
        QCOMPARE(focused(), button(*g, "save"));
        const QString path = dir.filePath(QStringLiteral("by-keyboard.ps1"));
        ui::dialog_seam::set_next_save_answer(path);
        key(*g, Qt::Key_Space);
        QCOMPARE(status(*g), QStringLiteral("Saved ") + shown(path));
        QVERIFY(read_bytes(path).startsWith("\xEF\xBB\xBF<#\r\n"));
        QCOMPARE(ring(*g)->shown_around(), button(*g, "save"));

        // The script, then the link; the script's text is read with the keys.
        key(*g, Qt::Key_Tab);
        QCOMPARE(focused(), g->out);
        key(*g, Qt::Key_Tab);
        QCOMPARE(name_of(focused()), QStringLiteral("link"));
    }

    void a_failed_generate_moves_the_focus_to_the_field_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("typed"); // name:value
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("by_keyboard");
        QTest::newRow("blank days, keyboard")
            << "disable-inactive-users" << QStringList{"days:"} << "days" << true;
        QTest::newRow("blank days, mouse")
            << "disable-inactive-users" << QStringList{"days:"} << "days" << false;
        QTest::newRow("the first of two")
            << "remove-from-all-groups" << QStringList{"path:", "user:"} << "user" << true;
        QTest::newRow("a caption with a comma")
            << "find-files" << QStringList{"ext:"} << "ext" << true;
        QTest::newRow("not a whole number")
            << "stale-computers" << QStringList{"days:ninety"} << "days" << true;
        QTest::newRow("a hidden character")
            << "disable-inactive-users" << QStringList{"ou:OU=Staff\u200B,DC=example"} << "ou"
            << true;
    }

    // The ring shows there for a keyboard user only, as everywhere.
    void a_failed_generate_moves_the_focus_to_the_field() {
        QFETCH(QString, id);
        QFETCH(QStringList, typed);
        QFETCH(QString, focus);
        QFETCH(bool, by_keyboard);
        auto g = open_active_window();
        QVERIFY(g);
        QVERIFY(press_card(*g, id));
        for (const QString& entry : typed)
            set_field(*g, entry.section(QLatin1Char(':'), 0, 0).toUtf8().constData(),
                      entry.section(QLatin1Char(':'), 1));
        if (by_keyboard) {
            button(*g, "generate")->setFocus(Qt::TabFocusReason);
            key(*g, Qt::Key_Space);
        } else {
            click(*g, "generate");
        }
        QCOMPARE(status_colour(*g), colour(theme::BAD));
        QLineEdit* field = g->fields.at(focus.toStdString());
        QVERIFY(status(*g).contains(field->accessibleName()));
        QCOMPARE(focused(), field);
        QCOMPARE(ring(*g)->shown_around(), by_keyboard ? field : nullptr);
    }

    void a_mouse_user_sees_no_focus_ring() {
        auto g = open_active_window();
        QVERIFY(g);
        QVERIFY(ring(*g)->shown_around()); // the start: the keyboard may be next
        QVERIFY(press_card(*g, QStringLiteral("export-users")));
        QVERIFY(!ring(*g)->shown_around());
        QTest::mouseClick(g->fields.at("path"), Qt::LeftButton);
        QTest::keyClicks(focused(), QStringLiteral("\\\\files\\share"));
        QVERIFY(!ring(*g)->shown_around());
        click(*g, "generate");
        QTest::mouseClick(g->out->viewport(), Qt::LeftButton);
        key(*g, Qt::Key_A, Qt::ControlModifier);
        key(*g, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(!ring(*g)->shown_around());
        // Tab hands the window to the keyboard again.
        key(*g, Qt::Key_Tab);
        QCOMPARE(ring(*g)->shown_around(), focused());
        QCOMPARE(name_of(focused()), QStringLiteral("link"));
    }

    void the_focus_ring_stands_out_data() {
        QTest::addColumn<int>("tabs");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("inside");
        QTest::newRow("card") << 0 << "picker_card" << true;
        QTest::newRow("field") << 1 << "field_days" << false;
        QTest::newRow("Generate") << 3 << "generate" << false;
        QTest::newRow("Copy") << 4 << "copy" << false;
        QTest::newRow("Save as .ps1") << 5 << "save" << false;
        QTest::newRow("output") << 6 << "output_box" << false;
        QTest::newRow("link") << 7 << "link" << false;
    }

    // A 2-pixel ring in INK, at least 3:1 against what lies on either side of
    // it: around the widget, or just inside the edge of a card.
    void the_focus_ring_stands_out() {
        QFETCH(int, tabs);
        QFETCH(QString, host);
        QFETCH(bool, inside);
        auto g = open_active_window();
        QVERIFY(g);
        for (int i = 0; i < tabs; ++i)
            key(*g, Qt::Key_Tab);
        QWidget* around = ring(*g)->shown_around();
        QVERIFY(around);
        QCOMPARE(around->objectName(), host);
        const QRect widget(around->mapTo(g->app.root, QPoint(0, 0)), around->size());
        const QRect expected = inside ? widget : widget.adjusted(-2, -2, 2, 2);
        QCOMPARE(ring(*g)->geometry(), expected);

        const QImage window = g->app.root->grab().toImage();
        const auto at = [&window](int x, int y) { return QColor(window.pixel(x, y)); };
        const int middle = expected.center().x();
        const int top = expected.top();
        for (int y : {top, top + 1})
            QCOMPARE(at(middle, y), colour(theme::INK));
        const QColor outer = at(middle, top - 1);
        const QColor inner = at(middle, top + 2);
        QVERIFY2(contrast(colour(theme::INK), outer) >= 3.0, qPrintable(outer.name()));
        QVERIFY2(contrast(colour(theme::INK), inner) >= 3.0, qPrintable(inner.name()));
        // Without the focus there, the same pixels change by as much.
        key(*g, Qt::Key_Tab);
        const QColor unfocused(g->app.root->grab().toImage().pixel(middle, top));
        QVERIFY2(contrast(colour(theme::INK), unfocused) >= 3.0, qPrintable(unfocused.name()));
    }

    // The ring keeps to its card while the picker scrolls, and never shows
    // outside the picker.
    void the_ring_follows_a_card_that_scrolls() {
        auto g = open_active_window();
        QVERIFY(g);
        g->app.root->resize(880, 600);
        settle(g->app.root);
        key(*g, Qt::Key_Down);
        QFrame* second = card_of(*g, QStringLiteral("export-group-membership"));
        QCOMPARE(ring(*g)->shown_around(), second);
        const auto ring_is_on_card = [&g, second] {
            return ring(*g)->geometry() ==
                   QRect(second->mapTo(g->app.root, QPoint(0, 0)), second->size());
        };
        QVERIFY(ring_is_on_card());

        QScrollBar* view = picker_canvas(*g)->verticalScrollBar();
        view->setValue(view->maximum());
        settle(g->app.root);
        QVERIFY(!ring(*g)->shown_around()); // scrolled out of view
        view->setValue(second->height() / 2);
        settle(g->app.root);
        QWidget* viewport = picker_canvas(*g)->viewport();
        const QRect visible(viewport->mapTo(g->app.root, QPoint(0, 0)), viewport->size());
        QCOMPARE(ring(*g)->shown_around(), second);
        QVERIFY(visible.contains(ring(*g)->geometry()));
        view->setValue(0);
        settle(g->app.root);
        QVERIFY(ring_is_on_card());
    }

    // Each card is a selectable list item, named and described, that a
    // screen reader can press; the current task is the selected item.
    void cards_are_selectable_list_items() {
        ScreenReader reader;
        auto g = open_active_window();
        QVERIFY(g);
        QAccessibleInterface* list =
            accessible(card_of(*g, QStringLiteral("export-users")))->parent();
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Choose a task"));
        QCOMPARE(list->childCount(), int(CATALOGUE.size()));
        for (int i = 0; i < list->childCount(); ++i) {
            const ManifestEntry& task = CATALOGUE[static_cast<std::size_t>(i)];
            QAccessibleInterface* item = list->child(i);
            QCOMPARE(item->object(), card_of(*g, QString::fromStdString(task.id)));
            QCOMPARE(item->role(), QAccessible::ListItem);
            QCOMPARE(item->text(QAccessible::Name), QString::fromStdString(task.name));
            QCOMPARE(item->text(QAccessible::Description), task.destructive
                                                               ? QStringLiteral("Changes things")
                                                               : QStringLiteral("Reads only"));
            QCOMPARE(item->childCount(), 0);
            QVERIFY(item->state().focusable);
            QVERIFY(item->state().selectable);
            QCOMPARE(bool(item->state().selected), i == 0);
            QVERIFY(item->actionInterface()->actionNames().contains(
                QAccessibleActionInterface::pressAction()));
        }

        ScreenReader::events().clear();
        QFrame* users = card_of(*g, QStringLiteral("export-users"));
        accessible(users)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(g->current->id, std::string("export-users"));
        QVERIFY(accessible(users)->state().selected);
        QFrame* first = card_of(*g, QStringLiteral("disable-inactive-users"));
        QVERIFY(!accessible(first)->state().selected);
        for (QFrame* changed : {first, users}) {
            const auto events = ScreenReader::of(changed, QAccessible::StateChanged);
            QCOMPARE(events.size(), 1);
            QVERIFY(events.front().selected_changed);
        }
        // Qt's AT-SPI bridge passes "selected" on from a selection event
        // only: the chosen card raises one, the card left behind none.
        QCOMPARE(ScreenReader::of(users, QAccessible::Selection).size(), 1);
        QCOMPARE(ScreenReader::of(first, QAccessible::Selection).size(), 0);
        // Selecting by toggling, as Windows' selection pattern does: the
        // current item stays as it is, typed values and all.
        set_field(*g, "path", QStringLiteral("D:\\Exports\\users.csv"));
        accessible(users)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(g->fields.at("path")->text(), QStringLiteral("D:\\Exports\\users.csv"));
        accessible(first)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(g->current->id, std::string("disable-inactive-users"));
        QVERIFY(accessible(first)->state().selected);
    }

    void fields_output_and_details_read_out() {
        ScreenReader reader;
        auto g = open_active_window();
        QVERIFY(g);
        QCOMPARE(accessible(g->fields.at("days"))->text(QAccessible::Name),
                 QStringLiteral("Inactive for at least (days)"));
        QCOMPARE(accessible(g->fields.at("ou"))->text(QAccessible::Name),
                 QStringLiteral("Search under OU (blank for whole domain)"));
        QAccessibleInterface* output = accessible(g->out);
        QCOMPARE(output->role(), QAccessible::EditableText);
        QCOMPARE(output->text(QAccessible::Name), QStringLiteral("Script"));
        QVERIFY(output->state().readOnly);
        QCOMPARE(accessible(button(*g, "generate"))->text(QAccessible::Name),
                 QStringLiteral("Generate"));

        // The detail pane reads top to bottom: heading, description,
        // requirements, the warning.
        QAccessibleInterface* detail = accessible(g->detail);
        QStringList read;
        for (int i = 0; i < detail->childCount(); ++i)
            read.append(detail->child(i)->text(QAccessible::Name));
        QCOMPARE(read, (QStringList{detail_line(*g, "task_heading")->text(),
                                    detail_line(*g, "task_why")->text(),
                                    detail_line(*g, "task_needs")->text(), WARNING}));
    }

    // Every status message is told to the screen reader once, at once;
    // selecting a task tells nothing.
    void every_status_message_is_announced() {
        ScreenReader reader;
        QTemporaryDir dir;
        auto g = open_active_window();
        QVERIFY(g);
        const auto announced = [] {
            const QStringList told = ScreenReader::announced();
            ScreenReader::events().clear();
            return told;
        };
        ScreenReader::events().clear();
        click(*g, "copy");
        QCOMPARE(announced(), QStringList{GENERATE_FIRST});
        click(*g, "save");
        QCOMPARE(announced(), QStringList{GENERATE_FIRST});
        set_field(*g, "days", QString());
        click(*g, "generate");
        QCOMPARE(announced(), QStringList{"Fill in: Inactive for at least (days)"});
        set_field(*g, "days", QStringLiteral("60"));
        click(*g, "generate");
        QCOMPARE(announced(), QStringList{"Generated 35 lines. Read it before you run it."});
        click(*g, "copy");
        QCOMPARE(announced(), QStringList{"Copied to the clipboard."});
        const QString path = dir.filePath(QStringLiteral("heard.ps1"));
        ui::dialog_seam::set_next_save_answer(path);
        click(*g, "save");
        QCOMPARE(announced(), QStringList{QStringLiteral("Saved ") + shown(path)});
        QVERIFY(press_card(*g, QStringLiteral("export-users")));
        QCOMPARE(announced(), QStringList{});
    }

    // Every text of the window goes through the translation in place.
    void a_translation_reaches_every_text_of_the_window() {
        Bracketing bracketing;
        QCoreApplication::installTranslator(&bracketing);
        const auto uninstall =
            qScopeGuard([&] { QCoreApplication::removeTranslator(&bracketing); });
        auto g = open_window();
        QVERIFY(g);
        QWidget* root = g->app.root;
        QCOMPARE(root->windowTitle(), QStringLiteral("Tarnvale [PowerShell Generator]"));
        QCOMPARE(root->findChild<QLabel*>(QStringLiteral("tagline"))->text(),
                 QStringLiteral("[Ready-to-review scripts for Active Directory, Exchange and "
                                "Microsoft 365. Nothing is ever executed here.]"));
        QCOMPARE(g->app.head_right->findChild<QLabel*>()->text(),
                 QStringLiteral("[Offline \u00B7 generation only]"));
        QCOMPARE(g->app.status->text(),
                 QStringLiteral("[Pick a task, fill in the blanks, press Generate.]"));
        QCOMPARE(root->findChild<QLabel*>(QStringLiteral("picker_caption"))->text(),
                 QStringLiteral("[Choose a task]"));
        QCOMPARE(detail_line(*g, "task_needs")->text(),
                 QStringLiteral("[Requires: ActiveDirectory module, rights to disable users]"));
        QCOMPARE(detail_line(*g, "task_warning")->text(),
                 QLatin1Char('[') + WARNING + QLatin1Char(']'));
        QCOMPARE(button(*g, "generate")->text(), QStringLiteral("[Generate]"));
        QCOMPARE(button(*g, "copy")->text(), QStringLiteral("[Copy]"));
        QCOMPARE(button(*g, "save")->text(), QStringLiteral("[Save as .ps1]"));
        QCOMPARE(g->out->accessibleName(), QStringLiteral("[Script]"));
        for (const auto& [id, tag, spoken] :
             {std::tuple{"disable-inactive-users", "[CHANGES THINGS]", "[Changes things]"},
              std::tuple{"export-users", "[READS ONLY]", "[Reads only]"}}) {
            QFrame* card = card_of(*g, QString::fromLatin1(id));
            QCOMPARE(card->findChild<QLabel*>(QStringLiteral("picker_card_tag"))->text(),
                     QString::fromLatin1(tag));
            QCOMPARE(card->accessibleDescription(), QString::fromLatin1(spoken));
        }

        click(*g, "copy");
        QCOMPARE(g->app.status->text(), QStringLiteral("[Generate it first.]"));
        // A refusal in the translation's words, the field found all the same.
        set_field(*g, "days", QString());
        click(*g, "generate");
        QCOMPARE(g->app.status->text(),
                 QStringLiteral("[Fill in: %1]").arg(g->fields.at("days")->accessibleName()));
        QCOMPARE(focused(), g->fields.at("days"));
        set_field(*g, "days", QStringLiteral("90"));
        paste_into(*g, "ou", QString(40'000, QLatin1Char('o')));
        QCOMPARE(g->app.status->text(),
                 QStringLiteral("[That is too long for one field (at most 32,767 characters).]"));
        click(*g, "generate");
        QCOMPARE(g->app.status->text(),
                 QStringLiteral("[Generated 35 lines. Read it before you run it.]"));
        click(*g, "copy");
        QCOMPARE(g->app.status->text(), QStringLiteral("[Copied to the clipboard.]"));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("translated.ps1"));
        ui::dialog_seam::set_next_save_answer(path);
        click(*g, "save");
        QCOMPARE(g->app.status->text(), QStringLiteral("[Saved %1]").arg(shown(path)));
        // The kind of file is chosen by its key, not by the translated word.
        const ui::dialog_seam::SaveRequest asked = ui::dialog_seam::last_save_request();
        QCOMPARE(asked.default_suffix, QStringLiteral("ps1"));
        QCOMPARE(asked.filters.value(0), QStringLiteral("[PowerShell] file (*.ps1)"));
        const QString bare = dir.filePath(QStringLiteral("report"));
        ui::dialog_seam::set_next_save_answer(bare);
        click(*g, "save");
        QCOMPARE(g->app.status->text(),
                 QStringLiteral("[Saved %1]").arg(shown(bare + QStringLiteral(".ps1"))));
        QVERIFY(QFile::exists(bare + QStringLiteral(".ps1")));
        const QString blocked = dir.filePath(QStringLiteral("missing/blocked.ps1"));
        ui::dialog_seam::set_next_save_answer(blocked);
        click(*g, "save");
        const QString why = QString::fromStdString(
            std::make_error_code(std::errc::no_such_file_or_directory).message());
        QCOMPARE(g->app.status->text(),
                 QStringLiteral("[Could not save %1: %2]").arg(shown(blocked), why));
    }
};

QTEST_MAIN(GeneratorTest)
#include "generator_test.moc"
