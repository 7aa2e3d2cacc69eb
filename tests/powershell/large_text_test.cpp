// The window with the system's text at its largest, 225 %, on the screen it
// runs on (a 1366 by 768 laptop on the offscreen platform): it fits the
// screen, and every text of every task shows whole.

#include "support.h"
#include "text_fits.h"

using namespace powershell_test;

namespace {

// Whether the widget lies wholly inside each of the widgets it is in, up to
// its window: nothing of it is cut off or pushed out of the window.
bool wholly_inside(const QWidget* widget) {
    QRect area = widget->rect();
    for (const QWidget* w = widget; !w->isWindow(); w = w->parentWidget()) {
        area.translate(w->pos());
        if (!w->parentWidget()->rect().contains(area)) return false;
    }
    return true;
}

// A label's or button's whole text in its room (text_fits.h), an input as
// tall as its text needs.
bool shows_its_text(const QWidget* widget) {
    if (const auto* input = qobject_cast<const QLineEdit*>(widget))
        return input->height() >= input->minimumSizeHint().height();
    return fits(widget);
}

bool in_the_picker(const Generator& g, const QWidget* widget) {
    return picker_canvas(g)->isAncestorOf(widget);
}

// The texts in view that do not show whole, as "name: text" lines. The
// picker's cards lie in a scrolling view and are scrolled to; elsewhere
// nothing may be cut off at the window's edges. The description and the
// requirement line keep to one line and end where the pane ends, with the
// whole text a hover and a screen reader away, as at every text size.
QStringList cut_texts(const Generator& g) {
    const QSet<QString> one_line_by_design{QStringLiteral("task_why"),
                                           QStringLiteral("task_needs")};
    QStringList cut;
    for (QWidget* widget : g.app.root->findChildren<QWidget*>()) {
        if (!showing(widget) || one_line_by_design.contains(widget->objectName())) continue;
        QString text;
        if (const auto* label = qobject_cast<QLabel*>(widget))
            text = label->text();
        else if (const auto* button = qobject_cast<QAbstractButton*>(widget))
            text = button->text();
        else if (!qobject_cast<QLineEdit*>(widget))
            continue;
        const bool whole =
            shows_its_text(widget) && (in_the_picker(g, widget) || wholly_inside(widget));
        if (!whole) cut << widget->objectName() + QStringLiteral(": ") + text;
    }
    return cut;
}

} // namespace

class LargeTextTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        ui::follow_system_look();
        ui::apply_look({false, {}, ui::TEXT_SCALE_MAX});
    }

    void the_window_fits_the_screen() {
        auto g = open_window();
        QVERIFY(g);
        QWidget* root = g->app.root;
        QCOMPARE(detail_line(*g, "task_heading")->font().pointSizeF(), 12 * 2.25);
        const QRect area = root->screen()->availableGeometry();
        QVERIFY2(area.contains(root->frameGeometry()),
                 qPrintable(QStringLiteral("%1 by %2 on %3 by %4")
                                .arg(root->frameGeometry().width())
                                .arg(root->frameGeometry().height())
                                .arg(area.width())
                                .arg(area.height())));
        QVERIFY(wholly_inside(g->app.status));
        QVERIFY(wholly_inside(g->app.link));
    }

    // Every task, before and after Generate.
    void every_text_of_every_task_shows_whole() {
        auto g = open_window();
        QVERIFY(g);
        for (const tvbase::psgen::TemplateSummary& t : std::vector(g->templates)) {
            g->select(t);
            settle(g->app.root);
            QCOMPARE(cut_texts(*g).join(u'\n'), QString());
            g->generate();
            settle(g->app.root);
            QVERIFY(!shown(*g).isEmpty());
            QCOMPARE(cut_texts(*g).join(u'\n'), QString());
        }
        // The longest messages of the status line.
        for (const QString& message :
             {QStringLiteral("That is too long for one field (at most 32,767 characters)."),
              QStringLiteral("Fill in: Inactive for at least (days)")}) {
            g->app.say(message, theme::BAD);
            settle(g->app.root);
            QCOMPARE(cut_texts(*g).join(u'\n'), QString());
        }
    }
};

QTEST_MAIN(LargeTextTest)
#include "large_text_test.moc"
