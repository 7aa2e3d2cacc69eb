#pragma once

// The desktop kit: window shell, widget factories, scrolling area, dialogs.
// Widgets are Qt Widgets; colours and fonts come from tvbase/theme by name.

#include <QObject>
#include <QString>
#include <QStringList>

#include <any>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "tvbase/theme/theme.h"

class QBoxLayout;
class QColor;
class QFont;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QScrollBar;
class QWidget;

namespace tvbase::ui {

// --- palette at the widget boundary -------------------------------------
QColor qcolour(std::string_view colour);
QFont qfont(const theme::Font& font);

// --- window shell ----------------------------------------------------------

// Full path of the shipped data file `name` (source tree when run from a
// build tree, beside the installed program otherwise). Existence is not tested.
QString resource(const QString& name);

// The main window of a tool. Owns the top-level window rather than being one.
class App {
public:
    App(const QString& title, const QString& tagline, int width = 1040, int height = 740,
        const QString& icon = QStringLiteral("icon.ico"));
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    QWidget* root;       // the top-level window
    QWidget* head_right; // badge area at the right end of the title strip
    QWidget* body;       // filled by the tool (it has no layout of its own yet)
    QLabel* status;      // status line in the footer

    // Shows `text` on the status line in `colour` (INK_3 when empty) and
    // redraws at once.
    void say(const QString& text, std::string_view colour = {});
    QLabel* badge(const QString& text, std::string_view colour);

    using Outcome = std::any;
    using Done = std::function<void(Outcome result, std::exception_ptr error)>;
    // Runs fn on a new thread; done runs on the UI thread afterwards.
    void work(std::function<Outcome()> fn, Done done, QPushButton* button = nullptr,
              const QString& busy_label = QStringLiteral("Working\u2026"));

    int run();
};

// --- widget factories ------------------------------------------------------
// Factories return the widget unplaced, except field and finding_row, which
// add their widgets to the parent's layout (a QVBoxLayout is made for a
// parent that has none).

QFrame* card(QWidget* parent, int pad = 14);
QLabel* heading(QWidget* parent, const QString& text, int size = 11);
QLabel* label(QWidget* parent, const QString& text, std::string_view colour = {},
              std::optional<theme::Font> font = std::nullopt);
QLineEdit* entry(QWidget* parent, int width = 32, const QString& show = {});
QLineEdit* field(QWidget* parent, const QString& caption, const QString& value = {},
                 int width = 32, const QString& show = {});
QPushButton* button(QWidget* parent, const QString& text, std::function<void()> command,
                    bool primary = false, bool danger = false);

enum class Wrap { none, character, word };
struct MonoBox {
    QFrame* outer;
    QPlainTextEdit* text;
};
MonoBox mono_box(QWidget* parent, int height = 14, Wrap wrap = Wrap::none);

QWidget* finding_row(QWidget* parent, const QString& severity, const QString& title,
                     const QString& detail, const QString& fix = {}, const QString& evidence = {});

// --- scrolling area --------------------------------------------------------
// A vertically scrolling container. Create with `new Scroller(parent)`: it is
// owned by its `outer` widget and destroyed with it.
class Scroller : public QObject {
public:
    explicit Scroller(QWidget* parent);

    QWidget* outer;       // placed by the caller through pack; background GROUND
    QScrollArea* canvas;  // the scrolling view
    QScrollBar* bar;      // the vertical scrollbar beside the canvas
    QWidget* inner;       // parent for the caller's widgets (has a QVBoxLayout)
    QWidget* window;      // the item that embeds inner in the canvas

    // Adds outer to the parent's layout and returns this scroller.
    Scroller& pack(int stretch = 0);
    // Destroys every widget inside inner.
    void clear();
};

// --- dialogs ---------------------------------------------------------------

// Returns the chosen path, or empty text on cancel.
QString save_dialog(const QString& default_name, const QString& kind = QStringLiteral("PDF"));
void warn(const QString& title, const QString& text);
void inform(const QString& title, const QString& text);

// Test seam: the next save_dialog answers without opening a window.
namespace dialog_seam {
struct SaveRequest {
    QString default_name;
    QString default_suffix; // without the dot, e.g. "ps1"
    QStringList filters;    // e.g. {"PowerShell file (*.ps1)", "All files (*.*)"}
};
// An empty optional answers "cancel"; a path is returned as if typed (the
// default suffix is added when it has no extension, as the real dialog does).
void set_next_save_answer(std::optional<QString> answer);
// What the last save_dialog would have shown.
SaveRequest last_save_request();
} // namespace dialog_seam

} // namespace tvbase::ui
