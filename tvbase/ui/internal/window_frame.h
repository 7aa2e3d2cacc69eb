#pragma once

// The top-level window of an App: its size, icon and place on the screen.
// Internal to the kit.

#include <QObject>
#include <QSize>
#include <QString>
#include <QWidget>

namespace tvbase::ui {

// The top-level window of an App. Screen readers know it as a window: a
// plain widget would be a filler to them, and Orca presents the focus only
// inside the window it takes for the active one.
class MainWindow : public QWidget {};

// A new main window titled `title`, at opening_size on its screen, not yet
// allowing for the window frame, with the images of the shipped icon file
// `icon` that a window shows.
QWidget* top_level_window(const QString& title, QSize wanted, const QString& icon);

// Fits the window on its screen when it is first shown, whoever shows it:
// the window system's window exists by then and its frame is known, but it
// is not on the screen yet.
class FitWhenShown : public QObject {
  public:
    FitWhenShown(QWidget* window, QSize wanted);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QSize wanted_;
};

// Makes the window's least size the one for the text size in effect, on
// the screen it is on (see least_size).
void fit_minimum_to_text(QWidget* window);

// Shows the window once the event loop runs, unless the tool has shown or
// hidden it itself by then. The tool fills the window first, so the window
// is laid out once, with all of its content, and its first frame shows it all.
// The window system's window exists from now on, as it would once shown.
void show_when_the_loop_runs(QWidget* window);

} // namespace tvbase::ui
