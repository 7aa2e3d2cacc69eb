// What the window refuses and how it fails: overlong fields, pastes of marker
// text, each refusal and failure said in words, long lines, and the question
// about the file a save writes.

#include "support.h"

using namespace powershell_test;

class LimitsTest : public QObject {
    Q_OBJECT

  private slots:
    void init() { start_each_test(); }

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
            const AddressSpaceCap cap(rlim_t{256} * 1024 * 1024);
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
        // The builder builds until the test makes it refuse.
        Generator::Builder builder = Generator::default_builder();
        auto g = open_active_window([&](std::string_view id, const tvbase::psgen::Values& values) {
            return builder(id, values);
        });
        QVERIFY(g);
        click(*g, "generate");
        const QString before = shown(*g);
        std::vector<std::string> names;
        for (const QString& name : params)
            names.push_back(name.toStdString());
        builder = [&](std::string_view, const tvbase::psgen::Values&) -> std::string {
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
        // The builder builds, fails while the test wants it to, then builds again.
        bool failing = false;
        auto g = generated_window(
            [&](std::string_view id, const tvbase::psgen::Values& values) -> std::string {
                if (!failing) return tvbase::psgen::build(id, values);
                if (failure == 0) throw std::bad_alloc();
                if (failure == 1) throw std::runtime_error("the template store is gone");
                throw 42;
            });
        QVERIFY(g);
        const QString before = shown(*g);
        failing = true;
        click(*g, "generate");
        QCOMPARE(status(*g), message);
        QCOMPARE(status_colour(*g), colour(theme::BAD));
        QCOMPARE(shown(*g), before);
        QVERIFY(g->out->isReadOnly());
        failing = false;
        set_field(*g, "days", QStringLiteral("30"));
        click(*g, "generate");
        QCOMPARE(status(*g), generated("disable-inactive-users"));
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
        QVERIFY(!showing(bar)); // nothing shown yet
        click(*g, "generate");
        settle(g->app.root);
        const int widest = widest_line(*g);
        const QString line = shown(*g).split(QLatin1Char('\n')).at(widest);
        const bool too_wide =
            QFontMetrics(g->out->font()).horizontalAdvance(line) > g->out->viewport()->width();
        QCOMPARE(showing(bar), too_wide);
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
        auto g = generated_window();
        QVERIFY(g);
        const QString generated = status(*g);
        ui::dialog_seam::set_next_save_answer(dir.filePath(QStringLiteral("report.txt")), replace);
        click(*g, "save");
        QCOMPARE(ui::dialog_seam::last_save_request().replace_asked, written);
        QCOMPARE(status(*g), replace ? QStringLiteral("Saved ") + shown(written) : generated);
        QCOMPARE(read_bytes(written).startsWith("\xEF\xBB\xBF<#"), replace);
        QCOMPARE(read_bytes(dir.filePath(QStringLiteral("report.txt"))), QByteArray("notes"));
    }
};

QTEST_MAIN(LimitsTest)
#include "limits_test.moc"
