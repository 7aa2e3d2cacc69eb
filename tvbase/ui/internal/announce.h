#pragma once

// Status messages as screen readers are told of them: at once, once for
// every message (a repeated one too), and without moving the focus.
// Internal to the kit.

#include <QAccessibleInterface>
#include <QPointer>

class QLabel;
class QString;
class QWidget;
struct IRawElementProviderSimple;

namespace tvbase::ui {

// What a status line last told screen readers, as a child of its status
// bar: a notification named by it, which is the message shown unless
// something was told beside it (tell_atspi). Orca speaks such a
// notification, as its bare name, whenever it is shown, and speaks no name
// change of anything but the focus; so each message "shows" it anew
// (announce). It is no widget of its own: it covers the status line and
// nothing ever paints it.
class StatusMessageInterface : public QAccessibleInterface {
  public:
    explicit StatusMessageInterface(QLabel* line) : line_(line) {}

    bool isValid() const override { return !line_.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override;

  private:
    QPointer<QLabel> line_;
};

// Tells screen readers `message`, which the status line `status` shows now.
// On AT-SPI its message notification is shown; on Windows the window raises
// a UI Automation notification. Nothing happens while no screen reader has
// switched accessibility on.
void announce(QLabel* status, const QString& message);

// Tells AT-SPI screen readers `text` through the status line's
// notification, without showing it; UI Automation is not told.
void tell_atspi(QLabel* status, const QString& text);

// What became of a message given to UI Automation.
enum class UiaNotice {
    raised,      // handed to UI Automation
    unsupported, // this system has no UIA notifications (before Windows 10 1709; wine)
    no_provider, // the window has no UIA host provider
    failed,      // UI Automation refused it
    not_windows, // there is no UI Automation here
};

// Raises `message` as a UI Automation notification of `window`'s host
// provider, one that a screen reader speaks at once, all of them in turn.
UiaNotice raise_uia_notification(QWidget* window, const QString& message);

// Qt's UI Automation provider (Qt 6.4) knows no live regions and raises no
// change of a list item's selected state; the kit raises both itself, for
// a stand-in element (uia_stand_in.cpp) that has the runtime id of Qt's
// element for the widget, its name and place, and belongs to its window.
//
// The status line as a polite live region whose content changed (a
// screen reader reads its new message when it is done speaking).
UiaNotice raise_live_region_changed(QLabel* status);
// The list item's IsSelected changed to what its state says now.
UiaNotice raise_selected_changed(QWidget* item);

#ifdef Q_OS_WIN
// The stand-in element of `widget` (the caller releases it), for the tests
// that check what a UI Automation client gets from it; null without
// UI Automation.
IRawElementProviderSimple* uia_stand_in(QWidget* widget);
#endif

} // namespace tvbase::ui
