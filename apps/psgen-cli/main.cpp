// tarnvale-psgen: the script generator for batch use and automation. It lists
// and describes the templates and builds scripts to standard output or to .ps1
// files; like the window, it never runs a script.

#include "apps/psgen-cli/console.h"
#include "tvbase/core/files.h"
#include "tvbase/core/utf8.h"
#include "tvbase/psgen/psgen.h"
#include "tvbase/version.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace psgen = tvbase::psgen;

constexpr std::string_view USAGE =
    R"(Usage:
  tarnvale-psgen list
  tarnvale-psgen show ID
  tarnvale-psgen build ID [NAME=VALUE ...] [--examples] [-o FILE]
  tarnvale-psgen --help (or -h)
  tarnvale-psgen --version

Writes PowerShell scripts from the built-in templates. It never runs them.
  list      one line per template: id, READS ONLY or CHANGES THINGS, name
  show ID   the template's description, requirements and parameters
  build ID  the script with each NAME=VALUE put in, NAME one of the
            parameters that show ID lists; parameters not given stay
            blank unless --examples fills them with their examples
  -o FILE   save to FILE (".ps1" appended unless it ends so) as UTF-8 with
            a byte-order mark and CR LF line ends, instead of printing

Exit status: 0 done, 1 bad input or file not saved, 2 usage error.
)";

constexpr int EXIT_INPUT_ERROR = 1;
constexpr int EXIT_USAGE_ERROR = 2;

// A command line that does not follow the usage; the message, one line,
// says which argument was wrong.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct BuildRequest {
    std::string id;
    psgen::Values values;
    bool examples = false;
    std::optional<std::string> output;
};

void print(std::FILE* stream, std::string_view text) {
    psgen_cli::write(stream, text);
}

void print_line(std::FILE* stream, std::string_view text) {
    print(stream, text);
    print(stream, "\n");
}

std::string hex_escape(std::string_view prefix, unsigned value, int digits) {
    constexpr std::string_view HEX = "0123456789abcdef";
    std::string escaped(prefix);
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        escaped += HEX[(value >> shift) & 0xF];
    return escaped;
}

// `text` with every control character escaped, C0 and DEL as \x1b, C1 as
// \u009b, and each byte that is not UTF-8 as \xff: a message echoes what it
// was given, and a terminal would act on an escape sequence in it (colours,
// its title, the cursor) instead of showing it.
std::string with_controls_escaped(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        char32_t c = 0;
        const std::size_t length = tvbase::utf8::decode(text, at, c);
        if (length == 0) {
            shown += hex_escape("\\x", static_cast<unsigned char>(text[at]), 2);
            ++at;
            continue;
        }
        if (c < 0x20 || c == 0x7F)
            shown += hex_escape("\\x", static_cast<unsigned>(c), 2);
        else if (c >= 0x80 && c <= 0x9F)
            shown += hex_escape("\\u", static_cast<unsigned>(c), 4);
        else
            shown.append(text.substr(at, length));
        at += length;
    }
    return shown;
}

// One line of a message on standard error.
void print_message(std::string_view line) {
    print_line(stderr, with_controls_escaped(line));
}

// Arguments after the command that it does not take.
void expect_no_more(const std::vector<std::string>& args, std::size_t count) {
    if (args.size() > count) throw UsageError("Unexpected argument: " + args[count]);
}

int list_command(const std::vector<std::string>& args) {
    expect_no_more(args, 1);
    for (const psgen::TemplateSummary& summary : psgen::list_templates()) {
        const std::string_view tag = summary.destructive ? "CHANGES THINGS" : "READS ONLY";
        print_line(stdout, summary.id + "\t" + std::string(tag) + "\t" + summary.name);
    }
    return 0;
}

// The template `id`; an unknown id is bad input, and the message says where
// the ids are listed.
const psgen::Template& template_named(const std::string& id) {
    try {
        return psgen::template_by_id(id);
    } catch (const psgen::InputError& error) {
        throw psgen::InputError(error.problem(), error.params(),
                                std::string(error.what()) +
                                    " (tarnvale-psgen list shows every template)");
    }
}

