// The save dialog and the message boxes, through the seam and for real.

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "tvbase/ui/ui.h"

namespace ui = tvbase::ui;
namespace seam = tvbase::ui::dialog_seam;

namespace {

// Runs `look` on the modal dialog that opens next, once it is up.
void when_dialog_opens(const std::function<void(QWidget*)>& look) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, look] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            poll->stop();
            poll->deleteLater();
            look(dialog);
        }
    });
    poll->start(10);
}

// Once `shown` is closed, runs `look` on the modal dialog that opens next.
void when_closed_then_next(QWidget* shown, const std::function<void(QWidget*)>& look) {
    auto* poll = new QTimer;
    QPointer<QWidget> closing(shown);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, closing, look] {
        QWidget* now = QApplication::activeModalWidget();
        if (now && now != closing.data()) {
            poll->stop();
            poll->deleteLater();
            look(now);
        }
    });
    poll->start(10);
}

// The generator's rule: a name that does not end in ".ps1" gets it.
QString with_ps1(const QString& chosen) {
    return chosen.endsWith(QStringLiteral(".ps1"), Qt::CaseInsensitive)
               ? chosen
               : chosen + QStringLiteral(".ps1");
}

// Where the first save dialog of a session opens.
QString documents_or_home() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

} // namespace

class DialogsTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt's own file dialog keeps its state in the user's settings; keep the
    // test's out of them.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
#ifdef Q_OS_WIN
        // The native Windows dialog is a window of its own that no test can
        // answer; Qt's own dialog takes the same settings from the kit.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
