#pragma once

// What the window's test programs share: the catalogue and texts they expect,
// and the helpers that open a window, press its cards and buttons, type into
// its fields and read back what it shows.

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTranslator>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <fstream>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <tuple>

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "apps/powershell/generator.h"
#include "tests/shared/accessibility.h"
#include "tests/shared/catalogue_manifest.h"
#include "tests/shared/file_size_cap.h"
#include "tvbase/psgen/psgen.h"
#include "tvbase/theme/theme.h"
#include "tvbase/ui/focus_ring.h"
#include "tvbase/ui/ui.h"

using tarnvale::powershell::Generator;
namespace theme = tvbase::theme;
namespace ui = tvbase::ui;

namespace powershell_test {

inline const QString OPENING = QStringLiteral("Pick a task, fill in the blanks, press Generate.");
inline const QString GENERATE_FIRST = QStringLiteral("Generate it first.");
inline const QString WARNING =
    QStringLiteral("This one changes things. It is generated with -WhatIf on, "
                   "so the first run only reports what it would do.");

// The catalogue as the picker must show it, in order: id, name, whether it
// changes things, and the line feeds of each script.
using shared_test::ManifestEntry;
inline const std::vector<ManifestEntry>& CATALOGUE = shared_test::manifest();

inline QColor colour(std::string_view name) {
    return ui::qcolour(name);
}

// The line feeds of template `id`'s script with its examples (and with any
// other values, which change no line), as the manifest gives them.
inline int line_feeds_of(std::string_view id) {
    for (const ManifestEntry& entry : CATALOGUE)
        if (entry.id == id) return static_cast<int>(entry.line_feeds);
    return -1;
}

// The status after generating template `id`.
inline QString generated(std::string_view id) {
    return QStringLiteral("Generated %1 lines. Read it before you run it.").arg(line_feeds_of(id));
}

// The colour a label or text area draws its text in, style sheets applied.
inline QColor text_colour(QWidget* widget) {
    widget->ensurePolished();
    return widget->palette().color(widget->foregroundRole());
}

inline QByteArray read_bytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

inline bool write_bytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A path as the status line shows it: with backslashes on Windows.
inline QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The files a save may have left behind in `folder`.
inline QStringList temporaries(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.tmp-*")}, QDir::AllEntries | QDir::System);
}

#ifndef _WIN32
using shared_test::FileSizeCap;
#endif

// Puts `text` into the field as a user's paste would.
inline void paste_into(const Generator& g, const char* name, const QString& text) {
    QLineEdit* input = g.fields.at(name);
    QGuiApplication::clipboard()->setText(text);
    input->setFocus();
    input->selectAll();
    QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier);
}

inline QList<QRect> geometries(const QWidget* root) {
    QList<QRect> all{root->geometry()};
    for (const QWidget* widget : root->findChildren<QWidget*>())
        all.append(widget->geometry());
    return all;
}

// Lets polishing and layout run until the window's geometry stops changing:
// the kit's style sheet changes fonts and sizes over several event rounds.
inline void settle(const QWidget* root) {
    QList<QRect> before = geometries(root);
    for (int unchanged = 0; unchanged < 3;) {
        QCoreApplication::processEvents();
        const QList<QRect> now = geometries(root);
        unchanged = now == before ? unchanged + 1 : 0;
        before = now;
    }
}

// A freshly opened window, shown so that presses reach it as a user's would.
inline std::unique_ptr<Generator>
open_window(Generator::Builder builder = Generator::default_builder()) {
    auto generator = std::make_unique<Generator>(std::move(builder));
    generator->app.root->show();
    if (!QTest::qWaitForWindowExposed(generator->app.root)) return nullptr;
    settle(generator->app.root);
    return generator;
}

// Each window test starts with something else on the clipboard and no answer
// waiting at the save dialog's seam, so that what a test finds there is its own.
inline void start_each_test() {
    QGuiApplication::clipboard()->setText(QStringLiteral("left over"));
    ui::dialog_seam::set_next_save_answer(std::nullopt);
}

inline QFrame* card_of(const Generator& g, const QString& id) {
    for (QFrame* card : g.app.root->findChildren<QFrame*>(QStringLiteral("picker_card")))
        if (card->property("template_id").toString() == id) return card;
    return nullptr;
}

inline QLabel* detail_line(const Generator& g, const char* name) {
    return g.detail->findChild<QLabel*>(QString::fromLatin1(name));
}

inline QPushButton* button(const Generator& g, const char* name) {
    return g.app.root->findChild<QPushButton*>(QString::fromLatin1(name));
}

inline void click(const Generator& g, const char* name) {
    QTest::mouseClick(button(g, name), Qt::LeftButton);
}

