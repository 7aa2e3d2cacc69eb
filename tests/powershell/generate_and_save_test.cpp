// Generate, Copy and Save as .ps1 driven through the window's buttons: the
// line count, what the clipboard and the saved file hold, and what a failed or
// cancelled save leaves.

#include "support.h"

using namespace powershell_test;

class GenerateAndSaveTest : public QObject {
    Q_OBJECT

  private slots:
    void init() { start_each_test(); }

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
        QCOMPARE(status(*g), generated("disable-inactive-users"));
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
        auto g = generated_window();
        QVERIFY(g);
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
        QCOMPARE(copied.count(QLatin1Char('\n')), line_feeds_of("disable-inactive-users") - 1);
        QCOMPARE(copied + QLatin1Char('\n'), shown(*g));
    }

    void the_output_box_is_read_only_but_selectable() {
        auto g = generated_window();
        QVERIFY(g);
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
        auto g = generated_window();
        QVERIFY(g);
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
        // The last line feed is trimmed away.
        const int line_breaks = line_feeds_of("disable-inactive-users") - 1;
        QCOMPARE(bytes.count("\r\n"), line_breaks);
        QCOMPARE(bytes.count('\n'), line_breaks);
        QCOMPARE(bytes.count('\r'), line_breaks);
        QByteArray text = bytes.mid(3);
        text.replace("\r\n", "\n");
        QCOMPARE(QString::fromUtf8(text) + QLatin1Char('\n'), shown(*g));
    }

    void a_cancelled_save_says_nothing() {
        auto g = generated_window();
        QVERIFY(g);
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

        auto g = generated_window();
        QVERIFY(g);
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
        auto g = generated_window();
        QVERIFY(g);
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
        auto g = generated_window();
        QVERIFY(g);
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
};

QTEST_MAIN(GenerateAndSaveTest)
#include "generate_and_save_test.moc"
