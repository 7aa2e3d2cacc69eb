#include "apps/powershell/task_card.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QList>
#include <QScrollArea>

#include <mutex>
#include <utility>

#include "tvbase/ui/app.h"
#include "tvbase/ui/focus_ring.h"
#include "tvbase/ui/list_selection.h"
#include "tvbase/ui/press.h"

namespace tarnvale::powershell {
namespace {

// Space between cards, kept in view above and below a focused card.
constexpr int CARD_GAP = 6;

QList<TaskCard*> cards_beside(const TaskCard* card) {
    return card->parentWidget()->findChildren<TaskCard*>(QString(), Qt::FindDirectChildrenOnly);
}

// A card as one selectable list item: its name and tag labels are not read
// out a second time as children of their own.
class TaskCardAccessible : public QAccessibleWidget {
  public:
    explicit TaskCardAccessible(TaskCard* card) : QAccessibleWidget(card, QAccessible::ListItem) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = card()->is_current();
        return state;
    }

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    // Windows' selection pattern selects a list item by toggling it: that
    // selects a card that is not the current one, and leaves the current one.
    void doAction(const QString& action) override {
        if (action == pressAction() || (action == toggleAction() && !card()->is_current()))
            card()->activate();
        else if (action != toggleAction())
            QAccessibleWidget::doAction(action);
    }

    QStringList keyBindingsForAction(const QString& action) const override {
        if (action == pressAction()) return {QStringLiteral("Space"), QStringLiteral("Enter")};
        return QAccessibleWidget::keyBindingsForAction(action);
    }

  private:
    TaskCard* card() const { return static_cast<TaskCard*>(widget()); }
};

// The container of the cards is the list they are items of; its selection
// is the current task, which a screen reader can change and never empty.
class TaskListAccessible : public QAccessibleWidget, public tvbase::ui::ListSelection {
  public:
    explicit TaskListAccessible(QWidget* list) : QAccessibleWidget(list, QAccessible::List) {}

    QList<QAccessibleInterface*> selected_items() const override {
        QList<QAccessibleInterface*> selected;
        for (TaskCard* card : cards())
            if (card->is_current()) selected.append(QAccessible::queryAccessibleInterface(card));
        return selected;
    }

    bool select_item(int index) override {
        auto* card = card_at(index);
        if (card && !card->is_current()) card->activate();
        return card && card->is_current();
    }

    bool deselect_item(int index) override {
        const auto* card = card_at(index);
        return card && !card->is_current();
    }

  private:
    QList<TaskCard*> cards() const {
        return widget()->findChildren<TaskCard*>(QString(), Qt::FindDirectChildrenOnly);
    }
    TaskCard* card_at(int index) const {
        QAccessibleInterface* item = child(index);
        return item ? qobject_cast<TaskCard*>(item->object()) : nullptr;
    }
};

QAccessibleInterface* card_interface(const QString&, QObject* object) {
    if (auto* card = qobject_cast<TaskCard*>(object)) return new TaskCardAccessible(card);
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && widget->findChild<TaskCard*>(QString(), Qt::FindDirectChildrenOnly))
        return new TaskListAccessible(widget);
    return nullptr;
}

void install_card_interface() {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(card_interface); });
}

} // namespace

TaskCard::TaskCard(QWidget* parent, const QString& name, const QString& spoken_tag,
                   std::function<void()> on_activate)
    : QFrame(parent), on_activate_(std::move(on_activate)) {
    install_card_interface();
    setFocusPolicy(Qt::ClickFocus);
    // A card fills the picker's width: a ring around it would be cut off.
    tvbase::ui::FocusRing::ring_inside(this);
    setAccessibleName(name);
    setAccessibleDescription(spoken_tag);
}

void TaskCard::activate() {
    if (on_activate_) on_activate_();
}

void TaskCard::set_current(bool current) {
    if (current) _become_tab_stop();
    if (current == current_) return;
    current_ = current;
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
    if (QAccessible::isActive()) tvbase::ui::tell_uia_selected_changed(this);
    // Qt passes a change of "selected" on to AT-SPI only as a selection
    // event, and to UI Automation (as its element-selected event) only as
    // the event of an item added to the selection: the card that became the
    // selected one says so.
    if (current) {
        QAccessibleEvent selected(this, QAccessible::SelectionAdd);
        QAccessible::updateAccessibility(&selected);
    }
}

// One Tab stop for the whole picker: the card that has (or last had) the
// focus; the others take the focus from a click or the arrow keys only.
void TaskCard::_become_tab_stop() {
    for (TaskCard* card : cards_beside(this))
        card->setFocusPolicy(card == this ? Qt::StrongFocus : Qt::ClickFocus);
}

void TaskCard::_scroll_into_view() {
    for (QWidget* above = parentWidget(); above; above = above->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(above)) {
            area->ensureWidgetVisible(this, 0, CARD_GAP);
            return;
        }
    }
}

void TaskCard::_focus_card(int index) {
    const QList<TaskCard*> cards = cards_beside(this);
    if (index >= 0 && index < cards.size()) cards.at(index)->setFocus(Qt::OtherFocusReason);
}

void TaskCard::focusInEvent(QFocusEvent* event) {
    QFrame::focusInEvent(event);
    _become_tab_stop();
    // Only the keyboard scrolls: a card the mouse pressed on stays where it
    // is, as it always has, and so does the picker when the window is
    // activated again.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
        reason == Qt::OtherFocusReason)
        _scroll_into_view();
}

void TaskCard::keyPressEvent(QKeyEvent* event) {
    if (tvbase::ui::is_activation_key(event)) {
        const bool was_current = current_;
        activate();
        if (event->key() != Qt::Key_Space && current_ && !was_current)
            tvbase::ui::confirm_selected(this);
        event->accept();
        return;
    }
    if (event->modifiers() & ~Qt::KeypadModifier) {
        QFrame::keyPressEvent(event);
        return;
    }
    const QList<TaskCard*> cards = cards_beside(this);
    const auto here = static_cast<int>(cards.indexOf(this));
    const auto last = static_cast<int>(cards.size()) - 1;
    switch (event->key()) {
    case Qt::Key_Up:
        _focus_card(here - 1);
        break;
    case Qt::Key_Down:
        _focus_card(here + 1);
        break;
    case Qt::Key_Home:
        _focus_card(0);
        break;
    case Qt::Key_End:
        _focus_card(last);
        break;
    default:
        QFrame::keyPressEvent(event);
        return;
    }
    event->accept();
}

} // namespace tarnvale::powershell
