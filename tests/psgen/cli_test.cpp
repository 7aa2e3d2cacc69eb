// tarnvale-psgen through its real executable: exit codes, the bytes on
// standard output and in saved files, and the messages on standard error.

#include "fixture.h"
#include "tests/shared/catalogue_manifest.h"
#include "tests/shared/file_size_cap.h"

#include "tvbase/psgen/psgen.h"
#include "tvbase/version.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using psgen_test::fixture;
using psgen_test::read_bytes;
using psgen_test::utf8_path;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string utf8_text(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

#ifdef _WIN32

unsigned long process_id() {
    return GetCurrentProcessId();
}

// Quotes one argument so that the command line splits back into it exactly,
// both for CommandLineToArgvW and for the C runtime's argv.
std::wstring quoted(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes double only before a quote, which is escaped itself.
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        out += c;
        backslashes = 0;
    }
    out.append(2 * backslashes, L'\\');
    return out + L"\"";
}

HANDLE inheritable_file(const std::string& path) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(utf8_path(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Starts the program through CreateProcessW with a UTF-16 command line, as a
// PowerShell or cmd prompt does; returns its exit status, or -1.
int spawn(const std::vector<std::string>& args, const std::string& stdout_path,
          const std::string& stderr_path) {
    const std::wstring program = utf8_path(TV_PSGEN_CLI).wstring();
    std::wstring command_line = quoted(program);
    for (const std::string& arg : args)
        command_line += L" " + quoted(utf8_path(arg).wstring());
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = inheritable_file(stdout_path);
    startup.hStdError = inheritable_file(stderr_path);
    PROCESS_INFORMATION process{};
    const bool started = CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr,
                                        TRUE, 0, nullptr, nullptr, &startup, &process);
    CloseHandle(startup.hStdOutput);
    CloseHandle(startup.hStdError);
    if (!started) return -1;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}

#else

unsigned long process_id() {
    return static_cast<unsigned long>(::getpid());
}

// Starts the program through posix_spawn; returns its exit status, or -1.
int spawn(const std::vector<std::string>& args, const std::string& stdout_path,
          const std::string& stderr_path) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::vector<std::string> words = {TV_PSGEN_CLI};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, TV_PSGEN_CLI, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int wait_status = 0;
    waitpid(child, &wait_status, 0);
    return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
}

#endif

// A fresh directory per test, removed afterwards.
class Cli : public testing::Test {
  protected:
    void SetUp() override {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("tarnvale-psgen-test-" + std::to_string(process_id()) + "-" + test->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The path of `name` in the test's directory, as UTF-8 text.
    std::string path(const std::string& name) const { return utf8_text(dir_ / utf8_path(name)); }

    // Runs the command with `args`; standard output goes to `stdout_path`.
    Outcome run(const std::vector<std::string>& args, std::string stdout_path = {}) const {
        if (stdout_path.empty()) stdout_path = path("stdout");
        const std::string stderr_path = path("stderr");
        Outcome outcome;
        outcome.status = spawn(args, stdout_path, stderr_path);
        if (outcome.status == -1) return outcome;
        if (stdout_path == path("stdout")) outcome.out = read_bytes(stdout_path);
        outcome.err = read_bytes(stderr_path);
        return outcome;
    }

#ifndef _WIN32
    // Stops a save part-way and sends `interrupt`; sets cannot_trace_ where
    // the system lets no process trace its child.
    void interrupt_a_save(int interrupt);
    bool cannot_trace_ = false;
#endif

    fs::path dir_;
};

// Paths in these tests are UTF-8 text, as the command takes them.
bool exists(const std::string& path) {
    return fs::exists(utf8_path(path));
}

void write_text(const std::string& file, const std::string& text) {
    std::ofstream(utf8_path(file), std::ios::binary) << text;
}

TEST_F(Cli, VersionPrintsTheNameAndTheProjectVersion) {
    const Outcome o = run({"--version"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, "tarnvale-psgen " + std::string(tvbase::VERSION) + "\n");
    EXPECT_EQ(o.err, "");
}

TEST_F(Cli, HelpPrintsTheUsageOnStandardOutput) {
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"--help"}, {"build", "--help"}, {"-h"}}) {
        const Outcome o = run(args);
        EXPECT_EQ(o.status, 0);
        EXPECT_TRUE(o.out.starts_with("Usage:\n  tarnvale-psgen list\n")) << o.out;
        EXPECT_NE(o.out.find("tarnvale-psgen build ID [NAME=VALUE ...] [--examples] [-o FILE]\n"),
                  std::string::npos);
        EXPECT_EQ(o.err, "");
    }
}