#endif
    }

    void file_types_and_extension_by_kind_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QStringList>("filters");
        const QString all = QStringLiteral("All files (*.*)");
        QTest::newRow("default kind") << QString() << "pdf" << QStringList{"PDF file (*.pdf)", all};
        QTest::newRow("PDF") << "PDF"
                             << "pdf" << QStringList{"PDF file (*.pdf)", all};
        QTest::newRow("PowerShell") << "PowerShell"
                                    << "ps1" << QStringList{"PowerShell file (*.ps1)", all};
        QTest::newRow("letter case counts") << "powershell"
                                            << "txt" << QStringList{"powershell file (*.txt)", all};
        QTest::newRow("pdf in small letters") << "pdf"
                                              << "txt" << QStringList{"pdf file (*.txt)", all};
        QTest::newRow("another kind") << "Report"
                                      << "txt" << QStringList{"Report file (*.txt)", all};
    }
    void file_types_and_extension_by_kind() {
        QFETCH(QString, kind);
        QFETCH(QString, suffix);
        QFETCH(QStringList, filters);
        seam::set_next_save_answer(std::nullopt);
        const QString chosen = kind.isNull() ? ui::save_dialog(QStringLiteral("report"))
                                             : ui::save_dialog(QStringLiteral("report"), kind);
        QCOMPARE(chosen, QString());
        const seam::SaveRequest asked = seam::last_save_request();
        QCOMPARE(asked.default_name, QStringLiteral("report"));
        QCOMPARE(asked.default_suffix, suffix);
        QCOMPARE(asked.filters, filters);
    }

    void answers_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("returned");
        QTest::newRow("no extension gets .ps1") << "C:/Scripts/disable"
                                                << "C:/Scripts/disable.ps1";
        QTest::newRow("own extension is kept") << "C:/Scripts/disable.ps1"
                                               << "C:/Scripts/disable.ps1";
        QTest::newRow("another extension is kept") << "C:/Notes/notes.txt"
                                                   << "C:/Notes/notes.txt";
        QTest::newRow("a dot in a folder name") << "C:/v1.2/run"
                                                << "C:/v1.2/run.ps1";
    }
    void answers() {
        QFETCH(QString, typed);
        QFETCH(QString, returned);
        seam::set_next_save_answer(typed);
        QCOMPARE(ui::save_dialog(QStringLiteral("script.ps1"), QStringLiteral("PowerShell")),
                 returned);
    }

    // A Start-menu shortcut or a prompt sets the working folder to anything,
    // an install folder say; the first dialog opens in Documents all the same.
    void the_first_dialog_opens_in_documents_not_the_working_folder() {
        QTemporaryDir working;
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(working.path()));
        seam::set_next_save_answer(std::nullopt);
        ui::save_dialog(QStringLiteral("report"));
        QDir::setCurrent(before);
        const QString folder = seam::last_save_request().folder;
        QCOMPARE(folder, documents_or_home());
        QVERIFY(QDir(folder).canonicalPath() != QDir(working.path()).canonicalPath());
        // An answer through the seam is no save of the user's: it is not remembered.
        seam::set_next_save_answer(working.filePath(QStringLiteral("x.pdf")));
        ui::save_dialog(QStringLiteral("x"));
        seam::set_next_save_answer(std::nullopt);
        ui::save_dialog(QStringLiteral("y"));
        QCOMPARE(seam::last_save_request().folder, documents_or_home());
    }

    void an_answer_is_used_once() {
        seam::set_next_save_answer(QStringLiteral("C:/Reports/a.pdf"));
        QCOMPARE(ui::save_dialog(QStringLiteral("a")), QStringLiteral("C:/Reports/a.pdf"));
        seam::set_next_save_answer(std::nullopt);
        QCOMPARE(ui::save_dialog(QStringLiteral("b")), QString());
    }

    // Without an answer the real dialog opens, modal over the main window.
    void the_real_save_dialog() {
        ui::App app(QStringLiteral("Tool"), QStringLiteral("Tag"));
        QVERIFY(QTest::qWaitForWindowExposed(app.root));
        QTemporaryDir folder;
        struct Seen {
            QWidget* parent = nullptr;
            bool modal = false;
            QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
            QStringList filters;
            QString suffix;
            bool qt_asks_before_overwriting = true;
            QString name;
            QString folder;
        } seen;
        when_dialog_opens([&](QWidget* shown) {
            auto* dialog = qobject_cast<QFileDialog*>(shown);
            auto* name = shown->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!dialog || !name) {
                static_cast<QDialog*>(shown)->reject();
                return;
            }
            seen = {dialog->parentWidget(),
                    dialog->isModal(),
                    dialog->acceptMode(),
                    dialog->nameFilters(),
                    dialog->defaultSuffix(),
                    !dialog->testOption(QFileDialog::DontConfirmOverwrite),
                    name->text(),
                    dialog->directory().absolutePath()};
            dialog->setDirectory(folder.path());
            name->setText(QStringLiteral("typed"));
            static_cast<QDialog*>(dialog)->accept();
        });
        const QString chosen = ui::save_dialog(QStringLiteral("disable-inactive-users.ps1"),
                                               QStringLiteral("PowerShell"));
        QCOMPARE(seen.parent, app.root);
        QVERIFY(seen.modal);
        QCOMPARE(seen.mode, QFileDialog::AcceptSave);
        QCOMPARE(seen.filters, (QStringList{"PowerShell file (*.ps1)", "All files (*.*)"}));
        QCOMPARE(seen.suffix, QStringLiteral("ps1"));
        // The kit asks about the file that is written, not Qt about the name typed.
        QVERIFY(!seen.qt_asks_before_overwriting);
        QCOMPARE(seen.name, QStringLiteral("disable-inactive-users.ps1"));
        QCOMPARE(QFileInfo(chosen).fileName(), QStringLiteral("typed.ps1"));
        QCOMPARE(QFileInfo(chosen).dir().canonicalPath(), QDir(folder.path()).canonicalPath());
        QCOMPARE(seen.folder, QDir(documents_or_home()).absolutePath());

        // The next dialog opens where the last save went.
        when_dialog_opens([&](QWidget* shown) {
            if (auto* dialog = qobject_cast<QFileDialog*>(shown))
                seen.folder = dialog->directory().absolutePath();
            static_cast<QDialog*>(shown)->reject();
        });
        QCOMPARE(ui::save_dialog(QStringLiteral("again.ps1"), QStringLiteral("PowerShell")),
                 QString());
        QCOMPARE(QDir(seen.folder).canonicalPath(), QDir(folder.path()).canonicalPath());
    }

    // The kind is a key; the words name the type, and may be translated.
    void the_kind_and_its_words_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("first_filter");
        QTest::newRow("translated words") << "PowerShell"
                                          << "[PowerShell]"
                                          << "ps1"
                                          << "[PowerShell] file (*.ps1)";
        QTest::newRow("words of another language") << "PDF"
                                                   << "PDF-Datei"
                                                   << "pdf"
                                                   << "PDF-Datei file (*.pdf)";
        QTest::newRow("no words: the kind") << "PowerShell" << QString() << "ps1"
                                            << "PowerShell file (*.ps1)";
        QTest::newRow("words that are a kind do not choose it") << "Report"
                                                                << "PowerShell"
                                                                << "txt"
                                                                << "PowerShell file (*.txt)";
    }
    void the_kind_and_its_words() {
        QFETCH(QString, kind);
        QFETCH(QString, words);
        QFETCH(QString, suffix);
        QFETCH(QString, first_filter);
        seam::set_next_save_answer(QStringLiteral("C:/Reports/report"));
        const QString chosen = ui::save_dialog(QStringLiteral("report"), kind, words);
        QCOMPARE(chosen, QStringLiteral("C:/Reports/report.") + suffix);
        const seam::SaveRequest asked = seam::last_save_request();
        QCOMPARE(asked.default_suffix, suffix);
        QCOMPARE(asked.filters.value(0), first_filter);
    }

    // The question whether to replace a file is about the file that will be
    // written: "report.txt" typed, "report.txt.ps1" written.
    void it_asks_about_the_file_that_is_written_data() {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<bool>("replace");
        QTest::addColumn<QString>("asked");   // file name asked about; empty for none
        QTest::addColumn<QString>("written"); // file name returned; empty for none
        QTest::newRow("the file written exists, replace")
            << QStringList{"report.txt.ps1"} << true << "report.txt.ps1"
            << "report.txt.ps1";
        QTest::newRow("the file written exists, keep it")
            << QStringList{"report.txt.ps1"} << false << "report.txt.ps1"
            << "";
        QTest::newRow("only the name typed exists") << QStringList{"report.txt"} << false << ""
                                                    << "report.txt.ps1";
        QTest::newRow("nothing there") << QStringList{} << false << ""
                                       << "report.txt.ps1";
    }
    void it_asks_about_the_file_that_is_written() {
        QFETCH(QStringList, existing);
        QFETCH(bool, replace);
        QFETCH(QString, asked);
        QFETCH(QString, written);
        QTemporaryDir folder;
        for (const QString& name : existing) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        seam::set_next_save_answer(folder.filePath(QStringLiteral("report.txt")), replace);
        const QString chosen = ui::save_dialog(QStringLiteral("report.ps1"),
                                               QStringLiteral("PowerShell"), {}, with_ps1);
        QCOMPARE(chosen, written.isEmpty() ? QString() : folder.filePath(written));
        const QString question = seam::last_save_request().replace_asked;
        QCOMPARE(question, asked.isEmpty() ? QString() : folder.filePath(asked));
    }

    // The real dialog: Qt's own question is off, the kit's is asked, and on
    // no the dialog opens again, on the name that was typed.
    void the_real_dialog_asks_about_the_file_that_is_written() {
        ui::App app(QStringLiteral("Tool"), QStringLiteral("Tag"));
        QVERIFY(QTest::qWaitForWindowExposed(app.root));
        QTemporaryDir folder;
        {
            QFile file(folder.filePath(QStringLiteral("report.txt.ps1")));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QStringList events;
        // Each answer is given by the next dialog that opens.
        std::function<void(QWidget*)> answer_dialog;
        int dialogs = 0;
        answer_dialog = [&](QWidget* shown) {
            ++dialogs;
            if (auto* box = qobject_cast<QMessageBox*>(shown)) {
                events << QStringLiteral("asked: ") + box->text();
                const bool replace = dialogs > 3;
                box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
            } else if (auto* dialog = qobject_cast<QFileDialog*>(shown)) {
                auto* name = shown->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                events << QStringLiteral("dialog: ") + name->text();
                dialog->setDirectory(folder.path());
                name->setText(QStringLiteral("report.txt"));
                static_cast<QDialog*>(dialog)->accept();
            } else {
                static_cast<QDialog*>(shown)->reject();
            }
            if (dialogs < 4) when_closed_then_next(shown, answer_dialog);
        };
        when_dialog_opens(answer_dialog);
        const QString chosen = ui::save_dialog(QStringLiteral("start.ps1"),
                                               QStringLiteral("PowerShell"), {}, with_ps1);
        const QString question = QStringLiteral("asked: report.txt.ps1 already exists.\n"
                                                "Do you want to replace it?");
        QCOMPARE(events,
                 (QStringList{"dialog: start.ps1", question, "dialog: report.txt", question}));
        QCOMPARE(QFileInfo(chosen).fileName(), QStringLiteral("report.txt.ps1"));
        QCOMPARE(QFileInfo(chosen).dir().canonicalPath(), QDir(folder.path()).canonicalPath());
    }

    void cancelling_the_real_dialog_returns_empty_text() {
        ui::App app(QStringLiteral("Tool"), QStringLiteral("Tag"));
        when_dialog_opens([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
        QCOMPARE(ui::save_dialog(QStringLiteral("report.pdf")), QString());
    }

    void captured_messages_data() {
        QTest::addColumn<bool>("warning");
        QTest::newRow("warn") << true;
        QTest::newRow("inform") << false;
    }
    void captured_messages() {
        QFETCH(bool, warning);
        seam::capture_messages(true);
        if (warning)
            ui::warn(QStringLiteral("Disk"), QStringLiteral("The disk is full."));
        else
            ui::inform(QStringLiteral("Saved"), QStringLiteral("All done."));
        seam::capture_messages(false);
        const auto message = seam::last_message();
        QVERIFY(message);
        QCOMPARE(message->kind,
                 warning ? seam::MessageKind::warning : seam::MessageKind::information);
        QCOMPARE(message->title, warning ? QStringLiteral("Disk") : QStringLiteral("Saved"));
        QCOMPARE(message->text,
                 warning ? QStringLiteral("The disk is full.") : QStringLiteral("All done."));
    }

    void real_message_boxes_data() {
        captured_messages_data();
    }
    void real_message_boxes() {
        QFETCH(bool, warning);
        ui::App app(QStringLiteral("Tool"), QStringLiteral("Tag"));
        QVERIFY(QTest::qWaitForWindowExposed(app.root));
        struct Seen {
            QWidget* parent = nullptr;
            bool modal = false;
            QMessageBox::Icon icon = QMessageBox::NoIcon;
            QString title;
            QString text;
            QMessageBox::StandardButtons buttons;
        } seen;
        when_dialog_opens([&](QWidget* shown) {
            auto* box = qobject_cast<QMessageBox*>(shown);
            if (!box) {
                static_cast<QDialog*>(shown)->reject();
                return;
            }
            seen = {box->parentWidget(), box->isModal(), box->icon(),
                    box->windowTitle(),  box->text(),    box->standardButtons()};
            box->button(QMessageBox::Ok)->click();
        });
        if (warning)
            ui::warn(QStringLiteral("Title"), QStringLiteral("Text"));
        else
            ui::inform(QStringLiteral("Title"), QStringLiteral("Text"));
        QCOMPARE(seen.parent, app.root);
        QVERIFY(seen.modal);
        QCOMPARE(seen.icon, warning ? QMessageBox::Warning : QMessageBox::Information);
        QCOMPARE(seen.title, QStringLiteral("Title"));
        QCOMPARE(seen.text, QStringLiteral("Text"));
        QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
};

QTEST_MAIN(DialogsTest)
#include "ui_dialogs_test.moc"
