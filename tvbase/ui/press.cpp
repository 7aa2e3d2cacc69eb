#include "tvbase/ui/press.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace tvbase::ui {
namespace {

class PressFilter : public QObject {
  public:
    PressFilter(QObject* owner, std::function<void()> action, Press press)
        : QObject(owner), action_(std::move(action)), press_(press) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            action_();
            if (press_ == Press::swallow) return true;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> action_;
    Press press_;
};

} // namespace

void on_press(std::initializer_list<QWidget*> widgets, std::function<void()> action, Press press) {
    if (widgets.size() == 0) return;
    auto* filter = new PressFilter(*widgets.begin(), std::move(action), press);
    for (QWidget* widget : widgets)
        widget->installEventFilter(filter);
}

void on_press(QWidget* widget, std::function<void()> action, Press press) {
    on_press({widget}, std::move(action), press);
}

bool is_activation_key(const QKeyEvent* event) {
    const int key = event->key();
    return !(event->modifiers() & ~Qt::KeypadModifier) &&
           (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter);
}

} // namespace tvbase::ui
