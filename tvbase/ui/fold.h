#pragma once

// Widgets that come and go as the user works, folded away rather than hidden.

class QWidget;

namespace tvbase::ui {

// Folds a widget away, or back. A folded widget takes no room, no focus and
// no clicks, and screen readers do not find it in its kit container; the
// focus, if it was there, moves on as Tab would take it. Unlike a hidden
// widget it stays shown to Qt, so folding it back costs no wait: Qt asks the
// window system where the pointer is, and waits for the answer, whenever a
// widget is shown while the pointer is over its window.
//
// For single widgets (a label, an input, a scroll bar): children of a folded
// widget keep their focus.
void fold(QWidget* widget, bool away);
bool folded(const QWidget* widget);

} // namespace tvbase::ui
