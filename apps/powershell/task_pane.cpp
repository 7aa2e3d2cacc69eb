#include "apps/powershell/task_pane.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QList>

#include <mutex>

namespace tarnvale::powershell {
namespace {

// The pane as a container of the children it shows, in the order they were
// made (top to bottom). Not the border Qt makes of a frame, which AT-SPI
// exposes as a window frame.
class TaskPaneAccessible : public QAccessibleWidget {
  public:
    explicit TaskPaneAccessible(TaskPane* pane) : QAccessibleWidget(pane, QAccessible::Client) {}

    int childCount() const override { return static_cast<int>(shown().size()); }

    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> children = shown();
        if (index < 0 || index >= children.size()) return nullptr;
        return QAccessible::queryAccessibleInterface(children.at(index));
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child) return -1;
        return static_cast<int>(shown().indexOf(qobject_cast<QWidget*>(child->object())));
    }

  private:
    QList<QWidget*> shown() const {
        QList<QWidget*> children;
        for (QObject* object : widget()->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (child && !child->isWindow() && child->isVisibleTo(widget())) children.append(child);
        }
        return children;
    }
};

QAccessibleInterface* pane_interface(const QString&, QObject* object) {
    if (auto* pane = qobject_cast<TaskPane*>(object)) return new TaskPaneAccessible(pane);
    return nullptr;
}

void install_pane_interface() {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(pane_interface); });
}

} // namespace

TaskPane::TaskPane(QWidget* parent) : QFrame(parent) {
    install_pane_interface();
}

void TaskPane::shown_children_changed() {
    QAccessibleEvent event(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
}

} // namespace tarnvale::powershell
