#pragma once

// UIAutomationCore.dll's functions, looked up when first called: a program
// that imports one its Windows lacks does not start. Windows only; internal
// to the kit.

#include <qt_windows.h>

namespace tvbase::ui {

template <typename Function> Function uia_function(const char* name) {
    static HMODULE core = LoadLibraryW(L"uiautomationcore.dll");
    return core ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(core, name)))
                : nullptr;
}

} // namespace tvbase::ui
