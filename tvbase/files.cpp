#include "tvbase/files.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tvbase {

std::filesystem::path utf8_path(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string path_utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

namespace {

[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path, int error) {
    throw std::filesystem::filesystem_error(what, path,
                                            std::error_code(error, std::generic_category()));
}

std::FILE* open_for_writing(const std::filesystem::path& path) {
#ifdef _WIN32
    std::FILE* file = nullptr;
    if (const errno_t error = _wfopen_s(&file, path.c_str(), L"wb")) errno = error;
    return file;
#else
    return std::fopen(path.c_str(), "wb");
#endif
}

int flush_to_disk(std::FILE* file) {
    if (std::fflush(file) != 0) return errno;
#ifdef _WIN32
    if (_commit(_fileno(file)) != 0) return errno;
#else
    if (fsync(fileno(file)) != 0) return errno;
#endif
    return 0;
}

// Writes, flushes and closes the temporary file; returns 0 or the errno of the
// failure. A file it opened but could not finish is removed again; whatever
// stood at that name and could not be opened is left alone.
int write_temporary(const std::filesystem::path& path, std::string_view bytes) {
    std::FILE* file = open_for_writing(path);
    if (!file) return errno;
    int error = 0;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
        error = errno ? errno : EIO;
    if (!error) error = flush_to_disk(file);
    if (std::fclose(file) != 0 && !error) error = errno;
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    return error;
}

} // namespace

void write_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    errno = 0;
    if (const int error = write_temporary(temporary, bytes)) fail("cannot write", path, error);
    std::error_code renamed;
    std::filesystem::rename(temporary, path, renamed);
    if (renamed) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw std::filesystem::filesystem_error("cannot replace", path, renamed);
    }
}

} // namespace tvbase
