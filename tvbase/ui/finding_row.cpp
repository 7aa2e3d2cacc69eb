#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "tvbase/ui/internal/containers.h"
#include "tvbase/ui/internal/pack_layout.h"
#include "tvbase/ui/internal/style.h"
#include "tvbase/ui/labels.h"
#include "tvbase/ui/palette.h"
#include "tvbase/ui/widgets.h"

namespace tvbase::ui {
namespace {

constexpr int WRAP_AT = 760;
constexpr int LINE_INDENT = 20;
constexpr int EVIDENCE_LIMIT = 400;

// The first `count` characters (code points) of `text`.
QString first_characters(const QString& text, int count) {
    qsizetype end = 0;
    for (int taken = 0; taken < count && end < text.size(); ++taken) {
        const bool pair = text.at(end).isHighSurrogate() && end + 1 < text.size() &&
                          text.at(end + 1).isLowSurrogate();
        end += pair ? 2 : 1;
    }
    return text.left(end);
}

// A line below a finding's title: set in 20 pixels, `top` pixels below the
// line above, wrapping at 760 pixels whatever the row's width. It is never
// narrower than its text (up to 760 pixels), so a narrow row cuts off its
// right end instead of wrapping it sooner.
QLabel* finding_line(QWidget* row, const QString& text, std::string_view colour,
                     const theme::Font& font, int top, const char* name) {
    QLabel* line = label(row, text, colour, font);
    line->setObjectName(QString::fromLatin1(name));
    line->setWordWrap(true);
    line->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    line->setContentsMargins(LINE_INDENT, top, 0, 0);
    const auto natural =
        static_cast<int>(std::ceil(QFontMetricsF(line->font()).size(0, text).width()));
    line->setMinimumWidth(LINE_INDENT + std::min(natural, WRAP_AT));
    line->setMaximumWidth(LINE_INDENT + WRAP_AT);
    return line;
}

// The dot and the title at their natural widths, then the severity word at
// the right end, which a narrow row cuts off first.
QWidget* finding_title(QWidget* row, const QString& severity, const QString& title) {
    const std::string_view colour = severity_colour(severity);
    auto* line = new QWidget(row);
    auto* pack = new PackLayout(Qt::Horizontal, line);
    QLabel* dot = label(line, QStringLiteral("\u25CF"), colour, theme::FONT);
    dot->setObjectName(QStringLiteral("dot"));
    dot->setContentsMargins(0, 0, 8, 0);
    pack->pack(dot);
    QLabel* name = label(line, title, theme::INK, theme::FONT_B);
    name->setObjectName(QStringLiteral("title"));
    pack->pack(name);
    pack->pack_gap(0, true);
    QLabel* word = label(line, severity.toUpper(), colour, theme::MONO_S);
    word->setObjectName(QStringLiteral("severity"));
    pack->pack(word);
    return line;
}

} // namespace

QWidget* finding_row(QWidget* parent, const QString& severity, const QString& title,
                     const QString& detail, const QString& fix, const QString& evidence) {
    QLayout* column = layout_of(parent);
    auto* row = new_container(parent);
    row->setObjectName(QStringLiteral("finding"));
    style::set_role(row, style::Role::row);
    QVBoxLayout* lines = column_of(row);
    lines->setContentsMargins(14, 10, 14, 10);
    lines->addWidget(finding_title(row, severity, title));
    lines->addWidget(finding_line(row, detail, theme::INK_2, theme::FONT_SUB, 4, "detail"));
    if (!evidence.isEmpty())
        lines->addWidget(finding_line(row, first_characters(evidence, EVIDENCE_LIMIT), theme::CYAN,
                                      theme::MONO_S, 3, "evidence"));
    if (!fix.isEmpty())
        lines->addWidget(finding_line(row,
                                      QCoreApplication::translate("Findings", "Fix: %1").arg(fix),
                                      theme::GOOD, theme::FONT_SUB, 3, "fix"));
    column->addWidget(row);
    return row;
}

} // namespace tvbase::ui
