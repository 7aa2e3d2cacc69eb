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
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QWindow>

#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include <sys/resource.h>

#include "apps/powershell/generator.h"
#include "tvbase/psgen/psgen.h"
#include "tvbase/theme/theme.h"
#include "tvbase/ui/ui.h"

using tarnvale::powershell::Generator;
namespace theme = tvbase::theme;
namespace ui = tvbase::ui;

namespace {

const QString OPENING = QStringLiteral("Pick a task, fill in the blanks, press Generate.");
const QString GENERATE_FIRST = QStringLiteral("Generate it first.");
// Compared character for character with the task_warning label. Tasks that only read have no such
// label at all, so the text is looked for only where a task changes things.
const QString WARNING = QStringLiteral("This one changes things. It is generated with -WhatIf on, "
                                       "so the first run only reports what it would do.");

// The catalogue as the picker must show it: id, name, whether it changes
// things, and the number of line feeds its script has with the examples.
struct Task {
    const char* id;
    const char* name;
    bool changes;
    // The count is that of the shown script, which ends in a line feed. The copied and saved forms
    // are trimmed, so they have one fewer: 35 here means 34 line breaks on the clipboard and in
    // the file for disable-inactive-users.
    int lines;
};
// The order is part of what is tested: cards must run down the picker in this order, the first
// entry is the task the window opens on, and the last is the one the scrolling test has to reach.
// Adding a task that changes things also means raising the literal 4 in the picker test.
const Task CATALOGUE[] = {
    {"disable-inactive-users", "Disable inactive AD users", true, 35},
    {"export-group-membership", "Export every group membership", false, 28},
    {"mailbox-permissions", "Mailbox permissions report", false, 30},
    {"stale-computers", "Find and disable stale computer accounts", true, 30},
    {"large-mailboxes", "Mailbox size report", false, 22},
    {"password-never-expires", "Accounts whose password never expires", false, 20},
    {"local-admins", "Audit local administrators across machines", false, 31},
    {"remove-from-all-groups", "Remove one user from every group", true, 29},
    {"export-users", "Export all AD users to CSV", false, 22},
    {"m365-licences", "Microsoft 365 licence assignment report", false, 33},
    {"failed-logons", "Failed sign-in report from the security log", false, 33},
    {"find-files", "Find files by extension across a share", false, 22},
    {"force-password-change", "Force a password change at next sign-in", true, 29},
    {"empty-groups", "Find empty and unused groups", false, 24},
};

QColor colour(std::string_view name) {
    return ui::qcolour(name);
}

// The colour a label or text area draws its text in, style sheets applied.
QColor text_colour(QWidget* widget) {
    // Style sheet colours reach the palette when the widget is polished. Without this, a widget
    // that has not been painted yet could still report the colour it had before styling.
    widget->ensurePolished();
    return widget->palette().color(widget->foregroundRole());
}

QByteArray read_bytes(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty, the same as an empty file. Callers compare with
    // non-empty contents, so either case fails their check.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

bool write_bytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A short write counts as failure. The file is closed on return, so the bytes are in place
    // before the window saves over them.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The files a save may have left behind in `folder`.
QStringList temporaries(const QString& folder) {
    // The pattern needs the hyphen: x.ps1.tmp-abc matches, while x.ps1.tmp does not, so tests that
    // care about the plain .tmp name check it separately. The filters take in directories and
    // special files as well as regular ones.
    return QDir(folder).entryList({QStringLiteral("*.tmp-*")}, QDir::AllEntries | QDir::System);
}

// Caps the size of any file this process writes, so that a save fails
// part-way as on a full disk.
class FileSizeCap {
  public:
    explicit FileSizeCap(rlim_t bytes) {
        // By default SIGXFSZ ends the process when a write passes the limit. Once it is ignored,
        // the write fails with EFBIG instead, which the save can report. It has to be ignored
        // before the limit is lowered, so that no write can meet the limit with the default action
        // in force.
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        // Starting from the old limits keeps the hard limit as it was. Lowering that too could not
        // be undone by an unprivileged process, and the destructor must be able to restore the
        // soft one.
        rlimit capped = old_;
        capped.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &capped);
    }
    ~FileSizeCap() {
        // Undone in reverse order: the limit goes back first, while the signal is still ignored,
        // and then the earlier handler returns.
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }
    // One object owns the change to the process-wide limit. A copy would restore the old values a
    // second time, possibly in the middle of another cap's life.
    FileSizeCap(const FileSizeCap&) = delete;
    FileSizeCap& operator=(const FileSizeCap&) = delete;

  private:
    // Both fields hold what the constructor found, for the destructor to put back.
    rlimit old_{};
    void (*old_handler_)(int) = nullptr;
};

// Puts `text` into the field as a user's paste would.
void paste_into(const Generator& g, const char* name, const QString& text) {
    // The name must belong to a field of the current task, since selecting a task replaces the
    // whole set.
    QLineEdit* input = g.fields.at(name);
    QGuiApplication::clipboard()->setText(text);
    input->setFocus();
    // The field starts with an example value in it. Selecting that first makes the paste replace
    // it rather than insert into it.
    input->selectAll();
    QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier);
}

