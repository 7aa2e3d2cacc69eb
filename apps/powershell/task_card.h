#pragma once

// A picker card as the keyboard and assistive technology meet it: a list
// item that takes the focus, moves it to its neighbours with Up, Down, Home
// and End, and on Space or Enter does exactly what a left press on it does.
// Screen readers hear it as a selectable list item named by the task and
// described by its tag, with a press action; the current task is the
// selected item. Its look is built by the window (Generator::_template_button).

#include <QFrame>
#include <QString>

#include <functional>

namespace tarnvale::powershell {

class TaskCard : public QFrame {
    Q_OBJECT

  public:
    // `spoken_tag` is the card's tag as a screen reader reads it ("Changes
    // things" for "CHANGES THINGS"); `on_activate` is what a left press,
    // Space and Enter do.
    TaskCard(QWidget* parent, const QString& name, const QString& spoken_tag,
             std::function<void()> on_activate);

    void activate();
    bool is_current() const { return current_; }
    // The current card is exposed as the selected item and is the picker's
    // Tab stop; the other cards are reached from it with the arrow keys.
    void set_current(bool current);

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void _become_tab_stop();
    void _scroll_into_view();
    void _focus_card(int index);

    std::function<void()> on_activate_;
    bool current_ = false;
};

} // namespace tarnvale::powershell
