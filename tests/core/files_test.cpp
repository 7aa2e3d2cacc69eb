// The atomic write under the JSON documents and the saved scripts, tried as
// someone planting files beside the target would, and the bounded reader.

#include "support.h"

#include "tvbase/core/files.h"

#include <map>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

namespace {

namespace fs = std::filesystem;
using core_test::names_in;
using core_test::read_bytes;
using core_test::TempDir;
using core_test::write_bytes;

using Names = std::set<std::string>;

TEST(WriteFileAtomically, ReplacesTheFileAndLeavesNoTemporary) {
    TempDir dir;
    const fs::path path = dir.path() / "out.ps1";
    write_bytes(path, "earlier");
    tvbase::write_file_atomically(path, "later");
    EXPECT_EQ(read_bytes(path), "later");
    EXPECT_FALSE(fs::exists(dir.path() / "out.ps1.tmp"));
    EXPECT_EQ(names_in(dir.path()), Names{"out.ps1"});
}

TEST(WriteFileAtomically, CreatesAMissingFile) {
    TempDir dir;
    const fs::path path = dir.path() / "new.ps1";
    tvbase::write_file_atomically(path, std::string("with\0nul", 8));
    EXPECT_EQ(read_bytes(path), std::string("with\0nul", 8));
    EXPECT_EQ(names_in(dir.path()), Names{"new.ps1"});
}

TEST(WriteFileAtomically, ADirectoryAtThePathFailsAndRemovesTheTemporary) {
    TempDir dir;
    const fs::path path = dir.path() / "out.ps1";
    fs::create_directory(path);
    write_bytes(path / "inside", "kept");

    try {
        tvbase::write_file_atomically(path, "later");
        ADD_FAILURE() << "the write into a directory's place succeeded";
    } catch (const fs::filesystem_error& error) {
        EXPECT_EQ(error.path1(), path);
        EXPECT_EQ(error.code(), std::errc::is_a_directory);
    }
    EXPECT_EQ(read_bytes(path / "inside"), "kept");
    EXPECT_FALSE(fs::exists(dir.path() / "out.ps1.tmp"));
    EXPECT_EQ(names_in(dir.path()), Names{"out.ps1"});
}

TEST(WriteFileAtomically, AMissingDirectoryNamesThePathAndTheReason) {
    TempDir dir;
    const fs::path path = dir.path() / "missing" / "out.ps1";
    try {
        tvbase::write_file_atomically(path, "later");
        ADD_FAILURE() << "the write into a missing directory succeeded";
    } catch (const fs::filesystem_error& error) {
        EXPECT_EQ(error.path1(), path);
        EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    }
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

struct NameCase {
    const char* name;
    std::string file_name;
    std::string expected; // the temporary file's name with the tag "abc123"

    friend void PrintTo(const NameCase& item, std::ostream* out) { *out << item.name; }
};

class TemporaryName : public ::testing::TestWithParam<NameCase> {};

TEST_P(TemporaryName, BeginsWithTheFileNameAndFitsIn255Bytes) {
    const fs::path temporary = tvbase::temporary_name_for(
        fs::path("folder") / tvbase::utf8_path(GetParam().file_name), "abc123");
    EXPECT_EQ(tvbase::path_utf8(temporary), GetParam().expected);
    EXPECT_FALSE(temporary.has_parent_path());
}

const std::string EURO = "\xE2\x82\xAC";       // three bytes in UTF-8
const std::string SMILEY = "\xF0\x9F\x98\x80"; // two UTF-16 units

std::string times(const std::string& piece, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += piece;
    return text;
}

#ifdef _WIN32
// Windows counts UTF-16 units: 244 would end inside the 122nd smiley's
// surrogate pair, so the cut keeps 121 whole.
const NameCase CUT_BETWEEN_CHARACTERS{"cut_between_characters", "x" + times(SMILEY, 122) + ".ps1",
                                      "x" + times(SMILEY, 121) + ".tmp-abc123"};
#else
// 244 bytes would end inside the 82nd euro sign: the cut keeps 81 whole.
const NameCase CUT_BETWEEN_CHARACTERS{"cut_between_characters", times(EURO, 83) + ".ps1",
                                      times(EURO, 81) + ".tmp-abc123"};
#endif

INSTANTIATE_TEST_SUITE_P(Names, TemporaryName,
                         ::testing::Values(NameCase{"short", "out.ps1", "out.ps1.tmp-abc123"},
                                           NameCase{"fits_exactly", std::string(244, 'n'),
                                                    std::string(244, 'n') + ".tmp-abc123"},
                                           NameCase{"one_byte_too_long", std::string(245, 'n'),
                                                    std::string(244, 'n') + ".tmp-abc123"},
                                           NameCase{"longest_legal_name",
                                                    std::string(251, 'n') + ".ps1",
                                                    std::string(244, 'n') + ".tmp-abc123"},
                                           CUT_BETWEEN_CHARACTERS),
                         [](const auto& row) { return std::string(row.param.name); });

class LongName : public ::testing::TestWithParam<std::size_t> {};

TEST_P(LongName, Saves) {
    TempDir dir;
    const std::string name = std::string(GetParam() - 4, 'n') + ".ps1";
    const fs::path path = dir.path() / name;
    tvbase::write_file_atomically(path, "earlier");
    tvbase::write_file_atomically(path, "later");
    EXPECT_EQ(read_bytes(path), "later");
    EXPECT_EQ(names_in(dir.path()), Names{name});
}

INSTANTIATE_TEST_SUITE_P(Bytes, LongName, ::testing::Values(252, 253, 254, 255));

TEST(WriteFileAtomically, ALongNameOutsideAsciiSaves) {
    if (core_test::running_under_wine())
        GTEST_SKIP() << "wine keeps files on a Linux file system, which counts names in bytes";
    TempDir dir;
    const std::string name = times(EURO, 83) + ".ps1"; // 253 bytes
    const fs::path path = dir.path() / tvbase::utf8_path(name);
    tvbase::write_file_atomically(path, "later");
    EXPECT_EQ(read_bytes(path), "later");
    EXPECT_EQ(names_in(dir.path()), Names{name});
}

#ifndef _WIN32

// What a directory holds, without following links: each name with its kind
// and its content or link target, so that a test can tell exactly what a
// save changed.
std::map<std::string, std::string> tree_of(const fs::path& dir) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string name = tvbase::path_utf8(fs::relative(entry.path(), dir));
        const fs::file_status status = entry.symlink_status();
        if (fs::is_symlink(status))
            tree[name] = "link to " + tvbase::path_utf8(fs::read_symlink(entry.path()));
        else if (fs::is_regular_file(status))
            tree[name] = "file " + read_bytes(entry.path());
        else if (fs::is_directory(status))
            tree[name] = "directory";
        else if (fs::is_fifo(status))
            tree[name] = "fifo";
        else
            tree[name] = "other";
    }
    return tree;
}

