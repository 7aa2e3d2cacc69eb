#pragma once

// The program's texts in the user's language.

#include <QString>

namespace tvbase::ui {

// Installs the translation `language` (a locale name such as "de_DE", or
// "pseudo") of the texts of the window and the kit, from the file
// tarnvale_<language>.qm built into the program. Returns whether there is
// one; without it every text stays English. Call it after the QApplication
// is made and before the window is built.
bool install_translation(const QString& language);

} // namespace tvbase::ui
