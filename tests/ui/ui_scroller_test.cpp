// The scrolling area: structure, the wheel, two areas, clear and width.

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <memory>

#include "support.h"
#include "tvbase/theme/theme.h"
#include "tvbase/ui/ui.h"

namespace ui = tvbase::ui;
using ui_test::colour;
using ui_test::pixel;

namespace {

constexpr int VISIBLE = 205; // a tenth of it is 20.5: one unit is 20 pixels
constexpr int CONTENT = 3000;

// A window with one or two scrolling areas side by side, each holding a
// column of content CONTENT pixels tall in a canvas VISIBLE pixels high.
struct Stage {
    QWidget window;
    std::vector<ui::Scroller*> areas;
    std::vector<QWidget*> contents;

    explicit Stage(int count = 1) {
        auto* row = new QHBoxLayout(&window);
        row->setContentsMargins(0, 0, 0, 0);
        for (int i = 0; i < count; ++i) {
            auto* column = new QWidget(&window);
            row->addWidget(column);
            ui::Scroller& area = (new ui::Scroller(column))->pack(1);
            auto* content = new QWidget(area.inner);
            content->setFixedHeight(CONTENT);
            area.inner->layout()->addWidget(content);
            areas.push_back(&area);
            contents.push_back(content);
        }
        window.resize(400 * count, VISIBLE);
        window.show();
    }

    // Whether the window is on screen with its content laid out.
    bool settled() {
        return QTest::qWaitForWindowExposed(&window) && QTest::qWaitFor([this] {
                   for (size_t i = 0; i < areas.size(); ++i)
                       if (areas[i]->bar->maximum() != end(int(i))) return false;
                   return true;
               });
    }

    int top(int area = 0) const {
        return -areas.at(size_t(area))
                    ->inner->mapTo(areas.at(size_t(area))->canvas->viewport(), QPoint(0, 0))
                    .y();
    }
    int end(int area = 0) const {
        return CONTENT - areas.at(size_t(area))->canvas->viewport()->height();
    }
    void scroll_to(int y, int area = 0) { areas.at(size_t(area))->bar->setValue(y); }
};

void enter(ui::Scroller* area) {
    QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(area->canvas, &event);
}

void leave(ui::Scroller* area) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(area->canvas, &event);
}

// A wheel event as the window system delivers it: spontaneous, so that Qt
// hands it on to the parents of a widget that does not accept it.
void wheel(QWidget* over, int delta) {
    QWheelEvent event(QPointF(5, 5), over->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(over, &event);
}

} // namespace

Q_DECLARE_METATYPE(QList<int>)

class ScrollerTest : public QObject {
    Q_OBJECT

  private slots:
    void structure_and_look() {
        QWidget parent;
        auto* scroller = new ui::Scroller(&parent);
        QVERIFY(!parent.layout());
        QCOMPARE(&scroller->pack(1), scroller);
        auto* column = qobject_cast<QVBoxLayout*>(parent.layout());
        QVERIFY(column);
        QCOMPARE(column->itemAt(0)->widget(), scroller->outer);
        QCOMPARE(column->stretch(0), 1);
        QCOMPARE(scroller->canvas->parentWidget(), scroller->outer);
        QCOMPARE(scroller->bar->parentWidget(), scroller->outer);
        QCOMPARE(scroller->canvas->widget(), scroller->window);
        QCOMPARE(scroller->inner->parentWidget(), scroller->window);
        QCOMPARE(scroller->inner->pos(), QPoint(0, 0));
        QVERIFY(qobject_cast<QVBoxLayout*>(scroller->inner->layout()));
        QCOMPARE(scroller->canvas->frameShape(), QFrame::NoFrame);
        QCOMPARE(scroller->canvas->focusPolicy(), Qt::NoFocus);
        parent.resize(300, 200);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        // The bar fills the height at the right edge; the canvas the rest.
        QCOMPARE(scroller->bar->geometry().right(), scroller->outer->width() - 1);
        QCOMPARE(scroller->bar->height(), scroller->outer->height());
        QCOMPARE(scroller->canvas->geometry().right() + 1, scroller->bar->x());
        QCOMPARE(pixel(scroller->outer, {10, 10}), colour(tvbase::theme::GROUND));
    }

    // A tool fills the area before its window is first shown: the canvas is
    // fitted to all of that content in the show itself, not an event round
    // later, so that the first frame shows the content at its size.
    void content_added_before_the_first_show_is_fitted_on_that_show() {
        QWidget window;
        ui::Scroller& area = (new ui::Scroller(&window))->pack(1);
        for (int i = 0; i < 10; ++i) {
            auto* row = new QWidget(area.inner);
            row->setFixedHeight(100);
            area.inner->layout()->addWidget(row);
        }
        window.resize(300, VISIBLE);
        window.show();
        QCOMPARE(area.window->height(), 1000);
        QCOMPARE(area.inner->height(), 1000);
    }

