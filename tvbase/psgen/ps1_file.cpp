#include "tvbase/psgen/psgen.h"

#include <string>
#include <string_view>

// The bytes of a saved .ps1 file and the name it is saved under.

namespace tvbase::psgen {

namespace {

bool ends_with_ignoring_ascii_case(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    const std::string_view end = text.substr(text.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(end[i]) != lower(suffix[i])) return false;
    }
    return true;
}

} // namespace

std::string ps1_file_bytes(std::string_view script) {
    const std::string_view text = trim_space(script);
    std::string bytes = "\xEF\xBB\xBF";
    bytes.reserve(bytes.size() + text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A line break that already is CR LF stays one line break.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) bytes += '\r';
        bytes += text[i];
    }
    return bytes;
}

std::string with_ps1_suffix(std::string path) {
    if (!ends_with_ignoring_ascii_case(path, ".ps1")) path += ".ps1";
    return path;
}

} // namespace tvbase::psgen
