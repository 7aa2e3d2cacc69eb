#pragma once

// The order in which Tab visits a window's widgets.

#include <vector>

class QWidget;

namespace tvbase::ui {

// Makes Tab go from each of `widgets` to the next, in the order given (and
// Shift+Tab back), so that the order follows the screen rather than the
// order the widgets were made in. A window calls it again whenever what it
// shows changes; hidden and disabled widgets in the list are passed over by
// Tab as ever. Widgets not in the list keep their places after the last one.
void tab_chain(const std::vector<QWidget*>& widgets);

} // namespace tvbase::ui