// A usage error names the wrong argument on one line, then shows the usage.
TEST_F(Cli, UsageErrorsSayWhatIsWrongAndExitWithTwo) {
    const struct {
        std::vector<std::string> args;
        std::string first_line;
    } cases[] = {
        {{}, "No command given"},
        {{"frobnicate"}, "Unknown command: frobnicate"},
        {{"list", "extra"}, "Unexpected argument: extra"},
        {{"show"}, "Missing template id after show"},
        {{"show", "large-mailboxes", "extra"}, "Unexpected argument: extra"},
        {{"build"}, "Missing template id after build"},
        {{"build", "--examples"}, "Missing template id after build"},
        {{"build", "large-mailboxes", "top"}, "Not NAME=VALUE: top"},
        {{"build", "large-mailboxes", "=50"}, "Not NAME=VALUE: =50"},
        {{"build", "large-mailboxes", "--top=50"}, "Unknown option: --top=50"},
        {{"build", "large-mailboxes", "top=50", "-o"}, "Missing file name after -o"},
        {{"--examples"}, "Unknown command: --examples"},
        {{"build", "large-mailboxes", "top=5", "top=6"}, R"(Parameter "top" is given twice)"},
        {{"build", "large-mailboxes", "top=5", "top=5"}, R"(Parameter "top" is given twice)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const Outcome o = run(c.args);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.out, "");
        EXPECT_TRUE(o.err.starts_with(c.first_line + "\nUsage:\n")) << o.err;
    }
}

// A misspelt name used to be dropped, leaving its parameter blank: for the
// search base that meant the whole domain.
TEST_F(Cli, AnUnknownParameterIsAUsageErrorThatListsTheParameters) {
    const struct {
        std::vector<std::string> args;
        std::string first_line;
    } cases[] = {
        {{"build", "disable-inactive-users", "days=90", "OU=OU=Staff,DC=example,DC=com"},
         R"(Unknown parameter "OU" for disable-inactive-users; its parameters are days, ou)"},
        {{"build", "disable-inactive-users", "--examples", "other=x"},
         R"(Unknown parameter "other" for disable-inactive-users; its parameters are days, ou)"},
        {{"build", "remove-from-all-groups", "user=j.smith", "paht=C:\\e.csv", "-o", path("x")},
         R"(Unknown parameter "paht" for remove-from-all-groups; its parameters are user, path)"},
        {{"build", "empty-groups", "top=5"},
         R"(Unknown parameter "top" for empty-groups, which has no parameters)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const Outcome o = run(c.args);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.out, "");
        EXPECT_TRUE(o.err.starts_with(c.first_line + "\nUsage:\n")) << o.err;
    }
    EXPECT_FALSE(exists(path("x.ps1")));
    // The template is looked up first: an unknown id is bad input, not usage.
    const Outcome unknown_id = run({"build", "no-such-task", "x=1"});
    EXPECT_EQ(unknown_id.status, 1);
    EXPECT_EQ(unknown_id.err,
              "No such template: no-such-task (tarnvale-psgen list shows every template)\n");
}

// Each of these would have become a hidden ".ps1" file or a file beside the
// folder that was meant.
TEST_F(Cli, TheOutputMustNameAFile) {
    fs::create_directory(utf8_path(path("reports")));
    for (const std::string& name :
         {std::string(), path("reports/"), path("reports") + "//", path("reports/."),
          path("reports/.."), std::string("."), std::string("..")}) {
        SCOPED_TRACE(name);
        const Outcome o = run({"build", "large-mailboxes", "--examples", "-o", name});
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.out, "");
        EXPECT_TRUE(
            o.err.starts_with("-o needs a file name, not a folder: \"" + name + "\"\nUsage:\n"))
            << o.err;
    }
    EXPECT_TRUE(fs::is_empty(utf8_path(path("reports"))));
    EXPECT_FALSE(exists(path("reports..ps1")));
    EXPECT_FALSE(fs::exists(".ps1"));
    EXPECT_FALSE(fs::exists("..ps1"));

    // A name that merely starts with a dot is a file name.
    const Outcome dotted = run({"build", "large-mailboxes", "--examples", "-o", path(".hidden")});
    EXPECT_EQ(dotted.status, 0);
    EXPECT_TRUE(exists(path(".hidden.ps1")));
}

#ifdef _WIN32

// "C:" names the drive's current folder and "name:" a stream of "name", so
// neither would be the file that was meant.
TEST_F(Cli, ADriveOrANameEndingInAColonIsAUsageError) {
    for (const std::string& name : {std::string("C:"), std::string("z:"), path("report:")}) {
        SCOPED_TRACE(name);
        const Outcome o = run({"build", "large-mailboxes", "--examples", "-o", name});
        EXPECT_EQ(o.status, 2);
        EXPECT_TRUE(
            o.err.starts_with("-o needs a file name, not a drive or a name ending in \":\": \"" +
                              name + "\"\nUsage:\n"))
            << o.err;
    }
    EXPECT_FALSE(exists(path("report")));
}

TEST_F(Cli, ADeviceNameIsRefusedInWords) {
    const struct {
        std::string name;
        std::string file_name; // as saved, ".ps1" appended
    } cases[] = {{"CON", "CON.ps1"},   {"NUL", "NUL.ps1"},           {"aux.ps1", "aux.ps1"},
                 {"COM1", "COM1.ps1"}, {"lpt1.txt", "lpt1.txt.ps1"}, {path("prn"), "prn.ps1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = run({"build", "large-mailboxes", "--examples", "-o", c.name});
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err,
                  c.file_name + " is a name Windows reserves for a device; choose another name.\n");
    }
    EXPECT_FALSE(exists(path("prn.ps1")));
}

TEST_F(Cli, AFileOpenInAnotherProgramIsNamedAsSuch) {
    write_text(path("open.ps1"), "kept");
    // Open as an editor that shares nothing would hold it.
    const HANDLE held = CreateFileW(utf8_path(path("open.ps1")).c_str(), GENERIC_READ, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const Outcome o = run({"build", "large-mailboxes", "--examples", "-o", path("open")});
    CloseHandle(held);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err,
              path("open.ps1") + " is open in another program; close it there and try again.\n");
    EXPECT_EQ(read_bytes(path("open.ps1")), "kept");
}

#endif

TEST_F(Cli, AValueThatIsNotUtf8IsBadInput) {
#ifdef _WIN32
    GTEST_SKIP() << "a Windows command line is UTF-16 and always reaches the program as UTF-8";
#endif
    for (const std::string& value : {std::string("\xFF"), std::string("Gr\xC3"),
                                     std::string("\xC0\xA2"), std::string("\xED\xA0\x80")}) {
        SCOPED_TRACE(testing::PrintToString(value));
        const Outcome o =
            run({"build", "force-password-change", "group=" + value, "-o", path("x")});
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, "The value of group is not valid UTF-8 text\n");
    }
    EXPECT_FALSE(exists(path("x.ps1")));
}

