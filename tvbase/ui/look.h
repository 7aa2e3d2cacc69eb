#pragma once

// How the system asks programs to look, and the kit following it: the
// palette (the system's colours while its high-contrast mode is on) and the
// text size. The kit reads both when its first window is made and again
// whenever the system says they changed; every kit widget is then
// recoloured and resized at once.

#include <QSize>

#include "tvbase/theme/look.h"

namespace tvbase::ui {

// The text size a user can choose, in percent.
inline constexpr int TEXT_SCALE_MIN = 100;
inline constexpr int TEXT_SCALE_MAX = 225;

struct SystemLook {
    bool high_contrast = false;
    theme::SystemColours colours; // meaningful while high_contrast is on
    int text_scale = TEXT_SCALE_MIN;
    bool operator==(const SystemLook&) const = default;
};

// The system's settings. On Windows: its high-contrast mode
// (SPI_GETHIGHCONTRAST), its colours (GetSysColor) and the text size of its
// accessibility settings (TextScaleFactor), kept within 100 to 225.
// Elsewhere the system's own font settings already size text, and there is
// no such mode: the defaults.
//
// For tests only: with the environment variable TV_TEST_HIGH_CONTRAST set
// to 1, Windows counts as being in high-contrast mode, with whatever colours
// it has (wine cannot switch the mode on).
SystemLook read_system_look();

// Takes `look` as the one the kit paints with from now on, and recolours
// and resizes every kit widget and window that exists.
void apply_look(const SystemLook& look);

// What the kit paints with now.
const SystemLook& look_now();
const theme::Palette& palette_now();

// `size` grown by the text size in effect.
QSize scaled_by_text(QSize size);

// Reads the system's look once, before the kit's first window is made, and
// from then on follows the system's announcements that it changed
// (WM_SETTINGCHANGE, WM_SYSCOLORCHANGE and WM_THEMECHANGED on Windows).
void follow_system_look();

} // namespace tvbase::ui
