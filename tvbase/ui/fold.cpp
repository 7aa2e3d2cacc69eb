#include "tvbase/ui/fold.h"

#include <QAccessible>
#include <QWidget>

namespace tvbase::ui {
namespace {

// What a folded widget had before, to have again when folded back.
constexpr const char* FOCUS_POLICY = "tv_unfolded_focus_policy";
constexpr const char* MINIMUM_HEIGHT = "tv_unfolded_minimum_height";
constexpr const char* MAXIMUM_HEIGHT = "tv_unfolded_maximum_height";

// On to the next widget Tab would reach, as from a widget being hidden.
void pass_focus_on(QWidget* from) {
    for (QWidget* next = from->nextInFocusChain(); next != from; next = next->nextInFocusChain()) {
        if (next->window() == from->window() && next->isVisible() && next->isEnabled() &&
            (next->focusPolicy() & Qt::TabFocus)) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    from->clearFocus();
}

void fold_away(QWidget* widget) {
    widget->setProperty(FOCUS_POLICY, static_cast<int>(widget->focusPolicy()));
    widget->setProperty(MINIMUM_HEIGHT, widget->minimumHeight());
    widget->setProperty(MAXIMUM_HEIGHT, widget->maximumHeight());
    const bool had_focus = widget->hasFocus();
    widget->setFocusPolicy(Qt::NoFocus);
    widget->setFixedHeight(0);
    if (had_focus) pass_focus_on(widget);
}

void fold_back(QWidget* widget) {
    widget->setFocusPolicy(static_cast<Qt::FocusPolicy>(widget->property(FOCUS_POLICY).toInt()));
    widget->setMinimumHeight(widget->property(MINIMUM_HEIGHT).toInt());
    widget->setMaximumHeight(widget->property(MAXIMUM_HEIGHT).toInt());
    for (const char* name : {FOCUS_POLICY, MINIMUM_HEIGHT, MAXIMUM_HEIGHT})
        widget->setProperty(name, QVariant());
}

} // namespace

void fold(QWidget* widget, bool away) {
    if (folded(widget) == away) return;
    if (away)
        fold_away(widget);
    else
        fold_back(widget);
    // Screen readers that keep the container's children ask for them again.
    if (QWidget* parent = widget->parentWidget()) {
        QAccessibleEvent event(parent, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
}

bool folded(const QWidget* widget) {
    return widget->property(FOCUS_POLICY).isValid();
}

} // namespace tvbase::ui
