#pragma once

#include <filesystem>
#include <string_view>

namespace tvbase {

// A path from UTF-8 text (never read in the ANSI code page on Windows).
std::filesystem::path utf8_path(std::string_view text);
// The path as UTF-8 text.
std::string path_utf8(const std::filesystem::path& path);

// Writes `bytes` to path + ".tmp", forces it to stable storage, closes it and
// renames it over `path` in one step. On failure the temporary file is
// removed, any earlier file at `path` is left untouched, and
// std::filesystem::filesystem_error names the path and the reason.
void write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

} // namespace tvbase
