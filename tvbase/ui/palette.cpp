#include "tvbase/ui/palette.h"

#include <QFontDatabase>
#include <QHash>
#include <QSet>
#include <QStringList>

#include "tvbase/ui/internal/families.h"
#include "tvbase/ui/look.h"

namespace tvbase::ui {

QString qtext(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QColor qcolour(std::string_view colour) {
    return QColor(qtext(colour));
}

QStringList families_to_ask(const QStringList& candidates, const QStringList& installed) {
    QSet<QString> have;
    for (const QString& name : installed)
        have.insert(name.section(QStringLiteral(" ["), 0, 0).toCaseFolded());
    for (const QString& name : candidates)
        if (have.contains(name.toCaseFolded())) return {name};
    return candidates;
}

namespace {

// The theme's family, then the faces asked for in its place: the free faces
// of the same kind that Linux desktops (and so wine) carry, then the stock
// faces of Windows. The style hint alone is not enough: where no named face
// is found, Qt on Windows (and wine) takes the system's first font, often a
// serif one.
QStringList candidates(const theme::Font& font) {
    QStringList names{qtext(font.family)};
    if (font.monospace())
        names << QStringLiteral("DejaVu Sans Mono") << QStringLiteral("Liberation Mono")
              << QStringLiteral("Courier New");
    else
        names << QStringLiteral("DejaVu Sans") << QStringLiteral("Liberation Sans")
              << QStringLiteral("Arial");
    return names;
}

// A font asks for one family that the system has. Asked for a missing
// family, Qt searches the system's fonts for a stand-in, once for every
// style and script the family is asked in, and a font that names further
// families has the stand-ins of the face it found looked up at once as
// well: together a tenth of the generator window's start-up on Linux.
const QStringList& families(const theme::Font& font) {
    static QHash<QString, QStringList> asked;
    const QString family = qtext(font.family);
    auto found = asked.constFind(family);
    if (found == asked.constEnd())
        found = asked.insert(family, families_to_ask(candidates(font), QFontDatabase::families()));
    return found.value();
}

} // namespace

QFont qfont(const theme::Font& font) {
    QFont result;
    result.setFamilies(families(font));
    const int scale = look_now().text_scale;
    if (scale == TEXT_SCALE_MIN)
        result.setPointSize(font.points);
    else
        result.setPointSizeF(font.points * scale / 100.0);
    result.setWeight(font.weight == theme::Weight::bold ? QFont::Bold : QFont::Normal);
    result.setStyleHint(font.monospace() ? QFont::Monospace : QFont::SansSerif);
    // Text in a fixed-pitch font looks the same unshaped (no kerning, no
    // ligatures), and is laid out several times faster: the scripts in the
    // output box, the inputs and the status line.
    QFont::StyleStrategy strategy = QFont::PreferDefault;
    if (font.monospace()) strategy = QFont::PreferNoShaping;
    // In high contrast, text is drawn in the system's text colour alone,
    // never in the shades between it and the background that smoothing adds.
    if (palette_now().high_contrast)
        strategy = static_cast<QFont::StyleStrategy>(strategy | QFont::NoAntialias);
    if (strategy != QFont::PreferDefault) result.setStyleStrategy(strategy);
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
