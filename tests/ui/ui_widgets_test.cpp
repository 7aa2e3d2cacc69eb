// The widget factories as the user sees them: colours, fonts, sizes and
// placement.

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <optional>
#include <vector>

#include "support.h"
#include "tests/shared/accessibility.h"
#include "tvbase/theme/theme.h"
#include "tvbase/ui/ui.h"

namespace theme = tvbase::theme;
namespace ui = tvbase::ui;
using ui_test::colour;
using ui_test::pixel;
using ui_test::shows;
using ui_test::text_colour;

// Builds real widgets through the ui factories and compares what Qt reports or paints for them
// with the theme's colours and fonts and with exact pixel distances. Many tests put the widget
// into a Stage, whose red area makes a pixel the widget leaves uncovered stand out, and show it
// first where layout, focus or visibility matters. A slot with a _data partner runs once per row
// of that table and fetches the columns by name. The metatype declarations let the table columns
// carry these types, since QtTest stores and fetches columns by metatype.
Q_DECLARE_METATYPE(std::string_view)
Q_DECLARE_METATYPE(theme::Font)
Q_DECLARE_METATYPE(std::optional<theme::Font>)
Q_DECLARE_METATYPE(ui::Wrap)
Q_DECLARE_METATYPE(ui::Surface)

namespace {

// A top-level window with a child container `width` pixels wide on a
// background of its own.
struct Stage {
    // Owns `area` through the Qt parent link, so widgets built below `area` are destroyed with the
    // Stage and need no delete of their own.
    QWidget window;
    // Parent for the widgets under test. It starts without a layout: show_with(), a ui factory
    // such as field(), or the test itself gives it one.
    QWidget* area;

    // The area is fixed at `width` while its height is left to its content, so a test can reason
    // about exact horizontal positions: with the default, the last pixel column is 599.
    explicit Stage(int width = 600) {
        area = new QWidget(&window);
        area->setObjectName(QStringLiteral("area"));
        // The id selector keeps the red on this one widget. A rule without a selector would also
        // apply to the children and spoil the pixel checks on them.
        area->setStyleSheet(QStringLiteral("#area { background-color: red; }"));
        area->setFixedWidth(width);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(area);
        // The stretch takes the height of the window that the area does not ask for. Without it
        // the area would grow towards 700 pixels and the heights measured in it would no longer
        // come from its content.
        column->addStretch(1);
        window.resize(width, 700);
    }

    // Whether the window came up; the caller verifies it.
    [[nodiscard]] bool show() {
        // Returns the result instead of verifying it here, because a failing QVERIFY only returns
        // from the function it stands in and the test would run on with a window that never
        // appeared.
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }

    // Places `widget` in the area and shows the window.
    [[nodiscard]] bool show_with(QWidget* widget) {
        // The layout made here has the style's default margins and spacing, so `widget` does not
        // reach the edges of the area. A layout that is already there is kept, and `widget` is
        // then added after what it holds.
        if (!area->layout()) new QVBoxLayout(area);
        area->layout()->addWidget(widget);
        return show();
    }
};

// The labels of a finding row below its title, top to bottom.
QStringList lines_below_title(QWidget* row) {
    // Looks at direct children only: the dot sits in a title line widget of its own, one level
    // further down, and so stays out of the list.
    QList<QLabel*> found;
    for (QLabel* line : row->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        found.append(line);
    // findChildren() does not answer in screen order, so the labels are sorted by y. The positions
    // mean something only after the layout has run, so the row has to be shown before this is
    // called.
    std::sort(found.begin(), found.end(), [](QLabel* a, QLabel* b) { return a->y() < b->y(); });
    QStringList names;
    for (QLabel* line : found)
        names << line->objectName();
    return names;
}

// Null when the row has no label of that name. The callers use the result at once, so they ask
// only for lines they had the factory make.
QLabel* line_named(QWidget* row, const QString& name) {
    return row->findChild<QLabel*>(name);
}

// Where the label's text begins, in the coordinates of `ancestor`.
QPoint text_origin(QLabel* label, QWidget* ancestor) {
    // contentsRect() leaves out the label's own margins. A caption at y 0 with a top margin of 8
    // gives y 8 here, where pos() would give 0.
    return label->mapTo(ancestor, label->contentsRect().topLeft());
}

// Filler text with spaces to wrap at: words(3) is "word0 word1 word2", and words(0) is an empty
// string.
QString words(int count) {
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("word%1").arg(i);
    return list.join(QLatin1Char(' '));
}

} // namespace

// QtTest runs the private slots as tests in the order they are declared, and takes a slot named
// X_data as the table for X. A failing check ends the current test or table row, not the whole
// run.
class WidgetsTest : public QObject {
    Q_OBJECT

  private slots:
    // --- Tab order -------------------------------------------------------------

    // Tab goes through the widgets in the order given, not the order they
    // were made in, and Shift+Tab back; a second call (the window's next
    // selection, with one widget fewer shown) sets the chain anew.
    void tab_follows_the_chain_given_not_the_creation_order() {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        std::vector<QLineEdit*> made; // top to bottom on the screen
        for (int i = 0; i < 4; ++i) {
            made.push_back(new QLineEdit(&window));
            made.back()->setObjectName(QStringLiteral("edit%1").arg(i));
            column->addWidget(made.back());
        }
        auto* bottom = new QPushButton(QStringLiteral("Last"), &window);
        bottom->setObjectName(QStringLiteral("button"));
        // Made last but placed on top, so the button tells creation order and screen order apart,
        // and the chain given below follows neither of them.
        column->insertWidget(0, bottom);
        window.show();
        window.activateWindow();
        // Keyboard focus only counts in the active window. Without the wait, focusWidget() could
        // still be null when the first round reads it.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Walks the Tab chain once from `start` and returns the object names met, joined by
        // spaces. With five widgets the fifth key is back at `start` and ends the loop, so four
        // names follow the first. The guard stops after ten keys if `start` is never reached
        // again.
        const auto round = [&window](QWidget* start, Qt::KeyboardModifiers modifiers) {
            start->setFocus(Qt::OtherFocusReason);
            QStringList names{start->objectName()};
            for (int guard = 0; guard < 10; ++guard) {
                // Qt takes Tab with Shift held as a step backwards, so the same key serves both
                // directions and only the modifier differs.
                QTest::keyClick(&window, Qt::Key_Tab, modifiers);
                if (QApplication::focusWidget() == start) break;
                names << QApplication::focusWidget()->objectName();
            }
            return names.join(QLatin1Char(' '));
        };

        // Neither the order of making (edit0 to edit3, then the button) nor the order on the
        // screen (the button, then edit0 to edit3), so the round below can only come from this
        // call.
        ui::tab_chain({bottom, made[3], made[1], made[0], made[2]});
        QCOMPARE(round(bottom, Qt::NoModifier), QStringLiteral("button edit3 edit1 edit0 edit2"));
        QCOMPARE(round(bottom, Qt::ShiftModifier),
                 QStringLiteral("button edit2 edit0 edit1 edit3"));

        // The hidden edit1 stays in the list passed to tab_chain(). Qt passes over hidden widgets,
        // so the round has four stops, and edit0 has to lead on to edit2 across the gap.
        made[1]->hide();
        ui::tab_chain({made[0], made[1], made[2], made[3], bottom});
        QCOMPARE(round(made[0], Qt::NoModifier), QStringLiteral("edit0 edit2 edit3 button"));
    }

    // --- folding -----------------------------------------------------------

    // A folded field is gone for the eye, the keyboard and a screen reader,
    // though Qt still counts it shown; the focus it had moves on. Folded
    // back, it has its room, its place in the Tab round and its place among
    // the pane's children again. Folding twice changes nothing more.
    void a_folded_widget_is_gone_for_everyone_and_comes_back_whole() {
        shared_test::ScreenReader reader;
        Stage stage;
        QFrame* pane = ui::panel(stage.area, ui::Surface::ground);
        QLineEdit* first = ui::field(pane, QStringLiteral("First"), QStringLiteral("1"));
        QLineEdit* second = ui::field(pane, QStringLiteral("Second"), QStringLiteral("2"));
        QLineEdit* third = ui::field(pane, QStringLiteral("Third"), QStringLiteral("3"));
        first->setObjectName(QStringLiteral("first"));
        second->setObjectName(QStringLiteral("second"));
        third->setObjectName(QStringLiteral("third"));
        QVERIFY(stage.show_with(pane));
        stage.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&stage.window));
        // Both heights are taken before the first fold, as the exact values that folding back has
        // to restore.
        const int height = second->height();
        const int pane_height = pane->height();
        // Asks the accessibility tree afresh on each call and returns the names of the pane's
        // children in the order a screen reader meets them.
        const auto heard = [pane] {
            QStringList names;
            QAccessibleInterface* read = shared_test::accessible(pane);
            for (int i = 0; i < read->childCount(); ++i)
                names << read->child(i)->text(QAccessible::Name);
            return names;
        };
        const QStringList all = heard();
        QCOMPARE(all.size(), 6); // each caption, then its input
        // Sends a single Tab from the first field and returns whatever has the focus then. Which
        // field that is shows whether the second one takes part in the round.
        const auto tab_from_first = [&] {
            first->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(&stage.window, Qt::Key_Tab);
            return QApplication::focusWidget();
        };
        QCOMPARE(tab_from_first(), second);

