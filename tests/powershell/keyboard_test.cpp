// Every task by keyboard alone, the focus ring, and what a screen reader is
// told: the picker as a list, the fields and the status messages.

#include "support.h"

#ifdef Q_OS_WIN
#include "tests/shared/uia_probe.h"
#include "tvbase/ui/internal/announce.h"
#endif

using namespace powershell_test;

class KeyboardTest : public QObject {
    Q_OBJECT

  private slots:
    void init() { start_each_test(); }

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
            QCOMPARE(g->current->id, CATALOGUE.front().id);
        }
        QFrame* card = card_of(*g, id);
        QCOMPARE(focused_card(), id);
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
        QCOMPARE(focused_card(), id);
    }

    void home_end_and_the_ends_of_the_list() {
        auto g = open_active_window();
        QVERIFY(g);
        g->app.root->resize(880, 600);
        settle(g->app.root);
        const QString first_id = QString::fromStdString(CATALOGUE.front().id);
        const QString last_id = QString::fromStdString(CATALOGUE.back().id);
        QFrame* first = card_of(*g, first_id);
        QFrame* last = card_of(*g, last_id);
        key(*g, Qt::Key_Up);
        QCOMPARE(focused_card(), first_id);
        key(*g, Qt::Key_End);
        QCOMPARE(focused_card(), last_id);
        QVERIFY(wholly_visible(last));
        key(*g, Qt::Key_Down);
        QCOMPARE(focused_card(), last_id);
        key(*g, Qt::Key_Home);
        QCOMPARE(focused_card(), first_id);
        QVERIFY(wholly_visible(first));
        QCOMPARE(g->current->id, CATALOGUE.front().id);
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
        QCOMPARE(focused_card(), QStringLiteral("export-users"));
        // And from there the keyboard goes on: Down moves to the next card.
        key(*g, Qt::Key_Down);
        QCOMPARE(
            focused_card(),
            QString::fromStdString(
                CATALOGUE[static_cast<std::size_t>(index_of(QStringLiteral("export-users")) + 1)]
                    .id));
    }

    void generate_copy_and_save_by_keyboard_data() {
        QTest::addColumn<int>("press");
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
    }
    // Each button pressed with Space, and with Enter as Windows users
    // expect, not only in dialogs.
    void generate_copy_and_save_by_keyboard() {
        QFETCH(int, press);
        QTemporaryDir dir;
        auto g = open_active_window();
        QVERIFY(g);
        for (int i = 0; i < 3; ++i)
            key(*g, Qt::Key_Tab);
        QCOMPARE(focused(), button(*g, "generate"));
        key(*g, Qt::Key(press));
        QCOMPARE(status(*g), generated("disable-inactive-users"));
        QVERIFY(shown(*g).startsWith(QStringLiteral("<#\n    Disable inactive AD users\n")));

        key(*g, Qt::Key_Tab);
        QCOMPARE(focused(), button(*g, "copy"));
        key(*g, Qt::Key(press));
        QCOMPARE(status(*g), QStringLiteral("Copied to the clipboard."));
        QCOMPARE(QGuiApplication::clipboard()->text() + QLatin1Char('\n'), shown(*g));

        key(*g, Qt::Key_Tab);
        QCOMPARE(focused(), button(*g, "save"));
        const QString path = dir.filePath(QStringLiteral("by-keyboard.ps1"));
        ui::dialog_seam::set_next_save_answer(path);
        key(*g, Qt::Key(press));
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
        // only, and UI Automation raises its element-selected event from
        // that of an item added to the selection: the chosen card raises
        // one, the card left behind none.
        QCOMPARE(ScreenReader::of(users, QAccessible::SelectionAdd).size(), 1);
        QCOMPARE(ScreenReader::of(first, QAccessible::SelectionAdd).size(), 0);
        // Selecting by toggling, as Windows' selection pattern does: the
        // current item stays as it is, typed values and all.
        set_field(*g, "path", QStringLiteral("D:\\Exports\\users.csv"));
        accessible(users)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(g->fields.at("path")->text(), QStringLiteral("D:\\Exports\\users.csv"));
        accessible(first)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(g->current->id, std::string("disable-inactive-users"));
        QVERIFY(accessible(first)->state().selected);

        // The list's selection, as AT-SPI screen readers ask for it: the
        // current task alone, which they can change but never empty.
        auto* selection = dynamic_cast<ui::ListSelection*>(list);
        QVERIFY(selection);
        QCOMPARE(selection->selected_items(), QList<QAccessibleInterface*>{accessible(first)});
        const int users_index = list->indexOfChild(accessible(users));
        QVERIFY(selection->select_item(users_index));
        QCOMPARE(g->current->id, std::string("export-users"));
        QCOMPARE(selection->selected_items(), QList<QAccessibleInterface*>{accessible(users)});
        QVERIFY(!selection->deselect_item(users_index));
        QVERIFY(selection->deselect_item(list->indexOfChild(accessible(first))));
        QCOMPARE(g->current->id, std::string("export-users"));
        QVERIFY(!selection->select_item(list->childCount()));
    }

    void space_and_enter_choose_a_card_alike_data() {
        QTest::addColumn<int>("press");
        QTest::addColumn<QStringList>("told");
        QTest::newRow("Space") << int(Qt::Key_Space) << QStringList{};
        QTest::newRow("Return") << int(Qt::Key_Return) << QStringList{"selected"};
        QTest::newRow("Enter") << int(Qt::Key_Enter) << QStringList{"selected"};
    }
    // Space and Enter both choose the focused card, and both are heard as
    // "selected": Orca says it itself after Space only, so after Enter the
    // window tells it, on the status line's notification, which keeps its
    // message. A card that is chosen already is not chosen again.
    void space_and_enter_choose_a_card_alike() {
        QFETCH(int, press);
        QFETCH(QStringList, told);
        ScreenReader reader;
        auto g = open_active_window();
        QVERIFY(g);
        key(*g, Qt::Key_Down);
        QFrame* second = card_of(*g, QStringLiteral("export-group-membership"));
        QCOMPARE(focused(), second);
        ScreenReader::events().clear();
        key(*g, Qt::Key(press));
        QCOMPARE(g->current->id, std::string("export-group-membership"));
        QVERIFY(accessible(second)->state().selected);
        QCOMPARE(ScreenReader::of(second, QAccessible::SelectionAdd).size(), 1);
        QCOMPARE(ScreenReader::announced(), told);
        QCOMPARE(status(*g), OPENING);
        QCOMPARE(accessible(g->app.status)->text(QAccessible::Name), OPENING);

        ScreenReader::events().clear();
        key(*g, Qt::Key(press));
        QCOMPARE(ScreenReader::announced(), QStringList{});
        // The next message is told as ever.
        click(*g, "copy");
        QCOMPARE(ScreenReader::announced(), QStringList{GENERATE_FIRST});
    }

    // UI Automation hears a chosen card as Windows' own list items: its
    // element-selected event, which Qt raises from the card's SelectionAdd
    // (see cards_are_selectable_list_items), and the change of IsSelected
    // of the card chosen and of the card left behind, which Qt does not
    // raise: the kit raises it for an element with the runtime id of Qt's.
    void a_chosen_card_tells_ui_automation() {
#ifdef Q_OS_WIN
        ScreenReader reader;
        auto g = open_active_window();
        QVERIFY(g);
        key(*g, Qt::Key_Down);
        key(*g, Qt::Key_Space);
        QCOMPARE(g->current->id, std::string("export-group-membership"));
        for (const auto& [id, selected] : {std::pair{"export-group-membership", true},
                                           { "disable-inactive-users",
                                             false }}) {
            QFrame* card = card_of(*g, QString::fromLatin1(id));
            QCOMPARE(ui::raise_selected_changed(card), ui::UiaNotice::raised);
            IRawElementProviderSimple* element = ui::uia_stand_in(card);
            QVERIFY(element);
            const auto release = qScopeGuard([element] { element->Release(); });
            const shared_test::UiaValue is_selected =
                shared_test::uia_property(element, shared_test::UIA_IS_SELECTED);
            QCOMPARE(is_selected.type, VARTYPE(VT_BOOL));
            QCOMPARE(is_selected.truth, selected);
            QCOMPARE(shared_test::uia_property(element, shared_test::UIA_CONTROL_TYPE).number,
                     shared_test::UIA_LIST_ITEM);
            QCOMPARE(shared_test::uia_property(element, shared_test::UIA_NAME).text,
                     accessible(card)->text(QAccessible::Name));
            QCOMPARE(shared_test::uia_runtime_id(element),
                     (QList<long>{shared_test::UIA_APPEND_RUNTIME_ID,
                                  static_cast<long>(QAccessible::uniqueId(accessible(card)))}));
        }
#else
        QSKIP("UI Automation is Windows' own");
#endif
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
            QStringList told = ScreenReader::announced();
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
        QCOMPARE(announced(), QStringList{generated("disable-inactive-users")});
        click(*g, "copy");
        QCOMPARE(announced(), QStringList{"Copied to the clipboard."});
        const QString path = dir.filePath(QStringLiteral("heard.ps1"));
        ui::dialog_seam::set_next_save_answer(path);
        click(*g, "save");
        QCOMPARE(announced(), QStringList{QStringLiteral("Saved ") + shown(path)});
        QVERIFY(press_card(*g, QStringLiteral("export-users")));
        QCOMPARE(announced(), QStringList{});
    }
};

QTEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
