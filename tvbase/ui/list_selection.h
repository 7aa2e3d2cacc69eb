#pragma once

// A list whose selected items screen readers can ask for, and select: the
// accessible interface of such a list implements ListSelection as well.
// Qt hands it to UI Automation by the items' selected state; to AT-SPI,
// which Qt's bridge (up to Qt 6.4) gives no selection interface, the kit
// hands it itself (install_list_selection).

#include <QList>

class QAccessibleInterface;
class QWidget;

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

// Tells UI Automation that the list item's selected state changed (its
// IsSelected property), which Qt's own provider does not; Qt raises only
// the element-selected event of the item that a selection event comes from.
void tell_uia_selected_changed(QWidget* item);

// Gives every list that implements ListSelection the AT-SPI selection
// interface, from the moment a screen reader switches accessibility on
// (once per program). Does nothing where there is no AT-SPI.
void install_list_selection();

} // namespace tvbase::ui