QList<QRect> geometries(const QWidget* root) {
    // The root's own rectangle comes first, so a resize of the window counts as a change even if
    // no child moves. Widgets added or removed change the list's length, which also makes two
    // lists unequal.
    QList<QRect> all{root->geometry()};
    for (const QWidget* widget : root->findChildren<QWidget*>())
        all.append(widget->geometry());
    return all;
}

// Lets polishing and layout run until the window's geometry stops changing:
// the kit's style sheet changes fonts and sizes over several event rounds.
void settle(const QWidget* root) {
    QList<QRect> before = geometries(root);
    // Three quiet rounds in a row are needed, because one quiet round may fall between two style
    // changes. For rounds that go changed, same, changed, same, same, same, the counter runs 0, 1,
    // 0, 1, 2, 3 and the loop ends after the sixth.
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
    // A window that is not exposed in time gives a null pointer. Tests check the result with
    // QVERIFY before using it, so this shows up as a failed test and not as a crash.
    if (!QTest::qWaitForWindowExposed(generator->app.root)) return nullptr;
    // Positions and sizes are measured straight after opening, so the layout has to be final
    // before the window is handed over.
    settle(generator->app.root);
    return generator;
}

// Finds the card by its template_id property, since all cards share one object name. Gives null
// when no card carries the id.
QFrame* card_of(const Generator& g, const QString& id) {
    for (QFrame* card : g.app.root->findChildren<QFrame*>(QStringLiteral("picker_card")))
        if (card->property("template_id").toString() == id) return card;
    return nullptr;
}

// Searches the detail pane alone and gives null when the label is not there. Tests rely on that
// null to tell that a task shows no warning.
QLabel* detail_line(const Generator& g, const char* name) {
    return g.detail->findChild<QLabel*>(QString::fromLatin1(name));
}

// Looks the button up by object name, not by its caption: the button captioned "Save as .ps1" is
// named "save".
QPushButton* button(const Generator& g, const char* name) {
    return g.app.root->findChild<QPushButton*>(QString::fromLatin1(name));
}

void click(const Generator& g, const char* name) {
    // The click is sent to the button itself, at its centre, so it does not depend on what lies
    // under that point of the window. Cards are pressed through press() instead, because there the
    // hit testing is part of what is tested.
    QTest::mouseClick(button(g, name), Qt::LeftButton);
}

// A left press where the user would make it: at `point` of `part`, given to
// the window, which hands it to whatever widget lies under that point.
void press(const Generator& g, QWidget* part, QPoint point,
           Qt::MouseButton which = Qt::LeftButton) {
    // The root is the top-level widget, so coordinates relative to it are also the window's
    // coordinates. The part must be a descendant of the root for mapTo to work.
    const QPoint at = part->mapTo(g.app.root, point);
    QTest::mousePress(g.app.root->windowHandle(), which, {}, at);
    // The release goes to the same point, so that no widget is left holding the mouse when the
    // next press arrives.
    QTest::mouseRelease(g.app.root->windowHandle(), which, {}, at);
}

QScrollArea* picker_canvas(const Generator& g) {
    // The search starts from the picker, so a scroll area elsewhere in the window cannot be taken
    // for it.
    return g.app.root->findChild<QWidget*>(QStringLiteral("picker"))->findChild<QScrollArea*>();
}

// Scrolls the picker to the card, as a user would, and presses on it.
void press_card(const Generator& g, const QString& id) {
    QFrame* card = card_of(g, id);
    // A failed check marks the test as failed but returns from this helper alone; the calling test
    // goes on to its next line.
    QVERIFY(card);
    // Margins of zero scroll no further than is needed to bring the card into view. The press is
    // delivered by position, so a card outside the view would not receive it.
    picker_canvas(g)->ensureWidgetVisible(card, 0, 0);
    // Scrolling moves the card, and press() works out the point from its present position, so the
    // move has to be finished first.
    settle(g.app.root);
    press(g, card, {1, 1}); // just inside the border
    // Selecting a card rebuilds the detail lines and the fields, and callers look at both straight
    // away.
    settle(g.app.root);
}

void set_field(const Generator& g, const char* name, const QString& text) {
    QLineEdit* input = g.fields.at(name);
    // Clearing is a step of its own because typing an empty text sends no keys. This way an empty
    // text leaves the field blank instead of leaving the example in it.
    input->selectAll();
    QTest::keyClick(input, Qt::Key_Delete);
    QTest::keyClicks(input, text);
}

