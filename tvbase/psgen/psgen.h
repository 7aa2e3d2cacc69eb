#pragma once

// Script generation: the task template records, the catalogue and the builder.
// Standard library only: no widgets, no files, no clipboard. Text is UTF-8.

#include <cstddef>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tvbase::psgen {

// How a parameter's value stands in its template's body, and so what it may
// hold and how it is inserted.
enum class Slot {
    quoted_text,  // `= "<<name>>"`: any text, inserted as the string's literal text
    whole_number, // anywhere else, such as `= <<name>>`: a count from 1 to MAX_COUNT
};

struct TemplateParam {
    std::string name;
    std::string label;
    std::optional<std::string> example; // a missing one reads as empty text
    // Where its marker stands in the body, found once by with_slots; a record
    // made without it takes only a count, which can change nothing.
    Slot slot = Slot::whole_number;
};

struct Template {
    std::string id;
    std::string name;
    std::string why; // two lines: first, "\n    ", second
    std::string needs;
    bool destructive;
    std::vector<TemplateParam> params;
    std::string body;
};

struct TemplateSummary {
    std::string id;
    std::string name;
    std::string why;
    std::string needs;
    bool destructive;
    std::vector<TemplateParam> params;
};

// What was wrong with the input that `build` refused, most pressing first:
// a caller reports the first kind it finds.
enum class InputProblem {
    no_such_template,  // the id names no template of the catalogue
    not_utf8,          // a value is not well-formed UTF-8 text
    blank,             // a required value is empty once trimmed
    not_whole_number,  // a count is not a whole number from 1 to MAX_COUNT
    hidden_characters, // a text holds a line break, control or invisible format character
    too_long,          // a value is longer than MAX_VALUE_LENGTH
};

// The longest value a field takes, in UTF-16 code units: the longest Windows path.
inline constexpr std::size_t MAX_VALUE_LENGTH = 32767;
// The largest count (days, hours, top) a script takes; the smallest is 1.
inline constexpr unsigned MAX_COUNT = 99999;

// Bad input. `what()` is the English message for the status line and the
// command line; `problem()` and `params()` say what went wrong and where, so
// that a window can find the fields and say it in its own words.
class InputError : public std::runtime_error {
  public:
    InputError(InputProblem problem, std::vector<std::string> params, const std::string& message)
        : std::runtime_error(message), problem_(problem), params_(std::move(params)) {}

    InputProblem problem() const { return problem_; }
    // The names of the parameters at fault, in declaration order; for
    // no_such_template, the id that was asked for.
    const std::vector<std::string>& params() const { return params_; }

  private:
    InputProblem problem_;
    std::vector<std::string> params_;
};

// The opening of each problem's message: "No such template: " before the id,
// "Fill in: ", "Enter a whole number from 1 to 99999: " and the others before
// the labels (or, on a command line, the parameters) at fault, joined by ", ".
std::string_view message_opening(InputProblem problem);

using Values = std::map<std::string, std::string, std::less<>>;

// The opening comment block; its fields are filled by build.
extern const std::string_view HEADER;
extern const std::string_view SAFETY_CHANGES;
extern const std::string_view SAFETY_READS;

// Initialised at start-up: read them from functions, not from other static
// initializers.
extern const std::vector<Template> TEMPLATES;
extern const std::map<std::string, const Template*, std::less<>> BY_ID; // built once

std::vector<TemplateSummary> list_templates();

// The catalogue entry `template_id` (exact match); throws InputError
// ("No such template: ...").
const Template& template_by_id(std::string_view template_id);

// Each parameter of `entry` with its example; a missing example is empty text.
Values examples_of(const Template& entry);

// The complete script of `template_id` with `values` in place; throws
// InputError ("No such template: ...", "Not valid UTF-8 text: ...",
// "Fill in: ...", "Enter a whole number from 1 to 99999: ...",
// "Remove the line breaks and hidden characters from: ..." or
// "Too long for one field (at most 32,767 characters): ...").
std::string build(std::string_view template_id, const Values& values = {});

// The same for a template record, which need not be in the catalogue; its
// parameters' slots are taken as they stand (see with_slots).
std::string build(const Template& entry, const Values& values);

// quoted_text when the marker of `param` occurs in the body of `entry` and
// every occurrence stands as `= "<<name>>"`; whole_number otherwise, so that
// a marker moved anywhere else takes nothing that could change the script.
Slot slot_of(const Template& entry, const TemplateParam& param);

// The record, or records, with each parameter's slot found in its body.
Template with_slots(Template entry);
std::vector<Template> with_slots(std::vector<Template> entries);

// UTF-8 `text` as the literal text of a PowerShell double-quoted string, in
// ASCII only: a backtick before each backtick, `$` and `"`, and each
// character outside ASCII as `$([char]0x00F6)` (beyond U+FFFF, its two
// surrogates so), so that whatever code page reads the script, the string
// ends where it should and holds what was typed.
std::string quoted_text(std::string_view text);

// True when `text` holds a character that a reader of the script cannot see
// or that breaks its line: a control character other than tab (line feed and
// carriage return included), U+2028, U+2029, a format character (general
// category Cf: bidirectional controls, zero-width characters and the like),
// any other default-ignorable code point (fillers, variation selectors), a
// noncharacter or U+2800, the braille blank. Malformed UTF-8 counts as hidden.
bool holds_hidden_characters(std::string_view text);

// The length of UTF-8 `text` in UTF-16 code units, as a text field counts it.
std::size_t utf16_length(std::string_view text);

// `text` without the white space the builder trims from values, at both ends.
std::string_view trim_space(std::string_view text);

// `why` as one line: each line feed followed by four spaces becomes one space.
std::string why_as_one_line(std::string_view why);

// The bytes of a saved .ps1 file: byte-order mark, trimmed script, CR LF.
std::string ps1_file_bytes(std::string_view script);

// `path` with ".ps1" appended unless it already ends so (any letter case).
std::string with_ps1_suffix(std::string path);

} // namespace tvbase::psgen
