#include "tvbase/ui/list_selection.h"

#ifdef TVBASE_ATSPI

#include <QAccessible>
#include <QAccessibleInterface>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMetaObject>
#include <QStringList>

#include <mutex>

namespace tvbase::ui {
namespace {

// Where Qt's AT-SPI bridge (Qt 6.4) keeps the accessible objects: every one
// at the prefix followed by its accessible id, on a connection of this name.
constexpr char CONNECTION[] = "a11y";
constexpr char OBJECTS[] = "/org/a11y/atspi/accessible";
constexpr char OBJECT_PREFIX[] = "/org/a11y/atspi/accessible/";

constexpr char ACCESSIBLE[] = "org.a11y.atspi.Accessible";
constexpr char COMPONENT[] = "org.a11y.atspi.Component";
constexpr char ACTION[] = "org.a11y.atspi.Action";
constexpr char SELECTION[] = "org.a11y.atspi.Selection";
constexpr char PROPERTIES[] = "org.freedesktop.DBus.Properties";

// An AT-SPI object reference: the bus name and the object path.
struct ObjectReference {
    QString service;
    QDBusObjectPath path;
};

QDBusArgument& operator<<(QDBusArgument& argument, const ObjectReference& reference) {
    argument.beginStructure();
    argument << reference.service << reference.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ObjectReference& reference) {
    argument.beginStructure();
    argument >> reference.service >> reference.path;
    argument.endStructure();
    return argument;
}

} // namespace
} // namespace tvbase::ui

Q_DECLARE_METATYPE(tvbase::ui::ObjectReference)

namespace tvbase::ui {
namespace {

// Stands in front of Qt's bridge on its connection: for a list that
// implements ListSelection it answers the selection interface and names it
// among the list's interfaces; every other message goes on to the bridge.
// D-Bus calls reach it on the UI thread, as they reach the bridge.
class SelectionInFront : public QDBusVirtualObject {
  public:
    explicit SelectionInFront(QDBusVirtualObject* bridge)
        : QDBusVirtualObject(bridge), bridge_(bridge) {}

    QString introspect(const QString& path) const override { return bridge_->introspect(path); }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        QAccessibleInterface* list = nullptr;
        ListSelection* selection = selection_at(message.path(), list);
        if (selection && answer(message, connection, list, *selection)) return true;
        return bridge_->handleMessage(message, connection);
    }

  private:
    static ListSelection* selection_at(const QString& path, QAccessibleInterface*& list) {
        if (!path.startsWith(QLatin1String(OBJECT_PREFIX))) return nullptr;
        bool number = false;
        const QAccessible::Id id = path.mid(qsizetype(sizeof OBJECT_PREFIX) - 1).toUInt(&number);
        list = number ? QAccessible::accessibleInterface(id) : nullptr;
        return list && list->isValid() ? dynamic_cast<ListSelection*>(list) : nullptr;
    }

    static bool answer(const QDBusMessage& message, const QDBusConnection& connection,
                       QAccessibleInterface* list, ListSelection& selection) {
        const QString interface = message.interface();
        const QString member = message.member();
        const QList<QVariant> arguments = message.arguments();
        if (interface == QLatin1String(ACCESSIBLE) && member == QLatin1String("GetInterfaces"))
            return connection.send(message.createReply(interfaces_of(list)));
        if (interface == QLatin1String(PROPERTIES) && !arguments.isEmpty() &&
            arguments.at(0).toString() == QLatin1String(SELECTION))
            return answer_property(message, connection, selection);
        if (interface != QLatin1String(SELECTION)) return false;
        const int index = arguments.isEmpty() ? -1 : arguments.at(0).toInt();
        QVariant reply;
        if (member == QLatin1String("GetSelectedChild")) {
            const QList<QAccessibleInterface*> selected = selection.selected_items();
            QAccessibleInterface* child =
                index >= 0 && index < selected.size() ? selected.at(index) : nullptr;
            reply = QVariant::fromValue(reference_to(child, connection));
        } else if (member == QLatin1String("IsChildSelected")) {
            reply = selection.selected_items().contains(list->child(index));
        } else if (member == QLatin1String("SelectChild")) {
            reply = selection.select_item(index);
        } else if (member == QLatin1String("DeselectChild")) {
            reply = selection.deselect_item(index);
        } else if (member == QLatin1String("DeselectSelectedChild")) {
            const QList<QAccessibleInterface*> selected = selection.selected_items();
            reply = index >= 0 && index < selected.size() &&
                    selection.deselect_item(list->indexOfChild(selected.at(index)));
        } else if (member == QLatin1String("SelectAll") ||
                   member == QLatin1String("ClearSelection")) {
            reply = false; // one item is selected at all times
        } else {
            return false;
        }
        return connection.send(message.createReply(reply));
    }

    static bool answer_property(const QDBusMessage& message, const QDBusConnection& connection,
                                const ListSelection& selection) {
        const QList<QVariant> arguments = message.arguments();
        const QVariant count = qsizetype(selection.selected_items().size());
        if (message.member() == QLatin1String("Get") && arguments.size() == 2 &&
            arguments.at(1).toString() == QLatin1String("NSelectedChildren"))
            return connection.send(
                message.createReply(QVariant::fromValue(QDBusVariant(count.toInt()))));
        if (message.member() == QLatin1String("GetAll"))
            return connection.send(message.createReply(QVariant::fromValue(QVariantMap{
                {QStringLiteral("NSelectedChildren"), QVariant::fromValue(count.toInt())}})));
        return false;
    }

    // The bridge's interfaces of a list widget, and the selection.
    static QStringList interfaces_of(QAccessibleInterface* list) {
        QStringList names{QLatin1String(ACCESSIBLE), QLatin1String(COMPONENT)};
        if (list->actionInterface()) names << QLatin1String(ACTION);
        return names << QLatin1String(SELECTION);
    }

    static ObjectReference reference_to(QAccessibleInterface* child,
                                        const QDBusConnection& connection) {
        const QString path =
            child ? QLatin1String(OBJECT_PREFIX) + QString::number(QAccessible::uniqueId(child))
                  : QStringLiteral("/org/a11y/atspi/null");
        return {connection.baseService(), QDBusObjectPath(path)};
    }

    QDBusVirtualObject* bridge_;
};

// Once the bridge has its objects on the bus, stands in front of it there.
void stand_in_front() {
    QDBusConnection bus(QString::fromLatin1(CONNECTION));
    if (!bus.isConnected()) return;
    const QString objects = QString::fromLatin1(OBJECTS);
    auto* bridge = qobject_cast<QDBusVirtualObject*>(bus.objectRegisteredAt(objects));
    if (!bridge || dynamic_cast<SelectionInFront*>(bridge)) return;
    bus.unregisterObject(objects);
    if (!bus.registerVirtualObject(objects, new SelectionInFront(bridge), QDBusConnection::SubPath))
        bus.registerVirtualObject(objects, bridge, QDBusConnection::SubPath);
}

// The bridge puts its objects on the bus right after it is switched on.
class WhenSwitchedOn : public QAccessible::ActivationObserver {
  public:
    void accessibilityActiveChanged(bool active) override {
        if (active) QMetaObject::invokeMethod(qApp, stand_in_front, Qt::QueuedConnection);
    }
};

} // namespace

void install_list_selection() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        qDBusRegisterMetaType<ObjectReference>();
        static WhenSwitchedOn observer;
        QAccessible::installActivationObserver(&observer);
        if (QAccessible::isActive()) stand_in_front();
    });
}

} // namespace tvbase::ui

#else

namespace tvbase::ui {

void install_list_selection() {}

} // namespace tvbase::ui

#endif