QString status(const Generator& g) {
    return g.app.status->text();
}
QColor status_colour(const Generator& g) {
    // Read alongside the text because the colour carries the outcome: GOOD after success, BAD
    // after a failure, AMBER when there is no script yet and INK_3 for the opening hint.
    return text_colour(g.app.status);
}

// The generated script of the current task, as the output box shows it.
QString shown(const Generator& g) {
    // toPlainText turns no-break spaces into plain spaces, and line and paragraph separators into
    // line feeds. It therefore serves for ordinary scripts, while the test with unusual characters
    // compares with the built script instead.
    return g.out->toPlainText();
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the one it is named after. Tests open a window of their own, act on it through the helpers
// above and read the result from the status line, the output box, the clipboard or a temporary
// folder. What outlives a window is the clipboard and the answer waiting in the save dialog's
// seam, and init() resets both.
class GeneratorTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs before each test and before each data row. The marker text lets a test see that the
    // clipboard was not touched, and clearing the answer keeps one that an earlier test left
    // unused from reaching this one's save.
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
        // pointSize() gives -1 for a font whose size was set in pixels, so this also checks that
        // the heading is sized in points.
        QCOMPARE(heading->font().pointSize(), 12);
        QVERIFY(heading->font().bold());
        QCOMPARE(text_colour(heading), colour(theme::INK));
        QCOMPARE(text_colour(detail_line(*g, "task_why")), colour(theme::INK_2));
        QCOMPARE(text_colour(detail_line(*g, "task_needs")), colour(theme::INK_3));
        QLabel* warning = detail_line(*g, "task_warning");
        // Checking the pointer first keeps an absent label from being dereferenced. Visibility is
        // checked as well, because a hidden label would still be found.
        QVERIFY(warning && warning->isVisible());
        QCOMPARE(warning->text(), WARNING);
        QCOMPARE(text_colour(warning), colour(theme::AMBER));

        QCOMPARE(g->fields.size(), std::size_t(2));
        QCOMPARE(g->fields.at("days")->text(), QStringLiteral("90"));
        QCOMPARE(g->fields.at("ou")->text(), QStringLiteral("OU=Staff,DC=example,DC=com"));
        // Declaration order: days above ou.
        QVERIFY(g->fields.at("days")->y() < g->fields.at("ou")->y());

        // Opening a task fills in example values but does not generate anything from them.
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
        // The gap is the second column's left edge minus the first one's right edge. With the
        // picker at x = 0 and 330 wide, the task column has to start at 346.
        QCOMPARE(tasks->x() - (picker->x() + picker->width()), 16);
        // The task column ends exactly at the body's right edge, so it takes all the width that
        // the fixed picker and the gap leave over.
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
        // The task column is checked from top to bottom, each gap measured from the bottom of one
        // part to the top of the next: detail, 8, fields, 10, buttons, 10, output.
        QCOMPARE(g->params->y() - (g->detail->y() + g->detail->height()), 8);
        QCOMPARE(actions->y() - (g->params->y() + g->params->height()), 10);
        QCOMPARE(output->y() - (actions->y() + actions->height()), 10);
        QCOMPARE(output->width(), tasks->width());
        // The output box must reach the bottom of the column, which means that the height left
        // over goes to it and not to empty space.
        QCOMPARE(output->y() + output->height(), tasks->height());
        // Script lines must keep their own breaks on screen; a long one scrolls sideways.
        QCOMPARE(g->out->lineWrapMode(), QPlainTextEdit::NoWrap);
    }

    void the_picker_lists_the_catalogue() {
        auto g = open_window();
        QVERIFY(g);
        const auto cards = g->app.root->findChildren<QFrame*>(QStringLiteral("picker_card"));
        // The loop below looks up expected cards only, so this count is what would catch an extra
        // one.
        QCOMPARE(cards.size(), qsizetype(std::size(CATALOGUE)));
        int changing = 0;
        // Starts below zero so that a first card at y = 0 still passes the strict comparison.
        int previous_y = -1;
        for (const Task& task : CATALOGUE) {
            QFrame* card = card_of(*g, QString::fromLatin1(task.id));
            QVERIFY2(card, task.id);
            QVERIFY2(card->y() > previous_y, "cards follow the catalogue's order");
            previous_y = card->y();
            QCOMPARE(card->cursor().shape(), Qt::PointingHandCursor);
            auto* name = card->findChild<QLabel*>(QStringLiteral("picker_card_name"));
            auto* tag = card->findChild<QLabel*>(QStringLiteral("picker_card_tag"));
            QCOMPARE(name->text(), QString::fromUtf8(task.name));
            QCOMPARE(text_colour(name), colour(theme::INK));
            QCOMPARE(tag->text(), task.changes ? QStringLiteral("CHANGES THINGS")
                                               : QStringLiteral("READS ONLY"));
            QCOMPARE(text_colour(tag), colour(task.changes ? theme::AMBER : theme::GOOD));
            if (tag->text() == QStringLiteral("CHANGES THINGS")) ++changing;
        }
        // A literal, not a count taken from the table: if a task's flag were changed both here and
        // in the catalogue, the rows would still agree but this number would not.
        QCOMPARE(changing, 4);
    }

    void a_long_name_wraps_inside_its_card() {
        auto g = open_window();
        QVERIFY(g);
        const auto names = g->app.root->findChildren<QLabel*>(QStringLiteral("picker_card_name"));
        int wrapped = 0;
        for (QLabel* name : names) {
            QVERIFY(name->wordWrap());
            // 270 pixels is the widest a name may be inside its card. The same width is used below
            // to work out how tall the wrapped text must be.
            QVERIFY(name->width() <= 270);
            // Every wrapped line is shown in full, none clipped by the card.
            const QRect needed = name->fontMetrics().boundingRect(
                QRect(0, 0, 270, 1000), Qt::TextWordWrap | Qt::AlignLeft, name->text());
            // The rectangle measured above is 1000 high, far more than a name needs, so the result
            // is the full height of the wrapped lines and not a clipped one.
            QVERIFY2(name->height() >= needed.height(), qPrintable(name->text()));
            // A name wider than 270 on a single line cannot fit without wrapping.
            if (name->fontMetrics().horizontalAdvance(name->text()) > 270) ++wrapped;
        }
        // Without at least one name long enough to wrap, the checks in the loop would pass without
        // having tested any wrapping.
        QVERIFY(wrapped > 0);
    }

    void the_last_card_can_be_scrolled_into_view() {
        auto g = open_window();
        QVERIFY(g);
        // A smaller window leaves the list less height, so reaching the last card depends on the
        // scrollbar's range.
        g->app.root->resize(880, 600);
        settle(g->app.root);
        // The picker's own scrollbar, beside the canvas, dragged to its end.
        QScrollBar* bar = g->app.root->findChild<QWidget*>(QStringLiteral("picker"))
                              ->findChild<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly);
        // The search above is limited to direct children because a QScrollArea has scrollbars of
        // its own, deeper in the tree, and one of those could be found instead.
        QVERIFY(bar);
        bar->setValue(bar->maximum());
        settle(g->app.root);
        QFrame* last = card_of(*g, QStringLiteral("empty-groups"));
        // visibleRegion() leaves out what the scroll area clips, so equal heights mean that the
        // card is in view from top to bottom.
        QCOMPARE(last->visibleRegion().boundingRect().height(), last->height());
        // Pressed directly and not through press_card(), which would scroll the card into view by
        // itself and hide a scrollbar that stops short.
        press(*g, last, {1, 1});
        QCOMPARE(g->current->id, std::string("empty-groups"));
    }

    void a_press_on_any_part_of_a_card_selects_it_data() {
        // The rows use four different cards, none of them the task the window opens on, so a press
        // that does nothing cannot pass.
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
        // findChild() searches below the card and does not return the card itself, hence the
        // separate case for the border row.
        QWidget* target = card->objectName() == part ? card : card->findChild<QWidget*>(part);
        QVERIFY(target);
        // A point of that part that no other part covers.
        const QPoint point = part == QStringLiteral("picker_card_inner") ? QPoint(3, 3)
                             : part == QStringLiteral("picker_card")     ? QPoint(0, 0)
                                                                         : target->rect().center();
        // Confirms beforehand that the chosen point really belongs to the part under test.
        // Otherwise a press that landed on a neighbouring part could pass in its place.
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
        // Still the task from start-up, so the right press changed nothing.
        QCOMPARE(g->current->id, std::string("disable-inactive-users"));
    }

    void a_read_only_task_has_no_fields_and_no_warning() {
        auto g = open_window();
        QVERIFY(g);
        press_card(*g, QStringLiteral("password-never-expires"));
        QCOMPARE(detail_line(*g, "task_heading")->text(),
                 QStringLiteral("Accounts whose password never expires"));
        // The label must be absent, not just hidden: the pane is rebuilt for the task and this one
        // gets no warning.
        QVERIFY(!detail_line(*g, "task_warning"));
        QVERIFY(g->fields.empty());
        // The map of fields and the widgets on screen are checked separately, so an input left
        // over from the opening task would be noticed even if the map had been emptied.
        QVERIFY(g->params->findChildren<QLineEdit*>().isEmpty());
    }

    void selecting_rebuilds_the_fields_and_empties_the_output_data() {
        QTest::addColumn<QString>("id");
        // Pressing the card that is already selected counts as a fresh selection: typed values go
        // back to the examples and the script is dropped.
        QTest::newRow("the same card") << "disable-inactive-users";
        QTest::newRow("another card") << "stale-computers";
    }

    void selecting_rebuilds_the_fields_and_empties_the_output() {
        QFETCH(QString, id);
        auto g = open_window();
        QVERIFY(g);
        // Any value other than the example will do; it makes the return to 90 below visible.
        set_field(*g, "days", QStringLiteral("30"));
        click(*g, "generate");
        QVERIFY(!shown(*g).isEmpty());
        const QString generated = status(*g);
        // A QPointer turns null when its object is destroyed, so the check below proves that the
        // old input was deleted and not merely hidden.
        QPointer<QLineEdit> old_days = g->fields.at("days");

        press_card(*g, id);
        QCOMPARE(g->current->id, id.toStdString());
        QVERIFY(old_days.isNull());
        QVERIFY(shown(*g).isEmpty());
        const bool same = id == QStringLiteral("disable-inactive-users");
        // Both tasks have a field called days, with different examples: 90 for the inactive users
        // and 180 for the stale computers. A value carried over from the first task would show
        // here.
        QCOMPARE(g->fields.at("days")->text(), same ? QStringLiteral("90") : QStringLiteral("180"));
        QCOMPARE(g->fields.size(), same ? std::size_t(2) : std::size_t(1));
        // As many inputs in the pane as entries in the map, so nothing from the previous task is
        // left on screen.
        QCOMPARE(g->params->findChildren<QLineEdit*>().size(), qsizetype(g->fields.size()));
        // Selecting empties the output but leaves the status line as it was, in both text and
        // colour.
        QCOMPARE(status(*g), generated);
        QCOMPARE(status_colour(*g), colour(theme::GOOD));
    }

    void a_failed_generate_message_outlasts_a_selection() {
        auto g = open_window();
        QVERIFY(g);
        // An empty days field is enough to make Generate refuse. The task chosen afterwards does
        // not have that field, yet the message about it must stay.
        set_field(*g, "days", QString());
        click(*g, "generate");
        press_card(*g, QStringLiteral("export-users"));
        QCOMPARE(status(*g), QStringLiteral("Fill in: Inactive for at least (days)"));
        QCOMPARE(status_colour(*g), colour(theme::BAD));
    }

    void generate_reports_the_line_count_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("lines");
        // Each task becomes a row named by its id, so a failure names the task. The fields keep
        // their examples, which is what the expected counts are based on.
        for (const Task& task : CATALOGUE)
            QTest::newRow(task.id) << task.id << task.lines;
    }

    void generate_reports_the_line_count() {
        QFETCH(QString, id);
        QFETCH(int, lines);
        auto g = open_window();
        QVERIFY(g);
        // The opening task's row goes through the same press, so all rows start from a task that
        // has just been selected.
        press_card(*g, id);
        click(*g, "generate");
        QCOMPARE(status(*g),
                 QStringLiteral("Generated %1 lines. Read it before you run it.").arg(lines));
        QCOMPARE(status_colour(*g), colour(theme::GOOD));
        // Splitting is used to look at single lines. It gives one piece more than there are line
        // feeds, 36 for a count of 35, which is why the total is counted separately below.
        const QStringList script = shown(*g).split(QLatin1Char('\n'));
        QCOMPARE(script.first(), QStringLiteral("<#"));
        QCOMPARE(script.at(1), QStringLiteral("    ") + g->current->name.c_str());
        // The number in the status line and the line feeds in the box must agree; each is compared
        // with the table.
        QCOMPARE(shown(*g).count(QLatin1Char('\n')), lines);
    }

    void the_ou_may_be_left_blank() {
        auto g = open_window();
        QVERIFY(g);
        set_field(*g, "ou", QString());
        click(*g, "generate");
        // Still 35 lines, the same as with the example OU: a blank value is written as an empty
        // string and its line is not left out.
        QCOMPARE(status(*g), QStringLiteral("Generated 35 lines. Read it before you run it."));
        QVERIFY(shown(*g).contains(QStringLiteral("$SearchBase = \"\"\n")));
    }

    void a_blank_required_field_keeps_the_earlier_script_data() {
        QTest::addColumn<QString>("id");
        // An entry is a field name, optionally followed by a colon and the text to type. A name on
        // its own clears the field.
        QTest::addColumn<QStringList>("blank");
        QTest::addColumn<QString>("message");
        QTest::newRow("days cleared") << "disable-inactive-users" << QStringList{"days"}
                                      << "Fill in: Inactive for at least (days)";
        QTest::newRow("days only spaces") << "disable-inactive-users" << QStringList{"days:   "}
                                          << "Fill in: Inactive for at least (days)";
        // With several fields missing, one message names them all, separated by commas, and
        // nothing is generated.
        QTest::newRow("both of remove-from-all-groups")
            << "remove-from-all-groups" << QStringList{"user", "path"}
            << "Fill in: Username (sAMAccountName), Evidence CSV";
        QTest::newRow("both of find-files") << "find-files" << QStringList{"path", "ext"}
                                            << "Fill in: Search under, Extensions, comma separated";
        QTest::newRow("days not a whole number")
            << "disable-inactive-users" << QStringList{"days:120 days"}
            << "Enter a whole number: Inactive for at least (days)";
    }

    void a_blank_required_field_keeps_the_earlier_script() {
        QFETCH(QString, id);
        QFETCH(QStringList, blank);
        QFETCH(QString, message);
        auto g = open_window();
        QVERIFY(g);
        press_card(*g, id);
        click(*g, "generate");
        // The script made from the examples. The refused attempt below must leave it in the box.
        const QString before = shown(*g);
        QVERIFY(!before.isEmpty());

        for (const QString& entry : blank) {
            // For "days:120 days" the first section is days and the rest is "120 days". For plain
            // "days" there is no second section, so the text comes out empty and set_field() just
            // clears the field.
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
            // Generates a script and then loses it by selecting another task, so that Copy and
            // Save must judge by the present output and not by whether Generate was ever pressed.
            click(*g, "generate");
            press_card(*g, QStringLiteral("export-users"));
        }
        const QString path = dir.filePath(QStringLiteral("early.ps1"));
        // Queued before either button is pressed. If Save asked for a path too early, it would use
        // this answer up and the last save below would have none.
        ui::dialog_seam::set_next_save_answer(path);

        click(*g, "copy");
        QCOMPARE(status(*g), GENERATE_FIRST);
        QCOMPARE(status_colour(*g), colour(theme::AMBER));
        // Still the text that init() put there, so the refused copy did not overwrite the
        // clipboard.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("left over"));

        // Blanks the status line; otherwise the check after Save would pass on the message that
        // Copy left behind.
        g->app.say(QString());
        click(*g, "save");
        QCOMPARE(status(*g), GENERATE_FIRST);
        QCOMPARE(status_colour(*g), colour(theme::AMBER));
        QVERIFY(!QFile::exists(path));

        // The dialog was never asked: its answer is still waiting for the
        // first save that has a script.
        click(*g, "generate");
        click(*g, "save");
        QCOMPARE(status(*g), QStringLiteral("Saved ") + path);
        QVERIFY(QFile::exists(path));
    }

    void copy_puts_the_whole_script_on_the_clipboard() {
        auto g = open_window();
        QVERIFY(g);
        click(*g, "generate");
        QTextCursor part = g->out->textCursor();
        // Selects positions 3 to 12, nine characters at the start of the second line. A copy that
        // followed the selection would put only "    Disab" on the clipboard.
        part.setPosition(3);
        part.setPosition(12, QTextCursor::KeepAnchor);
        g->out->setTextCursor(part);

        click(*g, "copy");
        QCOMPARE(status(*g), QStringLiteral("Copied to the clipboard."));
        QCOMPARE(status_colour(*g), colour(theme::GOOD));
        const QString copied = QGuiApplication::clipboard()->text();
        QVERIFY(copied.startsWith(QStringLiteral("<#\n    Disable inactive AD users\n")));
        QVERIFY(!copied.endsWith(QLatin1Char('\n')));
        // The shown script has 35 line feeds and the copy drops the one at the end. The comparison
        // below shows that this is the sole difference.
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
        // Keys go straight to the box, one that would insert and one that would delete, and the
        // script must be the same after both.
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
        // The palette can differ from what is painted when a style sheet is in force, so one real
        // pixel is checked too. It is taken near the bottom right corner, away from where the
        // script begins.
        const QImage image = g->out->viewport()->grab().toImage();
        QCOMPARE(QColor(image.pixel(image.width() - 2, image.height() - 2)), colour(theme::CARD_2));
    }

    void save_writes_the_script_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("written");
        // A name already ending in .ps1, in either case, is used as it is. Any other gets .ps1
        // added at the end, so notes.txt becomes notes.txt.ps1 and its own extension is kept.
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

        // The request the window made to the dialog, recorded by the seam. The suggested name is
        // the task's id with .ps1 added.
        const ui::dialog_seam::SaveRequest asked = ui::dialog_seam::last_save_request();
        QCOMPARE(asked.default_name, QStringLiteral("disable-inactive-users.ps1"));
        QCOMPARE(asked.default_suffix, QStringLiteral("ps1"));
        QCOMPARE(asked.filters.value(0), QStringLiteral("PowerShell file (*.ps1)"));

        const QString path = dir.filePath(written);
        QCOMPARE(status(*g), QStringLiteral("Saved ") + path);
        QCOMPARE(status_colour(*g), colour(theme::GOOD));
        // Exactly one file: neither the name without its extension nor a temporary may remain
        // beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{written});

        const QByteArray bytes = read_bytes(path);
        // The file begins with the UTF-8 byte order mark, and its line breaks are CR LF, unlike
        // the plain line feeds in the box and on the clipboard.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF<#\r\n"));
        QCOMPARE(bytes.back(), '}'); // the body's last line, with no line break after it
        // The three equal counts work together: 34 pairs, 34 line feeds and 34 carriage returns
        // leave no room for either character on its own.
        QCOMPARE(bytes.count("\r\n"), 34);
        QCOMPARE(bytes.count('\n'), 34);
        QCOMPARE(bytes.count('\r'), 34);
        // Skips the three bytes of the byte order mark. With the line breaks turned back into
        // plain ones, the file must match the box apart from the final line feed.
        QByteArray text = bytes.mid(3);
        text.replace("\r\n", "\n");
        QCOMPARE(QString::fromUtf8(text) + QLatin1Char('\n'), shown(*g));
    }

    void a_cancelled_save_says_nothing() {
        auto g = open_window();
        QVERIFY(g);
        click(*g, "generate");
        const QString generated = status(*g);
        // No answer stands for the user closing the dialog without choosing. The status must then
        // still be the one Generate left.
        ui::dialog_seam::set_next_save_answer(std::nullopt);
        click(*g, "save");
        QCOMPARE(status(*g), generated);
        QCOMPARE(status_colour(*g), colour(theme::GOOD));
    }

    void a_failed_save_keeps_what_was_there_data() {
        // directory is created before the save, earlier_file asks for a file already at the
        // target, reason is the std::errc value the message must explain, and a size_cap of 0
        // means no cap.
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<bool>("earlier_file");
        QTest::addColumn<int>("reason");
        QTest::addColumn<int>("size_cap");
        QTest::newRow("missing directory")
            << "missing/x.ps1"
            << "" << false << int(std::errc::no_such_file_or_directory) << 0;
        // Creating x.ps1/keep makes x.ps1 itself a directory, and one that is not empty, so the
        // save cannot put a file in its place.
        QTest::newRow("directory at the path")
            << "x.ps1"
            << "x.ps1/keep" << false << int(std::errc::is_a_directory) << 0;
        // The earlier file is 7 bytes long and written before the cap applies. The script is
        // longer than 256 bytes, so its write stops part of the way through.
        QTest::newRow("disk full part-way") << "x.ps1"
                                            << "" << true << int(std::errc::file_too_large) << 256;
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
            // The cap lives in a block of its own, so it covers this one click and is lifted
            // before the later checks and the second save. The optional lets the other rows run
            // without it.
            std::optional<FileSizeCap> cap;
            if (size_cap > 0) cap.emplace(static_cast<rlim_t>(size_cap));
            click(*g, "save");
        }

        const QString why =
            QString::fromStdString(std::make_error_code(std::errc(reason)).message());
        // The two-argument form of arg() fills both places in one pass, so a percent sign in the
        // path could not be taken for a placeholder.
        QCOMPARE(status(*g), QStringLiteral("Could not save %1: %2").arg(path, why));
        QCOMPARE(status_colour(*g), colour(theme::BAD));
        if (earlier_file)
            QCOMPARE(read_bytes(path), QByteArray("earlier"));
        else
            QVERIFY(!QFileInfo(path).isFile());
        QVERIFY(!QFileInfo(path + QStringLiteral(".tmp")).isFile());
        // A failed save has to tidy up after itself as well as leave the target alone.
        QVERIFY(temporaries(dir.path()).isEmpty());
        if (!directory.isEmpty()) QVERIFY(QFileInfo(dir.filePath(directory)).isDir());

        // The window carries on: the script is still shown and saves elsewhere.
        QCOMPARE(shown(*g), script);
        const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.ps1"));
        ui::dialog_seam::set_next_save_answer(elsewhere);
        // In the capped row this save also depends on the limit having been restored.
        click(*g, "save");
        QCOMPARE(status(*g), QStringLiteral("Saved ") + elsewhere);
        QVERIFY(QFile::exists(elsewhere));
    }

    void copy_and_save_give_the_generated_script() {
        QTemporaryDir dir;
        auto g = open_window();
        QVERIFY(g);
        click(*g, "generate");
        // Typed after Generate and not generated again, so the field now says 7 while the script
        // still says 90. Copy and Save must follow the script.
        set_field(*g, "days", QStringLiteral("7"));

        click(*g, "copy");
        const QString copied = QGuiApplication::clipboard()->text();
        // The line feeds on both sides make this match the whole line, not part of a longer value.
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
        // Only the OU varies. These characters are the ones a text widget may alter when its text
        // is read back, so a script taken from the output box could differ from the one that was
        // built.
        QTest::addColumn<QString>("ou");
        QTest::newRow("no-break space") << QStringLiteral("OU=Left\u00A0Right,DC=example");
        QTest::newRow("line separator") << QStringLiteral("OU=Left\u2028Right,DC=example");
        QTest::newRow("paragraph separator") << QStringLiteral("OU=Left\u2029Right,DC=example");
        QTest::newRow("lone carriage return") << QStringLiteral("OU=Left\rRight,DC=example");
        QTest::newRow("all of them") << QStringLiteral("A\u00A0\u2028\r\u2029\r\nB\u00A0C");
        QTest::newRow("100,000 characters") << QString(100'000, QLatin1Char('x'));
        // 50,000 + 3 + 49,997 again makes 100,000 characters, with the odd ones in the middle.
        QTest::newRow("100,000 characters, odd ones among them")
            << QString(50'000, QLatin1Char('x')) + QStringLiteral("\u00A0\u2028\r") +
                   QString(49'997, QLatin1Char('y'));
    }

    void copy_and_save_hold_exactly_the_built_script() {
        QFETCH(QString, ou);
        QTemporaryDir dir;
        auto g = open_window();
        QVERIFY(g);
        paste_into(*g, "ou", ou);
        // QLineEdit holds 32,767 characters unless told otherwise, and it could also alter unusual
        // ones. Checking here separates a loss in the field from one in copying or saving.
        QCOMPARE(g->fields.at("ou")->text(), ou);
        click(*g, "generate");
        // The expected script is built directly, with the 90 that the days field still holds from
        // its example. It is not read from the output box, whose plain text would not keep these
        // characters.
        const std::string built = tvbase::psgen::build("disable-inactive-users",
                                                       {{"days", "90"}, {"ou", ou.toStdString()}});

        click(*g, "copy");
        QCOMPARE(status(*g), QStringLiteral("Copied to the clipboard."));
        // The clipboard gets the built script with the space around it trimmed, which is why the
        // final line feed is missing there.
        QCOMPARE(QGuiApplication::clipboard()->text().toStdString(),
                 std::string(tvbase::psgen::trim_space(built)));

        const QString path = dir.filePath(QStringLiteral("odd.ps1"));
        ui::dialog_seam::set_next_save_answer(path);
        click(*g, "save");
        QCOMPARE(status(*g), QStringLiteral("Saved ") + path);
        QCOMPARE(read_bytes(path).toStdString(), tvbase::psgen::ps1_file_bytes(built));
    }

    void a_save_leaves_alone_what_stands_at_the_old_temporary_name() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.ps1"));
        QVERIFY(write_bytes(path, "earlier"));
        // This file belongs to the user even though its name is the target plus .tmp. A save that
        // used that name for its own work would overwrite or remove it.
        QVERIFY(write_bytes(path + QStringLiteral(".tmp"), "the user's own file"));
        auto g = open_window();
        QVERIFY(g);
        click(*g, "generate");
        ui::dialog_seam::set_next_save_answer(path);
        click(*g, "save");
        QCOMPARE(status(*g), QStringLiteral("Saved ") + path);
        // The earlier contents of the target are replaced, so the save did go through while the
        // neighbouring file stayed as it was.
        QVERIFY(read_bytes(path).startsWith("\xEF\xBB\xBF<#"));
        QCOMPARE(read_bytes(path + QStringLiteral(".tmp")), QByteArray("the user's own file"));
        QVERIFY(temporaries(dir.path()).isEmpty());
    }

    void the_description_never_widens_the_window() {
        auto g = open_window();
        QVERIFY(g);
        QWidget* root = g->app.root;
        // At 880 pixels the task column is narrow enough for a description to be longer than its
        // line.
        root->resize(880, 600);
        settle(root);
        for (const Task& task : CATALOGUE) {
            press_card(*g, QString::fromLatin1(task.id));
            QLabel* why = detail_line(*g, "task_why");
            // The description has to stay on one line, with neither line breaks nor wrapping, so
            // its length could push the window wider if the label insisted on its full width.
            QVERIFY(!why->text().contains(QLatin1Char('\n')));
            QVERIFY(!why->wordWrap());
            QCOMPARE(root->width(), 880);
            // The present width alone would not show a layout that wants more room, so the
            // smallest width the layout accepts is checked too.
            QVERIFY(root->minimumSizeHint().width() <= 880);
            // The label takes its width from the pane and not from its text.
            QCOMPARE(why->width(), g->detail->width());
            QCOMPARE(why->height(), why->sizeHint().height());
        }
        // The description is wider than the pane at this size, so its end is cut off.
        QLabel* why = detail_line(*g, "task_why");
        // The loop ends on empty-groups, so this measures that task's description. It proves that
        // the text really is too long here, without which the width checks would say little.
        QVERIFY(why->fontMetrics().horizontalAdvance(why->text()) > why->width());
    }
};

// Supplies main() with a QApplication, which widgets need, and runs the slots. The moc output is
// included after it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(GeneratorTest)
#include "test_generator.moc"