TEST_F(Cli, InputErrorsPrintTheBuildersMessageAlone) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"build", "no-such-task"},
         "No such template: no-such-task (tarnvale-psgen list shows every template)\n"},
        {{"show", "Large-Mailboxes"},
         "No such template: Large-Mailboxes (tarnvale-psgen list shows every template)\n"},
        {{"build", "disable-inactive-users"}, "Fill in: days (Inactive for at least (days))\n"},
        {{"build", "disable-inactive-users", "days=", "--examples"},
         "Fill in: days (Inactive for at least (days))\n"},
        {{"build", "remove-from-all-groups", "user= ", "path=\u00A0"},
         "Fill in: user (Username (sAMAccountName)), path (Evidence CSV)\n"},
        {{"build", "find-files", "-o", path("never-written")},
         "Fill in: path (Search under), ext (Extensions, comma separated)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const Outcome o = run(c.args);
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, c.message);
    }
    EXPECT_FALSE(exists(path("never-written.ps1")));
}

TEST_F(Cli, ListPrintsIdTagAndNameInCatalogueOrder) {
    const Outcome o = run({"list"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_TRUE(
        o.out.starts_with("disable-inactive-users\tCHANGES THINGS\tDisable inactive AD users\n"
                          "export-group-membership\tREADS ONLY\tExport every group membership\n"))
        << o.out;
    std::string expected;
    for (const shared_test::ManifestEntry& t : shared_test::manifest())
        expected +=
            t.id + (t.destructive ? "\tCHANGES THINGS\t" : "\tREADS ONLY\t") + t.name + "\n";
    EXPECT_EQ(o.out, expected);
}

TEST_F(Cli, ShowPrintsTheDetailsAndParameters) {
    const Outcome o = run({"show", "disable-inactive-users"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out, "Disable inactive AD users\n"
                     "Finds accounts that have not signed in for a given number of days and "
                     "disables them. Dormant accounts are the ones nobody notices being used.\n"
                     "Requires: ActiveDirectory module, rights to disable users\n"
                     "Parameters (name, label, example):\n"
                     "days\tInactive for at least (days)\t90\n"
                     "ou\tSearch under OU (blank for whole domain)\tOU=Staff,DC=example,DC=com\n");

    const Outcome none = run({"show", "empty-groups"});
    EXPECT_EQ(none.status, 0);
    EXPECT_TRUE(none.out.ends_with("\nRequires: ActiveDirectory module (read only)\n"
                                   "Parameters: none\n"))
        << none.out;
}

TEST_F(Cli, BuildWritesTheScriptAsBuiltToStandardOutput) {
    const std::vector<std::vector<std::string>> same_script = {
        {"build", "disable-inactive-users", "--examples"},
        {"build", "disable-inactive-users", "days=90", "ou=OU=Staff,DC=example,DC=com"},
        {"build", "--examples", "disable-inactive-users", "days=90"},
        {"build", "disable-inactive-users", "days= 90 ", "--examples"},
    };
    for (const auto& args : same_script) {
        SCOPED_TRACE(testing::PrintToString(args));
        const Outcome o = run(args);
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.err, "");
        EXPECT_EQ(o.out, fixture("disable-inactive-users.txt"));
    }
    const Outcome blank_ou = run({"build", "disable-inactive-users", "days=90"});
    EXPECT_NE(blank_ou.out.find("\n$SearchBase = \"\"\n"), std::string::npos);
}

// What the command was given comes back in its messages with every control
// character escaped, so that no escape sequence reaches the terminal.
TEST_F(Cli, MessagesShowControlCharactersEscaped) {
    struct Case {
        std::vector<std::string> args;
        std::string first_line;
    };
    std::vector<Case> cases = {
        {{"build", "no\x1B[31mred\x1B]0;title\a"},
         "No such template: no\\x1b[31mred\\x1b]0;title\\x07 (tarnvale-psgen list shows every "
         "template)"},
        {{"frob\r\x7F"}, "Unknown command: frob\\x0d\\x7f"},
        {{"build", "large-mailboxes", "\tx\u009By"}, "Not NAME=VALUE: \\x09x\\u009by"},
        {{"show", "caf\u00E9\u2014"},
         "No such template: caf\u00E9\u2014 (tarnvale-psgen list shows every template)"},
    };
#ifndef _WIN32
    // Bytes that are not UTF-8 reach a program only where arguments are bytes.
    cases.push_back({{"build", "large-mailboxes", "--x\xFF\x9B"}, "Unknown option: --x\\xff\\x9b"});
#endif
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first_line);
        const Outcome o = run(c.args);
        EXPECT_NE(o.status, 0);
        EXPECT_EQ(o.err.substr(0, o.err.find('\n')), c.first_line);
        EXPECT_EQ(std::count_if(o.err.begin(), o.err.end(),
                                [](char ch) {
                                    const auto byte = static_cast<unsigned char>(ch);
                                    return (byte < 0x20 && ch != '\n') || byte == 0x7F;
                                }),
                  0);
    }
}

