#pragma once

// The footer's status line and web site link as screen readers know them,
// and the accessible interfaces of the window shell. Internal to the kit.

#include <QLabel>

#include "tvbase/ui/labels.h"

class QKeyEvent;

namespace tvbase::ui {

// Opens the product's web site in the user's browser.
void open_site();

// The status line; screen readers know it as a status bar named by its
// message. Its few messages come back again and again, and each is painted
// at once and again with the window, so it measures and paints each of them
// once from the shared records.
class StatusLine : public NaturalLabel {
  public:
    using NaturalLabel::NaturalLabel;
};

// The web site link: a Tab stop that opens the site on Space or Enter as on
// a left press. A click does not take the focus from where the user was.
class SiteLink : public QLabel {
  public:
    explicit SiteLink(QWidget* parent) : QLabel(parent) { setFocusPolicy(Qt::TabFocus); }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// Gives the main window, the status line and the link their interfaces for
// screen readers (once per program).
void install_shell_interfaces();

} // namespace tvbase::ui
