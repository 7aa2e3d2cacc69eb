// tarnvale-psgen: the script generator for batch use and automation. It lists
// and describes the templates and builds scripts to standard output or to .ps1
// files; like the window, it never runs a script.

#include "tvbase/files.h"
#include "tvbase/psgen/psgen.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

namespace psgen = tvbase::psgen;

constexpr std::string_view USAGE =
    R"(Usage:
  tarnvale-psgen list
  tarnvale-psgen show ID
  tarnvale-psgen build ID [NAME=VALUE ...] [--examples] [-o FILE]
  tarnvale-psgen --help

Writes PowerShell scripts from the built-in templates. It never runs them.
  list      one line per template: id, READS ONLY or CHANGES THINGS, name
  show ID   the template's description, requirements and parameters
  build ID  the script with each NAME=VALUE put in; parameters not given
            stay blank unless --examples fills them with their examples
  -o FILE   save to FILE (".ps1" appended unless it ends so) as UTF-8 with
            a byte-order mark and CR LF line ends, instead of printing

Exit status: 0 done, 1 bad input or file not saved, 2 usage error.
)";

constexpr int EXIT_INPUT_ERROR = 1;
constexpr int EXIT_USAGE_ERROR = 2;

class UsageError : public std::runtime_error {
  public:
    UsageError() : std::runtime_error("usage") {}
};

struct BuildRequest {
    std::string id;
    psgen::Values values;
    bool examples = false;
    std::optional<std::string> output;
};

void print(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

void print_line(std::FILE* stream, std::string_view text) {
    print(stream, text);
    print(stream, "\n");
}

int list_command(const std::vector<std::string>& args) {
    if (args.size() != 1) throw UsageError();
    for (const psgen::TemplateSummary& summary : psgen::list_templates()) {
        const std::string_view tag = summary.destructive ? "CHANGES THINGS" : "READS ONLY";
        print_line(stdout, summary.id + "\t" + std::string(tag) + "\t" + summary.name);
    }
    return 0;
}

int show_command(const std::vector<std::string>& args) {
    if (args.size() != 2) throw UsageError();
    const psgen::Template& entry = psgen::template_by_id(args[1]);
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

BuildRequest parse_build(const std::vector<std::string>& args) {
    BuildRequest request;
    bool have_id = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--examples") {
            request.examples = true;
        } else if (arg == "-o") {
            if (++i == args.size()) throw UsageError();
            request.output = args[i];
        } else if (arg.starts_with("-")) {
            throw UsageError();
        } else if (!have_id) {
            request.id = arg;
            have_id = true;
        } else {
            const std::size_t equals = arg.find('=');
            if (equals == std::string::npos) throw UsageError();
            request.values[arg.substr(0, equals)] = arg.substr(equals + 1);
        }
    }
    if (!have_id) throw UsageError();
    return request;
}

void fill_examples(psgen::Values& values, std::string_view id) {
    const auto found = psgen::BY_ID.find(id);
    if (found == psgen::BY_ID.end()) return;          // build reports the unknown id
    values.merge(psgen::examples_of(*found->second)); // a given value stays
}

int save(const std::string& script, const std::string& requested_path) {
    const std::string path = psgen::with_ps1_suffix(requested_path);
    try {
        tvbase::write_file_atomically(tvbase::utf8_path(path), psgen::ps1_file_bytes(script));
    } catch (const std::filesystem::filesystem_error& error) {
        print_line(stderr, "Could not save " + path + ": " + error.code().message());
        return EXIT_INPUT_ERROR;
    }
    print_line(stderr, "Saved " + path);
    return 0;
}

int build_command(const std::vector<std::string>& args) {
    BuildRequest request = parse_build(args);
    if (request.examples) fill_examples(request.values, request.id);
    const std::string script = psgen::build(request.id, request.values);
    if (request.output) return save(script, *request.output);
    print(stdout, script);
    return 0;
}

int run(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg == "--help") {
            print(stdout, USAGE);
            return 0;
        }
    }
    try {
        if (args.empty()) throw UsageError();
        if (args[0] == "list") return list_command(args);
        if (args[0] == "show") return show_command(args);
        if (args[0] == "build") return build_command(args);
        throw UsageError();
    } catch (const UsageError&) {
        print(stderr, USAGE);
        return EXIT_USAGE_ERROR;
    } catch (const psgen::InputError& error) {
        print_line(stderr, error.what());
        return EXIT_INPUT_ERROR;
    }
}

// A full disk or a closed pipe must not pass for a printed script.
int checked_stdout(int status) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        print_line(stderr, "Could not write to standard output");
        return status == 0 ? EXIT_INPUT_ERROR : status;
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // The manifest makes argv UTF-8; binary mode keeps every LF a bare LF.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    try {
        return checked_stdout(run(std::vector<std::string>(argv + 1, argv + argc)));
    } catch (const std::exception& error) {
        print_line(stderr, std::string("tarnvale-psgen: ") + error.what());
        return EXIT_INPUT_ERROR;
    }
}