int show_command(const std::vector<std::string>& args) {
    if (args.size() < 2) throw UsageError("Missing template id after show");
    expect_no_more(args, 2);
    const psgen::Template& entry = template_named(args[1]);
    print_line(stdout, entry.name);
    print_line(stdout, psgen::why_as_one_line(entry.why));
    print_line(stdout, "Requires: " + entry.needs);
    if (entry.params.empty()) {
        print_line(stdout, "Parameters: none");
        return 0;
    }
    print_line(stdout, "Parameters (name, label, example):");
    for (const psgen::TemplateParam& param : entry.params)
        print_line(stdout, param.name + "\t" + param.label + "\t" + param.example.value_or(""));
    return 0;
}

bool is_path_separator(char c) {
#ifdef _WIN32
    if (c == '\\') return true;
#endif
    return c == '/';
}

// The name after -o must name a file: "", "dir/", "." or ".." would become a
// hidden ".ps1" file or a name beside the folder that was meant.
const std::string& checked_output_name(const std::string& name) {
    std::size_t last_part = name.size();
    while (last_part > 0 && !is_path_separator(name[last_part - 1]))
        --last_part;
    const std::string_view file_name = std::string_view(name).substr(last_part);
    if (file_name.empty() || file_name == "." || file_name == "..")
        throw UsageError("-o needs a file name, not a folder: \"" + name + "\"");
#ifdef _WIN32
    // "C:" is the drive's current folder; "name:" would add a stream to "name".
    if (file_name.ends_with(':'))
        throw UsageError("-o needs a file name, not a drive or a name ending in \":\": \"" + name +
                         "\"");
#endif
    return name;
}

BuildRequest parse_build(const std::vector<std::string>& args) {
    BuildRequest request;
    bool have_id = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--examples") {
            request.examples = true;
        } else if (arg == "-o") {
            if (++i == args.size()) throw UsageError("Missing file name after -o");
            request.output = checked_output_name(args[i]);
        } else if (arg.starts_with("-")) {
            throw UsageError("Unknown option: " + arg);
        } else if (!have_id) {
            request.id = arg;
            have_id = true;
        } else {
            const std::size_t equals = arg.find('=');
            if (equals == std::string::npos || equals == 0)
                throw UsageError("Not NAME=VALUE: " + arg);
            const std::string name = arg.substr(0, equals);
            // Which of two values was meant cannot be known.
            if (!request.values.emplace(name, arg.substr(equals + 1)).second)
                throw UsageError("Parameter \"" + name + "\" is given twice");
        }
    }
    if (!have_id) throw UsageError("Missing template id after build");
    return request;
}

bool takes_parameter(const psgen::Template& entry, std::string_view name) {
    return std::any_of(entry.params.begin(), entry.params.end(),
                       [&](const psgen::TemplateParam& param) { return param.name == name; });
}

std::string parameter_names(const psgen::Template& entry) {
    std::string names;
    for (const psgen::TemplateParam& param : entry.params)
        names += (names.empty() ? "" : ", ") + param.name;
    return names;
}

// A misspelt name must not leave its parameter blank without a word: a blank
// search base, for one, widens a script to the whole domain.
void check_names(const psgen::Template& entry, const psgen::Values& values) {
    for (const auto& [name, value] : values) {
        if (takes_parameter(entry, name)) continue;
        const std::string known = entry.params.empty()
                                      ? std::string(", which has no parameters")
                                      : "; its parameters are " + parameter_names(entry);
        throw UsageError("Unknown parameter \"" + name + "\" for " + entry.id + known);
    }
}

// The builder works on UTF-8 and the saved file says it is UTF-8.
void check_utf8(const psgen::Values& values) {
    for (const auto& [name, value] : values)
        if (!tvbase::utf8::is_valid(value))
            throw psgen::InputError(psgen::InputProblem::not_utf8, {name},
                                    "The value of " + name + " is not valid UTF-8 text");
}

void fill_examples(psgen::Values& values, const psgen::Template& entry) {
    values.merge(psgen::examples_of(entry)); // a given value stays
}