        // Each field adds its caption and then its input to the pane's layout, so the items are
        // caption, input, caption, and index 2 is the caption of the second field.
        QLabel* caption = qobject_cast<QLabel*>(pane->layout()->itemAt(2)->widget());
        QCOMPARE(caption->text(), QStringLiteral("Second"));
        ui::fold(caption, true);
        ui::fold(second, true);
        // Repeated on purpose. If this call took the already folded state for the original one,
        // the height and focus policy checks after unfolding would fail.
        ui::fold(second, true);
        QVERIFY(ui::folded(second));
        // Retried because a layout takes up a changed size only when its posted event is handled,
        // not inside the call to fold().
        QTRY_COMPARE(second->height(), 0);
        // isVisible() would still be true for a folded widget. The visible region says whether any
        // pixel of it can be seen.
        QVERIFY(second->visibleRegion().isEmpty());
        QVERIFY(caption->visibleRegion().isEmpty());
        QTRY_VERIFY(pane->height() < pane_height);
        QCOMPARE(tab_from_first(), third);
        // The pane reads caption, input, caption, input, so entries 2 and 3 belong to the second
        // field. They drop out and the other four keep their order.
        QCOMPARE(heard(), (QStringList{all[0], all[1], all[4], all[5]}));

        // Folds the widget that has the focus. With the second field folded already, the first is
        // the only input left that can take it.
        third->setFocus(Qt::OtherFocusReason);
        ui::fold(third, true);
        QVERIFY(QApplication::focusWidget() != third);
        QVERIFY(QApplication::focusWidget() == first);

