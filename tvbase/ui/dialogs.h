#pragma once

// The kit's standard dialogs. Each belongs to the main window (see
// main_window), blocks input to it while open and returns when closed.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tvbase::ui {

// The path a caller writes for the path the user chose, such as the chosen
// one with an extension of its own appended.
using WrittenAs = std::function<QString(const QString&)>;

// Asks where to save a file of `kind` and returns the path to write, or
// empty text on cancel. `kind` is a key, compared exactly: the extension is
// ".pdf" for "PDF", ".ps1" for "PowerShell" and ".txt" for any other kind;
// a name typed without one gets it. The file type is shown to the user as
// `kind_words` (the kind itself when empty), so that a tool can translate it.
// The path returned is `written_as` of the chosen one (the chosen one when
// none is given); when a file stands there, the dialog asks whether to
// replace that file, and on no lets the user choose again. The dialog opens
// in the user's Documents folder, later in the folder of the last save; on
// Windows it is the shell's own dialog, which opens where Windows remembers
// this program last saved, in Documents at first.
QString save_dialog(const QString& default_name, const QString& kind = QStringLiteral("PDF"),
                    const QString& kind_words = {}, const WrittenAs& written_as = {});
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
    QString replace_asked;  // the file it asked whether to replace; empty when none
    QString folder;         // where it opens (on Windows: until Windows remembers one)
};
// The next save_dialog takes this answer without opening a window: an
// empty optional answers "cancel"; a path is taken as if typed (the default
// suffix is added to a name without an extension, as the real dialog does).
// When a file stands at the path to write, the question whether to replace
// it is recorded and answered `replace`; no then cancels.
void set_next_save_answer(std::optional<QString> answer, bool replace = true);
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
