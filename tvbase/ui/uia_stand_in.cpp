#include "tvbase/ui/internal/announce.h"
#include "tvbase/ui/list_selection.h"

#include <QAccessible>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#ifdef Q_OS_WIN
#include <qt_windows.h>

#include <oleauto.h>
#include <uiautomationcore.h>

#include <atomic>

#include "tvbase/ui/internal/uia_core.h"
#endif

namespace tvbase::ui {

#ifdef Q_OS_WIN

namespace {

// UI Automation's numbers that are used, as its documentation gives them.
constexpr EVENTID LIVE_REGION_CHANGED = 20024;
constexpr PROPERTYID PROCESS_ID = 30002;
constexpr PROPERTYID CONTROL_TYPE = 30003;
constexpr PROPERTYID NAME = 30005;
constexpr PROPERTYID HAS_KEYBOARD_FOCUS = 30008;
constexpr PROPERTYID IS_ENABLED = 30010;
constexpr PROPERTYID IS_CONTROL_ELEMENT = 30016;
constexpr PROPERTYID IS_CONTENT_ELEMENT = 30017;
constexpr PROPERTYID FRAMEWORK_ID = 30024;
constexpr PROPERTYID IS_SELECTED = 30079;
constexpr PROPERTYID LIVE_SETTING = 30135;
constexpr int STATUS_BAR = 50017;
constexpr int LIST_ITEM = 50007;
constexpr int CUSTOM = 50025;
constexpr int POLITE = 1;
constexpr int APPEND_RUNTIME_ID = 3;                                    // UiaAppendRuntimeId
const HRESULT ELEMENT_NOT_AVAILABLE = static_cast<HRESULT>(0x80040201); // UIA_E_ELEMENTNOTAVAILABLE

using HostProviderFromHwnd = HRESULT(WINAPI*)(HWND, IRawElementProviderSimple**);
using RaiseAutomationEvent = HRESULT(WINAPI*)(IRawElementProviderSimple*, EVENTID);
using RaisePropertyChanged = HRESULT(WINAPI*)(IRawElementProviderSimple*, PROPERTYID, VARIANT,
                                              VARIANT);

void set_bool(VARIANT* value, bool on) {
    value->vt = VT_BOOL;
    value->boolVal = on ? VARIANT_TRUE : VARIANT_FALSE;
}

void set_int(VARIANT* value, int number) {
    value->vt = VT_I4;
    value->lVal = number;
}

void set_text(VARIANT* value, const QString& text) {
    value->vt = VT_BSTR;
    value->bstrVal = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.utf16()),
                                       static_cast<UINT>(text.size()));
}

// The reference counting of the two COM classes below.
class Counted {
  public:
    ULONG add_ref() { return ++references_; }
    ULONG release() {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

  protected:
    virtual ~Counted() = default;

  private:
    std::atomic<ULONG> references_{1};
};

// COM interfaces have no virtual destructor: these objects are deleted
// only through Counted, whose destructor is virtual.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// The root of the stand-ins of one window: the window's part of the UI
// Automation tree, hosted in its HWND. It has no children of its own to
// show; it only ties its stand-ins to the window.
class StandInRoot : public IRawElementProviderSimple,
                    public IRawElementProviderFragmentRoot,
                    public IRawElementProviderFragment,
                    public Counted {
  public:
    explicit StandInRoot(HWND window) : window_(window) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        if (id == __uuidof(IUnknown) || id == __uuidof(IRawElementProviderSimple))
            *out = static_cast<IRawElementProviderSimple*>(this);
        else if (id == __uuidof(IRawElementProviderFragmentRoot))
            *out = static_cast<IRawElementProviderFragmentRoot*>(this);
        else if (id == __uuidof(IRawElementProviderFragment))
            *out = static_cast<IRawElementProviderFragment*>(this);
        else
            return E_NOINTERFACE;
        add_ref();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return add_ref(); }
    ULONG STDMETHODCALLTYPE Release() override { return release(); }

    HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* options) override {
        if (!options) return E_INVALIDARG;
        *options = static_cast<ProviderOptions>(ProviderOptions_ServerSideProvider |
                                                ProviderOptions_UseComThreading);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID, IUnknown** pattern) override {
        if (!pattern) return E_INVALIDARG;
        *pattern = nullptr;
        return S_OK;
    }
    // The window's own properties come with its HWND's host provider.
    HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID, VARIANT* value) override {
        if (!value) return E_INVALIDARG;
        value->vt = VT_EMPTY;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE
    get_HostRawElementProvider(IRawElementProviderSimple** host) override {
        if (!host) return E_INVALIDARG;
        *host = nullptr;
        const auto from_hwnd = uia_function<HostProviderFromHwnd>("UiaHostProviderFromHwnd");
        return from_hwnd ? from_hwnd(window_, host) : E_FAIL;
    }

    HRESULT STDMETHODCALLTYPE Navigate(NavigateDirection,
                                       IRawElementProviderFragment** to) override {
        if (!to) return E_INVALIDARG;
        *to = nullptr;
        return S_OK;
    }
    // A root hosted in an HWND has the HWND's runtime id.
    HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY** id) override {
        if (!id) return E_INVALIDARG;
        *id = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_BoundingRectangle(UiaRect* rect) override {
        if (!rect) return E_INVALIDARG;
        *rect = UiaRect{};
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetEmbeddedFragmentRoots(SAFEARRAY** roots) override {
        if (!roots) return E_INVALIDARG;
        *roots = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetFocus() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE get_FragmentRoot(IRawElementProviderFragmentRoot** root) override {
        if (!root) return E_INVALIDARG;
        *root = this;
        add_ref();
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE ElementProviderFromPoint(double, double,
                                                       IRawElementProviderFragment** at) override {
        if (!at) return E_INVALIDARG;
        *at = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetFocus(IRawElementProviderFragment** focus) override {
        if (!focus) return E_INVALIDARG;
        *focus = nullptr;
        return S_OK;
    }

  private:
    HWND window_;
};

// One of the window's accessible objects as UI Automation knows it: the
// runtime id of Qt's element for it, its name, control type, state and
// place, and, for the status line, its polite live setting.
class StandIn : public IRawElementProviderSimple,
                public IRawElementProviderFragment,
                public Counted {
  public:
    StandIn(QWidget* widget, StandInRoot* root) : widget_(widget), root_(root) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        if (id == __uuidof(IUnknown) || id == __uuidof(IRawElementProviderSimple))
            *out = static_cast<IRawElementProviderSimple*>(this);
        else if (id == __uuidof(IRawElementProviderFragment))
            *out = static_cast<IRawElementProviderFragment*>(this);
        else
            return E_NOINTERFACE;
        add_ref();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return add_ref(); }
    ULONG STDMETHODCALLTYPE Release() override { return release(); }

    HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* options) override {
        if (!options) return E_INVALIDARG;
        *options = static_cast<ProviderOptions>(ProviderOptions_ServerSideProvider |
                                                ProviderOptions_UseComThreading);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID, IUnknown** pattern) override {
        if (!pattern) return E_INVALIDARG;
        *pattern = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID property, VARIANT* value) override {
        if (!value) return E_INVALIDARG;
        value->vt = VT_EMPTY;
        QAccessibleInterface* object = accessible();
        if (!object) return ELEMENT_NOT_AVAILABLE;
        const QAccessible::State state = object->state();
        switch (property) {
        case NAME:
            set_text(value, object->text(QAccessible::Name));
            break;
        case CONTROL_TYPE:
            set_int(value, control_type(object->role()));
            break;
        case LIVE_SETTING:
            if (object->role() == QAccessible::StatusBar) set_int(value, POLITE);
            break;
        case IS_SELECTED:
            if (state.selectable) set_bool(value, state.selected);
            break;
        case HAS_KEYBOARD_FOCUS:
            set_bool(value, state.focused);
            break;
        case IS_ENABLED:
            set_bool(value, !state.disabled);
            break;
        case IS_CONTROL_ELEMENT:
        case IS_CONTENT_ELEMENT:
            set_bool(value, true);
            break;
        case PROCESS_ID:
            set_int(value, static_cast<int>(GetCurrentProcessId()));
            break;
        case FRAMEWORK_ID:
            set_text(value, QStringLiteral("Qt"));
            break;
        default:
            break;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE
    get_HostRawElementProvider(IRawElementProviderSimple** host) override {
        if (!host) return E_INVALIDARG;
        *host = nullptr;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Navigate(NavigateDirection direction,
                                       IRawElementProviderFragment** to) override {
        if (!to) return E_INVALIDARG;
        *to = nullptr;
        if (direction == NavigateDirection_Parent) {
            *to = root_;
            root_->AddRef();
        }
        return S_OK;
    }
    // The runtime id of Qt's element for the same object: the two are one
    // element to a client.
    HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY** id) override {
        if (!id) return E_INVALIDARG;
        *id = nullptr;
        QAccessibleInterface* object = accessible();
        if (!object) return ELEMENT_NOT_AVAILABLE;
        const LONG parts[] = {APPEND_RUNTIME_ID, static_cast<LONG>(QAccessible::uniqueId(object))};
        *id = SafeArrayCreateVector(VT_I4, 0, 2);
        if (!*id) return E_OUTOFMEMORY;
        for (LONG i = 0; i < 2; ++i)
            SafeArrayPutElement(*id, &i, const_cast<LONG*>(&parts[i]));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_BoundingRectangle(UiaRect* rect) override {
        if (!rect) return E_INVALIDARG;
        *rect = UiaRect{};
        QAccessibleInterface* object = accessible();
        if (!object) return ELEMENT_NOT_AVAILABLE;
        const QRect place = object->rect();
        const qreal ratio = widget_->devicePixelRatioF();
        *rect = {place.x() * ratio, place.y() * ratio, place.width() * ratio,
                 place.height() * ratio};
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetEmbeddedFragmentRoots(SAFEARRAY** roots) override {
        if (!roots) return E_INVALIDARG;
        *roots = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetFocus() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE get_FragmentRoot(IRawElementProviderFragmentRoot** root) override {
        if (!root) return E_INVALIDARG;
        *root = root_;
        root_->AddRef();
        return S_OK;
    }

  protected:
    ~StandIn() override { root_->Release(); }

  private:
    QAccessibleInterface* accessible() const {
        return widget_ ? QAccessible::queryAccessibleInterface(widget_.data()) : nullptr;
    }

    static int control_type(QAccessible::Role role) {
        if (role == QAccessible::StatusBar) return STATUS_BAR;
        if (role == QAccessible::ListItem) return LIST_ITEM;
        return CUSTOM;
    }

    QPointer<QWidget> widget_;
    StandInRoot* root_; // owned: one reference
};

#pragma GCC diagnostic pop

// Raises `raise` for the stand-in of `widget`.
template <typename Raise> UiaNotice raise_for(QWidget* widget, Raise&& raise) {
    IRawElementProviderSimple* element = uia_stand_in(widget);
    if (!element) return UiaNotice::no_provider;
    const UiaNotice notice = SUCCEEDED(raise(element)) ? UiaNotice::raised : UiaNotice::failed;
    element->Release();
    return notice;
}

} // namespace

IRawElementProviderSimple* uia_stand_in(QWidget* widget) {
    const QWindow* window = widget->window()->windowHandle();
    if (!window || !uia_function<HostProviderFromHwnd>("UiaHostProviderFromHwnd")) return nullptr;
    return new StandIn(widget, new StandInRoot(reinterpret_cast<HWND>(window->winId())));
}

UiaNotice raise_live_region_changed(QLabel* status) {
    const auto raise = uia_function<RaiseAutomationEvent>("UiaRaiseAutomationEvent");
    if (!raise) return UiaNotice::unsupported;
    return raise_for(status, [raise](IRawElementProviderSimple* element) {
        return raise(element, LIVE_REGION_CHANGED);
    });
}

UiaNotice raise_selected_changed(QWidget* item) {
    const auto raise = uia_function<RaisePropertyChanged>("UiaRaiseAutomationPropertyChangedEvent");
    if (!raise) return UiaNotice::unsupported;
    QAccessibleInterface* object = QAccessible::queryAccessibleInterface(item);
    const bool selected = object && object->state().selected;
    return raise_for(item, [raise, selected](IRawElementProviderSimple* element) {
        VARIANT before;
        VARIANT now;
        set_bool(&before, !selected);
        set_bool(&now, selected);
        return raise(element, IS_SELECTED, before, now);
    });
}

#else

UiaNotice raise_live_region_changed(QLabel*) {
    return UiaNotice::not_windows;
}

UiaNotice raise_selected_changed(QWidget*) {
    return UiaNotice::not_windows;
}

#endif

void tell_uia_selected_changed(QWidget* item) {
    raise_selected_changed(item);
}

} // namespace tvbase::ui
