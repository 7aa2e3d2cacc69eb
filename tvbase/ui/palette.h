#pragma once

// The theme's colours and fonts as Qt values.

#include <QColor>
#include <QFont>
#include <QString>

#include <string_view>

#include "tvbase/theme/theme.h"

namespace tvbase::ui {

// UTF-8 text, such as the theme's names and the site address, as a QString.
QString qtext(std::string_view text);

QColor qcolour(std::string_view colour);

// The named family at the theme's point size, grown by the text size in
// effect (see look.h), and weight; where the family is missing, a stock face
// of the same kind (sans-serif or monospaced) at the same size.
QFont qfont(const theme::Font& font);

// "Segoe UI" bold at `points`, the font of headings.
theme::Font heading_font(int points);

// The SEVERITY colour of `severity` (matched exactly), INK_3 for any other key.
std::string_view severity_colour(const QString& severity);

} // namespace tvbase::ui