// Something that stands, before the save, at a name in the folder "here"
// (the old fixed temporary name, or the target itself); the folder
// "elsewhere" holds a file that nobody asked to write.
struct Planted {
    const char* name;
    const char* at;
    std::function<void(const fs::path& at, const fs::path& victim)> plant;

    friend void PrintTo(const Planted& item, std::ostream* out) { *out << item.name; }
};

class SomethingPlanted : public ::testing::TestWithParam<Planted> {};

TEST_P(SomethingPlanted, IsNeverFollowedAndNothingButTheTargetChanges) {
    TempDir dir;
    fs::create_directories(dir.path() / "here");
    fs::create_directories(dir.path() / "elsewhere");
    const fs::path victim = dir.path() / "elsewhere" / "victim";
    write_bytes(victim, "victim");
    const fs::path path = dir.path() / "here" / "out.ps1";
    if (std::string(GetParam().at) != "out.ps1") write_bytes(path, "earlier");
    GetParam().plant(dir.path() / "here" / GetParam().at, victim);

    std::map<std::string, std::string> expected = tree_of(dir.path());
    expected["here/out.ps1"] = "file later";
    // In a child process with a watchdog: a pipe must not block the save.
    EXPECT_TRUE(core_test::finishes_within(10, [&] {
        tvbase::write_file_atomically(path, "later");
        return true;
    }));
    EXPECT_EQ(tree_of(dir.path()), expected);
}

