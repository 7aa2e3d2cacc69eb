#pragma once

// What a UI Automation client reads from an element the kit raises events
// for (Windows only).

#ifdef _WIN32

#include <QList>
#include <QString>

#include <qt_windows.h>

#include <oleauto.h>
#include <uiautomationcore.h>

namespace shared_test {

// UI Automation's numbers, as its documentation gives them.
inline constexpr PROPERTYID UIA_CONTROL_TYPE = 30003;
inline constexpr PROPERTYID UIA_NAME = 30005;
inline constexpr PROPERTYID UIA_IS_SELECTED = 30079;
inline constexpr PROPERTYID UIA_LIVE_SETTING = 30135;
inline constexpr long UIA_STATUS_BAR = 50017;
inline constexpr long UIA_LIST_ITEM = 50007;
inline constexpr long UIA_POLITE = 1;
inline constexpr long UIA_APPEND_RUNTIME_ID = 3;

// The property's value: a number, a truth value, a text, or none.
struct UiaValue {
    VARTYPE type = VT_EMPTY;
    long number = 0;
    bool truth = false;
    QString text;
};

inline UiaValue uia_property(IRawElementProviderSimple* element, PROPERTYID id) {
    VARIANT value;
    VariantInit(&value);
    UiaValue read;
    if (FAILED(element->GetPropertyValue(id, &value))) return read;
    read.type = value.vt;
    if (value.vt == VT_I4) read.number = value.lVal;
    if (value.vt == VT_BOOL) read.truth = value.boolVal == VARIANT_TRUE;
    if (value.vt == VT_BSTR) read.text = QString::fromWCharArray(value.bstrVal);
    VariantClear(&value);
    return read;
}

// The element's runtime id; empty where it has none.
inline QList<long> uia_runtime_id(IRawElementProviderSimple* element) {
    IRawElementProviderFragment* fragment = nullptr;
    if (FAILED(element->QueryInterface(__uuidof(IRawElementProviderFragment),
                                       reinterpret_cast<void**>(&fragment))))
        return {};
    SAFEARRAY* id = nullptr;
    QList<long> parts;
    if (SUCCEEDED(fragment->GetRuntimeId(&id)) && id) {
        LONG last = -1;
        SafeArrayGetUBound(id, 1, &last);
        for (LONG i = 0; i <= last; ++i) {
            LONG part = 0;
            SafeArrayGetElement(id, &i, &part);
            parts.append(part);
        }
        SafeArrayDestroy(id);
    }
    fragment->Release();
    return parts;
}

} // namespace shared_test

#endif