// Why a save failed, in the words of the system where it has them.
std::string save_failure(const std::string& path, const std::error_code& reason) {
#ifdef _WIN32
    if (reason == std::errc::device_or_resource_busy)
        return path + " is open in another program; close it there and try again.";
#endif
    const std::filesystem::path folder = tvbase::utf8_path(path).parent_path();
    std::error_code unknown;
    if (reason == std::errc::no_such_file_or_directory && !folder.empty() &&
        !std::filesystem::exists(folder, unknown) && !unknown)
        return "Could not save " + path + ". The folder " + tvbase::path_utf8(folder) +
               " does not exist.";
    return "Could not save " + path + ": " + reason.message();
}

int save(const std::string& script, const std::string& requested_path) {
    const std::string path = psgen::with_ps1_suffix(requested_path);
#ifdef _WIN32
    const std::string file_name = tvbase::path_utf8(tvbase::utf8_path(path).filename());
    if (tvbase::is_windows_device_name(file_name)) {
        print_message(file_name + " is a name Windows reserves for a device; choose another name.");
        return EXIT_INPUT_ERROR;
    }
#endif
    try {
        tvbase::write_file_atomically(tvbase::utf8_path(path), psgen::ps1_file_bytes(script));
    } catch (const std::filesystem::filesystem_error& error) {
        print_message(save_failure(path, error.code()));
        return EXIT_INPUT_ERROR;
    }
    print_message("Saved " + path);
    return 0;
}

// "path (Search under)": on the command line a parameter goes by its name,
// and its label says what it is for.
std::string name_and_label(const psgen::Template& entry, const std::string& name) {
    for (const psgen::TemplateParam& param : entry.params)
        if (param.name == name) return name + " (" + param.label + ")";
    return name;
}

// The builder's refusal in the words of the command line: the parameters by
// name, each with its label.
psgen::InputError in_command_line_words(const psgen::Template& entry,
                                        const psgen::InputError& error) {
    std::string message(psgen::message_opening(error.problem()));
    for (std::size_t i = 0; i < error.params().size(); ++i)
        message += (i == 0 ? "" : ", ") + name_and_label(entry, error.params()[i]);
    return {error.problem(), error.params(), message};
}

std::string build_script(const psgen::Template& entry, const psgen::Values& values) {
    try {
        return psgen::build(entry, values);
    } catch (const psgen::InputError& error) {
        throw in_command_line_words(entry, error);
    }
}

int build_command(const std::vector<std::string>& args) {
    BuildRequest request = parse_build(args);
    const psgen::Template& entry = template_named(request.id);
    check_names(entry, request.values);
    check_utf8(request.values);
    if (request.examples) fill_examples(request.values, entry);
    const std::string script = build_script(entry, request.values);
    if (request.output) return save(script, *request.output);
    print(stdout, script);
    return 0;
}

int run(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            print(stdout, USAGE);
            return 0;
        }
        if (arg == "--version") {
            print_line(stdout, "tarnvale-psgen " + std::string(tvbase::VERSION));
            return 0;
        }
    }
    try {
        if (args.empty()) throw UsageError("No command given");
        if (args[0] == "list") return list_command(args);
        if (args[0] == "show") return show_command(args);
        if (args[0] == "build") return build_command(args);
        throw UsageError("Unknown command: " + args[0]);
    } catch (const UsageError& error) {
        print_message(error.what());
        print(stderr, USAGE);
        return EXIT_USAGE_ERROR;
    } catch (const psgen::InputError& error) {
        print_message(error.what());
        return EXIT_INPUT_ERROR;
    }
}

// A full disk or a closed pipe must not pass for a printed script.
int checked_stdout(int status) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        print_message("Could not write to standard output");
        return status == 0 ? EXIT_INPUT_ERROR : status;
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    psgen_cli::prepare_streams();
    tvbase::remove_temporary_file_on_interrupt();
    try {
        return checked_stdout(run(psgen_cli::arguments(argc, argv)));
    } catch (const std::bad_alloc&) {
        print_message("tarnvale-psgen: not enough memory to build the script");
        return EXIT_INPUT_ERROR;
    } catch (const std::exception& error) {
        print_message(std::string("tarnvale-psgen: ") + error.what());
        return EXIT_INPUT_ERROR;
    }
}