void link_to_victim(const fs::path& at, const fs::path& victim) {
    fs::create_symlink(victim, at);
}
void dangling_link(const fs::path& at, const fs::path& victim) {
    fs::create_symlink(victim.parent_path() / "made-by-the-save", at);
}
void fifo(const fs::path& at, const fs::path&) {
    ASSERT_EQ(mkfifo(at.c_str(), 0644), 0);
}
void directory(const fs::path& at, const fs::path&) {
    fs::create_directory(at);
    write_bytes(at / "inside", "kept");
}
void users_file(const fs::path& at, const fs::path&) {
    write_bytes(at, "the user's own notes");
}

INSTANTIATE_TEST_SUITE_P(
    Attacks, SomethingPlanted,
    ::testing::Values(Planted{"link_at_old_temporary_name", "out.ps1.tmp", link_to_victim},
                      Planted{"dangling_link_at_old_temporary_name", "out.ps1.tmp", dangling_link},
                      Planted{"fifo_at_old_temporary_name", "out.ps1.tmp", fifo},
                      Planted{"directory_at_old_temporary_name", "out.ps1.tmp", directory},
                      Planted{"users_file_at_old_temporary_name", "out.ps1.tmp", users_file},
                      Planted{"link_at_target", "out.ps1", link_to_victim},
                      Planted{"dangling_link_at_target", "out.ps1", dangling_link},
                      Planted{"fifo_at_target", "out.ps1", fifo}),
    [](const auto& row) { return std::string(row.param.name); });

// Only the file names, never the whole path, must fit the system's limits: a
// path just short of the longest that open(2) takes still saves, and a name
// of 255 bytes at its end still gets its temporary file beside it.
struct LongPathCase {
    std::size_t path_length; // in bytes, the whole path
    std::size_t name_length;

    friend void PrintTo(const LongPathCase& item, std::ostream* out) {
        *out << item.path_length << " bytes, name of " << item.name_length;
    }
};

class LongPath : public ::testing::TestWithParam<LongPathCase> {};

// Nested folders of at most 200 bytes each that take `folder` to `length`.
fs::path folders_to(fs::path folder, std::size_t length) {
    std::size_t left = length - folder.native().size();
    while (left > 0) {
        std::size_t part = std::min<std::size_t>(200, left - 1);
        if (left - 1 - part == 1) --part; // a lone separator is no folder
        folder /= std::string(part, 'd');
        left -= part + 1;
    }
    return folder;
}

TEST_P(LongPath, SavesAndReadsBack) {
    TempDir dir;
    const std::string name = std::string(GetParam().name_length - 4, 'n') + ".ps1";
    const fs::path folder = folders_to(dir.path(), GetParam().path_length - name.size() - 1);
    fs::create_directories(folder);
    const fs::path path = folder / name;
    ASSERT_EQ(path.native().size(), GetParam().path_length);

    tvbase::write_file_atomically(path, "earlier");
    tvbase::write_file_atomically(path, "later");
    EXPECT_EQ(tvbase::read_regular_file(path, 100), "later");
    EXPECT_EQ(names_in(folder), Names{name});
}

INSTANTIATE_TEST_SUITE_P(Bytes, LongPath,
                         ::testing::Values(LongPathCase{4085, 7}, LongPathCase{4090, 100},
                                           LongPathCase{4095, 7}, LongPathCase{4095, 255}));

