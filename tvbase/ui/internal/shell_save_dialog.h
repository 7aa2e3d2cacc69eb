#pragma once

// Windows' own save dialog (the shell's IFileSaveDialog), so that Windows
// remembers the last folder per program as it does for every program, and
// nothing of the dialog goes into the program's settings.

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace tvbase::ui {

struct ShellSaveRequest {
    QString default_name;   // a file name, or a whole path chosen before
    QString default_suffix; // without the dot, e.g. "ps1"
    QStringList filters;    // e.g. {"PowerShell file (*.ps1)", "All files (*.*)"}
    QString first_folder;   // where it opens while Windows remembers none for the program
};

// The chosen path (with forward slashes, as Qt writes paths), empty text on
// cancel, or nothing when the shell's dialog could not be shown.
std::optional<QString> shell_save_dialog(QWidget* parent, const ShellSaveRequest& request);

} // namespace tvbase::ui
