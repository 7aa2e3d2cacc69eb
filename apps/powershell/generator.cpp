#include "apps/powershell/generator.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "apps/powershell/task_card.h"
#include "apps/powershell/texts.h"
#include "tvbase/files.h"

namespace tarnvale::powershell {

namespace psgen = tvbase::psgen;
namespace theme = tvbase::theme;
namespace ui = tvbase::ui;

namespace {

constexpr int WIDTH = 1120;
constexpr int HEIGHT = 800;
constexpr int PICKER_WIDTH = 330;
constexpr int COLUMN_GAP = 16;
constexpr int NAME_WRAP = 270;
constexpr int FIELD_CHARS = 48;
constexpr int OUTPUT_LINES = 22;

QString qtext(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

Generator::Generator() : app(texts::title(), texts::tagline(), WIDTH, HEIGHT) {
    app.badge(texts::badge(), theme::GOOD);
    templates = psgen::list_templates();

    QHBoxLayout* columns = ui::row_of(app.body);
    columns->addWidget(build_picker_column(app.body));
    columns->addSpacing(COLUMN_GAP);
    columns->addWidget(build_task_column(app.body), 1);

    select(templates.front());
    app.say(texts::opening());
    // Tab follows the screen: picker, fields, the three buttons, the script,
    // the link. The fields join this order at every selection.
    QWidget::setTabOrder(out, app.link);
    cards_.front()->setFocus(Qt::OtherFocusReason);
}

QWidget* Generator::build_picker_column(QWidget* parent) {
    QWidget* column =
        ui::named(ui::panel(parent, ui::Surface::ground), QStringLiteral("picker_column"));
    column->setFixedWidth(PICKER_WIDTH);
    QVBoxLayout* layout = ui::column_of(column);

    QLabel* caption =
        ui::named(ui::label(column, texts::choose_a_task(), theme::INK_2, theme::FONT_B),
                  QStringLiteral("picker_caption"));
    layout->addWidget(caption, 0, Qt::AlignLeft);
    layout->addSpacing(6);

    auto* picker = new ui::Scroller(column);
    picker->outer->setObjectName(QStringLiteral("picker"));
    picker->pack(1);
    for (const psgen::TemplateSummary& t : templates)
        _template_button(picker->inner, t);
    picker->inner->setAccessibleName(caption->text());
    return column;
}

QWidget* Generator::build_task_column(QWidget* parent) {
    QWidget* column =
        ui::named(ui::panel(parent, ui::Surface::ground), QStringLiteral("task_column"));
    QVBoxLayout* layout = ui::column_of(column);

    detail = ui::named(ui::panel(column, ui::Surface::ground), QStringLiteral("detail"));
    ui::column_of(detail);
    params = ui::named(ui::panel(column, ui::Surface::ground), QStringLiteral("params"));
    ui::column_of(params);

    layout->addWidget(detail);
    layout->addSpacing(8);
    layout->addWidget(params);
    layout->addSpacing(10);
    layout->addWidget(build_button_row(column));
    layout->addSpacing(10);

    const ui::MonoBox box = ui::mono_box(column, OUTPUT_LINES, ui::Wrap::none);
    ui::named(box.outer, QStringLiteral("output_box"));
    out = ui::named(box.text, QStringLiteral("output"));
    out->setAccessibleName(texts::script());
    layout->addWidget(box.outer, 1);
    return column;
}

QWidget* Generator::build_button_row(QWidget* parent) {
    QWidget* row = ui::named(ui::panel(parent, ui::Surface::ground), QStringLiteral("actions"));
    QHBoxLayout* layout = ui::row_of(row);

    QPushButton* generate_button =
        ui::named(ui::button(
                      row, texts::generate(), [this] { generate(); }, true),
                  QStringLiteral("generate"));
    QPushButton* copy_button =
        ui::named(ui::button(row, texts::copy(), [this] { copy(); }), QStringLiteral("copy"));
    QPushButton* save_button =
        ui::named(ui::button(row, texts::save(), [this] { save(); }), QStringLiteral("save"));

    layout->addWidget(generate_button);
    layout->addSpacing(8);
    layout->addWidget(copy_button);
    layout->addSpacing(8);
    layout->addWidget(save_button);
    layout->addStretch(1);
    return row;
}

QFrame* Generator::_template_button(QWidget* parent, const psgen::TemplateSummary& t) {
    const QString tag_text = t.destructive ? texts::changes_things() : texts::reads_only();
    const QString spoken_tag =
        t.destructive ? texts::changes_things_spoken() : texts::reads_only_spoken();
    auto* card =
        ui::named(new TaskCard(parent, qtext(t.name), spoken_tag, [this, t] { select(t); }),
                  QStringLiteral("picker_card"));
    ui::set_surface(card, ui::Surface::bordered_card);
    card->setProperty("template_id", qtext(t.id));
    cards_.push_back(card);
    card->setCursor(Qt::PointingHandCursor);
    QVBoxLayout* card_column = ui::column_of(card);

    QFrame* inner =
        ui::named(ui::panel(card, ui::Surface::card), QStringLiteral("picker_card_inner"));
    QVBoxLayout* inner_layout = ui::column_of(inner);
    inner_layout->setContentsMargins(12, 9, 12, 9);
    card_column->addWidget(inner);

    auto* name = ui::named(ui::painted_label(new ui::WrappedLabel(inner, NAME_WRAP), qtext(t.name),
                                             theme::INK, theme::CARD, theme::FONT_B),
                           QStringLiteral("picker_card_name"));
    auto* tag = ui::named(ui::painted_label(new QLabel(inner), tag_text,
                                            t.destructive ? theme::AMBER : theme::GOOD, theme::CARD,
                                            theme::MONO_S),
                          QStringLiteral("picker_card_tag"));
    inner_layout->addWidget(name);
    inner_layout->addSpacing(3);
    inner_layout->addWidget(tag);

    // A press on the card or any part of it selects once.
    ui::on_press(
        {card, inner, name, tag}, [card] { card->activate(); }, ui::Press::swallow);

    QVBoxLayout* list = ui::column_of(parent);
    list->addWidget(card);
    list->addSpacing(6);
    return card;
}

void Generator::select(const psgen::TemplateSummary& t) {
    current = t;
    for (std::size_t i = 0; i < cards_.size(); ++i)
        cards_[i]->set_current(templates[i].id == t.id);
    // The panes are rebuilt hidden and shown again with all their new widgets
    // at once: a widget added to a shown pane is shown on its own later, and
    // each such show lays the window out again.
    detail->hide();
    params->hide();
    ui::clear_container(detail);
    ui::clear_container(params);
    fields.clear();
    fill_detail(t);
    fill_params(t);
    detail->show();
    params->show();
    show_output(QString());
}

void Generator::fill_detail(const psgen::TemplateSummary& t) {
    QVBoxLayout* layout = ui::column_of(detail);

    layout->addWidget(ui::named(ui::painted_label(new ui::OneLineLabel(detail), qtext(t.name),
                                                  theme::INK, theme::GROUND, ui::heading_font(12)),
                                QStringLiteral("task_heading")));
    layout->addSpacing(4);
    layout->addWidget(ui::named(ui::painted_label(new ui::OneLineLabel(detail),
                                                  qtext(psgen::why_as_one_line(t.why)),
                                                  theme::INK_2, theme::GROUND, theme::FONT),
                                QStringLiteral("task_why")));
    layout->addSpacing(4);
    layout->addWidget(ui::named(ui::painted_label(new ui::OneLineLabel(detail),
                                                  texts::requirement(qtext(t.needs)), theme::INK_3,
                                                  theme::GROUND, theme::MONO_S),
                                QStringLiteral("task_needs")));

    if (t.destructive) {
        // The safety warning must stay readable in a narrow window: it wraps
        // instead of being cut off at the pane's edge.
        layout->addSpacing(6);
        layout->addWidget(
            ui::named(ui::painted_label(new ui::WrappingLabel(detail), texts::warning(),
                                        theme::AMBER, theme::GROUND, theme::FONT_SUB),
                      QStringLiteral("task_warning")));
    }
}

void Generator::fill_params(const psgen::TemplateSummary& t) {
    for (const psgen::TemplateParam& param : t.params) {
        QLineEdit* input =
            ui::field(params, qtext(param.label), qtext(param.example.value_or("")), FIELD_CHARS);
        input->setObjectName(QStringLiteral("field_") + qtext(param.name));
        fields[param.name] = input;
    }
    place_fields_in_tab_order();
}

// Right after the picker, in declaration order.
void Generator::place_fields_in_tab_order() {
    QWidget* previous = cards_.back();
    for (const psgen::TemplateParam& param : current->params) {
        QLineEdit* input = fields.at(param.name);
        QWidget::setTabOrder(previous, input);
        previous = input;
    }
}

// After a failed Generate, the first field (in declaration order) whose
// caption the message names takes the focus, so that the user can fix it.
void Generator::focus_field_named_in(const QString& message) {
    const QString named = message.section(QStringLiteral(": "), 1);
    for (const psgen::TemplateParam& param : current->params) {
        if (named.contains(qtext(param.label))) {
            fields.at(param.name)->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

// The box is read-only to the user; it is editable only while its content
// is replaced. Selection with mouse and keys, and so the copy keys, stay on.
void Generator::show_output(const QString& text) {
    out->setReadOnly(false);
    out->setPlainText(text);
    built_ = text;
    built_as_shown_ = out->document()->toRawText();
    out->setReadOnly(true);
    out->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void Generator::generate() {
    if (!current) return;
    psgen::Values values;
    for (const auto& [name, input] : fields)
        values[name] = input->text().toStdString();

    std::string script;
    try {
        script = psgen::build(current->id, values);
    } catch (const psgen::InputError& error) {
        const QString message = QString::fromUtf8(error.what());
        app.say(message, theme::BAD);
        focus_field_named_in(message);
        return;
    }
    show_output(qtext(script));
    const auto lines = std::count(script.begin(), script.end(), '\n');
    app.say(texts::generated(lines), theme::GOOD);
}

QString Generator::_script() const {
    const bool as_built = out->document()->toRawText() == built_as_shown_;
    const std::string text = (as_built ? built_ : out->toPlainText()).toStdString();
    return QString::fromStdString(std::string(psgen::trim_space(text)));
}

void Generator::copy() {
    const QString script = _script();
    if (script.isEmpty()) {
        app.say(texts::generate_first(), theme::AMBER);
        return;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(script);
    app.say(texts::copied(), theme::GOOD);
}

void Generator::save() {
    const QString script = _script();
    if (script.isEmpty()) {
        app.say(texts::generate_first(), theme::AMBER);
        return;
    }
    const QString answer =
        ui::save_dialog(qtext(current->id) + QStringLiteral(".ps1"), texts::powershell_files());
    if (answer.isEmpty()) return;

    const QString path = qtext(psgen::with_ps1_suffix(answer.toStdString()));
    try {
        tvbase::write_file_atomically(tvbase::utf8_path(path.toStdString()),
                                      psgen::ps1_file_bytes(script.toStdString()));
    } catch (const std::filesystem::filesystem_error& error) {
        // The write is atomic: whatever was at the path before is still there.
        app.say(texts::could_not_save(path, QString::fromStdString(error.code().message())),
                theme::BAD);
        return;
    }
    app.say(texts::saved(path), theme::GOOD);
}

int _entry_powershell() {
    std::jthread font_configuration = ui::read_font_configuration();
    // The program takes no command line: Qt is given the program's name only.
    int argc = 1;
    char name[] = "tarnvale-powershell";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    if (font_configuration.joinable()) font_configuration.join();
    Generator generator;
    return generator.app.run();
}

} // namespace tarnvale::powershell
