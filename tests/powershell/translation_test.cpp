// The window in the pseudo-locale built from the source texts: every text
// of the window and the kit reaches a translator, and a translation a third
// longer than the English still fits where it is shown.

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSet>
#include <QTest>

#include <memory>

#include "apps/powershell/generator.h"
#include "text_fits.h"
#include "tvbase/psgen/psgen.h"
#include "tvbase/ui/ui.h"

namespace psgen = tvbase::psgen;
namespace ui = tvbase::ui;
using powershell_test::fits;
using tarnvale::powershell::Generator;

namespace {

void settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

QString qtext(const std::string& text) {
    return QString::fromStdString(text);
}

// What the window shows that is no text of its own: the catalogue's names,
// descriptions and field captions (the templates stay English), the version
// and the site's domain.
QSet<QString> catalogue_and_data(const Generator& g) {
    QSet<QString> texts{g.app.version->text(), g.app.link->text()};
    for (const psgen::TemplateSummary& t : g.templates) {
        texts << qtext(t.name) << qtext(psgen::why_as_one_line(t.why));
        for (const psgen::TemplateParam& param : t.params)
            texts << qtext(param.label);
    }
    return texts;
}

bool is_pseudo(const QString& text) {
    return text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'));
}

// The visible texts of the window that are neither pseudo-translated nor
// data, and those of its own that do not fit, as "name: text" lines. Not
// measured is the requirement line, which keeps to one line and is cut at
// the pane's edge by design: the catalogue's longest requirement is wider
// than the pane in English too.
QStringList faults(const Generator& g, QStringList& clipped) {
    const QSet<QString> cut_by_design{QStringLiteral("task_needs")};
    const QSet<QString> data = catalogue_and_data(g);
    QStringList english;
    for (QWidget* widget : g.app.root->findChildren<QWidget*>()) {
        if (!widget->isVisible() || widget->visibleRegion().isEmpty()) continue; // not in view
        QString text;
        if (const auto* label = qobject_cast<QLabel*>(widget))
            text = label->text();
        else if (const auto* button = qobject_cast<QAbstractButton*>(widget))
            text = button->text();
        else
            continue;
        if (text.isEmpty() || data.contains(text)) continue;
        const QString line = widget->objectName() + QStringLiteral(": ") + text;
        if (!is_pseudo(text))
            english << line;
        else if (!fits(widget) && !cut_by_design.contains(widget->objectName()))
            clipped << line;
    }
    return english;
}

} // namespace

class TranslationTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QVERIFY(ui::install_translation(QStringLiteral("pseudo"))); }

    // Every task in turn, and the messages of a Generate: no English text of
    // the window's or the kit's own is left, and every one fits.
    void every_text_is_translated_and_fits() {
        auto g = std::make_unique<Generator>();
        g->app.root->show();
        QVERIFY(QTest::qWaitForWindowExposed(g->app.root));
        settle();
        QVERIFY(is_pseudo(g->app.root->windowTitle()));
        QVERIFY(is_pseudo(g->app.version->accessibleName()));
        QAccessibleInterface* link = QAccessible::queryAccessibleInterface(g->app.link);
        QVERIFY(link && is_pseudo(link->text(QAccessible::Description)));
        for (const psgen::TemplateSummary& t : std::vector(g->templates)) {
            g->select(t);
            settle();
            QStringList clipped;
            QCOMPARE(faults(*g, clipped).join(QLatin1Char('\n')), QString());
            QCOMPARE(clipped.join(QLatin1Char('\n')), QString());
            g->generate();
            QTRY_VERIFY(!g->out->toPlainText().isEmpty());
            settle();
            QCOMPARE(faults(*g, clipped).join(QLatin1Char('\n')), QString());
            QCOMPARE(clipped.join(QLatin1Char('\n')), QString());
        }
    }
};

QTEST_MAIN(TranslationTest)
#include "translation_test.moc"