// Sets the process's umask for one scope.
class ScopedUmask {
  public:
    explicit ScopedUmask(mode_t mask) : old_(umask(mask)) {}
    ~ScopedUmask() { umask(old_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

  private:
    mode_t old_;
};

struct ModeCase {
    const char* name;
    std::optional<mode_t> earlier; // the replaced file's mode; none: no file
    mode_t mask;
    mode_t expected;

    friend void PrintTo(const ModeCase& item, std::ostream* out) { *out << item.name; }
};

class Permissions : public ::testing::TestWithParam<ModeCase> {};

mode_t mode_of(const fs::path& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return 07777;
    return info.st_mode & 07777;
}

TEST_P(Permissions, OfTheReplacedFileAreKept) {
    TempDir dir;
    const fs::path path = dir.path() / "out.ps1";
    ScopedUmask mask(GetParam().mask);
    if (GetParam().earlier) {
        write_bytes(path, "earlier");
        ASSERT_EQ(chmod(path.c_str(), *GetParam().earlier), 0);
    }
    tvbase::write_file_atomically(path, "later");
    EXPECT_EQ(read_bytes(path), "later");
    EXPECT_EQ(mode_of(path), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, Permissions,
    ::testing::Values(ModeCase{"private_file_stays_private", 0600, 022, 0600},
                      ModeCase{"executable_stays_executable", 0755, 077, 0755},
                      ModeCase{"group_readable", 0640, 022, 0640},
                      ModeCase{"read_only", 0444, 022, 0444},
                      ModeCase{"new_file_under_umask_022", std::nullopt, 022, 0644},
                      ModeCase{"new_file_under_umask_077", std::nullopt, 077, 0600}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(WriteFileAtomically, KeepsTheOwnerAndGroupWhereAllowed) {
    if (geteuid() != 0) GTEST_SKIP() << "only an administrator may give a file to another user";
    TempDir dir;
    const fs::path path = dir.path() / "theirs.ps1";
    write_bytes(path, "earlier");
    ASSERT_EQ(chown(path.c_str(), 12345, 23456), 0);
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    tvbase::write_file_atomically(path, "later");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 12345u);
    EXPECT_EQ(info.st_gid, 23456u);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(read_bytes(path), "later");
}

// A save interrupted part-way. The child process may write only 64 KiB to
// any file: the kernel cuts the save's write there and raises SIGXFSZ, whose
// handler tells the parent and waits, the temporary file part written, for
// the signals that the parent then sends.
struct InterruptCase {
    const char* name;
    int ignored; // ignored before the handler is installed; 0: none
    std::vector<int> sent;
    int ends_by;

    friend void PrintTo(const InterruptCase& item, std::ostream* out) { *out << item.name; }
};

int ready_pipe = -1;

extern "C" void wait_for_the_interrupt(int) {
    const char ready = 'r';
    [[maybe_unused]] const ssize_t told = write(ready_pipe, &ready, 1);
    while (true)
        pause();
}

[[noreturn]] void save_until_interrupted(const fs::path& path, int pipe_end, int ignored) {
    alarm(10); // a watchdog, should the interrupt never come
    ready_pipe = pipe_end;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, signal == ignored ? SIG_IGN : SIG_DFL); // not the test runner's
    tvbase::remove_temporary_file_on_interrupt();
    std::signal(SIGXFSZ, wait_for_the_interrupt);
    const rlimit cap{65536, 65536};
    setrlimit(RLIMIT_FSIZE, &cap);
    try {
        tvbase::write_file_atomically(path, std::string(std::size_t{1} << 20, 'x'));
    } catch (...) {
    }
    _exit(0);
}

class Interrupted : public ::testing::TestWithParam<InterruptCase> {};

TEST_P(Interrupted, SaveLeavesNoTemporaryFileAndTheTargetUntouched) {
    TempDir dir;
    const fs::path path = dir.path() / "out.ps1";
    write_bytes(path, "earlier");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        save_until_interrupted(path, ready[1], GetParam().ignored);
    }
    close(ready[1]);
    char got = 0;
    const bool stopped_part_way = read(ready[0], &got, 1) == 1;
    close(ready[0]);
    if (stopped_part_way) {
        EXPECT_EQ(names_in(dir.path()).size(), 2u) << "no temporary file beside the target";
        for (const int signal : GetParam().sent)
            kill(child, signal);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    ASSERT_TRUE(stopped_part_way) << "the save was not stopped (wait status " << status << ")";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam().ends_by)
        << "wait status " << status;
    EXPECT_EQ(names_in(dir.path()), Names{"out.ps1"});
    EXPECT_EQ(read_bytes(path), "earlier");
}

// Signals pending together arrive lowest number first: a SIGHUP that was
// not ignored would end the process before the SIGTERM.
INSTANTIATE_TEST_SUITE_P(Signals, Interrupted,
                         ::testing::Values(InterruptCase{"sigint", 0, {SIGINT}, SIGINT},
                                           InterruptCase{"sigterm", 0, {SIGTERM}, SIGTERM},
                                           InterruptCase{"sighup", 0, {SIGHUP}, SIGHUP},
                                           InterruptCase{"ignored_sighup_stays_ignored",
                                                         SIGHUP,
                                                         {SIGHUP, SIGTERM},
                                                         SIGTERM}),
                         [](const auto& row) { return std::string(row.param.name); });

// Whether every folder on the way to `path` lets other users through.
bool others_may_pass(const fs::path& path) {
    for (fs::path step = path;; step = step.parent_path()) {
        struct stat info {};
        if (stat(step.c_str(), &info) != 0 || !(info.st_mode & S_IXOTH)) return false;
        if (step == step.parent_path()) return true;
    }
}

TEST(WriteFileAtomically, SavesIntoAFolderThatCannotBeListed) {
    // Write and search permission only, as on a drop folder; an
    // administrator passes every such check, so the save runs as nobody.
    constexpr uid_t NOBODY = 65534;
    TempDir dir;
    const fs::path folder = dir.path() / "drop";
    fs::create_directory(folder);
    const bool as_root = geteuid() == 0;
    if (as_root) {
        if (!others_may_pass(dir.path())) GTEST_SKIP() << "nobody cannot reach the scratch folder";
        ASSERT_EQ(chown(folder.c_str(), NOBODY, NOBODY), 0);
    }
    ASSERT_EQ(chmod(folder.c_str(), 0300), 0);
    EXPECT_TRUE(core_test::finishes_within(10, [&] {
        if (as_root && (setgid(NOBODY) != 0 || setuid(NOBODY) != 0)) return false;
        tvbase::write_file_atomically(folder / "out.ps1", "later");
        return true;
    }));
    ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
    EXPECT_EQ(names_in(folder), Names{"out.ps1"});
    EXPECT_EQ(read_bytes(folder / "out.ps1"), "later");
}

TEST(ReadRegularFile, RefusesAFifoWithoutWaitingForAWriter) {
    TempDir dir;
    const fs::path path = dir.path() / "pipe";
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    EXPECT_TRUE(core_test::finishes_within(10, [&] {
        try {
            tvbase::read_regular_file(path, 1000);
        } catch (const fs::filesystem_error& error) {
            return error.path1() == path && error.code() == std::errc::invalid_argument;
        }
        return false;
    }));
}

TEST(ReadRegularFile, RefusesAnEndlessDevice) {
    if (!fs::exists("/dev/zero")) GTEST_SKIP() << "no /dev/zero here";
    EXPECT_TRUE(core_test::finishes_within(10, [] {
        try {
            tvbase::read_regular_file("/dev/zero", 1000);
        } catch (const fs::filesystem_error&) {
            return true;
        }
        return false;
    }));
}

TEST(ReadRegularFile, FollowsALinkToAFile) {
    TempDir dir;
    write_bytes(dir.path() / "doc", "content");
    fs::create_symlink(dir.path() / "doc", dir.path() / "link");
    EXPECT_EQ(tvbase::read_regular_file(dir.path() / "link", 1000), "content");
}

#endif

TEST(ReadRegularFile, ReadsUpToTheCapAndRefusesMore) {
    TempDir dir;
    write_bytes(dir.path() / "doc", std::string(1000, 'x'));
    EXPECT_EQ(tvbase::read_regular_file(dir.path() / "doc", 1000), std::string(1000, 'x'));
    try {
        tvbase::read_regular_file(dir.path() / "doc", 999);
        ADD_FAILURE() << "a file beyond the cap was read";
    } catch (const fs::filesystem_error& error) {
        EXPECT_EQ(error.code(), std::errc::file_too_large);
    }
}

TEST(ReadRegularFile, RefusesADirectory) {
    TempDir dir;
    EXPECT_THROW(tvbase::read_regular_file(dir.path(), 1000), fs::filesystem_error);
}

} // namespace

namespace {

// Windows opens the device for these names, whatever the folder or extension.
TEST(WindowsDeviceName, TheReservedNamesWithOrWithoutAnExtension) {
    for (const char* name : {"CON", "con", "PRN", "AUX", "aux.ps1", "NUL", "nul.txt", "COM1",
                             "Com9.tar.gz", "LPT1", "lpt1.txt", "LPT9.ps1", "CON .ps1", "NUL."})
        EXPECT_TRUE(tvbase::is_windows_device_name(name)) << name;
}

TEST(WindowsDeviceName, NamesThatOnlyLookLikeThem) {
    for (const char* name : {"", "CONSOLE", "con2", "xcon", "COM", "COM0", "COM10", "LPT0", "lpt",
                             "report.con", "a.nul.txt", "AUX_", " NUL", "CO N"})
        EXPECT_FALSE(tvbase::is_windows_device_name(name)) << name;
}

} // namespace
