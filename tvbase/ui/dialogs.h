#pragma once

// The kit's standard dialogs. Each belongs to the main window (see
// main_window), blocks input to it while open and returns when closed.

#include <QString>
#include <QStringList>

#include <optional>

namespace tvbase::ui {

// Asks where to save a file of `kind` and returns the chosen path, or empty
// text on cancel. The extension is ".pdf" for "PDF", ".ps1" for "PowerShell"
// and ".txt" for any other kind; a name typed without one gets it.
QString save_dialog(const QString& default_name, const QString& kind = QStringLiteral("PDF"));
// A warning message box with an OK button.
void warn(const QString& title, const QString& text);
// An information message box with an OK button.
void inform(const QString& title, const QString& text);

// Test seam: dialogs that answer without opening a window.
namespace dialog_seam {

struct SaveRequest {
    QString default_name;
    QString default_suffix; // without the dot, e.g. "ps1"
    QStringList filters;    // e.g. {"PowerShell file (*.ps1)", "All files (*.*)"}
};
// The next save_dialog returns this answer without opening a window: an
// empty optional answers "cancel"; a path is returned as if typed (the
// default suffix is added to a name without an extension, as the real
// dialog does).
void set_next_save_answer(std::optional<QString> answer);
// What the last save_dialog showed, or would have shown.
SaveRequest last_save_request();

enum class MessageKind { warning, information };
struct MessageRequest {
    MessageKind kind;
    QString title;
    QString text;
};
// While on, warn and inform record their message instead of showing it.
void capture_messages(bool on);
// The last message recorded while capturing.
std::optional<MessageRequest> last_message();

} // namespace dialog_seam

} // namespace tvbase::ui
