#pragma once

// A pane of the task column (the task's details, its fields) that keeps the
// widgets one task does not use, hidden, for a later task that uses them:
// selecting a task refills the panes rather than building them anew. Screen
// readers find in it only the widgets it shows, and are told when those
// change, so a hidden line or field is not there for them either.

#include <QFrame>

namespace tarnvale::powershell {

class TaskPane : public QFrame {
    Q_OBJECT

  public:
    explicit TaskPane(QWidget* parent);

    // Tells screen readers that the pane now shows other widgets than
    // before, after some were shown or hidden.
    void shown_children_changed();
};

} // namespace tarnvale::powershell
