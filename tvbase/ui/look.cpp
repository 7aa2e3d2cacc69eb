#include "tvbase/ui/look.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <mutex>

#include "tvbase/ui/internal/style.h"
#include "tvbase/ui/internal/window_frame.h"

#ifdef Q_OS_WIN
#include <qt_windows.h>

#include <cstdio>
#endif

namespace tvbase::ui {
namespace {

struct Look {
    SystemLook system;
    theme::Palette palette = theme::default_palette();
};

Look& in_effect() {
    static Look now;
    return now;
}

} // namespace

const SystemLook& look_now() {
    return in_effect().system;
}

const theme::Palette& palette_now() {
    return in_effect().palette;
}

QSize scaled_by_text(QSize size) {
    const int scale = look_now().text_scale;
    return {size.width() * scale / 100, size.height() * scale / 100};
}

void apply_look(const SystemLook& look) {
    SystemLook given = look;
    given.text_scale = std::clamp(given.text_scale, TEXT_SCALE_MIN, TEXT_SCALE_MAX);
    if (given == in_effect().system) return;
    in_effect() = {given, theme::palette_for(given.high_contrast, given.colours)};
    style::restyle_all();
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows)
        if (dynamic_cast<MainWindow*>(window)) fit_minimum_to_text(window);
}

#ifdef Q_OS_WIN

namespace {

std::string hex(COLORREF colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(colour), GetGValue(colour),
                  GetBValue(colour));
    return text;
}

bool high_contrast_on() {
    if (qEnvironmentVariableIntValue("TV_TEST_HIGH_CONTRAST") == 1) return true;
    HIGHCONTRASTW contrast{};
    contrast.cbSize = sizeof contrast;
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
           (contrast.dwFlags & HCF_HIGHCONTRASTON);
}

int text_scale() {
    DWORD percent = 0;
    DWORD size = sizeof percent;
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Accessibility", L"TextScaleFactor",
                     RRF_RT_REG_DWORD, nullptr, &percent, &size) != ERROR_SUCCESS)
        return TEXT_SCALE_MIN;
    return std::clamp(static_cast<int>(percent), TEXT_SCALE_MIN, TEXT_SCALE_MAX);
}

// Windows says that a setting, the colours or the theme changed to every
// top-level window, each of which hears it: the look is read again once
// all of them have, from the event loop.
class SystemLookWatcher : public QAbstractNativeEventFilter {
  public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "windows_generic_MSG") return false;
        const UINT kind = static_cast<const MSG*>(message)->message;
        if ((kind == WM_SETTINGCHANGE || kind == WM_SYSCOLORCHANGE || kind == WM_THEMECHANGED) &&
            !pending_) {
            pending_ = true;
            QTimer::singleShot(0, qApp, [this] {
                pending_ = false;
                apply_look(read_system_look());
            });
        }
        return false;
    }

  private:
    bool pending_ = false;
};

void watch_system_look() {
    qApp->installNativeEventFilter(new SystemLookWatcher);
}

} // namespace

SystemLook read_system_look() {
    SystemLook read;
    read.high_contrast = high_contrast_on();
    if (read.high_contrast)
        read.colours = {hex(GetSysColor(COLOR_WINDOW)),    hex(GetSysColor(COLOR_WINDOWTEXT)),
                        hex(GetSysColor(COLOR_BTNFACE)),   hex(GetSysColor(COLOR_BTNTEXT)),
                        hex(GetSysColor(COLOR_HIGHLIGHT)), hex(GetSysColor(COLOR_HIGHLIGHTTEXT)),
                        hex(GetSysColor(COLOR_GRAYTEXT)),  hex(GetSysColor(COLOR_HOTLIGHT))};
    read.text_scale = text_scale();
    return read;
}

#else

namespace {
void watch_system_look() {}
} // namespace

SystemLook read_system_look() {
    return {};
}

#endif

void follow_system_look() {
    static std::once_flag following;
    std::call_once(following, [] {
        apply_look(read_system_look());
        watch_system_look();
    });
}

} // namespace tvbase::ui
