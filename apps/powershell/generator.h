#pragma once

// The generator window: a task picker on the left; on the right the selected
// task's details, its input fields, the Generate / Copy / Save actions and the
// read-only output box that shows the last script.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "tvbase/psgen/psgen.h"
#include "tvbase/ui/ui.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpacerItem;
class QWidget;

namespace tarnvale::powershell {

class TaskCard;

class Generator {
  public:
    // Builds the script of a template id with the values.
    using Builder = std::function<std::string(std::string_view, const tvbase::psgen::Values&)>;

    // `builder` is psgen::build unless a test gives one that fails, to see how
    // the window reports a failure.
    explicit Generator(Builder builder = default_builder());
    static Builder default_builder();
    Generator(const Generator&) = delete;
    Generator& operator=(const Generator&) = delete;

    tvbase::ui::App app;
    std::vector<tvbase::psgen::TemplateSummary> templates; // catalogue order
    std::optional<tvbase::psgen::TemplateSummary> current;
    std::map<std::string, QLineEdit*, std::less<>> fields; // parameter name -> input
    QFrame* detail = nullptr;                              // heading, description, ...
    QFrame* params = nullptr;                              // the captioned inputs
    QPlainTextEdit* out = nullptr;                         // the script, read-only

    // Makes `t` the current task: refills the detail and parameter panes
    // from it, each field with its example, and empties the output box. The
    // status line is left as it was.
    void select(const tvbase::psgen::TemplateSummary& t);

    void generate();
    void copy();
    void save();

    // Builds the picker card of `t` and adds it to `parent`'s layout.
    QFrame* _template_button(QWidget* parent, const tvbase::psgen::TemplateSummary& t);
    // The script the output box shows, exactly as built, without surrounding
    // white space; empty when nothing has been generated for the current task.
    QString _script() const;

  private:
    QWidget* build_picker_column(QWidget* parent);
    QWidget* build_task_column(QWidget* parent);
    QWidget* build_button_row(QWidget* parent);
    struct FieldRow {
        QLabel* caption;
        QLineEdit* input;
    };
    void build_detail_lines();
    void fill_detail(const tvbase::psgen::TemplateSummary& t);
    void fill_params(const tvbase::psgen::TemplateSummary& t);
    FieldRow new_field_row();
    void show_output(const QString& text);
    void chain_tab_stops();
    void build_and_show();
    void report(const tvbase::psgen::InputError& error);

    Builder builder_;
    std::vector<TaskCard*> cards_;  // the picker's cards, in catalogue order
    std::vector<QWidget*> buttons_; // Generate, Copy, Save, left to right

    // The detail pane's lines and the parameter pane's rows, refilled at
    // every selection; the first rows show the current task's fields.
    QLabel* heading_ = nullptr;
    QLabel* why_ = nullptr;
    QLabel* needs_ = nullptr;
    QSpacerItem* warning_gap_ = nullptr;
    QLabel* warning_ = nullptr;
    std::vector<FieldRow> rows_;

    // The script as built, and the box's own form of it: where a value holds
    // a no-break space, a line or paragraph separator or a lone carriage
    // return, the box's plain text differs from the script. _script() takes
    // the script while the box still holds exactly what was shown.
    QString built_;
    QString built_as_shown_;
};

// The program: one generator window, until the user closes it.
int _entry_powershell();

} // namespace tarnvale::powershell