        // Unfolded one by one, caption and input alike. The third field was folded only once and
        // the second twice, yet one call each has to bring them back.
        for (QWidget* widget : std::initializer_list<QWidget*>{caption, second, third})
            ui::fold(widget, false);
        QVERIFY(!ui::folded(second));
        QTRY_COMPARE(second->height(), height);
        QTRY_COMPARE(pane->height(), pane_height);
        // The first field was never folded, so its policy serves as the untouched original.
        QCOMPARE(second->focusPolicy(), first->focusPolicy());
        QCOMPARE(tab_from_first(), second);
        // Compares order as well as content: a caption or input put back at the end of the pane's
        // children would fail here.
        QCOMPARE(heard(), all);
    }

    // --- label and heading ---------------------------------------------------

    void label_colour_and_font_data() {
        QTest::addColumn<std::string_view>("given_colour");
        QTest::addColumn<std::optional<theme::Font>>("given_font");
        QTest::addColumn<std::string_view>("expected_colour");
        QTest::addColumn<theme::Font>("expected_font");
        QTest::newRow("neither given")
            << std::string_view{} << std::optional<theme::Font>{} << theme::INK_2 << theme::FONT;
        // A colour and a font that are given but empty have to fall back to INK_2 and FONT, just
        // like ones that are left out.
        QTest::newRow("both empty")
            << std::string_view{""}
            << std::optional<theme::Font>(theme::Font{"", 0, theme::Weight::normal}) << theme::INK_2
            << theme::FONT;
        QTest::newRow("both given") << theme::AMBER << std::optional<theme::Font>(theme::MONO_S)
                                    << theme::AMBER << theme::MONO_S;
    }
    void label_colour_and_font() {
        QFETCH(std::string_view, given_colour);
        QFETCH(std::optional<theme::Font>, given_font);
        QFETCH(std::string_view, expected_colour);
        QFETCH(theme::Font, expected_font);
        Stage stage;
        QLabel* label = ui::label(stage.area, QStringLiteral("Text"), given_colour, given_font);
        QCOMPARE(text_colour(label), colour(expected_colour));
        QCOMPARE(label->font(), ui::qfont(expected_font));
    }

    void label_takes_the_background_its_parent_shows_data() {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<std::string_view>("expected");
        QTest::newRow("card") << "card" << theme::CARD;
        // The container between the label and the card has no colour of its own, so the background
        // has to be found further up than the direct parent.
        QTest::newRow("plain container inside a card") << "inside card" << theme::CARD;
        QTest::newRow("scrolling area") << "scroller" << theme::GROUND;
    }
    void label_takes_the_background_its_parent_shows() {
        QFETCH(QString, parent);
        QFETCH(std::string_view, expected);
        Stage stage;
        QWidget* host = nullptr;
        if (parent == QLatin1String("card"))
            host = ui::card(stage.area);
        else if (parent == QLatin1String("inside card"))
            host = new QWidget(ui::card(stage.area));
        else
            host = (new ui::Scroller(stage.area))->inner;
        QLabel* label = ui::label(host, QStringLiteral("Text"));
        // The top left corner is read as a spot of plain background, away from the strokes of the
        // text.
        QCOMPARE(pixel(label, {0, 0}), colour(expected));
    }

    void label_keeps_the_background_it_was_made_with() {
        Stage stage;
        QFrame* card = ui::card(stage.area);
        card->setFixedSize(200, 60);
        QLabel* label = ui::label(card, QStringLiteral("Text"));
        QVERIFY(stage.show_with(card));
        // The name is needed for the id selector below, which turns only the card red. A rule
        // without it would reach the label too, and the test would prove nothing.
        card->setObjectName(QStringLiteral("host"));
        card->setStyleSheet(QStringLiteral("#host { background-color: red; }"));
        // Read near the bottom right of the 200 by 60 card, away from the label. It shows that the
        // new style sheet took effect, so the label keeping CARD in the next check is a real
        // result.
        QCOMPARE(pixel(card, {190, 50}), QColor(Qt::red));
        QCOMPARE(pixel(label, {0, 0}), colour(theme::CARD));
    }

    void label_shows_its_text_literally_on_lines_of_its_own() {
        Stage stage;
        const QString markup = QStringLiteral("<b>not bold</b>");
        QLabel* one = ui::label(stage.area, markup);
        // The hint is as wide as the raw string with its tags. Read as rich text, the tags would
        // vanish and the width would not match.
        QCOMPARE(one->sizeHint().width(), QFontMetrics(one->font()).horizontalAdvance(markup));
        QLabel* two = ui::label(stage.area, QStringLiteral("first line\nsecond"));
        QVERIFY(!two->wordWrap());
        QVERIFY(two->alignment() & Qt::AlignLeft);
        // Two lines come from the newline alone, as word wrap is off. The exact height also shows
        // that the label adds no margin above or below.
        QCOMPARE(two->sizeHint().height(), 2 * QFontMetrics(two->font()).lineSpacing());
    }

    void heading_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("points");
        // Size 0 is a mark for calling heading() without a size argument, which has to give 11
        // points.
        QTest::newRow("default") << 0 << 11;
        QTest::newRow("12") << 12 << 12;
        QTest::newRow("15") << 15 << 15;
    }
    void heading() {
        QFETCH(int, size);
        QFETCH(int, points);
        Stage stage;
        QFrame* card = ui::card(stage.area);
        // The two calls are kept apart so that the default argument itself is tested; passing 11
        // would hide a change to it.
        QLabel* heading = size == 0 ? ui::heading(card, QStringLiteral("Title"))
                                    : ui::heading(card, QStringLiteral("Title"), size);
        QCOMPARE(text_colour(heading), colour(theme::INK));
        QCOMPARE(heading->font(), ui::qfont({"Segoe UI", points, theme::Weight::bold}));
        QCOMPARE(pixel(heading, {0, 0}), colour(theme::CARD));
        QVERIFY(heading->alignment() & Qt::AlignLeft);
    }

    // --- panels ------------------------------------------------------------

    void panel_shows_its_surface_data() {
        QTest::addColumn<ui::Surface>("surface");
        QTest::addColumn<bool>("made_by_the_caller");
        QTest::addColumn<std::string_view>("inside");
        QTest::addColumn<std::string_view>("edge");
        // Where a surface has no border, the edge column repeats the inside colour, so the same
        // pixel checks serve bordered and plain surfaces.
        QTest::newRow("ground") << ui::Surface::ground << false << theme::GROUND << theme::GROUND;
        QTest::newRow("card") << ui::Surface::card << false << theme::CARD << theme::CARD;
        QTest::newRow("bordered card")
            << ui::Surface::bordered_card << false << theme::CARD << theme::LINE;
        QTest::newRow("the caller's frame, bordered card")
            << ui::Surface::bordered_card << true << theme::CARD << theme::LINE;
    }
    void panel_shows_its_surface() {
        QFETCH(ui::Surface, surface);
        QFETCH(bool, made_by_the_caller);
        QFETCH(std::string_view, inside);
        QFETCH(std::string_view, edge);
        Stage stage;
        QFrame* panel = ui::panel(stage.area, surface);
        if (made_by_the_caller) {
            // Removes the panel the factory made, so that the stage holds only the caller's
            // QFrame, dressed by set_surface() alone. The checks below are then the same for both
            // ways.
            delete panel;
            panel = new QFrame(stage.area);
            ui::set_surface(panel, surface);
        }
        auto* content = new QWidget(panel);
        // A known size, so the height of the panel can be worked out. As a plain QWidget it also
        // stands between the label and the coloured frame.
        content->setFixedSize(100, 40);
        auto* column = new QVBoxLayout(panel);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(content);
        // A label made inside takes the panel's colour as its background.
        QLabel* label = ui::label(content, QStringLiteral("Text"));
        QVERIFY(stage.show_with(panel));
        // The border has to take room of its own and not lie over the content: 40 pixels without a
        // frame, 42 with a frame 1 pixel wide.
        QCOMPARE(panel->sizeHint().height(), content->height() + 2 * panel->frameWidth());
        QCOMPARE(pixel(panel, {panel->width() / 2, panel->height() - 1}), colour(edge));
        QCOMPARE(pixel(panel, {0, panel->height() / 2}), colour(edge));
        // Three pixels in from the right edge is past the border and still clear of the 100-pixel
        // content, so this reads the panel's own fill.
        QCOMPARE(pixel(panel, {panel->width() - 3, panel->height() / 2}), colour(inside));
        QCOMPARE(pixel(label, {0, 0}), colour(inside));
    }

    void paint_label_dresses_a_label_of_the_callers_kind() {
        Stage stage;
        QFrame* card = ui::panel(stage.area, ui::Surface::card);
        auto* label = new QLabel(QStringLiteral("Text"), card);
        ui::paint_label(label, theme::AMBER, theme::CARD, theme::MONO_S);
        // paint_label() has to dress the label without giving it a style sheet; the colour and
        // font below are read from the widget with this still empty.
        QVERIFY(label->styleSheet().isEmpty());
        QCOMPARE(text_colour(label), colour(theme::AMBER));
        QCOMPARE(label->font(), ui::qfont(theme::MONO_S));
        QCOMPARE(label->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
        QVERIFY(stage.show_with(card));
        // The top right corner lies apart from left-aligned, vertically centred text. It shows
        // that the background is filled over the whole label and not just behind the letters.
        QCOMPARE(pixel(label, {label->width() - 1, 0}), colour(theme::CARD));
    }

    void painted_label_sets_the_text_and_paints_it() {
        Stage stage;
        QFrame* card = ui::panel(stage.area, ui::Surface::card);
        auto* label = new QLabel(card);
        // Returns the very label it was given, so a caller can make, dress and place a label in
        // one expression.
        QCOMPARE(ui::painted_label(label, QStringLiteral("Text"), theme::GOOD, theme::CARD,
                                   theme::FONT_B),
                 label);
        QCOMPARE(label->text(), QStringLiteral("Text"));
        QCOMPARE(text_colour(label), colour(theme::GOOD));
        QCOMPARE(label->font(), ui::qfont(theme::FONT_B));
        QVERIFY(stage.show_with(card));
        QCOMPARE(pixel(label, {label->width() - 1, 0}), colour(theme::CARD));
    }

    // --- measured labels ---------------------------------------------------

    // The shared record answers as QLabel would measure, and a change of
    // text, font or margins is measured anew instead of read from it.
    void measured_labels_are_as_tall_as_qlabel_measures() {
        const QString long_text =
            QStringLiteral("A sentence long enough to wrap over a few lines at narrow widths.");
        QWidget parent;
        auto* wrapping = new ui::WrappingLabel(&parent);
        QLabel plain;
        // The reference is set up the way a WrappingLabel measures: plain text that wraps. Any
        // difference in height then comes from the measuring, not from the settings.
        plain.setTextFormat(Qt::PlainText);
        plain.setWordWrap(true);
        // Compares three answers at once, because layouts use all three: the height at one width,
        // the preferred size and the minimum size. The captured `plain` must hold the same text,
        // font and margins when this is called.
        const auto same_height = [&](int width) {
            return wrapping->heightForWidth(width) == plain.heightForWidth(width) &&
                   wrapping->sizeHint() == plain.sizeHint() &&
                   wrapping->minimumSizeHint() == plain.minimumSizeHint();
        };
        // Three texts at three widths go through one and the same label. An answer remembered for
        // an earlier text or width would show as a mismatch in one of the nine checks.
        for (const QString& text : {long_text, long_text + long_text, QStringLiteral("Short")}) {
            wrapping->setText(text);
            plain.setText(text);
            for (int width : {80, 200, 600})
                QVERIFY2(same_height(width),
                         qPrintable(QStringLiteral("%1 at %2").arg(text).arg(width)));
        }
        // Only the font changes here; the text is still "Short" and the width 200 was asked
        // before. The answer recorded for the old font would now be wrong.
        wrapping->setFont(ui::qfont(theme::FONT_H));
        plain.setFont(ui::qfont(theme::FONT_H));
        QVERIFY(same_height(200));
        // Adds 8 pixels above and 2 below, so the height grows by 10 while text and font stay the
        // same.
        wrapping->setContentsMargins(0, 8, 0, 2);
        plain.setContentsMargins(0, 8, 0, 2);
        QVERIFY(same_height(200));

        // Its reference keeps word wrap off, so the width stays that of the whole text on its
        // line, with no height for width to compare.
        auto* natural = new ui::NaturalLabel(&parent);
        QLabel natural_plain;
        natural_plain.setTextFormat(Qt::PlainText);
        for (const QString& text : {long_text, QStringLiteral("Short")}) {
            natural->setText(text);
            natural_plain.setText(text);
            QCOMPARE(natural->sizeHint(), natural_plain.sizeHint());
            QCOMPARE(natural->minimumSizeHint(), natural_plain.minimumSizeHint());
        }

        auto* one_line = new ui::OneLineLabel(&parent);
        one_line->setText(long_text);
        // The hint asks for no width at all but the full height of one line, so a long text never
        // pushes its container wider. The width comes from whatever the layout has to spare.
        QCOMPARE(one_line->sizeHint(), QSize(0, QLabel(long_text).sizeHint().height()));
        auto* wrapped = new ui::WrappedLabel(&parent, 120);
        wrapped->setText(long_text);
        plain.setFont(wrapped->font());
        // Takes back the 8 and 2 pixel margins set earlier, which would otherwise add 10 to the
        // expected height. The font is copied from `wrapped` for the same reason.
        plain.setContentsMargins(0, 0, 0, 0);
        plain.setText(long_text);
        // The width given at construction is the width of the hint, and the height is what a
        // wrapping QLabel needs at 120 pixels.
        QCOMPARE(wrapped->sizeHint(), QSize(120, plain.heightForWidth(120)));
        // Its height follows from its fixed width, so a layout takes the size hint as it stands
        // and does not ask for a height at another width.
        QVERIFY(!wrapped->hasHeightForWidth());
    }

    // --- bare layouts and clearing -----------------------------------------

    // Two widgets 30 pixels tall (or wide) touch each other at the
    // container's corner: the layout adds no space of its own.
    // A measured label shows exactly the pixels a QLabel of the same text,
    // look and size shows, also when it is painted again from the shared
    // record, and after its text, colour or state changed.
    void measured_labels_paint_as_qlabel_paints_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<theme::Font>("font");
        const QString long_text = QStringLiteral(
            "A sentence long enough to wrap at narrow widths, and to be cut off at the edge.");
        QTest::newRow("one line") << "one line" << QStringLiteral("Requires: RSAT") << theme::FONT;
        // The text is doubled so that it is far wider than the 240 pixels the label gets, which
        // tests that the cut falls on the same pixel column.
        QTest::newRow("one line, cut off") << "one line" << long_text + long_text << theme::FONT_B;
        // Holds a tab, whose width depends on tab stops and not on a glyph, so laying out the text
        // letter by letter would not match.
        QTest::newRow("one line, mono") << "one line" << QStringLiteral("a\tb $x") << theme::MONO_S;
        // Hebrew letters followed by Latin ones: the base direction is right to left, which
        // changes both the order of the runs and the side the line starts from.
        QTest::newRow("right to left")
            << "one line" << QStringLiteral("\u05E9\u05DC\u05D5\u05DD abc") << theme::FONT;
        QTest::newRow("wrapping") << "wrapping" << long_text << theme::FONT_SUB;
        QTest::newRow("wrapped") << "wrapped" << long_text << theme::FONT_B;
        QTest::newRow("natural") << "natural" << QStringLiteral("Inactive for (days)")
                                 << theme::FONT_SUB;
    }

    void measured_labels_paint_as_qlabel_paints() {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(theme::Font, font);
        QWidget window;
        window.resize(300, 200);
        // The casts give the branches a common type, since the conditional operator cannot join
        // pointers to two sibling classes by itself.
        QLabel* measured = kind == QLatin1String("one line") ? new ui::OneLineLabel(&window)
                           : kind == QLatin1String("wrapping")
                               ? static_cast<QLabel*>(new ui::WrappingLabel(&window))
                           : kind == QLatin1String("wrapped")
                               ? static_cast<QLabel*>(new ui::WrappedLabel(&window, 120))
                               : new ui::NaturalLabel(&window);
        auto* plain = new QLabel(&window);
        // The reference copies format and wrapping from the label under test, so both lay out the
        // text by the same rules whatever the kind.
        plain->setTextFormat(measured->textFormat());
        plain->setWordWrap(measured->wordWrap());
        for (QLabel* label : {measured, plain}) {
            ui::painted_label(label, text, theme::INK_2, theme::GROUND, font);
            label->setContentsMargins(0, 4, 0, 2);
            // Both get the same rectangle and so overlap, which does no harm because each is
            // grabbed on its own. A kind that limits its width keeps that limit, and the QLabel is
            // given the same one.
            label->setGeometry(10, 10, std::min(240, measured->maximumWidth()), 70);
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Renders each label into a picture of its own and compares the pictures pixel by pixel,
        // so even a glyph shifted by one pixel fails.
        const auto same_pixels = [&] {
            return measured->grab().toImage() == plain->grab().toImage();
        };
        QVERIFY(same_pixels());
        QVERIFY(same_pixels()); // the second time from the record

        // From here on one property changes at a time, with a comparison after each. A picture or
        // layout kept from the step before would show up at the step that should have replaced it.
        for (QLabel* label : {measured, plain})
            label->setText(text + QStringLiteral(" again"));
        QVERIFY(same_pixels());
        // Only the text colour changes; the text, the background and the font stay as they were.
        for (QLabel* label : {measured, plain})
            ui::paint_label(label, theme::AMBER, theme::GROUND, font);
        QVERIFY(same_pixels());
        // Now only the background changes, from GROUND to CARD, with the text colour kept.
        for (QLabel* label : {measured, plain})
            ui::paint_label(label, theme::AMBER, theme::CARD, font);
        QVERIFY(same_pixels());
        // A disabled label is drawn from the palette's disabled colours, so its picture may not be
        // taken from the enabled state.
        for (QLabel* label : {measured, plain})
            label->setEnabled(false);
        QVERIFY(same_pixels());
    }

    // Text wider than the label ends in an ellipsis where it is cut; text
    // that fits shows whole. Either way the label paints as a QLabel that
    // holds the text it shows, and keeps the whole text as its own.
    void an_ellipsis_label_shows_where_its_text_is_cut_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("cut");
        const QString sentence = QStringLiteral("Finds accounts that have not signed in for a "
                                                "given number of days and disables them.");
        QTest::newRow("wider than the label") << sentence << true;
        QTest::newRow("fits") << QStringLiteral("Finds accounts.") << false;
    }
    void an_ellipsis_label_shows_where_its_text_is_cut() {
        QFETCH(QString, text);
        QFETCH(bool, cut);
        QWidget window;
        window.resize(300, 100);
        auto* label = new ui::EllipsisLabel(&window);
        auto* plain = new QLabel(&window);
        plain->setTextFormat(Qt::PlainText);
        // Both labels get the same text, look and size of 240 by 24. The only difference left is
        // how they treat text that does not fit.
        for (QLabel* each : {static_cast<QLabel*>(label), plain}) {
            ui::painted_label(each, text, theme::INK_2, theme::GROUND, theme::FONT);
            each->setGeometry(10, 10, 240, 24);
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(label->text(), text);
        const QString shown = label->shown_text();
        // The cut is made only at the end: the last character is the ellipsis, the rest is an
        // unchanged beginning of the text, and both together fit into the label's width.
        if (cut) {
            QVERIFY(shown.endsWith(QChar(0x2026)));
            QVERIFY(text.startsWith(shown.chopped(1)));
            QVERIFY(label->fontMetrics().horizontalAdvance(shown) <= label->width());
        } else {
            QCOMPARE(shown, text);
        }
        // The reference now holds the shortened text. Equal pictures mean that shown_text() is
        // exactly what the label paints, while its text() is still the whole sentence.
        plain->setText(shown);
        QCOMPARE(label->grab().toImage(), plain->grab().toImage());
    }

    void a_bare_column_or_row_adds_no_space_data() {
        QTest::addColumn<bool>("column");
        QTest::newRow("column") << true;
        QTest::newRow("row") << false;
    }
    void a_bare_column_or_row_adds_no_space() {
        QFETCH(bool, column);
        Stage stage;
        auto* container = new QWidget(stage.area);
        // The two factories return different layout types, so both are cast to the base class they
        // share.
        QBoxLayout* box = column ? static_cast<QBoxLayout*>(ui::column_of(container))
                                 : static_cast<QBoxLayout*>(ui::row_of(container));
        QVERIFY(box);
        QCOMPARE(container->layout(), box);
        QCOMPARE(box->direction(), column ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        QWidget* parts[2];
        for (QWidget*& part : parts) {
            part = new QWidget(container);
            part->setFixedSize(30, 30);
            // The fixed size and the top left alignment keep the layout from stretching or
            // centring the part, so its position shows only the margins and spacing.
            box->addWidget(part, 0, Qt::AlignLeft | Qt::AlignTop);
        }
        // Takes up the rest of the container, which would otherwise be shared out around the two
        // parts and push them from the corner.
        box->addStretch(1);
        QVERIFY(stage.show_with(container));
        QCOMPARE(parts[0]->pos(), QPoint(0, 0));
        // The first part at the origin means no margin. The second at exactly 30, the size of the
        // first, means no spacing in between.
        QCOMPARE(parts[1]->pos(), column ? QPoint(0, 30) : QPoint(30, 0));
    }

    void column_of_and_row_of_keep_the_layout_a_container_has() {
        QWidget with_column;
        QVBoxLayout* column = ui::column_of(&with_column);
        // The spacing of 5 is a mark on this layout. If a second call replaced the layout or set
        // it up again, the mark would be gone.
        column->setSpacing(5);
        QCOMPARE(ui::column_of(&with_column), column);
        QCOMPARE(column->spacing(), 5);
        // Asking for the other direction gives null and leaves the layout in place, so a caller
        // that is not sure what a container has must check the result.
        QCOMPARE(ui::row_of(&with_column), nullptr);
        QWidget with_row;
        QHBoxLayout* row = ui::row_of(&with_row);
        QCOMPARE(ui::row_of(&with_row), row);
        QCOMPARE(ui::column_of(&with_row), nullptr);
        QCOMPARE(with_row.layout(), row);
    }

    // Widgets, gaps, stretches, nested layouts and children outside the
    // layout all go; the container then holds only what is added anew.
    void clear_container_leaves_nothing_behind() {
        Stage stage;
        auto* container = new QWidget(stage.area);
        QVBoxLayout* column = ui::column_of(container);
        // A QPointer turns null when its object is destroyed, which tells a deleted widget from
        // one that was only taken out of the layout.
        QPointer<QLabel> label = ui::label(container, QStringLiteral("Text"));
        column->addWidget(label);
        column->addSpacing(6);
        auto* nested = new QHBoxLayout;
        column->addLayout(nested);
        QPointer<QWidget> in_nested = new QWidget(container);
        in_nested->setFixedHeight(20);
        nested->addWidget(in_nested);
        column->addStretch(1);
        // A child of the container that no layout knows. Going through the layout items alone
        // would leave it behind.
        QPointer<QWidget> outside = new QWidget(container);
        QVERIFY(stage.show_with(container));

        ui::clear_container(container);
        // Checked straight after the call, with no event loop in between, so the widgets have to
        // be deleted at once. Deferred deletion would leave the pointers set here.
        QVERIFY(!label && !in_nested && !outside);
        QCOMPARE(column->count(), 0);
        QVERIFY(container->findChildren<QWidget*>().isEmpty());
        // The layout object itself survives. The `column` pointer is therefore still good, and is
        // used below to add the new widget.
        QCOMPARE(container->layout(), column);

        auto* fresh = new QWidget(container);
        fresh->setFixedHeight(40);
        column->addWidget(fresh);
        // Exactly the height of the new widget: the 6-pixel gap, had it stayed, would make it 46,
        // and the nested row with its 20-pixel widget would add more.
        QTRY_COMPARE(container->sizeHint().height(), 40);
    }

    // --- entry and field ---------------------------------------------------

    void entry_look() {
        Stage stage;
        QLineEdit* input = ui::entry(stage.area);
        // No layout sizes the entry here, so it is given the size it asks for. The pixels below
        // are counted from that size.
        input->resize(input->sizeHint());
        const int middle = input->height() / 2;
        QCOMPARE(pixel(input, {input->width() / 2, middle}), colour(theme::CARD_2));
        // A flat 1-pixel ring in LINE on every side while unfocused.
        QCOMPARE(pixel(input, {0, middle}), colour(theme::LINE));
        QCOMPARE(pixel(input, {input->width() - 1, middle}), colour(theme::LINE));
        QCOMPARE(pixel(input, {input->width() / 2, 0}), colour(theme::LINE));
        QCOMPARE(pixel(input, {input->width() / 2, input->height() - 1}), colour(theme::LINE));
        // The second pixel column is already the fill colour, so the ring is exactly 1 pixel wide.
        QCOMPARE(pixel(input, {1, middle}), colour(theme::CARD_2));
        // A widget gets its final palette and font when it is polished, normally on first being
        // shown. This entry is never shown, so the step is forced before they are read.
        input->ensurePolished();
        QCOMPARE(input->palette().color(QPalette::Text), colour(theme::INK));
        QCOMPARE(input->font(), ui::qfont(theme::MONO));
    }

    void entry_width_counts_average_characters_data() {
        QTest::addColumn<int>("narrow");
        QTest::addColumn<int>("wide");
        QTest::newRow("0 and 32") << 0 << 32;
        QTest::newRow("32 and 48") << 32 << 48;
    }
    void entry_width_counts_average_characters() {
        QFETCH(int, narrow);
        QFETCH(int, wide);
        Stage stage;
        QLineEdit* small = ui::entry(stage.area, narrow);
        QLineEdit* large = ui::entry(stage.area, wide);
        const int average = QFontMetrics(ui::qfont(theme::MONO)).averageCharWidth();
        // Taking the difference of two hints cancels the padding and the ring, which are the same
        // in both. From 32 to 48 the entry must grow by 16 average character widths.
        QCOMPARE(large->sizeHint().width() - small->sizeHint().width(), (wide - narrow) * average);
    }

    void entry_mask_data() {
        QTest::addColumn<QString>("show");
        QTest::addColumn<QString>("shown");
        // A null string means no mask, and the text is displayed as typed.
        QTest::newRow("no mask") << QString() << "abc";
        QTest::newRow("a star") << "*"
                                << "***";
        // Only the first character of the mask is used: three letters give three bullets, and the
        // "x" never appears.
        QTest::newRow("first character of several") << "\u2022x"
                                                    << "\u2022\u2022\u2022";
    }
    void entry_mask() {
        QFETCH(QString, show);
        QFETCH(QString, shown);
        Stage stage;
        QVERIFY(stage.show());
        QLineEdit* input = ui::entry(stage.area, 32, show);
        // Made after its parent was shown, so the entry stays hidden until it is shown itself.
        input->show();
        QTest::keyClicks(input, QStringLiteral("abc"));
        // The mask changes only what is displayed. text() still returns the letters that were
        // typed.
        QCOMPARE(input->text(), QStringLiteral("abc"));
        QCOMPARE(input->displayText(), shown);
    }

    // An edit that would make the text longer than the limit is refused
    // whole, never cut: the input keeps what it had and says so.
    void entry_holds_at_most_the_limit_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("selected"); // characters selected at the end before the edit
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        const int limit = ui::ENTRY_LIMIT;
        const QString full(limit, QLatin1Char('v'));
        // Nothing is selected, so the 4 characters of "kept" stay and limit - 3 are added: one
        // more than the limit.
        QTest::newRow("a paste one too long")
            << QStringLiteral("kept") << 0 << QString(limit - 3, QLatin1Char('p')) << QString()
            << true;
        // The paste would replace the selected word, so a refusal must also leave the 4 selected
        // characters in the text.
        QTest::newRow("a paste far too long, over a selection")
            << QStringLiteral("kept") << 4 << QString(100'000, QLatin1Char('p')) << QString()
            << true;
        // 4 characters stay and limit - 4 are added, which is exactly the limit and still allowed.
        QTest::newRow("a paste that just fits")
            << QStringLiteral("kept") << 0 << QString(limit - 4, QLatin1Char('p')) << QString()
            << false;
        QTest::newRow("typing at the limit") << full << 0 << QString() << "w" << true;
        // The typed letter replaces the one that is selected, so the length is the limit before
        // and after and the edit goes through.
        QTest::newRow("typing over a selection at the limit")
            << full << 1 << QString() << "w" << false;
    }
    void entry_holds_at_most_the_limit() {
        QFETCH(QString, before);
        QFETCH(int, selected);
        QFETCH(QString, pasted);
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        Stage stage;
        QLineEdit* input = ui::entry(stage.area);
        input->setText(before);
        QVERIFY(stage.show_with(input));
        int rejected = 0;
        // Counts how often the entry reports a refusal. The captured counter belongs to this
        // function, which also outlives the entry's use of it.
        QObject::connect(input, &QLineEdit::inputRejected, input, [&rejected] { ++rejected; });
        input->setFocus();
        // Drops any selection and puts the cursor at the end, so the selection made next covers
        // exactly the last `selected` characters, and none for 0.
        input->end(false);
        input->cursorBackward(true, selected);
        // A row fills either `pasted` or `typed`. The paste goes through the clipboard and Ctrl+V,
        // the way a user does it, so it arrives as one edit.
        if (!pasted.isEmpty()) {
            QGuiApplication::clipboard()->setText(pasted);
            QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(input, typed);
        }
        // What the edit gives if it is accepted. One of `pasted` and `typed` is empty, so both can
        // simply be appended.
        const QString after = before.chopped(selected) + pasted + typed;
        QCOMPARE(input->text(), refused ? before : after);
        // One refused edit is reported once, however many characters it had.
        QCOMPARE(rejected, refused ? 1 : 0);
        QVERIFY(input->text().size() <= ui::ENTRY_LIMIT);
        // The refused edit left nothing behind to undo into.
        QTest::keyClick(input, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(input->text().size() <= ui::ENTRY_LIMIT);
    }

    // Text that does not come from the keyboard or the clipboard is held to
    // the same limit: set by the program, or through the accessibility
    // interface as a screen reader or an automation tool sets it.
    void entry_limit_holds_for_every_way_in_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("set by the program") << QStringLiteral("setText");
        QTest::newRow("the accessible value") << QStringLiteral("value");
        QTest::newRow("accessible text inserted") << QStringLiteral("insert");
        QTest::newRow("accessible text replaced") << QStringLiteral("replace");
    }
    void entry_limit_holds_for_every_way_in() {
        QFETCH(QString, way);
        Stage stage;
        QLineEdit* input = ui::entry(stage.area);
        input->setText(QStringLiteral("kept"));
        QVERIFY(stage.show_with(input));
        // Counts the reports across the refused edit and the accepted one after it, so the last
        // check shows that the accepted one adds no report.
        int rejected = 0;
        QObject::connect(input, &QLineEdit::inputRejected, input, [&rejected] { ++rejected; });
        const QString long_text(40'000, QLatin1Char('x'));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(input);
        QVERIFY(accessible);
        if (way == QLatin1String("setText")) {
            input->setText(long_text);
        } else if (way == QLatin1String("value")) {
            accessible->setText(QAccessible::Value, long_text);
        } else {
            // The accessibility interface changes text in two ways of its own, past both setText()
            // and the keyboard, so each needs its own row.
            QAccessibleEditableTextInterface* editable = accessible->editableTextInterface();
            QVERIFY(editable);
            // The insertion goes into the middle, after "ke"; the replacement covers all 4
            // characters of "kept". Both have to leave the word as it was.
            if (way == QLatin1String("insert"))
                editable->insertText(2, long_text);
            else
                editable->replaceText(0, 4, long_text);
        }
        QCOMPARE(input->text(), QStringLiteral("kept"));
        // Qt refuses an accessible value that its validator refuses before
        // it changes anything, and says nothing; every other way is said once.
        const int said = way == QLatin1String("value") ? 0 : 1;
        QCOMPARE(rejected, said);
        // Within the limit, text still goes in.
        input->setText(QString(ui::ENTRY_LIMIT, QLatin1Char('y')));
        QCOMPARE(input->text().size(), ui::ENTRY_LIMIT);
        QCOMPARE(rejected, said);
    }

    void field_returns_the_input_below_its_caption() {
        Stage stage;
        QLineEdit* input = ui::field(stage.area, QStringLiteral("Days"), QStringLiteral("90"));
        QVERIFY(stage.show());
        QCOMPARE(input->text(), QStringLiteral("90"));
        // The area had no layout, so this one was made by field() itself. With no margins and no
        // spacing, the distances checked below come from the widgets.
        auto* column = qobject_cast<QVBoxLayout*>(stage.area->layout());
        QVERIFY(column);
        QCOMPARE(column->contentsMargins(), QMargins());
        QCOMPARE(column->spacing(), 0);
        QCOMPARE(column->count(), 2);
        auto* caption = qobject_cast<QLabel*>(column->itemAt(0)->widget());
        QVERIFY(caption);
        QCOMPARE(column->itemAt(1)->widget(), input);
        QCOMPARE(caption->text(), QStringLiteral("Days"));
        QCOMPARE(text_colour(caption), colour(theme::INK_2));
        QCOMPARE(caption->font(), ui::qfont(theme::FONT_SUB));
        QCOMPARE(pixel(caption, {0, 0}), pixel(stage.area, {0, 0}));
        // 8 pixels above the caption's text, 2 below it, then the input.
        QCOMPARE(text_origin(caption, stage.area).y(), 8);
        // The first y below the caption's text area. contentsRect() leaves the bottom margin out,
        // so that margin shows up as the gap measured next.
        const int caption_text_end =
            text_origin(caption, stage.area).y() + caption->contentsRect().height();
        QCOMPARE(input->y() - caption_text_end, 2);
        // Both fill the width; the input is 4 pixels taller above and below.
        QCOMPARE(caption->width(), stage.area->width());
        QCOMPARE(input->width(), stage.area->width());
        // A bare entry gives the natural height, and the 4 pixels above and 4 below make up the 8.
        QCOMPARE(input->height(), ui::entry(stage.area)->sizeHint().height() + 8);
    }

    void field_masks_and_keeps_order() {
        Stage stage;
        QLineEdit* first = ui::field(stage.area, QStringLiteral("User"), QStringLiteral("ada"));
        QLineEdit* second = ui::field(stage.area, QStringLiteral("Password"), QStringLiteral("pw"),
                                      32, QStringLiteral("*"));
        QVERIFY(stage.show());
        QVERIFY(first->y() < second->y());
        // The mask hides the start value too, not only what is typed later.
        QCOMPARE(second->displayText(), QStringLiteral("**"));
        QCOMPARE(first->displayText(), QStringLiteral("ada"));
    }

    // A screen reader says "Days, edit, 90", not just "edit, 90".
    void a_field_is_named_by_its_caption() {
        shared_test::ScreenReader reader;
        Stage stage;
        QLineEdit* days = ui::field(stage.area, QStringLiteral("Days"), QStringLiteral("90"));
        QLineEdit* secret = ui::field(stage.area, QStringLiteral("Password"), QStringLiteral("pw"),
                                      32, QStringLiteral("*"));
        QVERIFY(stage.show());
        // The masked input is checked along with the plain one: masking may not cost the field its
        // caption as name or its role as an edit.
        for (auto [input, caption] : {std::pair{days, "Days"}, std::pair{secret, "Password"}}) {
            QAccessibleInterface* field = shared_test::accessible(input);
            QCOMPARE(field->role(), QAccessible::EditableText);
            QCOMPARE(field->text(QAccessible::Name), QString::fromLatin1(caption));
        }
        QCOMPARE(shared_test::accessible(days)->text(QAccessible::Value), QStringLiteral("90"));
    }

    // --- button ------------------------------------------------------------

    void button_colours_data() {
        QTest::addColumn<bool>("primary");
        QTest::addColumn<bool>("danger");
        QTest::addColumn<QColor>("ground");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("pressed_ground");
        const QColor white(0xFF, 0xFF, 0xFF);
        const QColor danger_red(0x7A, 0x20, 0x20);
        QTest::newRow("normal") << false << false << colour(theme::CARD) << colour(theme::INK)
                                << colour(theme::LINE);
        QTest::newRow("primary") << true << false << colour(theme::BLUE) << white
                                 << colour(theme::CYAN);
        QTest::newRow("danger") << false << true << danger_red << white << colour(theme::LINE);
        // With both flags, danger decides the colour at rest while primary still decides the
        // pressed colour, hence red that turns to CYAN.
        QTest::newRow("primary and danger")
            << true << true << danger_red << white << colour(theme::CYAN);
    }
    void button_colours() {
        QFETCH(bool, primary);
        QFETCH(bool, danger);
        QFETCH(QColor, ground);
        QFETCH(QColor, text);
        QFETCH(QColor, pressed_ground);
        const QColor white(0xFF, 0xFF, 0xFF);
        Stage stage;
        QPushButton* button =
            ui::button(stage.area, QStringLiteral("Generate"), {}, primary, danger);
        button->resize(button->sizeHint());
        // Read one pixel in from the corner, away from the centred caption, so it gives the fill
        // of the button.
        QCOMPARE(pixel(button, {1, 1}), ground);
        QVERIFY(shows(button, text));
        // Sets the pressed look without a click, so no command is run and the state stays while
        // the pixels are read.
        button->setDown(true);
        QCOMPARE(pixel(button, {1, 1}), pressed_ground);
        QVERIFY(shows(button, white));
        // Released before it is disabled, so the disabled look is checked on its own and not mixed
        // with the pressed one.
        button->setDown(false);
        button->setEnabled(false);
        QVERIFY(shows(button, colour(theme::INK_3)));
        QVERIFY(!shows(button, text));
    }

    void button_font_padding_and_pointer() {
        Stage stage;
        QPushButton* button = ui::button(stage.area, QStringLiteral("Save as .ps1"), {});
        QCOMPARE(button->font(), ui::qfont(theme::FONT_B));
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
        // Measured with the mnemonic flag, so that an "&" in a caption would count as an underline
        // mark and not as a character with a width.
        const QSize text = QFontMetrics(button->font()).size(Qt::TextShowMnemonic, button->text());
        // The padding is 16 pixels left and right and 7 above and below, so the hint is the text's
        // size plus 32 by 14.
        QCOMPARE(button->sizeHint(), text + QSize(2 * 16, 2 * 7));
    }

    void button_calls_its_command_when_clicked() {
        Stage stage;
        int calls = 0;
        QPushButton* button = ui::button(stage.area, QStringLiteral("Copy"), [&calls] { ++calls; });
        // A button without a command is valid. The click on it at the end of the test has no
        // result to compare: it must simply do nothing.
        QPushButton* without = ui::button(stage.area, QStringLiteral("None"), {});
        stage.area->setLayout(new QVBoxLayout);
        stage.area->layout()->addWidget(button);
        stage.area->layout()->addWidget(without);
        QVERIFY(stage.show());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(calls, 1);
        // A disabled button swallows the click, so the count stays at 1.
        button->setEnabled(false);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(calls, 1);
        QTest::mouseClick(without, Qt::LeftButton);
    }

    void button_is_pressed_by_space_and_enter_data() {
        QTest::addColumn<int>("press");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("calls");
        QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << 1;
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << 1;
        // The Enter key of the number block arrives with the keypad modifier set, which must not
        // count as a modifier held by the user.
        QTest::newRow("Enter on the keypad") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1;
        // With Ctrl or Shift held, Enter is not a press of the button, so the command is not run.
        QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << 0;
        QTest::newRow("Shift+Enter") << int(Qt::Key_Enter) << int(Qt::ShiftModifier) << 0;
    }
    // While it has the focus, as Windows users expect: Qt's own buttons
    // take Enter only in dialogs.
    void button_is_pressed_by_space_and_enter() {
        QFETCH(int, press);
        QFETCH(int, modifiers);
        QFETCH(int, calls);
        Stage stage;
        int called = 0;
        QPushButton* button = ui::button(
            stage.area, QStringLiteral("Generate"), [&called] { ++called; }, true);
        QVERIFY(stage.show_with(button));
        // The button receives key presses as the focused widget, which needs an active window and
        // not just an exposed one.
        stage.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&stage.window));
        button->setFocus();
        QTest::keyClick(button, Qt::Key(press), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(called, calls);
    }

    // --- card ----------------------------------------------------------------

    void card_shows_only_its_border_unless_sized() {
        Stage stage;
        QFrame* card = ui::card(stage.area);
        auto* inside = new QVBoxLayout(card);
        inside->addWidget(ui::label(card, words(20)));
        auto* column = new QVBoxLayout(stage.area);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(card);
        column->addStretch(1);
        QVERIFY(stage.show());
        // The label with its 20 words asks for more, but the card does not pass on its content's
        // size. Only the border is left, 1 pixel at the top and 1 at the bottom.
        QCOMPARE(card->height(), 2);
        // A fixed size overrides that, and the card then fills it: the last pixel of 200 by 60 is
        // at 199, 59.
        card->setFixedSize(200, 60);
        QCOMPARE(pixel(card, {0, 0}), colour(theme::LINE));
        QCOMPARE(pixel(card, {199, 59}), colour(theme::LINE));
        QCOMPARE(pixel(card, {1, 1}), colour(theme::CARD));
    }

    // --- mono box ------------------------------------------------------------

    void mono_box_look() {
        Stage stage;
        ui::MonoBox box = ui::mono_box(stage.area);
        QVERIFY(stage.show_with(box.outer));
        QWidget* outer = box.outer;
        QCOMPARE(pixel(outer, {0, 0}), colour(theme::LINE));
        QCOMPARE(pixel(outer, {outer->width() / 2, outer->height() - 1}), colour(theme::LINE));
        // One pixel in from the left edge is already the fill colour, so the ring is 1 pixel wide
        // here as well.
        QCOMPARE(pixel(outer, {1, outer->height() / 2}), colour(theme::CARD_2));
        box.text->ensurePolished();
        QCOMPARE(box.text->palette().color(QPalette::Text), colour(theme::INK_2));
        QCOMPARE(box.text->font(), ui::qfont(theme::MONO));
        QVERIFY(!box.text->isReadOnly());
        // 10 pixels of inner margin left and right, 8 above and below.
        const QRect area = box.text->rect();
        // The viewport is what is left of the text widget once the margins are taken off, so a
        // point in the viewport lies 10 right and 8 down from the same point in the widget.
        QCOMPARE(box.text->viewport()->geometry(), area.adjusted(10, 8, -10, -8));
    }

    void mono_box_height_counts_lines_data() {
        QTest::addColumn<int>("lines");
        // 0 is a mark for leaving the argument out, which has to give 14 lines.
        QTest::newRow("default") << 0;
        QTest::newRow("22") << 22;
        QTest::newRow("3") << 3;
    }
    void mono_box_height_counts_lines() {
        QFETCH(int, lines);
        Stage stage;
        ui::MonoBox box = lines == 0 ? ui::mono_box(stage.area) : ui::mono_box(stage.area, lines);
        QVERIFY(stage.show_with(box.outer));
        const int line_height = QFontMetrics(box.text->font()).lineSpacing();
        // The count is for whole lines of text: the viewport is exactly that many line spacings
        // high, with the inner margins added outside it.
        QCOMPARE(box.text->viewport()->height(), (lines == 0 ? 14 : lines) * line_height);
    }

    void mono_box_wrapping_data() {
        QTest::addColumn<ui::Wrap>("wrap");
        QTest::addColumn<int>("line_mode");
        QTest::addColumn<int>("word_mode");
        // -1 means that the word mode is not checked, as it has no effect while lines are not
        // wrapped.
        QTest::newRow("none") << ui::Wrap::none << int(QPlainTextEdit::NoWrap) << -1;
        QTest::newRow("character") << ui::Wrap::character << int(QPlainTextEdit::WidgetWidth)
                                   << int(QTextOption::WrapAnywhere);
        QTest::newRow("word") << ui::Wrap::word << int(QPlainTextEdit::WidgetWidth)
                              << int(QTextOption::WordWrap);
    }
    void mono_box_wrapping() {
        QFETCH(ui::Wrap, wrap);
        QFETCH(int, line_mode);
        QFETCH(int, word_mode);
        Stage stage;
        ui::MonoBox box = ui::mono_box(stage.area, 5, wrap);
        QCOMPARE(int(box.text->lineWrapMode()), line_mode);
        if (word_mode >= 0) QCOMPARE(int(box.text->wordWrapMode()), word_mode);
    }

    void mono_box_scrollbar_sits_right_and_follows_the_text() {
        Stage stage;
        ui::MonoBox box = ui::mono_box(stage.area, 10);
        QStringList text;
        // 200 lines of more than 40 words each: taller than the 10 lines of the box, so there is
        // something to scroll.
        for (int i = 0; i < 200; ++i)
            text << QStringLiteral("line %1 %2").arg(i).arg(words(40));
        box.text->setPlainText(text.join(QLatin1Char('\n')));
        QVERIFY(stage.show_with(box.outer));
        // Only direct children of the outer frame are searched. The scroll bars that Qt builds
        // into the text widget lie deeper and are not the ones meant here.
        auto* bar = box.outer->findChild<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(bar);
        const QRect inside = box.outer->contentsRect();
        QCOMPARE(bar->geometry().right(), inside.right());
        QCOMPARE(bar->geometry().top(), inside.top());
        QCOMPARE(bar->height(), inside.height());
        // right() of a QRect is its last pixel column, so adding 1 gives the first column after
        // the text, where the bar has to start without a gap.
        QCOMPARE(box.text->geometry().right() + 1, bar->x());
        // The text widget's own bars stay hidden but still hold the scroll position; the bar
        // beside the text mirrors them.
        QVERIFY(!box.text->horizontalScrollBar()->isVisible());
        QVERIFY(!box.text->verticalScrollBar()->isVisible());
        // The bar follows the text, and the text follows the bar.
        box.text->verticalScrollBar()->setValue(50);
        QCOMPARE(bar->value(), 50);
        QCOMPARE(bar->maximum(), box.text->verticalScrollBar()->maximum());
        bar->setValue(20);
        // A plain text edit scrolls vertically by lines and not by pixels, so a value of 20 puts
        // block 20, counted from 0, at the top of the view.
        QCOMPARE(box.text->cursorForPosition(QPoint(0, 0)).blockNumber(), 20);
        // Slider CARD on a GROUND trough.
        bar->setValue(0);
        // With the value at 0 the slider is at the top. The point 20 pixels from the top therefore
        // lies on it, and the one 20 pixels from the bottom lies on the trough.
        const int middle = bar->width() / 2;
        QCOMPARE(pixel(bar, {middle, 16 + 4}), colour(theme::CARD));
        QCOMPARE(pixel(bar, {middle, bar->height() - 16 - 4}), colour(theme::GROUND));
    }

    // A horizontal bar lies below the text, as wide as the text area, only
    // while a line is wider than the view, wherever that line is: Qt lays out
    // the lines of a long text as they come into view, and the long one here
    // starts far below it.
    void mono_box_horizontal_bar_data() {
        QTest::addColumn<int>("long_line"); // characters of the long line, or 0 for none
        QTest::addColumn<ui::Wrap>("wrap");
        QTest::addColumn<bool>("shown");
        QTest::newRow("a 123-character line") << 123 << ui::Wrap::none << true;
        QTest::newRow("short lines only") << 0 << ui::Wrap::none << false;
        QTest::newRow("a long line that wraps") << 123 << ui::Wrap::word << false;
    }
    void mono_box_horizontal_bar() {
        QFETCH(int, long_line);
        QFETCH(ui::Wrap, wrap);
        QFETCH(bool, shown);
        Stage stage;
        ui::MonoBox box = ui::mono_box(stage.area, 10, wrap);
        // Far beyond the 10 lines in view and, at 300 of 400, not the last line either, so neither
        // end of the text gives its width away.
        constexpr int long_row = 300; // the long line, far below the view
        QStringList lines;
        for (int i = 0; i < 400; ++i)
            lines << QStringLiteral("line %1").arg(i);
        // For 123 this takes the first 122 characters of the repeated word and adds an "E", so the
        // line is 123 long and ends in a visible letter, not in a space.
        if (long_line > 0)
            lines[long_row] = QStringLiteral("word ").repeated(long_line).left(long_line - 1) + 'E';
        box.text->setPlainText(lines.join(QLatin1Char('\n')));
        QVERIFY(stage.show_with(box.outer));
        const auto bars =
            box.outer->findChildren<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(bars.size(), 2);
        // The order in which the two bars are found is not relied on; the orientation tells which
        // is which.
        QScrollBar* sideways = bars[0]->orientation() == Qt::Horizontal ? bars[0] : bars[1];
        QScrollBar* upright = bars[0] == sideways ? bars[1] : bars[0];
        // Both bars exist in all cases, so the test asks whether any part of the sideways one can
        // be seen, not whether it is there.
        QCOMPARE(!sideways->visibleRegion().isEmpty(), shown);
        QVERIFY(!box.text->horizontalScrollBar()->isVisible());
        // A screen reader finds the sideways bar in the box only while it is there.
        QAccessibleInterface* read_box = shared_test::accessible(box.outer);
        QStringList bars_heard;
        for (int i = 0; i < read_box->childCount(); ++i)
            if (read_box->child(i)->role() == QAccessible::ScrollBar)
                bars_heard << (read_box->child(i)->object() == sideways ? "sideways" : "upright");
        // The order matters too: a reader meets the upright bar before the sideways one.
        QCOMPARE(bars_heard, shown ? (QStringList{"upright", "sideways"}) : QStringList{"upright"});
        // The vertical bar fills the height either way.
        QCOMPARE(upright->height(), box.outer->contentsRect().height());
        // Without the bar the text reaches the bottom of the box. The rest of the test scrolls
        // along the long line, so the other rows end here.
        if (!shown) {
            QCOMPARE(box.text->geometry().bottom(), box.outer->contentsRect().bottom());
            return;
        }
        QCOMPARE(sideways->geometry().top(), box.text->geometry().bottom() + 1);
        QCOMPARE(sideways->x(), box.text->x());
        QCOMPARE(sideways->width(), box.text->width());
        QCOMPARE(sideways->geometry().bottom(), box.outer->contentsRect().bottom());
        // Slider CARD on a GROUND trough, flat, like the vertical bar.
        const int middle = sideways->height() / 2;
        // The value is 0, so the slider lies at the left: 20 pixels in from the left is on it, 20
        // in from the right is on the trough.
        QCOMPARE(pixel(sideways, {16 + 4, middle}), colour(theme::CARD));
        QCOMPARE(pixel(sideways, {sideways->width() - 16 - 4, middle}), colour(theme::GROUND));

        // Dragged to its end, it shows the end of the long line.
        QTextCursor end(box.text->document()->findBlockByNumber(long_row));
        end.movePosition(QTextCursor::EndOfBlock);
        upright->setValue(long_row - 5);
        // Where the last character ends, in the view.
        const auto end_in_view = [&] {
            const int at = box.text->cursorRect(end).left();
            return at > 0 && at <= box.text->viewport()->width();
        };
        // Checked before scrolling, so that the same check passing afterwards is due to the bar.
        QVERIFY(!end_in_view());
        sideways->setValue(sideways->maximum());
        QCOMPARE(box.text->horizontalScrollBar()->value(), sideways->maximum());
        QVERIFY(end_in_view());

        // The wheel with Shift held scrolls sideways: towards the user, right.
        sideways->setValue(0);
        const QPoint inside = box.text->viewport()->rect().center();
        // One notch of an ordinary wheel, 120 units, turned towards the user. The turn is
        // vertical; only the Shift key makes it count sideways.
        QWheelEvent wheel(inside, box.text->viewport()->mapToGlobal(inside), {}, {0, -120},
                          Qt::NoButton, Qt::ShiftModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(box.text->viewport(), &wheel);
        QVERIFY(sideways->value() > 0);
        // The upright bar must not have moved: with Shift held the wheel scrolls in one direction
        // only.
        QCOMPARE(upright->value(), long_row - 5);

        // The keys move along the line and the view follows.
        sideways->setValue(0);
        box.text->setFocus();
        // A cursor made from a block stands at its start, so the End key has the whole line to
        // cross.
        box.text->setTextCursor(QTextCursor(box.text->document()->findBlockByNumber(long_row)));
        QTest::keyClick(box.text, Qt::Key_End);
        QCOMPARE(sideways->value(), box.text->horizontalScrollBar()->value());
        QVERIFY(end_in_view());
        QVERIFY(sideways->value() > 0);

        // Without the long line the bar goes again.
        box.text->setPlainText(QStringLiteral("short"));
        // Retried, as the bar goes once the box has taken in the new text and laid itself out
        // again.
        QTRY_VERIFY(sideways->visibleRegion().isEmpty());
    }

    // --- finding row ---------------------------------------------------------

    void finding_row_severity_data() {
        QTest::addColumn<QString>("severity");
        QTest::addColumn<std::string_view>("expected");
        QTest::addColumn<QString>("word");
        QTest::newRow("critical") << "critical" << theme::BAD << "CRITICAL";
        QTest::newRow("high") << "high" << theme::HIGH << "HIGH";
        QTest::newRow("notice") << "notice" << theme::CYAN << "NOTICE";
        QTest::newRow("ok") << "ok" << theme::GOOD << "OK";
        // The key is matched with its case, so "Critical" gets the colour of an unknown key, while
        // the word shown is put in capitals all the same.
        QTest::newRow("capitals are not a key") << "Critical" << theme::INK_3 << "CRITICAL";
        // An unknown severity is not an error: the row is still made, with INK_3 as its colour.
        QTest::newRow("not a key") << "bogus" << theme::INK_3 << "BOGUS";
    }
    void finding_row_severity() {
        QFETCH(QString, severity);
        QFETCH(std::string_view, expected);
        QFETCH(QString, word);
        Stage stage;
        QWidget* row = ui::finding_row(stage.area, severity, QStringLiteral("Title"),
                                       QStringLiteral("Detail"));
        // The parts are found by their object names, so these names have to be kept when the row
        // is built differently.
        auto* dot = row->findChild<QLabel*>(QStringLiteral("dot"));
        auto* severity_word = row->findChild<QLabel*>(QStringLiteral("severity"));
        QVERIFY(dot && severity_word);
        QCOMPARE(dot->text(), QStringLiteral("\u25CF"));
        QCOMPARE(text_colour(dot), colour(expected));
        QCOMPARE(dot->font(), ui::qfont(theme::FONT));
        QCOMPARE(severity_word->text(), word);
        QCOMPARE(text_colour(severity_word), colour(expected));
        QCOMPARE(severity_word->font(), ui::qfont(theme::MONO_S));
    }

    void finding_row_title_line() {
        // 1000 pixels leave the title line room to spare, so the distances show the layout itself
        // and nothing is squeezed.
        Stage stage(1000);
        QWidget* row = ui::finding_row(stage.area, QStringLiteral("high"),
                                       QStringLiteral("Stale admin accounts"), QString());
        QVERIFY(stage.show());
        auto* dot = row->findChild<QLabel*>(QStringLiteral("dot"));
        auto* title = row->findChild<QLabel*>(QStringLiteral("title"));
        auto* word = row->findChild<QLabel*>(QStringLiteral("severity"));
        QCOMPARE(text_colour(title), colour(theme::INK));
        QCOMPARE(title->font(), ui::qfont(theme::FONT_B));
        QVERIFY(!title->wordWrap());
        QCOMPARE(pixel(title, {0, 0}), colour(theme::CARD));
        // 8 pixels after the dot; the word at the right end, 14 pixels in
        // from the card's edge inside the 1-pixel outer space.
        QCOMPARE(title->x() - (dot->x() + dot->contentsRect().right() + 1), 8);
        // The x of the last pixel the word may use. The first 1 turns the width into the last
        // index, the second is the outer space: in a row 1000 wide this is 984.
        const int row_inner_right = row->width() - 1 - 1 - 14;
        QCOMPARE(word->mapTo(row, QPoint(word->width() - 1, 0)).x(), row_inner_right);
        // The title line starts 14 pixels in and 10 down inside the 1-pixel outer space.
        QCOMPARE(dot->mapTo(row, QPoint(0, 0)).x(), 1 + 14);
        QCOMPARE(dot->parentWidget()->mapTo(row, QPoint(0, 0)).y(), 1 + 10);
    }

    void finding_row_cuts_the_severity_word_first() {
        const QString title = QStringLiteral("A title that is rather long for this row");
        Stage stage;
        QWidget* row =
            ui::finding_row(stage.area, QStringLiteral("critical"), title, QStringLiteral("d"));
        auto* dot = row->findChild<QLabel*>(QStringLiteral("dot"));
        auto* name = row->findChild<QLabel*>(QStringLiteral("title"));
        auto* word = row->findChild<QLabel*>(QStringLiteral("severity"));
        // The width that the insets, the dot and the title need at their full size. The 10 pixels
        // added below are all that is left for the word, far less than it asks for.
        const int needed = 2 * (1 + 14) + dot->sizeHint().width() + name->sizeHint().width();
        stage.area->setFixedWidth(needed + 10);
        QVERIFY(stage.show());
        // The title keeps every pixel it wants, and the word alone gives way.
        QCOMPARE(name->width(), name->sizeHint().width());
        QVERIFY(word->width() < word->sizeHint().width());
    }

    void finding_row_outer_space() {
        Stage stage;
        QWidget* first = ui::finding_row(stage.area, QStringLiteral("low"), QStringLiteral("One"),
                                         QStringLiteral("Detail"));
        // A second row is added below the first, so the space between two rows can be measured.
        // The area is the parent of both, and its red shows through that space.
        ui::finding_row(stage.area, QStringLiteral("low"), QStringLiteral("Two"),
                        QStringLiteral("Detail"));
        QVERIFY(stage.show());
        const QColor red(Qt::red);
        const QColor card = colour(theme::CARD);
        const int y = first->height() / 2;
        // The outermost pixel column belongs to the row's widget but shows the red of the area,
        // and the card begins one pixel further in.
        QCOMPARE(pixel(stage.area, {0, y}), red);
        QCOMPARE(pixel(stage.area, {1, y}), card);
        QCOMPARE(pixel(stage.area, {stage.area->width() - 1, y}), red);
        QCOMPARE(pixel(stage.area, {stage.area->width() - 2, y}), card);
        QCOMPARE(pixel(stage.area, {5, 0}), red);
        // Two pixels of the parent between two rows.
        const int last_card_line = first->geometry().bottom() - 1;
        QCOMPARE(pixel(stage.area, {5, last_card_line}), card);
        QCOMPARE(pixel(stage.area, {5, last_card_line + 1}), red);
        QCOMPARE(pixel(stage.area, {5, last_card_line + 2}), red);
        QCOMPARE(pixel(stage.area, {5, last_card_line + 3}), card);
    }

    void finding_row_optional_lines_data() {
        QTest::addColumn<QString>("fix");
        QTest::addColumn<QString>("evidence");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("neither") << QString() << QString() << QStringList{"detail"};
        QTest::newRow("fix") << "Remove it." << QString() << QStringList{"detail", "fix"};
        QTest::newRow("evidence") << QString() << "seen" << QStringList{"detail", "evidence"};
        // Evidence goes above the fix, although the factory takes the fix first.
        QTest::newRow("both, evidence first") << "Remove it."
                                              << "seen" << QStringList{"detail", "evidence", "fix"};
    }
    void finding_row_optional_lines() {
        QFETCH(QString, fix);
        QFETCH(QString, evidence);
        QFETCH(QStringList, lines);
        Stage stage;
        QWidget* row = ui::finding_row(stage.area, QStringLiteral("medium"),
                                       QStringLiteral("Title"), QString(), fix, evidence);
        QVERIFY(stage.show());
        // Compared after the row was shown, since the order is read from the positions the layout
        // gave.
        QCOMPARE(lines_below_title(row), lines);
        // The detail line is made even when its text is empty, while an empty fix or evidence gets
        // no label at all.
        QCOMPARE(line_named(row, QStringLiteral("detail"))->text(), QString());
        if (!fix.isEmpty())
            QCOMPARE(line_named(row, QStringLiteral("fix"))->text(), QStringLiteral("Fix: ") + fix);
        if (!evidence.isEmpty())
            QCOMPARE(line_named(row, QStringLiteral("evidence"))->text(), evidence);
    }

    void finding_row_line_look_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<std::string_view>("expected_colour");
        QTest::addColumn<theme::Font>("expected_font");
        QTest::addColumn<int>("gap_above");
        // The first line below the title keeps 4 pixels of space above it and the later ones 3.
        QTest::newRow("detail") << "detail" << theme::INK_2 << theme::FONT_SUB << 4;
        QTest::newRow("evidence") << "evidence" << theme::CYAN << theme::MONO_S << 3;
        QTest::newRow("fix") << "fix" << theme::GOOD << theme::FONT_SUB << 3;
    }
    void finding_row_line_look() {
        QFETCH(QString, line);
        QFETCH(std::string_view, expected_colour);
        QFETCH(theme::Font, expected_font);
        QFETCH(int, gap_above);
        Stage stage;
        QWidget* row = ui::finding_row(stage.area, QStringLiteral("info"), QStringLiteral("Title"),
                                       QStringLiteral("Detail"), QStringLiteral("Fix it"),
                                       QStringLiteral("Evidence"));
        QVERIFY(stage.show());
        QLabel* label = line_named(row, line);
        QCOMPARE(text_colour(label), colour(expected_colour));
        QCOMPARE(label->font(), ui::qfont(expected_font));
        QCOMPARE(pixel(label, {0, 0}), colour(theme::CARD));
        QVERIFY(label->alignment() & Qt::AlignLeft);
        // Set in 20 pixels from the title line's left edge, below the line above.
        QWidget* title_line = row->findChild<QLabel*>(QStringLiteral("dot"))->parentWidget();
        // The text begins where the title line begins plus 20, measured to the text itself and not
        // to the edge of the label.
        QCOMPARE(text_origin(label, row).x(), title_line->x() + 20);
        const qsizetype index = lines_below_title(row).indexOf(line);
        // The line above is the title line for the first label and otherwise the label before it
        // on the screen: for "fix" that is the evidence.
        const int above_bottom =
            index == 0 ? title_line->geometry().bottom()
                       : line_named(row, lines_below_title(row).at(index - 1))->geometry().bottom();
        // bottom() is the last pixel line of what is above, so 1 more is taken off: if that is 40
        // and the text starts at 45, the gap is 4.
        QCOMPARE(text_origin(label, row).y() - above_bottom - 1, gap_above);
    }

    void finding_row_evidence_cut_data() {
        QTest::addColumn<QString>("evidence");
        QTest::addColumn<QString>("shown");
        // 600 times "a" and then 400 times "b": the first 400 characters are all "a", so a "b" in
        // the label would mean the wrong part was kept.
        const QString thousand = QString(600, QLatin1Char('a')) + QString(400, QLatin1Char('b'));
        QTest::newRow("1000 characters") << thousand << QString(400, QLatin1Char('a'));
        QTest::newRow("exactly 400")
            << QString(400, QLatin1Char('c')) << QString(400, QLatin1Char('c'));
        // One character over the limit loses just that one, and nothing is added to mark the cut.
        QTest::newRow("401") << QString(400, QLatin1Char('d')) + QLatin1Char('e')
                             << QString(400, QLatin1Char('d'));
        // This character takes two UTF-16 units in a QString. After 399 letters it is character
        // 400 but fills units 400 and 401, so a cut by units would split it in half; a cut by
        // characters keeps it and drops "gg".
        const QString face = QStringLiteral("\U0001F600");
        QTest::newRow("a character outside the basic plane at the cut")
            << QString(399, QLatin1Char('f')) + face + QStringLiteral("gg")
            << QString(399, QLatin1Char('f')) + face;
        QTest::newRow("markup stays text") << "<b>x</b>"
                                           << "<b>x</b>";
    }
    void finding_row_evidence_cut() {
        QFETCH(QString, evidence);
        QFETCH(QString, shown);
        Stage stage;
        QWidget* row = ui::finding_row(stage.area, QStringLiteral("info"), QStringLiteral("Title"),
                                       QStringLiteral("Detail"), QString(), evidence);
        QLabel* label = line_named(row, QStringLiteral("evidence"));
        QCOMPARE(label->text(), shown);
        // Plain text, so evidence holding tags is shown letter for letter.
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    // The lines below the title wrap at 760 pixels in a wide row, and keep
    // that width in a narrow one, where their right end is cut off.
    void finding_row_wraps_at_760_pixels_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("wide row") << 1400;
        QTest::newRow("narrow row") << 500;
    }
    void finding_row_wraps_at_760_pixels() {
        QFETCH(int, width);
        Stage stage(width);
        // Each of the three lines gets 80 words, far more than fit into 760 pixels, so all of them
        // have to wrap.
        QWidget* row = ui::finding_row(stage.area, QStringLiteral("info"), QStringLiteral("Title"),
                                       words(80), words(80), words(80));
        QVERIFY(stage.show());
        for (const QString& name :
             {QStringLiteral("detail"), QStringLiteral("evidence"), QStringLiteral("fix")}) {
            QLabel* label = line_named(row, name);
            // The same width in both rows: even at 500 pixels the text is laid out for 760.
            QCOMPARE(label->contentsRect().width(), 760);
            // More than two lines high, which shows that the text did wrap and was not cut after
            // its first line.
            QVERIFY(label->height() > 2 * QFontMetrics(label->font()).lineSpacing());
            // In the narrow row the label runs on past the row's right edge, and the part beyond
            // it is not seen.
            if (width < 760)
                QVERIFY(label->mapTo(row, QPoint(label->width(), 0)).x() > row->width());
        }
    }

    void finding_row_short_line_is_not_wrapped() {
        // Narrower than 760 on purpose: a short text must not be made to claim the full width and
        // run out of the row.
        Stage stage(500);
        QWidget* row = ui::finding_row(stage.area, QStringLiteral("info"), QStringLiteral("Title"),
                                       QStringLiteral("A short detail."));
        QVERIFY(stage.show());
        QLabel* detail = line_named(row, QStringLiteral("detail"));
        // The height of the text laid out in one line of 760 pixels.
        const QRect one_line = QFontMetrics(detail->font())
                                   .boundingRect(QRect(0, 0, 760, 1000),
                                                 Qt::TextWordWrap | Qt::AlignLeft, detail->text());
        QCOMPARE(detail->contentsRect().height(), one_line.height());
        // The label's right end stays inside the row of 500 pixels, unlike that of a long line,
        // which keeps its 760.
        QVERIFY(detail->mapTo(row, QPoint(detail->width(), 0)).x() <= row->width());
    }
};

// Makes the QApplication that widgets need and runs the test class. The moc output is included at
// the end because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(WidgetsTest)
#include "ui_widgets_test.moc"
