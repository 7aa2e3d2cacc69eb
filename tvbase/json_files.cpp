// JSON documents on disk: reading never fails, writing never leaves a
// half-written document behind.

#include "tvbase/files.h"
#include "tvbase/tvbase.h"

#include <fstream>
#include <string>
#include <system_error>

namespace tvbase {

namespace {

std::string read_whole_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw JsonError("cannot open " + path_utf8(path));
    std::string text;
    char buffer[1 << 16];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (in.bad()) throw JsonError("cannot read " + path_utf8(path));
    return text;
}

} // namespace

Document load_json(const std::filesystem::path& path, const std::optional<Document>& fallback) {
    try {
        return read_json(read_whole_file(path));
    } catch (const std::exception&) {
        return fallback ? *fallback : Document::object();
    }
}

std::filesystem::path save_json(const std::filesystem::path& path, const Document& data) {
    if (!path.has_parent_path() || !path.has_filename())
        throw std::filesystem::filesystem_error(
            "a JSON document's path needs a directory part and a file name", path,
            std::make_error_code(std::errc::invalid_argument));
    // The whole text first, so that a value with no JSON form fails before
    // anything touches the disk.
    const std::string text = write_json(data);
    std::filesystem::create_directories(path.parent_path());
    write_file_atomically(path, text);
    return path;
}

} // namespace tvbase
