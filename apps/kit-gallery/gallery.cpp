/*
 * Builds the gallery page out of three columns above a scrolling list of findings. fill_gallery is
 * the entry point: it sets the badges, places the columns side by side, adds the list below them
 * and ends with a status message. The column builders each start from column() and return a box
 * that the caller places. Only the buttons column needs the shell itself, because its click
 * handlers write to the status line and start the slow work; they hold it by reference, so it must
 * outlive the buttons.
 */
#include "apps/kit-gallery/gallery.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>
#include <thread>

#include "tvbase/theme/theme.h"
#include "tvbase/ui/ui.h"

namespace ui = tvbase::ui;
namespace theme = tvbase::theme;

namespace {

// The heading goes into the box's own layout, which callers fetch again with ui::column_of to
// append below it.
QWidget* column(QWidget* parent, const QString& title) {
    auto* box = new QWidget(parent);
    ui::column_of(box)->addWidget(ui::heading(box, title));
    return box;
}

QWidget* fields(QWidget* parent) {
    QWidget* box = column(parent, QStringLiteral("Fields"));
    ui::field(box, QStringLiteral("Organisational unit"),
              QStringLiteral("OU=Staff,DC=example,DC=com"));
    ui::field(box, QStringLiteral("Password (masked)"), QStringLiteral("secret"), 32,
              QStringLiteral("\u2022"));
    // ui::field puts its caption and input into the box's layout itself; a plain label has to be
    // added by hand.
    QVBoxLayout* lines = ui::column_of(box);
    QLabel* note = ui::label(box, QStringLiteral("A label in INK_3 and MONO_S,\nover two lines."),
                             theme::INK_3, theme::MONO_S);
    note->setContentsMargins(0, 8, 0, 0);
    lines->addWidget(note);
    lines->addStretch(1);
    return box;
}

QWidget* buttons(QWidget* parent, ui::App& app) {
    QWidget* box = column(parent, QStringLiteral("Buttons"));
    QVBoxLayout* lines = ui::column_of(box);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(8);
    // Called at once with a caption, this returns the click handler: report("Normal") gives one
    // that says "Normal pressed." The caption is captured by copy, since the handler runs long
    // after this function has returned.
    const auto report = [&app](const QString& what) {
        return [&app, what] { app.say(what + QStringLiteral(" pressed.")); };
    };
    row->addWidget(ui::button(box, QStringLiteral("Normal"), report(QStringLiteral("Normal"))));
    // The two trailing flags are primary and danger, in that order; "Both" sets the two together.
    row->addWidget(
        ui::button(box, QStringLiteral("Primary"), report(QStringLiteral("Primary")), true));
    row->addWidget(
        ui::button(box, QStringLiteral("Danger"), report(QStringLiteral("Danger")), false, true));
    row->addWidget(
        ui::button(box, QStringLiteral("Both"), report(QStringLiteral("Both")), true, true));
    QPushButton* off = ui::button(box, QStringLiteral("Disabled"), {});
    off->setEnabled(false);
    row->addWidget(off);
    row->addStretch(1);
    lines->addLayout(row);

    auto* slow_row = new QHBoxLayout;
    slow_row->setContentsMargins(0, 0, 0, 8);
    QPushButton* slow = ui::button(box, QStringLiteral("Run slow work"), {}, true);
    // With the button as context object, the connection ends when the button is destroyed.
    QObject::connect(slow, &QPushButton::clicked, slow, [&app, slow] {
        app.say(QStringLiteral("Working for three seconds\u2026"), theme::AMBER);
        app.work(
            [] {
                std::this_thread::sleep_for(std::chrono::seconds(3));
                // The result must hold exactly an int: the any_cast<int> below throws
                // std::bad_any_cast for any other type, even long.
                return std::any(42);
            },
            [&app](std::any result, const std::exception_ptr& error) {
                // The error is tested first, so the result is unpacked only when the work
                // succeeded.
                if (error)
                    app.say(QStringLiteral("The work failed."), theme::BAD);
                else
                    app.say(QStringLiteral("The work returned %1.").arg(std::any_cast<int>(result)),
                            theme::GOOD);
            },
            slow);
    });
    slow_row->addWidget(slow);
    slow_row->addStretch(1);
    lines->addLayout(slow_row);

    QFrame* sized_card = ui::card(box);
    // The margins below leave the two labels at most 232 by 38 pixels (260 - 28 by 54 - 16), so
    // larger fonts or longer texts need a larger card.
    sized_card->setFixedSize(260, 54);
    auto* inside = new QVBoxLayout(sized_card);
    inside->setContentsMargins(14, 8, 14, 8);
    inside->addWidget(ui::label(sized_card, QStringLiteral("A card, sized by its caller"),
                                theme::INK, theme::FONT_B));
    inside->addWidget(
        ui::label(sized_card, QStringLiteral("READS ONLY"), theme::GOOD, theme::MONO_S));
    lines->addWidget(sized_card);
    lines->addStretch(1);
    return box;
}

QWidget* text_box(QWidget* parent) {
    QWidget* box = column(parent, QStringLiteral("Mono box"));
    ui::MonoBox mono = ui::mono_box(box, 7);
    QString text;
    // Thirty lines in a box asked to show 7 give it something to scroll.
    for (int line = 1; line <= 30; ++line)
        text += QStringLiteral("Write-Output \"line %1 of the mono box\"\n").arg(line);
    mono.text->setPlainText(text);
    mono.outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* lines = ui::column_of(box);
    lines->addSpacing(8);
    lines->addWidget(mono.outer, 1);
    return box;
}

// Each piece is 40 characters with its three-digit number, so 25 passes, event-000 to event-024,
// reach exactly 1,000. The final cut matters only if the wording changes.
QString long_evidence() {
    QString text;
    for (int i = 0; text.size() < 1000; ++i)
        text += QStringLiteral("event-%1 logon failure for svc-backup; ")
                    .arg(i, 3, 10, QLatin1Char('0'));
    return text.left(1000);
}

void findings(ui::Scroller& list) {
    ui::finding_row(list.inner, QStringLiteral("critical"),
                    QStringLiteral("Evidence of 1,000 characters, cut to 400"),
                    QStringLiteral("The evidence below is cut to its first 400 characters; the "
                                   "lines below the title wrap at 760 pixels."),
                    QStringLiteral("Rotate the service account's password."), long_evidence());
    const QString detail =
        QStringLiteral("What the check found, in one or two sentences that a busy "
                       "administrator can read at a glance.");
    // Rows come from the theme's own table, so a severity added there shows up here unasked.
    for (const auto& entry : theme::SEVERITY) {
        const QString key = QString::fromStdString(entry.first);
        ui::finding_row(list.inner, key, QStringLiteral("A finding of severity ") + key, detail,
                        QStringLiteral("What to do about it."));
    }
    // This key must stay out of theme::SEVERITY, or the row no longer shows the fallback.
    ui::finding_row(list.inner, QStringLiteral("Unlisted"),
                    QStringLiteral("A severity that is not in the table"),
                    QStringLiteral("Its dot and word fall back to INK_3."));
    ui::finding_row(list.inner, QStringLiteral("info"),
                    QStringLiteral("An empty detail and no fix"), QString());
}

} // namespace

void fill_gallery(tvbase::ui::App& app) {
    app.badge(QStringLiteral("Offline \u00B7 generation only"), theme::GOOD);
    app.badge(QStringLiteral("Kit gallery"), theme::CYAN);

    QVBoxLayout* page = ui::column_of(app.body);
    auto* top = new QHBoxLayout;
    top->setSpacing(24);
    // Stretch 1, 0, 1: the outer columns share the spare width and the buttons take only what they
    // need.
    top->addWidget(fields(app.body), 1);
    top->addWidget(buttons(app.body, app), 0);
    top->addWidget(text_box(app.body), 1);
    page->addLayout(top);
    QLabel* list_heading = ui::heading(app.body, QStringLiteral("Findings"));
    list_heading->setContentsMargins(0, 12, 0, 6);
    page->addWidget(list_heading);
    // pack places the list in the page itself, so it has to come after the heading is added.
    auto& list = (new ui::Scroller(app.body))->pack(1);
    findings(list);

    app.say(QStringLiteral("Every factory of the kit is on this page."));
}
