#include "tvbase/core/files.h"

#include "tvbase/core/pending_temporary.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tvbase {

namespace fs = std::filesystem;

std::filesystem::path utf8_path(std::string_view text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

std::string path_utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

bool is_windows_device_name(std::string_view file_name) {
    std::string stem(file_name.substr(0, file_name.find('.')));
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    std::transform(stem.begin(), stem.end(), stem.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
           stem[3] >= '1' && stem[3] <= '9';
}

namespace {

using Error = std::error_code;

// The longest file name the usual file systems take (bytes on POSIX,
// UTF-16 units on Windows).
constexpr std::size_t MAX_NAME_LENGTH = 255;
constexpr std::string_view TEMPORARY_MARK = ".tmp-";
constexpr std::size_t TAG_LENGTH = 6;
// Names already taken are passed over; this many in a row means something
// other than chance is at work.
constexpr int MAX_ATTEMPTS = 100;
// Reads and writes go in pieces of at most this size.
constexpr std::size_t CHUNK = std::size_t{1} << 20;

[[noreturn]] void fail(const std::string& what, const fs::path& path, const Error& error) {
    throw fs::filesystem_error(what, path, error);
}

Error generic(std::errc error) {
    return std::make_error_code(error);
}

// The length to which `name` can be cut without splitting a character.
std::size_t whole_characters(const fs::path::string_type& name, std::size_t length) {
#ifdef _WIN32
    if (length > 0 && name[length - 1] >= 0xD800 && name[length - 1] <= 0xDBFF) --length;
#else
    while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
        --length;
#endif
    return length;
}

// Six letters and digits that another writer, or someone planting a file,
// cannot guess ahead.
std::string random_tag() {
    static constexpr std::string_view SYMBOLS = "0123456789abcdefghijklmnopqrstuvwxyz";
    static std::atomic<std::uint64_t> counter{0};
    std::random_device entropy;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    std::uint64_t bits = (std::uint64_t{entropy()} << 32) ^ std::uint64_t{entropy()} ^
                         static_cast<std::uint64_t>(now) ^
                         (counter.fetch_add(1) * 0x9E3779B97F4A7C15u);
    std::string tag;
    for (std::size_t i = 0; i < TAG_LENGTH; ++i) {
        tag += SYMBOLS[bits % SYMBOLS.size()];
        bits /= SYMBOLS.size();
    }
    return tag;
}

#ifdef _WIN32

// Win32 failures as the portable reasons where there is one, so that the
// messages read as on other systems; the others keep their own text.
Error windows_error(DWORD code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return generic(std::errc::no_such_file_or_directory);
    case ERROR_ACCESS_DENIED:
        return generic(std::errc::permission_denied);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return generic(std::errc::file_exists);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return generic(std::errc::no_space_on_device);
    case ERROR_FILENAME_EXCED_RANGE:
        return generic(std::errc::filename_too_long);
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return generic(std::errc::device_or_resource_busy);
    default:
        return Error(static_cast<int>(code), std::system_category());
    }
}

Error last_error() {
    return windows_error(GetLastError());
}

// The folder that holds the target; every file of a save is named in it.
class Folder {
  public:
    Error open(const fs::path& target) {
        parent_ = target.parent_path();
        return {};
    }
    fs::path at(const fs::path& name) const { return parent_ / name; }

  private:
    fs::path parent_;
};

// Windows keeps no permission bits worth carrying over.
using Permissions = std::optional<int>;
Permissions permissions_to_keep(const Folder&, const fs::path&) {
    return std::nullopt;
}

class File {
  public:
    File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() { close(); }

    // Shared for deletion only, so that an interrupt can remove the file
    // while it is written.
    Error create_new(const Folder& folder, const fs::path& name, Permissions) {
        handle_ = CreateFileW(folder.at(name).c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        return handle_ == INVALID_HANDLE_VALUE ? last_error() : Error();
    }

    Error open_for_reading(const fs::path& path) {
        handle_ = CreateFileW(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        return handle_ == INVALID_HANDLE_VALUE ? last_error() : Error();
    }

    // The size of a file on disk; a directory, pipe or device is refused.
    Error regular_size(std::uint64_t& size) const {
        if (GetFileType(handle_) != FILE_TYPE_DISK) return generic(std::errc::invalid_argument);
        BY_HANDLE_FILE_INFORMATION info{};
        if (!GetFileInformationByHandle(handle_, &info)) return last_error();
        if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            return generic(std::errc::is_a_directory);
        size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
        return {};
    }

    Error write_all(std::string_view bytes) {
        while (!bytes.empty()) {
            const auto piece = static_cast<DWORD>(std::min(bytes.size(), CHUNK));
            DWORD written = 0;
            if (!WriteFile(handle_, bytes.data(), piece, &written, nullptr)) return last_error();
            if (written == 0) return generic(std::errc::io_error);
            bytes.remove_prefix(written);
        }
        return {};
    }

    // Reads up to `size` bytes into `buffer`; `got` is 0 at the end.
    Error read_some(char* buffer, std::size_t size, std::size_t& got) {
        DWORD count = 0;
        if (!ReadFile(handle_, buffer, static_cast<DWORD>(std::min(size, CHUNK)), &count, nullptr))
            return last_error();
        got = count;
        return {};
    }

    Error flush_and_close() {
        const Error flushed = FlushFileBuffers(handle_) ? Error() : last_error();
        const Error closed = close();
        return flushed ? flushed : closed;
    }

  private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;

    Error close() {
        if (handle_ == INVALID_HANDLE_VALUE) return {};
        const bool closed = CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        return closed ? Error() : last_error();
    }
};

// Whether another program has `path` open without letting it be replaced:
// the rename over it then fails as access denied, like a real lack of rights.
bool held_open(const fs::path& path) {
    const HANDLE probe =
        CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

// A scanner or indexer often holds a file that was just written for a
// moment; the rename is tried again a few times, 300 ms at most in all.
Error rename_over(const Folder& folder, const fs::path& from_name, const fs::path& to_name) {
    constexpr DWORD PAUSES_MS[] = {10, 20, 40, 80, 150};
    const fs::path from = folder.at(from_name);
    const fs::path to = folder.at(to_name);
    const DWORD attributes = GetFileAttributesW(to.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return generic(std::errc::is_a_directory);
    for (std::size_t attempt = 0;; ++attempt) {
        if (MoveFileExW(from.c_str(), to.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return {};
        const DWORD code = GetLastError();
        const bool held = code == ERROR_SHARING_VIOLATION || code == ERROR_ACCESS_DENIED;
        if (held && attempt < std::size(PAUSES_MS)) {
            Sleep(PAUSES_MS[attempt]);
            continue;
        }
        // Still held: say so when a program keeps it open, else why not.
        if (held && held_open(to)) return generic(std::errc::device_or_resource_busy);
        return windows_error(code);
    }
}

void remove_quietly(const Folder& folder, const fs::path& name) {
    DeleteFileW(folder.at(name).c_str());
}

bool tell_pending(const pending_temporary::Hold& hold, const Folder& folder, const fs::path& name) {
    return pending_temporary::tell(hold, folder.at(name));
}

// MoveFileExW's write-through already makes the rename durable.
void make_rename_durable(const Folder&) {}

#else

Error last_error() {
    return Error(errno, std::generic_category());
}

// Opened for naming files in it, not for reading it, where the system can:
// a folder that may be written to but not listed still takes saves.
#ifdef O_PATH
constexpr int FOLDER_ACCESS = O_PATH;
#else
constexpr int FOLDER_ACCESS = O_RDONLY;
#endif

// The folder that holds the target, open for the whole save. Every step
// names its file relative to it, so that only each file's name, never the
// whole path, must fit the system's limits (a path of 4,095 bytes saves as
// well as a short one), and every step acts on the same folder.
class Folder {
  public:
    Folder() = default;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder() {
        if (fd_ >= 0) ::close(fd_);
    }

    Error open(const fs::path& target) {
        const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
        fd_ = ::open(folder.c_str(), FOLDER_ACCESS | O_DIRECTORY | O_CLOEXEC);
        return fd_ < 0 ? last_error() : Error();
    }
    int fd() const { return fd_; }

  private:
    int fd_ = -1;
};

// The permission bits, owner and group of the regular file that a save
// replaces, if there is one; without one the new file gets the usual 0666
// less the umask, and the saving user as owner.
struct Kept {
    mode_t mode;
    uid_t owner;
    gid_t group;
};
using Permissions = std::optional<Kept>;
Permissions permissions_to_keep(const Folder& folder, const fs::path& name) {
    struct stat info {};
    if (::fstatat(folder.fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode))
        return std::nullopt;
    return Kept{static_cast<mode_t>(info.st_mode & 0777), info.st_uid, info.st_gid};
}

class File {
  public:
    File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() { close(); }

    // Never follows a link and never opens anything that already stands at
    // `name`. When a file's permissions are to be kept, it starts as 0600
    // so that nobody else can open it before they are set.
    Error create_new(const Folder& folder, const fs::path& name, Permissions keep) {
        const mode_t initial = keep ? 0600 : 0666;
        fd_ = ::openat(folder.fd(), name.c_str(),
                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, initial);
        if (fd_ < 0) return last_error();
        if (!keep) return {};
        // Owner and group stay where the system allows it (for the file's
        // owner within their groups, or for an administrator), else they are
        // the saving user's, as for any new file; a refusal is no failure.
        [[maybe_unused]] const int owned = ::fchown(fd_, keep->owner, keep->group);
        if (::fchmod(fd_, keep->mode) != 0) {
            const Error error = last_error();
            close();
            ::unlinkat(folder.fd(), name.c_str(), 0);
            return error;
        }
        return {};
    }

    // Without blocking, so that a pipe at `path` cannot hold the caller.
    Error open_for_reading(const fs::path& path) {
        fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        return fd_ < 0 ? last_error() : Error();
    }

    // The size of a regular file; a directory, pipe or device is refused.
    Error regular_size(std::uint64_t& size) const {
        struct stat info {};
        if (::fstat(fd_, &info) != 0) return last_error();
        if (S_ISDIR(info.st_mode)) return generic(std::errc::is_a_directory);
        if (!S_ISREG(info.st_mode)) return generic(std::errc::invalid_argument);
        size = static_cast<std::uint64_t>(info.st_size);
        return {};
    }

    Error write_all(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t written = ::write(fd_, bytes.data(), std::min(bytes.size(), CHUNK));
            if (written < 0 && errno == EINTR) continue;
            if (written < 0) return last_error();
            if (written == 0) return generic(std::errc::io_error);
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        return {};
    }

    // Reads up to `size` bytes into `buffer`; `got` is 0 at the end.
    Error read_some(char* buffer, std::size_t size, std::size_t& got) {
        while (true) {
            const ssize_t count = ::read(fd_, buffer, std::min(size, CHUNK));
            if (count < 0 && errno == EINTR) continue;
            if (count < 0) return last_error();
            got = static_cast<std::size_t>(count);
            return {};
        }
    }

    Error flush_and_close() {
        const Error flushed = ::fsync(fd_) == 0 ? Error() : last_error();
        const Error closed = close();
        return flushed ? flushed : closed;
    }

  private:
    int fd_ = -1;

    Error close() {
        if (fd_ < 0) return {};
        const int closed = ::close(fd_);
        fd_ = -1;
        return closed == 0 ? Error() : last_error();
    }
};

Error rename_over(const Folder& folder, const fs::path& from_name, const fs::path& to_name) {
    return ::renameat(folder.fd(), from_name.c_str(), folder.fd(), to_name.c_str()) == 0
               ? Error()
               : last_error();
}

void remove_quietly(const Folder& folder, const fs::path& name) {
    ::unlinkat(folder.fd(), name.c_str(), 0);
}

bool tell_pending(const pending_temporary::Hold& hold, const Folder& folder, const fs::path& name) {
    return pending_temporary::tell(hold, folder.fd(), name);
}

// Forces the directory entry of a finished rename to disk. The file's
// content already is; a failure here leaves the new name possibly not yet
// durable, which is no reason to report a save that has happened as failed.
// The folder is opened again for reading, as fsync needs; that may be
// refused where the folder can be written to but not listed.
void make_rename_durable(const Folder& folder) {
    const int fd = ::openat(folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

#endif

// The temporary file of one save, from its creation until it is renamed
// over the target or removed. While it exists, an interrupt handler (where
// one is installed) knows it and removes it.
class Temporary {
  public:
    Temporary(const Folder& folder, fs::path name, bool told)
        : folder_(folder), name_(std::move(name)), told_(told) {}

    Error rename_to(const fs::path& target_name) {
        const pending_temporary::Hold hold;
        const Error error = rename_over(folder_, name_, target_name);
        if (error) remove_quietly(folder_, name_);
        if (told_) pending_temporary::forget(hold);
        return error;
    }

    void remove() {
        const pending_temporary::Hold hold;
        remove_quietly(folder_, name_);
        if (told_) pending_temporary::forget(hold);
    }

  private:
    const Folder& folder_;
    fs::path name_;
    bool told_;
};

// Creates a temporary file beside `path` under a name no one else holds.
// Nothing is left behind when that fails.
Temporary create_temporary(File& file, const Folder& folder, const fs::path& path,
                           Permissions keep) {
    for (int attempt = 0; attempt < MAX_ATTEMPTS; ++attempt) {
        fs::path name = temporary_name_for(path, random_tag());
        const pending_temporary::Hold hold;
        const Error error = file.create_new(folder, name, keep);
        if (!error) {
            const bool told = tell_pending(hold, folder, name);
            return Temporary(folder, std::move(name), told);
        }
        if (error != std::errc::file_exists) fail("cannot write", path, error);
    }
    fail("cannot write", path, generic(std::errc::file_exists));
}

// A path whose last part names a folder, or nothing, cannot be replaced by
// a file.
bool names_a_file(const fs::path& name) {
    return !name.empty() && name != "." && name != "..";
}

} // namespace

std::filesystem::path temporary_name_for(const std::filesystem::path& path, std::string_view tag) {
    fs::path::string_type suffix(TEMPORARY_MARK.begin(), TEMPORARY_MARK.end());
    suffix.append(tag.begin(), tag.end());
    fs::path::string_type name = path.filename().native();
    const std::size_t room = MAX_NAME_LENGTH - std::min(suffix.size(), MAX_NAME_LENGTH);
    if (name.size() > room) name.resize(whole_characters(name, room));
    return fs::path(name + suffix);
}

void write_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
    const fs::path name = path.filename();
    if (!names_a_file(name)) fail("cannot write", path, generic(std::errc::is_a_directory));
    Folder folder;
    if (const Error error = folder.open(path)) fail("cannot write", path, error);
    const Permissions keep = permissions_to_keep(folder, name);
    File file;
    Temporary temporary = create_temporary(file, folder, path, keep);
    Error error = file.write_all(bytes);
    const Error closed = file.flush_and_close();
    if (!error) error = closed;
    if (error) {
        temporary.remove();
        fail("cannot write", path, error);
    }
    if (const Error renamed = temporary.rename_to(name)) fail("cannot replace", path, renamed);
    make_rename_durable(folder);
}

std::string read_regular_file(const std::filesystem::path& path, std::size_t max_bytes) {
    File file;
    if (const Error error = file.open_for_reading(path)) fail("cannot open", path, error);
    std::uint64_t size = 0;
    if (const Error error = file.regular_size(size)) fail("not a regular file", path, error);
    if (size > max_bytes) fail("file too large", path, generic(std::errc::file_too_large));
    // The file may grow while it is read: one byte beyond the cap is enough
    // to tell.
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    std::size_t length = 0;
    while (true) {
        if (length == text.size()) {
            if (length > max_bytes)
                fail("file too large", path, generic(std::errc::file_too_large));
            text.resize(std::min(text.size() * 2, max_bytes + 1));
        }
        std::size_t got = 0;
        if (const Error error = file.read_some(text.data() + length, text.size() - length, got))
            fail("cannot read", path, error);
        if (got == 0) break;
        length += got;
    }
    text.resize(length);
    return text;
}

} // namespace tvbase
