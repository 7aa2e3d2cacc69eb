// The generator window as it opens and as a task is chosen: its layout, the
// picker's cards, what selecting a task shows and repaints, and every text
// through a translation.

#include "support.h"

using namespace powershell_test;

class WindowTest : public QObject {
    Q_OBJECT

  private slots:
    void init() { start_each_test(); }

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
        QVERIFY(showing(warning));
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
            QCOMPARE(!ScreenReader::of(g->detail, QAccessible::ObjectReorder).isEmpty(),
                     step.detail_changes);
            QCOMPARE(!ScreenReader::of(g->params, QAccessible::ObjectReorder).isEmpty(),
                     step.params_change);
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
        const EventLog log(g->app.root, QEvent::Paint);
        g->select(task);
        g->generate();
        QTRY_VERIFY(log.received(g->out->viewport()));
        QVERIFY(log.received(g->app.status));
        QVERIFY(log.received(detail_line(*g, "task_heading")));
        QList<QWidget*> unchanged{button(*g, "generate"), button(*g, "copy"), button(*g, "save"),
                                  g->app.link, picker_canvas(*g)->viewport()};
        unchanged += picker_canvas(*g)->widget()->findChildren<QWidget*>();
        for (const QWidget* widget : unchanged)
            QVERIFY2(!log.received(widget), qPrintable(name_of(widget)));
    }

    // Going from task to task shows no widget: what comes and goes is
    // folded, since a widget shown while the pointer is over the window
    // makes Qt ask the window system where the pointer is, and wait. The
    // tasks in catalogue order go from two fields to none and back, with
    // and without the warning and the sideways scroll bar.
    void pressing_from_task_to_task_shows_no_widget() {
        auto g = open_window();
        QVERIFY(g);
        const EventLog shown_in_press(g->app.root, QEvent::Show);
        for (int round = 0; round < 2; ++round) {
            for (const auto& task : g->templates) {
                g->select(task);
                g->generate();
                QCoreApplication::processEvents();
            }
        }
        QCOMPARE(shown_in_press.names(), QStringList{});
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
                 QStringLiteral("[%1]").arg(generated("disable-inactive-users")));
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

QTEST_MAIN(WindowTest)
#include "window_test.moc"
