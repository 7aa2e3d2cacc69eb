#pragma once

// The containers that the kit's factories append to. Internal to the kit.

#include <QFrame>

class QLayout;
class QWidget;

namespace tvbase::ui {

// The parent's layout, whatever its kind; a bare column where it has none.
QLayout* layout_of(QWidget* parent);

// Makes plain frames containers to screen readers (once per program).
void install_container_interface();

// A new plain frame (or `Frame`) in `parent`, known to screen readers as a
// container rather than as a border.
template <typename Frame = QFrame> Frame* new_container(QWidget* parent) {
    install_container_interface();
    return new Frame(parent);
}

} // namespace tvbase::ui