TEST_F(Cli, NonAsciiValuesSurvive) {
    const std::string value = "Финансы — Grüße 😀 \"x\"";
    const Outcome o = run({"build", "force-password-change", "group=" + value});
    EXPECT_EQ(o.status, 0);
    // As typed on the comment line, in its ASCII form in the code.
    EXPECT_NE(o.out.find("\n# Apply to members of group: \"" + value + "\"\n$Group = \"" +
                         tvbase::psgen::quoted_text(value) + "\"\n"),
              std::string::npos);
}

std::string repeated(std::string_view text, std::size_t times) {
    std::string all;
    all.reserve(text.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        all += text;
    return all;
}

TEST_F(Cli, ValuesAreCheckedAndEscapedAsInTheWindow) {
    const Outcome saved =
        run({"build", "force-password-change", R"(group=Finance "EU" $Team)", "-o", path("g")});
    EXPECT_EQ(saved.status, 0);
    EXPECT_NE(read_bytes(path("g.ps1")).find("\r\n$Group = \"Finance `\"EU`\" `$Team\"\r\n"),
              std::string::npos);

    const struct {
        std::vector<std::string> args;
        const char* message;
    } refused[] = {
        {{"stale-computers", "days=180; Remove-ADUser bob"},
         "Enter a whole number from 1 to 99999: days (No contact for (days))"},
        {{"stale-computers", "days=0"},
         "Enter a whole number from 1 to 99999: days (No contact for (days))"},
        {{"failed-logons", "hours=" + std::string(400, '9')},
         "Enter a whole number from 1 to 99999: hours (Look back (hours))"},
        {{"force-password-change", "group=Finance\nRemove-ADUser bob"},
         "Remove the line breaks and hidden characters from: group (Apply to members of group)"},
        {{"force-password-change", "group=Fin\u202Eecna"},
         "Remove the line breaks and hidden characters from: group (Apply to members of group)"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args{"build"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome o = run(args);
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, std::string(c.message) + "\n");
    }
}

// Markers in a value are never replaced, and a value has a length limit, so a
// few arguments cannot make a script of gigabytes. A Windows command line
// holds at most 32,767 characters in all, so there such values cannot even be
// given.
TEST_F(Cli, LongValuesAreBoundedAndMarkersInThemStayAsTyped) {
#ifdef _WIN32
    GTEST_SKIP() << "a Windows command line cannot hold values this long";
#endif
    const Outcome too_long =
        run({"build", "remove-from-all-groups", "user=" + repeated("<<path>>", 4096),
             "path=" + std::string(1000, 'p')});
    EXPECT_EQ(too_long.status, 1);
    EXPECT_EQ(too_long.out, "");
    EXPECT_EQ(
        too_long.err,
        "Too long for one field (at most 32,767 characters): user (Username (sAMAccountName))\n");

    const std::string markers = repeated("<<path>>", 4000);
    const std::string path(32767, 'p');
    const Outcome built =
        run({"build", "remove-from-all-groups", "user=" + markers, "path=" + path});
    EXPECT_EQ(built.status, 0);
    EXPECT_NE(built.out.find("$User = \"" + markers + "\"\n$Out  = \"" + path + "\"\n"),
              std::string::npos);
    EXPECT_LT(built.out.size(), markers.size() + path.size() + 2000);
}

TEST_F(Cli, SaveWritesTheEncodedFileAndReportsThePath) {
    const struct {
        const char* given;
        const char* written;
    } cases[] = {
        {"report", "report.ps1"},
        {"REPORT.PS1", "REPORT.PS1"},
        {"report.txt", "report.txt.ps1"},
        {"Grüße", "Grüße.ps1"},
        {"報告 Überprüfung", "報告 Überprüfung.ps1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        const Outcome o = run({"build", "large-mailboxes", "--examples", "-o", path(c.given)});
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, "Saved " + path(c.written) + "\n");
        EXPECT_EQ(read_bytes(path(c.written)), fixture("large-mailboxes.ps1"));
        EXPECT_FALSE(exists(path(c.written) + ".tmp"));
    }
    EXPECT_FALSE(exists(path("report.txt")));
}

TEST_F(Cli, NonAsciiPathsSurviveAsValuesAndAsFileNames) {
    const std::string folder = path("Überprüfung");
    fs::create_directory(utf8_path(folder));
    const std::string value = "C:\\Überprüfung\\報告 😀";
    const Outcome o =
        run({"build", "export-group-membership", "path=" + value, "-o", folder + "/報告"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "Saved " + folder + "/報告.ps1\n");
    EXPECT_NE(read_bytes(folder + "/報告.ps1")
                  .find("# Save CSV to: \"" + value + "\"\r\n$Out = \"" +
                        tvbase::psgen::quoted_text(value) + "\"\r\n"),
              std::string::npos);
}

TEST_F(Cli, SaveReplacesAnEarlierFile) {
    write_text(path("x.ps1"), "earlier");
    const Outcome o = run({"build", "large-mailboxes", "top=50", "-o", path("x.ps1")});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(read_bytes(path("x.ps1")), fixture("large-mailboxes.ps1"));
}

TEST_F(Cli, AFailedSaveNamesThePathAndTheReason) {
    // A directory in the way of the file.
    fs::create_directory(utf8_path(path("taken.ps1")));
    write_text(path("taken.ps1/inside"), "kept");
    const Outcome taken = run({"build", "large-mailboxes", "--examples", "-o", path("taken")});
    EXPECT_EQ(taken.status, 1);
    EXPECT_EQ(taken.out, "");
    const std::string prefix = "Could not save " + path("taken.ps1") + ": ";
    EXPECT_TRUE(taken.err.starts_with(prefix)) << taken.err;
    EXPECT_GT(taken.err.size(), prefix.size() + 1);
    EXPECT_FALSE(taken.err.starts_with("Saved"));
    EXPECT_TRUE(fs::is_directory(utf8_path(path("taken.ps1"))));
    EXPECT_EQ(read_bytes(path("taken.ps1/inside")), "kept");

    // A directory that does not exist.
    const Outcome missing = run({"build", "large-mailboxes", "--examples", "-o", path("no/x")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "Could not save " + path("no/x.ps1") + ". The folder " + path("no") +
                               " does not exist.\n");
    EXPECT_FALSE(exists(path("no")));
}

#ifndef _WIN32
using shared_test::FileSizeCap;
#endif

TEST_F(Cli, AFailedSaveLeavesTheEarlierFileIntact) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no cap on the size of a process's files";
#else
    // The script is longer than the cap; the message on standard error is not.
    // Started from a shell, the program gets SIGXFSZ at its default (which
    // ends it); started with it ignored, it keeps it so. Both fail the write.
    for (const auto disposition : {SIG_DFL, SIG_IGN}) {
        SCOPED_TRACE(disposition == SIG_DFL ? "SIGXFSZ at its default" : "SIGXFSZ ignored");
        write_text(path("x.ps1"), "earlier");
        Outcome o;
        {
            FileSizeCap cap(512);
            std::signal(SIGXFSZ, disposition);
            o = run({"build", "large-mailboxes", "--examples", "-o", path("x.ps1")});
        }
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.err, "Could not save " + path("x.ps1") + ": " +
                             std::generic_category().message(EFBIG) + "\n");
        EXPECT_EQ(read_bytes(path("x.ps1")), "earlier");
        for (const auto& entry : fs::directory_iterator(dir_))
            EXPECT_FALSE(entry.path().filename().string().starts_with("x.ps1.tmp")) << entry.path();
    }
#endif
}

TEST_F(Cli, SaveLeavesAloneWhatStandsAtTheOldTemporaryName) {
    write_text(path("x.ps1"), "earlier");
    fs::create_directory(utf8_path(path("x.ps1.tmp")));
    write_text(path("x.ps1.tmp/inside"), "kept");
    const Outcome o = run({"build", "large-mailboxes", "--examples", "-o", path("x.ps1")});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "Saved " + path("x.ps1") + "\n");
    EXPECT_EQ(read_bytes(path("x.ps1")), fixture("large-mailboxes.ps1"));
    EXPECT_EQ(read_bytes(path("x.ps1.tmp/inside")), "kept");
}

#ifndef _WIN32
// The save's temporary files in the test's directory, by name.
std::vector<std::string> temporary_files(const fs::path& dir, const std::string& target) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = utf8_text(entry.path().filename());
        if (name.starts_with(target + ".tmp")) names.push_back(name);
    }
    return names;
}
#endif