// A left press where the user would make it: at `point` of `part`, given to
// the window, which hands it to whatever widget lies under that point.
inline void press(const Generator& g, QWidget* part, QPoint point,
                  Qt::MouseButton which = Qt::LeftButton) {
    const QPoint at = part->mapTo(g.app.root, point);
    QTest::mousePress(g.app.root->windowHandle(), which, {}, at);
    QTest::mouseRelease(g.app.root->windowHandle(), which, {}, at);
}

inline QScrollArea* picker_canvas(const Generator& g) {
    return g.app.root->findChild<QWidget*>(QStringLiteral("picker"))->findChild<QScrollArea*>();
}

// Scrolls the picker to the card, as a user would, and presses on it.
// Returns false, pressing nothing, when there is no such card; the caller verifies it.
[[nodiscard]] bool press_card(const Generator& g, const QString& id) {
    QFrame* card = card_of(g, id);
    if (!card) return false;
    picker_canvas(g)->ensureWidgetVisible(card, 0, 0);
    settle(g.app.root);
    press(g, card, {1, 1}); // just inside the border
    settle(g.app.root);
    return true;
}

// Replaces the field's text as a user would: typed, or pasted where it
// holds characters that no key types.
inline void set_field(const Generator& g, const char* name, const QString& text) {
    QLineEdit* input = g.fields.at(name);
    const bool typeable = std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() < 0x7F;
    });
    if (!typeable) {
        paste_into(g, name, text);
        return;
    }
    input->selectAll();
    QTest::keyClick(input, Qt::Key_Delete);
    QTest::keyClicks(input, text);
}

inline QString status(const Generator& g) {
    return g.app.status->text();
}
inline QColor status_colour(const Generator& g) {
    return text_colour(g.app.status);
}

// Whether the widget is there and in view: shown, with room on the screen.
inline bool showing(const QWidget* widget) {
    return widget && widget->isVisible() && !widget->visibleRegion().isEmpty();
}

// The inputs the parameter pane shows, top to bottom.
inline QList<QLineEdit*> shown_inputs(const Generator& g) {
    QList<QLineEdit*> inputs;
    for (QLineEdit* input : g.params->findChildren<QLineEdit*>())
        if (showing(input)) inputs.append(input);
    std::sort(inputs.begin(), inputs.end(),
              [](const QWidget* a, const QWidget* b) { return a->y() < b->y(); });
    return inputs;
}

// The generated script of the current task, as the output box shows it.
inline QString shown(const Generator& g) {
    return g.out->toPlainText();
}

inline const QString TOO_LONG =
    QStringLiteral("That is too long for one field (at most 32,767 characters).");

// The horizontal scroll bar below the output box's text.
inline QScrollBar* sideways_bar(const Generator& g) {
    for (auto* bar : g.app.root->findChild<QWidget*>(QStringLiteral("output_box"))
                         ->findChildren<QScrollBar*>(QString(), Qt::FindDirectChildrenOnly))
        if (bar->orientation() == Qt::Horizontal) return bar;
    return nullptr;
}

// The widest line of the output box, by the width its font gives it.
inline int widest_line(const Generator& g) {
    const QFontMetrics metrics(g.out->font());
    const QStringList lines = shown(g).split(QLatin1Char('\n'));
    const auto width = [&metrics](const QString& line) { return metrics.horizontalAdvance(line); };
    return static_cast<int>(std::max_element(lines.begin(), lines.end(),
                                             [&width](const QString& a, const QString& b) {
                                                 return width(a) < width(b);
                                             }) -
                            lines.begin());
}

#if defined(__SANITIZE_ADDRESS__)
#define TV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TV_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(__linux__) && !defined(TV_ADDRESS_SANITIZER)
// Limits the address space of this process to what it uses now and
// `headroom` bytes more, so that a build whose size runs away fails with
// bad_alloc instead of taking the machine's memory. Only on Linux, where the
// size in use can be read, and not under AddressSanitizer, which reserves
// far more address space than it uses.
class AddressSpaceCap {
  public:
    explicit AddressSpaceCap(rlim_t headroom) {
        std::ifstream statm("/proc/self/statm");
        unsigned long pages = 0;
        if (!(statm >> pages) || getrlimit(RLIMIT_AS, &old_) != 0) return;
        rlimit capped = old_;
        capped.rlim_cur = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + headroom;
        on_ = setrlimit(RLIMIT_AS, &capped) == 0;
    }
    ~AddressSpaceCap() {
        if (on_) setrlimit(RLIMIT_AS, &old_);
    }
    AddressSpaceCap(const AddressSpaceCap&) = delete;
    AddressSpaceCap& operator=(const AddressSpaceCap&) = delete;
    bool on() const { return on_; }

  private:
    rlimit old_{};
    bool on_ = false;
};
#define TV_ADDRESS_SPACE_CAP 1

// `unit` repeated as often as it fits whole in `length` characters.
inline QString repeated_within(const QString& unit, qsizetype length) {
    return unit.repeated(length / unit.size());
}
#endif

// --- the keyboard and screen readers -------------------------------------------

using shared_test::accessible;
using shared_test::ScreenReader;

