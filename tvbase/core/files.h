#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace tvbase {

// A path from UTF-8 text (never read in the ANSI code page on Windows).
std::filesystem::path utf8_path(std::string_view text);
// The path as UTF-8 text.
std::string path_utf8(const std::filesystem::path& path);

// Replaces the file at `path` with `bytes` in one rename, so that a reader
// only ever sees the old or the new content in full. The bytes go to a new
// file beside `path`, named by `temporary_name_for`, created exclusively
// (whatever stands at that name, a link included, is never opened or
// followed), forced to stable storage and given the permission bits (and,
// where the system allows, the owner and group) of the file it replaces.
// Whatever stands at `path` itself is replaced, never opened. On POSIX each
// file is named relative to the folder, held open, so that only the names,
// not the whole path, must fit the system's limits. On failure the temporary
// file is removed, any earlier file at `path` is left untouched, and
// std::filesystem::filesystem_error names `path` and the reason.
void write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

// From now on an interrupt during write_file_atomically removes its
// temporary file before the process ends, as the interrupt would end it; the
// file at `path` is untouched. The interrupts are SIGINT, SIGTERM, SIGHUP and
// SIGQUIT (one already ignored stays ignored), on Windows Ctrl+C, Ctrl+Break
// and closing the console. SIGXFSZ is ignored from now on, so that a write
// past a file-size limit fails as a write, with the temporary file removed.
// Made for a command-line tool that saves one file at a time: of saves under
// way at the same moment, only one is covered.
void remove_temporary_file_on_interrupt();

// The file name of a temporary file for `path`: the name of `path` (its
// beginning only, when it is long) followed by ".tmp-" and `tag`, at most
// 255 characters in all.
std::filesystem::path temporary_name_for(const std::filesystem::path& path, std::string_view tag);

// Whether Windows takes `file_name` (the last part of a path) for a device:
// CON, PRN, AUX, NUL, COM1 to COM9 or LPT1 to LPT9 in any case, alone or
// before an extension ("nul.txt", "Com1.tar.gz"), spaces before the dot
// ignored as Windows ignores them. Such a name opens the device, not a file.
bool is_windows_device_name(std::string_view file_name);

// The whole content of the regular file at `path` (a link to one is
// followed), at most `max_bytes` of it. Anything else (a directory, a pipe,
// a device) is refused without waiting for it, and so is a longer file:
// std::filesystem::filesystem_error names the path and the reason.
std::string read_regular_file(const std::filesystem::path& path, std::size_t max_bytes);

} // namespace tvbase
