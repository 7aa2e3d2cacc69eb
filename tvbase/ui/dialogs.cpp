#include "tvbase/ui/dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

#include <utility>

#include "tvbase/ui/app.h"
#ifdef Q_OS_WIN
#include "tvbase/ui/internal/shell_save_dialog.h"
#endif

namespace tvbase::ui {
namespace {

struct Seam {
    bool save_answer_set = false;
    std::optional<QString> save_answer;
    bool replace = true;
    dialog_seam::SaveRequest last_save;
    QString last_folder; // of the last path a real dialog gave
    bool capture_messages = false;
    std::optional<dialog_seam::MessageRequest> last_message;
};

Seam& seam() {
    static Seam instance;
    return instance;
}

QString extension_for(const QString& kind) {
    if (kind == QLatin1String("PDF")) return QStringLiteral("pdf");
    if (kind == QLatin1String("PowerShell")) return QStringLiteral("ps1");
    return QStringLiteral("txt");
}

// The rule of the save dialog for a name typed without an extension.
QString with_default_suffix(const QString& path, const QString& suffix) {
    const QString name = QFileInfo(path).fileName();
    return name.contains(QLatin1Char('.')) ? path : path + QLatin1Char('.') + suffix;
}

// Where a save dialog opens: the folder of the last save it gave in this
// session, else the user's Documents folder (the home folder without one);
// never the working folder, which is whatever a shortcut or prompt set.
QString opening_folder() {
    if (!seam().last_folder.isEmpty()) return seam().last_folder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

// The platform's dialog asks about the name as typed, which need not be the
// file that is written: the question is the kit's own (may_replace).
QString ask_qt_for_path(const dialog_seam::SaveRequest& request, const QString& start) {
    QFileDialog dialog(main_window());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(request.filters);
    dialog.setDefaultSuffix(request.default_suffix);
    dialog.setDirectory(request.folder);
    dialog.selectFile(start); // a whole path chooses its folder too
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles().value(0);
}

// On Windows the shell's own dialog, unless the application asked for Qt's
// (or the shell's cannot be shown): Qt's keeps its history in the user's
// QtProject settings.
QString ask_for_path(const dialog_seam::SaveRequest& request, const QString& start) {
#ifdef Q_OS_WIN
    if (!QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs)) {
        const ShellSaveRequest shell{start, request.default_suffix, request.filters,
                                     request.folder};
        if (const std::optional<QString> chosen = shell_save_dialog(main_window(), shell))
            return *chosen;
    }
#endif
    return ask_qt_for_path(request, start);
}

// Whether the user lets the file at `path` be replaced.
bool may_replace(const QString& path) {
    const QString question =
        QCoreApplication::translate("Dialogs", "%1 already exists.\nDo you want to replace it?")
            .arg(QFileInfo(path).fileName());
    QMessageBox box(QMessageBox::Warning, QCoreApplication::translate("Dialogs", "Save"), question,
                    QMessageBox::Yes | QMessageBox::No, main_window());
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

QString seam_answer(Seam& state, const QString& suffix, const WrittenAs& written_as) {
    state.save_answer_set = false;
    const std::optional<QString> answer = std::exchange(state.save_answer, std::nullopt);
    if (!answer || answer->isEmpty()) return {};
    QString target = written_as(with_default_suffix(*answer, suffix));
    if (!QFileInfo::exists(target)) return target;
    state.last_save.replace_asked = target;
    return state.replace ? target : QString();
}

void show_message(dialog_seam::MessageKind kind, const QString& title, const QString& text) {
    if (seam().capture_messages) {
        seam().last_message = dialog_seam::MessageRequest{kind, title, text};
        return;
    }
    const auto icon =
        kind == dialog_seam::MessageKind::warning ? QMessageBox::Warning : QMessageBox::Information;
    QMessageBox box(icon, title, text, QMessageBox::Ok, main_window());
    box.exec();
}

} // namespace

QString save_dialog(const QString& default_name, const QString& kind, const QString& kind_words,
                    const WrittenAs& written_as) {
    const QString suffix = extension_for(kind);
    const QString words = kind_words.isEmpty() ? kind : kind_words;
    const dialog_seam::SaveRequest request{
        default_name,
        suffix,
        {QCoreApplication::translate("Dialogs", "%1 file (*.%2)").arg(words, suffix),
         QCoreApplication::translate("Dialogs", "All files (*.*)")},
        {},
        opening_folder(),
    };
    const WrittenAs target_of =
        written_as ? written_as : [](const QString& chosen) { return chosen; };
    Seam& state = seam();
    state.last_save = request;
    if (state.save_answer_set) return seam_answer(state, suffix, target_of);
    for (QString start = default_name;;) {
        const QString chosen = ask_for_path(request, start);
        if (chosen.isEmpty()) return {};
        state.last_folder = QFileInfo(chosen).absolutePath();
        QString target = target_of(chosen);
        if (!QFileInfo::exists(target) || may_replace(target)) return target;
        start = chosen; // choose again, from the name that was typed
    }
}

void warn(const QString& title, const QString& text) {
    show_message(dialog_seam::MessageKind::warning, title, text);
}

void inform(const QString& title, const QString& text) {
    show_message(dialog_seam::MessageKind::information, title, text);
}

namespace dialog_seam {

void set_next_save_answer(std::optional<QString> answer, bool replace) {
    seam().save_answer_set = true;
    seam().save_answer = std::move(answer);
    seam().replace = replace;
}

SaveRequest last_save_request() {
    return seam().last_save;
}

void capture_messages(bool on) {
    seam().capture_messages = on;
}

std::optional<MessageRequest> last_message() {
    return seam().last_message;
}

} // namespace dialog_seam

} // namespace tvbase::ui