    void the_bar_has_a_card_slider_on_a_ground_trough() {
        Stage stage;
        QVERIFY(stage.settled());
        QScrollBar* bar = stage.areas[0]->bar;
        const int middle = bar->width() / 2;
        QCOMPARE(pixel(bar, {middle, 16 + 4}), colour(tvbase::theme::CARD));
        QCOMPARE(pixel(bar, {middle, bar->height() - 16 - 4}), colour(tvbase::theme::GROUND));
        QCOMPARE(pixel(bar, {middle, 2}), colour(tvbase::theme::CARD));
    }

    void nothing_is_shown_before_pack() {
        QWidget parent;
        auto* scroller = new ui::Scroller(&parent);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QVERIFY(!scroller->outer->isVisible());
        scroller->pack();
        QVERIFY(scroller->outer->isVisible());
    }

    void wheel_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<int>>("deltas");
        QTest::addColumn<int>("expected");
        const int end = CONTENT - VISIBLE;
        QTest::newRow("60 does nothing") << 500 << QList<int>{60} << 500;
        QTest::newRow("-60 does nothing") << 500 << QList<int>{-60} << 500;
        QTest::newRow("two events of 60 do nothing") << 500 << QList<int>{60, 60} << 500;
        QTest::newRow("120 is one unit up") << 500 << QList<int>{120} << 480;
        QTest::newRow("-120 is one unit down") << 500 << QList<int>{-120} << 520;
        QTest::newRow("240 is two units up") << 500 << QList<int>{240} << 460;
        QTest::newRow("-250 truncates to two units") << 500 << QList<int>{-250} << 540;
        QTest::newRow("-359 truncates to two units") << 500 << QList<int>{-359} << 540;
        QTest::newRow("events add up in whole units") << 500 << QList<int>{-180, -180} << 540;
        QTest::newRow("up at the top stays") << 0 << QList<int>{120} << 0;
        QTest::newRow("down at the end stays") << end << QList<int>{-120} << end;
        QTest::newRow("down near the end stops at it") << end - 5 << QList<int>{-120} << end;
        QTest::newRow("up near the top stops at it") << 5 << QList<int>{240} << 0;
    }
    void wheel() {
        QFETCH(int, start);
        QFETCH(QList<int>, deltas);
        QFETCH(int, expected);
        Stage stage;
        QVERIFY(stage.settled());
        QCOMPARE(stage.areas[0]->canvas->viewport()->height(), VISIBLE);
        stage.scroll_to(start);
        QCOMPARE(stage.top(), start);
        enter(stage.areas[0]);
        for (int delta : deltas)
            ::wheel(stage.contents[0], delta);
        QCOMPARE(stage.top(), expected);
        QCOMPARE(stage.areas[0]->bar->value(), expected);
    }

    // Over a widget inside the area that scrolls by itself, the area's wheel
    // handler still wins.
    void the_wheel_scrolls_the_area_over_any_widget_inside_it() {
        Stage stage;
        ui::Scroller* area = stage.areas[0];
        ui::MonoBox box = ui::mono_box(area->inner, 5);
        box.text->setPlainText(QString(300, QLatin1Char('\n')));
        area->inner->layout()->addWidget(box.outer);
        QVERIFY(QTest::qWaitFor([&] { return area->bar->maximum() > stage.end(); }));
        QCOMPARE(box.outer->height(), box.outer->sizeHint().height());
        enter(area);
        ::wheel(box.text->viewport(), -120);
        QCOMPARE(stage.top(), 20);
        QCOMPARE(box.text->verticalScrollBar()->value(), 0);
    }

    void only_the_area_under_the_pointer_scrolls() {
        Stage stage(2);
        QVERIFY(stage.settled());
        stage.scroll_to(500, 0);
        stage.scroll_to(500, 1);
        enter(stage.areas[0]);
        ::wheel(stage.contents[0], -120);
        QCOMPARE(stage.top(0), 520);
        QCOMPARE(stage.top(1), 500);
        leave(stage.areas[0]);
        enter(stage.areas[1]);
        ::wheel(stage.contents[1], -240);
        QCOMPARE(stage.top(0), 520);
        QCOMPARE(stage.top(1), 540);
    }

    void the_wheel_does_nothing_after_the_pointer_leaves() {
        Stage stage;
        QVERIFY(stage.settled());
        stage.scroll_to(500);
        enter(stage.areas[0]);
        leave(stage.areas[0]);
        ::wheel(stage.contents[0], -120);
        QCOMPARE(stage.top(), 500);
    }

    void entering_another_area_takes_the_wheel_over() {
        Stage stage(2);
        QVERIFY(stage.settled());
        stage.scroll_to(500, 0);
        stage.scroll_to(500, 1);
        enter(stage.areas[0]);
        enter(stage.areas[1]);
        ::wheel(stage.contents[1], -120);
        QCOMPARE(stage.top(0), 500);
        QCOMPARE(stage.top(1), 520);
    }

    void a_destroyed_area_is_never_reached() {
        Stage stage(2);
        QVERIFY(stage.settled());
        stage.scroll_to(500, 1);
        enter(stage.areas[0]);
        delete stage.areas[0]->outer;
        ::wheel(stage.contents[1], -120);
        QCOMPARE(stage.top(1), 500);
        enter(stage.areas[1]);
        ::wheel(stage.contents[1], -120);
        QCOMPARE(stage.top(1), 520);
    }

    void the_bar_and_the_canvas_follow_each_other() {
        Stage stage;
        QVERIFY(stage.settled());
        ui::Scroller* area = stage.areas[0];
        QCOMPARE(area->bar->maximum(), stage.end());
        QCOMPARE(area->bar->pageStep(), VISIBLE);
        area->bar->setValue(300);
        QCOMPARE(stage.top(), 300);
        area->canvas->ensureVisible(0, 1200, 0, 0);
        QCOMPARE(area->bar->value(), stage.top());
        QVERIFY(stage.top() > 300);
    }

    void the_inner_container_spans_the_visible_width() {
        Stage stage;
        QVERIFY(stage.settled());
        ui::Scroller* area = stage.areas[0];
        QCOMPARE(area->inner->width(), area->canvas->viewport()->width());
        stage.window.resize(900, VISIBLE);
        QTRY_COMPARE(area->canvas->viewport()->width(), 900 - area->bar->width());
        QCOMPARE(area->inner->width(), area->canvas->viewport()->width());
    }

    void clear_empties_the_area_and_the_region_shrinks() {
        Stage stage;
        QVERIFY(stage.settled());
        ui::Scroller* area = stage.areas[0];
        for (int i = 0; i < 5; ++i)
            ui::finding_row(area->inner, QStringLiteral("low"), QStringLiteral("Row"),
                            QStringLiteral("Detail"));
        QTRY_VERIFY(area->bar->maximum() > stage.end());
        area->clear();
        QVERIFY(area->inner->findChildren<QWidget*>().isEmpty());
        QCOMPARE(area->inner->layout()->count(), 0);
        QTRY_COMPARE(area->bar->maximum(), 0);
        QCOMPARE(area->inner->height(), 0);
        // The area keeps working for new content.
        auto* content = new QWidget(area->inner);
        content->setFixedHeight(CONTENT);
        area->inner->layout()->addWidget(content);
        QTRY_COMPARE(area->bar->maximum(), stage.end());
    }

    // A list of items with gaps between them, as the picker builds it,
    // leaves nothing in the column: new content sits at the top alone.
    void clear_takes_the_gaps_between_items_along() {
        Stage stage;
        QVERIFY(stage.settled());
        ui::Scroller* area = stage.areas[0];
        auto* column = static_cast<QVBoxLayout*>(area->inner->layout());
        for (int i = 0; i < 3; ++i) {
            column->addSpacing(6);
            auto* item = new QWidget(area->inner);
            item->setFixedHeight(40);
            column->addWidget(item);
        }
        area->clear();
        QCOMPARE(column->count(), 0);
        auto* content = new QWidget(area->inner);
        content->setFixedHeight(40);
        column->addWidget(content);
        QTRY_COMPARE(area->inner->height(), 40);
        QCOMPARE(content->y(), 0);
    }

    void short_content_stays_at_the_top() {
        QWidget parent;
        ui::Scroller& area = (new ui::Scroller(&parent))->pack(1);
        QLabel* label = ui::label(area.inner, QStringLiteral("One line"));
        area.inner->layout()->addWidget(label);
        parent.resize(300, 400);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QCOMPARE(label->mapTo(area.canvas->viewport(), QPoint(0, 0)), QPoint(0, 0));
        QCOMPARE(label->height(), label->sizeHint().height());
        enter(&area);
        ::wheel(label, -120);
        QCOMPARE(label->mapTo(area.canvas->viewport(), QPoint(0, 0)), QPoint(0, 0));
    }
};

QTEST_MAIN(ScrollerTest)
#include "ui_scroller_test.moc"
