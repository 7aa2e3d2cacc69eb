// The save dialog and the message boxes, through the seam and for real.

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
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
void when_dialog_opens(std::function<void(QWidget*)> look) {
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
            bool asks_before_overwriting = false;
            QString name;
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
                    name->text()};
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
        QVERIFY(seen.asks_before_overwriting);
        QCOMPARE(seen.name, QStringLiteral("disable-inactive-users.ps1"));
        QCOMPARE(QFileInfo(chosen).fileName(), QStringLiteral("typed.ps1"));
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
