#include "apps/powershell/generator.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpacerItem>
#include <QTextDocument>

#include <algorithm>
#include <filesystem>
#include <new>
#include <thread>

#include "apps/powershell/task_card.h"
#include "apps/powershell/texts.h"
#include "tvbase/core/files.h"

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
constexpr int WARNING_GAP = 6;

// A field takes no more than the builder takes in one value.
static_assert(ui::ENTRY_LIMIT == psgen::MAX_VALUE_LENGTH);

QString qtext(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

Generator::Builder Generator::default_builder() {
    return
        [](std::string_view id, const psgen::Values& values) { return psgen::build(id, values); };
}

Generator::Generator(Builder builder)
    : app(texts::title(), texts::tagline(), WIDTH, HEIGHT), builder_(std::move(builder)) {
    app.badge(texts::badge(), theme::GOOD);
    templates = psgen::list_templates();

    QHBoxLayout* columns = ui::row_of(app.body);
    columns->addWidget(build_picker_column(app.body));
    columns->addSpacing(COLUMN_GAP);
    columns->addWidget(build_task_column(app.body), 1);

    select(templates.front());
    app.say(texts::opening());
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
    build_detail_lines();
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

    buttons_ = {generate_button, copy_button, save_button};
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
    fill_detail(t);
    fill_params(t);
    chain_tab_stops();
    show_output(QString());
    // Laid out now, panes first, so that the output box gets its new size
    // before it is given a script, and the loop paints the column once.
    detail->layout()->activate();
    params->layout()->activate();
    detail->parentWidget()->layout()->activate();
}

// The lines of the detail pane, every one anchored left; their texts come
// with each task.
void Generator::build_detail_lines() {
    QVBoxLayout* layout = ui::column_of(detail);
    const auto line = [this, layout](ui::MeasuredLabel* label, std::string_view colour,
                                     const theme::Font& font, const QString& name) {
        layout->addWidget(
            ui::named(ui::painted_label(label, QString(), colour, theme::GROUND, font), name));
        return label;
    };
    heading_ = line(new ui::OneLineLabel(detail), theme::INK, ui::heading_font(12),
                    QStringLiteral("task_heading"));
    layout->addSpacing(4);
    // Cut where the pane ends, with an ellipsis.
    why_ =
        line(new ui::EllipsisLabel(detail), theme::INK_2, theme::FONT, QStringLiteral("task_why"));
    layout->addSpacing(4);
    needs_ = line(new ui::OneLineLabel(detail), theme::INK_3, theme::MONO_S,
                  QStringLiteral("task_needs"));
    // The safety warning must stay readable in a narrow window: it wraps
    // instead of being cut off at the pane's edge. The gap above it is
    // there only while it is.
    warning_gap_ = new QSpacerItem(0, WARNING_GAP, QSizePolicy::Minimum, QSizePolicy::Fixed);
    layout->addItem(warning_gap_);
    warning_ = line(new ui::WrappingLabel(detail), theme::AMBER, theme::FONT_SUB,
                    QStringLiteral("task_warning"));
    warning_->setText(texts::warning());
}

void Generator::fill_detail(const psgen::TemplateSummary& t) {
    heading_->setText(qtext(t.name));
    const QString why = qtext(psgen::why_as_one_line(t.why));
    why_->setText(why);
    // The whole text, where the line is cut, is a hover and a screen reader away.
    why_->setToolTip(why);
    why_->setAccessibleDescription(why);
    needs_->setText(texts::requirement(qtext(t.needs)));
    const bool warning_shown = !ui::folded(warning_);
    if (warning_shown == t.destructive) return;
    warning_gap_->changeSize(0, t.destructive ? WARNING_GAP : 0, QSizePolicy::Minimum,
                             QSizePolicy::Fixed);
    ui::fold(warning_, !t.destructive);
    detail->layout()->invalidate();
}

// The rows of the parameter pane are kept from task to task: the first as
// many as the task has parameters show them, with their examples, and the
// rest are folded away. A row is made only when a task has more parameters
// than any before it.
void Generator::fill_params(const psgen::TemplateSummary& t) {
    while (rows_.size() < t.params.size())
        rows_.push_back(new_field_row());
    fields.clear();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const FieldRow& row = rows_[i];
        const bool used = i < t.params.size();
        if (used) {
            const psgen::TemplateParam& param = t.params[i];
            const QString caption = qtext(param.label);
            row.caption->setText(caption);
            row.input->setAccessibleName(caption); // a screen reader names the input by its caption
            row.input->setObjectName(QStringLiteral("field_") + qtext(param.name));
            row.input->setText(qtext(param.example.value_or(""))); // and forgets its undo steps
            fields[param.name] = row.input;
        }
        ui::fold(row.caption, !used);
        ui::fold(row.input, !used);
    }
}

