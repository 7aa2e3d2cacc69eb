#include "tvbase/ui/palette.h"

namespace tvbase::ui {

QString qtext(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QColor qcolour(std::string_view colour) {
    return QColor(qtext(colour));
}

QFont qfont(const theme::Font& font) {
    QFont result(qtext(font.family));
    result.setPointSize(font.points);
    result.setWeight(font.weight == theme::Weight::bold ? QFont::Bold : QFont::Normal);
    result.setStyleHint(font.monospace() ? QFont::Monospace : QFont::SansSerif);
    // Text in a fixed-pitch font looks the same unshaped (no kerning, no
    // ligatures), and is laid out several times faster: the scripts in the
    // output box, the inputs and the status line.
    if (font.monospace()) result.setStyleStrategy(QFont::PreferNoShaping);
    return result;
}

theme::Font heading_font(int points) {
    return {theme::FONT_B.family, points, theme::Weight::bold};
}

std::string_view severity_colour(const QString& severity) {
    const auto found = theme::SEVERITY.find(severity.toStdString());
    return found == theme::SEVERITY.end() ? theme::INK_3 : found->second;
}

} // namespace tvbase::ui
