#pragma once

// Acting on a press: a left press of the mouse, or Space or Enter on the
// keyboard.

#include <QObject>
#include <QWidget>

#include <functional>
#include <initializer_list>

class QKeyEvent;

namespace tvbase::ui {

// What becomes of a left press that on_press acted on: the widget pressed
// on still gets it, or it is swallowed (so that a widget inside another one
// that acts on presses too does not make one click act twice).
enum class Press { pass_on, swallow };

// Calls `action` whenever the left mouse button is pressed on any of
// `widgets`. The handler belongs to the first of them.
void on_press(std::initializer_list<QWidget*> widgets, std::function<void()> action,
              Press press = Press::pass_on);
void on_press(QWidget* widget, std::function<void()> action, Press press = Press::pass_on);

// Whether `event` activates what has the focus, as a press does: Space,
// Return or Enter, with no modifier but the keypad's.
bool is_activation_key(const QKeyEvent* event);

} // namespace tvbase::ui
