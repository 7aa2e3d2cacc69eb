#pragma once

// The window shell: the main window of every tool built on the kit, its
// status line and badges, and the kit's one way of running slow work.

#include <QSize>
#include <QString>

#include <any>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <thread>

#include "tvbase/ui/press.h"

class QLabel;
class QPushButton;
class QWidget;

namespace tvbase::ui {

// Full path of the shipped data file `name`: in the source tree when the
// program runs from its build tree, beside the program otherwise. Whether the
// file exists is not tested.
QString resource(const QString& name);

// Starts reading the system's font configuration on a thread of its own. A
// program calls it first thing, before it makes its QApplication, and joins
// the thread once it has: on Linux that reading takes longer than anything
// else at start-up and needs nothing of Qt, so it is done while Qt starts.
// Elsewhere the thread is empty.
std::jthread read_font_configuration();

// The product's per-user data directory (see tvbase::store).
std::filesystem::path appdata(const QString& product);

// The window of the most recently built App that still exists, or null; the
// kit's dialogs belong to it.
QWidget* main_window();

// Tells screen readers that `item`, a list item that a key other than Space
// has just made the selected one, is selected. Orca says "selected" when
// Space selects the item that has the focus, and nothing for another key;
// then the status line of the item's window tells the same word. Only
// AT-SPI is told: UI Automation raises the item's selection event
// whichever key chose it.
void confirm_selected(QWidget* item);

// The least size of a window, given the `room` the screen has for it (its
// available area less the window frame): 880 by 600 grown by the text size
// in effect (see look.h), or the room where that is smaller, but never
// below 880 by 600.
QSize least_size(QSize room);

// The size a window that asks for `wanted` opens at, given the room the
// screen has for it: as asked, grown by the text size in effect, or the
// room where that is smaller, but never below its least size.
QSize opening_size(QSize wanted, QSize room);

namespace detail {
struct WorkGate;
}

// The main window of a tool. Owns the top-level window rather than being one.
// Built in this order: title strip (title, badge area), tagline, body,
// footer (status line, web site link). The window is shown when the event
// loop first runs (unless the tool has shown or hidden it before), with
// everything that the tool has put into it by then, at opening_size on the
// screen it opens on.
class App {
  public:
    App(const QString& title, const QString& tagline, int width = 1040, int height = 740,
        const QString& icon = QStringLiteral("icon.ico"));
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    QWidget* root = nullptr;       // the top-level window
    QWidget* head_right = nullptr; // badge area at the right end of the title strip
    QWidget* body = nullptr;       // filled by the tool (it has no layout of its own yet)
    QLabel* status = nullptr;      // status line in the footer; screen readers hear every message
    QLabel* version = nullptr;     // the program's version, left of the link
    QLabel* link = nullptr;        // the web site link at the right of the footer; a Tab stop

    // Shows `text` on the status line in `colour` (INK_3 when empty) and,
    // unless told otherwise, redraws the status line at once, before
    // returning to the caller, who may stay busy for a while. A caller that
    // returns to the event loop straight away says it with the window, which
    // then lays out and paints the message together with its own changes.
    // Screen readers are told of every message, a repeated one too.
    enum class Redraw { now, with_the_window };
    void say(const QString& text, std::string_view colour = {}, Redraw redraw = Redraw::now);
    // Adds a label in `colour` to the right of the earlier badges.
    QLabel* badge(const QString& text, std::string_view colour);

    using Outcome = std::any;
    using Done = std::function<void(Outcome result, std::exception_ptr error)>;
    // Runs fn on a new thread that does not keep the program alive. Afterwards,
    // on the UI thread, the button is enabled again with its text from before
    // the work, then done gets fn's result, or an empty result and the
    // exception fn threw. While fn runs the button is disabled and shows
    // busy_label ("Working…" in the user's language when empty). A done that
    // is still pending when the App is destroyed is dropped.
    void work(std::function<Outcome()> fn, Done done, QPushButton* button = nullptr,
              const QString& busy_label = {});

    // Runs the event loop until the window is closed.
    int run();

  private:
    QWidget* _title_strip(const QString& full_title);
    QWidget* _footer();

    std::shared_ptr<detail::WorkGate> gate_;
};

} // namespace tvbase::ui