// A freshly opened window that has the keyboard, as a user's would.
inline std::unique_ptr<Generator>
open_active_window(Generator::Builder builder = Generator::default_builder()) {
    auto generator = open_window(std::move(builder));
    if (!generator) return nullptr;
    generator->app.root->activateWindow();
    if (!QTest::qWaitForWindowActive(generator->app.root)) return nullptr;
    settle(generator->app.root);
    return generator;
}

// A freshly opened window after Generate on its first task; nothing when it
// could not be opened or Generate showed no script.
inline std::unique_ptr<Generator>
generated_window(Generator::Builder builder = Generator::default_builder()) {
    auto generator = open_window(std::move(builder));
    if (!generator) return nullptr;
    click(*generator, "generate");
    if (generator->_script().isEmpty()) return nullptr;
    return generator;
}

// A key pressed and released on the keyboard: the window hands it to
// whatever has the focus.
inline void key(const Generator& g, Qt::Key which,
                Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(g.app.root->windowHandle(), which, modifiers);
    settle(g.app.root);
}

inline QWidget* focused() {
    return QApplication::focusWidget();
}

// The template id of the card that has the focus, or what has it instead, so
// that a failed comparison names the cards.
inline QString focused_card() {
    const QWidget* widget = focused();
    if (!widget) return QStringLiteral("(nothing focused)");
    const QVariant id = widget->property("template_id");
    if (id.isValid()) return id.toString();
    return widget->objectName() + QStringLiteral(" (not a card)");
}

inline int index_of(const QString& id) {
    for (std::size_t i = 0; i < CATALOGUE.size(); ++i)
        if (id == QString::fromStdString(CATALOGUE[i].id)) return static_cast<int>(i);
    return -1;
}

// From a focused card, moves the focus to the card of `id` with the arrow keys.
inline void arrow_to(const Generator& g, const QString& id) {
    key(g, Qt::Key_Home);
    for (int i = 0; i < index_of(id); ++i)
        key(g, Qt::Key_Down);
}

inline tvbase::ui::FocusRing* ring(const Generator& g) {
    return g.app.root->findChild<tvbase::ui::FocusRing*>();
}

// Whether the whole widget shows inside the scrolling views around it.
inline bool wholly_visible(QWidget* widget) {
    return widget->visibleRegion().boundingRect() == widget->rect();
}

// The contrast ratio of two colours (WCAG 2 relative luminance).
inline double contrast(const QColor& one, const QColor& other) {
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double a = luminance(one) + 0.05;
    const double b = luminance(other) + 0.05;
    return a > b ? a / b : b / a;
}

// The widget that has the focus after each Tab from the card that has it,
// until the focus comes back to that card.
inline QList<QWidget*> tab_round(const Generator& g,
                                 Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* start = focused();
    QList<QWidget*> stops{start};
    for (int guard = 0; guard < 30; ++guard) {
        key(g, Qt::Key_Tab, modifiers);
        if (focused() == start) break;
        stops.append(focused());
    }
    return stops;
}

// The widgets of one window that receive events of one type (painted, or
// shown) while the log exists.
class EventLog : public QObject {
  public:
    EventLog(const QWidget* window, QEvent::Type type) : window_(window), type_(type) {
        qApp->installEventFilter(this);
    }
    ~EventLog() override { qApp->removeEventFilter(this); }
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    bool received(const QWidget* widget) const { return widgets_.contains(widget); }
    QStringList names() const {
        QStringList names;
        for (const QWidget* widget : widgets_)
            names.append(widget->objectName());
        return names;
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == type_ && watched->isWidgetType()) {
            const auto* widget = static_cast<QWidget*>(watched);
            if (widget->window() == window_) widgets_.insert(widget);
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    const QWidget* window_;
    QEvent::Type type_;
    QSet<const QWidget*> widgets_;
};

// What a screen reader reads out of a pane, child by child.
inline QStringList heard_in(QWidget* pane) {
    QAccessibleInterface* read = accessible(pane);
    QStringList names;
    for (int i = 0; i < read->childCount(); ++i)
        names.append(read->child(i)->text(QAccessible::Name));
    return names;
}

inline QString name_of(const QWidget* widget) {
    return widget ? widget->objectName() : QStringLiteral("(nothing)");
}

inline QStringList names_of(const QList<QWidget*>& widgets) {
    QStringList names;
    for (const QWidget* widget : widgets)
        names.append(name_of(widget));
    return names;
}

// A translation of the window's texts that puts each in brackets, and
// leaves every other text as it is.
class Bracketing : public QTranslator {
  public:
    QString translate(const char* context, const char* source, const char* = nullptr,
                      int = -1) const override {
        if (qstrcmp(context, "Generator") != 0) return {};
        return QLatin1Char('[') + QString::fromUtf8(source) + QLatin1Char(']');
    }
    bool isEmpty() const override { return false; }
};

} // namespace powershell_test
