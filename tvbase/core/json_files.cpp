// JSON documents on disk: reading never fails, writing never leaves a
// half-written document behind.

#include "tvbase/core/files.h"
#include "tvbase/core/json.h"

#include <string>
#include <system_error>

namespace tvbase {

Document load_json(const std::filesystem::path& path, const std::optional<Document>& fallback) {
    try {
        return read_json(read_regular_file(path, MAX_JSON_FILE_BYTES));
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
