#include "tvbase/ui/internal/announce.h"

#include <QAccessible>
#include <QLabel>
#include <QWidget>
#include <QWindow>

#ifdef Q_OS_WIN
#include <qt_windows.h>

#include <oleauto.h>
#include <unknwn.h>

#include "tvbase/ui/internal/uia_core.h"
#endif

namespace tvbase::ui {

QWindow* StatusMessageInterface::window() const {
    return line_ ? line_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* StatusMessageInterface::parent() const {
    return line_ ? QAccessible::queryAccessibleInterface(line_.data()) : nullptr;
}

namespace {

// What the status line last told screen readers.
constexpr char TOLD_PROPERTY[] = "tv_told";

// Shows the status bar's notification, named by `told`.
void show_notification(QLabel* status, const QString& told) {
    status->setProperty(TOLD_PROPERTY, told);
    if (!QAccessible::isActive()) return;
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(status);
    if (QAccessibleInterface* notification = bar ? bar->child(0) : nullptr) {
        QAccessibleEvent shown(notification, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }
}

} // namespace

QString StatusMessageInterface::text(QAccessible::Text kind) const {
    if (!line_ || kind != QAccessible::Name) return {};
    const QVariant told = line_->property(TOLD_PROPERTY);
    return told.isValid() ? told.toString() : line_->text();
}

QRect StatusMessageInterface::rect() const {
    QAccessibleInterface* bar = parent();
    return bar ? bar->rect() : QRect();
}

// As visible as the status line; never focusable.
QAccessible::State StatusMessageInterface::state() const {
    QAccessibleInterface* bar = parent();
    QAccessible::State state = bar ? bar->state() : QAccessible::State();
    if (!bar) state.invalid = true;
    state.focusable = false;
    state.focused = false;
    return state;
}

void announce(QLabel* status, const QString& message) {
    show_notification(status, message);
    if (!QAccessible::isActive()) return;
    raise_uia_notification(status->window(), message);
    raise_live_region_changed(status);
}

void tell_atspi(QLabel* status, const QString& text) {
    show_notification(status, text);
}

#ifdef Q_OS_WIN

namespace {

// The declarations of UIAutomationCore.dll that are used (see uia_core.h):
// UiaRaiseNotificationEvent came with Windows 10 1709.
using HostProviderFromHwnd = HRESULT(WINAPI*)(HWND, IUnknown**);
using RaiseNotificationEvent = HRESULT(WINAPI*)(IUnknown*, int kind, int processing, BSTR text,
                                                BSTR activity);
constexpr int NOTIFICATION_KIND_OTHER = 4;
constexpr int PROCESSING_IMPORTANT_ALL = 0;
constexpr wchar_t ACTIVITY[] = L"tarnvale-status";

} // namespace

UiaNotice raise_uia_notification(QWidget* window, const QString& message) {
    const auto host_provider = uia_function<HostProviderFromHwnd>("UiaHostProviderFromHwnd");
    IUnknown* provider = nullptr;
    if (!host_provider ||
        FAILED(host_provider(reinterpret_cast<HWND>(window->winId()), &provider)) || !provider)
        return UiaNotice::no_provider;
    UiaNotice notice = UiaNotice::unsupported;
    if (const auto raise = uia_function<RaiseNotificationEvent>("UiaRaiseNotificationEvent")) {
        BSTR text = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(message.utf16()),
                                      static_cast<UINT>(message.size()));
        BSTR activity = SysAllocString(ACTIVITY);
        notice = text && activity &&
                         SUCCEEDED(raise(provider, NOTIFICATION_KIND_OTHER,
                                         PROCESSING_IMPORTANT_ALL, text, activity))
                     ? UiaNotice::raised
                     : UiaNotice::failed;
        SysFreeString(text);
        SysFreeString(activity);
    }
    provider->Release();
    return notice;
}

#else

UiaNotice raise_uia_notification(QWidget*, const QString&) {
    return UiaNotice::not_windows;
}

#endif

} // namespace tvbase::ui