TEST_F(Cli, AnInterruptedSaveLeavesNoTemporaryFile) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no cap on a process's files to stop a save part-way";
#else
    for (const int interrupt : {SIGTERM, SIGQUIT}) {
        SCOPED_TRACE(strsignal(interrupt));
        interrupt_a_save(interrupt);
        if (cannot_trace_) GTEST_SKIP() << "this system lets no process trace its child";
    }
#endif
}

#ifndef _WIN32
void Cli::interrupt_a_save(int interrupt) {
    write_text(path("x.ps1"), "earlier");
    // The program runs traced, so that it stops whenever a signal reaches it,
    // and may write only 512 bytes to a file: the save's write past that
    // raises SIGXFSZ, and while the program stands stopped there, its
    // temporary file part written, it is sent `interrupt` and SIGXFSZ is
    // withheld.
    std::vector<std::string> words = {TV_PSGEN_CLI, "build", "large-mailboxes",
                                      "--examples", "-o",    path("x.ps1")};
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string out = path("stdout");
    const std::string err = path("stderr");
    constexpr int CANNOT_TRACE = 126;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
        dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
        std::signal(interrupt, SIG_DFL);
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit cap{512, 512};
        setrlimit(RLIMIT_FSIZE, &cap);
        const rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(CANNOT_TRACE);
        execv(TV_PSGEN_CLI, argv.data());
        _exit(127);
    }
    std::vector<std::string> at_the_cap;
    bool interrupted = false;
    int status = 0;
    while (waitpid(child, &status, 0) == child && WIFSTOPPED(status)) {
        int deliver = WSTOPSIG(status);
        if (deliver == SIGTRAP) {
            deliver = 0; // the stop after exec
        } else if (deliver == SIGXFSZ && !interrupted) {
            at_the_cap = temporary_files(dir_, "x.ps1");
            kill(child, interrupt);
            interrupted = true;
            deliver = 0;
        }
        // ptrace takes the signal to deliver in its pointer-sized data argument.
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
        ptrace(PTRACE_CONT, child, nullptr, reinterpret_cast<void*>(std::intptr_t{deliver}));
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == CANNOT_TRACE) {
        cannot_trace_ = true;
        return;
    }
    ASSERT_TRUE(interrupted) << "the save did not reach the cap (wait status " << status << ")";
    EXPECT_EQ(at_the_cap.size(), 1u);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == interrupt) << "wait status " << status;
    EXPECT_EQ(temporary_files(dir_, "x.ps1"), std::vector<std::string>{});
    EXPECT_EQ(read_bytes(path("x.ps1")), "earlier");
}
#endif

TEST_F(Cli, AFailedWriteToStandardOutputIsNoSuccess) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    const Outcome o = run({"build", "large-mailboxes", "--examples"}, "/dev/full");
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err, "");
}

} // namespace
