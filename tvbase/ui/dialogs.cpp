#include "tvbase/ui/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

#include <utility>

#include "tvbase/ui/app.h"

namespace tvbase::ui {
namespace {

struct Seam {
    bool save_answer_set = false;
    std::optional<QString> save_answer;
    dialog_seam::SaveRequest last_save;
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

QString ask_for_path(const dialog_seam::SaveRequest& request) {
    QFileDialog dialog(main_window());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(request.filters);
    dialog.setDefaultSuffix(request.default_suffix);
    dialog.selectFile(request.default_name);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles().value(0);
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

QString save_dialog(const QString& default_name, const QString& kind) {
    const QString suffix = extension_for(kind);
    const dialog_seam::SaveRequest request{
        default_name,
        suffix,
        {kind + QStringLiteral(" file (*.") + suffix + QLatin1Char(')'),
         QStringLiteral("All files (*.*)")},
    };
    Seam& state = seam();
    state.last_save = request;
    if (!state.save_answer_set) return ask_for_path(request);
    state.save_answer_set = false;
    const std::optional<QString> answer = std::exchange(state.save_answer, std::nullopt);
    return answer && !answer->isEmpty() ? with_default_suffix(*answer, suffix) : QString();
}

void warn(const QString& title, const QString& text) {
    show_message(dialog_seam::MessageKind::warning, title, text);
}

void inform(const QString& title, const QString& text) {
    show_message(dialog_seam::MessageKind::information, title, text);
}

namespace dialog_seam {

void set_next_save_answer(std::optional<QString> answer) {
    seam().save_answer_set = true;
    seam().save_answer = std::move(answer);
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
