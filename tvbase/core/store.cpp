// The per-user data directory of a product.

#include "tvbase/core/store.h"
#include "tvbase/core/files.h"

#include <cstdlib>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace tvbase {

namespace {

[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path, std::errc why) {
    throw std::filesystem::filesystem_error(what, path, std::make_error_code(why));
}

// The variable's value as a path; empty when it is not set or empty.
std::filesystem::path environment_path(const char* name) {
#ifdef _WIN32
    // The wide call, so that a folder name outside the ANSI code page survives.
    const std::wstring wide_name(name, name + std::char_traits<char>::length(name));
    const DWORD size = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
    if (size == 0) return {};
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), value.data(), size);
    if (length == 0 || length >= size) return {};
    value.resize(length);
    return std::filesystem::path(value);
#else
    const char* value = std::getenv(name);
    return value ? utf8_path(value) : std::filesystem::path();
#endif
}

std::filesystem::path home_directory() {
#ifdef _WIN32
    std::filesystem::path home = environment_path("USERPROFILE");
#else
    std::filesystem::path home = environment_path("HOME");
    if (home.empty()) {
        if (const passwd* user = getpwuid(getuid()); user && user->pw_dir) home = user->pw_dir;
    }
#endif
    if (home.empty())
        fail("no home directory is known", home, std::errc::no_such_file_or_directory);
    return home;
}

// The product becomes exactly one folder name: a separator, a drive or a
// dot name would put the directory somewhere else.
std::filesystem::path product_folder(std::string_view product) {
    std::filesystem::path folder = utf8_path(product);
    if (folder.empty() || folder != folder.filename() || folder == "." || folder == "..")
        fail("a product name must be one folder name", folder, std::errc::invalid_argument);
    return folder;
}

} // namespace

std::filesystem::path store(std::string_view product) {
    std::filesystem::path base = environment_path("APPDATA");
    if (base.empty()) base = home_directory();
    std::filesystem::path directory = base / "Tarnvale" / product_folder(product);
    std::filesystem::create_directories(directory);
    // create_directories reports success for an existing non-directory on
    // some libraries; a file in the way must fail.
    if (!std::filesystem::is_directory(directory))
        fail("a file stands where the data directory belongs", directory,
             std::errc::not_a_directory);
    return directory;
}

} // namespace tvbase