Generator::FieldRow Generator::new_field_row() {
    QLineEdit* input = ui::field(params, QString(), QString(), FIELD_CHARS);
    QObject::connect(input, &QLineEdit::inputRejected, input,
                     [this] { app.say(texts::too_long_for_a_field(), theme::BAD); });
    // `field` puts the caption right above the input.
    QLayout* layout = params->layout();
    auto* caption = static_cast<QLabel*>(layout->itemAt(layout->indexOf(input) - 1)->widget());
    return {caption, input};
}

// Tab follows the screen: the picker, the current task's fields in
// declaration order, the three buttons, the script, the link. Folded rows
// are left out; they take no focus.
void Generator::chain_tab_stops() {
    std::vector<QWidget*> chain(cards_.begin(), cards_.end());
    for (const psgen::TemplateParam& param : current->params)
        chain.push_back(fields.at(param.name));
    chain.insert(chain.end(), buttons_.begin(), buttons_.end());
    chain.push_back(out);
    chain.push_back(app.link);
    ui::tab_chain(chain);
}

// The message of a refused Generate, in the window's words, with the
// captions of the fields at fault; the first of those fields takes the
// focus, so that the user can fix it.
void Generator::report(const psgen::InputError& error) {
    QStringList labels;
    QLineEdit* first = nullptr;
    for (const std::string& name : error.params()) {
        const auto param = std::find_if(current->params.begin(), current->params.end(),
                                        [&name](const auto& p) { return p.name == name; });
        labels.append(qtext(param == current->params.end() ? name : param->label));
        const auto field = fields.find(name);
        if (!first && field != fields.end()) first = field->second;
    }
    app.say(texts::input_problem(error.problem(), labels), theme::BAD,
            ui::App::Redraw::with_the_window);
    if (first) first->setFocus(Qt::OtherFocusReason);
}

// The box is read-only to the user; it is editable only while its content
// is replaced. Selection with mouse and keys, and so the copy keys, stay on.
void Generator::show_output(const QString& text) {
    out->setReadOnly(false);
    const auto read_only_again = qScopeGuard([this] {
        out->setReadOnly(true);
        out->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    });
    out->setPlainText(text);
    built_ = text;
    built_as_shown_ = out->document()->toRawText();
}

// Every failure ends here in words, memory included; the output box then
// shows what it showed before, or (when showing the new script failed part
// way) nothing, never part of a script.
void Generator::generate() {
    if (!current) return;
    try {
        build_and_show();
    } catch (const psgen::InputError& error) {
        report(error);
    } catch (const std::bad_alloc&) {
        app.say(texts::out_of_memory(), theme::BAD, ui::App::Redraw::with_the_window);
    } catch (const std::exception& error) {
        app.say(texts::could_not_build(QString::fromUtf8(error.what())), theme::BAD,
                ui::App::Redraw::with_the_window);
    } catch (...) {
        app.say(texts::could_not_build(), theme::BAD, ui::App::Redraw::with_the_window);
    }
}

void Generator::build_and_show() {
    psgen::Values values;
    for (const auto& [name, input] : fields)
        values[name] = input->text().toStdString();
    const std::string script = builder_(current->id, values);
    const QString text = qtext(script);
    const auto lines = std::count(script.begin(), script.end(), '\n');
    try {
        show_output(text);
    } catch (...) {
        show_output(QString()); // the box holds no part of a script
        throw;
    }
    // Back in the event loop at once: the message is painted in the same
    // pass as the script.
    app.say(texts::generated(lines), theme::GOOD, ui::App::Redraw::with_the_window);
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
    // The question whether to replace a file is about the one written:
    // "report.txt" typed is written as "report.txt.ps1".
    const QString path =
        ui::save_dialog(qtext(current->id) + QStringLiteral(".ps1"), QStringLiteral("PowerShell"),
                        texts::powershell_files(), [](const QString& chosen) {
                            return qtext(psgen::with_ps1_suffix(chosen.toStdString()));
                        });
    if (path.isEmpty()) return;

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
    ui::install_translation(QLocale::system().name());
    Generator generator;
    return generator.app.run();
}

} // namespace tarnvale::powershell
