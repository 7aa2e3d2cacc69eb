#pragma once

// A list whose selected items screen readers can ask for, and select: the
// accessible interface of such a list implements ListSelection as well.
// Qt hands it to UI Automation by the items' selected state; to AT-SPI,
// which Qt's bridge (up to Qt 6.4) gives no selection interface, the kit
// hands it itself (install_list_selection).

#include <QList>

class QAccessibleInterface;

namespace tvbase::ui {

class ListSelection {
  public:
    virtual ~ListSelection() = default;

    // The selected items, in the list's order.
    virtual QList<QAccessibleInterface*> selected_items() const = 0;
    // Selects the list's child `index`, as the user would; whether it is
    // selected now.
    virtual bool select_item(int index) = 0;
    // Takes the child `index` out of the selection; whether it is out now.
    virtual bool deselect_item(int index) = 0;
};

// Gives every list that implements ListSelection the AT-SPI selection
// interface, from the moment a screen reader switches accessibility on
// (once per program). Does nothing where there is no AT-SPI.
void install_list_selection();

} // namespace tvbase::ui
