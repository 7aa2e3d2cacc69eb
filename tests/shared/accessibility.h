#pragma once

// What a screen reader would get from a window: accessibility switched on as
// an assistive technology switches it on, and every event the widgets raise
// recorded by an update handler. The platform's own accessibility object is
// private Qt API; only the tests reach for it.

#include <QAccessible>
#include <QAccessibleInterface>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

namespace shared_test {

struct AccessibleEvent {
    QPointer<QObject> object;
    QAccessible::Event type;
    QString name;          // the object's accessible name when the event was raised
    bool selected_changed; // for a state change: whether "selected" changed
    bool announcement;     // a status bar's notification shown: a message told
};

// Switched on while it exists; records every event raised meanwhile.
class ScreenReader {
  public:
    ScreenReader() {
        events().clear();
        previous_ = QAccessible::installUpdateHandler(record);
        platform()->setActive(true);
    }
    ~ScreenReader() {
        platform()->setActive(false);
        QAccessible::installUpdateHandler(previous_);
    }
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    static QList<AccessibleEvent>& events() {
        static QList<AccessibleEvent> recorded;
        return recorded;
    }

    // The messages told to the screen reader, in order: the names of the
    // notifications of a status bar shown since the events were cleared.
    static QStringList announced() {
        QStringList told;
        for (const AccessibleEvent& event : events())
            if (event.announcement) told.append(event.name);
        return told;
    }

    // The recorded events of `type` raised for `object`.
    static QList<AccessibleEvent> of(const QObject* object, QAccessible::Event type) {
        QList<AccessibleEvent> found;
        for (const AccessibleEvent& event : events())
            if (event.object == object && event.type == type) found.append(event);
        return found;
    }

  private:
    static QPlatformAccessibility* platform() {
        return QGuiApplicationPrivate::platformIntegration()->accessibility();
    }

    static void record(QAccessibleEvent* event) {
        QAccessibleInterface* iface = event->accessibleInterface();
        bool selected = false;
        if (event->type() == QAccessible::StateChanged)
            selected = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().selected;
        const bool announcement = iface && event->type() == QAccessible::ObjectShow &&
                                  iface->role() == QAccessible::Notification && iface->parent() &&
                                  iface->parent()->role() == QAccessible::StatusBar;
        events().append({event->object(), event->type(),
                         iface ? iface->text(QAccessible::Name) : QString(), selected,
                         announcement});
    }

    QAccessible::UpdateHandler previous_ = nullptr;
};

inline QAccessibleInterface* accessible(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

} // namespace shared_test
